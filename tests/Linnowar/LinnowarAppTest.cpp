// The library's own steps over a recording dispatcher: which open it chooses and with what, the check, the
// commands and queries with their texts and traces, every result code's box, and the refusals.
#include "Linnowar/CLinnowarApp.h"
#include "Linnowar/WideText.h"
#include "RecordingDispatcher.h"
#include "platform/message_sink.h"
#include "tests/platform/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using linnowartest::DispatcherAnswer;
using linnowartest::DispatcherCall;
using linnowartest::RecordingDispatcher;
using platform::test::TempDir;
using platform::test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// Speed codes as they stand in the flags word of an open: the code is in the top byte and the
// monitor id in the lowest. Id 3 at 115200 is 3 | 7 << 24, or 0x07000003.
constexpr std::uint32_t kSpeed9600 = 4u << 24;
constexpr std::uint32_t kSpeed19200 = 5u << 24;
constexpr std::uint32_t kSpeed38400 = 6u << 24;
constexpr std::uint32_t kSpeed115200 = 7u << 24;

// The address holds its first number in the highest byte: 0x0A000005 is 10.0.0.5. User name,
// password and MAC address are left for the test to set, since they change what the open is given.
std::unique_ptr<PANEL_DATA> LanMonitor(std::uint32_t address, int port, int id) {
    auto monitor = std::make_unique<PANEL_DATA>(kPanelKindMonitor);
    monitor->interfaceType = 1;
    monitor->ipAddress = address;
    monitor->dataPort = port;
    monitor->monitorId = id;
    return monitor;
}

std::unique_ptr<PANEL_DATA> ComMonitor(int comPort, int baudRate, int id) {
    auto monitor = std::make_unique<PANEL_DATA>(kPanelKindMonitor);
    // 0 selects serial, but the app treats only 1 as LAN; one of the table's cases uses 2 and
    // still gets a COM port.
    monitor->interfaceType = 0;
    monitor->comPort = comPort;
    monitor->baudRate = baudRate;
    monitor->monitorId = id;
    return monitor;
}

// Each test has its own app over a dispatcher that records calls and plays back queued answers, so
// no port is opened. Tests read the result from three places: the return value, the dispatcher's
// calls and the recorded boxes.
class LinnowarApp : public ::testing::Test {
protected:
    void SetCommunicateNP(int value) {
        // Replaces the whole file. The app already exists by then, which works because the setting
        // is read at each connect and not at construction.
        WriteFile(envIni_, "[Communication]\r\nCommunicateNP=" + std::to_string(value) + "\r\n");
    }

    // Connects to the monitor (the check answered with code 0) and forgets the calls and boxes so far.
    void Connect(PANEL_DATA& monitor) {
        PanelDataArray list{&monitor};
        // ASSERT leaves only this helper when it fails, not the test that called it. The failure
        // is recorded all the same.
        ASSERT_TRUE(app_.ConnectMonitor(&list));
        // The open and the check are dropped, so a test can count its own calls from index 0.
        dispatcher_.calls.clear();
        boxes_.Clear();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const platform::MessageRequest& request : boxes_.Requests())
            texts.push_back(request.text);
        return texts;
    }

    TempDir folder_;
    std::string envIni_ = folder_.File("HLVCtrlEnv.ini");
    // Must stand above app_, which uses it by reference. Members are destroyed in reverse order,
    // and the app closes an open connection from its destructor, so the dispatcher has to be there
    // until after that.
    RecordingDispatcher dispatcher_;
    CLinnowarApp app_{dispatcher_, envIni_};
    platform::MessageRecorder boxes_;
    // Only its address is used: the app passes the owner on to the box, and the tests compare the
    // pointer.
    int owner_ = 0; // stands for the owner window
};

// Which open a connect chooses and what it passes, for both kinds of interface and both NP settings.
struct OpenCase {
    const char* name;
    // A function and not a monitor, because ValuesIn copies the cases and a unique_ptr cannot be
    // copied. Each run builds a monitor of its own.
    std::function<std::unique_ptr<PANEL_DATA>()> monitor;
    int communicateNP;
    DispatcherCall expected;
};

