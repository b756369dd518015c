#include "tests/calibration-restore/RestoreTestSupport.h"

#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "platform/paths.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/CommandTable.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace restoretest {
namespace {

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

// A value next to the default that the model takes (the default where it takes none).
int OwnValue(const CModelCode& model, const sim::CommandSpec& spec, int fallback) {
    for (const int step : {1, -1, 2, -2}) {
        const int value = spec.def + step;
        char setting[32];
        std::snprintf(setting, sizeof setting, "%s%04d", spec.code, value);
        if (sim::CommandTable::InRange(spec, value) && model.IsCommandSupported(setting, nullptr))
            return value;
    }
    return fallback;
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

std::vector<CalibratedModel> CalibratedModels() {
    CDisplayModelList table;
    table.Load((platform::GetProgramFolder() + "/display.ini").c_str());
    std::vector<CalibratedModel> models;
    for (const CDisplayModelInfo& entry : table.Entries()) {
        CalibratedModel model{entry.GetModelName(), entry.GetCalibType()};
        if (model.calibType == 1) {
            // One points script serves both sources.
            model.displayPattern = model.pcPattern = !entry.pointScriptName.empty();
        } else if (model.calibType == 2) {
            const auto any = [](const auto& pairs) {
                return std::any_of(pairs.begin(), pairs.end(), [](const auto& pair) { return !pair.script.empty(); });
            };
            model.displayPattern = any(entry.internalGamma);
            model.pcPattern = any(entry.pcGamma);
        }
        if (model.displayPattern || model.pcPattern)
            models.push_back(model);
    }
    return models;
}

std::string TestName(const std::string& model) {
    std::string name = model;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

void RestoreRunTest::SetUp() {
    SetUpRun(false);
    namespace fs = std::filesystem;
    const std::string installed = platform::GetProgramFolder();
    fs::copy_file(installed + "/display.ini", programFolder_ + "/display.ini");
    fs::copy(installed + "/CalibrationScript", programFolder_ + "/CalibrationScript");
    clock.onWait = [this] { OnEngineWait(); };
}

void RestoreRunTest::Open(const RunMonitor& spec) {
    AddRunMonitor(spec.model.c_str(), "127.0.29.1", "SN001");

    // The monitor as the operator left it: on, every per-input value their own on every input, their backlight,
    // screen functions in use, their own tone curve.
    sim->setPower(true);
    sim->set("INPS", spec.input);
    const CModelCode model(spec.model.c_str(), 0);
    for (const sim::CommandSpec& value : sim::CommandTable::All()) {
        if ((value.flags & sim::CommandSpec::PerInput) == 0 || (value.flags & sim::CommandSpec::ReadOnly) != 0)
            continue;
        for (const int input : sim::CommandTable::Inputs())
            sim->set(value.code, OwnValue(model, value, sim->get(value.code, input)), input);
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
    sim->setSignal(spec.input, !spec.patternInDisplay || spec.input != 2);

    OpenPage();
    ChoosePatternSource(spec.patternInDisplay);
    hub.clearLog();
}

void RestoreRunTest::Click(int id) {
    QTest::mouseClick(ui::FindControl<QAbstractButton>(calibrationPage, id), Qt::LeftButton);
}

bool RestoreRunTest::TuningBegun() const {
    const std::vector<std::string> sent = Received(0);
    const auto reset = std::find(sent.begin(), sent.end(), "UGRS0000");
    return std::any_of(reset, sent.end(), [](const std::string& line) {
        // A point of the table, or a block of it.
        return line.rfind("UGF", 0) == 0 || (line.size() > 4 && line.rfind("UG", 0) == 0 && line[3] == 'W');
    });
}

void RestoreRunTest::OnEngineWait() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<PatternRunWindow*>(widget);
        if (window == nullptr || !window->isVisible())
            continue;
        if (auto* pcWindow = dynamic_cast<CColorPatternDlg*>(window)) {
            const long color = pcWindow->PatchColor();
            sim->setPcSource(sim->display().input, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        }
        if (atTuning == AtTuning::Nothing || !TuningBegun())
            continue;
        if (atTuning == AtTuning::Cancel)
            QTest::mouseClick(ui::FindControl<QPushButton>(window, ui::IDCANCEL), Qt::LeftButton);
        else
            colorimeter->setSwitch("onDesk", "1");
        atTuning = AtTuning::Nothing;
    }
}

} // namespace restoretest
