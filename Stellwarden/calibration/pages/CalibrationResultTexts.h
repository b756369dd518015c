// The texts the calibration and measurement tabs show for a measured result, and the summary of a run over
// several monitors.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

class CCalibrationResult;

// One result as the tabs show it, each text filled from the string table.
struct CalibrationResultTexts {
    std::string white;
    std::string black;
    std::string red;
    std::string green;
    std::string blue;
    std::string whitePoint;
    std::string colorTemp;
    std::string gamma;
};

// The result's texts; with primariesUnknown the red, green and blue texts show dashes instead of numbers.
CalibrationResultTexts FormatResultTexts(const CCalibrationResult& result, bool primariesUnknown);

// Whether a run measured no primaries: it used the display's own pattern on a model that cannot show a colour
// patch ("PATC").
bool PrimariesUnknown(bool patternInDisplay, const PANEL_DATA& monitor);

// What a tab shows after a run over several monitors: the log alone when the operator quit them all, otherwise
// the string headId, the log and the string tailId.
std::string MultiRunSummary(bool quitAll, const std::string& logText, int headId, int tailId);
