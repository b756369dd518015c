// The schedule page offscreen over a registry like the demo's (three LAN monitors, one of them of the
// television-type model, and an RS-232C chain of three), with the companion server's window class open in this
// test's runtime folder: every change is stored at once and reaches the server as a notice.
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/CEnterNameDlg.h"
#include "Stellwarden/schedule/CEspecialScheduleDlg.h"
#include "Stellwarden/schedule/CEveryScheduleDlg.h"
#include "Stellwarden/schedule/CScheduleDlg.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/message_sink.h"
#include "platform/shared_file.h"
#include "platform/window_messages.h"
#include "support/FileSizeLimit.h"
#include "support/ForkedChild.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/testing/widget_png.h"
#include "ui/text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

namespace scheduletest {
namespace {

using logontest::OnModal;
using D = CScheduleDlg;

// The demo's registry: groups LAN (1) and RS-232C (2); [001] Lobby, [002] Hall, [003] Stage (PELMAR) on LAN,
// [004]-[006] Desk 1-3 on COM3.
const char kDemoGroups[] = "2,0,,0,0,2,2,50,50,50,50,50,50\r\n1,LAN,0,0,2,2,50,50,50,50,50,50\r\n"
                           "2,RS-232C,0,0,2,2,50,50,50,50,50,50\r\n";

// The row follows the column order of Panels.csv, counted from 0: field 2 is the label with the
// name, field 10 the flag "has a schedule" and field 11 that schedule's number. They start as
// "false" and "0", so every demo monitor begins unassigned. The tests read both back with
// PanelField, so a column added before them shifts the numbers used there.
std::string DemoMonitorRow(int number, int group, const std::string& name, const std::string& model, bool lan,
                           int monitorId) {
    char label[16];
    std::snprintf(label, sizeof label, "[%03d] ", number);
    // The address is an IPv4 address as one number: monitor 1 gives 127 * 2^24 + 2 = 2130706434,
    // which is 127.0.0.2. Each LAN monitor so gets a loopback address of its own; the RS-232C ones
    // store 0.
    const std::string address = lan ? std::to_string((127u << 24) | (number + 1)) : "0";
    return std::to_string(number) + "," + std::to_string(group) + "," + label + name + ",," + model + ",2,3,38400," +
           std::to_string(monitorId) + ",true,false,0," + (lan ? "1" : "0") + "," + address + ",10008,,SX100" +
           std::to_string(number) + ",true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0\r\n";
}

// One field of a monitor's row in Panels.csv ("" when the monitor or field is missing).
std::string PanelField(const std::string& panels, int number, int field) {
    // A plain split at commas without any quoting, which is enough because the demo's names hold
    // no comma. Lines end at "\n", so the last field of a row keeps its "\r". The field number
    // must not be negative.
    std::istringstream lines(panels);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string value;
        while (std::getline(row, value, ',')) {
            fields.push_back(value);
        }
        // The number is compared as text, so a row starting "04" would not be found for monitor 4.
        // The first matching row decides, and a field past its end gives "".
        if (!fields.empty() && fields[0] == std::to_string(number)) {
            return field < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(field)] : "";
        }
    }
    return "";
}

