// The video wall's command records as tables of layouts, monitors and models against the real model data: the
// seventeen wall records, the clearing records, the shift commands and the Adjustment buttons of a block cell,
// and the ID indication text.
#include "Stellwarden/layout/WallRecords.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The record texts, "-" for a skip record (which must have an empty text).
std::vector<std::string> Texts(const ST_MONITOR_COMMAND* records, int count) {
    // One entry per record, in record order, so a skip still takes its place and a command that
    // moved to another slot shows up as a mismatch.
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        const std::string text = RecordCommandText(records[i]);
        // A skip that still carries text comes out as "skip with text ..." and can't match "-", so
        // leftover text fails the comparison.
        if (records[i].type == CMD_SKIP) {
            texts.push_back(text.empty() ? "-" : "skip with text " + text);
        } else {
            // A record that is neither a skip nor a set is reported by its type number, which no
            // expected list contains, so a wrong type fails even when the text is right.
            texts.push_back(records[i].type == CMD_SET ? text : "type " + std::to_string(records[i].type));
        }
    }
    return texts;
}

// One wall, one monitor in it and the records it should get. The initialisers in the table are
// positional, so a new field in the middle shifts the meaning of each row below.
struct WallCase {
    const char* name;
    const char* model;
    int columns, rows, portrait;
    // Cells count along the rows: in a landscape wall of 4 columns, row 1 and column 2 give cell 1
    // * 4 + 2 = 6. In the portrait 3 x 2 case a row holds 2 cells, so row 1 and column 0 give cell
    // 2.
    int cell, row, column;
    int enlarged, enlargeState;
    // The monitor's index, column and row within the block, then the block's first and last
    // column, first and last row, width and height. {1, 1, 0, 1, 3, 1, 2, 3, 2} is index 1 at
    // block column 1, row 0, in columns 1-3 and rows 1-2, size 3 x 2. All -1 means no block.
    int area[9];
    std::pair<int, int> shift; // of the monitor's cell
    // All positions are listed, with "-" where the model or the layout needs no command. A square
    // block names its monitor by index (EPOS0003), any other by column and row counted from 1
    // (EPHV0021).
    std::vector<std::string> expected;
};

