// One monitor's calibration and measurement run driven through the calibration page offscreen: a simulated
// monitor that starts off its target, read by the simulator's colorimeter through the program's instrument kind,
// with the installed calibration scripts; the operator's clicks on the positioning and pattern windows; failures
// injected on the wire and at the sensor, each leaving the monitor as it was before the run.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationLog.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/InstrumentReadingCheck.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "outside/instruments/InstrumentBackends.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/calibration-run/RunPageTestSupport.h"
#include "tests/operation/OperationTestSupport.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using Settings = std::map<std::string, int>;

// White-balance points, both pattern sources, the display's colour patterns.
constexpr char kModel[] = "QVR-7709";

// What the preparation and the backlight save change on the monitor's input 1 and put back afterwards (the
// picture reset of the preparation is meant to last).
const char* const kWatched[] = {"POWR", "PMNG", "INPS", "ENLG", "MWIN", "BOMD", "SCSV", "OPTS",
                                "LODI", "HPOS", "VPOS", "HSIZ", "VSIZ", "BCLM", "BCLB", "BRAD"};

// The settings that write a white-balance calibration into the monitor.
const char* const kCalibrationWrites[] = {"WBST", "WBLP", "WBRP", "WBGP", "WBBP"};

// The monitor's state as the operator left it: on, on its digital PC input, with functions in use that the
// preparation switches off, and a backlight the calibration takes over.
const Settings kInUse = {{"POWR", 1}, {"INPS", 1}, {"ENLG", 1},  {"MWIN", 1}, {"SCSV", 2},  {"LODI", 2},
                         {"OPTS", 1}, {"BCLM", 0}, {"BCLB", 20}, {"BRAD", 5}, {"VLMP", 18}, {"HPOS", 10}};

class SingleRunTest : public runtest::RunPageTest {
protected:
    void SetUp() override {
        SetUpRun(true);
        namespace fs = std::filesystem;
        const std::string installed = platform::GetProgramFolder();
        fs::copy_file(installed + "/display.ini", programFolder_ + "/display.ini");
        fs::copy(installed + "/CalibrationScript", programFolder_ + "/CalibrationScript");
        AddMonitor();
        clock.onWait = [this] { ShowPatchOnMonitor(); };
        onPatternWindow = [this](PatternRunWindow& window) {
            if (cancelPattern)
                QTest::mouseClick(ui::FindControl<QPushButton>(&window, ui::IDCANCEL), Qt::LeftButton);
        };
        OpenPage();
        before = Read();
        pointsBefore = sim->display().wbPoints;
        hub.clearLog();
    }

    // The monitor, off its target: a bluish native white and a steeper panel curve.
    void AddMonitor() {
        AddRunMonitor(kModel, "127.0.23.1", "SN001");
        sim->setPower(true);
        sim->setSignal(1, true);
        for (const auto& [code, value] : kInUse)
            sim->set(code, value, 1);
        sim::DisplayParams params = sim->displayParams();
        params.white = {0.3000, 0.3200};
        params.panelGamma = 2.4;
        sim->setDisplayParams(params);
    }

