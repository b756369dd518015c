// Connection Setting offscreen: a fixture Zelvarin.ini loaded, fields changed through the controls, OK pressed and
// the file compared; the defaults without a file; the speed list from baudrate.lst; the list searches; Cancel;
// the [LAN]/[COM] timing keys that start from [Common]; and the dialog run through LINWA_ConnectionSettingDlg.
#include "Linnowar/CConnectionSettingDlg.h"
#include "Linnowar/Linnowar.h"
#include "link/common/LinkSettings.h"
#include "tests/platform/test_support.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Dlg = CConnectionSettingDlg;
using platform::test::ReadFile;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;
using ::testing::ElementsAre;

// Numbered from 1 without a gap, so the whole list loads. 9600 comes first, which makes it the
// speed the tests expect whenever the stored one matches no entry.
constexpr char kThreeSpeeds[] = "[BAUDRATE]\r\nBPS_1=9600\r\nBPS_2=19200\r\nBPS_3=38400\r\n";

// The keys of an INI text as "[Section] Key=Value", in file order.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end still counts: it runs to the end of the text, and start
        // then passes text.size() and ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The carriage return is dropped here, so expected entries can be written without it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The section keeps its brackets and is put before each key that follows: "[COM]" and then
        // "BaudRate=9600" give "[COM] BaudRate=9600". Comment lines are skipped even when they
        // hold an equals sign.
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (line.find('=') != std::string::npos && line.front() != ';')
            keys.push_back(section + " " + line);
        start = end + 1;
    }
    return keys;
}

// Each test gets a fresh fixture and so its own folder and files. A test writes its files first,
// then calls Open, works the controls by id, and reads the file back after OK or Cancel.
class ConnectionSetting : public ::testing::Test {
protected:
    std::string IniPath() const { return folder_.File("Zelvarin.ini"); }
    void WriteIni(const std::string& text) const { WriteFile(IniPath(), text); }
    void WriteSpeeds(const std::string& text) const { WriteFile(folder_.File("baudrate.lst"), text); }

