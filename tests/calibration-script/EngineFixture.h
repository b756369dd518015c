// A calibration run's surroundings for the engine tests: a simulated monitor on a loopback LAN endpoint reached
// through the real connection library, dispatcher and link library; the simulator's colorimeter read through the
// program's i1 kind as the instrument; a window that records the run's notices and shows each patch on the
// monitor's PC input; a program folder with the script folder; scripted prompts; the fake clock.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "platform/message_sink.h"
#include "tests/Zelvarin/DispatcherFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QWidget>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

// One notice as the window received it; a status notice's text taken over.
struct Notice {
    int code = 0;
    long value = 0;
    std::string status;
    bool operator==(const Notice&) const = default;
};

// Stands for the pattern window: records every WM_WORKER_NOTIFY and paints each patch on the monitor.
class NoticeWindow : public QWidget {
public:
    explicit NoticeWindow(sim::Monitor& monitor);
    std::vector<Notice> notices;
    std::vector<int> Codes() const;
};

// The fake clock of the run: waits take no time, but a wait of the run's worker thread first lets this thread
// deliver what the worker posted before it, as the real wait gives the window time to paint a patch.
class PaintingClock : public platform::FakeClock {
public:
    void Sleep(std::uint32_t milliseconds) override;
    std::atomic<std::thread::id> worker;
};

// A cancel question as the operator saw it.
struct CancelQuestion {
    std::string caption;
    std::vector<int> visibleButtons;
};

class EngineFixture : public ::testing::Test, public zlvtest::DispatcherFixture {
protected:
    explicit EngineFixture(const std::string& model = "QVR-7709", int monitorId = 0);
    ~EngineFixture() override;

    // A script in the program's script folder, used as the model's point script.
    void WriteScript(const std::string& text, const std::string& name = "test.csv");
    // Runs work on a worker thread while this thread delivers the notices, answers the cancel questions with the
    // queued buttons and ColorMunki alarms with OK.
    void RunOnWorker(const std::function<void()>& work);
    // Connects, runs the script as run_calibration does and disconnects, on a worker thread.
    int RunScript(const std::string& text);
    // Answers the next n message boxes with OK.
    void AnswerBoxes(int n);
    std::vector<std::string> BoxTexts() const;
    // The lines the monitor received, without the connection's power check.
    std::vector<std::string> Sent() const;

    PaintingClock clock_;
    platform::ScopedClock useClock_{clock_};
    stelltest::TempFolder folder_{"calibration-script"};
    std::string programFolder_;
    ST_APP_SETTINGS settings_;
    std::unique_ptr<CStellwardenApp> app_;
    sim::Monitor& monitor_;
    sim::ColorimeterPort& colorimeter_;
    std::unique_ptr<CCalibrator> instrument_;
    platform::MessageRecorder linkBoxes_;
    ui::ScriptedPrompts prompts_;
    NoticeWindow window_;
    PANEL_DATA panel_{kPanelKindMonitor};
    PanelDataArray monitors_;
    CDisplayModelInfo model_;
    CCalibrationData data_;
    CCalibrationTarget target_;
    std::atomic<int> cancel_{0};
    ST_CALIB_JOB job_;
    CCalibrationEngine engine_;
    std::deque<int> cancelAnswers_; // button ids to click, in order
    std::vector<CancelQuestion> cancelQuestions_;
    int colormunkiAlarms_ = 0;

private:
    int savedCommunicateNP_;
};

} // namespace enginetest
