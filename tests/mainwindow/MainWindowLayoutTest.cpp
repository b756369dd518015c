// The main window's initialisation: the log-on first, then the buttons laid out by authority level, Customize
// mask and the HLVCtrlEnv.ini switches, the simple layout's window, and the pages created as hidden children.
#include "MainWindowTestSupport.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "tests/logon/LogonTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <set>

namespace mainwindowtest {
namespace {

using Dlg = CStellwardenDlg;

// Every button of template 102.
const std::vector<int> kButtons = {
    Dlg::IDC_OPERATION,        Dlg::IDC_SCHEDULE,      Dlg::IDC_VIDEO_WALL, Dlg::IDC_MONITOR_CONTROL,
    Dlg::IDC_PASSWORD_SETTING, Dlg::IDC_CONFIGURATION, Dlg::IDC_PIP,        Dlg::IDC_MONITORING,
    Dlg::IDC_CALIBRATION,      Dlg::IDC_ADJUST_COLOR,  Dlg::IDC_ABOUT};

// One row of the layout table: level to inputModeAvailable are set before the window is made, the
// fields after them are what the window must then show. shown and enabled are separate sets,
// because a button can be shown yet disabled, or hidden yet still enabled. In the first row
// Schedule is hidden, but it stands in enabled.
struct LayoutCase {
    const char* name;
    int level;
    std::uint16_t customize;
    // The rows set this switch and the next one to the same value. In the normal layout 0 and 0
    // hide Schedule, Configuration, Monitoring and Calibration, and 1 and 1 show all eleven
    // buttons.
    int serverSwitch;      // HLVCtrlSvr
    int calibrationSwitch; // Calibration
    int inputModeAvailable;
    // True at level 3 whatever the mask, and at level 2 when the mask is 0.
    bool simple;
    std::set<int> shown;
    std::set<int> enabled;
    // At level 2 the operation page gets the Customize mask unchanged, 0 included; at levels 1 and
    // 3 it gets 0xFFFF, even where a row sets Customize to something else.
    std::uint16_t operationMask;
    // Empty means that ShowSimpleLayout was not called at all. At level 3 the value follows
    // inputModeAvailable, while the level 2 row without a mask expects true although
    // inputModeAvailable is 0.
    std::optional<bool> simpleInputMode; // what the operation page was told in the simple layout
};

// googletest finds this overload through the namespace of LayoutCase and prints the row's name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Built from kButtons and copied into the rows below. Objects at namespace scope are initialised
// in the order of their definitions within a file, so this set has to stay between the two.
const std::set<int> kAllButtons(kButtons.begin(), kButtons.end());

// Operation, Monitoring and About are enabled in each level 2 row with a mask, as the 0x4000 row
// shows. 0x0021 has two bits, 0x0020 and 0x0001, and adds two buttons, Video Wall and Adjust
// Color. 0x007D has six bits and adds six: these two, Schedule, Monitor Control, PIP and
// Calibration. Password Setting and Configuration stay disabled at level 2 in the normal layout.
const LayoutCase kLayoutCases[] = {
    {"AdministratorWithoutServerOrCalibration",
     1,
     0x0021,
     0,
     0,
     0,
     false,
     {Dlg::IDC_OPERATION, Dlg::IDC_VIDEO_WALL, Dlg::IDC_PIP, Dlg::IDC_ADJUST_COLOR, Dlg::IDC_MONITOR_CONTROL,
      Dlg::IDC_PASSWORD_SETTING, Dlg::IDC_ABOUT},
     kAllButtons,
     0xFFFF,
     std::nullopt},
    {"AdministratorWithServerAndCalibration", 1, 0, 1, 1, 0, false, kAllButtons, kAllButtons, 0xFFFF, std::nullopt},
    {"NormalOperatorWithAdjustColorAndVideoWall",
     2,
     0x0021,
     1,
     1,
     0,
     false,
     kAllButtons,
     {Dlg::IDC_OPERATION, Dlg::IDC_VIDEO_WALL, Dlg::IDC_ADJUST_COLOR, Dlg::IDC_MONITORING, Dlg::IDC_ABOUT},
     0x0021,
     std::nullopt},
    {"NormalOperatorWithEveryButtonBit",
     2,
     0x007D,
     1,
     1,
     0,
     false,
     kAllButtons,
     {Dlg::IDC_OPERATION, Dlg::IDC_SCHEDULE, Dlg::IDC_VIDEO_WALL, Dlg::IDC_MONITOR_CONTROL, Dlg::IDC_PIP,
      Dlg::IDC_MONITORING, Dlg::IDC_CALIBRATION, Dlg::IDC_ADJUST_COLOR, Dlg::IDC_ABOUT},
     0x007D,
     std::nullopt},
    {"NormalOperatorWithOperationTabsOnly",
     2,
     0x4000,
     0,
     0,
     0,
     false,
     {Dlg::IDC_OPERATION, Dlg::IDC_VIDEO_WALL, Dlg::IDC_PIP, Dlg::IDC_ADJUST_COLOR, Dlg::IDC_MONITOR_CONTROL,
      Dlg::IDC_PASSWORD_SETTING, Dlg::IDC_ABOUT},
     {Dlg::IDC_OPERATION, Dlg::IDC_MONITORING, Dlg::IDC_ABOUT},
     0x4000,
     std::nullopt},
    {"NormalOperatorWithoutMaskGetsTheSimpleLayoutWithInputMode",
     2,
     0,
     1,
     1,
     0,
     true,
     {Dlg::IDC_ABOUT},
     kAllButtons,
     0,
     true},
    {"RestrictedOperatorWithoutInputMode", 3, 0x0021, 1, 1, 0, true, {Dlg::IDC_ABOUT}, kAllButtons, 0xFFFF, false},
    {"RestrictedOperatorWithInputMode", 3, 0, 0, 0, 1, true, {Dlg::IDC_ABOUT}, kAllButtons, 0xFFFF, true},
};

class LayoutTest : public MainWindowTest, public ::testing::WithParamInterface<LayoutCase> {};

// The settings are filled in before MakeWindow, because the layout is worked out once, inside
// OnInitDialog; a switch changed afterwards would not be seen by these checks.
TEST_P(LayoutTest, ButtonsPagesAndOperationPageFollowLevelAndMask) {
    const LayoutCase& c = GetParam();
    settings_.Customize = c.customize;
    settings_.HLVCtrlSvr = c.serverSwitch;
    settings_.Calibration = c.calibrationSwitch;
    settings_.InputModeAvailable = c.inputModeAvailable;
    window_ = MakeWindow(c.level);

    EXPECT_EQ(window_->AuthorityLevel(), c.level);
    EXPECT_EQ(window_->IsSimpleLayout(), c.simple);
    for (const int id : kButtons) {
        // isHidden tells the button's own state and does not depend on whether its parents are
        // visible. The loop goes over all buttons, so one that is shown without being listed fails
        // just like a listed one that is missing.
        EXPECT_EQ(!Control(id)->isHidden(), c.shown.count(id) == 1) << "shown: button " << id;
        EXPECT_EQ(Control(id)->isEnabled(), c.enabled.count(id) == 1) << "enabled: button " << id;
    }
    EXPECT_EQ(pages_.operation->AuthorityMask(), c.operationMask);
    // An empty optional equals only another empty one, so in the normal layout even a call with
    // false would fail here.
    EXPECT_EQ(pages_.operation->simpleLayoutInputMode, c.simpleInputMode);

    // Either layout shows the operation page and no other; only the normal layout made it the current page.
    for (QWidget* page : std::initializer_list<QWidget*>{pages_.calibration, pages_.schedule, pages_.videoWall,
                                                         pages_.pip, pages_.adjustColor}) {
        // Being hidden is not enough: the parent check proves that the page was really made a
        // child of the window during the initialisation.
        EXPECT_TRUE(page->isHidden());
        EXPECT_EQ(page->parentWidget(), window_.get());
    }
    EXPECT_FALSE(pages_.operation->isHidden());
    EXPECT_EQ(window_->CurrentPage(), c.simple ? nullptr : static_cast<QWidget*>(pages_.operation));
    EXPECT_EQ(PushedPageButtons(), c.simple ? std::vector<int>{} : std::vector<int>{Dlg::IDC_OPERATION});
}

// The row's name becomes the end of the test name, as in
// Levels/LayoutTest.ButtonsPagesAndOperationPageFollowLevelAndMask/RestrictedOperatorWithInputMode.
// Names therefore have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TheSimpleLayoutPutsAboutInVideoWallsPlaceAndFitsTheWindowToTheOperationPage) {
    // The places before the layout, from a window that keeps the normal one.
    window_ = MakeWindow(1);
    // The rectangles are copies, so they outlive the first window, which is gone by the time they
    // are compared.
    const QRect videoWallPlace = Control(Dlg::IDC_VIDEO_WALL)->geometry();
    const QRect aboutPlace = Control(Dlg::IDC_ABOUT)->geometry();
    const QRect area = Control(Dlg::IDC_PAGE_AREA)->geometry();
    const QSize normalSize = window_->size();
    // With equal places the comparison below would pass even if About had not been moved.
    ASSERT_NE(aboutPlace, videoWallPlace);

