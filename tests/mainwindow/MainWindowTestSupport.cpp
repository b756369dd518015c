/*
 * Builds a main window around six pages that log what they are asked, and gives the tests ways to
 * click its buttons, read its latches and collect the messages sent to the server's window class.
 * MakeWindow creates the window with the pages, runs its initialisation directly and shows it if
 * that succeeds. The window owns the pages, while RecordedPages keeps plain pointers to them and
 * the log they share. Control, IsPushed and Click work on window_, so a test must store the new
 * window there first.
 */
#include "MainWindowTestSupport.h"

#include "tests/support/DemoSite.h"

#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "tests/logon/LogonTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QAbstractButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

namespace mainwindowtest {

// MakePages runs before the base class exists, which is why it is static. level_ is set after the
// base, so RunLogOn may be called from OnInitDialog but not from the base constructor.
TestMainWindow::TestMainWindow(CStellwardenApp& app, RecordedPages& pages, std::optional<int> level)
    : CStellwardenDlg(app, MakePages(pages), nullptr), level_(level) {}

// The returned Pages own the pages; the pointers left in pages dangle once the window is deleted.
// Each page keeps a reference to pages.log, so pages must outlive the window.
CStellwardenDlg::Pages TestMainWindow::MakePages(RecordedPages& pages) {
    Pages made;
    made.calibration = std::make_unique<RecordedPatternPage<CCalibrationDlg>>("calibration", pages.log);
    made.operation = std::make_unique<RecordedOperationPage>("operation", pages.log);
    made.schedule = std::make_unique<RecordedPage<CScheduleDlg>>("schedule", pages.log);
    made.videoWall = std::make_unique<RecordedVideoWallPage>("videoWall", pages.log);
    made.pip = std::make_unique<RecordedPage<CPipDlg>>("pip", pages.log);
    made.adjustColor = std::make_unique<RecordedPatternPage<CAdjustColorDlg>>("adjustColor", pages.log);
    // Pages holds the pages by their base types, and the casts are correct because each object was
    // created with exactly that type above.
    pages.calibration = static_cast<RecordedPatternPage<CCalibrationDlg>*>(made.calibration.get());
    pages.operation = static_cast<RecordedOperationPage*>(made.operation.get());
    pages.schedule = static_cast<RecordedPage<CScheduleDlg>*>(made.schedule.get());
    pages.videoWall = static_cast<RecordedVideoWallPage*>(made.videoWall.get());
    pages.pip = static_cast<RecordedPage<CPipDlg>*>(made.pip.get());
    pages.adjustColor = static_cast<RecordedPatternPage<CAdjustColorDlg>*>(made.adjustColor.get());
    return made;
}

int TestMainWindow::RunLogOn() {
    // Tests whether a level is present, not its value, so a given level of 0 would skip the dialog
    // too.
    return level_ ? *level_ : CStellwardenDlg::RunLogOn();
}

ServerEndpoint::ServerEndpoint() {
    // The class has to be registered before a receiver is opened for it. EXPECT is used because a
    // fatal ASSERT contains a return and cannot be used in a constructor.
    EXPECT_TRUE(platform::RegisterWindowClass(kServerWindowClassName));
    EXPECT_TRUE(receiver_.Open(kServerWindowClassName));
}

// Empties the queue, so a second call returns just what arrived in between.
std::vector<platform::WindowMessage> ServerEndpoint::Take() {
    std::vector<platform::WindowMessage> messages;
    platform::WindowMessage message;
    while (receiver_.Receive(message)) {
        messages.push_back(message);
    }
    return messages;
}

std::vector<unsigned> ServerEndpoint::TakeCodes() {
    std::vector<unsigned> codes;
    for (const platform::WindowMessage& message : Take()) {
        codes.push_back(message.message);
    }
    return codes;
}

MainWindowTest::MainWindowTest() = default;

void MainWindowTest::SetUp() {
    // The process's data folder, set before anything asks for it; no password file, so no log-on question.
    logontest::DataFolder();
    logontest::ResetDataFolder();
}

// Calls OnInitDialog instead of DoModal, so that no modal loop runs and the test gets control
// back. After a cancelled log-on the window is still returned, but not shown.
std::unique_ptr<TestMainWindow> MainWindowTest::MakeWindow(std::optional<int> level) {
    auto window = std::make_unique<TestMainWindow>(app_, pages_, level);
    if (window->OnInitDialog()) {
        window->show();
    }
    return window;
}

// A missing control is a non-fatal failure and the null pointer is still returned.
QWidget* MainWindowTest::Control(int id) const {
    QWidget* control = ui::FindControl<QWidget>(window_.get(), id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

// The cast gives null for a missing control as well as for one of another class; both are noted as
// a failure and count as not pushed.
bool MainWindowTest::IsPushed(int id) const {
    auto* button = dynamic_cast<CPushButton*>(ui::FindControl<QWidget>(window_.get(), id));
    EXPECT_NE(button, nullptr) << "no latched button " << id;
    return button != nullptr && button->IsPushed();
}

// The ids come in the order of kPageButtons, not in the order of the clicks.
std::vector<int> MainWindowTest::PushedPageButtons() const {
    std::vector<int> pushed;
    for (const int id : kPageButtons) {
        if (IsPushed(id)) {
            pushed.push_back(id);
        }
    }
    return pushed;
}

void MainWindowTest::Click(int id) {
    logontest::ClickButton(window_.get(), id);
}

ui::PromptCall MainWindowTest::ClickForOkBox(int id) {
    // The prompts must be scripted before the click, since the box is answered while the click is
    // still being handled.
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    Click(id);
    const std::vector<ui::PromptCall> calls = prompts.Calls();
    EXPECT_EQ(calls.size(), 1u);
    // EXPECT does not end the function, so this guards the access to calls[0].
    if (calls.size() != 1) {
        return {};
    }
    EXPECT_EQ(calls[0].Buttons(), ui::MB_OK);
    EXPECT_EQ(calls[0].Icon(), 0u);
    return calls[0];
}

std::string PrepareDemoSite(const std::string& script, const std::string& simulatorProgram, const std::string& work) {
    namespace fs = std::filesystem;
    const std::string command =
        stelltest::DemoPrepareCommand(script, work, fs::path(simulatorProgram).parent_path().string(), work + ".out");
    if (std::system(command.c_str()) != 0) {
        // The command line goes into the failure message, so that it can be run again by hand.
        ADD_FAILURE() << command;
        return {};
    }
    return (fs::path(work) / "data" / "Vantrel" / "(Zellan) Quennet").string();
}

} // namespace mainwindowtest
