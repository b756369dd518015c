// The configuration sheet's mail address, periodical mail, monitoring and version pages offscreen over a data
// folder of their own, with the companion server's window class open in each test's runtime folder and a stand-in
// for the system's sendmail program: what the files and HLVCtrl.ini hold after each action, what the server is
// told, and what the test mail hands to the mail system.
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ModuleFileVersion.h"
#include "Stellwarden/kit/PropertySheet.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/CConfigMailPage.h"
#include "Stellwarden/schedule/CConfigMonitoringPage.h"
#include "Stellwarden/schedule/CConfigPeriodicalPage.h"
#include "Stellwarden/schedule/CConfigVersionPage.h"
#include "Stellwarden/schedule/CMailAddressDlg.h"
#include "Stellwarden/schedule/CSendMailScheduleDlg.h"
#include "platform/mail_transport.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "support/FileSizeLimit.h"
#include "support/StandInSendmail.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/testing/widget_png.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>

namespace scheduletest {
namespace {

using logontest::OnModal;
using stelltest::StandInSendmail;
using MailPage = CConfigMailPage;
using PeriodicalPage = CConfigPeriodicalPage;
using MonitoringPage = CConfigMonitoringPage;

// Base for the page tests: a page is shown inside host_, the test works its controls, and then
// checks the files, the boxes recorded by prompts_ and the notices sent to the server. The base
// class's SetUp has to come first, as the folder and the server started here build on it.
class ConfigPagesTest : public AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        std::filesystem::create_directories(folder_.File("mail"));
        // Running before any page exists, so that a notice sent by a page's action can be
        // collected with TakeNotices.
        StartServer();
    }

    // The page shown on its own, as the sheet shows its active page: it reads its data now.
    template <class Page> std::unique_ptr<Page> Show() {
        auto page = std::make_unique<Page>();
        // host_ becomes the Qt parent, but the returned pointer owns the page. The test destroys
        // the page first, which takes it out of host_'s children, so it is not deleted twice. A
        // page must therefore not outlive the fixture.
        page->setParent(&host_);
        host_.resize(page->size());
        host_.show();
        page->show();
        EXPECT_TRUE(page->IsInitialized());
        return page;
    }

    std::string Read(const std::string& name) const { return ReadFile(DataFile(name)); }
    void Write(const std::string& name, const std::string& content) const { WriteFile(DataFile(name), content); }

    ui::ScriptedPrompts prompts_;
    QWidget host_;
};

QTableWidget* List(QWidget* page, int id) {
    return ui::FindControl<QTableWidget>(page, id);
}

// The rows of a list view, cells joined by "|".
std::vector<std::string> Rows(QTableWidget* list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        std::string text;
        for (int column = 0; column < list->columnCount(); ++column) {
            // Each cell needs an item, because item() gives null for a cell that was never filled.
            // The bar is put before every column but the first.
            text += (column > 0 ? "|" : "") + ui::ToStdString(list->item(row, column)->text());
        }
        rows.push_back(text);
    }
    return rows;
}

// The operator clicks a row of the list.
void ClickRow(QTableWidget* list, int row) {
    // Mouse events for a table go to its viewport, and visualItemRect gives the rectangle in the
    // viewport's coordinates. Aiming at the centre of column 0 selects the row as an operator
    // would, which also runs the page's handling of the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
}

bool Enabled(QWidget* page, int id) {
    return ui::FindControlWidget(page, id)->isEnabled();
}

bool Checked(QWidget* dialog, int id) {
    // QAbstractButton is the common base of check boxes and push buttons, so one helper serves
    // dialogs and pages alike.
    return ui::FindControl<QAbstractButton>(dialog, id)->isChecked();
}

std::string ComboText(QWidget* dialog, int id) {
    return ui::ToStdString(ui::FindControl<QComboBox>(dialog, id)->currentText());
}

// ---- Mail addresses ----

// Fills the address dialog and presses OK.
std::unique_ptr<logontest::ModalScript> EnterAddress(const std::string& address, bool periodical, bool error) {
    // The values are captured by copy, since this function has returned before the dialog opens.
    // The caller keeps the returned script alive and then clicks the button that opens the dialog;
    // that click does not return until the script has closed it.
    return OnModal<CMailAddressDlg>([=](CMailAddressDlg& dialog) {
        logontest::TypeText(&dialog, CMailAddressDlg::IDC_ADDRESS, address);
        ui::FindControl<QCheckBox>(&dialog, CMailAddressDlg::IDC_PERIODICAL)->setChecked(periodical);
        ui::FindControl<QCheckBox>(&dialog, CMailAddressDlg::IDC_ERROR)->setChecked(error);
        ClickButton(&dialog, ui::IDOK);
    });
}

