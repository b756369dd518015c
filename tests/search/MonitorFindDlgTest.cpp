// The "Select interface" dialog offscreen: its lists, which fields each interface enables, the stored search port
// and the refusal of a port outside 1-65535.

#include "Stellwarden/registry/CMonitorFindDlg.h"
#include "platform/profile.h"
#include "tests/search/SearchTestSupport.h"
#include "ui/control_id.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Owns the helpers that each dialog test below needs, on top of the per-test data folder and
// prompt recorder it inherits.
class MonitorFindDlgTest : public SearchTest {
protected:
    template <class T> T* Control(CMonitorFindDlg& dialog, int id) {
        // A missing control is recorded with its id and null is still returned, because gtest's
        // ASSERT_ macros only compile in functions returning void.
        T* control = ui::FindControl<T>(&dialog, id);
        EXPECT_NE(nullptr, control) << id;
        return control;
    }
    // Labels are found by their exact visible text, so a changed caption gives null here; the
    // caller asserts on that before using the pointer.
    static QLabel* Label(CMonitorFindDlg& dialog, const char* text) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == QLatin1String(text)) {
                return label;
            }
        }
        return nullptr;
    }
    // Reads the ini file itself rather than asking the dialog; "absent" comes back when no port
    // was ever written, which no real port value can equal.
    std::string StoredPort() { return platform::ReadProfileString("Config", "SearchPort", "absent", ConfigIni()); }
    // Runs the dialog modally; act runs once it is shown.
    int RunModal(CMonitorFindDlg& dialog, const std::function<void()>& act) {
        // The zero timer is queued first and fires from the event loop inside DoModal. So act has
        // to end the dialog itself, by OK or Cancel, or DoModal does not return.
        QTimer::singleShot(0, &dialog, act);
        return dialog.DoModal();
    }

    // Neither number matches its row in the interface list (COM3 is row 2, COM14 row 3), so mixing
    // up row and port number shows.
    std::vector<int> ports_{3, 14};
};

TEST_F(MonitorFindDlgTest, ListsAndTheFieldsEachInterfaceEnables) {
    CMonitorFindDlg dialog(ports_);
    // Called directly, this fills the controls without a modal loop, so they can be inspected from
    // plain test code.
    dialog.OnInitDialog();
    auto* interfaces = Control<QComboBox>(dialog, CMonitorFindDlg::IDC_INTERFACE);
    auto* bauds = Control<QComboBox>(dialog, CMonitorFindDlg::IDC_BAUD_RATE);
    auto* port = Control<QLineEdit>(dialog, CMonitorFindDlg::IDC_SEARCH_PORT);
    ASSERT_EQ(4, interfaces->count());
    const QStringList texts = {"(All)", "LAN", "COM3", "COM14"};
    // The item data carries the meaning, not the row: -1 for everything, 0 for the LAN, otherwise
    // the COM number.
    const QList<int> data = {-1, 0, 3, 14};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i], interfaces->itemText(i));
        EXPECT_EQ(data[i], interfaces->itemData(i).toInt());
    }
    EXPECT_EQ(0, interfaces->currentIndex());
    ASSERT_EQ(3, bauds->count());
    EXPECT_EQ("9600 bps", bauds->itemText(0));
    EXPECT_EQ("38400 bps", bauds->currentText());
    // Nothing has been stored in this test, so this is the default port.
    EXPECT_EQ("5006", port->text());
    EXPECT_FALSE(Control<QCheckBox>(dialog, CMonitorFindDlg::IDC_DAISY_CHAIN)->isChecked());

    QLabel* portLabel = Label(dialog, "Search Port :");
    QLabel* baudLabel = Label(dialog, "Baud Rate :");
    ASSERT_TRUE(portLabel && baudLabel);
    struct Case {
        int index;
        bool portEnabled;
        bool baudEnabled;
    };
    // Row 0 comes again after a LAN and a COM row, so the test also covers switching a disabled
    // field back on: row 2 turns the port off, row 0 must enable it again.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, true, true}, Case{3, false, true}}) {
        interfaces->setCurrentIndex(c.index);
        EXPECT_EQ(c.portEnabled, port->isEnabled()) << c.index;
        EXPECT_EQ(c.portEnabled, portLabel->isEnabled()) << c.index;
        EXPECT_EQ(c.baudEnabled, bauds->isEnabled()) << c.index;
        EXPECT_EQ(c.baudEnabled, baudLabel->isEnabled()) << c.index;
    }
}

