// The target a calibration starts from when a model brings none of its own, the checks a target file's values
// must pass, and a model's master target read over the built-in one.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationTarget.h"

#include <string>

class CModelCode;

// Maximum brightness (step 72, 800 cd/m2), 9000 K (0.287, 0.295), gamma 2.2 by its index.
CCalibrationTarget BuiltInCalibrationTarget();

// The key that a target read result (1-8) names as missing; nullptr for any other result.
const char* TargetValueKey(int readResult);

// The key of the first value of target that a target file may not hold, in the file's key order; nullptr when
// every value is valid. model (may be null) limits the brightness step.
const char* FirstInvalidTargetValue(const CCalibrationTarget& target, const CModelCode* model);

// The master target file at path read key by key over the built-in target: each value the file lacks or holds
// out of range keeps its built-in value, so that no index outside a preset table comes from the file. The
// target's path is path; its Name is the file's, empty when the file names none.
CCalibrationTarget ReadMasterTarget(const std::string& path);
