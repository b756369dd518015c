// The windows of a calibration run as the operator meets them, against a simulated monitor: the sensor positioning
// windows with their guide texts for a calibration and a measurement, and the pattern windows showing the longest
// status the run writes; each checked with the geometry rules while it is open.
#include "GeometryCheck.h"

#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/calibration/pages/CColorPatternSimpleDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QLabel>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace enginetest {
namespace {

// The longest status a run writes: the white point's adjustment with four-digit gains.
constexpr char kLongestStatus[] = "Adjusting color coordinates 12 times  1023, 1023, 1023 0.3127 0.3290";

class CalibrationWindowGeometryTest : public EngineFixture {
protected:
    CalibrationWindowGeometryTest() {
        panel_.name = "[003] Hall";
        panel_.modelName = "QVR-7709";
    }

    // Runs the window modally and checks it once it shows, then ends it as its Cancel would.
    static void ExpectFitsWhileOpen(QDialog& window, const std::function<int()>& run, const std::string& state) {
        dispatchtest::WhenReady look([&window] { return window.isVisible(); },
                                     [&window, &state] {
                                         geometry::ExpectFits(&window, state);
                                         window.QDialog::done(ui::IDCANCEL);
                                     });
        run();
        EXPECT_TRUE(look.Ran()) << state;
    }

    // Runs the pattern window with a worker that writes the longest status and waits for the check.
    static void ExpectPatternWindowFits(PatternRunWindow& window, const std::string& state) {
        std::atomic<bool> checked{false};
        window.SetWorkerRoutine([&checked](ST_CALIB_JOB* job) {
            PostPatternStatus(job, kLongestStatus);
            PostPatternNotify(job, PATTERN_NOTIFY_PROGRESS, 50);
            // A window that never shows the status must not hold the test for ever.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!checked.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
            return 0u;
        });
        dispatchtest::WhenReady look(
            [&window] {
                const auto* status = ui::FindControl<QLabel>(&window, PatternRunWindow::kStatusId);
                return window.isVisible() && status != nullptr && status->text().contains(QLatin1String("1023"));
            },
            [&window, &state, &checked] {
                geometry::ExpectFits(&window, state);
                checked.store(true);
            });
        EXPECT_EQ(window.DoModal(), ui::IDOK) << state;
        EXPECT_TRUE(look.Ran()) << state;
        checked.store(true);
    }
};

TEST_F(CalibrationWindowGeometryTest, TheSensorPositioningWindowsFitWithTheirGuides) {
    for (const bool measuring : {false, true}) {
        const std::string run = measuring ? " of a measurement" : " of a calibration";
        {
            CInstrumentSetPositionDlg window(&monitors_, measuring);
            ExpectFitsWhileOpen(
                window, [&window] { return window.DoModal(); }, "PC positioning window" + run);
        }
        {
            CInstrumentSetPositionSimpleDlg window(&monitors_, measuring);
            ExpectFitsWhileOpen(
                window, [&window] { return window.DoModal(); }, "positioning prompt" + run);
        }
        {
            // The detection's timer is held still: the window shows its guide and waits.
            CMultiInstSetPosSimpleDlg window(&monitors_, measuring, nullptr);
            window.SetTickInterval(24 * 60 * 60 * 1000);
            ExpectFitsWhileOpen(
                window, [&window] { return window.DoModal(); }, "multi-run positioning window" + run);
        }
    }
}

TEST_F(CalibrationWindowGeometryTest, ThePatternWindowsFitWithTheLongestStatus) {
    for (const bool measuring : {false, true}) {
        const std::string run = measuring ? " of a measurement" : " of a calibration";
        {
            CColorPatternDlg window(&job_, &monitors_, measuring);
            ExpectPatternWindowFits(window, "PC pattern window" + run);
        }
        {
            CColorPatternSimpleDlg window(&job_, &monitors_, measuring);
            ExpectPatternWindowFits(window, "display pattern window" + run);
        }
    }
}

} // namespace
} // namespace enginetest