// The fixture writes the demo registry before a test runs, and the test then opens the page over
// it. Helpers drive the page through its real controls and dialogs, and the tests compare three
// results: the files on disk, the notices the server's window took, and the prompts shown. A
// schedule is addressed by its row in the list (from 0), but stored and returned by
// CurrentSchedule under its number (from 1).
class ScheduleDlgTest : public AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        TOLVEX_ShowErrorMessage(1);
        // A failed assertion here ends SetUp, and the framework then skips the test body but still
        // runs TearDown.
        ASSERT_EQ(1, TOLVEX_Initialize());

        // Both files have to be there before OpenPage, since the page fills its tree from them.
        WriteFile(DataFile("Groups.csv"), kDemoGroups);
        WriteFile(DataFile("Panels.csv"), DemoMonitorRow(1, 1, "Lobby", "QVR-3917", true, 0) +
                                              DemoMonitorRow(2, 1, "Hall", "QVR-3917", true, 0) +
                                              DemoMonitorRow(3, 1, "Stage", "PELMAR", true, 0) +
                                              DemoMonitorRow(4, 2, "Desk 1", "QVR-3917", false, 1) +
                                              DemoMonitorRow(5, 2, "Desk 2", "QVR-3917", false, 2) +
                                              DemoMonitorRow(6, 2, "Desk 3", "QVR-3917", false, 3));
    }
    void TearDown() override {
        // The reverse of SetUp: the page goes first, while the library is still initialized and
        // the data folder still exists.
        page_.reset();
        TOLVEX_Uninitialize();
        AppFolderTest::TearDown();
    }

    // The page as the main window hosts it, shown.
    void OpenPage() {
        // A test that opens a second page resets page_ first. Without that, the new page would be
        // built while the old one is still alive, because the assignment destroys the old one
        // last.
        page_ = std::make_unique<CScheduleDlg>();
        ASSERT_TRUE(page_->Create(&host_));
        host_.resize(page_->size());
        host_.show();
        page_->move(0, 0);
        // RefreshPage loads the stored data into the page. A test that changes Panels.csv by hand
        // calls it again to make the page see the change.
        page_->RefreshPage();
        page_->show();
    }

    std::string Panels() const { return ReadFile(DataFile("Panels.csv")); }
    CPanelTreeCtrl* Tree() const { return page_->Tree(); }
    HTREEITEM MonitorItem(int number) const { return Tree()->FindItemByNumber(number, false); }
    // The item is used without a check, so the number must be one of the monitors in the tree.
    std::string Label(int number) const { return ui::ToStdString(MonitorItem(number)->text(0)); }
    QWidget* Control(int id) const { return ui::FindControlWidget(page_.get(), id); }
    QListWidget* ScheduleList() const { return ui::FindControl<QListWidget>(page_.get(), D::IDC_SCHEDULE_LIST); }
    QTableWidget* EveryList() const { return ui::FindControl<QTableWidget>(page_.get(), D::IDC_EVERY_LIST); }
    // The operator ticks (or clears) a monitor's check box.
    void Tick(int number, bool check = true) {
        // Setting the check mark alone does not run the page's click handler. The second call
        // does, with true for a click on the check box, and that lets the page enable or disable
        // Assign and Remove.
        Tree()->SetCheck(MonitorItem(number), check);
        page_->OnItemClick(MonitorItem(number), true);
    }
    // The old ticks are cleared without a call to the page's click handler; the new ones go
    // through Tick. With an empty list the handler is therefore not called at all. The loop covers
    // the demo's numbers 1 to 6.
    void TickOnly(std::initializer_list<int> numbers) {
        for (int number = 1; number <= 6; ++number) {
            Tree()->SetCheck(MonitorItem(number), false);
        }
        for (const int number : numbers) {
            Tick(number);
        }
    }
    void NewSchedule(const std::string& name) {
        // The dialog is modal, so the click below does not return until it is closed. The script
        // has to be in place before the click, and must live until the click is over.
        auto script = OnModal<CEnterNameDlg>([name](CEnterNameDlg& dialog) {
            logontest::TypeText(&dialog, CEnterNameDlg::IDC_NAME, name);
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page_.get(), D::IDC_NEW);
    }
    void SelectLine(int row) { ScheduleList()->setCurrentRow(row); }
    // The hour doubles as the index in the hour box, so 8 gives "08:00". A negative inputIndex
    // leaves the input change off, and the entry is stored with input 0. Otherwise the index
    // counts within the list of the chosen family: 1 in the main family is stored as 2, and 4 as
    // 5.
    void AddWeekly(int hour, int inputIndex, bool tvFamily = false) {
        auto script = OnModal<CEveryScheduleDlg>([=](CEveryScheduleDlg& dialog) {
            ui::FindControl<QComboBox>(&dialog, CScheduleEntryDlg::IDC_ON_HOUR)->setCurrentIndex(hour);
            if (inputIndex >= 0) {
                ClickButton(&dialog, CScheduleEntryDlg::IDC_CHANGE_INPUT);
                // The family is chosen before the index, because the same index names another
                // input in the other family: 2 with the television family is INPUT3.
                if (tvFamily) {
                    ClickButton(&dialog, CScheduleEntryDlg::IDC_TV_FAMILY);
                }
                ui::FindControl<QComboBox>(&dialog, CScheduleEntryDlg::IDC_INPUT)->setCurrentIndex(inputIndex);
            }
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page_.get(), D::IDC_ADD_EVERY);
    }
    // Cells come in the order shown, which differs from the store order after a sort. Every row
    // must have an item in that column.
    std::vector<std::string> Column(QTableWidget* list, int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < list->rowCount(); ++row) {
            cells.push_back(ui::ToStdString(list->item(row, column)->text()));
        }
        return cells;
    }

    // Problems are reported on two ways: the store's own message boxes are counted here, and the
    // page's prompts are answered and recorded by prompts_. A failed write of the monitor table
    // shows up in the first, one of a schedule file in the second.
    platform::MessageRecorder storeBoxes_;
    ui::ScriptedPrompts prompts_;
    QWidget host_;
    // Declared after host_, so it is destroyed before it. A Qt parent deletes the children it
    // still has, and a page owned by both would otherwise be deleted twice.
    std::unique_ptr<CScheduleDlg> page_;
};

