// What the search builds and reads: the open flags word, interface names, the ID list of a chain, MAC addresses
// and monitor texts made fit for file names.

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/registry/MonitorSearchText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SearchText, OpenFlagsCarryIdRetriesTimeOutAndSpeed) {
    struct Case {
        int id;
        int baud;
        std::uint32_t flags;
    };
    // The low byte is the ID and the top byte the speed, the middle stays 0x0302: ID 5 at 19200
    // gives 0x05030205. 4800 shares the top byte 04 with 9600.
    for (const Case& c : {Case{0, 9600, 0x04030200u}, Case{5, 19200, 0x05030205u}, Case{255, 38400, 0x060302FFu},
                          Case{1, 115200, 0x07030201u}, Case{2, 4800, 0x04030202u}}) {
        PANEL_DATA monitor(kPanelKindMonitor);
        monitor.monitorId = c.id;
        monitor.baudRate = c.baud;
        EXPECT_EQ(c.flags, SearchOpenFlags(monitor)) << c.id << " " << c.baud;
    }
}

TEST(SearchText, MacAddressOnlyFromTwelveHexDigits) {
    struct Case {
        const char* reply;
        const char* mac;
    };
    // Letter case is kept. Eleven or thirteen digits, a G, a leading space or ready-made dashes
    // all give an empty address.
    for (const Case& c : {Case{"00A0B1C2D3E4", "00-A0-B1-C2-D3-E4"}, Case{"00a0b1c2d3e4", "00-a0-b1-c2-d3-e4"},
                          Case{"00A0B1C2D3E", ""}, Case{"00A0B1C2D3E45", ""}, Case{"00A0B1C2D3EG", ""}, Case{"ERR", ""},
                          Case{"", ""}, Case{"00-A0-B1-C2", ""}, Case{" 0A0B1C2D3E4", ""}}) {
        // Starting from old text proves that a rejected reply clears the output rather than
        // leaving it untouched.
        std::string out = "stale";
        FormatMacAddress(&out, c.reply);
        EXPECT_EQ(c.mac, out) << c.reply;
    }
    std::string out = "stale";
    FormatMacAddress(&out, nullptr);
    EXPECT_EQ("", out);
}

TEST(SearchText, ListNumbersOneByOne) {
    struct Case {
        const char* list;
        std::vector<int> numbers;
    };
    // Anything but digits separates numbers, so "-1,300" gives 1 and 300, and "12ab,9" gives 12
    // and 9.
    const Case cases[] = {
        {"1,2,5", {1, 2, 5}}, {"001,002,003", {1, 2, 3}}, {"5", {5}},  {",,7,", {7}}, {"ID 3, ID 4", {3, 4}},
        {"12ab,9", {12, 9}},  {"-1,300", {1, 300}},       {"ERR", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        const char* cursor = c.list;
        std::vector<int> numbers;
        int value = 0;
        // Each call moves the cursor past the number it returns; the call that finds none returns
        // false with the cursor at the terminator.
        while (ParseNextListNumber(&value, &cursor)) {
            numbers.push_back(value);
        }
        EXPECT_EQ(c.numbers, numbers) << c.list;
        EXPECT_EQ('\0', *cursor) << c.list;
    }
}

TEST(SearchText, MonitorTextsFitForFileNames) {
    struct Case {
        const char* text;
        const char* safe;
    };
    // A dot is replaced only in a run of two or more: "A..B...C.D" keeps its last dot. In
    // "../../etc" four dots and two slashes become six underscores, so the length is unchanged.
    for (const Case& c :
         {Case{"QVR-7706", "QVR-7706"}, Case{"SX0000001", "SX0000001"}, Case{"VER 1.05", "VER 1.05"},
          Case{"../../etc", "______etc"}, Case{"a/b\\c", "a_b_c"}, Case{"*?[x]", "___x_"},
          Case{"A..B...C.D", "A__B___C.D"}, Case{"..", "__"}, Case{"tab\there", "tab_here"}, Case{"", ""}}) {
        EXPECT_EQ(c.safe, MakeFileNameSafe(c.text)) << c.text;
    }
}

} // namespace