TEST_F(MonitorFindDlgTest, OkGivesTheChoiceAndStoresThePort) {
    // Stored before the dialog exists, so the edit must show 6001 instead of the default.
    platform::WriteProfileString("Config", "SearchPort", "6001", ConfigIni());
    CMonitorFindDlg dialog(ports_);
    const int result = RunModal(dialog, [&] {
        auto* port = Control<QLineEdit>(dialog, CMonitorFindDlg::IDC_SEARCH_PORT);
        EXPECT_EQ("6001", port->text());
        // Row 3 is COM14, so GetInterface must give 14 and not 3; speed row 1 is 19200.
        Control<QComboBox>(dialog, CMonitorFindDlg::IDC_INTERFACE)->setCurrentIndex(3);
        Control<QComboBox>(dialog, CMonitorFindDlg::IDC_BAUD_RATE)->setCurrentIndex(1);
        Control<QCheckBox>(dialog, CMonitorFindDlg::IDC_DAISY_CHAIN)->setChecked(true);
        port->setText("7002");
        Control<QPushButton>(dialog, ui::IDOK)->click();
    });
    EXPECT_EQ(ui::IDOK, result);
    // The dialog object outlives its modal run, so the choices are read after it has closed.
    EXPECT_EQ(14, dialog.GetInterface());
    EXPECT_EQ(19200, dialog.GetBaudRate());
    EXPECT_TRUE(dialog.GetDaisyChain());
    EXPECT_EQ(7002, dialog.GetSearchPort());
    EXPECT_EQ("7002", StoredPort());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(MonitorFindDlgTest, PortOutsideTheRangeIsRefusedAndNotStored) {
    // One below the range, one above it, a number too large for 32 bits, and no number at all.
    for (const char* text : {"0", "65536", "99999999999", ""}) {
        CMonitorFindDlg dialog(ports_);
        // The answer is prepared up front because the refusal message appears during the click on
        // OK, while RunModal is still running.
        prompts_.AnswerMessage(ui::IDOK);
        bool stillOpen = false;
        const int result = RunModal(dialog, [&] {
            auto* port = Control<QLineEdit>(dialog, CMonitorFindDlg::IDC_SEARCH_PORT);
            port->setText(text);
            Control<QPushButton>(dialog, ui::IDOK)->click();
            // click() runs its handlers before returning, so visibility here already reflects the
            // refusal.
            stillOpen = dialog.isVisible();
            // An offscreen window may not be the active one, and then no widget in it has focus;
            // the focus is only demanded when the window is active.
            EXPECT_TRUE(port->hasFocus() || !dialog.isActiveWindow()) << text;
            // A refused OK leaves the modal loop running, so Cancel is what ends it.
            Control<QPushButton>(dialog, ui::IDCANCEL)->click();
        });
        EXPECT_TRUE(stillOpen) << text;
        EXPECT_EQ(ui::IDCANCEL, result) << text;
        EXPECT_EQ("absent", StoredPort()) << text;
    }
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    // One message per refused text, collected over all four dialogs.
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("Please enter an integer between 1 and 65535.", calls[0].message.text);
    EXPECT_EQ(ui::MB_ICONEXCLAMATION, calls[0].Icon());

    // The edit takes digits only.
    CMonitorFindDlg dialog(ports_);
    dialog.OnInitDialog();
    auto* port = Control<QLineEdit>(dialog, CMonitorFindDlg::IDC_SEARCH_PORT);
    port->clear();
    // insert() puts each piece through the edit's own input check, as typing would: "1" and "2"
    // stay, the minus, letter and space are dropped.
    for (const char* typed : {"1", "-", "2", "a", " "}) {
        port->insert(typed);
    }
    EXPECT_EQ("12", port->text());
}

// A search port that cannot be stored is reported with the file's name. The LAN search reads the port back from
// the file, so with the LAN chosen the dialog stays open; for a COM port the port does not matter and it closes.
TEST_F(MonitorFindDlgTest, APortThatCannotBeStoredIsReported) {
    platform::WriteProfileString("Config", "SearchPort", "6001", ConfigIni());
    // With mode 0400 the file can still be read but not opened for writing by an ordinary user, so
    // saving fails while StoredPort() keeps working.
    ASSERT_EQ(0, ::chmod(ConfigIni().c_str(), 0400));
    struct Case {
        int index; // (All), LAN, COM3, COM14
        bool staysOpen;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CMonitorFindDlg dialog(ports_);
        // The recorder keeps its calls across the rounds, so each round counts from here and
        // expects exactly one more.
        const std::size_t before = prompts_.Calls().size();
        prompts_.AnswerMessage(ui::IDOK);
        bool stillOpen = false;
        const int result = RunModal(dialog, [&] {
            Control<QComboBox>(dialog, CMonitorFindDlg::IDC_INTERFACE)->setCurrentIndex(c.index);
            Control<QLineEdit>(dialog, CMonitorFindDlg::IDC_SEARCH_PORT)->setText("7002");
            QTest::mouseClick(Control<QPushButton>(dialog, ui::IDOK), Qt::LeftButton);
            stillOpen = dialog.isVisible();
            // For COM3 the OK click has already closed the dialog; Cancel is needed only where it
            // stayed open.
            if (stillOpen) {
                QTest::mouseClick(Control<QPushButton>(dialog, ui::IDCANCEL), Qt::LeftButton);
            }
        });
        EXPECT_EQ(c.staysOpen, stillOpen);
        EXPECT_EQ(c.staysOpen ? ui::IDCANCEL : ui::IDOK, result);
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        ASSERT_EQ(before + 1, calls.size());
        EXPECT_EQ("The search port cannot be saved.\r\n" + ConfigIni(), calls.back().message.text);
        EXPECT_EQ(ui::MB_ICONERROR, calls.back().Icon());
        // The failed save must leave the earlier value intact, even when the dialog closed with
        // OK.
        EXPECT_EQ("6001", StoredPort());
    }
}

} // namespace