TEST_F(ScheduleDlgTest, AssigningMonitorsStoresThemAndTellsTheServerOfEveryChange) {
    StartServer();
    OpenPage();
    EXPECT_TRUE(Control(D::IDC_NOTE)->isVisible());
    EXPECT_FALSE(Control(D::IDC_EVERY_LIST)->isVisible());
    // A monitor without a schedule says so in its label; after the assignment the schedule's name
    // stands in the same place.
    EXPECT_EQ(Label(1), "[001] Lobby   -   <*UNASSIGNED*>");

    NewSchedule("Office & lobby");
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});
    // The first line is the last number given, and each further line is a schedule's number and
    // name.
    EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), "1\r\n1,Office & lobby\r\n");
    // A new schedule is not selected by itself, so there is nothing yet for Delete to act on.
    EXPECT_FALSE(Control(D::IDC_DELETE_SCHEDULE)->isEnabled());

    SelectLine(0);
    EXPECT_EQ(page_->CurrentSchedule(), 1);
    EXPECT_TRUE(Control(D::IDC_EVERY_LIST)->isVisible());
    EXPECT_FALSE(Control(D::IDC_NOTE)->isVisible());
    // Qt takes a single "&" in a group box title as the mark of a shortcut key, so the page
    // doubles it to show one.
    EXPECT_EQ(ui::FindControl<QGroupBox>(page_.get(), D::IDC_ENTRY_GROUP)->title(), QStringLiteral("Office && lobby"));
    EXPECT_FALSE(Control(D::IDC_ASSIGN)->isEnabled());

    Tick(1);
    Tick(2);
    Tick(4);
    EXPECT_TRUE(Control(D::IDC_ASSIGN)->isEnabled());
    // Three monitors are ticked, but none of them has a schedule to be removed from.
    EXPECT_FALSE(Control(D::IDC_REMOVE)->isEnabled());
    ClickButton(page_.get(), D::IDC_ASSIGN);
    // One notice for the whole action, not one for each of the three monitors.
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
    const std::string panels = Panels();
    for (const int number : {1, 2, 4}) {
        EXPECT_EQ(PanelField(panels, number, 10), "true") << number;
        EXPECT_EQ(PanelField(panels, number, 11), "1") << number;
    }
    EXPECT_EQ(PanelField(panels, 3, 10), "false");
    EXPECT_EQ(Label(2), "[002] Hall   -   <Office & lobby>");
    EXPECT_EQ(Tree()->GetItemImageIndex(MonitorItem(4)), CPanelTreeCtrl::kImageCurrentSchedule);
    // The ticks survive the rewrite of the labels. That is why Remove becomes available at once:
    // the ticked monitors now have a schedule.
    EXPECT_TRUE(Tree()->GetCheck(MonitorItem(4)));
    EXPECT_TRUE(Control(D::IDC_REMOVE)->isEnabled());

    AddWeekly(8, 1);
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});
    // The fields are the kind (0 for weekly), the on time, the off time, the input and the days.
    // The days are one bit each, so 127 is all seven.
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")), "0,08:00,00:00,2,127\r\n");
    EXPECT_EQ(Column(EveryList(), 10), std::vector<std::string>{"PC HDMI"});

    // Remove takes the ticked monitors out of whatever schedule they had.
    TickOnly({4});
    ClickButton(page_.get(), D::IDC_REMOVE);
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_MONITORS_CHANGED});
    EXPECT_EQ(PanelField(Panels(), 4, 10), "false");
    // Removing clears both fields, the flag and the number. Monitor 1 was not ticked and keeps
    // schedule 1.
    EXPECT_EQ(PanelField(Panels(), 4, 11), "0");
    EXPECT_EQ(PanelField(Panels(), 1, 11), "1");
    EXPECT_EQ(Label(4), "[004] Desk 1   -   <*UNASSIGNED*>");
    EXPECT_FALSE(Control(D::IDC_REMOVE)->isEnabled());

    // A second page over the same data folder (the program started again) shows what was stored.
    page_.reset();
    OpenPage();
    EXPECT_EQ(Label(1), "[001] Lobby   -   <Office & lobby>");
    ASSERT_EQ(ScheduleList()->count(), 1);
    EXPECT_EQ(ScheduleList()->item(0)->text(), QStringLiteral("Office & lobby"));
    // The whole run passed without a prompt from the page or a box from the store, so no action
    // failed quietly along the way.
    EXPECT_TRUE(prompts_.Calls().empty());
    EXPECT_EQ(storeBoxes_.Count(), 0u);
}