TEST_F(ConfigPagesTest, MailAddressesAreEditedInPlaceAndSavedAtOnceWithoutTellingTheServer) {
    auto page = Show<MailPage>();
    QTableWidget* list = List(page.get(), MailPage::IDC_LIST);
    EXPECT_EQ(list->rowCount(), 0); // no file yet, and no message about it
    EXPECT_EQ(ui::ToStdString(list->horizontalHeaderItem(0)->text()), "Mail Address");
    for (const int id : {MailPage::IDC_EDIT, MailPage::IDC_DELETE, MailPage::IDC_SEND_TEST_MAIL}) {
        EXPECT_FALSE(Enabled(page.get(), id)) << id;
    }

    {
        // Set up before the click below, because the click blocks while the dialog is open. The
        // block ends the script before the next one for the same dialog class is made.
        auto script = EnterAddress("ops@example.org", true, false);
        ClickButton(page.get(), MailPage::IDC_ADD);
    }
    {
        auto script = EnterAddress("night@example.org", false, true);
        ClickButton(page.get(), MailPage::IDC_ADD);
    }
    // The number after the address adds 1 for periodical mail and 2 for error mail, which the list
    // shows as O or X in its second and third columns.
    EXPECT_EQ(Read("EMailAddress.csv"), "ops@example.org,1\r\nnight@example.org,2\r\n");
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"ops@example.org|O|X", "night@example.org|X|O"}));

    // Edit opens with the row's values and replaces the row where it stands.
    ClickRow(list, 0);
    EXPECT_TRUE(Enabled(page.get(), MailPage::IDC_EDIT));
    {
        auto script = OnModal<CMailAddressDlg>([](CMailAddressDlg& dialog) {
            EXPECT_EQ(ui::ToStdString(ui::FindControl<QLineEdit>(&dialog, CMailAddressDlg::IDC_ADDRESS)->text()),
                      "ops@example.org");
            EXPECT_TRUE(Checked(&dialog, CMailAddressDlg::IDC_PERIODICAL));
            EXPECT_FALSE(Checked(&dialog, CMailAddressDlg::IDC_ERROR));
            logontest::TypeText(&dialog, CMailAddressDlg::IDC_ADDRESS, "day@example.org");
            // The box was clear, so the click sets it, and the stored number goes from 1 to 1 + 2
            // = 3.
            ClickButton(&dialog, CMailAddressDlg::IDC_ERROR);
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page.get(), MailPage::IDC_EDIT);
    }
    EXPECT_EQ(Read("EMailAddress.csv"), "day@example.org,3\r\nnight@example.org,2\r\n");
    EXPECT_EQ(Rows(list)[0], "day@example.org|O|O");

    // Cancel changes nothing.
    ClickRow(list, 1);
    {
        auto script = OnModal<CMailAddressDlg>([](CMailAddressDlg& dialog) { ClickButton(&dialog, ui::IDCANCEL); });
        ClickButton(page.get(), MailPage::IDC_EDIT);
    }
    // Same content as before the dialog: Cancel neither changes the row nor drops it.
    EXPECT_EQ(Read("EMailAddress.csv"), "day@example.org,3\r\nnight@example.org,2\r\n");

    // Delete asks nothing; after the last row the file is empty and the row buttons are off again.
    ClickRow(list, 1);
    // The last row goes first, so the remaining address is at row 0 for the second deletion. The
    // row is clicked again before that, since Delete works on the selected row.
    ClickButton(page.get(), MailPage::IDC_DELETE);
    EXPECT_EQ(Read("EMailAddress.csv"), "day@example.org,3\r\n");
    ClickRow(list, 0);
    ClickButton(page.get(), MailPage::IDC_DELETE);
    EXPECT_EQ(Read("EMailAddress.csv"), "");
    EXPECT_EQ(list->rowCount(), 0);
    for (const int id : {MailPage::IDC_EDIT, MailPage::IDC_DELETE, MailPage::IDC_SEND_TEST_MAIL}) {
        EXPECT_FALSE(Enabled(page.get(), id)) << id;
    }
    EXPECT_TRUE(prompts_.Calls().empty());
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(ConfigPagesTest, TheAddressDialogRefusesWhatTheFileOrAMailCannotHold) {
    // Box 274 answers a wrong shape: there must be one "@" with text on both sides. Box 61710
    // answers characters that would do harm further on: a comma would split the field in the file,
    // a line break could add a header such as Bcc to a mail, and DEL and the C1 controls, C2 80 to
    // C2 9F in UTF-8, are refused too. Other non-ASCII letters pass, and "o@e" shows that no dot
    // is needed.
    struct Case {
        std::string address;
        int refusal; // string id of the box, 0 when accepted
    } cases[] = {
        {"", 274},
        {"example.org", 274},
        {"@example.org", 274},
        {"ops@", 274},
        {"ops@mail@example.org", 274},
        {"ops,night@example.org", 61710},
        {"ops@example.org\r\nBcc: all", 61710},
        {"ops\t@example.org", 61710},
        {"ops\x7f@example.org", 61710},
        {"ops\xc2\x85@example.org", 61710}, // NEL
        {"ops@example.org\xc2\x9f", 61710}, // the last C1 control
        {"o@e", 0},
        {"Jürgen@example.org", 0},
    };
    for (const Case& c : cases) {
        // Shown without a modal loop, so the click on OK returns at once and isVisible tells
        // whether the address was taken.
        CMailAddressDlg dialog("", 0);
        dialog.show();
        // Pasted, so that control characters arrive as they are.
        ui::FindControl<QLineEdit>(&dialog, CMailAddressDlg::IDC_ADDRESS)->setText(ui::ToQString(c.address));
        if (c.refusal != 0) {
            // An answer is queued just for the cases that should show a box, so none is left over
            // for a later case.
            prompts_.AnswerMessage(ui::IDOK);
        }
        // The recorded calls add up over all cases, so each case compares with the count it
        // started from.
        const std::size_t before = prompts_.Calls().size();
        ClickButton(&dialog, ui::IDOK);
        if (c.refusal == 0) {
            EXPECT_FALSE(dialog.isVisible()) << c.address;
            EXPECT_EQ(dialog.GetAddress(), c.address);
            EXPECT_EQ(prompts_.Calls().size(), before);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible()) << c.address;
        ASSERT_EQ(prompts_.Calls().size(), before + 1) << c.address;
        EXPECT_EQ(prompts_.Calls().back().message.textId, c.refusal) << c.address;
        // A refusal is shown without an icon, unlike a failed save, which has the error icon.
        EXPECT_EQ(prompts_.Calls().back().Icon(), 0u);
    }
}

TEST_F(ConfigPagesTest, AMailAddressFileThatCannotBeWrittenIsReportedAndTheListKeepsTheChange) {
    Write("EMailAddress.csv", "ops@example.org,1\r\n");
    auto page = Show<MailPage>();
    prompts_.AnswerMessage(ui::IDOK);
    {
        // The stored line alone takes 19 bytes and the new content 40, so the save cannot fit
        // within 8. The limit ends with this block.
        const stelltest::FileSizeLimit full(8);
        auto script = EnterAddress("night@example.org", false, true);
        ClickButton(page.get(), MailPage::IDC_ADD);
    }
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 206);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    // The old file has to be whole, not cut short at the limit, while the list below already shows
    // the added address.
    EXPECT_EQ(Read("EMailAddress.csv"), "ops@example.org,1\r\n");
    EXPECT_EQ(Rows(List(page.get(), MailPage::IDC_LIST)),
              (std::vector<std::string>{"ops@example.org|O|X", "night@example.org|X|O"}));
}

