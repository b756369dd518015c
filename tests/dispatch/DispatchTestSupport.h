// Shared pieces of the batch sender's tests: monitors and records as pages build them, a script that answers
// each communication error box through its real buttons and keys, and a poller that acts on the GUI thread once
// a condition holds while a modal window runs.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/MonitorCommand.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommunicateDlg;
class CErrorMessageBox;

namespace dispatchtest {

std::uint32_t Ipv4(const std::string& dotted);

// Monitors of a batch, owned here and handed out as the tree's borrowed pointers.
class MonitorList {
public:
    PANEL_DATA& AddLan(const std::string& address, int port, const char* model = "QVR-3917", int monitorId = 0);
    PANEL_DATA& AddCom(int comPort, int monitorId, const char* model = "QVR-3917");
    PanelDataArray* Array() { return &array_; }
    PANEL_DATA& operator[](size_t i) { return *array_[i]; }

private:
    PANEL_DATA& Add(std::unique_ptr<PANEL_DATA> monitor);
    std::vector<std::unique_ptr<PANEL_DATA>> owned_;
    PanelDataArray array_;
};

ST_MONITOR_COMMAND Record(int type, const char* command, void* value = nullptr, int valueSize = 0, int param = 0,
                          CommandCallback callback = nullptr);

// How the operator answers a box.
enum class Choice {
    Retry,       // "&Retry Command" clicked
    SkipCommand, // Enter in the message (the OK command)
    SkipMonitor, // "Skip &Monitor" clicked
    Escape,      // Esc (the Cancel command)
    Abort,       // "&Abort" clicked
};

// What a box showed when it was answered.
struct SeenBox {
    std::string message; // the edit's text, line ends as shown (LF)
    QString caption;
    bool skipMonitorEnabled = false;
    bool skipCommandVisible = true;
    bool ownedByProgressWindow = false;
    bool onGuiThread = false;
};

// Answers communication error boxes in order while it lives; before runs just before the answer is given. A box
// with no answer left fails the test and is aborted; answers never used fail the test at the end.
class ErrorBoxScript {
public:
    ErrorBoxScript();
    ~ErrorBoxScript();
    ErrorBoxScript(const ErrorBoxScript&) = delete;
    ErrorBoxScript& operator=(const ErrorBoxScript&) = delete;

    ErrorBoxScript& Answer(Choice choice, std::function<void()> before = {});
    const std::vector<SeenBox>& Seen() const { return seen_; }

private:
    struct Step {
        Choice choice;
        std::function<void()> before;
    };
    void Poll();

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<SeenBox> seen_;
};

// Runs action once on the GUI thread as soon as condition holds, polling while event loops run.
class WhenReady {
public:
    WhenReady(std::function<bool()> condition, std::function<void()> action);
    ~WhenReady();
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;
    bool Ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};

// The progress window while one is shown, else nullptr.
CCommunicateDlg* VisibleProgressWindow();

// Writes a CommandName.csv for the error box's display names and makes the box read it; the file and the
// setting go at the end of the scope.
class CommandNameFixture {
public:
    explicit CommandNameFixture(const std::string& content);
    ~CommandNameFixture();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace dispatchtest
