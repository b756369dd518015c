#pragma once
// The monitors' colour management (C.M.S.) commands and the records that move a whole block of six colours:
// one set or query per colour, always in the colour order red, green, blue, cyan, magenta, yellow.

#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"

// Modes of a C.M.S. block.
enum CmsMode : int { kCmsHue = 0, kCmsSaturation = 1, kCmsValue = 2 };
inline constexpr int kCmsModeCount = 3;
inline constexpr int kCmsColorCount = 6;
inline constexpr int kCmsMinValue = -10;
inline constexpr int kCmsMaxValue = 10;

// The set format ("CMSC%04d") and the query ("CMSC????") of colour 0-5 in mode 0-2; nullptr outside.
const char* CmsSetFormat(int color, int mode);
const char* CmsQuery(int color, int mode);
// "CRST0001" hue, "CRST0002" saturation, "CRST0003" value; nullptr outside.
const char* CmsResetCommand(int mode);

// The block's field of colour 0-5; nullptr outside.
int* CmsField(ST_CMS_SETTING* block, int color);
int CmsFieldValue(const ST_CMS_SETTING& block, int color);

// Six CMD_SET records of the mode, one per colour with the block's value, into out; out null counts only. 6, or 0
// for a mode outside 0-2.
int BuildCmsSendRecords(ST_MONITOR_COMMAND* out, int mode, const ST_CMS_SETTING* block);
// Six CMD_GET_NUMBER records of the mode's queries, each reading into its colour's field of the block; the
// block's received flag is not touched. 6, or 0 for a mode outside 0-2.
int BuildCmsReceiveRecords(ST_MONITOR_COMMAND* out, int mode, ST_CMS_SETTING* block);

// The CMD_SET record of one colour of the mode with value; value pointer, size, parameter and callback 0.
void MakeCmsSetRecord(ST_MONITOR_COMMAND* record, int color, int mode, int value);
