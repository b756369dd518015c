// The page host: page switches with their refusals and latched buttons, the full refresh after the monitor
// registration, the wall layout the pages ask the main window for, and the questions before the program closes.
#include "MainWindowTestSupport.h"

#include "Stellwarden/app/CSecurityDlg.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/PropertySheet.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "tests/logon/LogonTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QTest>
#include <array>
#include <functional>

namespace mainwindowtest {
namespace {

using Dlg = CStellwardenDlg;

// Starts each test from the same point: level 1 with both switches on, so that all buttons are
// shown and enabled, the operation page in front, and neither log entries nor notices left over
// from the initialisation. Tests can therefore compare the whole log and all notices exactly.
class PageHostTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        settings_.HLVCtrlSvr = 1;
        settings_.Calibration = 1;
        window_ = MakeWindow(1);
        pages_.log.clear();
        server_.Take();
    }

    // Shows the page of the button and forgets what that took.
    void ShowByButton(int id) {
        // Used for preparation: what this switch logged and sent is dropped, so that later checks
        // see the effect of the step under test alone.
        Click(id);
        pages_.log.clear();
        server_.Take();
    }

    // Built after the base class's runtimeEnv_, so its window belongs to this test's own runtime
    // folder, and before SetUp makes the main window.
    ServerEndpoint server_;
};