// Adds what the test mail needs: a page with a selected address, and the boxes answered in the
// order they appear.
class TestMailTest : public ConfigPagesTest {
protected:
    // A page whose first row is address, selected.
    std::unique_ptr<MailPage> PageWithAddress(const std::string& address) {
        // Written straight to the file, so an address that the dialog would refuse can be set up
        // too.
        Write("EMailAddress.csv", address + ",3\r\n");
        auto page = Show<MailPage>();
        // The test mail button is off until a row is selected.
        ClickRow(List(page.get(), MailPage::IDC_LIST), 0);
        return page;
    }
    // Send test mail, with the question answered; the boxes shown.
    std::vector<ui::PromptCall> SendTestMail(MailPage* page, int answer) {
        prompts_.AnswerMessage(answer);
        // OK on the question is followed by a second box with the outcome, which needs its own
        // answer. Cancel ends after the question.
        if (answer == ui::IDOK) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        ClickButton(page, MailPage::IDC_SEND_TEST_MAIL);
        // Holds the boxes since the start of the test, not just those of this click, so callers
        // count on from the earlier ones.
        return prompts_.Calls();
    }
};

TEST_F(TestMailTest, TheTestMailReachesTheMailSystemWithItsSubjectBodyAndRecipient) {
    StandInSendmail sendmail(folder_.File("mail"));
    ScopedEnv chosen(platform::kSendmailVariable, sendmail.Path());
    auto page = PageWithAddress("ops@example.org");

    // Cancel on the question sends nothing.
    std::vector<ui::PromptCall> calls = SendTestMail(page.get(), ui::IDCANCEL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(sendmail.Ran());

    calls = SendTestMail(page.get(), ui::IDOK);
    // One box from the cancelled try and two from this one, so calls[1] is the question and
    // calls[2] the outcome.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].message.text, "The test mail to \"ops@example.org\" will be sent. ");
    EXPECT_EQ(calls[1].Buttons(), ui::MB_OKCANCEL);
    EXPECT_EQ(calls[1].Icon(), ui::MB_ICONQUESTION);
    EXPECT_EQ(calls[2].message.text, "A test mail was sent.\r\nPlease check whether you can receive the mail. ");
    EXPECT_EQ(calls[2].Icon(), 0u);

    // With -i a line holding a single dot does not end the message, and -- ends the options, so an
    // address that starts with "-" cannot be read as one.
    EXPECT_EQ(sendmail.Arguments(), "-i\n--\nops@example.org\n");
    const std::string message = sendmail.Message();
    // The headers end at the first empty line; adding 2 keeps both newlines in this part, and the
    // body check below starts right after them.
    EXPECT_EQ(message.substr(0, message.find("\n\n") + 2),
              "To: ops@example.org\nSubject: Quennet Test Mail\nMIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n");
    EXPECT_EQ(message.substr(message.find("\n\n") + 2), "This is a test mail sent by Quennet.\n");
    EXPECT_TRUE(TakeNotices().empty());
}

// The boxes name the mail program that is missing, is there but cannot be run (with the system's reason) or
// cannot start; a refused mail shows the program's exit status.
TEST_F(TestMailTest, AMissingBrokenOrRefusingMailSystemIsReported) {
    StandInSendmail refusing(folder_.File("mail"), 75);
    // The interpreter named in the first line does not exist, so the file passes the check for
    // being executable and fails when it is started.
    platform::test::WriteFile(folder_.File("broken"), "#!/nonexistent/interpreter\n");
    // Without the execute permission this would be reported as "Permission denied", the case that
    // not-executable covers.
    std::filesystem::permissions(folder_.File("broken"), std::filesystem::perms::owner_all);
    platform::test::WriteFile(folder_.File("not-executable"), "#!/bin/sh\nexit 0\n");
    // Each row gives the program that the variable names and the full text of the box. The folder
    // and the file without execute permission both exist, so their texts carry the system's
    // reason, while a bare "sendmail" counts as not found. The last program does run, and its exit
    // status 75 appears as the error code.
    struct Case {
        std::string sendmail;
        std::string box;
    } cases[] = {
        {folder_.File("no-sendmail-here"),
         "Send mail error. The mail program is not found:\r\n" + folder_.File("no-sendmail-here")},
        {folder_.File("not-executable"), "Send mail error. The mail program " + folder_.File("not-executable") +
                                             " is there but cannot be run:\r\nPermission denied"},
        {folder_.File("mail"), "Send mail error. The mail program " + folder_.File("mail") +
                                   " is there but cannot be run:\r\nIs a directory"},
        {"sendmail", "Send mail error. The mail program is not found:\r\nsendmail"},
        {folder_.File("broken"),
         "Send mail error. The mail program " + folder_.File("broken") + " cannot be started; it may be broken."},
        {refusing.Path(), "Send mail error. (Error code = 75)"},
    };
    // One page serves all cases while the variable changes, so the mail program has to be looked
    // up at each sending, not once when the page is made.
    auto page = PageWithAddress("ops@example.org");
    for (const Case& c : cases) {
        ScopedEnv chosen(platform::kSendmailVariable, c.sendmail);
        const std::size_t before = prompts_.Calls().size();
        const std::vector<ui::PromptCall> calls = SendTestMail(page.get(), ui::IDOK);
        // The question comes first even when the mail program is missing; the failure is the
        // second box.
        ASSERT_EQ(calls.size(), before + 2) << c.sendmail;
        EXPECT_EQ(calls.back().message.text, c.box);
        EXPECT_EQ(calls.back().Icon(), 0u);
    }
}

TEST_F(TestMailTest, AnAddressEditedIntoTheFileByHandIsNeverMailedTo) {
    StandInSendmail sendmail(folder_.File("mail"));
    ScopedEnv chosen(platform::kSendmailVariable, sendmail.Path());
    // The address holds the control character 0x1B and enters through the file, past the check in
    // the address dialog.
    auto page = PageWithAddress("ops@example.org\x1b[8m");
    prompts_.AnswerMessage(ui::IDOK);
    ClickButton(page.get(), MailPage::IDC_SEND_TEST_MAIL);
    // One box in all: the refusal comes in place of the question, with the same text id as in the
    // dialog, and the mail program is not started.
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 61710);
    EXPECT_FALSE(sendmail.Ran());
}

