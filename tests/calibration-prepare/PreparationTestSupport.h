// Shared pieces of the preparation tests: simulated monitors on a LAN endpoint of their own or on a serial chain,
// the lines each received in the plain command form, and the running children of the test process.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "platform/clock.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace preptest {

enum class Transport { Lan, Serial };
const char* TransportName(Transport transport);

// "+1,1,0,POWR,????,XX" -> "POWR????"; an old-form line stays as it is.
std::string PlainCommand(const std::string& line);

// The lines of the preparation's reads before its picture reset on a monitor of the model: the picture values the
// model has, then the backlight mode.
std::vector<std::string> PictureReads(const char* model);
// The lines that send them back as the monitor holds them now on input.
std::vector<std::string> PictureSets(const char* model, const sim::Monitor& monitor, int input);

// Process ids of the running (not yet reaped) children of this process whose command name is name.
std::vector<int> ChildProcesses(const std::string& name);

// Writes, at path, a program that ignores the request to close and runs until it is ended.
void WriteProgramThatIgnoresClose(const std::string& path);

// The models of the installed model table (display.ini beside the test program) whose display shows its own
// pattern on its analogue input, the models the switch to that input serves.
std::vector<std::string> InternalPatternModels();

// Clicks Cancel of the progress window shown; false when none is shown.
bool ClickCancelOfProgressWindow();

class PreparationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A monitor of model: on a LAN endpoint of its own (with lanId, 0 = none), or next on the serial chain with
    // the next ID from 1.
    sim::Monitor& AddMonitor(Transport transport, const char* model, sim::Profile profile = {}, int lanId = 0);
    PanelDataArray* Monitors() { return monitors.Array(); }
    PANEL_DATA& Panel(std::size_t index = 0) { return monitors[index]; }
    sim::Endpoint& EndpointOf(Transport transport) { return transport == Transport::Lan ? *lan : *chain; }

    // The command lines the monitor received since the last call, in the plain form.
    std::vector<std::string> TakeLines(sim::Monitor& monitor);

    static sim::FaultRule Fault(const std::string& code, const std::string& dir, const std::string& fault,
                                int count = -1);

    zlvtest::Environment& env = zlvtest::Environment::Get();
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    ui::ScriptedPrompts prompts; // an unscripted message box fails the test
    sim::Hub hub;
    dispatchtest::ErrorBoxScript boxes; // an unscripted communication error box fails the test
    dispatchtest::MonitorList monitors;
    sim::Endpoint* lan = nullptr;
    sim::Endpoint* chain = nullptr;

private:
    int lanCount_ = 0;
};

} // namespace preptest
