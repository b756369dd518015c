// Command records without a monitor: the open flags word and interface names, and what DispatchMonitorCommand
// does with each type before any link is involved (a call on a handle the dispatcher never gave answers 4).

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"
#include "tests/dispatch/DispatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using dispatchtest::Record;

// One row of the flags table: the settings a monitor is given and the word expected from them. The
// label becomes the test's name, so it must be unique and made of letters, digits or underscores.
struct FlagsCase {
    const char* label;
    bool lan;
    int monitorId;
    const char* mac;
    int communicateNP;
    int baudRate;
    int timeoutByte;
    std::uint32_t expected;
};

class OpenFlags : public ::testing::TestWithParam<FlagsCase> {
protected:
    // CommunicateNP lives in a global shared by the whole process; without this reset a row that
    // sets it to 1 would change the rows and tests after it.
    void TearDown() override { theAppSettings = ST_APP_SETTINGS{}; }
};

TEST_P(OpenFlags, Word) {
    const FlagsCase& c = GetParam();
    theAppSettings.CommunicateNP = c.communicateNP;
    dispatchtest::MonitorList list;
    PANEL_DATA& monitor = c.lan ? list.AddLan("10.1.2.3", 10010) : list.AddCom(3, 0);
    monitor.monitorId = c.monitorId;
    monitor.macAddress = c.mac;
    monitor.baudRate = c.baudRate;
    EXPECT_EQ(MonitorOpenFlags(monitor, c.timeoutByte), c.expected);
}

// The word packs the rate code in bits 24 to 31, the timeout in bits 16 to 23 and the monitor id
// in bits 0 to 7. Rates 9600, 19200, 38400 and 115200 give 4, 5, 6 and 7, and 4800 falls back to
// 4. So 38400 with timeout 3 and id 2 gives 0x06030002. An id of 0x1FF keeps only its low byte,
// 0xFF. The id becomes 0 only when the monitor is on LAN, has a MAC address and CommunicateNP is
// 1; the last three rows each drop one or none of these conditions.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFlags,
    ::testing::Values(FlagsCase{"Serial9600", false, 5, "", 0, 9600, 0, 0x04000005u},
                      FlagsCase{"Serial19200", false, 1, "", 0, 19200, 0, 0x05000001u},
                      FlagsCase{"Serial38400WithTimeout", false, 2, "", 0, 38400, 3, 0x06030002u},
                      FlagsCase{"Serial115200", false, 255, "", 0, 115200, 255, 0x07FF00FFu},
                      FlagsCase{"OtherRateIs4", false, 0x1FF, "", 0, 4800, 0, 0x040000FFu},
                      FlagsCase{"LanKeepsItsId", true, 7, "00-11-22-33-44-55", 0, 38400, 0, 0x06000007u},
                      FlagsCase{"LanWithMacUnderNp", true, 7, "00-11-22-33-44-55", 1, 38400, 0, 0x06000000u},
                      FlagsCase{"LanWithoutMacUnderNp", true, 7, "", 1, 38400, 0, 0x06000007u},
                      FlagsCase{"SerialWithMacUnderNp", false, 7, "00-11", 1, 9600, 0, 0x04000007u}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InterfaceName, LanAndSerial) {
    dispatchtest::MonitorList list;
    EXPECT_EQ(MonitorInterfaceName(list.AddLan("192.168.0.10", 10008)), "LAN192.168.0.10:10008");
    EXPECT_EQ(MonitorInterfaceName(list.AddLan("255.1.0.254", 1)), "LAN255.1.0.254:1");
    // A serial name carries only the port number: the second argument, 3, leaves no trace in it.
    EXPECT_EQ(MonitorInterfaceName(list.AddCom(12, 3)), "COM12");
    PANEL_DATA& other = list.AddCom(4, 0);
    other.interfaceType = 2; // anything but 1 is RS-232C
    EXPECT_EQ(MonitorInterfaceName(other), "COM4");
}

// The address of a static local is non-null and stays valid for the whole run, yet no open call
// ever returned it, so the dispatcher has to refuse it.
ZLV_HANDLE NoLink() {
    static int notAHandle = 0;
    return reinterpret_cast<ZLV_HANDLE>(&notAHandle);
}

struct DispatchCase {
    const char* label;
    int type;
    int expected;
};

class DispatchWithoutLink : public ::testing::TestWithParam<DispatchCase> {};

// Types that need no call are done even on a handle the dispatcher does not know; every other type asks it.
TEST_P(DispatchWithoutLink, Result) {
    ST_MONITOR_COMMAND record = Record(GetParam().type, "VOLM0001");
    EXPECT_EQ(DispatchMonitorCommand(NoLink(), &record, 0), GetParam().expected);
}