TEST_F(ScheduleDlgTest, EntriesAreAddedEditedAndDeletedWithANoticeEach) {
    StartServer();
    OpenPage();
    NewSchedule("Lobby");
    SelectLine(0);
    // Taking the notices also empties the list, so the notice of the new schedule does not count
    // in the next comparison.
    TakeNotices();
    AddWeekly(9, -1);
    AddWeekly(6, 4);
    EXPECT_EQ(TakeNotices(), (std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED, WM_SVR_SCHEDULES_CHANGED}));
    // Adding an entry selects no row, and Edit needs one.
    EXPECT_FALSE(Control(D::IDC_EDIT_EVERY)->isEnabled());

    // Edit the second row: only its hour changes.
    EveryList()->selectRow(1);
    EXPECT_TRUE(Control(D::IDC_EDIT_EVERY)->isEnabled());
    {
        auto script = OnModal<CEveryScheduleDlg>([](CEveryScheduleDlg& dialog) {
            // The dialog must open with the values of the selected entry. The second one was added
            // with index 4, which is "AV DVI" and is stored as 5.
            EXPECT_EQ(ui::FindControl<QComboBox>(&dialog, CScheduleEntryDlg::IDC_INPUT)->currentText(),
                      QStringLiteral("AV DVI"));
            ui::FindControl<QComboBox>(&dialog, CScheduleEntryDlg::IDC_ON_HOUR)->setCurrentIndex(7);
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page_.get(), D::IDC_EDIT_EVERY);
    }
    // The edited entry keeps its place in the file, and its input and days come back unchanged
    // from the dialog.
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")), "0,09:00,00:00,0,127\r\n0,07:00,00:00,5,127\r\n");

    // A selected-days entry.
    {
        auto script = OnModal<CEspecialScheduleDlg>([](CEspecialScheduleDlg& dialog) {
            ClickButton(&dialog, CScheduleEntryDlg::IDC_OFF_ONLY);
            ClickButton(&dialog, CEspecialScheduleDlg::IDC_TERM);
            ui::FindControl<QDateEdit>(&dialog, CEspecialScheduleDlg::IDC_TO_DATE)->setDate(QDate(2030, 1, 2));
            ui::FindControl<QDateEdit>(&dialog, CEspecialScheduleDlg::IDC_FROM_DATE)->setDate(QDate(2030, 1, 1));
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page_.get(), D::IDC_ADD_ESPECIAL);
    }
    // Kind 1 is an entry for selected days. It ends with its first and last date in place of the
    // day bits, and its on time is empty because the dialog was set to off only.
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")),
              "0,09:00,00:00,0,127\r\n0,07:00,00:00,5,127\r\n1,,00:00,0,2030/01/01,2030/01/02\r\n");

    EveryList()->selectRow(0);
    ClickButton(page_.get(), D::IDC_DELETE_EVERY);
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")),
              "0,07:00,00:00,5,127\r\n1,,00:00,0,2030/01/01,2030/01/02\r\n");
    EXPECT_FALSE(Control(D::IDC_DELETE_EVERY)->isEnabled());
    // One notice each for the edit, the added entry and the deletion, taken together at the end.
    EXPECT_EQ(TakeNotices(),
              (std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED, WM_SVR_SCHEDULES_CHANGED, WM_SVR_SCHEDULES_CHANGED}));
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ScheduleDlgTest, AssignRefusesMonitorsOfTheOtherFamilyAndChangesNothing) {
    StartServer();
    OpenPage();
    NewSchedule("Main inputs");
    NewSchedule("TV inputs");
    SelectLine(0);
    AddWeekly(8, 0); // PC DVI
    SelectLine(1);
    AddWeekly(8, 2, true); // INPUT3
    TakeNotices();
    const std::string before = Panels();

    struct Case {
        int line;
        std::initializer_list<int> monitors;
        int refusal;
    };
    // One answer for each of the four cases below, as every refusal shows a message that has to be
    // closed.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    // Monitor 3 is the television-type one. Schedule row 0 uses main-family inputs and refuses it
    // with text 285; row 1 uses a television input and refuses the others with 284. In the mixed
    // pairs one wrong monitor is enough to refuse both.
    for (const Case& c : {Case{0, {3}, 285}, Case{0, {1, 3}, 285}, Case{1, {1}, 284}, Case{1, {3, 5}, 284}}) {
        SelectLine(c.line);
        TickOnly(c.monitors);
        const std::size_t shown = prompts_.Calls().size();
        ClickButton(page_.get(), D::IDC_ASSIGN);
        ASSERT_EQ(prompts_.Calls().size(), shown + 1);
        EXPECT_EQ(prompts_.Calls().back().message.textId, c.refusal);
        EXPECT_EQ(prompts_.Calls().back().Icon(), 0u);
    }
    // Compared after all four refusals, so monitor 1 from the pair {1, 3} was not assigned on its
    // own either.
    EXPECT_EQ(Panels(), before);
    EXPECT_TRUE(TakeNotices().empty());

    // Matching families are assigned; a monitor moves from one schedule to the other.
    SelectLine(1);
    TickOnly({3});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    SelectLine(0);
    TickOnly({1, 4});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    EXPECT_EQ(PanelField(Panels(), 3, 11), "2");
    EXPECT_EQ(PanelField(Panels(), 4, 11), "1");
    EXPECT_EQ(TakeNotices(), (std::vector<unsigned>{WM_SVR_MONITORS_CHANGED, WM_SVR_MONITORS_CHANGED}));

    // An entry with the television-type input is refused in the schedule of main-family monitors.
    prompts_.AnswerMessage(ui::IDOK);
    auto script = OnModal<CEveryScheduleDlg>([](CEveryScheduleDlg& dialog) {
        ClickButton(&dialog, CScheduleEntryDlg::IDC_CHANGE_INPUT);
        ClickButton(&dialog, CScheduleEntryDlg::IDC_TV_FAMILY);
        ClickButton(&dialog, ui::IDOK);
        // The refusal leaves the dialog open so that the operator can correct the entry. The
        // script then has to cancel it, or the modal loop would not end and the test would hang.
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    ClickButton(page_.get(), D::IDC_ADD_EVERY);
    EXPECT_EQ(prompts_.Calls().back().message.textId, 283);
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(ScheduleDlgTest, DeletingAScheduleUnassignsItsMonitorsAfterTheQuestion) {
    StartServer();
    OpenPage();
    NewSchedule("Lobby");
    NewSchedule("Desks");
    SelectLine(1);
    // The entry gives schedule 2 a file of its own. The check after the deletion that this file is
    // gone would prove nothing if it had never existed.
    AddWeekly(7, -1);
    TickOnly({4, 5});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    SelectLine(0);
    TickOnly({1});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    TakeNotices();
    ASSERT_TRUE(std::filesystem::exists(DataFile("Schedule/Schedule2.scf")));

    SelectLine(1);
    prompts_.AnswerMessage(ui::IDCANCEL);
    ClickButton(page_.get(), D::IDC_DELETE_SCHEDULE);
    EXPECT_EQ(ScheduleList()->count(), 2);
    // After Cancel the list still has both schedules and the server hears nothing.
    EXPECT_TRUE(TakeNotices().empty());

    prompts_.AnswerMessage(ui::IDOK);
    ClickButton(page_.get(), D::IDC_DELETE_SCHEDULE);
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message.text, "The schedule will be deleted.\n\n  Desks ");
    EXPECT_EQ(calls[1].Buttons(), ui::MB_OKCANCEL);
    EXPECT_EQ(calls[1].Icon(), ui::MB_ICONQUESTION);
    // The deletion also unassigns monitors 4 and 5, yet the server gets the one notice about
    // schedules and no second one about monitors.
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});
    // The first line stays 2 although schedule 2 is gone. The next number is counted from it, so
    // the new schedule below becomes 3.
    EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), "2\r\n1,Lobby\r\n");
    EXPECT_FALSE(std::filesystem::exists(DataFile("Schedule/Schedule2.scf")));
    for (const int number : {4, 5}) {
        EXPECT_EQ(PanelField(Panels(), number, 10), "false");
        // The label is compared from its "<" on, which leaves out the monitor's own name.
        EXPECT_EQ(Label(number).substr(Label(number).find('<')), "<*UNASSIGNED*>");
    }
    EXPECT_EQ(PanelField(Panels(), 1, 11), "1");
    // 0 stands for no selected schedule; the entry list is hidden again as at the start.
    EXPECT_EQ(page_->CurrentSchedule(), 0);
    EXPECT_FALSE(Control(D::IDC_EVERY_LIST)->isVisible());
    // Monitor 1 is still ticked and assigned.
    EXPECT_TRUE(Control(D::IDC_REMOVE)->isEnabled());

    // The next schedule does not take the deleted number.
    NewSchedule("Stage");
    EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), "3\r\n1,Lobby\r\n3,Stage\r\n");
}

