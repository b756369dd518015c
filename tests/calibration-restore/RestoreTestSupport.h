// Shared pieces of the tests of monitors put back after calibration runs: everything a simulated monitor holds,
// compared before and after; the models the installed model table lets an operator calibrate; and a calibration
// page over one simulated monitor of such a model, running its installed script, with an operator who answers the
// positioning window and acts once the engine has begun to tune the monitor's tone curve.
#pragma once

#include "tests/calibration-run/RunPageTestSupport.h"
#include "tests/support/MonitorSnapshot.h"

#include <map>
#include <string>
#include <vector>

namespace restoretest {

// Everything of a monitor a client can change, compared before and after.
using stelltest::Differences;
using stelltest::Snapshot;
using stelltest::TakeSnapshot;

// A model of the installed model table (display.ini beside the program) that an operator can calibrate, and the
// pattern sources its scripts serve.
struct CalibratedModel {
    std::string name;
    int calibType = 0;
    bool displayPattern = false;
    bool pcPattern = false;
};
std::vector<CalibratedModel> CalibratedModels();
// The model's name as a test name takes it ("QVR-7709" -> "QVR_7709").
std::string TestName(const std::string& model);

// The monitor of a run: its model, where the pattern comes from and the input the operator left it on.
struct RunMonitor {
    std::string model;
    bool patternInDisplay;
    int input;
};

// A run page over one monitor, with the installed model table and scripts beside the program.
class RestoreRunTest : public runtest::RunPageTest {
protected:
    // What the operator does once the engine has reset the user gamma and written its first tuned value.
    enum class AtTuning { Nothing, Cancel, TakeSensorAway };

    void SetUp() override;

    // Adds the monitor with settings of the operator's own (every per-input value off its default on every input,
    // backlight, screen functions, a user gamma of their own), opens the page and chooses the pattern source. The
    // analogue input carries a signal only for the PC's pattern (the display's own needs it free).
    void Open(const RunMonitor& spec);
    void Click(int id);
    // The monitor received the engine's reset of the user gamma and a tuned value after it.
    bool TuningBegun() const;

    AtTuning atTuning = AtTuning::Nothing;

private:
    // On every wait of the engine: the PC window's patch on the monitor's input, and the operator's act.
    void OnEngineWait();
};

} // namespace restoretest