    // A dialog over the test's file, opened as OnInitDialog leaves it.
    std::unique_ptr<Dlg> Open() {
        // The INI file and the speed list must be written before this call, since the controls are
        // already filled when it returns. The dialog is shown without a modal loop, so the test
        // keeps control and can click on it directly.
        auto dialog = std::make_unique<Dlg>();
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    template <class T> static T* Control(Dlg& dialog, int id) {
        T* control = ui::FindControl<T>(&dialog, id);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer. The id in the message tells which control was
        // not found.
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // A mouse click near the left end, where a radio button has its circle.
    static void Click(Dlg& dialog, int id) {
        // QAbstractButton covers both the radio buttons and the OK and Cancel buttons. The point
        // is given because the default, the middle of the widget, can lie beyond the text of a
        // wide radio button, where a click does nothing.
        QAbstractButton* button = Control<QAbstractButton>(dialog, id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    static void Type(Dlg& dialog, int id, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(dialog, id);
        // The old text is removed and the new one typed key by key, so that the field's own input
        // checks see every character. QLineEdit::setText would put the text in without asking a
        // validator.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static QStringList Items(Dlg& dialog, int id) {
        QStringList items;
        QComboBox* list = Control<QComboBox>(dialog, id);
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // An empty string is what a list without a selection gives; the tests for a missing speed list
    // depend on that.
    static QString Selected(Dlg& dialog, int id) { return Control<QComboBox>(dialog, id)->currentText(); }
    static void Choose(Dlg& dialog, int id, const QString& text) {
        QComboBox* list = Control<QComboBox>(dialog, id);
        // findText wants the exact text here. If it is absent the result is -1, which clears the
        // selection, so a misspelt entry shows up later as an empty value and not as a failure on
        // this line.
        list->setCurrentIndex(list->findText(text));
    }
    // Which of the six inputs are enabled, in the order serial box, port, speed, LAN box, host, TCP port.
    static std::vector<bool> Enabled(Dlg& dialog) {
        // Qt also reports a widget as disabled when one of its parents is, so these flags give the
        // state the user meets, whether a control was disabled itself or through its box.
        std::vector<bool> enabled;
        for (int id : {Dlg::IDC_SERIAL_GROUP, Dlg::IDC_PORT, Dlg::IDC_BAUD_RATE, Dlg::IDC_LAN_GROUP, Dlg::IDC_HOST,
                       Dlg::IDC_TCP_PORT})
            enabled.push_back(Control<QWidget>(dialog, id)->isEnabled());
        return enabled;
    }

    // Must stay above iniEnv_, whose initializer asks it for the path. Members are destroyed in
    // reverse order, so the environment guard goes before the folder does.
    TempDir folder_;
    // Points the code under test at the fixture's INI file. No variable is set for baudrate.lst;
    // the tests count on its being found in the same folder.
    ScopedEnv iniEnv_{"STELL_ZELVARIN_INI", folder_.File("Zelvarin.ini")};
};

TEST_F(ConnectionSetting, EditsTheFixtureAndWritesEveryKeyInOrder) {
    WriteSpeeds(kThreeSpeeds);
    // The file mixes keys the dialog edits with things it must carry through untouched: a comment,
    // the [Log] section, a Broadcast address that is not the default, and the first and last of
    // the numbered keys. The sections are also not in the order in which a new file gets them.
    WriteIni("; link settings\r\n"
             "[ConnectionSetting]\r\n"
             "UsePort=0\r\n"
             "PortName=COM2\r\n"
             "IP_Addr=10.0.0.5\r\n"
             "Lan_Port=10010\r\n"
             "SpecialCmdAtStart_1=POWR0001\r\n"
             "ReplyAtEnd_10=OK\r\n"
             "[Common]\r\n"
             "Timeout=5\r\n"
             "Retry=2\r\n"
             "[LAN]\r\n"
             "OpenTimeout=30\r\n"
             "Broadcast=127.0.0.1\r\n"
             "[Log]\r\n"
             "MaxSize=1\r\n"
             "[COM]\r\n"
             "BaudRate=19200\r\n");
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Connection Setting");
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::IDC_SERIAL)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(*dialog, Dlg::IDC_TCPIP)->isChecked());
    EXPECT_THAT(Enabled(*dialog), ElementsAre(true, true, true, false, false, false));
    // The port list is fixed, COM1 to COM256, and does not depend on which ports the machine has.
    EXPECT_EQ(Items(*dialog, Dlg::IDC_PORT).size(), 256);
    EXPECT_EQ(Items(*dialog, Dlg::IDC_PORT).front(), "COM1");
    EXPECT_EQ(Items(*dialog, Dlg::IDC_PORT).back(), "COM256");
    EXPECT_EQ(Selected(*dialog, Dlg::IDC_PORT), "COM2") << "not COM20";
    EXPECT_EQ(Items(*dialog, Dlg::IDC_BAUD_RATE), QStringList({"9600", "19200", "38400"}));
    EXPECT_EQ(Selected(*dialog, Dlg::IDC_BAUD_RATE), "19200");
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::IDC_HOST)->text(), "10.0.0.5");
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::IDC_TCP_PORT)->text(), "10010");

    Click(*dialog, Dlg::IDC_TCPIP);
    // Choosing TCP/IP swaps the two groups of three; the loop below checks that the captions are
    // not greyed along with the inputs.
    EXPECT_THAT(Enabled(*dialog), ElementsAre(false, false, false, true, true, true));
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_TRUE(label->isEnabled()) << label->text().toStdString();
    Type(*dialog, Dlg::IDC_HOST, "172.16.3.4");
    // One above the highest TCP port number, 65535. The field takes it and the file receives it as
    // typed, so this pins down that no range check happens on the way.
    Type(*dialog, Dlg::IDC_TCP_PORT, "65536");
    // Both serial lists are disabled by now. Setting the index from code still works, and the
    // expected text shows that OK stores the values of the disabled group as well.
    Choose(*dialog, Dlg::IDC_PORT, "COM12");
    Choose(*dialog, Dlg::IDC_BAUD_RATE, "38400");
    Click(*dialog, ui::IDOK);
    EXPECT_EQ(dialog->result(), ui::IDOK);
    EXPECT_FALSE(dialog->isVisible());

    // Keys already in the file are changed where they stand, which is why this part has the order
    // of the fixture.
    std::string expected = "; link settings\r\n"
                           "[ConnectionSetting]\r\n"
                           "UsePort=1\r\n"
                           "PortName=COM12\r\n"
                           "IP_Addr=172.16.3.4\r\n"
                           "Lan_Port=65536\r\n"
                           "SpecialCmdAtStart_1=POWR0001\r\n"
                           "ReplyAtEnd_10=OK\r\n";
    // The numbered keys the file lacked follow in their order, as empty values.
    for (int n = 1; n <= 10; ++n) {
        // Ten numbers with four words make 40 keys. The two the fixture has are left out here
        // because they kept their place and value above, so 38 empty ones follow.
        for (const char* word : {"SpecialCmdAtStart", "ReplyAtStart", "SpecialCmdAtEnd", "ReplyAtEnd"}) {
            const std::string key = std::string(word) + "_" + std::to_string(n);
            if (key != "SpecialCmdAtStart_1" && key != "ReplyAtEnd_10")
                expected += key + "=\r\n";
        }
    }
    // Missing keys go to the end of their section, before the next header. [LAN] and [COM] take
    // Retry=2 and Timeout=5 from [Common] and not the defaults 3 and 10. The 30 for OpenTimeout
    // belongs to [LAN] alone: [Common] had none, so it and [COM] get 60.
    expected += "[Common]\r\n"
                "Timeout=5\r\n"
                "Retry=2\r\n"
                "WaitTimeout=20\r\n"
                "OpenTimeout=60\r\n"
                "[LAN]\r\n"
                "OpenTimeout=30\r\n"
                "Broadcast=127.0.0.1\r\n"
                "Retry=2\r\n"
                "Timeout=5\r\n"
                "WaitTimeout=20\r\n"
                "FindTimeout=1\r\n"
                "FindRetry=3\r\n"
                "LoginTimeout=1\r\n"
                "LogoutTimeout=1\r\n"
                "TLMode=0\r\n"
                "[Log]\r\n"
                "MaxSize=1\r\n"
                "[COM]\r\n"
                "BaudRate=38400\r\n"
                "Retry=2\r\n"
                "Timeout=5\r\n"
                "WaitTimeout=20\r\n"
                "OpenTimeout=60\r\n";
    // The whole text is compared, so a lost comment, a changed line end or a moved section fails
    // as well as a wrong value.
    EXPECT_EQ(ReadFile(IniPath()), expected);
}

