/*
 * Sets up simulated monitors for the preparation tests and turns what they received into plain
 * lines that can be compared one by one. Each monitor is entered twice, in the hub that simulates
 * it and in the list handed to the program, and both entries must agree on address or port, ID and
 * model. Tests then drain a monitor's log step by step and compare it with literal lines or with
 * picture lines built from the model's supported commands. The process helpers read /proc and so
 * depend on Linux.
 */
#include "PreparationTestSupport.h"

#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "platform/paths.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"

#include <QPushButton>

#include <cstdio>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace preptest {
namespace {

// Names the simulated endpoint, "COM47", and also goes into the program's monitor list; the two
// must match for the program to reach the chain.
constexpr int kComPort = 47;

// Empty fields between separators are kept, so positions hold, but a trailing one is dropped:
// "a,,b," gives "a", "" and "b". Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

} // namespace

const char* TransportName(Transport transport) {
    return transport == Transport::Lan ? "Lan" : "Serial";
}

std::string PlainCommand(const std::string& line) {
    if (line.empty() || line.front() != '+')
        return line;
    const std::vector<std::string> fields = Split(line, ',');
    // Fields 3 and 4 are the code and its value. A line with fewer than five fields is returned
    // whole, so it shows up in a failed comparison.
    return fields.size() >= 5 ? fields[3] + fields[4] : line;
}

namespace {

// The order matters, as the tests compare lines in sequence: the supported picture codes in the
// program's own order, then BCLM, added without a support check.
std::vector<std::string> PictureCodesOf(const char* model) {
    const CModelCode code(model, 0);
    std::vector<std::string> codes;
    for (const char* picture : PictureValueCodes()) {
        if (code.IsCommandSupported((std::string(picture) + "????").c_str(), nullptr))
            codes.push_back(picture);
    }
    codes.push_back("BCLM");
    return codes;
}

} // namespace

std::vector<std::string> PictureReads(const char* model) {
    std::vector<std::string> lines;
    for (const std::string& code : PictureCodesOf(model))
        lines.push_back(code + "????");
    return lines;
}

// The values are taken at the moment of the call, so call it before the preparation resets the
// picture. Values are padded to four digits: CONT at 45 becomes CONT0045.
std::vector<std::string> PictureSets(const char* model, const sim::Monitor& monitor, int input) {
    std::vector<std::string> lines;
    for (const std::string& code : PictureCodesOf(model)) {
        char line[32];
        std::snprintf(line, sizeof line, "%s%04d", code.c_str(), monitor.get(code, input));
        lines.push_back(line);
    }
    return lines;
}

// The empty trap makes the shell ignore SIGTERM, and the sleep it starts inherits that, so only a
// signal such as SIGKILL ends the loop. The permissions are needed because a newly written file is
// not executable.
void WriteProgramThatIgnoresClose(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.05; done\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<std::string> InternalPatternModels() {
    CDisplayModelList table;
    table.Load((platform::GetProgramFolder() + "/display.ini").c_str());
    std::vector<std::string> models;
    for (const CDisplayModelInfo& entry : table.Entries()) {
        if (CModelCode(entry.GetModelName().c_str(), 0).IsFamily7Model6())
            models.push_back(entry.GetModelName());
    }
    return models;
}

// True means only that the click was delivered; whether the run stopped is for the caller to
// check.
bool ClickCancelOfProgressWindow() {
    CCommunicateDlg* window = dispatchtest::VisibleProgressWindow();
    if (window == nullptr)
        return false;
    pointer::Click(ui::FindControl<QPushButton>(window, CCommunicateDlg::kCancelId));
    return true;
}

std::vector<int> ChildProcesses(const std::string& name) {
    std::vector<int> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string text;
        // A process can end between the directory read and this one. The text is then empty, no
        // parenthesis is found and the entry is skipped.
        std::getline(stat, text);
        // "pid (comm) state ppid ..."; the name may hold blanks, so it ends at the last ')'.
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        // After the name come the state and the parent: "4211 (sleep) S 4200" gives S and 4200.
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // Zombies are left out, as they have ended and only wait to be reaped. The kernel cuts
        // command names to 15 characters, so name must be given in that form.
        if (parent == ::getpid() && state != 'Z' && text.substr(open + 1, close - open - 1) == name)
            found.push_back(std::stoi(pid));
    }
    ::closedir(proc);
    return found;
}

// The settings are global, so they are reset before each test and again in TearDown, to keep one
// test's changes from reaching the next.
void PreparationTest::SetUp() {
    env.WriteIni();
    theAppSettings = ST_APP_SETTINGS{};
}

void PreparationTest::TearDown() {
    theAppSettings = ST_APP_SETTINGS{};
}

sim::Monitor& PreparationTest::AddMonitor(Transport transport, const char* model, sim::Profile profile, int lanId) {
    profile.model = model;
    if (transport == Transport::Lan) {
        const std::string address = "127.0.47." + std::to_string(++lanCount_);
        lan = &hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        // The list gets the port the endpoint reports, not the 0 it was asked for.
        monitors.AddLan(address, lan->port(), model, lanId);
        return hub.addMonitor(*lan, profile, lanId);
    }
    // The chain is created with the first serial monitor and shared by the later ones.
    if (chain == nullptr)
        chain = &hub.addSerial("COM" + std::to_string(kComPort), env.ComFolder());
    // Worked out before the monitor is added, hence the plus one: an empty hub gives ID 1.
    const int id = static_cast<int>(hub.monitors().size()) + 1;
    monitors.AddCom(kComPort, id, model);
    return hub.addMonitor(*chain, profile, id);
}

std::vector<std::string> PreparationTest::TakeLines(sim::Monitor& monitor) {
    std::vector<std::string> lines;
    for (const std::string& line : hub.received(monitor))
        lines.push_back(PlainCommand(line));
    // Clearing makes successive calls disjoint; a test can call this and drop the result to ignore
    // the lines of an earlier step.
    hub.clearLog(monitor);
    return lines;
}

// Only builds the rule; it takes effect once passed to hub.addFault.
sim::FaultRule PreparationTest::Fault(const std::string& code, const std::string& dir, const std::string& fault,
                                      int count) {
    sim::FaultRule rule;
    rule.code = code;
    rule.dir = dir;
    rule.fault = fault;
    rule.count = count;
    return rule;
}

} // namespace preptest
