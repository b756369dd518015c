/*
 * Builds a calibration run whose monitor differs from its defaults, so that a setting not put back
 * can be noticed. SetUp lays the installed model table and scripts beside the test's program and
 * hooks the clock; Open then fills the simulated monitor before the page is opened over it. During
 * the run the test acts from inside the engine's waits: OnEngineWait feeds the PC window's colour
 * to the monitor and, once TuningBegun sees a tuned value, performs the act stored in atTuning a
 * single time.
 */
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

// A value next to the default that the model takes (the default where it takes none).
int OwnValue(const CModelCode& model, const sim::CommandSpec& spec, int fallback) {
    // Nearest values first: with a default of 30 it tries 31, 29, 32 and 28. At the top of a range
    // 31 fails and 29 is taken.
    for (const int step : {1, -1, 2, -2}) {
        const int value = spec.def + step;
        char setting[32];
        std::snprintf(setting, sizeof setting, "%s%04d", spec.code, value);
        // Both must agree, since a model may refuse a value that the command table allows.
        if (sim::CommandTable::InRange(spec, value) && model.IsCommandSupported(setting, nullptr))
            return value;
    }
    return fallback;
}

} // namespace

// Type 1 has one script for both sources, type 2 a list per source. Any other type leaves both
// flags false, so the model is dropped at the end.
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
            // Generic, so it takes either list; an empty list gives false.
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
    // The cast matters because isalnum is undefined for negative char values. Names differing only
    // in punctuation become equal.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

void RestoreRunTest::SetUp() {
    SetUpRun(false);
    namespace fs = std::filesystem;
    const std::string installed = platform::GetProgramFolder();
    fs::copy_file(installed + "/display.ini", programFolder_ + "/display.ini");
    // Without the recursive option this copies the files directly in the folder, not those in
    // subfolders.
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
        // Read-only values cannot be the operator's, and values not kept per input are set
        // separately below.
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
        // A curve rising from 3 in steps of 2, held at 1023 from index 510 on.
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = static_cast<int>(std::min<std::size_t>(1023, 2 * i + 3));
    }
    sim->setUserGamma(gamma);
    sim->setSignal(2, !spec.patternInDisplay);
    // Must follow the line above: with the display's pattern and input 2 it repeats false,
    // otherwise the operator's input gets a signal.
    sim->setSignal(spec.input, !spec.patternInDisplay || spec.input != 2);

    OpenPage();
    ChoosePatternSource(spec.patternInDisplay);
    // Last, so that the log starts with the run and not with the page's opening.
    hub.clearLog();
}

void RestoreRunTest::Click(int id) {
    QTest::mouseClick(ui::FindControl<QAbstractButton>(calibrationPage, id), Qt::LeftButton);
}

bool RestoreRunTest::TuningBegun() const {
    const std::vector<std::string> sent = Received(0);
    // Without a reset the search gives the end, and the empty range below yields false. The reset
    // line itself does not match, as its fourth letter is S.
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
            // The lowest byte goes first: 0x332211 is passed as 0x11, 0x22, 0x33.
            const long color = pcWindow->PatchColor();
            sim->setPcSource(sim->display().input, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        }
        if (atTuning == AtTuning::Nothing || !TuningBegun())
            continue;
        if (atTuning == AtTuning::Cancel)
            QTest::mouseClick(ui::FindControl<QPushButton>(window, ui::IDCANCEL), Qt::LeftButton);
        else
            colorimeter->setSwitch("onDesk", "1");
        // Cleared because waits keep coming, and the act must not be repeated at the next one.
        atTuning = AtTuning::Nothing;
    }
}

} // namespace restoretest
