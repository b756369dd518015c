#include "tests/calibration-restore/RestoreTestSupport.h"

#include "tools/monitor-sim/CommandTable.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace restoretest {
namespace {

constexpr char kScriptName[] = "restore.csv";
constexpr char kAdjustName[] = "restore.ini";

// The models of the test table, user gamma both, every grey step of both pattern sources running the test script.
std::string ModelTable() {
    std::string steps;
    for (const char* kind : {"PC", "INTERNAL"}) {
        for (const char* count : {"2", "4", "6", "8", "16", "32", "64", "128", "256"}) {
            steps += std::string("GAMSCRIPTNAME_") + kind + "_" + count + "STEP=" + kScriptName + "\r\n";
            steps += std::string("GAMADJINI_") + kind + "_" + count + "STEP=" + kAdjustName + "\r\n";
        }
    }
    std::string table = "[ModelSection]\r\nMODELNUM=2\r\n";
    int number = 0;
    for (const char* model : {"QVR-7706", "QVR-3917"}) {
        table += "[Model" + std::to_string(++number) + "]\r\nMODELNAME=" + model +
                 "\r\nSERIESID=QVR7\r\nCALIBTYPE=2\r\nCALIBPOINTNUM=512\r\nBrightnessMaxValue=700\r\n" + steps;
    }
    return table;
}

std::string ShownName(sim::Shown shown) {
    switch (shown) {
    case sim::Shown::Ambient:
        return "ambient";
    case sim::Shown::Cadp:
        return "cadp";
    case sim::Shown::Patc:
        return "patc";
    case sim::Shown::Patw:
        return "patw";
    case sim::Shown::Source:
        return "source";
    case sim::Shown::Black:
        return "black";
    }
    return "?";
}

std::string Levels(const std::array<int, 3>& levels) {
    return std::to_string(levels[0]) + "," + std::to_string(levels[1]) + "," + std::to_string(levels[2]);
}

} // namespace

Snapshot TakeSnapshot(const sim::Monitor& monitor) {
    Snapshot snapshot;
    auto& values = snapshot.values;
    for (const sim::CommandSpec& spec : sim::CommandTable::All()) {
        if ((spec.flags & sim::CommandSpec::PerInput) == 0) {
            values[spec.code] = std::to_string(monitor.get(spec.code));
            continue;
        }
        for (const int input : sim::CommandTable::Inputs())
            values[std::string(spec.code) + "@" + std::to_string(input)] = std::to_string(monitor.get(spec.code, input));
    }
    for (int entry = 1; entry <= 8; ++entry) {
        char code[8];
        std::snprintf(code, sizeof code, "SC%02d", entry);
        values[code] = monitor.text(code);
    }
    const sim::DisplayState display = monitor.display();
    values["display.input"] = std::to_string(display.input);
    values["display.shown"] = ShownName(display.shown);
    values["display.patc"] = Levels(display.patcLevels);
    values["display.patw"] = std::to_string(display.patwLevel);
    values["display.cadp"] = std::to_string(display.cadp);
    values["display.sensorMark"] = std::to_string(display.sensorMark);
    values["display.factoryMode"] = std::to_string(display.factoryMode);
    values["display.wbMode"] = std::to_string(display.wbMode);
    values["display.wbEntry"] = std::to_string(display.wbEntry);
    const sim::GammaTable gamma = monitor.userGamma();
    for (std::size_t channel = 0; channel < gamma.size(); ++channel) {
        std::string table;
        for (const int level : gamma[channel])
            table += std::to_string(level) + " ";
        values["userGamma." + std::to_string(channel)] = table;
    }
    std::string points;
    for (const sim::WbPoint& point : monitor.wbPoints())
        points += std::to_string(point.position) + ":" + Levels({point.r, point.g, point.b}) + " ";
    values["wbPoints"] = points;
    return snapshot;
}

std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> differences;
    for (const auto& [key, value] : before.values) {
        const auto found = after.values.find(key);
        const std::string now = found == after.values.end() ? "(none)" : found->second;
        if (now == value)
            continue;
        // A table is named, not printed.
        if (key.rfind("userGamma", 0) == 0 || key == "wbPoints")
            differences.push_back(key + " changed");
        else
            differences.push_back(key + ": " + value + " -> " + now);
    }
    return differences;
}

std::string RunScript(bool displayPattern, bool stopAfterWait) {
    std::string script = "dispstep,\"take the monitor over\"\n"
                         "comsendcommand,0,UGRS0000\ncomreceive,0,OK\n"
                         "comsendcommand,0,GAMM0004\ncomreceive,0,OK\n";
    script += displayPattern ? "comsendcommand,0,PATC151515\ncomreceive,0,OK\n" : "colorpat,200,200,200\n";
    script += "comsendcommand,0,BCLB0010\ncomreceive,0,OK\n"
              "comsendcommand,0,VLMP0007\ncomreceive,0,OK\n"
              "wait,1000\n";
    if (stopAfterWait)
        script += "stop\n";
    script += "comsendcommand,0,CONT0100\ncomreceive,0,OK\nshowprogress,100\n";
    return script;
}

void RestoreRunTest::SetUp() {
    SetUpRun(false);
    std::ofstream(programFolder_ + "/display.ini", std::ios::binary) << ModelTable();
    clock.onWait = [this] { CancelPatternWindow(); };
}

void RestoreRunTest::Open(const RunMonitor& spec, const std::string& script) {
    const std::string folder = programFolder_ + "/CalibrationScript";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + kScriptName, std::ios::binary) << script;
    std::ofstream(folder + "/" + kAdjustName, std::ios::binary) << "[main]\r\nnstep=1\r\n";
    AddRunMonitor(spec.model, "127.0.29.1", "SN001");

    // The monitor as the operator left it: on, their own picture on every input, backlight and user gamma.
    sim->setPower(true);
    sim->set("INPS", spec.input);
    for (const int input : sim::CommandTable::Inputs()) {
        sim->set("CONT", 45, input);
        sim->set("COLR", 40, input);
        sim->set("VLMP", 18, input);
        sim->set("GAMM", 2, input);
        sim->set("SHRP", 9, input);
    }
    for (const auto& [code, value] : std::map<std::string, int>{
             {"BCLM", 1}, {"BCLB", 20}, {"BRAD", 5}, {"BOMD", 0}, {"MWIN", 1}, {"OPTS", 1}, {"LODI", 2}})
        sim->set(code, value);
    sim::GammaTable gamma = sim->userGamma();
    for (auto& channel : gamma) {
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = static_cast<int>(std::min<std::size_t>(1023, 2 * i + 3));
    }
    sim->setUserGamma(gamma);
    sim->setSignal(2, !spec.patternInDisplay);

    OpenPage();
    ChoosePatternSource(spec.patternInDisplay);
    hub.clearLog();
}

void RestoreRunTest::Click(int id) {
    QTest::mouseClick(ui::FindControl<QAbstractButton>(calibrationPage, id), Qt::LeftButton);
}

// The engine waits once it has taken the monitor over (its last setting before the wait received): the operator
// presses Cancel then.
void RestoreRunTest::CancelPatternWindow() {
    if (!cancelPattern)
        return;
    const std::vector<std::string> sent = Received(0);
    if (std::find(sent.begin(), sent.end(), "VLMP0007") == sent.end())
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<PatternRunWindow*>(widget) && widget->isVisible()) {
            cancelPattern = false;
            QTest::mouseClick(ui::FindControl<QPushButton>(widget, ui::IDCANCEL), Qt::LeftButton);
        }
    }
}

} // namespace restoretest