// What killed saves and deletes left in the schedule folder, here or at another operator's PC, goes when the page
// loads the list: the files and save temporaries of every number up to the last one given that the list does not
// hold. The listed schedules' files, numbers above the last one given (a schedule another operator is adding),
// other names, and a schedule whose save runs in another process at that moment stay; that one goes at a later
// load, once its save ended. A list that cannot be read removes nothing.
TEST_F(ScheduleDlgTest, ItsLoadRemovesTheFilesOfSchedulesTheListDoesNotHold) {
    const std::string folder = DataFile("Schedule");
    std::filesystem::create_directories(folder);
    // The last number given is 6, and 2 and 5 are listed. That leaves 1, 3, 4 and 6 as numbers
    // whose files may go.
    WriteFile(folder + "/ScheduleList.scl", "6\r\n2,Lobby\r\n5,Hall\r\n");
    const std::vector<std::string> unlisted = {".Schedule1.scf.a1B2c3", ".Schedule3.scf.x9Y8z7", "Schedule1.scf",
                                               "Schedule4.scf"};
    // Each name stays for its own reason: 2 and 5 are listed, 7 lies above 6, "Schedule04.scf" has
    // a padded number that the program does not write, and notes.txt is no schedule file.
    const std::vector<std::string> kept = {
        ".Schedule2.scf.k1ll3d", ".Schedule7.scf.q1w2e3", "Schedule04.scf", "Schedule2.scf",
        "Schedule5.scf",         "Schedule7.scf",         "notes.txt"};
    for (const auto* names : {&unlisted, &kept}) {
        for (const std::string& name : *names) {
            WriteFile(folder + "/" + name, "0,08:00,,0,127\r\n");
        }
    }
    WriteFile(folder + "/Schedule6.scf", "0,08:00,,0,127\r\n");
    // Another operator's program in the middle of a save of schedule 6, which his list still holds.
    stelltest::ForkedChild saving([&folder](const stelltest::ChildChannel& channel) {
        platform::AtomicFile file;
        // Between Open and Commit the save is under way, and the load has to notice that from
        // another process. The exit codes tell the failures apart: 1 for opening or writing, 2 for
        // the commit.
        if (!file.Open(folder + "/Schedule6.scf") || !file.Write("0,09:00,,0,127\r\n")) {
            return 1;
        }
        channel.Say("saving");
        // The child waits here with its save open until the parent sends a line, so the first load
        // surely falls into the middle of the save.
        channel.Hear();
        return file.Commit() ? 0 : 2;
    });
    ASSERT_EQ(saving.ReadLine(), "saving");
    const auto names = [&folder] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The running save's own temporary is left out, because the last part of its name is
            // not known here.
            if (!name.starts_with(".Schedule6.scf.")) {
                found.push_back(name);
            }
        }
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        return found;
    };
    std::vector<std::string> left = kept;
    // Both names go in where the sort puts them: "Schedule6.scf" before "Schedule7.scf", and
    // "ScheduleList.scl" behind it, since digits sort before capitals and capitals before the "n"
    // of notes.txt.
    left.insert(left.begin() + 5, "Schedule6.scf");
    left.insert(left.begin() + 7, "ScheduleList.scl");
    OpenPage();
    EXPECT_EQ(names(), left);
    EXPECT_EQ(ScheduleList()->count(), 2);
    EXPECT_TRUE(prompts_.Calls().empty());

    saving.Send("go");
    ASSERT_EQ(saving.Wait(), 0) << "the other save ended undisturbed";
    // The new time 09:00 is there, so the load in between took neither the file nor the temporary.
    EXPECT_EQ(ReadFile(folder + "/Schedule6.scf"), "0,09:00,,0,127\r\n");
    page_.reset();
    OpenPage();
    // With the save ended, nothing holds schedule 6 any more, and the second load removes its file
    // like the others.
    left.erase(std::find(left.begin(), left.end(), "Schedule6.scf"));
    EXPECT_EQ(names(), left);

    // A list that cannot be read (a link planted at its name) takes nothing away.
    page_.reset();
    // A file that a normal load would remove, as 1 is not listed. The list behind the link is the
    // same valid one, so the link alone is what makes the load give up.
    WriteFile(folder + "/Schedule1.scf", "0,08:00,,0,127\r\n");
    std::filesystem::rename(folder + "/ScheduleList.scl", DataFile("list.scl"));
    std::filesystem::create_symlink(DataFile("list.scl"), folder + "/ScheduleList.scl");
    prompts_.AnswerMessage(ui::IDOK);
    OpenPage();
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 62500);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Schedule1.scf"));
}