// GoogleTest finds this by argument lookup and prints the name in failures; without it a case
// would be shown as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the fixture above with the parameter, so a TEST_P can use app_ and dispatcher_ as well as
// GetParam.
class OpenChoice : public LinnowarApp, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenChoice, OpensWithTheChosenOperationAndChecksThePower) {
    const OpenCase& c = GetParam();
    SetCommunicateNP(c.communicateNP);
    const std::unique_ptr<PANEL_DATA> monitor = c.monitor();
    PanelDataArray list{monitor.get()};
    ASSERT_TRUE(app_.ConnectMonitor(&list));

    // Exactly two calls, the open and the check. ASSERT is needed, as both are indexed below.
    ASSERT_EQ(dispatcher_.calls.size(), 2u);
    const DispatcherCall& open = dispatcher_.calls[0];
    EXPECT_EQ(open.op, c.expected.op);
    EXPECT_EQ(open.interfaceName, c.expected.interfaceName);
    EXPECT_EQ(open.user, c.expected.user);
    EXPECT_EQ(open.password, c.expected.password);
    EXPECT_EQ(open.flags, c.expected.flags);
    EXPECT_EQ(open.newProtocol, c.expected.newProtocol);
    EXPECT_EQ(open.monitorId, c.expected.monitorId);
    // Timeout, retry count and cancel are the same for both opens and in all cases, so they are
    // not part of the table.
    EXPECT_EQ(open.timeoutSeconds, 0);
    EXPECT_EQ(open.retryCount, 0);
    EXPECT_EQ(open.baudRate, c.expected.baudRate);
    EXPECT_EQ(open.cancel, nullptr);
    EXPECT_EQ(dispatcher_.calls[1].op, 5);
    // The connect's own check has a lower-case "command" before the colon, while the queries made
    // through the app have "Command". The check runs on the handle the open has just returned.
    EXPECT_EQ(dispatcher_.calls[1].text, "command:POWR????");
    EXPECT_EQ(dispatcher_.calls[1].handle, dispatcher_.openResult);
    EXPECT_TRUE(app_.IsConnected());
    EXPECT_EQ(boxes_.Count(), 0u);
    // The flags word of the connect is kept, whichever open took it.
    if (c.expected.op == 48) {
        EXPECT_EQ(app_.FlagsWord(), c.expected.flags);
    }
}