// Bezels horizontal 11, vertical 12, top 13, bottom 14, left 15, right 16.
const WallCase kWallCases[] = {
    {"PlainCellOldBezelModel",
     "QVR-7706",
     2,
     1,
     0,
     1,
     0,
     1,
     0,
     0,
     {-1, -1, -1, -1, -1, -1, -1, -1, -1},
     {0, 0},
     {"STDR0000", "ENLG0000", "-", "-", "-", "-", "BZCO0001", "BEZH0011", "BEZV0012", "-", "-", "-", "-", "BZCT0000",
      "BZCB0000", "BZCR0000", "BZCL0001"}},
    {"PlainCellEdgeBezelModel",
     "QVR-3917",
     2,
     1,
     0,
     1,
     0,
     1,
     0,
     0,
     {-1, -1, -1, -1, -1, -1, -1, -1, -1},
     {4, 4},
     {"STDR0000", "ENLG0000", "-", "-", "-", "-", "BZCO0001", "-", "-", "BZWT0013", "BZWB0014", "BZWL0015", "BZWR0016",
      "BZCT0000", "BZCB0000", "BZCR0000", "BZCL0001"}},
    // A 3 x 2 block at columns 1-3, rows 1-2 of a 4 x 3 wall; the monitor at block column 1, row 0.
    {"WideBlockNotSquare",
     "QVR-3917",
     4,
     3,
     0,
     6,
     1,
     2,
     1,
     2,
     {1, 1, 0, 1, 3, 1, 2, 3, 2},
     {-2, 5},
     {"STDR0000", "ENLG0001", "EMHV0032", "EPHV0021", "EPSH-002", "EPSV0005", "BZCO0001", "-", "-", "BZWT0013",
      "BZWB0014", "BZWL0015", "BZWR0016", "BZCT0001", "BZCB0000", "BZCR0000", "BZCL0001"}},
    {"SquareBlockLastMonitor",
     "QVR-3917",
     2,
     2,
     0,
     3,
     1,
     1,
     1,
     2,
     {3, 1, 1, 0, 1, 0, 1, 2, 2},
     {0, -1},
     {"STDR0000", "ENLG0001", "EMHV0022", "EPOS0003", "EPSH0000", "EPSV-001", "BZCO0001", "-", "-", "BZWT0013",
      "BZWB0014", "BZWL0015", "BZWR0016", "BZCT0000", "BZCB0000", "BZCR0000", "BZCL0000"}},
    // Portrait 3 x 2 (D = 2): the shift turns with the wall and the edges swap their commands.
    {"PortraitBlock",
     "QVR-3917",
     3,
     2,
     1,
     2,
     1,
     0,
     1,
     2,
     {0, 0, 0, 0, 1, 1, 2, 2, 2},
     {2, 3},
     {"STDR0001", "ENLG0001", "EMHV0022", "EPOS0000", "EPSH-003", "EPSV0002", "BZCO0001", "-", "-", "BZWL0013",
      "BZWR0014", "BZWB0015", "BZWT0016", "BZCT0001", "BZCB0000", "BZCR0000", "BZCL0000"}},
    {"PortraitOldBezelModel",
     "QVR-7706",
     3,
     2,
     1,
     0,
     0,
     0,
     0,
     0,
     {-1, -1, -1, -1, -1, -1, -1, -1, -1},
     {0, 0},
     {"STDR0001", "ENLG0000", "-", "-", "-", "-", "BZCO0001", "BEZV0011", "BEZH0012", "-", "-", "-", "-", "BZCT0000",
      "BZCB0001", "BZCR0001", "BZCL0000"}},
    // A marked block not yet executed takes its enlarge records as well.
    {"MarkedBlock",
     "QVR-3917",
     2,
     2,
     0,
     0,
     0,
     0,
     1,
     1,
     {0, 0, 0, 0, 1, 0, 0, 2, 1},
     {0, 0},
     {"STDR0000", "ENLG0001", "EMHV0021", "EPHV0011", "EPSH0000", "EPSV0000", "BZCO0001", "-", "-", "BZWT0013",
      "BZWB0014", "BZWL0015", "BZWR0016", "BZCT0000", "BZCB0001", "BZCR0000", "BZCL0000"}},
    // A family-5 model takes neither the enlarge switch nor the edge commands; the block size still goes.
    {"FamilyFiveBlock",
     "QVR-5501",
     2,
     2,
     0,
     1,
     0,
     1,
     1,
     2,
     {1, 1, 0, 0, 1, 0, 1, 2, 2},
     {1, 0},
     {"STDR0000", "-", "EMHV0022", "EPOS0001", "EPSH0001", "EPSV0000", "-", "BEZH0011", "BEZV0012", "-", "-", "-", "-",
      "-", "-", "-", "-"}},
    // Family 3 without the shift commands and with a single STDR item.
    {"FamilyThreeBlock",
     "QVR-3101",
     2,
     2,
     0,
     1,
     0,
     1,
     1,
     2,
     {1, 1, 0, 0, 1, 0, 1, 2, 2},
     {1, 0},
     {"-", "-", "EMHV0022", "EPOS0001", "-", "-", "-", "BEZH0011", "BEZV0012", "-", "-", "-", "-", "-", "-", "-", "-"}},
};

// GoogleTest finds this through the namespace of WallCase, so it must stay beside the type.
// Without it a failure would dump the struct's raw bytes.
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