// Every change that cannot be written is reported, leaves the files as they were and tells the server nothing.
TEST_F(ScheduleDlgTest, AChangeThatCannotBeWrittenIsReportedAndNotAnnounced) {
    StartServer();
    OpenPage();
    NewSchedule("Lobby");
    NewSchedule("Hall");
    SelectLine(0);
    AddWeekly(7, -1);
    AddWeekly(9, -1);
    TickOnly({1});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    TakeNotices();

    // The cases run in this order on one page. Each counts on the earlier ones having changed
    // nothing: the last one still needs schedule 1 with both entries and monitor 1.
    struct Case {
        const char* action;
        std::function<void()> act;
        int schedulePrompt; // 168 when a schedule file is reported, 0 when the monitor table is
    } cases[] = {
        {"add an entry", [&] { AddWeekly(10, -1); }, 168},
        {"edit an entry",
         [&] {
             EveryList()->selectRow(0);
             auto script = OnModal<CEveryScheduleDlg>([](CEveryScheduleDlg& dialog) {
                 ui::FindControl<QComboBox>(&dialog, CScheduleEntryDlg::IDC_ON_HOUR)->setCurrentIndex(6);
                 ClickButton(&dialog, ui::IDOK);
             });
             ClickButton(page_.get(), D::IDC_EDIT_EVERY);
         },
         168},
        {"delete an entry",
         [&] {
             EveryList()->selectRow(0);
             ClickButton(page_.get(), D::IDC_DELETE_EVERY);
         },
         168},
        {"assign",
         [&] {
             TickOnly({2});
             ClickButton(page_.get(), D::IDC_ASSIGN);
         },
         0},
        {"remove",
         [&] {
             TickOnly({1});
             ClickButton(page_.get(), D::IDC_REMOVE);
         },
         0},
        {"new schedule", [&] { NewSchedule("Night"); }, 168},
        {"delete a schedule without monitors",
         [&] {
             SelectLine(1);
             // This case shows two prompts, the question and then the report. The loop has already
             // queued one answer, and as both are OK their order does not matter.
             prompts_.AnswerMessage(ui::IDOK);
             ClickButton(page_.get(), D::IDC_DELETE_SCHEDULE);
         },
         168},
        // The schedule keeps its entries and its monitors: nothing is deleted before the list is written.
        {"delete a schedule with monitors and entries",
         [&] {
             SelectLine(0);
             prompts_.AnswerMessage(ui::IDOK);
             ClickButton(page_.get(), D::IDC_DELETE_SCHEDULE);
         },
         168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string list = ReadFile(DataFile("Schedule/ScheduleList.scl"));
        const std::string entries = ReadFile(DataFile("Schedule/Schedule1.scf"));
        const std::string panels = Panels();
        const std::size_t prompts = prompts_.Calls().size();
        const std::size_t storeBoxes = storeBoxes_.Count();
        // A failure in the monitor table is reported by the store's own box, so an answer queued
        // for it would be left over for a later case.
        if (c.schedulePrompt != 0) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        {
            // With a limit of 0 bytes no file can grow, as on a full disk. The inner block lifts
            // the limit again before the results are checked.
            const stelltest::FileSizeLimit full(0);
            c.act();
        }
        if (c.schedulePrompt != 0) {
            // Greater, not one more: the deletions add their question to the report. The last
            // prompt must be the report.
            ASSERT_GT(prompts_.Calls().size(), prompts);
            EXPECT_EQ(prompts_.Calls().back().message.textId, c.schedulePrompt);
        } else {
            EXPECT_EQ(prompts_.Calls().size(), prompts);
            EXPECT_GT(storeBoxes_.Count(), storeBoxes) << "the store reports the table";
        }
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), list);
        EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")), entries);
        EXPECT_EQ(Panels(), panels);
    }
}

