// The communication error box offscreen: its message for each failure, monitor kind and CommandName.csv line,
// and the result of each button and key.

#include "Stellwarden/dispatch/CErrorMessageBox.h"
#include "platform/paths.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each line tests one reading rule: CRLF and plain LF ends both work, a third field is ignored, a
// line without a name counts as no name, and of two POWR lines the first wins, giving "Power" and
// not "Second".
constexpr const char* kNames = "POWR,Power\r\nVOLM,Volume,extra\nMUTE\nPOWR,Second\n";

// The name, address and port reappear word for word in the expected texts below, so changing one
// here means changing those too.
PANEL_DATA LanMonitor() {
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.name = "[001] Hall";
    monitor.interfaceType = 1;
    monitor.ipAddress = dispatchtest::Ipv4("10.0.0.9");
    monitor.dataPort = 10010;
    return monitor;
}

// The serial counterpart: interface type 0 with port 3, which the messages show as "COM3".
PANEL_DATA SerialMonitor() {
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.name = "[002] Desk";
    monitor.interfaceType = 0;
    monitor.comPort = 3;
    return monitor;
}

// Reads the composed message without showing the box, so no event loop is needed. The text still
// has its CRLF line ends here, unlike the text read back from the edit control.
std::string MessageOf(bool openFailure, int code, const PANEL_DATA& monitor, const char* command) {
    CErrorMessageBox box;
    box.SetErrorInfo(openFailure, code, &monitor, true, command);
    return box.Message();
}

struct TextCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* label;
    bool lan;
    bool openFailure;
    int code;
    // May be null, as in the OpenSerial case, where the message has no command line.
    const char* command;
    std::string expected;
};

// ABCD is not listed in kNames, so these heads begin directly with the monitor and have no "Fail
// to set" line before them. They are std::string objects so that a case can append its own literal
// with +.
const std::string kLanHead = "Monitor Name : [001] Hall\r\nCommand : ABCD0001\r\n";
const std::string kComHead = "Monitor Name : [002] Desk\r\nCommand : ABCD0001\r\n";
const std::string kErr = "\r\nThe monitor returns error.\r\nThe setting value may be out of range or condition, or the "
                         "control cannot be executed on this condition.\r\n\r\nPlease check below :\r\n";

class ErrorMessageText : public ::testing::TestWithParam<TextCase> {
protected:
    // Built anew for each case and removed after it, so every case reads the same name list and
    // leaves no setting behind for other tests.
    dispatchtest::CommandNameFixture names{kNames};
};