    Settings Read() const {
        Settings settings;
        for (const char* code : kWatched)
            settings[code] = sim->get(code, 1);
        return settings;
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> lines;
        for (const std::string& line : Received(0))
            lines.push_back(line);
        return lines;
    }
    bool SentAny(const std::string& prefix) const {
        for (const std::string& line : Sent()) {
            if (line.rfind(prefix, 0) == 0 && line.find("????") == std::string::npos)
                return true;
        }
        return false;
    }
    static bool SamePoints(const std::vector<sim::WbPoint>& a, const std::vector<sim::WbPoint>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const sim::WbPoint& x, const sim::WbPoint& y) {
            return x.position == y.position && x.r == y.r && x.g == y.g && x.b == y.b;
        });
    }

    // What this PC shows on the monitor's current input while a pattern window is up.
    void ShowPatchOnMonitor() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<CColorPatternDlg*>(widget);
            if (window && window->isVisible()) {
                const long color = window->PatchColor();
                sim->setPcSource(sim->display().input, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
            }
        }
    }

    // The monitor refuses the command (count times after skip, -1 always); the operator aborts the one
    // communication error box the batch shows.
    void Refuse(const std::string& code, const std::string& dir, int count = -1, int skip = 0) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = dir;
        rule.fault = "locked";
        rule.count = count;
        rule.skip = skip;
        hub.addFault(rule);
        boxes.Answer(dispatchtest::Choice::Abort);
    }
    // The operator chooses "Pattern in this PC" on the calibration tab.
    void UsePcPattern() { ChoosePatternSource(false); }

    // The monitor's settings as before the run, but for the backlight that a calibration keeps.
    void ExpectRestoredBesidesTheBacklight() {
        Settings after = Read();
        for (const char* backlight : {"BCLM", "BCLB"}) {
            after.erase(backlight);
            before.erase(backlight);
        }
        EXPECT_EQ(after, before);
    }
    // Calibration mode on, as its button leaves it: the monitor's preset file without the display pattern.
    void SetCalibrationModeOn() {
        const std::string preset = CalibrationPresetPath(*runMonitors.front());
        std::filesystem::create_directories(std::filesystem::path(preset).parent_path());
        std::ofstream(preset, std::ios::binary) << "[PatternDisp]\r\nOn=0\r\n";
    }

    Settings before;
    std::vector<sim::WbPoint> pointsBefore;
    bool cancelPattern = false;
};

TEST_F(SingleRunTest, ACalibrationMeetsItsTargetAndHandsTheResultToTheCalibrationTab) {
    UsePcPattern();
    // The operator takes a white of 200 cd/m2 at D65 with gamma 2.2 as the target, as from the history.
    ST_CALIB_STATE row;
    row.brightness = 200;
    row.whiteX = 0.3127;
    row.whiteY = 0.3290;
    row.gamma = 2.2;
    CalibrationTab().SetTargetFromHistory(row);
    ASSERT_TRUE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(positionings, std::vector<std::string>{"pc"});
    EXPECT_EQ(patternWindows, std::vector<std::string>{"pc"});
    EXPECT_THAT(prompts_.Calls(), IsEmpty());
    EXPECT_THAT(boxes.Seen(), IsEmpty());

    const CCalibrationData& record = CalibrationTab().ResultRecord();
    const CCalibrationResult& result = record.GetResult();
    EXPECT_EQ(result.GetBrightnessState(), 0);
    EXPECT_EQ(result.GetWhiteOutOfRange(), 0);
    EXPECT_EQ(result.GetGammaOutOfRange(), 0);
    const CCalibrationTarget& target = CalibrationTab().GetTarget();
    if (target.White == 1) {
        EXPECT_NEAR(result.CIE_WX, target.CIEX, 0.003);
        EXPECT_NEAR(result.CIE_WY, target.CIEY, 0.003);
    }
    EXPECT_GT(sim->display().wbPoints.size(), 0u);
    EXPECT_EQ(record.ModelName, kModel);
    EXPECT_EQ(record.Serial, "SN001");
    EXPECT_EQ(record.Type, 1);
    EXPECT_NE(record.SaveTime, 0);
    EXPECT_EQ(record.INPS, calibrationPage->PrepareState().inputIndex);
    EXPECT_EQ((std::vector<int>{record.BCLM, record.BCLB, record.BRAD, record.VLMP}),
              (std::vector<int>{0, 20, 5, sim->get("VLMP")}))
        << "the backlight as the run found it after the picture reset";
    EXPECT_EQ(record.TargetCIE_WX, target.CIEX);
    EXPECT_GT(calibrationPage->WorkingData().GetPositionNum(), 0) << "the calibration before the run is kept";
    // The engine's log of the run.
    CalibrationLog log;
    log.SetModelName(kModel);
    EXPECT_TRUE(std::filesystem::exists(log.FilePath())) << log.FilePath();

    // The monitor stays prepared for the tab, which saves the result file and then restores it.
    EXPECT_EQ(sim->get("BCLM"), 1) << "the backlight stays under the calibration's control";
    CCalibrationData saved;
    saved.Copy(record);
    EXPECT_EQ(SaveCalibrationData(1, 1, &saved, &runMonitors, nullptr, 6), 1);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(CCalibrationSetting().GetCalibrationDataFolder()))
        files.push_back(entry.path().filename().string());
    EXPECT_THAT(files, Contains(::testing::HasSubstr("SN001")));
    ASSERT_TRUE(calibrationPage->RestoreAfterResult(false, &runMonitors));
    ExpectRestoredBesidesTheBacklight();
}