TEST_F(ConnectionSetting, WithoutAFileShowsTheDefaultsAndOkWritesAllKeys) {
    WriteSpeeds(kThreeSpeeds);
    auto dialog = Open();
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::IDC_SERIAL)->isChecked());
    EXPECT_EQ(Selected(*dialog, Dlg::IDC_PORT), "COM1");
    EXPECT_EQ(Selected(*dialog, Dlg::IDC_BAUD_RATE), "9600");
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::IDC_HOST)->text(), "192.168.0.10");
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::IDC_TCP_PORT)->text(), "10008");
    // Opening the dialog must not create the file; it may appear only after the OK below.
    EXPECT_FALSE(platform::test::Exists(IniPath()));
    Click(*dialog, ui::IDOK);

    std::vector<std::string> expected = {"[ConnectionSetting] UsePort=0", "[ConnectionSetting] PortName=COM1",
                                         "[ConnectionSetting] IP_Addr=192.168.0.10",
                                         "[ConnectionSetting] Lan_Port=10008"};
    for (int n = 1; n <= 10; ++n) {
        for (const char* word : {"SpecialCmdAtStart", "ReplyAtStart", "SpecialCmdAtEnd", "ReplyAtEnd"})
            expected.push_back("[ConnectionSetting] " + std::string(word) + "_" + std::to_string(n) + "=");
    }
    // The three sections share the same four timing keys, here with the defaults because there is
    // no [Common] to start from. [LAN] then adds six more, and the speed follows last in [COM].
    for (const char* section : {"[Common] ", "[LAN] ", "[COM] "}) {
        for (const char* key : {"Retry=3", "Timeout=10", "WaitTimeout=20", "OpenTimeout=60"})
            expected.push_back(std::string(section) + key);
        if (std::string(section) == "[LAN] ") {
            for (const char* key : {"FindTimeout=1", "FindRetry=3", "Broadcast=255.255.255.255", "LoginTimeout=1",
                                    "LogoutTimeout=1", "TLMode=0"})
                expected.push_back(std::string("[LAN] ") + key);
        }
    }
    expected.push_back("[COM] BaudRate=9600");
    // 4 connection keys, 40 numbered ones, 3 times 4 timing keys, 6 for [LAN] and 1 speed make 63.
    // This guards the expected list itself against a slip in the loops.
    EXPECT_EQ(expected.size(), 63u);
    EXPECT_EQ(Keys(ReadFile(IniPath())), expected);
}