TEST_P(ErrorMessageText, Message) {
    const TextCase& c = GetParam();
    // The monitor is a temporary that lives until the end of this full expression, which covers
    // the whole time the box holds its address.
    const std::string message = MessageOf(c.openFailure, c.code, c.lan ? LanMonitor() : SerialMonitor(), c.command);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // For code 9 the expected text ends at "Please check below :"; for the other codes the whole
    // message must match.
    if (c.code == 9)
        EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message; // the check list follows
    else
        EXPECT_EQ(message, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorMessageText,
    ::testing::Values(
        TextCase{"OpenLan", true, true, 7, "POWR0001",
                 "Monitor Name : [001] Hall\r\n\r\nSkarnwell Server or another module may be accessing 10.0.0.9.\r\n"
                 "Please retry after a little wait.\r\n"},
        TextCase{"OpenSerial", false, true, 8, nullptr,
                 "Monitor Name : [002] Desk\r\n\r\nSkarnwell Server or another module may use COM3 Port.\r\n"
                 "Please retry after a little wait.\r\n"},
        TextCase{"QueryNamedLan", true, false, 7, "POWR????",
                 "Fail to get Power.\r\n\r\nMonitor Name : [001] Hall\r\nCommand : POWR????\r\n\r\nAnother "
                 "application may be accessing.\r\nOtherwise IP address (10.0.0.9) or data port (10010) may be "
                 "wrong.\r\n"},
        TextCase{"SetNamedSerial", false, false, 7, "POWR0001",
                 "Fail to set Power.\r\n\r\nMonitor Name : [002] Desk\r\nCommand : POWR0001\r\n\r\nAnother "
                 "application may be using COM3.\r\nOtherwise COM Port setting may be wrong.\r\n"},
        TextCase{"ExtraFieldsIgnored", false, false, 12, "VOLM0001",
                 "Fail to set Volume.\r\n\r\nMonitor Name : [002] Desk\r\nCommand : VOLM0001\r\n\r\nCannot login the "
                 "monitor.\r\nUser name or password may be wrong.\r\n"},
        TextCase{"LineWithoutName", true, false, 10, "MUTE0001",
                 "Monitor Name : [001] Hall\r\nCommand : MUTE0001\r\n\r\nThe monitor's control is locked.\r\nPlease "
                 "unlock.\r\n"},
        TextCase{"NotListed", true, false, 13, "ABCD0001",
                 kLanHead + "\r\nCannot access to the monitor.\r\nPlease check this PC's IP address is permitted to "
                            "access.\r\n"},
        TextCase{"TimeoutLan", true, false, 8, "ABCD0001",
                 kLanHead + "\r\nTimeout!\r\nPlease check the monitor's IP address is 10.0.0.9 and its data port is "
                            "10010.\r\nWhere the monitor has the RS-232C/LAN Command setting, please select "
                            "NORMAL.\r\n"},
        TextCase{"TimeoutSerial", false, false, 8, "ABCD0001",
                 kComHead + "\r\nTimeout!\r\nPlease check whether RS-232C cable is connected to COM3 and the "
                            "monitor.\r\nPlease check the cable's wire connection (straight/cross), also.\r\n"},
        TextCase{"ErrLan", true, false, 9, "ABCD0001", kLanHead + kErr},
        TextCase{"ErrSerial", false, false, 9, "ABCD0001", kComHead + kErr},
        TextCase{"UnselectedLan", true, false, 14, "ABCD0001",
                 kLanHead + "\r\nThe monitor's interface is not LAN.\r\nPlease switch to use LAN.\r\n"},
        TextCase{"UnselectedSerial", false, false, 14, "ABCD0001",
                 kComHead + "\r\nThe monitor's interface is not RS-232C.\r\nPlease switch to use RS-232C.\r\n"},
        TextCase{"OtherLan", true, false, 11, "ABCD0001",
                 kLanHead + "\r\nError detected.\r\nPlease check IP address 10.0.0.9 is set in the monitor, and not "
                            "set in others.\r\nPlease check data port is 10010, also."},
        TextCase{"OtherSerial", false, false, 1, "ABCD0001",
                 kComHead + "\r\nError detected.\r\nPlease check whether RS-232C cable is connected to COM3 and the "
                            "monitor.\r\nPlease check the cable's wire connection (straight/cross), also.\r\n"},
        TextCase{"FourLettersAreASetting", true, false, 10, "POWR",
                 "Fail to set Power.\r\n\r\nMonitor Name : [001] Hall\r\nCommand : POWR\r\n\r\nThe monitor's control "
                 "is locked.\r\nPlease unlock.\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ErrorMessageBoxText, OutsideTextIsShownAsItStands) {
    // The comma splits this line into the key "%s%d" and the name "%n%s". With the monitor's name
    // and the command also full of printf conversions, any of them used as a format string would
    // change the text or crash.
    dispatchtest::CommandNameFixture names{"%s%d,%n%s\n"};
    PANEL_DATA monitor = LanMonitor();
    monitor.name = "[003] %s%d%n";
    EXPECT_EQ(MessageOf(false, 10, monitor, "%s%d????"),
              "Fail to get %n%s.\r\n\r\nMonitor Name : [003] %s%d%n\r\nCommand : %s%d????\r\n\r\nThe monitor's control "
              "is locked.\r\nPlease unlock.\r\n");
}

TEST(ErrorMessageBoxText, MissingCommandNameFileLeavesTheNameOut) {
    CErrorMessageBox::SetCommandNameFile("/nonexistent/CommandName.csv");
    // A message that starts with the monitor line shows that an unreadable list only drops the
    // "Fail to set" line; the rest is still composed.
    EXPECT_EQ(MessageOf(false, 10, LanMonitor(), "POWR0001").rfind("Monitor Name : [001] Hall\r\n", 0), 0u);
    // The path is a setting of the class, not of one box, so it would carry over into later tests
    // if it were not cleared.
    CErrorMessageBox::SetCommandNameFile({});
}

TEST(ErrorMessageBoxText, ShippedCommandNamesBesideTheProgram) {
    // Clears the setting first, because the test is about the default path in the program's
    // folder.
    CErrorMessageBox::SetCommandNameFile({});
    const std::string path = CErrorMessageBox::CommandNameFile();
    EXPECT_EQ(path, platform::PathAppend(platform::GetProgramFolder(), "CommandName.csv"));
    EXPECT_EQ(LookUpCommandName(path, "POWR0001"), "Power");
    EXPECT_EQ(LookUpCommandName(path, "VOLM????"), "Volume");
    EXPECT_EQ(LookUpCommandName(path, "QQQQ0001"), "");
}

// The box run modally; act works on it once it shows.
int RunBox(bool allowSkipMonitor, const std::function<void(CErrorMessageBox&)>& act) {
    CErrorMessageBox box;
    // A named local, since the box is given its address and needs it until the modal loop has
    // ended.
    const PANEL_DATA monitor = LanMonitor();
    box.SetErrorInfo(false, 9, &monitor, allowSkipMonitor, "VOLM0001");
    // Queued before DoModal blocks, so it fires from the box's own event loop. The captures by
    // reference hold because DoModal returns before this function's locals go.
    QTimer::singleShot(0, &box, [&] {
        act(box);
        // An action that fails to close the box would leave DoModal waiting forever, so the box is
        // closed here and the test fails instead of hanging.
        if (box.isVisible()) {
            ADD_FAILURE() << "the box is still open";
            box.done(-1);
        }
    });
    return box.DoModal();
}

void Click(CErrorMessageBox& box, int id) {
    QTest::mouseClick(ui::FindControl<QPushButton>(&box, id), Qt::LeftButton);
}

TEST(ErrorMessageBox, ShowsTheMessageWithoutSkipCommand) {
    RunBox(true, [](CErrorMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Communication Error");
        auto* edit = ui::FindControl<QPlainTextEdit>(&box, CErrorMessageBox::kMessageId);
        // Returns from the lambda only. RunBox then finds the box still open and closes it.
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        // The edit control gives its text back with plain LF line ends, so the CRLF of the
        // composed message is not expected here.
        EXPECT_EQ(edit->toPlainText().toStdString().rfind(
                      "Fail to set Volume.\n\nMonitor Name : [001] Hall\nCommand : VOLM0001\n\n", 0),
                  0u);
        // The button exists but is hidden; its result can still be reached with Enter, as the
        // answer cases show.
        EXPECT_FALSE(ui::FindControl<QPushButton>(&box, CErrorMessageBox::kSkipCommandId)->isVisible());
        EXPECT_TRUE(ui::FindControl<QPushButton>(&box, CErrorMessageBox::kSkipMonitorId)->isEnabled());
        EXPECT_TRUE(ui::FindControl<QPushButton>(&box, CErrorMessageBox::kRetryCommandId)->isEnabled());
        box.done(CErrorMessageBox::kAbort);
    });
}

struct AnswerCase {
    const char* label;
    bool allowSkipMonitor;
    std::function<void(CErrorMessageBox&)> act;
    // The value DoModal must return once act has closed the box.
    int expected;
};

class ErrorMessageBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ErrorMessageBoxAnswers, Result) {
    EXPECT_EQ(RunBox(GetParam().allowSkipMonitor, GetParam().act), GetParam().expected);
}

// Enter gives the skip-command result from the message or the dialog itself. Esc and closing the
// window both give the skip-monitor result, and Esc does so even when allowSkipMonitor is false
// and the button is greyed.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ErrorMessageBoxAnswers,
    ::testing::Values(
        AnswerCase{"Retry", true, [](CErrorMessageBox& b) { Click(b, CErrorMessageBox::kRetryCommandId); },
                   CErrorMessageBox::kRetryCommand},
        AnswerCase{"EnterInTheMessage", true,
                   [](CErrorMessageBox& b) {
                       QTest::keyClick(ui::FindControl<QWidget>(&b, CErrorMessageBox::kMessageId), Qt::Key_Return);
                   },
                   CErrorMessageBox::kSkipCommand},
        AnswerCase{"EnterOnTheDialog", false, [](CErrorMessageBox& b) { QTest::keyClick(&b, Qt::Key_Enter); },
                   CErrorMessageBox::kSkipCommand},
        AnswerCase{"EnterOnAFocusedButton", true,
                   [](CErrorMessageBox& b) {
                       auto* abort = ui::FindControl<QPushButton>(&b, CErrorMessageBox::kAbortId);
                       // With the focus on Abort, Enter presses that button, so the result is
                       // kAbort and not the kSkipCommand that Enter gives elsewhere.
                       abort->setFocus();
                       QTest::keyClick(abort, Qt::Key_Return);
                   },
                   CErrorMessageBox::kAbort},
        AnswerCase{"SkipMonitor", true, [](CErrorMessageBox& b) { Click(b, CErrorMessageBox::kSkipMonitorId); },
                   CErrorMessageBox::kSkipMonitor},
        AnswerCase{"EscWithoutSkipMonitor", false, [](CErrorMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); },
                   CErrorMessageBox::kSkipMonitor},
        AnswerCase{"CloseBox", true, [](CErrorMessageBox& b) { b.close(); }, CErrorMessageBox::kSkipMonitor},
        AnswerCase{"Abort", false, [](CErrorMessageBox& b) { Click(b, CErrorMessageBox::kAbortId); },
                   CErrorMessageBox::kAbort}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ErrorMessageBox, SkipMonitorGreyedForOneMonitor) {
    const int result = RunBox(false, [](CErrorMessageBox& box) {
        auto* skip = ui::FindControl<QPushButton>(&box, CErrorMessageBox::kSkipMonitorId);
        EXPECT_FALSE(skip->isEnabled());
        // Clicking the disabled button must leave the box open. The retry click then ends the
        // loop, and the retry result confirms that the first click set no answer.
        QTest::mouseClick(skip, Qt::LeftButton);
        EXPECT_TRUE(box.isVisible()) << "a greyed button answers nothing";
        Click(box, CErrorMessageBox::kRetryCommandId);
    });
    EXPECT_EQ(result, CErrorMessageBox::kRetryCommand);
}

} // namespace