class WallRecords : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallRecords, FollowTheLayoutTheBlockAndTheModel) {
    const WallCase& c = GetParam();
    PANEL_DATA monitor(kPanelKindMonitor);
    // The model name is the only model input here, and it decides which commands appear: QVR-7706
    // gets BEZH and BEZV, QVR-3917 the four BZW commands.
    monitor.modelName = c.model;
    monitor.wallAssigned = 1;
    monitor.wallCell = c.cell;
    monitor.wallRow = c.row;
    monitor.wallColumn = c.column;
    monitor.enlarged = c.enlarged;
    monitor.enlargeState = c.enlargeState;
    std::copy(std::begin(c.area), std::end(c.area), monitor.enlargeArea);
    WALL_LAYOUT layout;
    layout.portrait = c.portrait != 0;
    layout.columns = c.columns;
    layout.rows = c.rows;
    // Six different values, so two swapped edges can't go unnoticed. In portrait the top value 13
    // must arrive as BZWL0013 and the right value 16 as BZWT0016.
    const int bezels[6] = {11, 12, 13, 14, 15, 16};
    std::copy(std::begin(bezels), std::end(bezels), layout.bezel);
    // The other cells hold 9, 9, so reading the shift of a wrong cell would put 0009 into EPSH or
    // EPSV.
    layout.cellShifts.assign(static_cast<size_t>(c.columns * c.rows), {9, 9});
    layout.cellShifts[static_cast<size_t>(c.cell)] = c.shift;