TEST_F(ConnectionSetting, OkWithoutChangeKeepsWhatTheLinksUse) {
    WriteSpeeds(kThreeSpeeds);
    // [LAN] and [COM] have no timing keys of their own: the links take [Common]'s.
    WriteIni("[Common]\r\nTimeout=2\r\nRetry=5\r\nWaitTimeout=7\r\nOpenTimeout=9\r\n"
             "[LAN]\r\nTimeout=4\r\nLoginTimeout=3\r\n[COM]\r\nBaudRate=38400\r\n");
    // Taken before the dialog opens, because OK writes explicit values into [LAN] and [COM] and
    // the links no longer fall back to [Common] afterwards. What they end up using must be the
    // same.
    const LinkSettings lanBefore = ReadLinkSettings(LinkKind::Lan, IniPath());
    const LinkSettings comBefore = ReadLinkSettings(LinkKind::Com, IniPath());
    auto dialog = Open();
    Click(*dialog, ui::IDOK);
    for (auto [kind, before] : {std::pair{LinkKind::Lan, lanBefore}, std::pair{LinkKind::Com, comBefore}}) {
        const LinkSettings after = ReadLinkSettings(kind, IniPath());
        EXPECT_EQ(after.timeout, before.timeout);
        EXPECT_EQ(after.retry, before.retry);
        EXPECT_EQ(after.waitTimeout, before.waitTimeout);
        EXPECT_EQ(after.openTimeout, before.openTimeout);
        EXPECT_EQ(after.loginTimeout, before.loginTimeout);
        EXPECT_EQ(after.baudRate, before.baudRate);
    }
    // Fixed numbers back up the comparison, which would also pass if both readings were wrong
    // alike. Retry 5 comes from [Common], since [COM] has none; the timeout 4 is the one in [LAN],
    // which wins over the 2 in [Common].
    EXPECT_EQ(ReadLinkSettings(LinkKind::Com, IniPath()).retry, 5);
    EXPECT_EQ(ReadLinkSettings(LinkKind::Lan, IniPath()).timeout, 4);
}

TEST_F(ConnectionSetting, WithoutSpeedsTheFileKeepsItsSpeed) {
    // In the second text the list already ends at BPS_1, which has no value, so the 9600 after it
    // is not offered. nullptr stands for no file at all. The type is spelled out because literals
    // and nullptr do not deduce to one element type.
    for (const char* list : std::initializer_list<const char*>{"", "[BAUDRATE]\r\nBPS_1=\r\nBPS_2=9600\r\n", nullptr}) {
        SCOPED_TRACE(list ? list : "no baudrate.lst");
        if (list)
            WriteSpeeds(list);
        else
            std::filesystem::remove(folder_.File("baudrate.lst"));
        // Written anew in each round, as the OK of the round before has changed the file.
        WriteIni("[COM]\r\nBaudRate=19200\r\n");
        auto dialog = Open();
        EXPECT_TRUE(Items(*dialog, Dlg::IDC_BAUD_RATE).isEmpty());
        EXPECT_EQ(Selected(*dialog, Dlg::IDC_BAUD_RATE), "");
        Click(*dialog, ui::IDOK);
        // With nothing selected the speed reads as empty text; OK must leave the stored 19200 and
        // not replace it with that.
        EXPECT_THAT(Keys(ReadFile(IniPath())), ::testing::Contains("[COM] BaudRate=19200"));
    }
    // Without a file either, the default speed is written.
    std::filesystem::remove(IniPath());
    // The last round removed baudrate.lst, so at this point neither file exists.
    auto dialog = Open();
    Click(*dialog, ui::IDOK);
    EXPECT_THAT(Keys(ReadFile(IniPath())), ::testing::Contains("[COM] BaudRate=9600"));
}

