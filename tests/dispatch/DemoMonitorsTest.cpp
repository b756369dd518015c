// The demo as the run command prepares it: its own link settings, simulator configuration and registry, the real
// simulator program started on them, and a batch through the dispatcher to every monitor of the registry as the
// program's monitor tree loads it. Only the ports differ from the demo's: chosen at run time.

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "link/common/TpxTypes.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/support/DemoSite.h"
#include "tests/platform/test_support.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTitleId = 57344;

// The simulator program on a configuration, until it prints "ready"; stopped with SIGTERM at the end.
class SimulatorProgram {
public:
    explicit SimulatorProgram(const fs::path& config) {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = MONITOR_SIM_PROGRAM;
        std::string configPath = config.string();
        char* argv[] = {program.data(), const_cast<char*>("--config"), configPath.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
        char line[512];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            printed_ += line;
            if (std::string(line) == "ready\n") {
                ready_ = true;
                break;
            }
        }
    }
    ~SimulatorProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (output_)
            std::fclose(output_);
    }
    SimulatorProgram(const SimulatorProgram&) = delete;
    SimulatorProgram& operator=(const SimulatorProgram&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Printed() const { return printed_; }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string printed_;
    bool ready_ = false;
};

class DemoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stellwarden-demo-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        work_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    // What scripts/demo.sh does before it starts the simulator: its folders and settings in the environment,
    // then the preparation script.
    void PrepareAsTheRunCommandDoes(int port) {
        for (const char* sub : {"com", "locks", "run", "data"})
            fs::create_directories(work_ / sub);
        fs::permissions(work_ / "run", fs::perms::owner_all);
        Set("STELL_COM_DIR", (work_ / "com").string());
        Set("STELL_LOCK_DIR", (work_ / "locks").string());
        Set("STELL_RUNTIME_DIR", (work_ / "run").string());
        Set("XDG_DATA_HOME", (work_ / "data").string());
        Set("STELL_ZELVARIN_INI", (work_ / "Zelvarin.ini").string());
        Set("STELL_DEMO_PORT", std::to_string(port));
        Set("STELL_DEMO_DISCOVERY_PORT", "0");
        Set("STELL_DEMO_COLORIMETER_PORT", "0");
        const std::string command =
            stelltest::DemoPrepareCommand(STELL_DEMO_PREPARE_SCRIPT, work_.string(),
                                          fs::path(MONITOR_SIM_PROGRAM).parent_path().string(),
                                          (work_ / "prepare.out").string());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Sets a variable for this test only: the tests after it in the same process keep their own link settings,
    // COM and lock folders, not this test's removed ones.
    void Set(const char* name, const std::string& value) { environment_.emplace_back(name, value); }

    fs::path work_;
    std::list<platform::test::ScopedEnv> environment_; // each variable set once, restored at the end
    ui::ScriptedPrompts prompts;        // no message box is expected: any would fail the test
    dispatchtest::ErrorBoxScript boxes; // an unscripted communication error box fails the test and is aborted
};

// The serial number each monitor reports, in batch order.
int AskSerialNumber(std::string* commandText, ZLV_HANDLE handle, const char*, int, void* value) {
    *commandText = "SRNO????";
    char reply[kZlvReplySize] = {};
    const int code = ZLV_QueryText(handle, "command:SRNO????", reply, sizeof reply);
    if (code == TPX_OK)
        static_cast<std::vector<std::string>*>(value)->push_back(reply);
    return code;
}

TEST_F(DemoMonitors, EveryMonitorOfTheDemoRegistryAnswersThroughTheDispatcher) {
    const int port = stelltest::FreeDemoPort();
    ASSERT_NE(port, 0) << "no port free on the demo's addresses";
    PrepareAsTheRunCommandDoes(port);
    SimulatorProgram simulator(work_ / "monitor-sim.conf");
    ASSERT_TRUE(simulator.Ready()) << simulator.Printed();

    // The registry as the program's monitor tree loads it from the demo's data folder, every monitor checked.
    CPanelTreeCtrl tree;
    tree.SetMode(CPanelTreeCtrl::kModeOperation);
    tree.SetCheckMode(true);
    tree.Attach();
    tree.SetCheck(tree.GetRootItem(), true);
    PanelDataArray monitors;
    ASSERT_EQ(tree.GetSelectedMonitors(&monitors), 6);
    int lan = 0;
    for (const PANEL_DATA* monitor : monitors) {
        if (monitor->interfaceType == 1) {
            ++lan;
            EXPECT_EQ(monitor->dataPort, port) << monitor->name.CStr();
        }
    }
    EXPECT_EQ(lan, 3);

    std::vector<std::string> serials;
    ST_MONITOR_COMMAND ask = dispatchtest::Record(CMD_CALLBACK, "SRNO????", &serials, 0, 0, AskSerialNumber);
    EXPECT_TRUE(RunCommandBatch(1, &ask, &monitors, kTitleId, 0, nullptr, false));
    EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen().front().message;
    std::vector<std::string> registered;
    for (const PANEL_DATA* monitor : monitors)
        registered.push_back(monitor->serialNo.Str());
    EXPECT_EQ(serials, registered) << "each monitor answers as itself";
}

} // namespace
