/*
 * Runs a blocking job on a worker thread while the calling GUI thread pumps events, so that a
 * window the job waits for can open. A timer scans the top-level widgets, records what each new
 * alarm shows and clicks its OK button. The records are touched only on the GUI thread and are
 * returned once the worker has been joined. The caller must therefore be on the GUI thread with a
 * QApplication alive.
 */
#include "tests/calibration-engine/AlarmScript.h"

#include "Stellwarden/calibration/engine/CCalibrationColormunkiAlarm.h"
#include "ui/control_id.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

namespace calibtest {

namespace {

// Answers the visible alarms not answered yet.
void AnswerAlarms(std::vector<SeenAlarm>& seen) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* alarm = dynamic_cast<CCalibrationColormunkiAlarm*>(widget);
        if (!alarm || !alarm->isVisible() || alarm->property("answered").toBool())
            continue;
        // Marked before the click, because a later timer tick may still find the alarm visible and
        // would record it twice.
        alarm->setProperty("answered", true);
        SeenAlarm s;
        s.caption = alarm->windowTitle();
        for (QLabel* label : alarm->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                s.text = label->text();
            if (!label->pixmap().isNull() && ui::ControlId(label) == CCalibrationColormunkiAlarm::kPictureId)
                s.hasPicture = true;
        }
        s.topmost = alarm->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        s.ownerless = alarm->parentWidget() == nullptr;
        seen.push_back(s);
        QTest::mouseClick(ui::FindControl<QPushButton>(alarm, CCalibrationColormunkiAlarm::kOkId), Qt::LeftButton);
    }
}

} // namespace

std::vector<SeenAlarm> RunAnsweringAlarms(const std::function<void()>& work) {
    std::vector<SeenAlarm> seen;
    // The alarm runs its own modal loop on the GUI thread: a timer answers it from inside that loop.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&seen] { AnswerAlarms(seen); });
    answerer.start();
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    // Joining straight away would block the GUI thread, and an alarm the worker waits for could
    // never be answered.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    answerer.stop();
    return seen;
}

} // namespace calibtest
