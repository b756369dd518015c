// Shared pieces of the main window's tests: pages that record what the main window asks of them, a main window
// with those pages and a given log-on result, a window endpoint of the companion server's class, and a fixture
// that gives each test its own program folder, runtime folder and settings record.
#pragma once

#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CPipDlg.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/schedule/CScheduleDlg.h"
#include "platform/window_messages.h"
#include "tests/platform/test_support.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mainwindowtest {

using platform::test::ReadFile;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;

// What the pages were asked, in order, as "page.Operation".
using CallLog = std::vector<std::string>;

// A page that notes every question of the page contract in the log and can be told to refuse to be left.
template <class Page> class RecordedPage : public Page {
public:
    RecordedPage(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}

    void RefreshPage() override {
        Note("RefreshPage");
        Page::RefreshPage();
    }
    bool CanLeavePage() override {
        Note("CanLeavePage");
        return canLeave && Page::CanLeavePage();
    }

    bool canLeave = true;

protected:
    void Note(const char* what) { log_.push_back(name_ + "." + what); }

private:
    std::string name_;
    CallLog& log_;
};

// The calibration or colour adjustment page, which can hold a monitor in a display pattern and refuse the close.
template <class Page> class RecordedPatternPage : public RecordedPage<Page> {
public:
    using RecordedPage<Page>::RecordedPage;

    bool WarnIfDisplayPatternOn() override {
        this->Note("WarnIfDisplayPatternOn");
        return patternOn;
    }
    bool ConfirmClose() override {
        this->Note("ConfirmClose");
        return confirmClose;
    }

    bool patternOn = false;
    bool confirmClose = true;
};

class RecordedOperationPage : public RecordedPage<COperationDlg> {
public:
    using RecordedPage::RecordedPage;
    void ShowSimpleLayout(bool inputModeAllowed) override {
        Note("ShowSimpleLayout");
        simpleLayoutInputMode = inputModeAllowed;
    }
    std::optional<bool> simpleLayoutInputMode;
};

class RecordedVideoWallPage : public RecordedPage<CEnlargeDlg> {
public:
    using RecordedPage::RecordedPage;
    void RebuildWallCells() override { Note("RebuildWallCells"); }
    void FillWallCells() override { Note("FillWallCells"); }
    void SetWallSize(int columns, int rows, int portrait) {
        wallColumns_ = columns;
        wallRows_ = rows;
        wallPortrait_ = portrait;
    }
};

// The pages of one main window, borrowed from it.
struct RecordedPages {
    CallLog log;
    RecordedPatternPage<CCalibrationDlg>* calibration = nullptr;
    RecordedOperationPage* operation = nullptr;
    RecordedPage<CScheduleDlg>* schedule = nullptr;
    RecordedVideoWallPage* videoWall = nullptr;
    RecordedPage<CPipDlg>* pip = nullptr;
    RecordedPatternPage<CAdjustColorDlg>* adjustColor = nullptr;
};

// The main window with recorded pages. The log-on gives level, or runs the real log-on dialog when level is empty.
class TestMainWindow : public CStellwardenDlg {
public:
    TestMainWindow(CStellwardenApp& app, RecordedPages& pages, std::optional<int> level);

    using CStellwardenDlg::OnInitDialog;

protected:
    int RunLogOn() override;

private:
    static Pages MakePages(RecordedPages& pages);
    std::optional<int> level_;
};

// A window of the companion server's class that receives the notices.
class ServerEndpoint {
public:
    ServerEndpoint();
    // The messages queued now, as (message, wParam, lParam).
    std::vector<platform::WindowMessage> Take();
    // The message codes queued now.
    std::vector<unsigned> TakeCodes();

private:
    platform::WindowClassReceiver receiver_;
};

// Each test's own program folder, runtime folder (window sockets), settings record and application object.
// The data folder of the global application object (log-on, Password Setting) is the one of the process.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    void SetUp() override;

    // The main window after its initialisation with the recorded pages, shown unless the log-on was cancelled;
    // level empty = the real log-on.
    std::unique_ptr<TestMainWindow> MakeWindow(std::optional<int> level = 1);
    QWidget* Control(int id) const;
    bool IsPushed(int id) const;
    // The ids of the page buttons that are latched.
    std::vector<int> PushedPageButtons() const;
    void Click(int id);
    // Clicks the button with the id and returns the one box it showed (answered OK); an empty call, after a
    // failure, when it showed no box or more than one.
    ui::PromptCall ClickForOkBox(int id);

    TempDir runtime_;
    ScopedEnv runtimeEnv_{"STELL_RUNTIME_DIR", runtime_.Path()};
    TempDir program_;
    ST_APP_SETTINGS settings_;
    CStellwardenApp app_{settings_, program_.Path()};
    RecordedPages pages_;
    std::unique_ptr<TestMainWindow> window_;
};

// Runs the demo's preparation script into the folder work, with the simulator's demo configuration from the
// folder of simulatorProgram; the data folder it prepared, or the empty text after the script failed (the test
// fails with its command line).
std::string PrepareDemoSite(const std::string& script, const std::string& simulatorProgram, const std::string& work);

// The page buttons.
inline const std::vector<int> kPageButtons = {CStellwardenDlg::IDC_OPERATION,   CStellwardenDlg::IDC_SCHEDULE,
                                              CStellwardenDlg::IDC_VIDEO_WALL,  CStellwardenDlg::IDC_PIP,
                                              CStellwardenDlg::IDC_CALIBRATION, CStellwardenDlg::IDC_ADJUST_COLOR};

} // namespace mainwindowtest
