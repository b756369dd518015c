// The group table: Groups.csv byte for byte against hand-written lines, numbering, the root record and the
// hierarchy walk.

#include <cstring>
#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace {

const char kDefaultRoot[] = "0,,0,0,2,2,50,50,50,50,50,50";

class GroupTableTest : public StoreTest {
protected:
    TOLVEX_HGROUP Open(const char* path) {
        TOLVEX_HGROUP group = TOLVEX_OpenGroup(path);
        EXPECT_NE(nullptr, group) << LastError();
        return group;
    }
    // Goes through path_, so a later TOLVEX_SaveGroup with nullptr writes back to the same file
    // the tests then read.
    TOLVEX_HGROUP OpenBytes(const std::string& bytes) {
        WriteBytes(path_, bytes);
        return Open(path_.c_str());
    }
    // Checks the values a record has when its row or its creator gave only number, name and
    // parent.
    static void ExpectDefaults(const TOLVEX_GROUP_DATA& record, int number, const char* name, int parent) {
        EXPECT_EQ(number, record.number);
        EXPECT_STREQ(name, record.name);
        EXPECT_EQ(parent, record.parentGroup);
        EXPECT_EQ(0, record.portrait);
        EXPECT_EQ(2, record.rows);
        EXPECT_EQ(2, record.columns);
        for (const int32_t width : record.bezel) {
            EXPECT_EQ(50, width);
        }
    }
    // Inserts groups (name, parent) at the end; returns their numbers.
    std::vector<int> Insert(TOLVEX_HGROUP group, const std::vector<std::pair<const char*, int>>& groups) {
        std::vector<int> numbers;
        for (const auto& [name, parent] : groups) {
            TOLVEX_GROUP_DATA record = MakeGroup(name, parent);
            // A number no table would give: the insert has to overwrite it with the assigned one,
            // which is read back from the record below.
            record.number = -77;
            EXPECT_EQ(1, TOLVEX_InsertGroupData(group, -1, &record)) << LastError();
            numbers.push_back(record.number);
        }
        return numbers;
    }

    // folder_ is inherited, so it is already built when this initializer asks it for a path.
    std::string path_ = folder_.File("Groups.csv");
};

// Covers both directions: a file that is opened and saved must come back unchanged, and a table
// built by calls must give exactly the expected bytes, then read back with its escapes removed.
TEST_F(GroupTableTest, FileIsWrittenByteForByte) {
    const std::string bytes = std::string("3,") + kDefaultRoot + "\r\n1,Lobby,0,0,2,2,50,50,50,50,50,50\r\n";
    TOLVEX_HGROUP group = OpenBytes(bytes);
    ASSERT_EQ(1, TOLVEX_GetGroupCount(group));
    const std::string copy = folder_.File("copy.csv");
    ASSERT_EQ(1, TOLVEX_SaveGroup(group, copy.c_str()));
    EXPECT_EQ(bytes, ReadBytes(copy));
    TOLVEX_CloseGroup(group);

    // Built through the exports: every field in its column, the name escaped.
    group = Open(nullptr);
    TOLVEX_GROUP_DATA root = MakeGroup("Wall, left\\A", 0);
    root.portrait = 1;
    root.rows = 3;
    root.columns = 4;
    for (int i = 0; i < 6; ++i) {
        root.bezel[i] = 10 + i;
    }
    ASSERT_EQ(1, TOLVEX_SetRootGroupData(group, &root));
    // CR and LF each turn into one space on saving, hence the two spaces in "Hall  2". The rows
    // value of -1 is written as it stands, without a range check.
    TOLVEX_GROUP_DATA hall = MakeGroup("Hall\r\n2", 0);
    hall.rows = -1;
    ASSERT_EQ(1, TOLVEX_InsertGroupData(group, -1, &hall));
    // The insert above has set hall.number to 1, so this group is stored with parent 1.
    TOLVEX_GROUP_DATA sub = MakeGroup("", hall.number);
    ASSERT_EQ(1, TOLVEX_InsertGroupData(group, -1, &sub));
    ASSERT_EQ(1, TOLVEX_SaveGroup(group, path_.c_str()));
    // The leading 2 is the last number given, after two inserts into a new table; the root's own
    // number 0 comes next. Comma and backslash in the name each get a backslash in front.
    EXPECT_EQ("2,0,Wall\\, left\\\\A,0,1,3,4,10,11,12,13,14,15\r\n"
              "1,Hall  2,0,0,-1,2,50,50,50,50,50,50\r\n"
              "2,,1,0,2,2,50,50,50,50,50,50\r\n",
              ReadBytes(path_));
    TOLVEX_CloseGroup(group);

    group = Open(path_.c_str());
    TOLVEX_GROUP_DATA back;
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &back));
    EXPECT_STREQ("Wall, left\\A", back.name);
    EXPECT_EQ(15, back.bezel[5]);
    TOLVEX_CloseGroup(group);
}

