/*
 * Builds monitors and command records for batch tests, and drives modal windows from Qt timers
 * while the code under test is blocked in them. The timers tick inside whichever event loop is
 * running, so a script or a poller has to exist before the call that opens the window: that call
 * does not return until the window is answered. The error-box script finds its box among the
 * application's top-level widgets, records what it shows and answers with simulated clicks and
 * keys. Problems surface as gtest failures, and the box is still closed so that the test can go
 * on.
 */
#include "tests/dispatch/DispatchTestSupport.h"

#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CErrorMessageBox.h"
#include "ui/control_id.h"
#include "ui/gui_thread.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dispatchtest {

namespace {

constexpr int kPollMs = 5;

// Matches on the dynamic type and skips hidden widgets, so a window that was closed but not yet
// destroyed is not found again.
template <class T> T* VisibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The assertion returns from this helper only. A caller goes on after a missing button, which is
// why Poll checks afterwards whether the box has closed.
void Click(QWidget* parent, int id) {
    auto* button = ui::FindControl<QPushButton>(parent, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

std::uint32_t Ipv4(const std::string& dotted) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &address), 1) << dotted;
    return ntohl(address.s_addr);
}

// Numbers run from 1 in the order of adding. The borrowed pointer is taken before ownership moves,
// and it stays valid when the vectors grow because each monitor is its own heap object.
PANEL_DATA& MonitorList::Add(std::unique_ptr<PANEL_DATA> monitor) {
    monitor->number = static_cast<int>(owned_.size()) + 1;
    array_.push_back(monitor.get());
    owned_.push_back(std::move(monitor));
    return *owned_.back();
}

PANEL_DATA& MonitorList::AddLan(const std::string& address, int port, const char* model, int monitorId) {
    auto monitor = std::make_unique<PANEL_DATA>(kPanelKindMonitor);
    monitor->interfaceType = 1;
    monitor->ipAddress = Ipv4(address);
    monitor->dataPort = port;
    monitor->monitorId = monitorId;
    monitor->modelName = model;
    // Uses the number that Add is about to assign, so the first monitor is named "[001] ..." and
    // its number is 1.
    char name[64];
    std::snprintf(name, sizeof name, "[%03d] %s", static_cast<int>(owned_.size()) + 1, address.c_str());
    monitor->name = name;
    return Add(std::move(monitor));
}

PANEL_DATA& MonitorList::AddCom(int comPort, int monitorId, const char* model) {
    auto monitor = std::make_unique<PANEL_DATA>(kPanelKindMonitor);
    monitor->interfaceType = 0;
    monitor->comPort = comPort;
    monitor->monitorId = monitorId;
    monitor->baudRate = 9600;
    monitor->modelName = model;
    char name[64];
    std::snprintf(name, sizeof name, "[%03d] COM%d ID%d", static_cast<int>(owned_.size()) + 1, comPort, monitorId);
    monitor->name = name;
    return Add(std::move(monitor));
}

// Starts from all zero bytes, so fields not set here are zero. A command too long for its array is
// cut to fit, and value is only borrowed: the caller's buffer must outlive the record.
ST_MONITOR_COMMAND Record(int type, const char* command, void* value, int valueSize, int param,
                          CommandCallback callback) {
    ST_MONITOR_COMMAND record;
    std::memset(&record, 0, sizeof record);
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", command);
    record.value = value;
    record.valueSize = valueSize;
    record.param = param;
    record.callback = callback;
    return record;
}

ErrorBoxScript::ErrorBoxScript() {
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ErrorBoxScript::~ErrorBoxScript() {
    timer_.stop();
    if (!steps_.empty())
        ADD_FAILURE() << steps_.size() << " scripted error-box answer(s) never used";
}

ErrorBoxScript& ErrorBoxScript::Answer(Choice choice, std::function<void()> before) {
    steps_.push_back({choice, std::move(before)});
    return *this;
}

void ErrorBoxScript::Poll() {
    CErrorMessageBox* box = VisibleTopLevel<CErrorMessageBox>();
    // The mark on the box keeps a later tick from answering it twice, for instance when the step's
    // before callback runs an event loop while the box is still visible.
    if (!box || box->property("answered").toBool())
        return;
    box->setProperty("answered", true);
    SeenBox seen;
    auto* edit = ui::FindControl<QPlainTextEdit>(box, CErrorMessageBox::kMessageId);
    seen.message = edit ? edit->toPlainText().toStdString() : std::string();
    seen.caption = box->windowTitle();
    auto* skipMonitor = ui::FindControl<QPushButton>(box, CErrorMessageBox::kSkipMonitorId);
    auto* skipCommand = ui::FindControl<QPushButton>(box, CErrorMessageBox::kSkipCommandId);
    seen.skipMonitorEnabled = skipMonitor && skipMonitor->isEnabled();
    seen.skipCommandVisible = skipCommand && skipCommand->isVisible();
    seen.ownedByProgressWindow = dynamic_cast<CCommunicateDlg*>(box->parentWidget()) != nullptr;
    seen.onGuiThread = ui::IsGuiThread();
    seen_.push_back(seen);

    // The box is already recorded in seen_ at this point. Closing it with the abort result ends
    // its modal loop, which would otherwise wait forever.
    if (steps_.empty()) {
        ADD_FAILURE() << "unscripted communication error box:\n" << seen.message;
        box->done(CErrorMessageBox::kAbort);
        return;
    }
    // The step leaves the queue before its callback runs, so a nested Poll or a further Answer
    // call finds the queue consistent.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.before)
        step.before();
    switch (step.choice) {
    case Choice::Retry:
        Click(box, CErrorMessageBox::kRetryCommandId);
        break;
    case Choice::SkipCommand:
        QTest::keyClick(edit, Qt::Key_Return);
        break;
    case Choice::SkipMonitor:
        Click(box, CErrorMessageBox::kSkipMonitorId);
        break;
    case Choice::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Choice::Abort:
        Click(box, CErrorMessageBox::kAbortId);
        break;
    }
    if (box->isVisible()) {
        ADD_FAILURE() << "the answer left the error box open";
        box->done(CErrorMessageBox::kAbort);
    }
}

WhenReady::WhenReady(std::function<bool()> condition, std::function<void()> action) {
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this, condition = std::move(condition), action = std::move(action)] {
        if (ran_ || !condition())
            return;
        // Set before the action runs, since an action that spins an event loop must not start a
        // second time.
        ran_ = true;
        timer_.stop();
        action();
    });
    timer_.start();
}

WhenReady::~WhenReady() {
    timer_.stop();
}

CCommunicateDlg* VisibleProgressWindow() {
    return VisibleTopLevel<CCommunicateDlg>();
}

CommandNameFixture::CommandNameFixture(const std::string& content) {
    // A writable array, because mkstemp replaces the X characters in place with the name it
    // created.
    char pattern[] = "/tmp/command-name-XXXXXX";
    const int fd = ::mkstemp(pattern);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    path_ = pattern;
    // The temporary stream is flushed and closed at the end of this statement, before the box is
    // told of the path. Binary mode keeps the line ends exactly as the test wrote them.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
    CErrorMessageBox::SetCommandNameFile(path_);
}

CommandNameFixture::~CommandNameFixture() {
    CErrorMessageBox::SetCommandNameFile({});
    ::unlink(path_.c_str());
}

} // namespace dispatchtest
