// Every keyword of TPX_SetCommand and TPX_GetCommand against a simulated monitor, through the keyword calls
// of a handle made as the open exports make it: valid values, the ends of each range, words, steps and
// special words, values refused, and failures of the monitor. Each case asserts the exact lines the monitor
// received, the result code, the result buffer handed out and, where it tells, a line of the library log.
// A second table shows the line forms by lock state: no ID lock and the NP form.

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "SimConnection.h"
#include "link/common/KeywordTable.h"
#include "link/common/TpxTypes.h"

namespace keywordtest {
namespace {

// Runs keyword calls from tables of expected traffic and results, on both a LAN and a serial link.
// RunCase prepares a monitor, opens a handle, clears what opening left behind, makes one get or
// set, and then compares the result code, wire lines, output and log. The monitor's state and any
// fault are put in place before the handle is opened. Form cases wrap the same row type with
// handle options, so both tables share one path. A separate test checks that the main table covers
// the get and the set of each keyword index.
struct Fault {
    // Compared with the command code of a line, such as VOLM. RunCase reads this field and the
    // direction only when the fault name is set.
    const char* code = nullptr;
    // Rows pick "query" or "set" to fail one half of a checked set. With VOLM and "set", the query
    // still answers 15 and the write fails, so the output is "15,ERR".
    const char* dir = "any";
    // Null means that no rule is added, so a row without a fault runs against a monitor that
    // answers normally.
    const char* fault = nullptr;
};

struct Case {
    const char* keyword;
    // An empty string is still a set: power refuses it, while standbycause ignores its value and
    // clears the cause.
    const char* value; // nullptr: a get
    // Compared in order and in full. Most sets pad the number with blanks to four characters
    // ("VOLM   5", "IDST 255"), but stdinput pads with zeros ("IAVD0005"). A lone query in a set
    // row means that the monitor already had the value, and an empty list means that the call must
    // end before anything is sent.
    Strings wire;      // the lines the monitor received
    // Zero is success. A refused value gives TPX_INVALID_DATA with no traffic, and an error reply
    // usually gives TPX_ERR_RETURNED. Two rows differ: getstring hands an ERR reply back with
    // result 0, and stdinput "7" goes on to write after its query fails, giving 0 and "ERR,7".
    int result;
    // The order of values depends on the keyword. For "50,20" from (0,0), pippos works axis by
    // axis and gives "0,50,0,20", while pippos2 sends one line and gives the old pair and then the
    // new one, "0,0,50,20". An axis that does not change adds one value, so "0,30" gives "0,0,30".
    // An empty string is compared like other text; only nullptr skips the check.
    const char* output;                     // the result buffer handed out; nullptr: not compared
    // A plain function pointer, so a lambda used here cannot capture anything. Rows use it to
    // choose the starting point of a step: with MWBL at 2, "next" must write 3.
    void (*setup)(sim::Monitor&) = nullptr; // the monitor's state before the call
    const char* log = nullptr;              // a line of the library log
    Fault fault = {};
};

// Runs one case on a fresh simulated monitor (ID 1) and a fresh handle, opened before the call.
void RunCase(LinkKind kind, const Case& c, const HandleOptions& options = {}) {
    // All rows fail at the same source lines, so this trace is what names the keyword and value of
    // the failing row. The null test keeps a get from building a string from a null pointer.
    SCOPED_TRACE(std::string(c.keyword) + (c.value != nullptr ? std::string(" = \"") + c.value + "\"" : " (get)"));
    // A new simulator for each row keeps one row's writes from changing the next row's starting
    // values, so rows can be added or moved freely.
    SimConnection sim(kind);
    sim::Monitor& monitor = sim.AddMonitor();
    // The state is set directly on the monitor, so it adds no keyword call of its own to the
    // traffic or the output.
    if (c.setup != nullptr)
        c.setup(monitor);
    if (c.fault.fault != nullptr) {
        sim::FaultRule rule;
        rule.code = c.fault.code;
        rule.dir = c.fault.dir;
        rule.fault = c.fault.fault;
        rule.count = -1;
        sim.hub.addFault(rule);
    }
    // The options choose the line form and the ID lock. The main table uses the defaults, under
    // which commands go out without the "+" suffix unless the keyword itself calls for it.
    CDisplayConnection* handle = sim.Create(options);
    // The checks on the handle are fatal because the code below dereferences it. A fatal failure
    // returns from RunCase alone, so the calling loop still goes on to the next row.
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->Open(), 1);
    // This has to follow Open, so that lines exchanged while connecting cannot appear in the exact
    // comparison below.
    sim.hub.clearLog();
    // The log is emptied for the same reason: a message written while opening must not satisfy a
    // row's log check.
    linktest::WriteFile(sim.env.LogPath(), "");

