// Whole runs over several simulated monitors that start off their target: the progress window and its worker,
// the batch sender, the preparation and restoration, the positioning window answered as an operator would, the
// engine with the installed scripts reading the simulator's colorimeter (moved to each monitor in turn), and the
// calibration data, log and result files in temporary folders. Also the ways a run ends early: a monitor whose
// current-data file cannot be made, the operator's Cancel, a failed write-back and a failed save.
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CMultiCalibrationSimpleDlg.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/MultiCalibrationThreadProc.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "tests/calibration-tuning/TuningFixture.h"
#include "tests/calibration-windows/WindowTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr const char* kModel = "QVR-7709";

// What the preparation switches off and the restoration must bring back, on the monitor's PC input.
const std::map<std::string, int> kBusySettings = {{"ENLG", 1}, {"MWIN", 1}, {"LODI", 2}};

std::map<std::string, int> Busy(const sim::Monitor& monitor) {
    std::map<std::string, int> values;
    for (const auto& [code, value] : kBusySettings)
        values[code] = monitor.get(code, 1);
    return values;
}

std::vector<std::array<int, 4>> Points(const sim::Monitor& monitor) {
    std::vector<std::array<int, 4>> points;
    for (const sim::WbPoint& point : monitor.wbPoints())
        points.push_back({point.position, point.r, point.g, point.b});
    return points;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

class MultiCalibrationTest : public TuningFixture {
protected:
    MultiCalibrationTest() : TuningFixture(kModel) {
        CopyInstalledScripts();
        std::filesystem::copy_file(platform::GetProgramFolder() + "/display.ini", programFolder_ + "/display.ini");
        CDisplayModelList list;
        list.Load((platform::GetProgramFolder() + "/display.ini").c_str());
        for (const CDisplayModelInfo& entry : list.Entries()) {
            if (entry.GetModelName() == kModel)
                model_ = entry;
        }
        job_.logMode = 0;
        job_.hNotifyWnd = nullptr;
        job_.pMonitors = nullptr;

        // Monitors with the option slot the preparation switches; each on a loopback address of its own.
        for (int i = 1; i <= 3; ++i) {
            const std::string address = "127.0.9." + std::to_string(i + 1);
            sim::Endpoint& lan = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            sim::Profile profile;
            profile.model = kModel;
            profile.serial = "SN-000" + std::to_string(i);
            profile.optionSlot = true;
            AddSim(hub.addMonitor(lan, profile), address, lan.port(), profile.serial);
        }

        multi_.pQuitAllFlag = &quitAll_;
        multi_.pMonitorList = &runList_;
        multi_.pCalibJob = &job_;
        multi_.pWorkingData = &working_;
        multi_.pResultRecord = &resultRecord_;
        multi_.pCalibratedList = &calibrated_;
        multi_.logFolder = (folder_ / "results") + "/run 1/";

        sampling_.onWorkerWait = [this] { PaintPatch(); };
        operator_.setInterval(5);
        QObject::connect(&operator_, &QTimer::timeout, [this] { Operate(); });
        operator_.start();
    }

    // A monitor of the run: on, with a signal on its PC input, the functions the preparation switches off in use,
    // its backlight under the picture's control, and a white and tone curve off the target.
    void AddSim(sim::Monitor& monitor, const std::string& address, int port, const std::string& serial) {
        monitor.setPower(true);
        monitor.setSignal(1, true);
        monitor.set("INPS", 1);
        for (const auto& [code, value] : kBusySettings)
            monitor.set(code, value, 1);
        monitor.set("BCLM", 0);
        monitor.set("BCLB", 20);
        sim::DisplayParams params = monitor.displayParams();
        params.white = {0.3000, 0.3200};
        params.panelGamma = 2.4;
        monitor.setDisplayParams(params);
        PANEL_DATA& panel = panels_.AddLan(address, port, kModel);
        panel.serialNo = serial.c_str();
        sims_.push_back(&monitor);
        runList_.push_back(&panel);
    }

    // Runs the window modally over the run list; records every value of the whole bar.
    int Run(bool measuring = false) {
        CMultiCalibrationSimpleDlg window(&multi_, measuring);
        window.SetWorkerRoutine([this](ST_MULTICALIB_JOB* job) {
            sampling_.worker = std::this_thread::get_id();
            const unsigned code = MultiCalibrationThreadProc(job);
            sampling_.worker = std::thread::id();
            return code;
        });
        QObject::connect(ui::FindControl<QProgressBar>(&window, CMultiCalibrationSimpleDlg::kWholeProgressId),
                         &QProgressBar::valueChanged, [this](int value) { wholeValues_.push_back(value); });
        window_ = &window;
        const int answer = window.DoModal();
        window_ = nullptr;
        shownLog_ = ui::ToStdString(
            ui::FindControl<QPlainTextEdit>(&window, CMultiCalibrationSimpleDlg::kLogId)->toPlainText());
        wholePercent_ =
            ui::ToStdString(ui::FindControl<QLabel>(&window, CMultiCalibrationSimpleDlg::kWholePercentId)->text());
        total_ = window.Total();
        return answer;
    }

    // The sim monitor the run works on now, from the window's monitor line ("... monitor [00n].").
    sim::Monitor* Current() const {
        if (!window_)
            return nullptr;
        const std::string text =
            ui::ToStdString(ui::FindControl<QLabel>(window_, CMultiCalibrationSimpleDlg::kMonitorId)->text());
        for (std::size_t i = 0; i < runList_.size(); ++i) {
            if (text.find(runList_[i]->name.Str().substr(0, 5)) != std::string::npos)
                return sims_[i];
        }
        return nullptr;
    }

    // The PC's output shows the window's patch colour, on whatever input each monitor shows.
    void PaintPatch() {
        if (!window_ || !window_->Background())
            return;
        const QColor color = *window_->Background();
        for (sim::Monitor* monitor : sims_)
            monitor->setPcSource(monitor->display().input, color.red(), color.green(), color.blue());
    }

    // The operator: puts the sensor on the monitor worked on and presses "Start"; presses the run's Cancel once
    // while the engine works on the monitor named by cancelOn_ (the first of the run).
    void Operate() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* positioning = dynamic_cast<CInstrumentSetPositionDlg*>(widget);
            if (!positioning || !positioning->isVisible() || positioning->property("answered").toBool())
                continue;
            positioning->setProperty("answered", true);
            if (sim::Monitor* monitor = Current())
                colorimeter_.bind(*monitor);
            positioned_.push_back(Current());
            if (onPositioning_)
                onPositioning_();
            QTest::mouseClick(ui::FindControl<QPushButton>(positioning, ui::IDOK), Qt::LeftButton);
        }
        // Pressed once the script shows its patterns (the display's own, not the positioning black), so that the
        // engine's next step asks the question.
        const auto showsScriptPattern = [](const sim::DisplayState& shown) {
            return shown.shown == sim::Shown::Patc && shown.sourceRgb != std::array<int, 3>{0, 0, 0};
        };
        if (window_ && cancelOn_ && !cancelPressed_ && Current() == cancelOn_ &&
            showsScriptPattern(cancelOn_->display())) {
            QPushButton* cancel = ui::FindControl<QPushButton>(window_, ui::IDCANCEL);
            if (cancel->isEnabled()) {
                cancelPressed_ = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
    }

    std::string DataFile(int type, std::size_t monitor) const {
        return platform::PathAppend(GetCalibrationDataFolderPath(),
                                    CalibrationDataFileName(type, kModel, runList_[monitor]->serialNo.Str()));
    }
    std::string ResultFile(std::size_t monitor, const char* suffix) const {
        return multi_.logFolder + kModel + "_" + runList_[monitor]->serialNo.Str() + suffix;
    }
    std::string Prefix(std::size_t monitor) const { return runList_[monitor]->name.Str().substr(0, 5); }

    void ExpectPrepared(std::size_t monitor) const {
        for (const auto& [code, value] : Busy(*sims_[monitor]))
            EXPECT_EQ(value, 0) << Prefix(monitor) << " " << code;
    }
    void ExpectRestored(std::size_t monitor) const {
        EXPECT_EQ(Busy(*sims_[monitor]), kBusySettings) << Prefix(monitor);
        EXPECT_EQ(sims_[monitor]->get("INPS"), 1) << Prefix(monitor);
        EXPECT_FALSE(sims_[monitor]->display().sensorMark) << Prefix(monitor);
    }
    void ExpectBacklightRestored(std::size_t monitor) const {
        EXPECT_EQ(sims_[monitor]->get("BCLM"), 0) << Prefix(monitor);
        EXPECT_EQ(sims_[monitor]->get("BCLB"), 20) << Prefix(monitor);
    }
    void ExpectOnTarget(const std::string& resultFile) {
        CCalibrationData result;
        ASSERT_EQ(result.Load(resultFile), 1) << resultFile;
        EXPECT_EQ(result.Result, "OK");
        EXPECT_NEAR(result.GetResult().BrightnessWhite, 200.0, 15.0);
        EXPECT_NEAR(result.GetResult().CIE_WX, 0.3127, 0.003);
        EXPECT_NEAR(result.GetResult().CIE_WY, 0.3290, 0.003);
        EXPECT_NEAR(result.GetResult().Gamma, 2.2, 0.1);
    }

    windowtest::SamplingClock sampling_;
    platform::ScopedClock useSampling_{sampling_};
    dispatchtest::ErrorBoxScript batchBoxes_; // an unscripted communication error box fails the test
    windowtest::CancelAnswerer cancelAnswers_;
    dispatchtest::MonitorList panels_;
    std::vector<sim::Monitor*> sims_;
    PanelDataArray runList_;
    PanelDataArray calibrated_;
    std::atomic<int> quitAll_{0};
    CCalibrationData working_;
    CCalibrationData resultRecord_;
    ST_MULTICALIB_JOB multi_;
    QTimer operator_;
    CMultiCalibrationSimpleDlg* window_ = nullptr;
    std::vector<sim::Monitor*> positioned_;
    std::function<void()> onPositioning_;
    sim::Monitor* cancelOn_ = nullptr;
    bool cancelPressed_ = false;
    std::vector<int> wholeValues_;
    std::string shownLog_;
    std::string wholePercent_;
    int total_ = 0;
};

TEST_F(MultiCalibrationTest, ThreeMonitorsOffTargetAreEachCalibratedOntoItAndTheirFilesWritten) {
    ASSERT_EQ(model_.GetModelName(), kModel);
    ASSERT_FALSE(std::filesystem::exists(folder_ / "results"));

    EXPECT_EQ(Run(), ui::IDOK);

    EXPECT_EQ(quitAll_.load(), 0);
    EXPECT_THAT(BoxTexts(), IsEmpty());
    EXPECT_EQ(positioned_, sims_) << "the sensor went onto each monitor in turn";
    const std::vector<std::string> lines = Lines(multi_.logText);
    ASSERT_EQ(lines.size(), 3u) << multi_.logText;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(Prefix(i));
        EXPECT_THAT(lines[i], StartsWith(Prefix(i) + " OK : Bright(W)="));
        EXPECT_THAT(lines[i], HasSubstr(", CIE(W)=(0.31"));
        EXPECT_TRUE(std::filesystem::exists(DataFile(kCalibrationTypeCurrent, i))) << "made before the run";
        ExpectOnTarget(DataFile(kCalibrationTypeCalibration, i));
        ExpectOnTarget(ResultFile(i, "_C.ini"));
        ExpectRestored(i);
        EXPECT_EQ(sims_[i]->get("BCLM"), 1) << "the calibrated backlight stays";
    }
    EXPECT_EQ(calibrated_, runList_);
    EXPECT_EQ(shownLog_, std::string(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"));

    EXPECT_EQ(total_, 300);
    ASSERT_FALSE(wholeValues_.empty());
    EXPECT_LE(*std::max_element(wholeValues_.begin(), wholeValues_.end()), 300);
    EXPECT_EQ(wholeValues_.back(), 300);
    EXPECT_EQ(wholePercent_, "100 %");
}

TEST_F(MultiCalibrationTest, AMeasurementRunReadsEachMonitorAndLeavesItsBacklightAlone) {
    runList_.pop_back();
    job_.mode = 1;
    job_.pTarget = nullptr;
    multi_.pCalibratedList = nullptr;

    EXPECT_EQ(Run(true), ui::IDOK);

    EXPECT_THAT(BoxTexts(), IsEmpty());
    const std::vector<std::string> lines = Lines(multi_.logText);
    ASSERT_EQ(lines.size(), 2u) << multi_.logText;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(Prefix(i));
        EXPECT_THAT(lines[i], StartsWith(Prefix(i) + " OK : Bright(W)="));
        CCalibrationData measured;
        ASSERT_EQ(measured.Load(ResultFile(i, "_M.ini")), 1);
        EXPECT_NEAR(measured.GetResult().BrightnessWhite, 450.0, 15.0) << "full light with the backlight mode off";
        EXPECT_NEAR(measured.GetResult().CIE_WX, 0.300, 0.003);
        EXPECT_TRUE(std::filesystem::exists(DataFile(kCalibrationTypeMeasurement, i)));
        EXPECT_FALSE(std::filesystem::exists(DataFile(kCalibrationTypeCalibration, i)));
        ExpectRestored(i);
        ExpectBacklightRestored(i);
    }
    for (const std::string& line : hub.received(*sims_[0]))
        EXPECT_THAT(line, ::testing::Not(HasSubstr("BCLB0"))) << "the backlight is only read";
}

TEST_F(MultiCalibrationTest, AMonitorWithoutACurrentDataFileEndsTheRunAndTheRestAreNotDone) {
    // The second monitor's white-balance points cannot be read, so its current-data file cannot be made.
    sims_[1]->addFault(zlvtest::DispatcherFixture::Fault("WBLP", "get", "locked", -1));
    batchBoxes_.Answer(dispatchtest::Choice::Abort);

    EXPECT_EQ(Run(), ui::IDOK);

    // The failed read had its box from the batch sender: no second box, and none naming user gamma.
    const std::string noData = ui::LoadResString(61330);
    EXPECT_THAT(BoxTexts(), IsEmpty());
    const std::vector<std::string> lines = Lines(multi_.logText);
    ASSERT_EQ(lines.size(), 3u) << multi_.logText;
    EXPECT_THAT(lines[0], StartsWith(Prefix(0) + " OK : "));
    EXPECT_EQ(lines[1], Prefix(1) + " CANCEL : " + noData);
    EXPECT_EQ(lines[2], Prefix(2) + " CANCEL");
    EXPECT_EQ(quitAll_.load(), 1) << "the tab must not call the run completed";
    EXPECT_THAT(shownLog_, HasSubstr(Prefix(2) + " CANCEL"));
    EXPECT_THAT(hub.received(*sims_[2]), IsEmpty()) << "nothing is done to the later monitors";
    EXPECT_EQ(Busy(*sims_[1]), kBusySettings) << "nothing was prepared";
    EXPECT_EQ(calibrated_, PanelDataArray{runList_[0]});
    EXPECT_LE(*std::max_element(wholeValues_.begin(), wholeValues_.end()), total_);
}

TEST_F(MultiCalibrationTest, QuitAllFromTheWindowsCancelEndsTheRunWithTheMonitorPutBack) {
    runList_.pop_back();
    const std::vector<std::array<int, 4>> pointsBefore = Points(*sims_[0]);
    // A tone curve of the operator's own, which the model's run resets and tunes beside its points.
    sim::GammaTable gamma = sims_[0]->userGamma();
    for (auto& channel : gamma) {
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = static_cast<int>(std::min<std::size_t>(1023, 2 * i + 5));
    }
    sims_[0]->setUserGamma(gamma);
    cancelOn_ = sims_[0];
    cancelAnswers_.answers = {CMultiCalibrationCancelDlg::kQuitAllId};
    prompts_.AnswerMessage(ui::IDOK); // the engine's "Cancelled." box

    EXPECT_EQ(Run(), ui::IDOK);

    EXPECT_TRUE(cancelPressed_);
    EXPECT_EQ(cancelAnswers_.asked, 1);
    EXPECT_THAT(BoxTexts(), ElementsAre(StartsWith("Cancelled.")));
    EXPECT_THAT(Lines(multi_.logText), ElementsAre(Prefix(0) + " CANCEL", Prefix(1) + " CANCEL"));
    EXPECT_EQ(quitAll_.load(), 1);
    EXPECT_THAT(calibrated_, IsEmpty());
    ExpectRestored(0);
    ExpectBacklightRestored(0);
    EXPECT_EQ(Points(*sims_[0]), pointsBefore) << "the calibration read before the run was written back";
    EXPECT_TRUE(sims_[0]->userGamma() == gamma) << "and the user gamma with it";
    EXPECT_FALSE(std::filesystem::exists(DataFile(kCalibrationTypeCalibration, 0)));
    EXPECT_THAT(hub.received(*sims_[1]), IsEmpty());
}

TEST_F(MultiCalibrationTest, AFailedWriteBackIsLoggedAndTheMonitorStillGetsItsBacklightAndSettingsBack) {
    runList_.pop_back();
    cancelOn_ = sims_[0];
    cancelAnswers_.answers = {CMultiCalibrationCancelDlg::kQuitThisId};
    // From the question on, the monitor refuses white-balance points: the write-back fails.
    cancelAnswers_.whileShown = [this] {
        sims_[0]->addFault(zlvtest::DispatcherFixture::Fault("WBRP", "set", "locked", -1));
    };
    prompts_.AnswerMessage(ui::IDOK); // the engine's "Cancelled." box
    batchBoxes_.Answer(dispatchtest::Choice::Abort);
    prompts_.AnswerMessage(ui::IDOK); // the write-back failure

    EXPECT_EQ(Run(), ui::IDOK);

    std::string writeBackFailed = ui::LoadResString(kIdsWriteBackFailed);
    EXPECT_THAT(BoxTexts(), ElementsAre(StartsWith("Cancelled."), writeBackFailed));
    std::replace(writeBackFailed.begin(), writeBackFailed.end(), '\n', ' ');
    // The monitor still holds the run's calibration: the log says so, and its record stays for another try.
    std::string stillPrepared = StillPreparedText(*runList_[0]);
    std::replace(stillPrepared.begin(), stillPrepared.end(), '\n', ' ');
    const std::vector<std::string> lines = Lines(multi_.logText);
    ASSERT_EQ(lines.size(), 2u) << multi_.logText;
    EXPECT_EQ(lines[0], Prefix(0) + " CANCEL : " + writeBackFailed + " " + stillPrepared);
    EXPECT_TRUE(CalibrationRunRecord::Exists(*runList_[0]));
    EXPECT_FALSE(CalibrationRunRecord::Exists(*runList_[1])) << "restored after its result was saved";
    EXPECT_THAT(lines[1], StartsWith(Prefix(1) + " OK : ")) << "the run goes on";
    EXPECT_EQ(quitAll_.load(), 0);
    ASSERT_EQ(batchBoxes_.Seen().size(), 1u);
    ExpectRestored(0);
    ExpectBacklightRestored(0);
    EXPECT_EQ(calibrated_, PanelDataArray{runList_[1]});
}

TEST_F(MultiCalibrationTest, ABacklightThatCannotBeTakenOverIsGivenBackWithTheSettings) {
    runList_.resize(1);
    // After the preparation, the backlight mode refuses its first change: the reset before it went through.
    onPositioning_ = [this] { sims_[0]->addFault(zlvtest::DispatcherFixture::Fault("BCLM", "set", "locked", 1)); };
    batchBoxes_.Answer(dispatchtest::Choice::Abort);

    EXPECT_EQ(Run(), ui::IDOK);

    EXPECT_THAT(Lines(multi_.logText), ElementsAre(Prefix(0) + " CANCEL"));
    EXPECT_THAT(batchBoxes_.Seen(), ::testing::SizeIs(1));
    ExpectRestored(0);
    ExpectBacklightRestored(0);
    EXPECT_THAT(calibrated_, IsEmpty());
}

TEST_F(MultiCalibrationTest, AFailedSaveIsLoggedAndTheMonitorIsRestoredAllTheSame) {
    runList_.resize(1);
    // A folder where a generation of the calibration history must go: the save cannot move the history.
    std::filesystem::create_directories(DataFile(kCalibrationTypeCalibration, 0).replace(
        DataFile(kCalibrationTypeCalibration, 0).size() - 5, 1, "2"));
    prompts_.AnswerMessage(ui::IDOK);

    EXPECT_EQ(Run(), ui::IDOK);

    EXPECT_THAT(BoxTexts(), ElementsAre(StartsWith(ui::LoadResString(61330))));
    const std::vector<std::string> lines = Lines(multi_.logText);
    ASSERT_EQ(lines.size(), 2u) << multi_.logText;
    EXPECT_THAT(lines[0], StartsWith(Prefix(0) + " OK : "));
    EXPECT_EQ(lines[1], Prefix(0) + " " + ui::LoadResString(61330));
    ExpectRestored(0);
    ExpectOnTarget(ResultFile(0, "_C.ini"));
    EXPECT_FALSE(std::filesystem::exists(DataFile(kCalibrationTypeCalibration, 0)));
}

} // namespace
} // namespace enginetest