// An absent field keeps its default, while a present but empty integer reads as 0. The row
// starting with 8 shows both: parent, portrait and rows are empty and give 0, the 9 is the sixth
// field and lands in columns, and the bezels are absent and stay 50.
TEST_F(GroupTableTest, ShortAndEmptyRowsKeepDefaults) {
    // "7,Hall" lacks its integers; "8,,,,,9" has empty ones (0) and a present rows field; "" is a group 0.
    TOLVEX_HGROUP group = OpenBytes("5,\n7,Hall\n8,,,,,9\n\n9,x,0,0,2,2,50,50,50,50,50,50,extra\n");
    TOLVEX_GROUP_DATA record;
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &record));
    ExpectDefaults(record, 0, "", 0);
    // Groups 7, 8, the empty line and 9: the empty line counts as a record, and so does the row
    // with a surplus field.
    ASSERT_EQ(4, TOLVEX_GetGroupCount(group));
    ASSERT_EQ(1, TOLVEX_GetGroupData(group, 0, &record));
    ExpectDefaults(record, 7, "Hall", 0);
    ASSERT_EQ(1, TOLVEX_GetGroupData(group, 1, &record));
    EXPECT_EQ(8, record.number);
    EXPECT_EQ(0, record.parentGroup);
    EXPECT_EQ(0, record.portrait);
    EXPECT_EQ(0, record.rows);
    EXPECT_EQ(9, record.columns);
    EXPECT_EQ(50, record.bezel[0]);
    ASSERT_EQ(1, TOLVEX_GetGroupData(group, 2, &record));
    ExpectDefaults(record, 0, "", 0);
    // Line 1 held 5: the next group is 6.
    record = MakeGroup("new", 0);
    ASSERT_EQ(1, TOLVEX_InsertGroupData(group, -1, &record));
    EXPECT_EQ(6, record.number);
    TOLVEX_CloseGroup(group);
}

TEST_F(GroupTableTest, LineOneAloneAndEmptyFile) {
    for (const char* bytes : {"5,\r\n", "5"}) {
        TOLVEX_HGROUP group = OpenBytes(bytes);
        EXPECT_EQ(0, TOLVEX_GetGroupCount(group));
        TOLVEX_GROUP_DATA root;
        ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &root));
        ExpectDefaults(root, 0, "", 0);
        ASSERT_EQ(1, TOLVEX_SaveGroup(group, nullptr));
        EXPECT_EQ(std::string("5,") + kDefaultRoot + "\r\n", ReadBytes(path_));
        TOLVEX_CloseGroup(group);
    }
    TOLVEX_HGROUP group = OpenBytes("");
    ASSERT_EQ(1, TOLVEX_SaveGroup(group, nullptr));
    EXPECT_EQ(std::string("0,") + kDefaultRoot + "\r\n", ReadBytes(path_));
    TOLVEX_CloseGroup(group);
}

TEST_F(GroupTableTest, NewTableDefaults) {
    TOLVEX_HGROUP group = Open(nullptr);
    EXPECT_EQ(0, TOLVEX_GetGroupCount(group));
    // Index -1 stands for the root here. A root without children gives -1 as a normal answer, so
    // no error text is set.
    EXPECT_EQ(-1, TOLVEX_GetChildGroupNumber(group, -1));
    EXPECT_EQ("", LastError());
    TOLVEX_GROUP_DATA root;
    // The pattern shows which bytes the call writes: the record's fields are replaced, but the
    // fill bytes must still hold 0x33 afterwards.
    std::memset(&root, 0x33, sizeof root);
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &root));
    ExpectDefaults(root, 0, "", 0);
    EXPECT_EQ(0x33, root.fill262[0]);
    TOLVEX_CloseGroup(group);
}

