// The script reader: how a line splits into fields, which lines are stored, what exceeds the tables, and how
// numeric arguments read. The user-gamma command texts the write primitives send.
#include "Stellwarden/calibration/engine/CalibrationScript.h"
#include "Stellwarden/calibration/engine/UserGammaCommands.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <unistd.h>

namespace {

using ::testing::ElementsAre;
using Fields = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Fields fields;
    int separators;
};

TEST(ScriptSplit, QuotesCommasCarriageReturnsAndTheFinalLineFeed) {
    const SplitCase cases[] = {
        {"comsendcommand,0,VLMP0020\n", {"comsendcommand", "0", "VLMP0020"}, 2},
        {"mbox,\"Place the sensor, then OK\"\n", {"mbox", "Place the sensor, then OK"}, 1},
        {"a,\"b\"\"c\",d", {"a", "bc", "d"}, 2}, // a quote pair switches twice and is dropped
        {"\"//quoted\",1\n", {"//quoted", "1"}, 1},
        {"a,\"b\rc\"", {"a", "b", "c"}, 2}, // a carriage return ends a field even inside quotes
        {"a,b\r\n", {"a", "b", ""}, 2},     // the CR ends b; the LF then ends the empty last field
        {"a,\n", {"a", ""}, 1},
        {"", {""}, 0},
        {"a\nb", {"a\nb"}, 0}, // only a line feed at the very end is dropped
        {"x,,,", {"x", "", "", ""}, 3},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        Fields fields;
        EXPECT_EQ(split_csv_line(c.line, fields), c.separators);
        EXPECT_EQ(fields, c.fields);
    }
}

class ScriptFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        const std::string path = folder_ / "script.csv";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    stelltest::TempFolder folder_{"script-reader"};
};

TEST_F(ScriptFileTest, CommentsAreNotStoredAndCrLfReadsAsLf) {
    const ScriptFile script = ReadScriptFile(
        Write("// a comment line\r\ndispstep,\"white\"\r\n\r\n\"//kept\",1\r\n  //not a comment\r\nstop"));
    ASSERT_TRUE(script.opened);
    EXPECT_EQ(script.oversizedLine, 0);
    EXPECT_THAT(script.lines, ElementsAre(Fields{"dispstep", "white"}, Fields{""}, Fields{"//kept", "1"},
                                          Fields{"  //not a comment"}, Fields{"stop"}));
    EXPECT_EQ(script.lastPhysicalLine, "stop");
}

TEST_F(ScriptFileTest, AMissingFileIsNotOpened) {
    EXPECT_FALSE(ReadScriptFile(folder_ / "none.csv").opened);
}

TEST_F(ScriptFileTest, LinesBeyondTheTablesRefuseTheWholeScript) {
    const std::string field99(99, 'f');
    const std::string nineteenCommas(19, ',');
    std::string longest = "dispstep";
    for (int i = 0; i < 10; ++i)
        longest += "," + std::string(98, 'x');
    longest += ","; // 999 characters in 12 fields
    std::string lines1024;
    for (int i = 0; i < 1024; ++i)
        lines1024 += "dispstep\n";
    std::string comments; // more than one block of the reader
    for (int i = 0; i < 100; ++i)
        comments += "// " + std::string(900, 'c') + "\r\n";
    struct Case {
        std::string text;
        int oversizedLine;
        std::size_t lines;
    } cases[] = {
        {"dispstep," + field99 + "\n", 0, 1},
        {"dispstep\ndispstep," + field99 + "f\n", 2, 0}, // a field of 100 characters
        {"x" + nineteenCommas + "\n", 0, 1},             // 20 fields
        {"x" + nineteenCommas + ",\n", 1, 0},            // 21 fields
        {longest + "\n", 0, 1},                          // 999 characters
        {longest + "x\n", 1, 0},                         // 1000 characters
        {longest + "\r\n" + longest + "\r\n", 0, 2},     // 999 characters and the CR of CR LF
        {longest + "x\r\n", 1, 0},
        {comments + "stop\r\n", 0, 1},
        {"// " + std::string(1200, 'c') + "\n", 1, 0}, // a comment is a physical line too
        {lines1024, 0, 1024},
        {lines1024 + "stop\n", 1025, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const ScriptFile script = ReadScriptFile(Write(c.text));
        EXPECT_EQ(script.oversizedLine, c.oversizedLine);
        EXPECT_EQ(script.lines.size(), c.lines);
    }
}

// A file of gigabytes in a script's place (a disk image without a line end) stops at its first line at once,
// without being read whole.
TEST_F(ScriptFileTest, AHugeFileStopsAtItsFirstLineAtOnce) {
    const std::string path = Write("dispstep,1\r\n");
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{3} << 30), 0);
    const auto start = std::chrono::steady_clock::now();
    const ScriptFile script = ReadScriptFile(path);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(script.opened);
    EXPECT_EQ(script.oversizedLine, 2);
    EXPECT_TRUE(script.lines.empty());
    EXPECT_EQ(script.lastPhysicalLine.size(), 1001u) << "the line read only as far as it can be told too long";
}

TEST(ScriptNumbers, IntegersAndRealsReadLikeTheirLibraryFunctions) {
    const std::pair<const char*, int> ints[] = {
        {"12", 12},
        {"  7ms", 7},
        {"-3", -3},
        {"+4", 4},
        {"", 0},
        {"abc", 0},
        {"9999999999", 2147483647},
        {"-9999999999", -2147483647 - 1},
        {" 1 2", 1},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ScriptInt(text), value) << text;
    const std::pair<const char*, double> reals[] = {
        {"450.5", 450.5}, {" 0.003", 0.003}, {"-1e2", -100}, {"+2.2x", 2.2}, {"", 0}, {"x1", 0},
    };
    for (const auto& [text, value] : reals)
        EXPECT_DOUBLE_EQ(ScriptReal(text), value) << text;
}

TEST(UserGammaCommandText, BlocksCarryTheirChecksumAndPointsTheirIndices) {
    std::array<short, 512> identity{};
    for (int i = 0; i < 511; ++i)
        identity[static_cast<std::size_t>(i)] = static_cast<short>(2 * i);
    identity[511] = 1023;
    std::string expected = "UGRW01";
    for (int v = 0; v <= 62; v += 2)
        expected += (v < 10 ? "000" : "00") + std::to_string(v);
    EXPECT_EQ(FormatUserGammaBlock(0, 1, identity), expected + "E1");

    std::array<short, 512> top{};
    top.fill(1023);
    const std::string block16 = FormatUserGammaBlock(2, 16, top);
    EXPECT_EQ(block16.size(), 136u);
    EXPECT_EQ(block16.substr(0, 6), "UGBW16");
    EXPECT_EQ(block16.substr(134), "F0");

    EXPECT_EQ(FormatUserGammaBlock(1, 0, identity), "");
    EXPECT_EQ(FormatUserGammaBlock(1, 17, identity), "");
    EXPECT_EQ(FormatUserGammaBlock(3, 1, identity), "");
    EXPECT_EQ(FormatUserGammaPoint(0, 511, 1023, 511), "UGFR5111023511");
    EXPECT_EQ(FormatUserGammaPoint(1, 32, 70, 64), "UGFG0320070064");
}

} // namespace