    ST_MONITOR_COMMAND records[kWallRecordCount];
    // Fills the records with junk first, so a field the builder forgets to write, pointers
    // included, doesn't pass as zero.
    std::memset(records, 0x5A, sizeof records);
    BuildWallRecords(monitor, layout, records);
    EXPECT_EQ(c.expected, Texts(records, kWallRecordCount));
    for (const ST_MONITOR_COMMAND& record : records) {
        EXPECT_EQ(nullptr, record.value);
        EXPECT_EQ(nullptr, record.callback);
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WallRecords, ::testing::ValuesIn(kWallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WallRecordsOther, ClearingRecordsKeepTheOrientation) {
    ST_MONITOR_COMMAND records[kClearRecordCount];
    BuildClearRecords(true, records);
    EXPECT_EQ((std::vector<std::string>{"BZCO0000", "EMAG0000", "STDR0001"}), Texts(records, kClearRecordCount));
    // The same array is used again, so the last record must be overwritten for its text to change
    // from STDR0001 to STDR0000.
    BuildClearRecords(false, records);
    EXPECT_EQ("STDR0000", RecordCommandText(records[2]));
}

TEST(WallRecordsOther, ParametersFitFourCharacters) {
    // The minus sign takes one of the four characters: -999 just fits, while -1000 and 10000 need
    // five.
    for (int value : {-999, -1, 0, 9999}) {
        EXPECT_TRUE(FitsWallParameter(value)) << value;
    }
    // The last value is the smallest int, written as a subtraction because 2147483648 is no int
    // literal. It has no positive counterpart, so a check that negated it would overflow.
    for (int value : {-1000, 10000, -2147483647 - 1}) {
        EXPECT_FALSE(FitsWallParameter(value)) << value;
    }
}

TEST(WallRecordsOther, ShiftCommandsTurnWithTheWall) {
    struct Case {
        bool portrait, changeH;
        int value;
        bool horizontal;
        int sent;
    };
    // In landscape both shifts pass unchanged. In portrait a horizontal change goes out as the
    // vertical command with its sign kept, and a vertical change as the horizontal command with
    // its sign flipped, so 4 becomes -4. PortraitBlock above follows the same rule: shift {2, 3}
    // gives EPSH-003 and EPSV0002.
    for (const Case& c : {Case{false, true, 3, true, 3}, Case{false, false, -2, false, -2},
                          Case{true, true, 3, false, 3}, Case{true, false, 4, true, -4}}) {
        const POSITION_SHIFT shift = PositionShiftFor(c.portrait, c.changeH, c.value);
        EXPECT_EQ(c.horizontal, shift.horizontal) << c.portrait << c.changeH;
        EXPECT_EQ(c.sent, shift.value) << c.portrait << c.changeH;
    }
}

TEST(WallRecordsOther, AdjustmentButtonsStopAtTheBlocksOuterEdges) {
    struct Case {
        const char* name;
        int area[9];
        bool portrait;
        int h, v;
        bool up, down, left, right;
    };
    // In landscape the last row stops Up at v = 0 and the last column stops Left at h = 0; with h
    // = 1 and v = -1 there is room to go back, so all four are free. A single column is first and
    // last at once, which stops Left and Right together. Without a block no button is enabled.
    const Case cases[] = {
        // Last monitor of a 2 x 2 block: last row and last column.
        {"square last, unshifted", {3, 1, 1, 0, 1, 0, 1, 2, 2}, false, 0, 0, false, true, false, true},
        {"square last, shifted in", {3, 1, 1, 0, 1, 0, 1, 2, 2}, false, 1, -1, true, true, true, true},
        // Middle row of a 1 x 3 column: up and down free, left and right stop at 0.
        {"middle row", {1, 0, 1, 0, 0, 0, 2, 1, 3}, false, 0, 0, true, true, false, false},
        // Portrait: the first monitor's first row limits Left, its first column Down.
        {"portrait first", {0, 0, 0, 0, 1, 0, 1, 2, 2}, true, 0, 0, true, false, false, true},
        {"portrait first, moved", {0, 0, 0, 0, 1, 0, 1, 2, 2}, true, 1, 1, true, true, true, true},
        {"no block", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, false, 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        const POSITION_BUTTONS b = PositionButtonsFor(c.area, c.portrait, c.h, c.v);
        EXPECT_EQ(c.up, b.up) << c.name;
        EXPECT_EQ(c.down, b.down) << c.name;
        EXPECT_EQ(c.left, b.left) << c.name;
        EXPECT_EQ(c.right, b.right) << c.name;
    }
}

TEST(WallRecordsOther, IdIndicationShowsTheBracketedNumberWithoutQuotes) {
    // The label ends at the first closing bracket, so "[1]] x" gives "[1]", and a name without
    // brackets gives an empty label. Quotes and tabs inside the brackets are dropped; the command
    // puts the label between quotes, which a quote of its own would end early.
    const std::pair<const char*, const char*> labels[] = {
        {"[012] Lobby", "[012]"},      {"Lobby", ""},     {"", ""},
        {"[0\"1\"] \"Hall\"", "[01]"}, {"[1]] x", "[1]"}, {"[0\t7]", "[07]"},
    };
    for (const auto& [name, label] : labels) {
        EXPECT_EQ(label, IdIndicationLabel(name)) << name;
    }

    struct Case {
        const char* model;
        bool on;
        bool sent;
        int type;
        const char* text;
    };
    // QVR-3917 clears its text by sending an empty label, so switching off is a command too.
    // QVR-5501 has a command only for switching on, and off must return false.
    const Case cases[] = {
        {"QVR-3917", true, true, CMD_SET, "TXDP1:\"[012]\",2:\"\""},
        {"QVR-3917", false, true, CMD_SET, "TXDP1:\"\",2:\"\""},
        {"QVR-5501", true, true, CMD_GET_STRING, "IDCK0000"},
        {"QVR-5501", false, false, 0, ""},
    };
    for (const Case& c : cases) {
        PANEL_DATA monitor(kPanelKindMonitor);
        monitor.name = "[012] Lobby";
        monitor.modelName = c.model;
        ST_MONITOR_COMMAND record{};
        EXPECT_EQ(c.sent, BuildIdIndicationRecord(monitor, c.on, &record)) << c.model << c.on;
        // When nothing is sent, only the return value is checked; the type and text in that row
        // are fillers.
        if (c.sent) {
            EXPECT_EQ(c.type, record.type) << c.model << c.on;
            EXPECT_EQ(c.text, RecordCommandText(record)) << c.model << c.on;
            EXPECT_EQ(nullptr, record.value);
        }
    }
}

} // namespace