// The counter only moves up: it starts at 7 from the file, and neither deleting the highest group
// nor clearing the table gives a number back.
TEST_F(GroupTableTest, NumbersGrowAndAreNeverGivenTwice) {
    TOLVEX_HGROUP group = OpenBytes("7,\r\n");
    EXPECT_EQ((std::vector<int>{8, 9, 10}), Insert(group, {{"a", 0}, {"b", 0}, {"c", 0}}));
    ASSERT_EQ(2, TOLVEX_FindGroupData(group, 10, nullptr));
    // Removes index 2, which is number 10, the highest so far. The next insert must give 11 and
    // not 10 again.
    ASSERT_EQ(1, TOLVEX_DeleteGroupData(group, 2));
    EXPECT_EQ((std::vector<int>{11}), Insert(group, {{"d", 0}}));

    // Inserting at an index shifts the later records; an index past the end appends.
    TOLVEX_GROUP_DATA record = MakeGroup("front", 0);
    ASSERT_EQ(1, TOLVEX_InsertGroupData(group, 0, &record));
    EXPECT_EQ(12, record.number);
    // The order is now 12, 8, 9, 11, so the record inserted at 99 lands at index 4 with number 13.
    EXPECT_EQ(0, TOLVEX_FindGroupData(group, 12, nullptr));
    record = MakeGroup("far", 0);
    ASSERT_EQ(1, TOLVEX_InsertGroupData(group, 99, &record));
    EXPECT_EQ(4, TOLVEX_FindGroupData(group, 13, &record));
    EXPECT_STREQ("far", record.name);

    // Deleting all keeps the root and the last number.
    TOLVEX_GROUP_DATA root = MakeGroup("root", 0);
    ASSERT_EQ(1, TOLVEX_SetRootGroupData(group, &root));
    // For deletion -1 means every group, which is why the invalid indexes tried further down are
    // -2 and 1, the latter being the count at that point.
    ASSERT_EQ(1, TOLVEX_DeleteGroupData(group, -1));
    EXPECT_EQ(0, TOLVEX_GetGroupCount(group));
    EXPECT_EQ((std::vector<int>{14}), Insert(group, {{"e", 0}}));
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &root));
    EXPECT_STREQ("root", root.name);

    for (int bad : {-2, 1}) {
        EXPECT_EQ(0, TOLVEX_DeleteGroupData(group, bad));
        EXPECT_EQ("TOLVEX_DeleteGroupData::Invalid group number.", LastError());
    }
    // Number 8 went with the full deletion. Not finding a number is an ordinary result: -1, and
    // the text of the failed deletions is gone.
    EXPECT_EQ(-1, TOLVEX_FindGroupData(group, 8, &record));
    EXPECT_EQ("", LastError());
    TOLVEX_CloseGroup(group);
}

// A group can't be its own parent, and a refused call leaves the stored record as it was. The
// number in the caller's record is ignored: 55 is passed in, 1 stays.
TEST_F(GroupTableTest, SetGroupKeepsNumberAndRefusesItselfAsParent) {
    TOLVEX_HGROUP group = Open(nullptr);
    Insert(group, {{"P", 0}, {"Q", 1}});
    TOLVEX_GROUP_DATA record = MakeGroup("P2", 1);
    record.number = 55;
    EXPECT_EQ(0, TOLVEX_SetGroupData(group, 0, &record));
    EXPECT_EQ("TOLVEX_SetGroupData::Invalid parent group number.", LastError());
    TOLVEX_GROUP_DATA back;
    ASSERT_EQ(1, TOLVEX_GetGroupData(group, 0, &back));
    ExpectDefaults(back, 1, "P", 0);

    // A child of the group as parent is the caller's business.
    record.parentGroup = 2;
    record.rows = 5;
    EXPECT_EQ(1, TOLVEX_SetGroupData(group, 0, &record));
    ASSERT_EQ(1, TOLVEX_GetGroupData(group, 0, &back));
    EXPECT_EQ(1, back.number);
    EXPECT_STREQ("P2", back.name);
    EXPECT_EQ(2, back.parentGroup);
    EXPECT_EQ(5, back.rows);

    // Unlike deletion and the child lookup, reading and setting give -1 no special meaning; 2 is
    // the group count.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(0, TOLVEX_SetGroupData(group, bad, &record));
        EXPECT_EQ("TOLVEX_SetGroupData::Invalid group number.", LastError());
        EXPECT_EQ(0, TOLVEX_GetGroupData(group, bad, &back));
        EXPECT_EQ("TOLVEX_GetGroupData::Invalid group number.", LastError());
    }
    TOLVEX_CloseGroup(group);
}