// The rows pin down one rule. A monitor id with CommunicateNP 0 gives operation 52, with id and
// speed passed on their own. No id, or a non-zero setting, gives operation 48 with both packed
// into the flags, where only the low byte of the id fits: 0x1FF becomes 0xFF. Fields a row leaves
// out are expected to have their default from DispatcherCall.
const OpenCase kOpenCases[] = {
    {"Com3NoIdAt9600",
     [] { return ComMonitor(3, 9600, 0); },
     0,
     {.op = 48, .interfaceName = "COM3", .flags = kSpeed9600}},
    {"Com12At19200",
     [] { return ComMonitor(12, 19200, 0); },
     0,
     {.op = 48, .interfaceName = "COM12", .flags = kSpeed19200}},
    {"ComWithIdSpeaksNp",
     [] { return ComMonitor(5, 115200, 3); },
     0,
     {.op = 52, .interfaceName = "COM5", .newProtocol = 1, .monitorId = 3, .baudRate = 115200}},
    {"ComWithIdAndCommunicateNP",
     [] { return ComMonitor(5, 115200, 3); },
     1,
     {.op = 48, .interfaceName = "COM5", .flags = 3 | kSpeed115200}},
    {"ComKeepsIdThoughMacIsSet",
     [] {
         // A MAC address drops the id from the flags on LAN but not here, so 7 stays. The speed
         // 4800 has no code of its own and gets the one for 9600, which makes 0x04000007.
         auto monitor = ComMonitor(2, 4800, 7);
         monitor->macAddress = "00A0B1C2D3E4";
         return monitor;
     },
     2,
     {.op = 48, .interfaceName = "COM2", .flags = 7 | kSpeed9600}},
    {"OtherInterfaceTypeIsSerial",
     [] {
         // Neither 0 nor 1: such a type is opened as a COM port, with the speed taken from the
         // monitor.
         auto monitor = ComMonitor(4, 38400, 0);
         monitor->interfaceType = 2;
         return monitor;
     },
     0,
     {.op = 48, .interfaceName = "COM4", .flags = kSpeed38400}},
    {"LanWithIdSpeaksNp",
     [] { return LanMonitor(0x0A000005u, 10008, 2); },
     0,
     {.op = 52, .interfaceName = "LAN10.0.0.5:10008", .user = "", .password = "", .newProtocol = 1, .monitorId = 2}},
    {"LanWithMacAndCommunicateNP",
     [] {
         // With the MAC address set the id 2 is left out of the flags, and only the 38400 code
         // remains. The next row is the same monitor without the address and keeps the id.
         auto monitor = LanMonitor(0x0A000005u, 10008, 2);
         monitor->macAddress = "00A0B1C2D3E4";
         return monitor;
     },
     1,
     {.op = 48, .interfaceName = "LAN10.0.0.5:10008", .user = "", .password = "", .flags = kSpeed38400}},
    {"LanWithoutMacKeepsId",
     [] { return LanMonitor(0x0A000005u, 10008, 2); },
     1,
     {.op = 48, .interfaceName = "LAN10.0.0.5:10008", .user = "", .password = "", .flags = 2 | kSpeed38400}},
    {"LanNoIdCarriesLogin",
     [] {
         // Without an id the setting 0 does not lead to operation 52. The address shows the byte
         // order: C0, A8, FE and 01 are 192, 168, 254 and 1.
         auto monitor = LanMonitor(0xC0A8FE01u, 10010, 0);
         monitor->userName = "admin";
         monitor->password = "s3cret";
         return monitor;
     },
     0,
     {.op = 48,
      .interfaceName = "LAN192.168.254.1:10010",
      .user = "admin",
      .password = "s3cret",
      .flags = kSpeed38400}},
    {"LanLoginCutToEight",
     [] {
         // Names and passwords are cut to eight characters: the 13 of "administrator" become
         // "administ", and the ten digits end at 7.
         auto monitor = LanMonitor(0x7F000001u, 1, 0);
         monitor->userName = "administrator";
         monitor->password = "0123456789";
         return monitor;
     },
     0,
     {.op = 48, .interfaceName = "LAN127.0.0.1:1", .user = "administ", .password = "01234567", .flags = kSpeed38400}},
    {"IdTakesTheLowByteInTheFlags",
     [] { return ComMonitor(1, 9600, 0x1FF); },
     1,
     {.op = 48, .interfaceName = "COM1", .flags = 0xFF | kSpeed9600}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Connect, OpenChoice, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinnowarApp, ReadsCommunicateNPAtEveryConnect) {
    const auto monitor = LanMonitor(0x0A000005u, 10008, 2);
    PanelDataArray list{monitor.get()};
    EXPECT_EQ(app_.ReadCommunicateNPSetting(), 0) << "no file";
    ASSERT_TRUE(app_.ConnectMonitor(&list));
    // Without this the second connect would be refused as already connected, and the new setting
    // would not be read.
    app_.DisconnectMonitor();
    SetCommunicateNP(1);
    ASSERT_TRUE(app_.ConnectMonitor(&list));
    std::vector<int> opens;
    // The record also holds the checks and the close; only the two kinds of open matter here. The
    // same app and monitor give 52 first and 48 after the file is written.
    for (const DispatcherCall& call : dispatcher_.calls) {
        if (call.op == 48 || call.op == 52)
            opens.push_back(call.op);
    }
    EXPECT_THAT(opens, ::testing::ElementsAre(52, 48));
}

TEST_F(LinnowarApp, TracesTheOpenWithoutThePassword) {
    auto lan = LanMonitor(0x0A000005u, 10008, 0);
    lan->userName = "admin";
    lan->password = "topsecret";
    auto com = ComMonitor(3, 9600, 0);
    ::testing::internal::CaptureStderr();
    // Both monitors are in one list and are reached by index, so one capture holds the LAN text,
    // the disconnect and the serial text in turn.
    PanelDataArray list{lan.get(), com.get()};
    ASSERT_TRUE(app_.ConnectMonitorAt(&list, 0));
    app_.DisconnectMonitor();
    ASSERT_TRUE(app_.ConnectMonitorAt(&list, 1));
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // Compared letter for letter, so any change of wording in the traces has to be made here too.
    EXPECT_EQ(trace, "Open Lan Port : IP(10.0.0.5) Port(10008) UserName(admin\n"
                     "Port dissconeect.\n"
                     "Open Serial Port : COM3\n");
    // Seven letters on purpose: the password is cut to eight, "topsecre", before the open, and a
    // search for the full word would miss it in that form.
    EXPECT_THAT(trace, Not(HasSubstr("topsecr")));
}

TEST_F(LinnowarApp, FailedOpenShowsCannotOpenPortAndKeepsNoConnection) {
    app_.Initialize(&owner_);
    // Makes the open itself fail. Nothing is queued with Answer, as no further call should follow.
    dispatcher_.openResult = nullptr;
    const auto monitor = ComMonitor(3, 9600, 0);
    PanelDataArray list{monitor.get()};
    EXPECT_FALSE(app_.ConnectMonitor(&list));
    EXPECT_FALSE(app_.IsConnected());
    ASSERT_EQ(dispatcher_.calls.size(), 1u) << "no check and no close without a handle";
    ASSERT_EQ(boxes_.Count(), 1u);
    const platform::MessageRequest box = boxes_.Requests()[0];
    EXPECT_EQ(box.caption, "Error Information");
    EXPECT_EQ(box.text, "Cannot open port.");
    EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(box.owner, &owner_);
}

TEST_F(LinnowarApp, FailedCheckClosesTheLinkAndShowsTheReason) {
    const auto monitor = ComMonitor(3, 9600, 0);
    PanelDataArray list{monitor.get()};
    // The open is answered through openResult, so this queued answer goes to the check after it.
    // Code 8 is a timeout.
    dispatcher_.Answer({.code = 8});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app_.ConnectMonitor(&list));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Port dissconeect.\n"));
    EXPECT_FALSE(app_.IsConnected());
    // The flags were set for the open; a failed check must put them back to 0 along with the
    // handle.
    EXPECT_EQ(app_.FlagsWord(), 0u);
    // Operation 2 is the close, made once and with the handle that was opened.
    ASSERT_EQ(dispatcher_.CallsOf(2).size(), 1u);
    EXPECT_EQ(dispatcher_.CallsOf(2)[0].handle, dispatcher_.openResult);
    // One box with the reason of code 8 in front. The rest differs from the "Command Error." that
    // a failed command shows for the same code.
    EXPECT_THAT(BoxTexts(), ::testing::ElementsAre("time out.\nCannot connect.\nPlease confirm setting."));
    // The next connect is not refused.
    EXPECT_TRUE(app_.ConnectMonitor(&list));
}