TEST_F(SingleRunTest, AMeasurementWithTheDisplaysPatternHandsTheResultToTheMeasurementTab) {
    ASSERT_TRUE(calibrationPage->RunMeasurement(&runMonitors));
    EXPECT_EQ(positionings, std::vector<std::string>{"simple"});
    EXPECT_EQ(patternWindows, std::vector<std::string>{"simple"});
    EXPECT_THAT(prompts_.Calls(), IsEmpty());
    const CCalibrationData& record = MeasurementTab().ResultRecord();
    EXPECT_TRUE(CheckInstrumentReading(true, &record, &runMonitors));
    EXPECT_NEAR(record.GetResult().CIE_WX, 0.300, 0.01) << "the display as it is, not adjusted";
    EXPECT_EQ((std::vector<int>{record.BCLM, record.BCLB, record.BRAD, record.VLMP}), (std::vector<int>{0, 20, 5, 18}));
    EXPECT_EQ(record.INPS, calibrationPage->PrepareState().inputIndex);
    EXPECT_EQ(calibrationPage->Communication().GetUsageTime(), sim->get("UTIM"));
    for (const char* write : kCalibrationWrites)
        EXPECT_FALSE(SentAny(write)) << write << ": a measurement writes no calibration";
    EXPECT_TRUE(SamePoints(sim->display().wbPoints, pointsBefore));

    ASSERT_TRUE(calibrationPage->RestoreAfterResult(true, &runMonitors));
    EXPECT_EQ(Read(), before);
}

TEST_F(SingleRunTest, ACalibrationWhosePositioningIsCancelledNeverTouchesTheCalibration) {
    positionAnswer = ui::IDCANCEL;
    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_THAT(patternWindows, IsEmpty());
    for (const char* write : kCalibrationWrites)
        EXPECT_FALSE(SentAny(write)) << write;
    EXPECT_FALSE(SentAny("BCLR")) << "nor the backlight";
    EXPECT_EQ(Read(), before);
    EXPECT_TRUE(SamePoints(sim->display().wbPoints, pointsBefore));
    EXPECT_EQ(CalibrationTab().ResultRecord().SaveTime, 0) << "no result handed over";
}

TEST_F(SingleRunTest, ACalibrationCancelledInThePatternWindowWritesTheOldCalibrationBack) {
    UsePcPattern();
    cancelPattern = true;
    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(patternWindows, std::vector<std::string>{"pc"});
    // The points read before the run went back, and the monitor holds them.
    ASSERT_FALSE(pointsBefore.empty());
    for (std::size_t n = 1; n <= pointsBefore.size(); ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "WBRP%zu%04d", n, pointsBefore[n - 1].r);
        EXPECT_THAT(Sent(), Contains(std::string(line)));
    }
    EXPECT_TRUE(SamePoints(sim->display().wbPoints, pointsBefore));
    EXPECT_EQ(Read(), before) << "backlight and settings restored";
    EXPECT_EQ(calibrationPage->WorkingData().GetPositionNum(), 0) << "written back, then cleared";
    EXPECT_THAT(prompts_.Calls(), IsEmpty());
}