// ---- Periodical mail ----

TEST_F(ConfigPagesTest, SendTimesAreSavedAndAnnouncedAfterEachChange) {
    auto page = Show<PeriodicalPage>();
    QTableWidget* list = List(page.get(), PeriodicalPage::IDC_LIST);
    // One column for the time and seven for the days.
    EXPECT_EQ(list->columnCount(), 8);
    EXPECT_FALSE(Enabled(page.get(), PeriodicalPage::IDC_EDIT));

    // A new time opens with every day and 00:00; no day at all is accepted.
    {
        auto script = OnModal<CSendMailScheduleDlg>([](CSendMailScheduleDlg& dialog) {
            for (const int id : CSendMailScheduleDlg::kDayIds) {
                EXPECT_TRUE(Checked(&dialog, id)) << id;
            }
            EXPECT_EQ(ComboText(&dialog, CSendMailScheduleDlg::IDC_HOUR), "00");
            EXPECT_EQ(ComboText(&dialog, CSendMailScheduleDlg::IDC_MINUTE), "00");
            ClickButton(&dialog, CSendMailScheduleDlg::IDC_SELECT_NONE);
            // The entries start at 00 and minutes go in steps of 15, so index 8 is "08" and index
            // 3 is "45".
            ui::FindControl<QComboBox>(&dialog, CSendMailScheduleDlg::IDC_HOUR)->setCurrentIndex(8);
            ui::FindControl<QComboBox>(&dialog, CSendMailScheduleDlg::IDC_MINUTE)->setCurrentIndex(3);
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page.get(), PeriodicalPage::IDC_ADD);
    }
    // A line holds hour, minute and a sum of day bits, here 0 because no day was left set.
    EXPECT_EQ(Read("MailSchedule.csv"), "8,45,0\r\n");
    EXPECT_EQ(Rows(list), std::vector<std::string>{"08:45|X|X|X|X|X|X|X"});
    // One change gives one notice. Taking the notices empties the list, so the next check sees
    // just the change that follows.
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});

    // A time written elsewhere with minute 50 opens on "45"; Edit replaces the row with what the dialog gives.
    Write("MailSchedule.csv", "8,45,0\r\n17,50,62\r\n");
    // The file was changed behind the page's back, so the page has to read it again before row 1
    // exists.
    page->ReloadList();
    ClickRow(list, 1);
    {
        auto script = OnModal<CSendMailScheduleDlg>([](CSendMailScheduleDlg& dialog) {
            EXPECT_EQ(ComboText(&dialog, CSendMailScheduleDlg::IDC_HOUR), "17");
            EXPECT_EQ(ComboText(&dialog, CSendMailScheduleDlg::IDC_MINUTE), "45");
            // 62 is 2 + 4 + 8 + 16 + 32: bit 0 is off and bits 1 to 5 are on. Setting the last day
            // below adds 64, which gives 126.
            EXPECT_FALSE(Checked(&dialog, CSendMailScheduleDlg::kDayIds[0]));
            EXPECT_TRUE(Checked(&dialog, CSendMailScheduleDlg::kDayIds[5]));
            ClickButton(&dialog, CSendMailScheduleDlg::kDayIds[6]);
            ClickButton(&dialog, ui::IDOK);
        });
        ClickButton(page.get(), PeriodicalPage::IDC_EDIT);
    }
    // The minute becomes 45 although nobody touched it, because the dialog returns the entry it
    // shows and not the 50 it was opened with.
    EXPECT_EQ(Read("MailSchedule.csv"), "8,45,0\r\n17,45,126\r\n");
    EXPECT_EQ(Rows(list)[1], "17:45|X|O|O|O|O|O|O");
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});
    EXPECT_FALSE(Enabled(page.get(), PeriodicalPage::IDC_EDIT)); // the reload leaves no row selected

    for (int left = 1; left >= 0; --left) {
        // Clicked anew in each round, since the reload after a change clears the selection. Row 0
        // is right both times because the remaining row moves up.
        ClickRow(list, 0);
        ClickButton(page.get(), PeriodicalPage::IDC_DELETE);
        EXPECT_EQ(list->rowCount(), left);
        EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED});
    }
    EXPECT_EQ(Read("MailSchedule.csv"), "");
    EXPECT_TRUE(prompts_.Calls().empty());
}