TEST_F(LinnowarApp, SecondConnectIsRefusedAndTheFirstStays) {
    app_.Initialize(&owner_);
    const auto monitor = ComMonitor(3, 9600, 0);
    Connect(*monitor);
    PanelDataArray list{monitor.get()};
    EXPECT_FALSE(app_.ConnectMonitor(&list));
    // Index 7 is outside the list and would by itself fail without a box. The second box counted
    // below shows that the connection is tested first.
    EXPECT_FALSE(app_.ConnectMonitorAt(&list, 7)) << "refused before the index is looked at";
    EXPECT_TRUE(dispatcher_.calls.empty());
    EXPECT_TRUE(app_.IsConnected());
    ASSERT_EQ(boxes_.Count(), 2u);
    const platform::MessageRequest box = boxes_.Requests()[0];
    EXPECT_EQ(box.caption, "Linnowar");
    EXPECT_EQ(box.text, "Already exist connection.");
    EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(box.owner, &owner_);
}

TEST_F(LinnowarApp, NoSuchElementReturnsWithoutBox) {
    const auto monitor = ComMonitor(3, 9600, 0);
    PanelDataArray empty;
    PanelDataArray one{monitor.get()};
    PanelDataArray hole{nullptr};
    // ConnectMonitor takes the first element, so an empty list, no list and a null first element
    // all end the same way: false, before the dispatcher is called.
    EXPECT_FALSE(app_.ConnectMonitor(&empty));
    EXPECT_FALSE(app_.ConnectMonitor(nullptr));
    EXPECT_FALSE(app_.ConnectMonitor(&hole));
    EXPECT_FALSE(app_.ConnectMonitorAt(&one, 1));
    EXPECT_FALSE(app_.ConnectMonitorAt(&one, -1));
    EXPECT_TRUE(dispatcher_.calls.empty());
    EXPECT_EQ(boxes_.Count(), 0u);
    // The same list with a valid index connects, so the two failures before it were due to the
    // index alone.
    EXPECT_TRUE(app_.ConnectMonitorAt(&one, 0));
}