// A list file whose last number is the highest an int holds: "New..." says no new schedule can be numbered and
// changes nothing, instead of giving a number that wrapped round.
TEST_F(ScheduleDlgTest, NewOnAListAtTheHighestNumberIsRefused) {
    std::filesystem::create_directories(DataFile("Schedule"));
    // 2147483647 is the highest value of a 32-bit int, so the next number would overflow.
    WriteFile(DataFile("Schedule/ScheduleList.scl"), "2147483647\r\n2147483647,Top\r\n");
    OpenPage();
    ASSERT_EQ(ScheduleList()->count(), 1);
    prompts_.AnswerMessage(ui::IDOK);
    NewSchedule("More");
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 62551);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(ScheduleList()->count(), 1);
    EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), "2147483647\r\n2147483647,Top\r\n");
}

TEST_F(ScheduleDlgTest, ClickingAnAssignedMonitorSelectsItsSchedule) {
    OpenPage();
    NewSchedule("Lobby");
    NewSchedule("Hall");
    SelectLine(1);
    TickOnly({2});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    // The selection is cleared first, so that the click below has something to change.
    page_->SelectScheduleIndex(-1);

    // False is a click on the item itself and not on its check box. Such a click selects the
    // schedule of the monitor: row 1, which is number 2.
    page_->OnItemClick(MonitorItem(2), false);
    EXPECT_EQ(ScheduleList()->currentRow(), 1);
    EXPECT_EQ(page_->CurrentSchedule(), 2);

    // A monitor whose schedule is no longer in the list: the selection stays.
    std::string panels = Panels();
    // Fields 10 and 11 of monitor 5 go from "false,0" to "true,9", and no schedule 9 exists. If
    // the row's layout changes and the text is not found, replace throws instead of passing
    // unnoticed.
    panels.replace(panels.find("[005] Desk 2,,QVR-3917,2,3,38400,2,true,false,0"),
                   std::string("[005] Desk 2,,QVR-3917,2,3,38400,2,true,false,0").size(),
                   "[005] Desk 2,,QVR-3917,2,3,38400,2,true,true,9");
    WriteFile(DataFile("Panels.csv"), panels);
    page_->RefreshPage();
    // The label ends after the name: the monitor counts as assigned, so "UNASSIGNED" would be
    // wrong, and there is no schedule name to show.
    EXPECT_EQ(Label(5), "[005] Desk 2");
    page_->OnItemClick(MonitorItem(5), false);
    EXPECT_EQ(ScheduleList()->currentRow(), 1);
    // Monitor 6 has no schedule, and clicking it does not clear the selection either.
    page_->OnItemClick(MonitorItem(6), false);
    EXPECT_EQ(page_->CurrentSchedule(), 2);
}