// A change that cannot be saved is reported, not announced, and stays on screen (the file keeps its old entries);
// the next save that succeeds writes it with the rest.
TEST_F(ConfigPagesTest, ASendTimeThatCannotBeSavedStaysOnScreenAndIsNotAnnounced) {
    const std::string stored = "8,0,62\r\n17,30,65\r\n";
    const std::string firstRow = "08:00|X|O|O|O|O|O|X";
    const std::string secondRow = "17:30|O|X|X|X|X|X|O";
    // shown is the list after the failed save and savedAfterNextAdd the file after one more,
    // successful add. Clicking Saturday's box clears bit 64: a new entry goes from 127 to 63, and
    // the edited one from 65 to 1. The last line of each file, 0,0,127, is the later add with the
    // dialog's own defaults.
    struct Case {
        const char* action;
        int button;
        std::vector<std::string> shown;
        std::string savedAfterNextAdd;
    } cases[] = {
        {"add",
         PeriodicalPage::IDC_ADD,
         {firstRow, secondRow, "00:00|O|O|O|O|O|O|X"},
         stored + "0,0,63\r\n0,0,127\r\n"},
        {"edit", PeriodicalPage::IDC_EDIT, {firstRow, "17:30|O|X|X|X|X|X|X"}, "8,0,62\r\n17,30,1\r\n0,0,127\r\n"},
        {"delete", PeriodicalPage::IDC_DELETE, {firstRow}, "8,0,62\r\n0,0,127\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the stored file, which the case before has changed, and the
        // new page reads it.
        Write("MailSchedule.csv", stored);
        auto page = Show<PeriodicalPage>();
        QTableWidget* list = List(page.get(), PeriodicalPage::IDC_LIST);
        const std::size_t before = prompts_.Calls().size();
        prompts_.AnswerMessage(ui::IDOK);
        {
            // The limit is 0 and not the size of the stored file, because a deletion makes the
            // content shorter and would fit within the old size.
            const stelltest::FileSizeLimit full(0);
            // The last argument is false for delete, whose button opens no dialog for the script
            // to work on.
            auto script = OnModal<CSendMailScheduleDlg>(
                [](CSendMailScheduleDlg& dialog) {
                    ClickButton(&dialog, CSendMailScheduleDlg::kDayIds[6]); // Saturday's box
                    ClickButton(&dialog, ui::IDOK);
                },
                c.button != PeriodicalPage::IDC_DELETE);
            if (c.button != PeriodicalPage::IDC_ADD) {
                // Edit and delete need a selected row, while add works without one.
                ClickRow(list, 1);
            }
            ClickButton(page.get(), c.button);
        }
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        ASSERT_EQ(calls.size(), before + 1) << c.action;
        EXPECT_EQ(calls.back().message.textId, 168) << c.action;
        EXPECT_EQ(calls.back().Icon(), ui::MB_ICONERROR) << c.action;
        EXPECT_TRUE(TakeNotices().empty()) << c.action;
        // The file still has both old entries while the list below shows the change, so the two
        // differ until a save succeeds.
        EXPECT_EQ(Read("MailSchedule.csv"), stored) << c.action;
        EXPECT_EQ(Rows(list), c.shown) << c.action;

        // Made after the size limit has ended, so this add can be saved. The change that failed
        // before has to be written along with it, and a single notice covers both.
        auto add = OnModal<CSendMailScheduleDlg>([](CSendMailScheduleDlg& dialog) { ClickButton(&dialog, ui::IDOK); });
        ClickButton(page.get(), PeriodicalPage::IDC_ADD);
        EXPECT_EQ(Read("MailSchedule.csv"), c.savedAfterNextAdd) << c.action;
        EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SCHEDULES_CHANGED}) << c.action;
    }
}