TEST_F(LinnowarApp, CommandsAndQueriesPassTheirTextsAndTrace) {
    const auto monitor = ComMonitor(3, 9600, 0);
    Connect(*monitor);
    // Answers are used up in the order they are queued, one for each of the four calls below.
    // Changing the order of the calls means changing these too.
    dispatcher_.Answer({});
    dispatcher_.Answer({.first = 42});
    dispatcher_.Answer({.first = 3, .second = -4});
    dispatcher_.Answer({.reply = "QVR-3917"});
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(app_.SendMonitorCommand("POWR0001"));
    int value = 0;
    EXPECT_TRUE(app_.QueryMonitorNumber("VLMP????", &value));
    EXPECT_EQ(value, 42);
    int first = 0;
    int second = 0;
    EXPECT_TRUE(app_.QueryMonitorNumber2("MPOS????", &first, &second));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, -4);
    char text[64] = "";
    EXPECT_TRUE(app_.QueryMonitorString("INF1????", text, sizeof text));
    EXPECT_STREQ(text, "QVR-3917");
    // The command text is traced before the result, and a plain command has no second line. Two
    // numbers share one line, separated by a comma.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Send Command : POWR0001\n"
                                                        "Send Command : VLMP????\nNumber : 42\n"
                                                        "Send Command : MPOS????\nNumber : 3, -4\n"
                                                        "Send Command : INF1????\nReturn Data : QVR-3917\n");
    ASSERT_EQ(dispatcher_.calls.size(), 4u);
    EXPECT_EQ(dispatcher_.calls[0].op, 3);
    // A command hands over keyword and text separately; the three kinds of query join them with a
    // colon into one text.
    EXPECT_EQ(dispatcher_.calls[0].keyword, "Command");
    EXPECT_EQ(dispatcher_.calls[0].text, "POWR0001");
    EXPECT_EQ(dispatcher_.calls[1].op, 5);
    EXPECT_EQ(dispatcher_.calls[1].text, "Command:VLMP????");
    EXPECT_EQ(dispatcher_.calls[2].op, 6);
    EXPECT_EQ(dispatcher_.calls[2].text, "Command:MPOS????");
    EXPECT_EQ(dispatcher_.calls[3].op, 49);
    EXPECT_EQ(dispatcher_.calls[3].text, "Command:INF1????");
    // The caller's buffer size reaches the dispatcher unchanged.
    EXPECT_EQ(dispatcher_.calls[3].size, 64);
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The box of every result code: the reason and a line end when the code has one, then the text.
struct CodeCase {
    int code;
    const char* box; // nullptr: no box
};

// Codes 5 to 14 have a reason of their own, which goes in front on its own line. 1 to 4 have none,
// and 15 and -1 stand for values outside the known range; they show the plain text.
const CodeCase kCodeCases[] = {
    {0, nullptr},
    {1, "Command Error."},
    {2, "Command Error."},
    {3, "Command Error."},
    {4, "Command Error."},
    {5, "Don't support command.\nCommand Error."},
    {6, "Data is invalid.\nCommand Error."},
    {7, "Cannot open interface.\nCommand Error."},
    {8, "time out.\nCommand Error."},
    {9, "Monitor return \"ERR\" code.\nCommand Error."},
    {10, "Interface is locked.\nCommand Error."},
    {11, "User was canceled.\nCommand Error."},
    {12, "Authcation is failed.\nCommand Error."},
    {13, "Access is denyed.\nCommand Error."},
    {14, "Unsellected error.\nCommand Error."},
    {15, "Command Error."},
    {-1, "Command Error."},
};

