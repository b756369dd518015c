// Whether what the instrument read during a run can have come from the monitor at all: a sensor that slipped off
// the screen or saw the wrong window reads primaries far from any panel's, or almost no light.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"

class QWidget;

// String 7336, the box shown when a run's reading fails the check.
inline constexpr int kIdsMeasurementError = 7336;

// The white must be brighter than this (cd/m2) for the reading to count.
inline constexpr double kLeastPlausibleWhite = 20.0;

// True when the record's white is brighter than kLeastPlausibleWhite and, where the primaries were measured, each
// lies in the region a panel's primary can be in. The primaries count with the PC pattern, and with the display's
// own pattern only when the first monitor's model shows colour patterns itself ("PATC").
bool CheckInstrumentReading(bool patternInDisplay, const CCalibrationData* data, const PanelDataArray* monitors);

// The box 7336 (OK, no icon) over owner; callable from a worker thread.
void ShowMeasurementError(QWidget* owner);
