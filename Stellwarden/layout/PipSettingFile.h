#pragma once
// The PIP setting file (.psf): one set of PIP/PbyP settings, so that it can be applied to other monitors. Line 1
// is "PipSetting,1"; line 2 holds thirteen "KEY,value" pairs in a fixed order. The input-list positions are not
// stored: a reader finds them from the INPS values and the D-SUB variant.

#include "Stellwarden/layout/ST_PIP_SETTING.h"

class CCsvFile;
class CModelCode;

inline constexpr const char* kPipSettingKey = "PipSetting";
inline constexpr int kPipSettingVersion = 1;

// Writes both lines of setting to the open file; false when a line could not be written.
bool WritePipSetting(CCsvFile* file, const ST_PIP_SETTING& setting);

// Reads the open file into setting: 0, or the string id of the message to show (200 damaged, 201 another
// version). The input-list positions follow from the INPS values and the D-SUB variant on model (a model-less
// code where model has none). setting is left as it was unless the result is 0.
int ReadPipSetting(CCsvFile* file, ST_PIP_SETTING* setting, const CModelCode& model);

// ReadPipSetting followed by ClampPipSetting: what Load takes from a file. setting changes only on 0.
int LoadPipSetting(CCsvFile* file, ST_PIP_SETTING* setting, const CModelCode& model, int sizeMaximum);

// Brings loaded values into the page's ranges (size 1 to sizeMaximum) before anything is sent: 0, or 200 when the
// window mode is none the page knows, which leaves setting as it was.
int ClampPipSetting(ST_PIP_SETTING* setting, int sizeMaximum);