void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << "code " << c.code;
}

class ResultCodeBox : public LinnowarApp, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ResultCodeBox, EachExportWordsTheCode) {
    const CodeCase& c = GetParam();
    const auto monitor = ComMonitor(3, 9600, 0);
    Connect(*monitor);
    app_.Initialize(&owner_);
    // One answer for each of the four calls below. Without them the later calls would be answered
    // as successful.
    for (int i = 0; i < 4; ++i)
        dispatcher_.Answer({.code = c.code});
    int value = 0;
    char text[16] = "";
    const bool done = c.code == 0;
    EXPECT_EQ(app_.SendMonitorCommand("POWR0001"), done);
    EXPECT_EQ(app_.QueryMonitorNumber("POWR????", &value), done);
    // One variable serves both outputs, since only the return value and the box matter here.
    EXPECT_EQ(app_.QueryMonitorNumber2("MPOS????", &value, &value), done);
    EXPECT_EQ(app_.QueryMonitorString("INF1????", text, sizeof text), done);
    const std::vector<platform::MessageRequest> boxes = boxes_.Requests();
    // For code 0 the box text is null, but then there are no boxes and the loop that compares it
    // does not run.
    ASSERT_EQ(boxes.size(), c.box ? 4u : 0u);
    for (const platform::MessageRequest& box : boxes) {
        EXPECT_EQ(box.caption, "Error Information");
        EXPECT_EQ(box.text, c.box);
        EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
        EXPECT_EQ(box.owner, &owner_);
    }
    EXPECT_TRUE(app_.IsConnected()) << "a failed command keeps the connection";
}

// A minus sign is not allowed in a test name, so -1 becomes "CodeMinus1".
INSTANTIATE_TEST_SUITE_P(Codes, ResultCodeBox, ::testing::ValuesIn(kCodeCases), [](const auto& info) {
    return info.param.code < 0 ? "CodeMinus" + std::to_string(-info.param.code)
                               : "Code" + std::to_string(info.param.code);
});

TEST_F(LinnowarApp, QuietQueriesFailWithoutBox) {
    const auto monitor = ComMonitor(3, 9600, 0);
    Connect(*monitor);
    // All four queries get the same failing answer, so the text of the query alone decides whether
    // a box appears.
    for (int i = 0; i < 4; ++i)
        dispatcher_.Answer({.code = 9, .reply = "ERR"});
    char text[16] = "";
    EXPECT_FALSE(app_.QueryMonitorString("SRID????", text, sizeof text));
    EXPECT_STREQ(text, "ERR") << "the output holds what the dispatcher left";
    EXPECT_FALSE(app_.QueryMonitorString("FACT0104", text, sizeof text));
    EXPECT_EQ(boxes_.Count(), 0u);
    // Only those exact texts are quiet.
    EXPECT_FALSE(app_.QueryMonitorString("srid????", text, sizeof text));
    EXPECT_FALSE(app_.QueryMonitorString("FACT0105", text, sizeof text));
    EXPECT_EQ(boxes_.Count(), 2u);
}

TEST_F(LinnowarApp, FailedQueryLeavesTheDispatchersOutputs) {
    const auto monitor = ComMonitor(3, 9600, 0);
    Connect(*monitor);
    dispatcher_.Answer({.code = 1});
    dispatcher_.Answer({.code = 1});
    // An arbitrary start value. The failing answer sets no number, so 77 must still be there: the
    // app does not clear outputs on failure.
    int value = 77;
    EXPECT_FALSE(app_.QueryMonitorNumber("POWR????", &value));
    EXPECT_EQ(value, 77);
    char text[8];
    std::memset(text, 'x', sizeof text); // no terminator: the trace must not run past the buffer
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app_.QueryMonitorString("INF1????", text, sizeof text));
    // Exactly eight x and then the line end: the trace is limited by the buffer size and does not
    // look for a terminator.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Return Data : xxxxxxxx\n"));
    EXPECT_THAT(BoxTexts(), ::testing::ElementsAre("Command Error.", "Command Error."));
}