TEST_F(ScheduleDlgTest, WithoutTheServerEveryActionWorksAndNothingIsPosted) {
    OpenPage();
    NewSchedule(std::string(140, 'n'));
    SelectLine(0);
    TickOnly({6});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    AddWeekly(5, -1);
    // The name of 140 characters is stored with its first 130.
    EXPECT_EQ(ReadFile(DataFile("Schedule/ScheduleList.scl")), "1\r\n1," + std::string(130, 'n') + "\r\n");
    EXPECT_EQ(PanelField(Panels(), 6, 11), "1");
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")), "0,05:00,00:00,0,127\r\n");

    // Nothing ticked, or no schedule selected: Assign does nothing.
    StartServer();
    TickOnly({});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    page_->SelectScheduleIndex(-1);
    TickOnly({5});
    // The handler is called directly, so its own check for a selected schedule is tested whatever
    // state the button is in.
    page_->OnAssign();
    EXPECT_EQ(PanelField(Panels(), 5, 10), "false");
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(ScheduleDlgTest, SortingTheWeeklyListChangesOnlyTheViewUntilTheNextChange) {
    OpenPage();
    NewSchedule("Lobby");
    SelectLine(0);
    AddWeekly(9, -1);
    AddWeekly(6, -1);
    AddWeekly(12, -1);
    const std::vector<std::string> storeOrder = {"09:00", "06:00", "12:00"};
    EXPECT_EQ(Column(EveryList(), kEveryColumnOn), storeOrder);

    // False means the weekly list. The first click on a column sorts it ascending, the second
    // turns it round.
    page_->OnColumnClick(false, kEveryColumnOn);
    EXPECT_EQ(Column(EveryList(), kEveryColumnOn), (std::vector<std::string>{"06:00", "09:00", "12:00"}));
    page_->OnColumnClick(false, kEveryColumnOn);
    EXPECT_EQ(Column(EveryList(), kEveryColumnOn), (std::vector<std::string>{"12:00", "09:00", "06:00"}));

    // Edit acts on the entry the row shows, not on the row's position in the store.
    EveryList()->selectRow(0);
    // Row 0 shows 12:00, which is the third entry in the store. Deleting by row position would
    // have removed 09:00.
    ClickButton(page_.get(), D::IDC_DELETE_EVERY);
    EXPECT_EQ(ReadFile(DataFile("Schedule/Schedule1.scf")), "0,09:00,00:00,0,127\r\n0,06:00,00:00,0,127\r\n");
    // The list is filled again after the change and is back in store order, without the sort.
    EXPECT_EQ(Column(EveryList(), kEveryColumnOn), (std::vector<std::string>{"09:00", "06:00"}));
}

TEST(ScheduleSortTest, ColumnsCompareByTheirRulesAndDescendingTurnsThemRound) {
    // Each row is the on flag, hour and minute, the same three for off, then the input and the day
    // bits. Row 0 has no off time and row 1 no on time, to show where an unused time sorts.
    const std::vector<ST_SCHEDULE_EVERY> every = {
        {1, 9, 0, 0, 0, 0, 3, 0b0000001}, {0, 0, 0, 1, 8, 0, 0, 0b1000000}, {1, 8, 30, 1, 8, 0, 101, 0b1000001}};
    const std::vector<ST_SCHEDULE_ESPECIAL> especial = {{1, 0, 0, 0, 0, 0, 0, 2012, 5, 3, 2012, 6, 1},
                                                        {1, 0, 0, 0, 0, 0, 0, 2012, 4, 30, 2013, 1, 1},
                                                        {1, 0, 0, 0, 0, 0, 0, 2011, 12, 31, 2012, 6, 1}};
    // Each column sorted ascending from store order, then descending from there (ties keep their order).
    struct Case {
        bool selectedDays;
        int column;
        std::vector<int> ascending;
        std::vector<int> descending;
    };
    // In the day columns the rows with that day come first, and in the time columns an unused time
    // comes before any set one. Off shows the ties: rows 1 and 2 both have 8:00 and stay 1, 2 in
    // both directions, where a plain reversal would give 2, 1. Column 0 has no order of its own
    // and moves nothing.
    const Case cases[] = {
        {false, kEveryColumnSunday, {0, 2, 1}, {1, 0, 2}}, {false, kEveryColumnSunday + 6, {1, 2, 0}, {0, 1, 2}},
        {false, kEveryColumnOn, {1, 2, 0}, {0, 2, 1}},     {false, kEveryColumnOff, {0, 1, 2}, {1, 2, 0}},
        {false, kEveryColumnInput, {1, 0, 2}, {2, 0, 1}},  {false, 0, {0, 1, 2}, {0, 1, 2}},
        {true, kEspecialColumnFrom, {2, 1, 0}, {0, 1, 2}}, {true, kEspecialColumnTo, {0, 2, 1}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selectedDays << " " << c.column);
        ScheduleSortState state{c.selectedDays};
        state.Click(c.column);
        EXPECT_TRUE(state.ascending);
        std::vector<int> order = {0, 1, 2};
        SortScheduleRows(every, especial, state, c.column, &order);
        EXPECT_EQ(order, c.ascending);
        state.Click(c.column);
        EXPECT_FALSE(state.ascending);
        // The second sort starts from the result of the first, as two clicks on the page do. Ties
        // therefore keep the order they had after the ascending sort.
        SortScheduleRows(every, especial, state, c.column, &order);
        EXPECT_EQ(order, c.descending);
    }
    ScheduleSortState state;
    state.Click(kEveryColumnOn);
    state.Click(kEveryColumnOff); // another column starts ascending
    EXPECT_TRUE(state.ascending);
    // Two unused times are equal whatever hours they hold, and an unused 23:00 still comes before
    // a set 0:00.
    EXPECT_EQ(CompareScheduleTimes(0, 5, 0, 0, 9, 0), 0);
    EXPECT_LT(CompareScheduleTimes(0, 23, 0, 1, 0, 0), 0);
}

TEST_F(ScheduleDlgTest, RendersThePageWithASelectedSchedule) {
    OpenPage();
    NewSchedule("Weekdays & demo");
    SelectLine(0);
    AddWeekly(8, 1);
    AddWeekly(19, -1);
    TickOnly({1, 2, 4});
    ClickButton(page_.get(), D::IDC_ASSIGN);
    // Collapsed groups would hide the monitors, and with them the labels and icons the picture is
    // meant to show.
    Tree()->expandAll();
    const std::string png = ui::SaveWidgetPng(page_.get(), folder_.File("png"), "schedule-page");
    ASSERT_FALSE(png.empty());
    // With the variable set, the picture is also copied to that path. An existing file is
    // replaced, since copy_file would otherwise throw on the second run.
    if (const char* keep = std::getenv("STELL_SCHEDULE_PNG")) {
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace scheduletest