// ---- Monitoring ----

TEST_F(ConfigPagesTest, TheMonitoringPageShowsHLVCtrlIniOrItsDefaults) {
    // The box shows the largest choice that is not above the stored minutes: 45 gives 30 and 120
    // gives 2 hours. A value below the first choice, such as 5, shows 15, and 1500, above the last
    // one of 1440, shows nothing. With no file, monitoring is off and the interval is 1 hour.
    struct Case {
        const char* ini; // [Check] lines, nullptr for no file
        bool monitoring;
        std::string interval;
        bool messageBox;
    } cases[] = {
        {nullptr, false, "1 (Hour)", false},
        {"Monitoring=1\r\nInterval=15\r\nMessageBox=1\r\n", true, "15 (Min.)", true},
        {"Monitoring=1\r\nInterval=5\r\n", true, "15 (Min.)", false},
        {"Monitoring=1\r\nInterval=30\r\n", true, "30 (Min.)", false},
        {"Monitoring=1\r\nInterval=45\r\n", true, "30 (Min.)", false},
        {"Interval=120\r\n", false, "2 (Hour)", false},
        {"Interval=1440\r\n", false, "24 (Hour)", false},
        {"Interval=1500\r\n", false, "", false},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, which the case without a file depends on.
        std::filesystem::remove(DataFile("HLVCtrl.ini"));
        if (c.ini != nullptr) {
            Write("HLVCtrl.ini", std::string("[Check]\r\n") + c.ini);
        }
        auto page = Show<MonitoringPage>();
        const std::string what = c.ini != nullptr ? c.ini : "no file";
        EXPECT_EQ(Checked(page.get(), MonitoringPage::IDC_MONITORING), c.monitoring) << what;
        EXPECT_EQ(ComboText(page.get(), MonitoringPage::IDC_INTERVAL), c.interval) << what;
        // The interval and its label can be used just while monitoring is on, even though the
        // stored value is shown either way.
        EXPECT_EQ(Enabled(page.get(), MonitoringPage::IDC_INTERVAL), c.monitoring) << what;
        EXPECT_EQ(Enabled(page.get(), MonitoringPage::IDC_INTERVAL_LABEL), c.monitoring) << what;
        EXPECT_EQ(Checked(page.get(), MonitoringPage::IDC_MESSAGE_BOX), c.messageBox) << what;
        EXPECT_FALSE(ui::FindControlWidget(page.get(), MonitoringPage::IDC_LOG_ATTACH)->isVisible());
    }
    const auto page = Show<MonitoringPage>();
    auto* combo = ui::FindControl<QComboBox>(page.get(), MonitoringPage::IDC_INTERVAL);
    // 15 and 30 minutes, then 1 to 24 hours, make 2 + 24 = 26 entries. Index 2 is therefore the
    // first full hour, and index 25 carries 24 * 60 = 1440 as its data.
    ASSERT_EQ(combo->count(), 26);
    EXPECT_EQ(ui::ToStdString(combo->itemText(2)), "1 (Hour)");
    EXPECT_EQ(combo->itemData(25).toInt(), 1440);
}