TEST_F(SingleRunTest, AFailedWriteBackIsReportedAndTheMonitorIsStillRestored) {
    cancelPattern = true;
    Refuse("WBST", "set");
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(boxes.Seen().size(), 1u) << "the batch sender reported the refused write";
    // The write-back, then the monitor that still holds the run's calibration.
    EXPECT_EQ(MessageIds(), (std::vector<int>{kIdsWriteBackFailed, kIdsStillPrepared}));
    EXPECT_EQ(Read(), before) << "backlight and settings restored all the same";
    EXPECT_GT(calibrationPage->WorkingData().GetPositionNum(), 0) << "the old calibration is kept, not thrown away";
    EXPECT_TRUE(std::filesystem::exists(CalibrationRunRecord::CalibrationPath(*runMonitors.front())))
        << "and on disk, for the next try";
}

TEST_F(SingleRunTest, ARunWhoseRecordCannotBeWrittenChangesNothing) {
    // A folder in the place of the record's calibration file.
    std::filesystem::create_directories(CalibrationRunRecord::CalibrationPath(*runMonitors.front()));
    prompts_.AnswerMessage(ui::IDOK);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(MessageIds(), std::vector<int>{kIdsRecordNotWritten});
    EXPECT_EQ(prompts_.Calls()[0].message.text, "The run record of Monitor[001] could not be written in the "
                                                "calibration data folder, so the run went no further.");
    EXPECT_THAT(positionings, IsEmpty());
    EXPECT_THAT(Sent(), ::testing::Each(::testing::AnyOf(::testing::EndsWith("????"),
                                                         ::testing::MatchesRegex("UG[RGB]R00(0[1-9]|1[0-6])"))))
        << "only the calibration was read, with the user gamma its run tunes";
    EXPECT_EQ(Read(), before);
    EXPECT_FALSE(CalibrationRunRecord::Exists(*runMonitors.front()));
}

TEST_F(SingleRunTest, AFailedBacklightSaveRestoresBacklightAndSettings) {
    Refuse("BCLM", "set", 1, 1); // the preparation's own BCLM goes through, the backlight save's does not

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_THAT(patternWindows, IsEmpty());
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(Read(), before);
    for (const char* write : kCalibrationWrites)
        EXPECT_FALSE(SentAny(write)) << write;
}

TEST_F(SingleRunTest, AnImplausibleMeasurementIsReportedAndTheSettingsRestored) {
    colorimeter->setSwitch("onDesk", "1");
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_FALSE(calibrationPage->RunMeasurement(&runMonitors));
    EXPECT_EQ(MessageIds(), std::vector<int>{kIdsMeasurementError});
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(MeasurementTab().ResultRecord().GetResult().BrightnessWhite, 0) << "no result handed over";
}

