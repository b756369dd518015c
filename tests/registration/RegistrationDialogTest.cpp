// The registration dialog offscreen: every validation message with the caret held back, the name rebuilt from
// the connection, and monitors and groups added, edited and deleted with the stored tables read back.

#include "Stellwarden/registry/CMonitorPasswordDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/registration/RegistrationTestSupport.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <unistd.h>

namespace {

using Dlg = CMonitorAccountDlg;
using Strings = std::vector<std::string>;

class RegistrationDialog : public RegistrationTest {
protected:
    // Group Office (1); monitors [007] COM3 ID2 in Office, [012] COM1 and [020] 10.0.0.9 (LAN) in the root.
    void WriteSite() {
        WriteGroups(1, {GroupRow(1, "Office", 0)});
        TOLVEX_PANEL_DATA a = Monitor(7, "[007] COM3 ID2", 1);
        a.interfaceType = 0;
        a.comPort = 3;
        a.monitorId = 2;
        TOLVEX_PANEL_DATA b = Monitor(12, "[012] COM1", 0);
        b.interfaceType = 0;
        b.comPort = 1;
        b.monitorId = 0;
        TOLVEX_PANEL_DATA c = Monitor(20, "[020] 10.0.0.9", 0);
        c.interfaceType = 1;
        c.ipAddress = 0x0A000009u;
        c.monitorId = 0;
        c.dataPort = 10008;
        WritePanels({a, b, c});
    }
    // The dialog shown on its window, and the serial number typed into the panel of monitor [012] as the
    // operator types it.
    void TypeSerialOfMonitor12(const char* text) {
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        ASSERT_TRUE(MoveCaret(Item(12)));
        QLineEdit* serial = Edit(Dlg::IDC_SERIAL);
        pointer::Click(serial);
        QTest::keyClicks(serial, text);
    }
};

TEST_F(RegistrationDialog, EachValidationMessageHoldsTheCaret) {
    struct Case {
        const char* what;
        int item;
        bool group;
        int editId;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"empty group name", 1, true, Dlg::IDC_NAME, "", "Please enter group name."},
        {"empty monitor name", 12, false, Dlg::IDC_NAME, "", "Please enter monitor name."},
        {"LAN data port 80", 20, false, Dlg::IDC_DATA_PORT, "80", "Data Port is out of range."},
        {"LAN data port above 65535", 20, false, Dlg::IDC_DATA_PORT, "65536", "Data Port is out of range."},
        {"no data port", 20, false, Dlg::IDC_DATA_PORT, "", "Please enter an integer."},
        {"colon in a monitor name", 12, false, Dlg::IDC_NAME, "[012] A:B",
         "Cannot use characters \"\\/:*?\"<>|\" for monitor name."},
        {"same name as another monitor, other case", 12, false, Dlg::IDC_NAME, "[020] 10.0.0.9",
         "There is the same monitor name. Please enter another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSite();
        Open();
        ASSERT_TRUE(MoveCaret(Item(c.item, c.group)));
        TakeMessages();
        Type(c.editId, c.text);
        prompts_.AnswerMessage(ui::IDOK);
        EXPECT_FALSE(MoveCaret(dialog_->Tree()->GetRootItem()));
        EXPECT_EQ(TakeMessages(), Strings{c.message});
        // Close is refused the same way.
        prompts_.AnswerMessage(ui::IDOK);
        dialog_->reject();
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(TakeMessages(), Strings{c.message});
        dialog_.reset();
    }
    // Nothing of the refused edits was stored.
    EXPECT_STREQ("[012] COM1", StoredPanel(12).name);
    EXPECT_EQ(10008, StoredPanel(20).dataPort);
    EXPECT_STREQ("Office", StoredGroup(1).name);
}

TEST_F(RegistrationDialog, SerialPortOutOfRangeBecomesTheDefaultAndGroupNamesMayHoldAColon) {
    WriteSite();
    Open();
    ASSERT_TRUE(MoveCaret(Item(12)));
    Type(Dlg::IDC_DATA_PORT, "80");
    EXPECT_TRUE(MoveCaret(Item(1, true)));
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(10008, StoredPanel(12).dataPort);

    Type(Dlg::IDC_NAME, "Floor: 2");
    EXPECT_TRUE(MoveCaret(dialog_->Tree()->GetRootItem()));
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_STREQ("Floor: 2", StoredGroup(1).name);
}

TEST_F(RegistrationDialog, NameIsRebuiltFromTheConnection) {
    WriteSite();
    // The video wall page's snapshot of the table, whose line of the monitor is replaced as well.
    WriteBytes(DataFile("Panels.tmp"), ReadBytes(DataFile("Panels.csv")));
    Open();
    ASSERT_TRUE(MoveCaret(Item(7)));
    Click(Dlg::IDC_LAN);
    Edit(Dlg::IDC_IP_ADDRESS)->setText("10.0.0.5");
    Choose(Dlg::IDC_MONITOR_ID, "(No use)");
    dialog_->OnItemClick(Item(7), false);
    const TOLVEX_PANEL_DATA lan = StoredPanel(7);
    EXPECT_STREQ("[007] 10.0.0.5", lan.name);
    EXPECT_EQ(1, lan.interfaceType);
    EXPECT_EQ(0x0A000005u, lan.ipAddress);
    EXPECT_EQ(0, lan.monitorId);
    const std::string snapshot = ReadBytes(DataFile("Panels.tmp"));
    EXPECT_NE(std::string::npos, snapshot.find("[007] 10.0.0.5"));
    EXPECT_EQ(std::string::npos, snapshot.find("[007] COM3 ID2"));
    EXPECT_EQ("[007] 10.0.0.5", Edit(Dlg::IDC_NAME)->text().toStdString());

    ASSERT_TRUE(MoveCaret(Item(12)));
    Click(Dlg::IDC_DUMMY);
    dialog_->OnItemClick(Item(12), false);
    EXPECT_STREQ("[012] DUMMY COM1", StoredPanel(12).name);
    // The dummy flag is read back from the name.
    ASSERT_TRUE(MoveCaret(Item(20)));
    ASSERT_TRUE(MoveCaret(dialog_->Tree()->FindMonitorByName("[012] DUMMY COM1")));
    EXPECT_TRUE(Check(Dlg::IDC_DUMMY)->isChecked());
}

// A serial number typed alone is an edit like any other: whichever way the operator leaves the monitor (the
// pointer on another item, the arrow key in the tree, Close), it is stored and shown again in the next dialog.
TEST_F(RegistrationDialog, ASerialNumberTypedAloneIsStoredWhenTheMonitorIsLeft) {
    struct Case {
        const char* what;
        void (*leave)(CMonitorAccountDlg&, HTREEITEM other);
    };
    const Case cases[] = {
        {"pointer on another monitor",
         [](CMonitorAccountDlg& dialog, HTREEITEM other) {
             QWidget* viewport = dialog.Tree()->viewport();
             const QPoint at = dialog.Tree()->visualItemRect(other).center();
             pointer::Press(viewport, at);
             pointer::Release(viewport, at);
             EXPECT_EQ(other, dialog.Tree()->currentItem());
         }},
        {"arrow key in the tree",
         [](CMonitorAccountDlg& dialog, HTREEITEM) {
             HTREEITEM before = dialog.Tree()->currentItem();
             dialog.Tree()->setFocus();
             QTest::keyClick(dialog.Tree(), Qt::Key_Down);
             EXPECT_NE(before, dialog.Tree()->currentItem());
         }},
        {"Close",
         [](CMonitorAccountDlg& dialog, HTREEITEM) {
             pointer::Click(ui::FindControlWidget(&dialog, ui::IDCANCEL));
             EXPECT_FALSE(dialog.isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSite();
        ASSERT_NO_FATAL_FAILURE(TypeSerialOfMonitor12("SN-42"));
        c.leave(*dialog_, Item(20));
        EXPECT_TRUE(pointer::PointerFree());
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_STREQ("SN-42", StoredPanel(12).serialNo);
        EXPECT_STREQ("[012] COM1", StoredPanel(12).name);

        dialog_.reset();
        Open();
        ASSERT_TRUE(MoveCaret(Item(12)));
        EXPECT_EQ("SN-42", Edit(Dlg::IDC_SERIAL)->text().toStdString());
        dialog_.reset();
    }
}

TEST_F(RegistrationDialog, ModelListShowsUnlistedAndEmptyModels) {
    TOLVEX_PANEL_DATA odd = Monitor(1, "[001] COM1", 0, "QVR-0001");
    TOLVEX_PANEL_DATA none = Monitor(2, "[002] COM2", 0, "");
    none.comPort = 2;
    TOLVEX_PANEL_DATA pelmar = Monitor(3, "[003] COM3", 0, "PELMAR");
    pelmar.comPort = 3;
    WritePanels({odd, none, pelmar});
    WriteGroups(0, {});
    Open();
    ASSERT_TRUE(MoveCaret(Item(1)));
    EXPECT_EQ("QVR-0001", Combo(Dlg::IDC_MODEL)->currentText().toStdString());
    EXPECT_EQ(Combo(Dlg::IDC_MODEL)->count() - 1, Combo(Dlg::IDC_MODEL)->currentIndex());
    ASSERT_TRUE(MoveCaret(Item(3)));
    EXPECT_EQ("QXB-4471", Combo(Dlg::IDC_MODEL)->currentText().toStdString());
    EXPECT_TRUE(Shown(Dlg::IDC_POWER_ON));
    ASSERT_TRUE(MoveCaret(Item(2)));
    EXPECT_EQ("QVR-5501", Combo(Dlg::IDC_MODEL)->currentText().toStdString());
    EXPECT_FALSE(Shown(Dlg::IDC_POWER_ON));
    // Store-as-you-go takes the first entry as its model; "QXB-4471" is stored as the brand word.
    Click(Dlg::IDC_DUMMY);
    dialog_->OnItemClick(Item(2), false);
    EXPECT_STREQ("QVR-5501", StoredPanel(2).modelName);
    ASSERT_TRUE(MoveCaret(Item(3)));
    Click(Dlg::IDC_DUMMY);
    dialog_->OnItemClick(Item(3), false);
    EXPECT_STREQ("PELMAR", StoredPanel(3).modelName);
}

TEST_F(RegistrationDialog, MonitorsAndGroupsAreAddedEditedAndDeleted) {
    WriteSite();
    Open();
    // A group inside Office, named by the tree.
    ASSERT_TRUE(MoveCaret(Item(1, true)));
    Click(Dlg::IDC_ADD_GROUP);
    std::vector<TOLVEX_GROUP_DATA> groups = StoredGroups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_STREQ("New Group", groups[1].name);
    EXPECT_EQ(1, groups[1].parentGroup);
    const int newGroup = groups[1].number;

    // Its name edited, kept when the caret leaves.
    ASSERT_TRUE(MoveCaret(Item(newGroup, true)));
    EXPECT_FALSE(Edit(Dlg::IDC_NAME)->isReadOnly());
    Type(Dlg::IDC_NAME, "Desk");
    ASSERT_TRUE(MoveCaret(Item(1, true)));
    EXPECT_STREQ("Desk", StoredGroup(newGroup).name);

    // A monitor added into the new group, then given a LAN connection with a log-in.
    ASSERT_TRUE(MoveCaret(Item(newGroup, true)));
    Click(Dlg::IDC_ADD_MONITOR);
    EXPECT_TRUE(TakeMessages().empty());
    ASSERT_EQ(4u, StoredPanels().size());
    const TOLVEX_PANEL_DATA added = StoredPanels().back();
    EXPECT_EQ(21, added.number);
    EXPECT_EQ(newGroup, added.parentGroup);
    EXPECT_EQ(1, added.comPort);
    EXPECT_STREQ("QVR-5501", added.modelName);
    ASSERT_EQ(dialog_->Tree()->GetCaretItem(), Item(21));

    Click(Dlg::IDC_LAN);
    Edit(Dlg::IDC_IP_ADDRESS)->setText("127.0.0.8");
    Type(Dlg::IDC_DATA_PORT, "7142");
    Type(Dlg::IDC_SERIAL, "SN-77");
    auto script = logontest::OnModal<CMonitorPasswordDlg>([](CMonitorPasswordDlg& password) {
        logontest::TypeText(&password, CMonitorPasswordDlg::IDC_USER_NAME, "admin");
        logontest::TypeText(&password, CMonitorPasswordDlg::IDC_PASSWORD, "s3cret");
        password.accept();
    });
    Click(Dlg::IDC_PASSWORD);
    EXPECT_TRUE(script->Ran());
    ASSERT_TRUE(MoveCaret(Item(12)));
    const TOLVEX_PANEL_DATA lan = StoredPanel(21);
    EXPECT_EQ(1, lan.interfaceType);
    EXPECT_EQ(7142, lan.dataPort);
    EXPECT_STREQ("SN-77", lan.serialNo);
    EXPECT_STREQ("admin", lan.userName);
    EXPECT_STREQ("s3cret", lan.password);
    // The password is kept in its stored form only, never in the clear in the table.
    EXPECT_EQ(std::string::npos, ReadBytes(DataFile("Panels.csv")).find("s3cret"));

    // The monitor deleted (asked first), then Office with everything in it.
    ASSERT_TRUE(MoveCaret(Item(12)));
    prompts_.AnswerMessage(ui::IDOK);
    Click(Dlg::IDC_DELETE);
    EXPECT_EQ(-1, StoredPanel(12).number);
    ASSERT_TRUE(MoveCaret(Item(1, true)));
    prompts_.AnswerMessage(ui::IDOK);
    Click(Dlg::IDC_DELETE);
    EXPECT_TRUE(StoredGroups().empty());
    ASSERT_EQ(1u, StoredPanels().size());
    EXPECT_EQ(20, StoredPanels()[0].number);
}

// "Add Monitor" pressed and released on the dialog's window: the last free number is taken without a word; with
// 999 monitors registered nothing is added and the operator is told so. Either way the serial number just typed
// for the caret's monitor is stored first.
TEST_F(RegistrationDialog, AddMonitorIntoAFullRegistrySaysSoAndKeepsWhatWasTyped) {
    struct Case {
        int registered;
        Strings boxes;
        int caretAfter;       // the monitor the caret is on afterwards
        const char* lastName; // of monitor [999]
    } const cases[] = {
        {998, {}, 999, "[999]"},
        {999, {"No more than 999 monitors can be registered: no monitor was added."}, 12, "[999] COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        RegisterNumberedMonitors(c.registered);
        ASSERT_NO_FATAL_FAILURE(TypeSerialOfMonitor12("SN-12"));
        if (!c.boxes.empty()) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        pointer::Click(ui::FindControlWidget(dialog_.get(), Dlg::IDC_ADD_MONITOR));
        EXPECT_TRUE(pointer::PointerFree());
        EXPECT_EQ(TakeMessages(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONEXCLAMATION);
        }
        const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
        ASSERT_EQ(999u, stored.size());
        EXPECT_STREQ(c.lastName, StoredPanel(999).name);
        EXPECT_STREQ("SN-12", StoredPanel(12).serialNo);
        EXPECT_EQ(Item(c.caretAfter), dialog_->Tree()->GetCaretItem());
        dialog_.reset();
    }
}

TEST_F(RegistrationDialog, NoGroupIsAddedInsideAWall) {
    WriteWallStructure();
    Open();
    const size_t before = StoredGroups().size();
    ASSERT_TRUE(MoveCaret(Item(3)));
    EXPECT_FALSE(ui::FindControlWidget(dialog_.get(), Dlg::IDC_ADD_GROUP)->isEnabled());
    EXPECT_FALSE(ui::FindControlWidget(dialog_.get(), Dlg::IDC_DELETE)->isEnabled());
    dialog_->OnAddGroup();
    EXPECT_EQ(before, StoredGroups().size());
}

// "Import..." of a file whose monitors the model list cannot take (the list is missing) is refused with its
// reason; the registration, its tables and the tree stay as they were.
TEST_F(RegistrationDialog, AnImportThatWouldKeepNoMonitorIsRefused) {
    WriteSite();
    Open();
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    const std::string groups = ReadBytes(DataFile("Groups.csv"));
    const std::string file = folder_.File("site.mrf");
    WriteBytes(file, "MonitorAccountSetting,2\r\n"
                     "Monitor,1,0,[001] COM2,,QVR-5501,1,2,38400,0,true,false,0,0,0,10008,,,true,,,0,0,0,-1,-1,-1,0,"
                     "0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0\r\n");
    ASSERT_EQ(0, ::unlink(folder_.File("ModelName.txt").c_str()));
    prompts_.AnswerMessage(ui::IDYES).AnswerOpenFile(file).AnswerMessage(ui::IDOK);
    TakeMessages();
    Click(Dlg::IDC_IMPORT);
    const Strings boxes = TakeMessages();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("The model list " + folder_.File("ModelName.txt") +
                  " cannot be read or lists no model, so no monitor of this file can be registered.\r\n"
                  "Nothing was imported.",
              boxes[1]);
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(groups, ReadBytes(DataFile("Groups.csv")));
    EXPECT_NE(nullptr, Item(7));
    EXPECT_NE(nullptr, Item(12));
    EXPECT_NE(nullptr, Item(20));
}

// A stored LAN log-in is shown whole and OK stores it unchanged, up to the longest the monitor record keeps (19
// bytes); nothing longer can be entered, and Clear empties both fields.
TEST_F(RegistrationDialog, AStoredLogInIsShownWholeAndOkKeepsItUnchanged) {
    const std::string longest(19, 'x');
    const std::string cases[] = {"pw1234", "longer-than-8", longest, "p\xC3\xA4ssw\xC3\xB6rd-\xC3\xBC-\xC3\x9F!"};
    for (const std::string& login : cases) {
        SCOPED_TRACE(login);
        TOLVEX_PANEL_DATA lan = Monitor(20, "[020] 10.0.0.9", 0);
        lan.interfaceType = 1;
        lan.ipAddress = 0x0A000009u;
        ASSERT_LT(login.size(), sizeof lan.password);
        std::strcpy(lan.userName, login.c_str());
        std::strcpy(lan.password, login.c_str());
        WritePanels({lan, Monitor(21, "[021] COM1", 0)});
        WriteGroups(0, {});
        Open();
        ASSERT_TRUE(MoveCaret(Item(20)));
        std::string shownUser;
        std::string shownPassword;
        auto script = logontest::OnModal<CMonitorPasswordDlg>([&](CMonitorPasswordDlg& password) {
            shownUser =
                ui::ToStdString(ui::FindControl<QLineEdit>(&password, CMonitorPasswordDlg::IDC_USER_NAME)->text());
            shownPassword =
                ui::ToStdString(ui::FindControl<QLineEdit>(&password, CMonitorPasswordDlg::IDC_PASSWORD)->text());
            logontest::ClickButton(&password, ui::IDOK);
        });
        Click(Dlg::IDC_PASSWORD);
        ASSERT_TRUE(script->Ran());
        EXPECT_EQ(login, shownUser);
        EXPECT_EQ(login, shownPassword);
        ASSERT_TRUE(MoveCaret(Item(21)));
        EXPECT_EQ(login, StoredPanel(20).userName);
        EXPECT_EQ(login, StoredPanel(20).password);
    }

    CMonitorPasswordDlg password("admin", "old");
    auto* user = ui::FindControl<QLineEdit>(&password, CMonitorPasswordDlg::IDC_USER_NAME);
    auto* secret = ui::FindControl<QLineEdit>(&password, CMonitorPasswordDlg::IDC_PASSWORD);
    EXPECT_EQ(QLineEdit::Password, secret->echoMode());
    logontest::ClickButton(&password, CMonitorPasswordDlg::IDC_CLEAR);
    EXPECT_TRUE(user->text().isEmpty());
    EXPECT_TRUE(secret->text().isEmpty());
    logontest::TypeText(&password, CMonitorPasswordDlg::IDC_USER_NAME, "operator-with-a-long-name");
    // Ten two-byte letters: the tenth would make 20 bytes.
    logontest::TypeText(&password, CMonitorPasswordDlg::IDC_PASSWORD,
                        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    password.accept();
    EXPECT_EQ("operator-with-a-lon", password.UserName());
    EXPECT_EQ("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", password.Password());
}

} // namespace