TEST_F(ConnectionSetting, SpeedListEndsAtTheFirstMissingKey) {
    // BPS_4 is left out on purpose: reading stops there, and the 38400 under BPS_5 does not reach
    // the list.
    WriteSpeeds("[BAUDRATE]\r\nBPS_1=9600\r\nBPS_2=19200\r\nBPS_3=115200\r\nBPS_5=38400\r\n");
    auto dialog = Open();
    EXPECT_EQ(Items(*dialog, Dlg::IDC_BAUD_RATE), QStringList({"9600", "19200", "115200"}));
}

TEST_F(ConnectionSetting, ListsSelectTheFirstEntryBeginningWithTheText) {
    WriteSpeeds(kThreeSpeeds);
    struct Case {
        const char* portName;
        const char* baudRate;
        const char* port;
        const char* speed;
    };
    // COM0 and 4800 match no entry, so the first one is selected. "com12" shows that case is
    // ignored, and "384" that a beginning is enough. COM25 stands before COM250 in the list and
    // wins; "1" passes over 9600 and takes 19200.
    for (const Case& c : {Case{"COM0", "4800", "COM1", "9600"}, Case{"com12", "384", "COM12", "38400"},
                          Case{"COM25", "1", "COM25", "19200"}, Case{"", "", "COM1", "9600"}}) {
        SCOPED_TRACE(c.portName);
        WriteIni(std::string("[ConnectionSetting]\r\nPortName=") + c.portName + "\r\n[COM]\r\nBaudRate=" + c.baudRate +
                 "\r\n");
        auto dialog = Open();
        EXPECT_EQ(Selected(*dialog, Dlg::IDC_PORT), c.port);
        EXPECT_EQ(Selected(*dialog, Dlg::IDC_BAUD_RATE), c.speed);
    }
}

TEST_F(ConnectionSetting, AnyNonZeroUsePortIsLanAndWrittenAsOne) {
    WriteSpeeds(kThreeSpeeds);
    // Neither 0 nor 1, to show that the value is tested for being non-zero. OK writes the state of
    // the radio buttons, so the 7 does not come back.
    WriteIni("[ConnectionSetting]\r\nUsePort=7\r\n");
    auto dialog = Open();
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::IDC_TCPIP)->isChecked());
    EXPECT_THAT(Enabled(*dialog), ElementsAre(false, false, false, true, true, true));
    Click(*dialog, Dlg::IDC_SERIAL);
    EXPECT_THAT(Enabled(*dialog), ElementsAre(true, true, true, false, false, false));
    Click(*dialog, Dlg::IDC_TCPIP);
    Click(*dialog, ui::IDOK);
    EXPECT_THAT(Keys(ReadFile(IniPath())), ::testing::Contains("[ConnectionSetting] UsePort=1"));
}

TEST_F(ConnectionSetting, CancelLeavesTheFileAlone) {
    WriteSpeeds(kThreeSpeeds);
    const std::string original = "[ConnectionSetting]\r\nUsePort=0\r\nPortName=COM3\r\n";
    WriteIni(original);
    auto dialog = Open();
    Click(*dialog, Dlg::IDC_TCPIP);
    Type(*dialog, Dlg::IDC_TCP_PORT, "1");
    Click(*dialog, ui::IDCANCEL);
    EXPECT_EQ(dialog->result(), ui::IDCANCEL);
    EXPECT_EQ(ReadFile(IniPath()), original);

    // Second half: with no file to begin with, Cancel must not leave one behind.
    std::filesystem::remove(IniPath());
    auto second = Open();
    Click(*second, ui::IDCANCEL);
    EXPECT_FALSE(platform::test::Exists(IniPath()));
}