// The root follows the opposite parent rule to ordinary groups: its own number, here 3, is
// accepted as parent and 5 is refused. The error text names TOLVEX_SetGroupData although the root
// call was made.
TEST_F(GroupTableTest, RootRecordChecksParentAndKeepsNumber) {
    TOLVEX_HGROUP group = OpenBytes("4,3,Top,0,1,3,3,1,1,1,1,1,1\r\n");
    TOLVEX_GROUP_DATA root;
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &root));
    EXPECT_EQ(3, root.number);
    EXPECT_STREQ("Top", root.name);

    TOLVEX_GROUP_DATA update = MakeGroup("Top2", 5);
    EXPECT_EQ(0, TOLVEX_SetRootGroupData(group, &update));
    EXPECT_EQ("TOLVEX_SetGroupData::Invalid parent group number.", LastError());
    update.parentGroup = 3; // equal to the root's number
    update.number = 42;
    EXPECT_EQ(1, TOLVEX_SetRootGroupData(group, &update));
    EXPECT_EQ("", LastError());
    ASSERT_EQ(1, TOLVEX_GetRootGroupData(group, &root));
    EXPECT_EQ(3, root.number);
    EXPECT_STREQ("Top2", root.name);
    EXPECT_EQ(3, root.parentGroup);
    EXPECT_EQ(0, TOLVEX_GetGroupCount(group));              // not counted
    EXPECT_EQ(-1, TOLVEX_FindGroupData(group, 3, nullptr)); // not found by number
    TOLVEX_CloseGroup(group);
}

// Despite their names, the walk functions take and return table indexes, not group numbers. Number
// 4, for instance, is index 3.
TEST_F(GroupTableTest, HierarchyWalk) {
    // P (1, root), Q (2, under P), R (3, root), S (4, under P), in this table order.
    TOLVEX_HGROUP group = Open(nullptr);
    ASSERT_EQ((std::vector<int>{1, 2, 3, 4}), Insert(group, {{"P", 0}, {"Q", 1}, {"R", 0}, {"S", 1}}));
    struct Step {
        int (*walk)(TOLVEX_HGROUP, int);
        int index;
        int expected;
    };
    // Siblings are matched by parent and may lie apart in the table: from Q at index 1 the next
    // sibling is S at 3, skipping R. A parent of -1 means the group sits directly under the root.
    const Step steps[] = {
        {TOLVEX_GetChildGroupNumber, -1, 0},       {TOLVEX_GetChildGroupNumber, 0, 1},
        {TOLVEX_GetChildGroupNumber, 1, -1},       {TOLVEX_GetNextSiblingGroupNumber, 1, 3},
        {TOLVEX_GetNextSiblingGroupNumber, 0, 2},  {TOLVEX_GetNextSiblingGroupNumber, 3, -1},
        {TOLVEX_GetPrevSiblingGroupNumber, 3, 1},  {TOLVEX_GetPrevSiblingGroupNumber, 2, 0},
        {TOLVEX_GetPrevSiblingGroupNumber, 0, -1}, {TOLVEX_GetParentGroupNumber, 3, 0},
        {TOLVEX_GetParentGroupNumber, 0, -1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.expected, step.walk(group, step.index)) << "index " << step.index;
        EXPECT_EQ("", LastError());
    }
    EXPECT_TRUE(TakeBoxes().empty());

    // A parent number that no record has: -1 without a text.
    TOLVEX_GROUP_DATA orphan = MakeGroup("O", 99);
    // R moves under a number that doesn't exist. Setting it succeeds, but no walk from the root
    // can reach it any more, so R is missing from the order expected at the end.
    ASSERT_EQ(1, TOLVEX_SetGroupData(group, 2, &orphan));
    EXPECT_EQ(-1, TOLVEX_GetParentGroupNumber(group, 2));
    EXPECT_EQ("", LastError());

    // The depth-first walk of the monitor tree: child, then its children, then the next sibling.
    std::vector<std::string> order;
    // The lambda receives itself as self because it can't name itself while being defined. It
    // returns void since ASSERT_EQ contains a plain return, which leaves just the current level of
    // the walk.
    auto visit = [&](auto&& self, int index) -> void {
        // An index of -1 ends the loop, so descending into a group without children returns at
        // once.
        for (; index >= 0; index = TOLVEX_GetNextSiblingGroupNumber(group, index)) {
            TOLVEX_GROUP_DATA record;
            ASSERT_EQ(1, TOLVEX_GetGroupData(group, index, &record));
            order.push_back(record.name);
            self(self, TOLVEX_GetChildGroupNumber(group, index));
        }
    };
    visit(visit, TOLVEX_GetChildGroupNumber(group, -1));
    EXPECT_EQ((std::vector<std::string>{"P", "Q", "S"}), order);
    TOLVEX_CloseGroup(group);
}

