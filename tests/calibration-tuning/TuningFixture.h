// The engine's surroundings (EngineFixture) with the program's tuning steps installed, a display that starts off
// its target (native white (0.300, 0.320), panel exponent 2.4, full backlight under backlight control) and a
// target of 200 cd/m2 at (0.3127, 0.3290) with gamma 2.2.
#pragma once

#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "tests/calibration-script/EngineFixture.h"

#include <string>

namespace enginetest {

class TuningFixture : public EngineFixture {
protected:
    explicit TuningFixture(const std::string& model = "QVR-7709");

    // An adjustment INI beside the test script (the model's POINTADJINI), as "[main]" and step sections.
    void WriteAdjustIni(const std::string& text);
    // The lines of the run's log file.
    std::vector<std::string> LogLines();
    // The installed scripts and adjustment settings copied into the program's script folder.
    void CopyInstalledScripts();

    CTuningSteps steps_;
};

// The simulator's panel as an adjustment INI step 0 sees it.
extern const char* const kPanelIniStep0;

} // namespace enginetest