TEST_F(PageHostTest, APageButtonAsksThePageInFrontRefreshesTheNewPageAndShowsItInThePageArea) {
    Click(Dlg::IDC_VIDEO_WALL);
    // The page in front is asked before the new page is touched, so a refusal leaves the new page
    // unrefreshed.
    EXPECT_EQ(pages_.log, (CallLog{"operation.CanLeavePage", "videoWall.RefreshPage"}));
    EXPECT_EQ(window_->CurrentPage(), pages_.videoWall);
    EXPECT_TRUE(pages_.operation->isHidden());
    EXPECT_FALSE(pages_.videoWall->isHidden());
    // Both positions are relative to the main window, the parent of page and area alike.
    EXPECT_EQ(pages_.videoWall->pos(), Control(Dlg::IDC_PAGE_AREA)->pos());
    EXPECT_EQ(PushedPageButtons(), std::vector<int>{Dlg::IDC_VIDEO_WALL});
    EXPECT_EQ(server_.TakeCodes(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
}

TEST_F(PageHostTest, EveryPageButtonShowsItsOwnPage) {
    // The operation page comes last because it is in front at the start. As the first entry its
    // click would switch nothing.
    const std::pair<int, QWidget*> buttons[] = {
        {Dlg::IDC_SCHEDULE, pages_.schedule},       {Dlg::IDC_PIP, pages_.pip},
        {Dlg::IDC_CALIBRATION, pages_.calibration}, {Dlg::IDC_ADJUST_COLOR, pages_.adjustColor},
        {Dlg::IDC_VIDEO_WALL, pages_.videoWall},    {Dlg::IDC_OPERATION, pages_.operation},
    };
    for (const auto& [id, page] : buttons) {
        Click(id);
        EXPECT_EQ(window_->CurrentPage(), page) << "button " << id;
        EXPECT_EQ(PushedPageButtons(), std::vector<int>{id});
    }
}

TEST_F(PageHostTest, ThePageAlreadyShownChangesNothingButTheLatchedStates) {
    // A latched state out of step with the page is set right again.
    dynamic_cast<CPushButton*>(ui::FindControl<QWidget>(window_.get(), Dlg::IDC_OPERATION))->SetPushed(false);
    // Together with the line above this turns both latches wrong: Operation is released although
    // its page is in front, and PIP is pushed although its page is hidden. The click has to
    // correct both without a page switch.
    dynamic_cast<CPushButton*>(ui::FindControl<QWidget>(window_.get(), Dlg::IDC_PIP))->SetPushed(true);
    Click(Dlg::IDC_OPERATION);
    EXPECT_TRUE(pages_.log.empty());
    EXPECT_EQ(window_->CurrentPage(), pages_.operation);
    EXPECT_EQ(PushedPageButtons(), std::vector<int>{Dlg::IDC_OPERATION});
    EXPECT_TRUE(server_.TakeCodes().empty());
    // False means that no switch took place, which is also the answer for a page that is already
    // in front.
    EXPECT_FALSE(window_->ShowPage(pages_.operation));
}

// A page in front, the way it refuses, and the exact questions it is asked until the refusal. from
// must not be the operation page, since that is the page the test tries to switch to.
struct RefusalCase {
    const char* name;
    int from; // the page button of the page in front
    std::function<void(RecordedPages&)> refuse;
    CallLog asked;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// Inherits the prepared window of PageHostTest, so each row starts with the operation page in
// front and a fresh log.
class RefusedSwitchTest : public PageHostTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSwitchTest, TheSwitchIsRefusedAndNothingChanges) {
    const RefusalCase& c = GetParam();
    ShowByButton(c.from);
    QWidget* front = window_->CurrentPage();
    // Set after the page was brought to the front, so that the refusal acts on the switch under
    // test and not on the preparation.
    c.refuse(pages_);

    Click(Dlg::IDC_OPERATION);
    // The list ends with the refused question. A RefreshPage entry for the operation page would
    // mean that the switch had gone on.
    EXPECT_EQ(pages_.log, c.asked);
    EXPECT_EQ(window_->CurrentPage(), front);
    EXPECT_FALSE(front->isHidden());
    EXPECT_TRUE(pages_.operation->isHidden());
    EXPECT_EQ(PushedPageButtons(), std::vector<int>{c.from});
    EXPECT_TRUE(server_.TakeCodes().empty());
}

// The pattern question comes before CanLeavePage. With a pattern on, the log ends after one entry.
// In the third row the pattern is off, so the second question follows and is the one that refuses.
// The schedule page has no pattern question, so its log holds CanLeavePage alone.
INSTANTIATE_TEST_SUITE_P(Pages, RefusedSwitchTest,
                         ::testing::Values(RefusalCase{"CalibrationPatternOn",
                                                       Dlg::IDC_CALIBRATION,
                                                       [](RecordedPages& p) { p.calibration->patternOn = true; },
                                                       {"calibration.WarnIfDisplayPatternOn"}},
                                           RefusalCase{"AdjustColorPatternOn",
                                                       Dlg::IDC_ADJUST_COLOR,
                                                       [](RecordedPages& p) { p.adjustColor->patternOn = true; },
                                                       {"adjustColor.WarnIfDisplayPatternOn"}},
                                           RefusalCase{
                                               "CalibrationRefusesToBeLeft",
                                               Dlg::IDC_CALIBRATION,
                                               [](RecordedPages& p) { p.calibration->canLeave = false; },
                                               {"calibration.WarnIfDisplayPatternOn", "calibration.CanLeavePage"}},
                                           RefusalCase{"ScheduleRefusesToBeLeft",
                                                       Dlg::IDC_SCHEDULE,
                                                       [](RecordedPages& p) { p.schedule->canLeave = false; },
                                                       {"schedule.CanLeavePage"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageHostTest, ADisplayPatternOnAnotherPageDoesNotHoldTheSwitch) {
    // Only the page in front is asked about its patterns.
    pages_.calibration->patternOn = true;
    Click(Dlg::IDC_PIP);
    EXPECT_EQ(pages_.log, (CallLog{"operation.CanLeavePage", "pip.RefreshPage"}));
    EXPECT_EQ(window_->CurrentPage(), pages_.pip);
}

TEST_F(PageHostTest, RefreshingOnePageAsksThatPageAlone) {
    // The schedule page is hidden at this point: a refresh does not depend on the page being in
    // front, and the server is told all the same.
    window_->RefreshPage(pages_.schedule);
    EXPECT_EQ(pages_.log, CallLog{"schedule.RefreshPage"});
    EXPECT_EQ(server_.TakeCodes(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
}

// The video wall page takes three of the eight steps: its cells are rebuilt before its refresh and
// filled after it. The tests compare the order too, so moving a step in the main window means
// changing this list.
const CallLog kFullRefresh = {
    "operation.RefreshPage", "videoWall.RebuildWallCells", "videoWall.RefreshPage",   "videoWall.FillWallCells",
    "pip.RefreshPage",       "schedule.RefreshPage",       "calibration.RefreshPage", "adjustColor.RefreshPage"};

TEST_F(PageHostTest, AnyOtherWindowRefreshesEveryPageInOrder) {
    // Neither null nor the main window itself is one of the pages, and both lead to the full
    // refresh. The casts give the list a single element type.
    for (QWidget* other : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(window_.get())}) {
        window_->RefreshPage(other);
        EXPECT_EQ(pages_.log, kFullRefresh);
        // Eight steps still give one notice, not one for each page.
        EXPECT_EQ(server_.TakeCodes(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
        pages_.log.clear();
    }
}

TEST_F(PageHostTest, AfterTheMonitorRegistrationEveryPageIsRefreshed) {
    // The dialog is rejected, so the full refresh below has to follow even when the registration
    // was cancelled.
    auto script = logontest::OnModal<CMonitorAccountDlg>([](CMonitorAccountDlg& dialog) { dialog.reject(); });
    Click(Dlg::IDC_MONITOR_CONTROL);
    EXPECT_TRUE(script->Ran());
    // The pattern question comes before the dialog, then the eight steps of the full refresh
    // follow, nine entries in all.
    CallLog expected{"calibration.WarnIfDisplayPatternOn"};
    expected.insert(expected.end(), kFullRefresh.begin(), kFullRefresh.end());
    EXPECT_EQ(pages_.log, expected);
    EXPECT_EQ(server_.TakeCodes(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
}

TEST_F(PageHostTest, ACalibrationPatternHoldsBackTheDialogButtons) {
    // The operation page is in front here. Unlike a page switch, these three buttons ask the
    // calibration page about its pattern even while it is hidden.
    pages_.calibration->patternOn = true;
    for (const int id : {Dlg::IDC_MONITOR_CONTROL, Dlg::IDC_PASSWORD_SETTING, Dlg::IDC_CONFIGURATION}) {
        // Any dialog that opened would be closed and noted.
        auto script = logontest::OnModal<QDialog>([](QDialog& dialog) { dialog.done(0); }, false);
        Click(id);
        // Gives a dialog that is opened from the event loop, after the click has returned, the
        // time to appear and be noted.
        QTest::qWait(20);
        EXPECT_FALSE(script->Ran()) << "button " << id;
        EXPECT_EQ(pages_.log, CallLog{"calibration.WarnIfDisplayPatternOn"}) << "button " << id;
        // Each button has to ask the question anew, so the log starts empty for the next one.
        pages_.log.clear();
    }
    EXPECT_TRUE(server_.TakeCodes().empty());
}

TEST_F(PageHostTest, PagesGetTheWallLayoutsOfTheVideoWallPage) {
    // The page's current wall and its root wall get different numbers in all three values, so
    // mixing up the two layouts, or columns and rows within one, shows up in the comparison.
    pages_.videoWall->SetWallSize(4, 3, 1);
    pages_.videoWall->rootColumns = 5;
    pages_.videoWall->rootRows = 2;
    pages_.videoWall->rootPortrait = 0;
    int columns = 0;
    int rows = 0;
    // Starts at -1, which neither layout uses, so a value that was not written is noticed.
    int portrait = -1;
    window_->GetVideoWallLayout(&columns, &rows, &portrait);
    EXPECT_EQ((std::array{columns, rows, portrait}), (std::array{4, 3, 1}));
    window_->GetRootVideoWallLayout(&columns, &rows, &portrait);
    EXPECT_EQ((std::array{columns, rows, portrait}), (std::array{5, 2, 0}));
}

// One set of answers to the close command, the questions that must have been asked by then, and
// whether the window goes.
struct CloseCase {
    const char* name;
    std::function<void(RecordedPages&)> answer;
    CallLog asked;
    bool closes;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseTest : public PageHostTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, TheCloseCommandAsksInOrderAndStopsAtTheFirstNo) {
    const CloseCase& c = GetParam();
    // Puts a page in front that has no pattern question and no close question of its own, so that
    // its CanLeavePage is the third and last entry.
    ShowByButton(Dlg::IDC_PIP);
    c.answer(pages_);
    window_->OnSysCommand(Dlg::SC_CLOSE);
    EXPECT_EQ(pages_.log, c.asked);
    EXPECT_EQ(window_->isVisible(), !c.closes);
    if (c.closes) {
        // The result is looked at only after a close, because a refused close leaves the dialog
        // running without one.
        EXPECT_EQ(window_->result(), ui::IDCANCEL);
    }
}

// The calibration page is asked first, then the colour adjustment page, although both are hidden,
// and the page in front last. A refusal by the first leaves one entry, by the second two. A
// refusal by the third leaves the same three entries as full agreement, so there closes makes the
// difference.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseTest,
    ::testing::Values(CloseCase{"AllAgree",
                                [](RecordedPages&) {},
                                {"calibration.ConfirmClose", "adjustColor.ConfirmClose", "pip.CanLeavePage"},
                                true},
                      CloseCase{"CalibrationSaysNo",
                                [](RecordedPages& p) { p.calibration->confirmClose = false; },
                                {"calibration.ConfirmClose"},
                                false},
                      CloseCase{"AdjustColorSaysNo",
                                [](RecordedPages& p) { p.adjustColor->confirmClose = false; },
                                {"calibration.ConfirmClose", "adjustColor.ConfirmClose"},
                                false},
                      CloseCase{"PageInFrontSaysNo",
                                [](RecordedPages& p) { p.pip->canLeave = false; },
                                {"calibration.ConfirmClose", "adjustColor.ConfirmClose", "pip.CanLeavePage"},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageHostTest, TheCloseBoxIsTheCloseCommandAndEscDoesNothing) {
    pages_.calibration->confirmClose = false;
    // close returns false when the close event was not accepted. The logged question shows that
    // the close box takes the same way as the close command.
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(pages_.log, CallLog{"calibration.ConfirmClose"});

    pages_.log.clear();
    // A plain QDialog would reject itself on Esc. Here the key must neither close the window nor
    // lead to a question.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(pages_.log.empty());

    // The same window can be closed after an earlier refusal, once the page agrees.
    pages_.calibration->confirmClose = true;
    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->result(), ui::IDCANCEL);
}

TEST_F(MainWindowTest, InTheSimpleLayoutNoPageInFrontCountsAsAgreeing) {
    // At level 3 the operation page is visible, but CurrentPage is null. The close command
    // therefore has no third page to ask and must go on without one.
    window_ = MakeWindow(3);
    pages_.log.clear();
    window_->OnSysCommand(CStellwardenDlg::SC_CLOSE);
    EXPECT_EQ(pages_.log, (CallLog{"calibration.ConfirmClose", "adjustColor.ConfirmClose"}));
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(PageHostTest, SavingThePasswordSettingTellsTheServer) {
    // The dialog is confirmed with its fields as they are, so a notice is expected even though
    // nothing was typed.
    auto script =
        logontest::OnModal<CSecurityDlg>([](CSecurityDlg& dialog) { logontest::ClickButton(&dialog, ui::IDOK); });
    Click(Dlg::IDC_PASSWORD_SETTING);
    EXPECT_TRUE(script->Ran());
    const std::vector<platform::WindowMessage> notices = server_.Take();
    // Fatal, because the lines below read the first element. One notice also means that the saving
    // does not cause a page refresh, which would send its own.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_SVR_SETTINGS_CHANGED);
    // The notice carries no data; both parameters are 0.
    EXPECT_EQ(notices[0].wParam, 0u);
    EXPECT_EQ(notices[0].lParam, 0);
}

} // namespace
} // namespace mainwindowtest