// Runs the monitoring page inside a real sheet, because Apply, OK and Cancel belong to the sheet
// and reach the page through it.
class MonitoringSheetTest : public ConfigPagesTest {
protected:
    // Runs the sheet with every page, the monitoring page active, and action on it.
    int RunSheet(std::function<void(PropertySheet&, MonitoringPage&)> action, bool openMonitoring = true) {
        // The pages are declared before the sheet, so they outlive it: the sheet is destroyed
        // first when the function returns.
        CConfigMailPage mail;
        CConfigPeriodicalPage periodical;
        MonitoringPage monitoring;
        CConfigVersionPage version;
        PropertySheet sheet("Configuration", nullptr);
        for (PropertyPage* page : std::initializer_list<PropertyPage*>{&mail, &periodical, &monitoring, &version}) {
            sheet.AddPage(page);
        }
        auto script = OnModal<PropertySheet>([&](PropertySheet& shown) {
            if (openMonitoring) {
                // Making the page active is what counts as visiting it. Without this step, OK must
                // leave the page's settings as they are in the file.
                shown.SetActivePage(&monitoring);
            }
            action(shown, monitoring);
        });
        // Returns the button's id once the sheet closes, so action has to end by pressing OK or
        // Cancel.
        return sheet.DoModal();
    }
    std::string Check(const char* key) {
        // The default tells a key that is missing from the file apart from one that is there with
        // an empty value.
        return platform::ReadProfileString("Check", key, "<none>", DataFile("HLVCtrl.ini"));
    }
    static constexpr int kApply = 0x3021;
};