// Only the child lookup takes -1, as the root, so its lower bad index is -2; the others refuse -1
// already. With one group, 1 is the first index past the end.
TEST_F(GroupTableTest, HierarchyIndexFailures) {
    TOLVEX_HGROUP group = Open(nullptr);
    Insert(group, {{"P", 0}});
    struct Case {
        int (*walk)(TOLVEX_HGROUP, int);
        int index;
        const char* text;
    };
    const Case cases[] = {
        {TOLVEX_GetChildGroupNumber, -2, "TOLVEX_GetChildGroupNumber::Invalid group number."},
        {TOLVEX_GetChildGroupNumber, 1, "TOLVEX_GetChildGroupNumber::Invalid group number."},
        {TOLVEX_GetParentGroupNumber, -1, "TOLVEX_GetParentGroupNumber::Invalid group number."},
        {TOLVEX_GetNextSiblingGroupNumber, 1, "TOLVEX_GetNextSiblingGroupNumber::Invalid group number."},
        {TOLVEX_GetPrevSiblingGroupNumber, -1, "TOLVEX_GetPrevSiblingGroupNumber::Invalid group number."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, c.walk(group, c.index));
        EXPECT_EQ(c.text, LastError());
    }
    // One box for each failed call, whereas the -1 answers in HierarchyWalk raised none.
    EXPECT_EQ(5u, TakeBoxes().size());
    TOLVEX_CloseGroup(group);
}

// A null path means the table's own path, which a new table lacks, and an empty path is refused
// with a different text. The successful save then clears the error.
TEST_F(GroupTableTest, SaveAndOpenFailures) {
    TOLVEX_HGROUP group = Open(nullptr);
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, nullptr));
    EXPECT_EQ("TOLVEX_SaveGroup::Invalid group path (= NULL).", LastError());
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, ""));
    EXPECT_EQ("Group file is unknown.", LastError());
    EXPECT_EQ(1, TOLVEX_SaveGroup(group, path_.c_str()));
    EXPECT_EQ("", LastError());
    TOLVEX_CloseGroup(group);

    EXPECT_EQ(nullptr, TOLVEX_OpenGroup(""));
    EXPECT_EQ("Group file is unknown.", LastError());
    // A missing file gives nullptr without a text, so a caller can tell it from a path that exists
    // but can't be read, such as the folder below, whose text names the path.
    EXPECT_EQ(nullptr, TOLVEX_OpenGroup(folder_.File("none.csv").c_str()));
    EXPECT_EQ("", LastError());
    EXPECT_EQ(nullptr, TOLVEX_OpenGroup(folder_.Path().c_str()));
    EXPECT_NE(std::string::npos, LastError().find(folder_.Path())) << LastError();
}

} // namespace