TEST_F(ConnectionSetting, HostFieldTakesOnlyAnAddress) {
    auto dialog = Open();
    // The host field is disabled while serial is chosen, and a disabled field would not take the
    // keys.
    Click(*dialog, Dlg::IDC_TCPIP);
    Type(*dialog, Dlg::IDC_HOST, "10.2x.300.4.5");
    // Typing stands at "10.2" when x is refused. The next characters give "10.2.30", the second 0
    // would make 300 and is refused, ".4" follows, the dot after it would be a fourth, and the 5
    // joins the 4 to make 45.
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::IDC_HOST)->text(), "10.2.30.45") << "x, 300 and a fourth dot refused";
}

// Runs action on the Connection Setting dialog once it shows modally; fails (and closes it) if it never does.
void OnModalDialog(std::function<void(Dlg&)> action, bool& ran) {
    // On the heap and without a parent, because this function returns before the dialog opens. The
    // timer deletes itself on both ways out of the callback.
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    // ran is captured by reference, so the caller's variable must live until the modal call has
    // returned.
    QObject::connect(timer, &QTimer::timeout, [timer, polls, action = std::move(action), &ran] {
        // The modal dialog runs its own event loop, in which this timer goes on firing; that is
        // how code gets to run while the caller is blocked. The cast gives null for no modal
        // widget as well as for one of another type.
        if (auto* dialog = dynamic_cast<Dlg*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since the action may process events and the callback
            // would then start a second time. deleteLater is used because the timer is still
            // sending its signal, and the running action is stored in its connection.
            timer->stop();
            timer->deleteLater();
            ran = true;
            action(*dialog);
            // An action that forgets OK or Cancel would leave the modal call waiting for good, so
            // the failure is recorded and the dialog closed here.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                dialog->reject();
            }
        } else if (++*polls > 500) {
            // After about five seconds, 500 polls of 10 ms, the polling ends. ran stays false, and
            // the caller's check of it reports the failure.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST_F(ConnectionSetting, ExportRunsTheDialogWithTheOwnerAsParent) {
    WriteSpeeds(kThreeSpeeds);
    // Two widgets, so the parent check can tell the owner given at initialization from the one
    // passed with the call.
    QWidget owner;
    QWidget other;
    EXPECT_EQ(LINWA_Initialize(&owner), 1);
    bool ran = false;
    // Has to be set up before the export is called, because that call does not return until the
    // dialog is closed.
    OnModalDialog(
        [&](Dlg& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &owner);
            Choose(dialog, Dlg::IDC_PORT, "COM4");
            Click(dialog, ui::IDOK);
        },
        ran);
    // A null owner falls back to the widget given to LINWA_Initialize.
    EXPECT_EQ(LINWA_ConnectionSettingDlg(nullptr), 1);
    EXPECT_TRUE(ran);
    EXPECT_THAT(Keys(ReadFile(IniPath())), ::testing::Contains("[ConnectionSetting] PortName=COM4"));

    ran = false;
    OnModalDialog(
        [&](Dlg& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &other);
            // The second dialog is a new one, so COM4 here must have come from the file the first
            // run wrote.
            EXPECT_EQ(Selected(dialog, Dlg::IDC_PORT), "COM4");
            Choose(dialog, Dlg::IDC_PORT, "COM9");
            Click(dialog, ui::IDCANCEL);
        },
        ran);
    // The result is 1 after Cancel too, so it does not tell whether settings were saved; the file
    // check below does.
    EXPECT_EQ(LINWA_ConnectionSettingDlg(&other), 1);
    EXPECT_TRUE(ran);
    EXPECT_THAT(Keys(ReadFile(IniPath())), ::testing::Contains("[ConnectionSetting] PortName=COM4"));
    // The library keeps the owner beyond this test, while the widget is a local variable. Clearing
    // it keeps later tests from meeting a pointer to a destroyed widget.
    LINWA_Initialize(nullptr);
}

} // namespace
