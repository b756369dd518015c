/*
 * Defines the shared instrument pointer, null until an instrument is assigned.
 */
#include "Stellwarden/calibration/engine/CCalibrator.h"

CCalibrator* g_pCalibrator = nullptr;