TEST_F(SingleRunTest, AMeasurementRunsOnWhenItsUsageTimeCannotBeRead) {
    Refuse("UTIM", "query");
    calibrationPage->Communication().SetUsageTime(77);

    EXPECT_TRUE(calibrationPage->RunMeasurement(&runMonitors));
    EXPECT_EQ(calibrationPage->Communication().GetUsageTime(), 0);
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(SingleRunTest, RunCalibrationOnTheTabShowsTheResultSavesItAndRestoresTheMonitor) {
    using Tab = CCalibrationCalibTab;
    // Calibration mode is on: the monitor has its preset file.
    SetCalibrationModeOn();
    UsePcPattern();
    ST_CALIB_STATE row;
    row.brightness = 200;
    row.whiteX = 0.3127;
    row.whiteY = 0.3290;
    row.gamma = 2.2;
    CalibrationTab().SetTargetFromHistory(row);

    QTest::mouseClick(ui::FindControl<QPushButton>(&CalibrationTab(), Tab::kRunId), Qt::LeftButton);
    EXPECT_EQ(patternWindows, std::vector<std::string>{"pc"});
    EXPECT_THAT(prompts_.Calls(), IsEmpty());

    // The verdict and the measured values.
    const auto text = [this](int id) {
        QWidget* control = ui::FindControlWidget(&CalibrationTab(), id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return ui::ToStdString(label->text());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            return ui::ToStdString(plain->toPlainText());
        return ui::ToStdString(qobject_cast<QLineEdit*>(control)->text());
    };
    const CCalibrationData& record = CalibrationTab().ResultRecord();
    EXPECT_EQ(text(Tab::kHeadlineId), "OK");
    EXPECT_EQ(record.Result, "OK");
    EXPECT_EQ(text(Tab::kCommentId), record.ResultComment);
    char white[64];
    std::snprintf(white, sizeof white, "White  : ( %.4f, %.4f )", record.GetResult().CIE_WX, record.GetResult().CIE_WY);
    EXPECT_EQ(text(Tab::kWhitePointId), white);
    EXPECT_NEAR(record.GetResult().CIE_WX, 0.3127, 0.003);
    EXPECT_FALSE(ui::FindControlWidget(&CalibrationTab(), Tab::kDiagramId)->isHidden());
    EXPECT_TRUE(ui::FindControlWidget(&CalibrationTab(), Tab::kSaveResultId)->isEnabled());

    // The monitor's current data from before the run and its calibration file with the results.
    const std::string folder = CCalibrationSetting().GetCalibrationDataFolder();
    const std::string stem = folder + "/" + kModel + "_SN001";
    EXPECT_TRUE(std::filesystem::exists(stem + "_.ini"));
    CCalibrationData saved;
    ASSERT_EQ(saved.Load(stem + "_C1.ini"), 1);
    EXPECT_EQ(saved.Result, "OK");
    EXPECT_EQ(saved.GetPositionNum(), static_cast<int>(sim->display().wbPoints.size()));

    // The monitor back as the operator left it; the backlight stays as the calibration set it.
    ExpectRestoredBesidesTheBacklight();
}

TEST_F(SingleRunTest, ARunCancelledFromTheTabShowsItsCommentAndSavesNothing) {
    using Tab = CCalibrationCalibTab;
    SetCalibrationModeOn();
    positionAnswer = ui::IDCANCEL;

    QTest::mouseClick(ui::FindControl<QPushButton>(&CalibrationTab(), Tab::kRunId), Qt::LeftButton);
    EXPECT_THAT(patternWindows, IsEmpty());
    auto* comment = ui::FindControl<QPlainTextEdit>(&CalibrationTab(), Tab::kCommentId);
    EXPECT_EQ(ui::ToStdString(comment->toPlainText()), "Calibration has been cancelled.");
    EXPECT_FALSE(comment->isHidden());
    EXPECT_FALSE(ui::FindControlWidget(&CalibrationTab(), Tab::kSaveResultId)->isEnabled());
    const std::string stem = CCalibrationSetting().GetCalibrationDataFolder() + "/" + kModel + "_SN001";
    EXPECT_TRUE(std::filesystem::exists(stem + "_.ini")) << "the current data is taken before the run";
    EXPECT_FALSE(std::filesystem::exists(stem + "_C1.ini"));
    EXPECT_EQ(Read(), before);
}

// The display pattern the operator had on ends with the run (here a measurement whose positioning he cancels), but
// another program holds the monitor's preset file: the file cannot record that the pattern is off. The operator is
// told, and the file still says the pattern is on with its input, so that a later OFF ends it the same way.
TEST_F(SingleRunTest, APatternEndThePresetFileCannotRecordAfterARunIsTold) {
    const std::string preset = CalibrationPresetPath(*runMonitors.front());
    const std::string patternOn = "[CalibrationSection]\r\nType=5\r\n[PatternDisp]\r\nOn=1\r\nINPS=1\r\n";
    std::filesystem::create_directories(std::filesystem::path(preset).parent_path());
    std::ofstream(preset, std::ios::binary) << patternOn;
    platform::SetReadOnly(preset, true);
    const int held = ::open(preset.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    positionAnswer = ui::IDCANCEL;
    prompts_.AnswerMessage(ui::IDOK);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    ::close(held);
    EXPECT_THAT(Sent(), Contains("INPS0001")) << "the pattern ended on the stored input";
    ASSERT_EQ(MessageIds(), std::vector<int>{62320});
    EXPECT_EQ(prompts_.Calls()[0].message.text,
              "The preset file could not record that the display pattern of Monitor[001] is off, so it still counts "
              "as on.");
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    std::ifstream in(preset, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), patternOn);
    EXPECT_EQ(Read(), before);
}

} // namespace
