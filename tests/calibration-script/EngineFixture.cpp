/*
 * Builds the surroundings of a run around a simulated monitor and drives the run across two
 * threads. The constructor sets up the program object, the instrument and the link library, then
 * ties the job to the fixture's own window, data, target and cancel flag. RunOnWorker runs the
 * work on a second thread while the calling GUI thread delivers notices and answers dialogs.
 * NoticeWindow paints each colour notice on the monitor, so a colorimeter reading depends on the
 * notices delivered before it. PaintingClock keeps that order by letting the GUI thread catch up
 * whenever the worker waits.
 */
#include "tests/calibration-script/EngineFixture.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrationColormunkiAlarm.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "outside/instruments/InstrumentBackends.h"
#include "ui/control_id.h"
#include "ui/gui_thread.h"
#include "ui/strings.h"
#include "ui/window_message.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace enginetest {

NoticeWindow::NoticeWindow(sim::Monitor& monitor) {
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(WM_WORKER_NOTIFY, [this, &monitor](ui::WPARAM wParam, ui::LPARAM lParam) {
        Notice notice{static_cast<int>(wParam), static_cast<long>(lParam), {}};
        if (notice.code == PATTERN_NOTIFY_STATUS) {
            // The text is taken over from lParam, so this may happen only once for a notice. The
            // value is then set to 0, because what lParam held no longer means anything to a
            // comparison.
            notice.status = *TakePatternStatusText(lParam);
            notice.value = 0;
        }
        // Red is the low byte, green the next and blue the third: 0x0080FF gives red 255, green
        // 128 and blue 0. Input 1 is the one the fixture gives a signal.
        if (notice.code == PATTERN_NOTIFY_COLOR)
            monitor.setPcSource(1, lParam & 0xFF, (lParam >> 8) & 0xFF, (lParam >> 16) & 0xFF);
        notices.push_back(notice);
    });
}

std::vector<int> NoticeWindow::Codes() const {
    std::vector<int> codes;
    for (const Notice& notice : notices)
        codes.push_back(notice.code);
    return codes;
}

void PaintingClock::Sleep(std::uint32_t milliseconds) {
    FakeClock::Sleep(milliseconds);
    // RunOnWorker sets this id only around the work, so a Sleep on the GUI thread moves the clock
    // and makes no call to itself.
    if (std::this_thread::get_id() == worker.load())
        ui::CallOnGuiThread([] {});
}

namespace {

sim::Profile ProfileOf(const std::string& model) {
    sim::Profile profile;
    profile.model = model;
    return profile;
}

} // namespace

// The hub and the endpoint come from the base class, which is built first; monitor_ must then
// precede the colorimeter that reads it and the window that paints on it.
EngineFixture::EngineFixture(const std::string& model, int monitorId)
    : DispatcherFixture(zlvtest::Library::Brevmoor), monitor_(hub.addMonitor(*endpoint, ProfileOf(model), monitorId)),
      colorimeter_(hub.addColorimeter(monitor_)), window_(monitor_) {
    programFolder_ = folder_ / "program";
    std::filesystem::create_directories(programFolder_ + "/CalibrationScript");
    settings_.Folder = folder_ / "data";
    settings_.FolderRelative = 0;
    app_ = std::make_unique<CStellwardenApp>(settings_, programFolder_);
    SetPanelTreeApp(app_.get());
    // theAppSettings is global and outlives the fixture, so the destructor puts this value back.
    savedCommunicateNP_ = theAppSettings.CommunicateNP;
    theAppSettings.CommunicateNP = 0;

    monitor_.setPower(true);
    monitor_.setSignal(1, true);
    ::setenv(instruments::kBackendSetting, colorimeter_.setting().c_str(), 1);
    // Created and opened after the backend setting is in the environment, so that it reads the
    // simulated colorimeter.
    instrument_ = std::make_unique<CCalibratorI1Xrite>();
    instrument_->Open();
    g_pCalibrator = instrument_.get();

    int owner = 0;
    LINWA_Initialize(&owner);
    panel_.interfaceType = 1;
    panel_.ipAddress = 0x7F000901u; // kAddress
    panel_.dataPort = endpoint->port();
    panel_.monitorId = monitorId;
    monitors_ = {&panel_};

    model_.modelName = model;
    model_.calibType = 1;
    model_.calibPointNum = 6;
    // Must match the default name in WriteScript, or a run would look for a script the test did
    // not write.
    model_.pointScriptName = "test.csv";
    data_.SetDefaults();
    // The job holds pointers to the fixture's members, so a test can still change model_, data_ or
    // cancel_ after construction and the run sees the change.
    job_.hNotifyWnd = &window_;
    job_.pCancelRequest = &cancel_;
    job_.pData = &data_;
    job_.pTarget = &target_;
    job_.pModelInfo = &model_;
    job_.pMonitors = &monitors_;
}