// Callback is answered with TPX_OK here because its record is built without naming a function.
// PerMonitorWithoutArray is refused for its missing values, not for the handle, which shows that
// the record is checked first. Unassigned numbers, even -1, count as done.
INSTANTIATE_TEST_SUITE_P(
    Types, DispatchWithoutLink,
    ::testing::Values(DispatchCase{"Set", CMD_SET, TPX_INVALID_HANDLE},
                      DispatchCase{"Number", CMD_GET_NUMBER, TPX_INVALID_HANDLE},
                      DispatchCase{"TwoNumbers", CMD_GET_NUMBER2, TPX_INVALID_HANDLE},
                      DispatchCase{"Text", CMD_GET_STRING, TPX_INVALID_HANDLE}, DispatchCase{"Four", 4, TPX_OK},
                      DispatchCase{"Callback", CMD_CALLBACK, TPX_OK}, DispatchCase{"Six", 6, TPX_OK},
                      DispatchCase{"Skip", CMD_SKIP, TPX_OK}, DispatchCase{"Clock", CMD_SET_CLOCK, TPX_INVALID_HANDLE},
                      DispatchCase{"PerMonitorWithoutArray", CMD_SET_PER_MONITOR, TPX_INVALID_DATA},
                      DispatchCase{"MultiLine", CMD_GET_MULTILINE, TPX_INVALID_HANDLE},
                      DispatchCase{"Np", CMD_NEW_PROTOCOL, TPX_INVALID_HANDLE},
                      DispatchCase{"RemoteKey", CMD_REMOTE_KEY, TPX_INVALID_HANDLE},
                      DispatchCase{"Thirteen", 13, TPX_OK}, DispatchCase{"Negative", -1, TPX_OK}),
    [](const auto& info) { return std::string(info.param.label); });

// The ten characters after DATE are year, month, day, hour and minute with two digits each:
// 2009-03-05 14:07:59 becomes 0903051407. The seconds are cut off, not rounded up. The result of
// the call is not checked, since the unknown handle makes it fail; the text is in the record all
// the same.
TEST(DispatchMonitorCommand, ClockTextIsWrittenIntoTheRecord) {
    platform::FakeClock clock{platform::LocalTime{2009, 3, 5, 14, 7, 59, 0, 4}};
    platform::ScopedClock useClock{clock};
    ST_MONITOR_COMMAND record = Record(CMD_SET_CLOCK, "DATExxxxxxxxxx");
    DispatchMonitorCommand(NoLink(), &record, 0);
    EXPECT_STREQ(record.command, "DATE0903051407");
}

// The third argument of the dispatcher picks the element of the value array: index 1 takes 7 and
// index 0 takes 3. The expanded text reaches sent even though the handle is unknown.
TEST(DispatchMonitorCommand, PerMonitorFormatTakesOneIntegerOnly) {
    int values[] = {3, 7};
    std::string sent;
    ST_MONITOR_COMMAND record = Record(CMD_SET_PER_MONITOR, "IDLK%04d", values);
    DispatchMonitorCommand(NoLink(), &record, 1, &sent);
    EXPECT_EQ(sent, "IDLK0007");
    // Reusing the same record for another index works only because the expansion goes to a
    // separate text; had it replaced the format, this call would send 0007 again.
    DispatchMonitorCommand(NoLink(), &record, 0, &sent);
    EXPECT_EQ(sent, "IDLK0003");
    EXPECT_STREQ(record.command, "IDLK%04d") << "the format stays";

    // Other conversions are never expanded: no text, pointer or write through the value array.
    ST_MONITOR_COMMAND hostile = Record(CMD_SET_PER_MONITOR, "%s%n%p%d", values);
    DispatchMonitorCommand(NoLink(), &hostile, 1, &sent);
    // The first three conversions stay as plain characters, and %d alone takes values[1].
    EXPECT_EQ(sent, "%s%n%p7");
}

// The buffers start with recognizable contents, so a query that cleared or partly filled its
// target before failing would show up here.
TEST(DispatchMonitorCommand, FailedQueriesLeaveTheValueAlone) {
    char text[8] = "keep";
    ST_MONITOR_COMMAND record = Record(CMD_GET_STRING, "INF1????", text, sizeof text);
    EXPECT_EQ(DispatchMonitorCommand(NoLink(), &record, 0), TPX_INVALID_HANDLE);
    EXPECT_STREQ(text, "keep");
    int pair[2] = {5, 6};
    ST_MONITOR_COMMAND two = Record(CMD_GET_NUMBER2, "BEZH????", pair);
    EXPECT_EQ(DispatchMonitorCommand(NoLink(), &two, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(pair[0], 5);
    EXPECT_EQ(pair[1], 6);
    // The handle is unknown here too, but the answer is TPX_INVALID_DATA: a null record is noticed
    // before the handle is asked.
    EXPECT_EQ(DispatchMonitorCommand(NoLink(), nullptr, 0), TPX_INVALID_DATA);
}

} // namespace