TEST_F(MonitoringSheetTest, ApplyAndOkWriteTheSettingsAndTellTheServerCancelWritesNothing) {
    // The Config section belongs to other settings and must come through the saves unchanged. An
    // interval of 45 is not among the choices, which lets the test see whether showing it as 30
    // alters it.
    Write("HLVCtrl.ini", "[Config]\r\nAuthority=2\r\n[Check]\r\nMonitoring=1\r\nInterval=45\r\nMessageBox=0\r\n");
    RunSheet([&](PropertySheet& sheet, MonitoringPage& page) {
        EXPECT_FALSE(Enabled(&sheet, kApply));
        // Clearing monitoring disables the interval but keeps it; Apply writes the old interval back.
        ClickButton(&page, MonitoringPage::IDC_MONITORING);
        EXPECT_FALSE(Enabled(&page, MonitoringPage::IDC_INTERVAL));
        EXPECT_TRUE(Enabled(&sheet, kApply));
        logontest::ClickButton(&sheet, kApply);
        EXPECT_EQ(Check("Monitoring"), "0");
        // The page keeps the stored number and not the entry on show, so applying another change
        // does not turn 45 into 30.
        EXPECT_EQ(Check("Interval"), "45");
        EXPECT_EQ(Check("MessageBox"), "0");
        // The key was not in the file; Apply writes it as well, although its box is hidden on the
        // page.
        EXPECT_EQ(Check("LogAttach"), "0");
        EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SETTINGS_CHANGED});
        // With the change saved, Apply goes off again until something else is changed.
        EXPECT_FALSE(Enabled(&sheet, kApply));

        // Choosing an entry sets the interval from it; OK applies.
        ClickButton(&page, MonitoringPage::IDC_MONITORING);
        auto* combo = ui::FindControl<QComboBox>(&page, MonitoringPage::IDC_INTERVAL);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down); // 30 minutes -> 1 hour
        QTest::keyClick(combo, Qt::Key_Down); // -> 2 hours
        ClickButton(&page, MonitoringPage::IDC_MESSAGE_BOX);
        logontest::ClickButton(&sheet, ui::IDOK);
    });
    EXPECT_EQ(Check("Monitoring"), "1");
    EXPECT_EQ(Check("Interval"), "120");
    EXPECT_EQ(Check("MessageBox"), "1");
    EXPECT_EQ(platform::ReadProfileString("Config", "Authority", "", DataFile("HLVCtrl.ini")), "2");
    // The notice from Apply was already taken above, so this single one comes from OK.
    EXPECT_EQ(TakeNotices(), std::vector<unsigned>{WM_SVR_SETTINGS_CHANGED});

    // Both later runs are compared with the whole text of the file, so even a rewrite that moved
    // or added a key would be noticed.
    const std::string before = Read("HLVCtrl.ini");
    EXPECT_EQ(RunSheet([](PropertySheet& sheet, MonitoringPage& page) {
                  ClickButton(&page, MonitoringPage::IDC_MONITORING);
                  logontest::ClickButton(&sheet, ui::IDCANCEL);
              }),
              ui::IDCANCEL);
    // OK without a visit to the monitoring page leaves its settings alone.
    RunSheet([](PropertySheet& sheet, MonitoringPage&) { logontest::ClickButton(&sheet, ui::IDOK); }, false);
    EXPECT_EQ(Read("HLVCtrl.ini"), before);
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(MonitoringSheetTest, ASettingsWriteThatFailsIsShownAndNotAnnounced) {
    // Neither MessageBox nor LogAttach is in the file, so saving the page's settings has to make
    // it longer.
    Write("HLVCtrl.ini", "[Check]\r\nMonitoring=1\r\nInterval=60\r\n");
    const std::string before = Read("HLVCtrl.ini");
    prompts_.AnswerMessage(ui::IDOK);
    RunSheet([&](PropertySheet& sheet, MonitoringPage& page) {
        ClickButton(&page, MonitoringPage::IDC_MESSAGE_BOX);
        {
            // A limit equal to the present size would still let the old content through but not
            // the longer new one. It ends before the sheet is closed.
            const stelltest::FileSizeLimit full(before.size());
            logontest::ClickButton(&sheet, ui::IDOK);
        }
        // The sheet stays open on the page, which still holds the change.
        EXPECT_TRUE(sheet.isVisible());
        // The failed page stays in front with Apply still on, so the operator can try again or
        // cancel.
        EXPECT_EQ(sheet.GetActivePage(), &page);
        EXPECT_TRUE(Enabled(&sheet, kApply));
        // OK did not close the sheet, and DoModal would go on waiting without this.
        logontest::ClickButton(&sheet, ui::IDCANCEL);
    });
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.text,
              "The monitoring settings cannot be saved.\r\n" + DataFile("HLVCtrl.ini"));
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(Read("HLVCtrl.ini"), before);
    EXPECT_TRUE(TakeNotices().empty());
}

// ---- Version ----

TEST_F(ConfigPagesTest, TheVersionPageShowsTheProgramsFileVersion) {
    std::string version;
    // The expected number is read by the program's own function, so the test holds for any
    // version; it stops here if none can be read.
    ASSERT_TRUE(GetModuleFileVersion(version));
    auto page = Show<CConfigVersionPage>();
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QLabel>(page.get(), CConfigVersionPage::IDC_VERSION)->text()),
              "Ver. " + version);
}

TEST_F(ConfigPagesTest, RendersThePages) {
    Write("EMailAddress.csv", "ops@example.org,1\r\nnight@example.org,3\r\n");
    Write("MailSchedule.csv", "8,0,62\r\n17,30,127\r\n");
    Write("HLVCtrl.ini", "[Check]\r\nMonitoring=1\r\nInterval=120\r\n");
    // Functions and not finished pages, so that each page is made after the files above are
    // written and is gone before the next one is shown in the same host.
    const std::pair<const char*, std::function<std::unique_ptr<PropertyPage>()>> pages[] = {
        {"mail-page", [this] { return Show<MailPage>(); }},
        {"periodical-page", [this] { return Show<PeriodicalPage>(); }},
        {"monitoring-page", [this] { return Show<MonitoringPage>(); }},
        {"version-page", [this] { return Show<CConfigVersionPage>(); }},
    };
    for (const auto& [name, show] : pages) {
        const std::unique_ptr<PropertyPage> page = show();
        const std::string png = ui::SaveWidgetPng(page.get(), folder_.File("png"), name);
        ASSERT_FALSE(png.empty()) << name;
        // With this variable set, its value is the start of the copies' names: "out" gives
        // "out-mail-page.png". The copy is needed to keep a picture, as the original lies in the
        // test's own folder, and pictures from an earlier run are replaced.
        if (const char* keep = std::getenv("STELL_CONFIG_PNG")) {
            std::filesystem::copy_file(png, std::string(keep) + "-" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

} // namespace
} // namespace scheduletest