    std::string output;
    int result = 0;
    if (c.value == nullptr) {
        // The marker shows up in the comparison if a get returns without writing a result. The
        // array's remaining bytes are zero, so the text is terminated even then.
        char buffer[CResultBuffer::kSize] = "untouched";
        result = handle->GetByKeyword(c.keyword, buffer);
        output = buffer;
    } else {
        result = handle->SetByKeyword(c.keyword, c.value);
        // A set takes no caller buffer, so its text is fetched from the simulator connection once
        // the call has returned.
        output = sim.Output();
    }
    // Not fatal, so a wrong code still lets the traffic, output and log be compared, which often
    // tells where the call went astray.
    EXPECT_EQ(result, c.result);
    // The test for an empty list also guards back(), which is undefined on an empty vector.
    // Waiting for the last expected line is enough because the earlier ones are sent before it. A
    // timeout is not reported here; the comparison that follows shows the missing line.
    if (!c.wire.empty()) // a remote-control key awaits no reply: let the monitor read it
        sim.hub.waitForLine(c.wire.back(), std::chrono::seconds(2));
    // Whole lists are compared, so an extra, missing or reordered line fails the row.
    EXPECT_EQ(sim.Received(), c.wire);
    if (c.output != nullptr) {
        EXPECT_EQ(output, c.output);
    }
    if (c.log != nullptr) {
        EXPECT_TRUE(sim.env.LogHas(c.log)) << c.log;
    }
}

// Gives power rows a monitor that answers the query with 0. From there "1" must write "POWR   1"
// and output "0,1", while "OFF" must stop after the query and output "0".
void Off(sim::Monitor& m) {
    m.setPower(false);
}

// clang-format off
const Case kCases[] = {
    // Raw commands.
    {"command:VOLM????", nullptr, {"VOLM????"}, 0, "15"},
    {"COMMAND:POWR????", nullptr, {"POWR????"}, 0, "1"},
    {"command", "VOLM0005", {"VOLM0005"}, 0, "VOLM0005"},
    {"command", "command:VOLM0007", {"VOLM0007"}, 0, "VOLM0007"},
    {"command", "VOL", {}, TPX_INVALID_DATA, "ERR", nullptr, "Trace: RawCommand[Set]: VOL"},
    {"command", "VOLM0005\r\nRSET0001", {}, TPX_INVALID_DATA, "ERR"},
    {"command", "VOLM0099", {"VOLM0099"}, TPX_ERR_RETURNED, "ERR", nullptr, "ERROR: Received ERROR reply(ERR)."},
    // Power.
    {"power", nullptr, {"POWR????"}, 0, "1", nullptr, "Trace: Get Power state: 1"},
    {"POWER", nullptr, {"POWR????"}, 0, "1"},
    {"power", "on", {"POWR????"}, 0, "1", nullptr, "Trace: Already power ON."},
    {"power", "on", {"POWR????"}, 0, "2", [](sim::Monitor& m) { m.setSignal(1, false); }, "Trace: Already power ON."},
    {"power", "off", {"POWR????", "POWR   0"}, 0, "1,0", nullptr, "Trace: Power OFF."},
    {"power", "OFF", {"POWR????"}, 0, "0", Off, "Trace: Already power OFF."},
    {"power", "1", {"POWR????", "POWR   1"}, 0, "0,1", Off, "Trace: Power ON."},
    {"power", "next", {"POWR????", "POWR   0"}, 0, "1,0", nullptr, "Trace: Next is Power off."},
    {"power", "Next", {"POWR????", "POWR   1"}, 0, "0,1", Off, "Trace: Next is Power on."},
    {"power", "2", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [power] 2"},
    {"power", "onn", {}, TPX_INVALID_DATA, "ERR"},
    {"power", "", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [power] "},
    {"power", nullptr, {"POWR????"}, TPX_LOCKED, "ERR", nullptr, nullptr, {"POWR", "query", "locked"}},
    // Input.
    {"input", nullptr, {"INPS????"}, 0, "1"},
    {"input", "next", {"INPS   0"}, 0, "0", nullptr, "Trace: Switch to INPUT-0."},
    {"input", "0", {"INPS????", "INPS   0"}, 0, "1,0"},
    {"input", "100", {"INPS????", "INPS 100"}, 0, "1,100"},
    {"input", "1", {"INPS????"}, 0, "1", nullptr, "Trace: Already the target input is selected."},
    {"input", " ,\t9", {"INPS????", "INPS   9"}, 0, "1,9"},
    {"input", "9,12", {"INPS????", "INPS   9"}, 0, "1,9"},
    {"input", "101", {}, TPX_INVALID_DATA, "ERR"},
    {"input", "-1", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [input] -1"},
    {"input", "5", {"INPS????"}, TPX_UNSELECTED, "ERR", nullptr, nullptr, {"INPS", "query", "unselected"}},
    // Multi-screen mode.
    {"multi", nullptr, {"MWIN????"}, 0, "0"},
    {"multi", "PBP2", {"MWIN????", "MWIN   3"}, 0, "0,3", nullptr, "Trace: Multiscreen Mode: 3."},
    {"multi", "pip", {"MWIN????", "MWIN   1"}, 0, "0,1"},
    {"multi", "3", {"MWIN????", "MWIN   3"}, 0, "0,3"},
    {"multi", "4", {}, TPX_INVALID_DATA, "ERR"},
    {"multi", "pipnext", {"MWIN????", "MWIN   0"}, 0, "1,0", [](sim::Monitor& m) { m.set("MWIN", 1); }},
    {"multi", "pipnext", {"MWIN????", "MWIN   1"}, 0, "3,1", [](sim::Monitor& m) { m.set("MWIN", 3); }},
    {"multi", "pbpnext", {"MWIN????", "MWIN   0"}, 0, "3,0", [](sim::Monitor& m) { m.set("MWIN", 3); }},
    {"multi", "pbpnext", {"MWIN????", "MWIN   3"}, 0, "2,3", [](sim::Monitor& m) { m.set("MWIN", 2); }},
    {"multi", "pbpnext", {"MWIN????", "MWIN   2"}, 0, "0,2"},
    {"multi", "pipnext", {"MWIN????"}, TPX_ERR_RETURNED, "ERR", nullptr, nullptr, {"MWIN", "query", "err"}},
    // PIP size.
    {"pipsize", nullptr, {"MWSZ????"}, 0, "0"},
    {"pipsize", "Large", {"MWSZ????", "MWSZ   2"}, 0, "0,2"},
    {"pipsize", "2", {"MWSZ????"}, 0, "2", [](sim::Monitor& m) { m.set("MWSZ", 2); },
     "Trace: Already Target PiP size is selected."},
    {"pipsize", "medium", {"MWSZ????", "MWSZ   1"}, 0, "0,1"},
    {"pipsize", "3", {}, TPX_INVALID_DATA, "ERR"},
    {"pipsize", "next", {"MWSZ????", "MWSZ   2"}, 0, "0,2"},
    {"pipsize", "next", {"MWSZ????", "MWSZ   1"}, 0, "2,1", [](sim::Monitor& m) { m.set("MWSZ", 2); }},
    // PIP position by x and y.
    {"pippos", nullptr, {"MHPS????", "MVPS????"}, 0, "0,0", nullptr, "Trace: Get Pip Position: (0, 0)"},
    {"pippos", "50,20", {"MHPS????", "MHPS  50", "MVPS????", "MVPS  20"}, 0, "0,50,0,20"},
    {"pippos", "100 100", {"MHPS????", "MHPS 100", "MVPS????", "MVPS 100"}, 0, "0,100,0,100"},
    {"pippos", "0,30", {"MHPS????", "MVPS????", "MVPS  30"}, 0, "0,0,30", nullptr, "Trace: x pos is not changed."},
    {"pippos", "50", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [pippos] "},
    {"pippos", "101,0", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [pippos] 101,0"},
    {"pippos", "0,101", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [pippos] 101"},
    {"pippos", "next", {"MHPS????", "MVPS????", "MHPS 100"}, 0, "0,0,100", nullptr, "Trace: y pos is not changed."},
    {"pippos", "next", {"MHPS????", "MVPS????", "MVPS 100"}, 0, "100,0,100",
     [](sim::Monitor& m) { m.set("MHPS", 100); }},
    {"pippos", "next", {"MHPS????", "MVPS????", "MHPS   0"}, 0, "100,100,0",
     [](sim::Monitor& m) { m.set("MHPS", 100); m.set("MVPS", 100); }},
    {"pippos", "next", {"MHPS????", "MVPS????", "MVPS   0"}, 0, "0,100,0", [](sim::Monitor& m) { m.set("MVPS", 100); }},
    {"pippos", nullptr, {"MHPS????", "MVPS????"}, TPX_ERR_RETURNED, "0,ERR", nullptr,
     "ERROR: Pip position cannot be got!", {"MVPS", "query", "err"}},
    // PIP input, under two keywords.
    {"pipinput", nullptr, {"MWIP????"}, 0, "1"},
    {"pipinput", "100", {"MWIP????", "MWIP 100"}, 0, "1,100"},
    {"pipinput", "1", {"MWIP????"}, 0, "1", nullptr, "Trace: Already the target input is selected for PiP."},
    {"pipinput", "0", {}, TPX_INVALID_DATA, "ERR"},
    {"pipinput", "101", {}, TPX_INVALID_DATA, "ERR"},
    {"subinput", nullptr, {"MWIP????"}, 0, "1"},
    {"subinput", "2", {"MWIP????", "MWIP   2"}, 0, "1,2", nullptr, "Trace: PiP Input Switch - 2."},
    {"subinput", "0", {}, TPX_INVALID_DATA, "ERR"},
    // PIP blend.
    {"pipblend", nullptr, {"MWBL????"}, 0, "0"},
    {"pipblend", "15", {"MWBL????", "MWBL  15"}, 0, "0,15"},
    {"pipblend", "0", {"MWBL????"}, 0, "0", nullptr, "Trace: PiP Blend is not changed."},
    {"pipblend", "16", {}, TPX_INVALID_DATA, "ERR"},
    {"pipblend", "next", {"MWBL????", "MWBL   3"}, 0, "2,3", [](sim::Monitor& m) { m.set("MWBL", 2); }},
    {"pipblend", "next", {"MWBL????", "MWBL   6"}, 0, "5,6", [](sim::Monitor& m) { m.set("MWBL", 5); }},
    {"pipblend", "next", {"MWBL????", "MWBL   0"}, 0, "6,0", [](sim::Monitor& m) { m.set("MWBL", 6); }},
    {"pipblend", "next", {"MWBL????", "MWBL   0"}, 0, "15,0", [](sim::Monitor& m) { m.set("MWBL", 15); }},
    // Sound source.
    {"sound", nullptr, {"MWAD????"}, 0, "1"},
    {"sound", "av", {"MWAD????", "MWAD   2"}, 0, "1,2"},
    {"sound", "SUB", {"MWAD????", "MWAD   2"}, 0, "1,2"},
    {"sound", "main", {"MWAD????", "MWAD   1"}, 0, "2,1", [](sim::Monitor& m) { m.set("MWAD", 2); }},
    {"sound", "pc", {"MWAD????"}, 0, "1", nullptr, "Trace: Already the target sound is selected."},
    {"sound", "0", {}, TPX_INVALID_DATA, "ERR"},
    {"sound", "3", {}, TPX_INVALID_DATA, "ERR"},
    {"sound", "next", {"MWAD????", "MWAD   2"}, 0, "1,2"},
    {"sound", "next", {"MWAD????", "MWAD   1"}, 0, "2,1", [](sim::Monitor& m) { m.set("MWAD", 2); }},
    // Main and PbyP2 positions.
    {"mainpos", nullptr, {"MWPP????"}, 0, "0"},
    {"mainpos", "right", {"MWPP????", "MWPP   1"}, 0, "0,1"},
    {"mainpos", "2", {}, TPX_INVALID_DATA, "ERR"},
    {"mainpos", "next", {"MWPP????", "MWPP   1"}, 0, "0,1"},
    {"mainpos", "next", {"MWPP????", "MWPP   0"}, 0, "1,0", [](sim::Monitor& m) { m.set("MWPP", 1); }},
    {"pbp2pos", nullptr, {"MW2P????"}, 0, "0", nullptr, "Trace: Get PbyP2 position: 0"},
    {"pbp2pos", "bottom", {"MW2P????", "MW2P   2"}, 0, "0,2"},
    {"pbp2pos", "3", {}, TPX_INVALID_DATA, "ERR"},
    {"pbp2pos", "next", {"MW2P????", "MW2P   1"}, 0, "0,1"},
    {"pbp2pos", "next", {"MW2P????", "MW2P   0"}, 0, "2,0", [](sim::Monitor& m) { m.set("MW2P", 2); }},
    // Identity.
    {"model", nullptr, {"INF1????"}, 0, "QVR-3917", nullptr, "Trace: Get Model name: QVR-3917"},
    {"model", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR", nullptr, "ERROR: unsupport command - model"},
    {"version", nullptr, {"FMVR????"}, 0, "VER 1.05"},
    {"version", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"serial", nullptr, {"SRNO????"}, 0, "SX0000001"},
    {"serial", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    // The monitor ID lock.
    {"targetid", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR", nullptr, "ERROR: unsupport command - targetid"},
    {"targetid", "clear", {"IDLK   0"}, 0, "0", nullptr, "Trace: Set target ID (lock) - 0."},
    {"targetid", "1", {"IDLK   1"}, 0, "1"},
    {"targetid", "256", {}, TPX_INVALID_DATA, "ERR"},
    // Sub auto off.
    {"suboff", nullptr, {"MOFF????"}, 0, "0", nullptr, "Trace: Get Sub Auto Off Mode: Manual"},
    {"suboff", "auto", {"MOFF????", "MOFF   1"}, 0, "0,1", nullptr, "Trace: Set SubAutoOff - Auto."},
    {"suboff", "manual", {"MOFF????", "MOFF   0"}, 0, "1,0", [](sim::Monitor& m) { m.set("MOFF", 1); },
     "Trace: Set SubAutoOff - Manual"},
    {"suboff", "1", {"MOFF????"}, 0, "1", [](sim::Monitor& m) { m.set("MOFF", 1); },
     "Trace: Sub Auto Off mode is not changed."},
    {"suboff", "2", {}, TPX_INVALID_DATA, "ERR"},
    // Bright mode and brightness.
    {"brightmode", nullptr, {"BMOD????"}, 0, "0"},
    {"brightmode", "srgb", {"BMOD????", "BMOD   3"}, 0, "0,3"},
    {"brightmode", "VIVID", {"BMOD????", "BMOD   2"}, 0, "0,2"},
    {"brightmode", "4", {}, TPX_INVALID_DATA, "ERR"},
    {"bright", nullptr, {"VLMP????"}, 0, "31"},
    {"bright", "0", {"VLMP????", "VLMP   0"}, 0, "31,0"},
    {"bright", "31", {"VLMP????"}, 0, "31", nullptr, "Trace: Already the brightness is selected."},
    {"bright", "32", {}, TPX_INVALID_DATA, "ERR"},
    {"bright", "+", {"VLMP????", "VLMP  31"}, 0, "30,31", [](sim::Monitor& m) { m.set("VLMP", 30); }},
    {"bright", "+", {"VLMP????"}, 0, "31", nullptr, "Trace: Not increased the brightness because of max value."},
    {"bright", "-", {"VLMP????"}, 0, "0", [](sim::Monitor& m) { m.set("VLMP", 0); },
     "Trace: Not decreased the brightness because of min value."},
    {"bright", "-", {"VLMP????", "VLMP   4"}, 0, "5,4", [](sim::Monitor& m) { m.set("VLMP", 5); }},
    {"bright", "+", {"VLMP????"}, TPX_ERR_RETURNED, "ERR", nullptr, nullptr, {"VLMP", "query", "err"}},
    // Volume.
    {"volume", nullptr, {"VOLM????"}, 0, "15", nullptr, "Trace: Get volume: 15"},
    {"volume", "0", {"VOLM????", "VOLM   0"}, 0, "15,0", nullptr, "Trace: Set volume - 0."},
    {"volume", "31", {"VOLM????", "VOLM  31"}, 0, "15,31"},
    {"volume", "15", {"VOLM????"}, 0, "15"},
    {"volume", "32", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [volume] 32"},
    {"volume", "abc", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [volume] abc"},
    {"volume", "+", {"VOLM????", "VOLM  16"}, 0, "15,16"},
    {"volume", "+", {"VOLM????"}, 0, "31", [](sim::Monitor& m) { m.set("VOLM", 31); },
     "Trace: Not increased the volume because of max value."},
    {"volume", "-", {"VOLM????"}, 0, "0", [](sim::Monitor& m) { m.set("VOLM", 0); },
     "Trace: Not decreased the volume because of min value."},
    {"volume", "5", {"VOLM????", "VOLM   5"}, TPX_ERR_RETURNED, "15,ERR", nullptr, "ERROR: Retry Over!",
     {"VOLM", "set", "err"}},
    // Mute.
    {"mute", nullptr, {"MUTE????"}, 0, "0", nullptr, "Trace: Get Mute: off"},
    {"mute", "on", {"MUTE????", "MUTE   1"}, 0, "0,1", nullptr, "Trace: Set Mute - On."},
    {"mute", "off", {"MUTE????"}, 0, "0", nullptr, "Trace: Mute is not changed."},
    {"mute", "2", {}, TPX_INVALID_DATA, "ERR"},
    // Standby cause.
    {"standbycause", nullptr, {"STCA????"}, 0, "3", [](sim::Monitor& m) { m.setStandbyCause(3); }},
    {"standbycause", "anything", {"STCA   0"}, 0, "0", nullptr, "Trace: Clear Last Standby cause"},
    {"standbycause", "", {"STCA   0"}, 0, "0"},
    // Monitor IDs.
    {"setid", nullptr, {"IDST????"}, 0, "1", nullptr, "Trace: Get ID: 1"},
    {"setid", "auto", {"IDST  1+"}, 0, "1,auto", nullptr, "Trace: Set ID automatically."},
    {"setid", "clear", {"IDST  0+"}, 0, "0,auto", nullptr, "Trace: Clear ID for all displays."},
    {"setid", "255", {"IDST????", "IDST 255"}, 0, "1,255"},
    {"setid", "1", {"IDST????"}, 0, "1", nullptr, "Trace: Already the ID is set."},
    {"setid", "256", {}, TPX_INVALID_DATA, "ERR"},
    {"checkid", nullptr, {"IDST001+"}, 0, "1"},
    {"checkid", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"getid", nullptr, {"IDST???+"}, 0, "1"},
    {"getid", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    // All reset.
    {"allreset", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"allreset", "1", {"RSET   0"}, 0, "0", nullptr, "Trace: Execute All Reset"},
    // Health.
    {"temperature", nullptr, {"ERRT????"}, 0, "35,-5", [](sim::Monitor& m) { m.setTemperatures(35, -5); },
     "Trace: Get Temperature: internal 35 / external -5"},
    {"temperature", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"fan", nullptr, {"ERRF????"}, 0, "0"},
    {"fan", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"usagetime", nullptr, {"UTIM????"}, 0, "1000", nullptr, "Trace: Get UsageTime: 1000h"},
    {"usagetime", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"tempstatus", nullptr, {"DSTA????"}, 0, "3", [](sim::Monitor& m) { m.setTempStatus(3); }},
    {"tempstatus", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    // Resolutions.
    {"resolution", nullptr, {"PXCK????"}, 0, "1920,1080", nullptr, "Trace: Get PC Resolution: (1920 x 1080)"},
    {"resolution", nullptr, {"PXCK????"}, TPX_ERR_RETURNED, "ERR,ERR", [](sim::Monitor& m) { m.setSignal(1, false); }},
    {"resolution", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"videores", nullptr, {"RESO????"}, 0, "1080p", nullptr, "Trace: Get Video REsolution: 1080p"},
    {"videores", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    // Timers.
    {"offtimer", nullptr, {"OFTM????"}, 0, "0"},
    {"offtimer", "OFF", {"OFTM????", "OFTM   0"}, 0, "5,0", [](sim::Monitor& m) { m.set("OFTM", 5); }},
    {"offtimer", "23", {"OFTM????", "OFTM  23"}, 0, "0,23", nullptr, "Trace: Set Off Timer - 23h."},
    {"offtimer", "24", {}, TPX_INVALID_DATA, "ERR"},
    {"timetooff", nullptr, {"OFTR????"}, 0, "0"},
    {"timetooff", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"powondelay", nullptr, {"PWOD????"}, 0, "0"},
    {"powondelay", "off", {"PWOD????", "PWOD   0"}, 0, "10,0", [](sim::Monitor& m) { m.set("PWOD", 10); }},
    {"powondelay", "60", {"PWOD????", "PWOD  60"}, 0, "0,60", nullptr, "Trace: Set Power on Delay - 60 sec."},
    {"powondelay", "61", {}, TPX_INVALID_DATA, "ERR"},
    // Bezel.
    {"bezel", nullptr, {"BEZH????", "BEZV????"}, 0, "0,0", nullptr, "Trace: Get Bezel: (0, 0)"},
    {"bezel", "10 20", {"BEZH????", "BEZH  10", "BEZV????", "BEZV  20"}, 0, "0,10,0,20"},
    {"bezel", "100,100", {"BEZH????", "BEZH 100", "BEZV????", "BEZV 100"}, 0, "0,100,0,100"},
    {"bezel", "0,0", {"BEZH????", "BEZV????"}, 0, "0,0", nullptr, "Trace: Bezel height is not changed."},
    {"bezel", "101,5", {}, TPX_INVALID_DATA, "ERR"},
    {"bezel", "5", {}, TPX_INVALID_DATA, "ERR"},
    {"bezel", "5,101", {}, TPX_INVALID_DATA, "ERR", nullptr, "ERROR: unknown command option - [bezel] 101"},
    // Enlarge.
    {"enlarge", nullptr, {"EMAG????"}, 0, "0"},
    {"enlarge", "x5", {"EMAG????", "EMAG   4"}, 0, "0,4"},
    {"enlarge", "X2", {"EMAG????", "EMAG   1"}, 0, "0,1"},
    {"enlarge", "5", {}, TPX_INVALID_DATA, "ERR"},
    {"elpos", nullptr, {"EPOS????"}, 0, "0"},
    {"elpos", "31", {"EPOS????", "EPOS  31"}, 0, "0,31"},
    {"elpos", "32", {}, TPX_INVALID_DATA, "ERR"},
    // PIP position in one line.
    {"pippos2", nullptr, {"MPOS????"}, 0, "0,0", nullptr, "Trace: Get Pip Position2: (0, 0)"},
    {"pippos2", "50,20", {"MPOS????", "MPOS050020"}, 0, "0,0,50,20", nullptr, "Trace: PiP Position2 (50,20)."},
    {"pippos2", "50 20", {"MPOS????"}, 0, "50,20", [](sim::Monitor& m) { m.set("MHPS", 50); m.set("MVPS", 20); },
     "Trace: Pip position is not changed."},
    {"pippos2", "100,100", {"MPOS????", "MPOS100100"}, 0, "0,0,100,100"},
    {"pippos2", "next", {"MPOS????", "MPOS100000"}, 0, "0,0,100,0"},
    {"pippos2", "next", {"MPOS????", "MPOS000100"}, 0, "100,100,0,100",
     [](sim::Monitor& m) { m.set("MHPS", 100); m.set("MVPS", 100); }},
    {"pippos2", "101,0", {}, TPX_INVALID_DATA, "ERR"},
    {"pippos2", "50,20", {"MPOS????", "MPOS050020"}, TPX_ERR_RETURNED, "0,0,ERR,ERR", nullptr, nullptr,
     {"MPOS", "set", "err"}},
    // OSD rotation.
    {"osdrotate", nullptr, {"OROT????"}, 0, "0", nullptr, "Trace: Get OSD Rotate: off"},
    {"osdrotate", "on", {"OROT????", "OROT   1"}, 0, "0,1", nullptr, "Trace: Set OSD Rotate - On."},
    {"osdrotate", "off", {"OROT????", "OROT   0"}, 0, "1,0", [](sim::Monitor& m) { m.set("OROT", 1); }},
    {"osdrotate", "2", {}, TPX_INVALID_DATA, "ERR"},
    // Status.
    {"status", nullptr, {"INF1????", "POWR????", "INPS????", "PXCK????", "HWCK0000"}, 0,
     "QVR-3917,1,1,1920,1080,1920x1080,OK"},
    {"status", "x", {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    // White balance and gamma.
    {"whitebalance5", nullptr, {"CTMP????"}, 0, "13", nullptr, "Trace: Get White Balance: 13"},
    {"whitebalance5", "thru", {"CTMP????", "CTMP   0"}, 0, "13,0"},
    {"whitebalance5", "USER", {"CTMP????", "CTMP   6"}, 0, "13,6"},
    {"whitebalance5", "6", {"CTMP????", "CTMP   6"}, 0, "13,6", nullptr, "Trace: Set White Balance - 6."},
    {"whitebalance5", "6", {"CTMP????"}, 0, "6", [](sim::Monitor& m) { m.set("CTMP", 6); },
     "Trace: Already White Balance is selected."},
    {"whitebalance5", "7", {}, TPX_INVALID_DATA, "ERR"},
    {"whitebalance15", nullptr, {"CTMP????"}, 0, "13"},
    {"whitebalance15", "user", {"CTMP????", "CTMP  99"}, 0, "13,99"},
    {"whitebalance15", "Thru", {"CTMP????", "CTMP   0"}, 0, "13,0"},
    {"whitebalance15", "15", {"CTMP????", "CTMP  15"}, 0, "13,15"},
    {"whitebalance15", "99", {"CTMP????", "CTMP  99"}, 0, "13,99"},
    {"whitebalance15", "16", {}, TPX_INVALID_DATA, "ERR", nullptr,
     "ERROR: unknown command option - [whitebalance15] 16"},
    {"whitebalance15", "98", {}, TPX_INVALID_DATA, "ERR"},
    {"gamma", nullptr, {"GAMM????"}, 0, "6"},
    {"gamma", "2", {"GAMM????", "GAMM   2"}, 0, "6,2", nullptr, "Trace: Set Gamma - 2."},
    {"gamma", "3", {}, TPX_INVALID_DATA, "ERR"},
    {"pipsize2", nullptr, {"MPSZ????"}, 0, "1"},
    {"pipsize2", "64", {"MPSZ????", "MPSZ  64"}, 0, "1,64"},
    {"pipsize2", "0", {"MPSZ????", "MPSZ   0"}, 0, "1,0"},
    {"pipsize2", "65", {}, TPX_INVALID_DATA, "ERR"},
    // Packed input.
    {"packedinput", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"packedinput", "1112050020", {"INPE1112050020"}, 0, "1,1,1,2,050,020", nullptr, "Trace: INPE1112050020 ..."},
    {"packedinput", "20", {"INPE20"}, 0, "2,0"},
    {"packedinput", "1311001002", {"INPE1311001002"}, 0, "1,3,1,001,002"},
    {"packedinput", "12", {"INPE12"}, 0, "1,2,,"},
    {"packedinput", "1\r\nRSET0001", {}, TPX_INVALID_DATA, ""},
    {"packedinput", "20", {"INPE20"}, TPX_ERR_RETURNED, "", nullptr, "ERROR: Retry Over!", {"INPE", "set", "err"}},
    // Multi-line raw query.
    {"mlcommand:CPRP0001", nullptr, {"CPRP0001"}, 0, nullptr},
    {"mlcommand", "mlcommand:CPRP0001", {"CPRP0001"}, 0, nullptr},
    {"mlcommand", "mlcommand:CPRP0001", {"CPRP0001"}, TPX_ERR_RETURNED, "ERR", nullptr, nullptr,
     {"CPRP", "query", "err"}},
    // Standard-model inputs.
    {"stdinput", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"stdinput", "tv1", {"ITVD0000"}, 0, "0", nullptr, "Trace: Switch to TV (Standard Model)."},
    {"stdinput", "5", {"IAVD????", "IAVD0005"}, 0, "1,5", nullptr, "Trace: Switch to INPUT-5 (Standard Model)."},
    {"stdinput", "100", {"IAVD????", "IAVD0100"}, 0, "1,100"},
    {"stdinput", "1", {"IAVD????"}, 0, "1"},
    {"stdinput", "0", {}, TPX_INVALID_DATA, "ERR"},
    {"stdinput", "101", {}, TPX_INVALID_DATA, "ERR"},
    {"stdinput", "7", {"IAVD????", "IAVD0007"}, 0, "ERR,7", nullptr, nullptr, {"IAVD", "query", "err"}},
    // Any reply line.
    {"getstring:HWCK0000", nullptr, {"HWCK0000"}, 0, "0000", nullptr, "Trace: GetString[Get]: HWCK0000"},
    {"getstring", "getstring:SRNO????", {"SRNO????"}, 0, "SX0000001"},
    {"getstring", "SRNO????", {"SRNO????"}, 0, "SX0000001"},
    {"getstring:VOLM0099", nullptr, {"VOLM0099"}, 0, "ERR"},
    {"getstring:A\nB", nullptr, {}, TPX_INVALID_DATA, "ERR"},
    // Clock and remote-control keys.
    {"time", "ignored", {"DATE0905011200"}, 0, "DATE0905011200", nullptr, "Trace: Set Current Time..."},
    {"time", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
    {"remocon", "7", {}, TPX_UNSUPPORTED_COMMAND, "ERR", nullptr, "Trace: Remocon: 7"},
    {"remocon", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"},
};
// clang-format on

class KeywordTable : public ::testing::TestWithParam<LinkKind> {};

// Rows for the step words follow the current value that the query returns. For pippos, "next"
// walks the corners (0,0), (100,0), (100,100), (0,100) and back, writing one axis each time. For
// pipblend it goes from 2 to 3 and from 5 to 6, but both 6 and 15 return to 0. The "+" and "-"
// steps stop at the ends instead of wrapping: volume "+" at 31 sends only the query and still
// succeeds.
TEST_P(KeywordTable, EveryKeywordOnTheWire) {
    // Words and ranges belong to the keyword, not to the wire code. Both white balance keywords
    // write CTMP, but "user" is 6 for whitebalance5 and 99 for whitebalance15, which accepts 15
    // and 99 and refuses 16 and 98. For enlarge the word is one above the number sent, so "x5"
    // writes 4, and a bare "5" is refused.
    for (const Case& c : kCases)
        RunCase(GetParam(), c);
}

// The table above names every keyword, for its get and for its set.
TEST(KeywordTableCases, NameEveryKeywordBothWays) {
    // Indexes are collected rather than names, so "power" and "POWER", or "command" with and
    // without a payload, count as one entry.
    std::set<int> gets;
    std::set<int> sets;
    // The expected result plays no part: a row that expects TPX_UNSUPPORTED_COMMAND covers its
    // direction too, so keywords with only a get or only a set still need a row for the refusal. A
    // misspelt keyword would add -1, which the loop below never looks for.
    for (const Case& c : kCases)
        (c.value == nullptr ? gets : sets).insert(ParseKeyword(c.keyword));
    // The bound comes from the library's table, so adding a keyword there fails this test until
    // kCases has a get row and a set row for it.
    for (int i = 0; i < kKeywordCount; ++i) {
        EXPECT_TRUE(gets.count(i)) << KeywordName(i);
        EXPECT_TRUE(sets.count(i)) << KeywordName(i);
    }
}

// The forms that depend on the lock state: with no ID lock the sets go to the whole chain ("%3d+"), while the
// PIP position, the packed input and the standard-model input keep their forms; the NP form carries the ID,
// or "0" for a set to the whole chain, except for the PIP position and the packed input.
struct FormCase {
    // Options not named in a row keep their defaults. With checkBeforeSet off, volume "15" is
    // written at once as "VOLM 15+" and outputs just "15", although the monitor already has that
    // value; with the check on, the call would end after the query.
    HandleOptions options;
    Case call;
};

// clang-format off
const FormCase kFormCases[] = {
    {{.noIdLock = true}, {"power", "off", {"POWR????", "POWR  0+"}, 0, "1,0"}},
    {{.noIdLock = true}, {"volume", "5", {"VOLM????", "VOLM  5+"}, 0, "15,5"}},
    {{.noIdLock = true, .checkBeforeSet = false}, {"volume", "15", {"VOLM 15+"}, 0, "15"}},
    {{.noIdLock = true}, {"pippos2", "50,20", {"MPOS????", "MPOS050020"}, 0, "0,0,50,20"}},
    {{.noIdLock = true}, {"packedinput", "20", {"INPE20"}, 0, "2,0"}},
    {{.noIdLock = true}, {"stdinput", "5", {"IAVD????", "IAVD0005"}, 0, "1,5"}},
    {{.noIdLock = true}, {"time", "", {"DATE0905011200+"}, 0, "DATE0905011200+"}},
    {{.noIdLock = true}, {"setid", "auto", {"IDST  1+"}, 0, "1,auto"}},
    {{.np = true}, {"power", "off", {"+1,1,0,POWR,?,XX", "+1,1,0,POWR,0,XX"}, 0, "1,0"}},
    {{.np = true}, {"volume", "+", {"+1,1,0,VOLM,?,XX", "+1,1,0,VOLM,16,XX"}, 0, "15,16"}},
    {{.np = true}, {"pippos2", "50,20", {"+1,1,0,MPOS,?,XX", "+1,1,0,MPOS,050020,XX"}, 0, "0,0,50,20"}},
    {{.np = true}, {"packedinput", "20", {"+1,1,0,INPE,20,XX"}, 0, "2,0"}},
    {{.np = true}, {"stdinput", "tv1", {"+1,1,0,ITVD,0,XX"}, 0, "0"}},
    {{.np = true}, {"command:VOLM????", nullptr, {"+1,1,0,VOLM,????,XX"}, 0, "15"}},
    {{.np = true}, {"getstring:HWCK0000", nullptr, {"+1,1,0,HWCK,0000,XX"}, 0, "0000"}},
    {{.np = true}, {"remocon", "7", {"+1,0,R,,7,XX"}, 0, "7"}},
    {{.np = true}, {"getid", nullptr, {}, TPX_UNSUPPORTED_COMMAND, "ERR"}},
    {{.np = true}, {"targetid", "1", {}, 0, ""}},
    {{.np = true, .noIdLock = true}, {"power", "off", {"+X,1,0,POWR,?,XX", "+0,1,0,POWR,0,XX"}, 0, "1,0"}},
    {{.np = true, .noIdLock = true}, {"pippos2", "50,20", {"+X,1,0,MPOS,?,XX", "+X,1,0,MPOS,050020,XX"}, 0,
                                      "0,0,50,20"}},
    {{.np = true, .noIdLock = true}, {"packedinput", "1,2", {"+X,1,0,INPE,1\\,2,XX"}, 0, "1,,,2"}},
};
// clang-format on

TEST_P(KeywordTable, LineFormsByLockState) {
    // The form also changes which keywords work. In the NP form remocon is sent and succeeds,
    // getid is refused without traffic, and targetid "1" succeeds with no line sent and an empty
    // output; in the default form remocon is refused, and getid and targetid both send a line.
    for (const FormCase& c : kFormCases)
        RunCase(GetParam(), c.call, c.options);
}

// Each TEST_P body runs once per link kind against the same rows, so an expectation that holds on
// just one kind of link cannot go into these tables.
INSTANTIATE_TEST_SUITE_P(Links, KeywordTable, ::testing::Values(LinkKind::Lan, LinkKind::Com),
                         [](const ::testing::TestParamInfo<LinkKind>& info) {
                             // The returned text becomes part of the test name and must be unique
                             // within the suite. Each kind other than Lan is named Serial, so
                             // adding a third kind to the values needs a name of its own here.
                             return info.param == LinkKind::Lan ? "Lan" : "Serial";
                         });

} // namespace
} // namespace keywordtest
