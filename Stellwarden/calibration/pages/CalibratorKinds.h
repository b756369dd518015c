// The colorimeter kinds the sensor tab chooses from, in the order it probes them, each with the name its
// instrument answers (CCalibrator::GetName) and a way to make one. Tests put kinds of their own in place.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CalibratorKind {
    std::string name;
    std::function<std::unique_ptr<CCalibrator>()> make;
};

// Spyder3, i1 Display, ColorMunki, each over the back end of the instrument setting.
std::vector<CalibratorKind> DefaultCalibratorKinds();

// The kinds in use: those set last, else the default ones.
std::vector<CalibratorKind> CurrentCalibratorKinds();
// Puts kinds in place of the default ones; an empty list goes back to them.
void SetCalibratorKinds(std::vector<CalibratorKind> kinds);

// False when the instrument tool behind the program's kinds did not answer when asked for its instruments (waits
// for its answer); kinds put in place by tests have no tool and always answer.
bool CalibratorToolAnswered();
// Stops asking the instrument tool for its instruments: the program is ending.
void StopCalibratorQueries();
