// Shared pieces of the tests of monitors put back after calibration runs: everything a simulated monitor holds,
// compared before and after, and a calibration page over one simulated user-gamma monitor whose run follows a
// short script of the test's own, with an operator who answers the positioning window and may cancel the run.
#pragma once

#include "tests/calibration-run/RunPageTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace restoretest {

// Everything of a monitor a client can change: every plain value (per-input values on every input, as
// "CODE@input"), the schedule texts, what the display shows and its modes, the user-gamma table and the
// white-balance points.
struct Snapshot {
    std::map<std::string, std::string> values;
};
Snapshot TakeSnapshot(const sim::Monitor& monitor);
// "CONT@2: 45 -> 30" for each value that differs.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after);

// The script of the test runs: the engine resets the user gamma, selects it, shows a grey patch (the display's
// own pattern, or the PC window's), takes the backlight and brightness over and waits; an engine failure then
// stops the script (a stop line).
std::string RunScript(bool displayPattern, bool stopAfterWait);

// The monitor of a run: its model, where the pattern comes from and the input the operator left it on.
struct RunMonitor {
    const char* model;
    bool patternInDisplay;
    int input;
};

// A run page over one user-gamma monitor whose run follows the test's script. The operator cancels the pattern
// window, when told to, once the engine has taken the monitor over and waits.
class RestoreRunTest : public runtest::RunPageTest {
protected:
    void SetUp() override;

    // Writes the model table with the script for every grey step of both models, adds the monitor with settings of
    // the operator's own (picture values on every input, backlight, user gamma), opens the page and chooses the
    // pattern source. A monitor that shows the display's own pattern has no signal on its analogue input.
    void Open(const RunMonitor& spec, const std::string& script);
    void Click(int id);

    bool cancelPattern = false;

private:
    void CancelPatternWindow();
};

} // namespace restoretest