EngineFixture::~EngineFixture() {
    LINWA_Dissconnect();
    // Cleared in the body, before instrument_ is destroyed with the other members.
    g_pCalibrator = nullptr;
    ::unsetenv(instruments::kBackendSetting);
    theAppSettings.CommunicateNP = savedCommunicateNP_;
    SetPanelTreeApp(nullptr);
}

void EngineFixture::WriteScript(const std::string& text, const std::string& name) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before a run reads it.
    std::ofstream(programFolder_ + "/CalibrationScript/" + name, std::ios::binary) << text;
}

namespace {

std::vector<int> VisibleButtons(QWidget* dialog) {
    std::vector<int> ids;
    for (int id : {CMultiCalibrationCancelDlg::kOkId, CMultiCalibrationCancelDlg::kCancelId,
                   CMultiCalibrationCancelDlg::kQuitAllId, CMultiCalibrationCancelDlg::kQuitThisId}) {
        if (!ui::FindControl<QPushButton>(dialog, id)->isHidden())
            ids.push_back(id);
    }
    return ids;
}

} // namespace

void EngineFixture::RunOnWorker(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        clock_.worker = std::this_thread::get_id();
        work();
        // A default thread id matches no running thread, so a later Sleep no longer calls the GUI
        // thread.
        clock_.worker = std::thread::id();
        // Must come before the wake-up event: the other way round, the loop could take that event,
        // still see false and go back to waiting.
        done = true;
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); // wakes the loop below
    });
    auto answerDialogs = [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || widget->property("answered").toBool())
                continue;
            if (auto* question = dynamic_cast<CMultiCalibrationCancelDlg*>(widget)) {
                // Marked before the click, because a later timer tick can find the dialog still on
                // screen; it would then be recorded twice and use up a second queued answer.
                question->setProperty("answered", true);
                cancelQuestions_.push_back({question->windowTitle().toStdString(), VisibleButtons(question)});
                // With no answer queued, the question is answered with OK.
                const int id = cancelAnswers_.empty() ? CMultiCalibrationCancelDlg::kOkId : cancelAnswers_.front();
                if (!cancelAnswers_.empty())
                    cancelAnswers_.pop_front();
                QTest::mouseClick(ui::FindControl<QPushButton>(question, id), Qt::LeftButton);
            } else if (auto* alarm = dynamic_cast<CCalibrationColormunkiAlarm*>(widget)) {
                alarm->setProperty("answered", true);
                ++colormunkiAlarms_;
                QTest::mouseClick(ui::FindControl<QPushButton>(alarm, CCalibrationColormunkiAlarm::kOkId),
                                  Qt::LeftButton);
            }
        }
    };
    // The dialogs run their own modal loops on this thread: a timer answers them from inside those loops.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, answerDialogs);
    answerer.start();
    // Waiting for events, not polling: the worker's notices, calls and end all arrive as events.
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    answerer.stop();
    // Delivers what the worker posted just before it ended, so the recorded notices are complete
    // when the test reads them.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

int EngineFixture::RunScript(const std::string& text) {
    WriteScript(text);
    int result = 0;
    RunOnWorker([&] {
        if (LINWA_Connect(&monitors_) != 1) {
            // Keeps a failed connection apart from the 0, 1 and -1 the tests expect of a run.
            result = -100;
            return;
        }
        result = engine_.RunCalibration(&job_);
        LINWA_Dissconnect();
    });
    return result;
}

void EngineFixture::AnswerBoxes(int n) {
    for (int i = 0; i < n; ++i)
        prompts_.AnswerMessage(ui::IDOK);
}

std::vector<std::string> EngineFixture::BoxTexts() const {
    // A box carries either its text or a resource id; an empty text means the id is looked up, so
    // both kinds compare as strings.
    std::vector<std::string> texts;
    for (const ui::PromptCall& call : prompts_.Calls())
        texts.push_back(call.message.text.empty() ? ui::LoadResString(call.message.textId) : call.message.text);
    return texts;
}

std::vector<std::string> EngineFixture::Sent() const {
    std::vector<std::string> lines;
    for (const std::string& line : Received()) {
        // Only the exact query is dropped; a POWR command with a value would still be listed.
        if (line != "POWR????")
            lines.push_back(line);
    }
    return lines;
}

} // namespace enginetest