    // Drops the pointers into the first window. The assignment below builds the second window and
    // fills pages_ again before it deletes the first. The log inside pages_ remains the same
    // object, so the old pages' references to it stay valid until they go.
    pages_ = {};
    window_ = MakeWindow(3);
    EXPECT_EQ(Control(Dlg::IDC_ABOUT)->geometry(), videoWallPlace);
    const QRect page = pages_.operation->geometry();
    EXPECT_EQ(page.topLeft(), area.topLeft());
    // The window ends two left margins to the right of the page, and one top offset plus 16 below
    // it. With the area at (10, 60) and a page of 800 by 600 that gives 10 + 800 + 20 = 830 by 60
    // + 600 + 60 + 16 = 736.
    EXPECT_EQ(window_->size(), QSize(page.x() + page.width() + 2 * area.x(), page.y() + page.height() + area.y() + 16));
    // Shows that the window was really resized and that the formula does not just happen to give
    // the normal size.
    EXPECT_NE(window_->size(), normalSize);
    // Nothing switches pages in this layout.
    EXPECT_FALSE(window_->ShowPage(pages_.videoWall));
    EXPECT_TRUE(pages_.videoWall->isHidden());
}

TEST_F(MainWindowTest, TheLogOnRunsFirstAndItsLevelLaysTheWindowOut) {
    logontest::WritePasswords("admin", "operator", "");
    logontest::SetConfigValue(kAuthorityKey, "2");
    settings_.Customize = kCustomizeVideoWall;
    // Starts as true, so the check below also fails when the script never gets to set it.
    bool pagesExistedDuringLogOn = true;
    // The script has to be in place before MakeWindow, because the modal log-on holds up that call
    // until it is answered.
    auto script = logontest::OnModal<CAuthentificationDlg>([&](CAuthentificationDlg& logOn) {
        // The page object exists already, since the window's constructor receives it. What is
        // still to come is its parent, which it gets only after the log-on.
        pagesExistedDuringLogOn = pages_.operation->parentWidget() != nullptr;
        logontest::TypeText(&logOn, CAuthentificationDlg::IDC_PASSWORD, "operator");
        logontest::ClickButton(&logOn, ui::IDOK);
    });
    window_ = MakeWindow(std::nullopt);
    EXPECT_TRUE(script->Ran());
    EXPECT_FALSE(pagesExistedDuringLogOn);
    EXPECT_EQ(window_->AuthorityLevel(), kAuthorityNormalOperator);
    // Customize is not 0 here, which keeps a level 2 window in the normal layout.
    EXPECT_FALSE(window_->IsSimpleLayout());
    EXPECT_TRUE(Control(Dlg::IDC_VIDEO_WALL)->isEnabled());
    // The mask holds just the Video Wall bit, so PIP is shown but disabled. Password Setting below
    // is disabled at level 2 even with a mask that enables six buttons.
    EXPECT_FALSE(Control(Dlg::IDC_PIP)->isEnabled());
    EXPECT_FALSE(Control(Dlg::IDC_PASSWORD_SETTING)->isEnabled());
}

TEST_F(MainWindowTest, ACancelledLogOnEndsTheWindowBeforeAnyPageExists) {
    logontest::WritePasswords("admin", "", "");
    auto script = logontest::OnModal<CAuthentificationDlg>([](CAuthentificationDlg& logOn) { logOn.reject(); });
    // MakeWindow is not used, because it calls OnInitDialog directly. Here DoModal has to run the
    // initialisation itself, so that its return value shows how a cancelled log-on ends the
    // program's window. The pointers in pages_ are good for as long as this local window lives.
    auto window = std::make_unique<TestMainWindow>(app_, pages_, std::nullopt);
    EXPECT_EQ(window->DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(script->Ran());
    EXPECT_EQ(window->AuthorityLevel(), kAuthorityNone);
    EXPECT_FALSE(window->isVisible());
    // Without a parent the pages were never taken into the window, and the empty log below shows
    // that none was asked anything either.
    EXPECT_EQ(pages_.operation->parentWidget(), nullptr);
    EXPECT_EQ(pages_.calibration->parentWidget(), nullptr);
    EXPECT_TRUE(pages_.log.empty());
}

TEST_F(MainWindowTest, TheCalibrationPageOwnsTheConnectionLibrarysWindows) {
    window_ = MakeWindow(1);
    QWidget* parent = nullptr;
    QString title;
    // The library's dialog is modal, so the script must note what it needs and then reject the
    // dialog; otherwise the call below would not return.
    auto script = logontest::OnModal<QDialog>([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        title = dialog.windowTitle();
        dialog.reject();
    });
    // No owner is passed, so the parent noted by the script can only be the one the library was
    // given earlier, when the window was initialised.
    EXPECT_EQ(LINWA_ConnectionSettingDlg(nullptr), 1);
    EXPECT_TRUE(script->Ran());
    EXPECT_EQ(title, "Connection Setting");
    EXPECT_EQ(parent, static_cast<QWidget*>(pages_.calibration));

    // The window takes its page back from the library when it goes.
    window_.reset();
    // Clears the first round's title, so that the same text below has to come from the second
    // dialog.
    title.clear();
    QWidget unset;
    // The expected parent is now null. Starting from another widget's address proves that the
    // script wrote the null and that it is not a leftover start value.
    parent = &unset;
    script = logontest::OnModal<QDialog>([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        title = dialog.windowTitle();
        dialog.reject();
    });
    EXPECT_EQ(LINWA_ConnectionSettingDlg(nullptr), 1);
    EXPECT_TRUE(script->Ran());
    EXPECT_EQ(title, "Connection Setting");
    EXPECT_EQ(parent, nullptr);
}

TEST_F(MainWindowTest, TheSystemMenuGetsTheVersionEntry) {
    window_ = MakeWindow(1);
    QStringList texts;
    bool separatorFirst = false;
    const QList<QAction*> actions = window_->GetSystemMenu()->actions();
    for (const QAction* action : actions) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    separatorFirst = !actions.isEmpty() && actions.front()->isSeparator();
    EXPECT_TRUE(separatorFirst);
    // Comparing the whole list also fails if there is any other entry with a text.
    EXPECT_EQ(texts, QStringList{"Version Information..."});
}

// The menu with the version entry opens wherever the operator is in the window: a right click on the button band,
// on the shown page or on a control of the page that has no menu of its own, and Alt+Space wherever the focus is.
TEST_F(MainWindowTest, TheSystemMenuOpensFromAnywhereInTheWindow) {
    window_ = MakeWindow(1);
    window_->activateWindow();
    // A widget gets the keyboard focus only in an active window, and the Alt+Space half of the
    // test depends on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QWidget* page = pages_.operation;
    ASSERT_TRUE(page->isVisible());
    // The three controls belong to the page, which deletes them. They are added after the page was
    // shown, so they stay invisible until show is called on them.
    auto* label = new QLabel(QStringLiteral("Monitor"), page);
    auto* tree = new QTreeWidget(page);
    auto* edit = new QLineEdit(page);
    for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(tree), static_cast<QWidget*>(edit)})
        control->show();
    QMenu* menu = window_->GetSystemMenu();