// Unlike a failed command, a call without a connection shows no box, writes no trace and does not
// reach the dispatcher. Disconnecting in that state is allowed and just as quiet.
TEST_F(LinnowarApp, WithoutConnectionEverythingFailsSilently) {
    ::testing::internal::CaptureStderr();
    int value = 0;
    char text[8] = "";
    EXPECT_FALSE(app_.SendMonitorCommand("POWR0001"));
    EXPECT_FALSE(app_.QueryMonitorNumber("POWR????", &value));
    EXPECT_FALSE(app_.QueryMonitorNumber2("MPOS????", &value, &value));
    EXPECT_FALSE(app_.QueryMonitorString("INF1????", text, sizeof text));
    app_.DisconnectMonitor();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(dispatcher_.calls.empty());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(LinnowarApp, OpenOptionSetsTheFlagsWordButNotTheNextConnect) {
    unsigned char option = 0x25;
    int baudRate = 115200;
    app_.SetOpenOption(&option, &baudRate);
    // The option is the low byte and the speed code the top one: 0x25 with 115200 gives
    // 0x07000025.
    EXPECT_EQ(app_.FlagsWord(), 0x25u | kSpeed115200);
    // 1200 has no code, so the word falls back to the one for 9600 and becomes 0x04000025.
    baudRate = 1200;
    app_.SetOpenOption(&option, &baudRate);
    EXPECT_EQ(app_.FlagsWord(), 0x25u | kSpeed9600);
    const auto monitor = ComMonitor(3, 19200, 0);
    PanelDataArray list{monitor.get()};
    ASSERT_TRUE(app_.ConnectMonitor(&list));
    // The connect builds its flags from the monitor alone. Neither the 0x25 nor the speed set
    // above is carried over.
    EXPECT_EQ(dispatcher_.calls[0].flags, kSpeed19200);
}

TEST_F(LinnowarApp, LeavingClosesAnOpenConnection) {
    // Declared outside the block so that it outlives the app and its calls can be read after the
    // app's destructor has run.
    RecordingDispatcher dispatcher;
    {
        CLinnowarApp app(dispatcher, envIni_);
        // Monitor and list are declared after the app and are gone before it is destroyed, so the
        // close has to manage with the handle the app keeps.
        const auto monitor = ComMonitor(3, 9600, 0);
        PanelDataArray list{monitor.get()};
        ASSERT_TRUE(app.ConnectMonitor(&list));
    }
    ASSERT_EQ(dispatcher.CallsOf(2).size(), 1u);
    EXPECT_EQ(dispatcher.CallsOf(2)[0].handle, dispatcher.openResult);
}

// The wide forms' texts: UTF-8 stands for the ANSI code page.
TEST(WideText, ConvertsBothWaysAndCutsToTheBuffer) {
    // Each of the two special letters becomes two bytes, C3 BC and C3 9F.
    EXPECT_EQ(WideToAnsi(L"SC01Gr\u00fc\u00df"), "SC01Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(WideToAnsi(nullptr), "");
    wchar_t buffer[8];
    // Size 4 leaves room for three characters and the terminator. The third takes two bytes in the
    // source, so counting bytes would have cut it in half.
    CopyAnsiToWide("Gr\xC3\xBC\xC3\x9F dich", buffer, 4);
    EXPECT_STREQ(buffer, L"Gr\u00fc") << "size - 1 characters, not bytes";
    CopyAnsiToWide("abc", buffer, 8);
    EXPECT_STREQ(buffer, L"abc");
    // The text from the copy before must still be there: with size 0 not even a terminator is
    // written.
    CopyAnsiToWide("xyz", buffer, 0);
    EXPECT_STREQ(buffer, L"abc") << "a size below 1 copies nothing";
    // There is nothing to compare; the call passes by returning without writing through the null
    // pointer.
    CopyAnsiToWide("xyz", nullptr, 8);
}

} // namespace
