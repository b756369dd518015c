// The configuration sheet: its pages by the HLVCtrlSvr switch, each without Help, and the version form that the
// system menu opens.
#include "MainWindowTestSupport.h"

#include "Stellwarden/kit/PropertyPage.h"
#include "Stellwarden/kit/PropertySheet.h"
#include "tests/logon/LogonTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace mainwindowtest {
namespace {

using Dlg = CStellwardenDlg;

// What the sheet showed.
struct SheetSeen {
    QString title;
    std::vector<int> pages; // template ids in tab order
    // Same order as pages: entry i tells whether page i has help.
    std::vector<bool> help;
    int activePage = 0;
    // Starts as the opposite of what the test expects, so a value that was never recorded cannot
    // pass.
    bool helpButtonShown = true;
};

// Create the script before opening the sheet, as the opening call blocks until the sheet closes.
// It writes through the reference, so seen must outlive it.
std::unique_ptr<logontest::ModalScript> RecordSheet(SheetSeen& seen) {
    return logontest::OnModal<PropertySheet>([&seen](PropertySheet& sheet) {
        seen.title = sheet.windowTitle();
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            seen.pages.push_back(sheet.GetPage(i)->TemplateId());
            seen.help.push_back(sheet.GetPage(i)->HasHelp());
        }
        seen.activePage = sheet.GetActivePage()->TemplateId();
        // isHidden asks about the button itself, whatever the state of its parents. The button has
        // to exist even when it is not shown, since the lookup result is used directly.
        seen.helpButtonShown = !ui::FindControl<QWidget>(&sheet, 9)->isHidden();
        // Closing the sheet lets the blocked call return and keeps the script from reporting a
        // dialog left open.
        logontest::ClickButton(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MainWindowTest, WithTheServerTheSheetHoldsMailPeriodicalMonitoringAndVersion) {
    settings_.HLVCtrlSvr = 1;
    window_ = MakeWindow(1);
    SheetSeen seen;
    auto script = RecordSheet(seen);
    Click(Dlg::IDC_CONFIGURATION);
    ASSERT_TRUE(script->Ran());
    EXPECT_EQ(seen.title, "Configuration");
    EXPECT_EQ(seen.pages, (std::vector<int>{150, 165, 160, 161}));
    // Parentheses, not braces: four false values, one for each page.
    EXPECT_EQ(seen.help, std::vector<bool>(4, false));
    EXPECT_EQ(seen.activePage, 150);
    EXPECT_FALSE(seen.helpButtonShown);
}

TEST_F(MainWindowTest, WithoutTheServerTheSheetHoldsTheVersionAlone) {
    window_ = MakeWindow(1);
    SheetSeen seen;
    auto script = RecordSheet(seen);
    // The script is already waiting here. If this command opened a sheet, the script would be
    // spent on it and none would be left for the click below.
    window_->OnSysCommand(0); // any other system command does nothing here
    ui::FindControl<QPushButton>(window_.get(), Dlg::IDC_CONFIGURATION)->click();
    ASSERT_TRUE(script->Ran());
    EXPECT_EQ(seen.title, "Configuration");
    EXPECT_EQ(seen.pages, std::vector<int>{161});
}

TEST_F(MainWindowTest, TheSystemMenuEntryOpensTheVersionPageAloneWithoutTitle) {
    settings_.HLVCtrlSvr = 1;
    window_ = MakeWindow(1);
    for (QAction* action : window_->GetSystemMenu()->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // A script runs only once, so each menu entry needs a fresh one, with a fresh record.
        SheetSeen seen;
        auto script = RecordSheet(seen);
        action->trigger();
        ASSERT_TRUE(script->Ran());
        EXPECT_EQ(seen.title, "");
        EXPECT_EQ(seen.pages, std::vector<int>{161});
        EXPECT_EQ(seen.activePage, 161);
    }
    // The command is compared without its low four bits.
    SheetSeen seen;
    auto script = RecordSheet(seen);
    // In Windows' WM_SYSCOMMAND the low four bits belong to the system, so the command with 0x3
    // added must still open the page.
    window_->OnSysCommand(Dlg::IDM_VERSION_INFO | 0x3);
    ASSERT_TRUE(script->Ran());
    EXPECT_EQ(seen.pages, std::vector<int>{161});
}

// A page that counts how the sheet ended it and can refuse OK.
class CountingPage : public PropertyPage {
public:
    CountingPage(int id, const char* caption) : PropertyPage(id) { setWindowTitle(caption); }
    bool OnApply() override {
        // Counted before the decision, so a refused OK counts too. On a refusal the base class is
        // not called.
        ++applied;
        return acceptApply && PropertyPage::OnApply();
    }
    void OnCancel() override { ++cancelled; }
    int applied = 0;
    int cancelled = 0;
    bool acceptApply = true;
};

TEST(PropertySheetTest, OkAppliesEveryPageAndAPageThatRefusesKeepsTheSheetOpenOnIt) {
    CountingPage first(1, "First");
    CountingPage second(2, "Second");
    second.acceptApply = false;
    {
        // The inner scope destroys the sheet before the pages, so that they can be checked
        // afterwards.
        PropertySheet sheet("Sheet", nullptr);
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        auto script = logontest::OnModal<PropertySheet>([&](PropertySheet& shown) {
            logontest::ClickButton(&shown, ui::IDOK);
            EXPECT_TRUE(shown.isVisible());
            // The sheet has moved from the first page to the one that refused.
            EXPECT_EQ(shown.GetActivePage(), &second);
            second.acceptApply = true;
            // Reporting a change must enable the control checked next.
            second.SetModified(true);
            EXPECT_TRUE(ui::FindControl<QWidget>(&shown, 0x3021)->isEnabled());
            logontest::ClickButton(&shown, ui::IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), ui::IDOK);
        EXPECT_TRUE(script->Ran());
    }
    // The pages outlive the sheet that borrowed them.
    EXPECT_EQ(first.parentWidget(), nullptr);
    // Both OK clicks reach both pages: the first page had already applied when the second refused,
    // and it applies again on the retry. OnApply must therefore stand being called more than once
    // before the sheet closes.
    EXPECT_EQ(first.applied, 2);
    EXPECT_EQ(second.applied, 2);
    EXPECT_EQ(first.cancelled, 0);
}

TEST(PropertySheetTest, CancelCancelsEveryPageAndPagesMayGoBeforeTheSheet) {
    PropertySheet sheet("Sheet", nullptr);
    // Held by pointer so that the page can be destroyed while the sheet still exists.
    auto page = std::make_unique<CountingPage>(1, "Only");
    sheet.AddPage(page.get());
    auto script = logontest::OnModal<PropertySheet>([](PropertySheet& shown) { shown.reject(); });
    EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(page->cancelled, 1);
    EXPECT_EQ(page->applied, 0);
    // The sheet only borrows its pages, so it has to drop its entry when one is destroyed, or it
    // would keep a dangling pointer.
    page.reset();
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

} // namespace
} // namespace mainwindowtest