    // Sends the event straight to the widget. Qt passes a context menu event that a widget ignores
    // on to its parent, and this is how a click on the label can reach the window.
    const auto rightClick = [](QWidget* widget) {
        const QPoint pos = widget->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &event);
    };
    // The line edit is left out because it has a context menu of its own. The tree is clicked on
    // its viewport, the child widget that receives the mouse in a scroll area.
    for (QWidget* place : {Control(Dlg::IDC_ABOUT), page, static_cast<QWidget*>(label), tree->viewport()}) {
        // Hidden before each try, so that a menu left open by the previous one cannot count as
        // success.
        menu->hide();
        rightClick(place);
        EXPECT_TRUE(menu->isVisible()) << "right click on " << place->metaObject()->className();
    }
    for (QWidget* focus : {static_cast<QWidget*>(edit), static_cast<QWidget*>(tree), Control(Dlg::IDC_OPERATION)}) {
        menu->hide();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Space, Qt::AltModifier);
        EXPECT_TRUE(menu->isVisible()) << "Alt+Space in " << focus->metaObject()->className();
    }
    menu->hide();
}

// The pages behind the tabs of the operation and calibration pages pass a right click on to the window too.
TEST_F(MainWindowTest, TheSystemMenuOpensFromTheTabPages) {
    settings_.Calibration = 1;
    window_ = MakeWindow(1);
    QMenu* menu = window_->GetSystemMenu();
    // Returns whether this one click opened the menu; hiding it first makes the answer independent
    // of earlier calls.
    const auto rightClickOpensMenu = [menu](QWidget* widget) {
        menu->hide();
        const QPoint pos = widget->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &event);
        return menu->isVisible();
    };
    CInvalidOperation& message = pages_.operation->Tabs().MessagePage();
    // The message page has to be the one in view, or the clicks below would test a page the
    // operator cannot see.
    ASSERT_TRUE(message.isVisible());
    EXPECT_TRUE(rightClickOpensMenu(&message));
    EXPECT_TRUE(rightClickOpensMenu(ui::FindControlWidget(&message, CInvalidOperation::kMessageId)));

    // Calibration was set to 1 above, which shows this button; the click brings the calibration
    // page to the front, so that its tab is really visible.
    Click(Dlg::IDC_CALIBRATION);
    QWidget* tab = pages_.calibration->Tabs().ShownPage();
    // Stops the test when there is no shown tab, because the next line uses the pointer.
    ASSERT_TRUE(tab != nullptr && tab->isVisible());
    EXPECT_TRUE(rightClickOpensMenu(tab));
    EXPECT_TRUE(rightClickOpensMenu(pages_.calibration->Tabs().TabBar()));
    menu->hide();
}

} // namespace
} // namespace mainwindowtest
