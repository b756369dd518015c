// The tree item: its defaults, independent copies, the layout the connection control library reads, and the
// mappings to and from the store's monitor and group records, also through the real store and its files.
#include "Linnowar/PANEL_DATA.h"

#include "TOLVEX/TOLVEX.h"
#include "tests/TOLVEX/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A monitor with a distinct value in every field.
PANEL_DATA FullMonitor() {
    // Each value set here differs from what the constructor gives, so a mapping that skips a field
    // leaves a default behind and the comparison fails. The run-time and group-only fields
    // (enabled, portrait, wallRows, wallColumns, bezel) are left alone because the monitor mapping
    // does not carry them.
    PANEL_DATA p(kPanelKindMonitor);
    p.number = 17;
    p.parentGroup = 4;
    // The comma here, the backslash in text2 and the comma in the password must survive the CSV
    // file in the store test.
    p.name = "[017] Lobby, left";
    p.text2 = "second\\text";
    p.modelName = "QVR-7710";
    p.serialNo = "SN-00042";
    p.modelCode = 7;
    p.interfaceType = 1;
    p.ipAddress = 0xC0A8011Fu; // 192.168.1.31: first octet above 127
    p.dataPort = 7142;
    p.macAddress = "00:11:22:33:44:55";
    p.userName = "operator";
    p.password = "s3cret,pw";
    p.comPort = 3;
    p.baudRate = 115200;
    p.monitorId = 12;
    p.inUse = 0;
    p.monitoringTarget = 0;
    p.spare752 = 752;
    p.optionFlags = 3;
    p.scheduled = 1;
    p.scheduleNo = 5;
    p.wallAssigned = 1;
    p.wallCell = 6;
    p.wallNo = 2;
    p.wallRow = 1;
    p.wallColumn = 3;
    p.enlargeState = 2;
    p.enlarged = 1;
    // Gives 100 to 108, one value per slot, so a shifted index or a copy that stops early shows
    // up.
    for (int i = 0; i < 9; ++i)
        p.enlargeArea[i] = 100 + i;
    p.enlargeNo = 8;
    // A negative value checks that the sign survives the record and the file.
    p.adjustH = -4;
    p.adjustV = 9;
    return p;
}

// Every field the monitor mapping carries, compared one by one.
void ExpectSameMonitorFields(const PANEL_DATA& a, const PANEL_DATA& b) {
    // EXPECT rather than ASSERT lets one run report all the fields that differ. The kind and the
    // fields outside the monitor mapping are not compared, so a test that depends on them has to
    // check them itself. A new field in the mapping needs a line here and a non-default value in
    // FullMonitor.
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.parentGroup, b.parentGroup);
    EXPECT_EQ(a.name.View(), b.name.View());
    EXPECT_EQ(a.text2.View(), b.text2.View());
    EXPECT_EQ(a.modelName.View(), b.modelName.View());
    EXPECT_EQ(a.serialNo.View(), b.serialNo.View());
    EXPECT_EQ(a.modelCode, b.modelCode);
    EXPECT_EQ(a.interfaceType, b.interfaceType);
    EXPECT_EQ(a.ipAddress, b.ipAddress);
    EXPECT_EQ(a.dataPort, b.dataPort);
    EXPECT_EQ(a.macAddress.View(), b.macAddress.View());
    EXPECT_EQ(a.userName.View(), b.userName.View());
    EXPECT_EQ(a.password.View(), b.password.View());
    EXPECT_EQ(a.comPort, b.comPort);
    EXPECT_EQ(a.baudRate, b.baudRate);
    EXPECT_EQ(a.monitorId, b.monitorId);
    EXPECT_EQ(a.inUse, b.inUse);
    EXPECT_EQ(a.monitoringTarget, b.monitoringTarget);
    EXPECT_EQ(a.spare752, b.spare752);
    EXPECT_EQ(a.optionFlags, b.optionFlags);
    EXPECT_EQ(a.scheduled, b.scheduled);
    EXPECT_EQ(a.scheduleNo, b.scheduleNo);
    EXPECT_EQ(a.wallAssigned, b.wallAssigned);
    EXPECT_EQ(a.wallCell, b.wallCell);
    EXPECT_EQ(a.wallNo, b.wallNo);
    EXPECT_EQ(a.wallRow, b.wallRow);
    EXPECT_EQ(a.wallColumn, b.wallColumn);
    EXPECT_EQ(a.enlargeState, b.enlargeState);
    EXPECT_EQ(a.enlarged, b.enlarged);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.enlargeArea[i], b.enlargeArea[i]) << "enlargeArea[" << i << "]";
    EXPECT_EQ(a.enlargeNo, b.enlargeNo);
    EXPECT_EQ(a.adjustH, b.adjustH);
    EXPECT_EQ(a.adjustV, b.adjustV);
}

// Used both on a newly built group and on a monitor filled from a record, since reading a monitor
// record must not touch these fields.
void ExpectGroupOnlyDefaults(const PANEL_DATA& p) {
    EXPECT_EQ(0, p.portrait);
    EXPECT_EQ(2, p.wallRows);
    EXPECT_EQ(2, p.wallColumns);
    for (int width : p.bezel)
        EXPECT_EQ(50, width);
}

// Taking the array by reference lets the compiler deduce N, and strnlen stops there, so an array
// without a NUL yields N characters instead of a read past its end.
template <size_t N> std::string ArrayText(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

} // namespace

TEST(PanelData, ConstructorSetsTheDefaultsOfEveryField) {
    const PANEL_DATA p(kPanelKindGroup);
    // The kinds are compared as plain numbers, group 1 here and monitor 0 at the end, because the
    // connection library reads the kind as the object's first integer.
    EXPECT_EQ(1, p.kind);
    EXPECT_EQ(0, p.number);
    EXPECT_EQ(0, p.parentGroup);
    for (const PanelText* text :
         {&p.name, &p.text2, &p.modelName, &p.serialNo, &p.macAddress, &p.userName, &p.password}) {
        // An empty text must still give a real pointer: the layout test, for one, builds a string
        // straight from the stored pointer, which is undefined for null.
        ASSERT_NE(nullptr, text->CStr());
        EXPECT_TRUE(text->Empty());
    }
    EXPECT_EQ(1, p.modelCode);
    EXPECT_EQ(0, p.interfaceType);
    EXPECT_EQ(kDefaultPanelIpAddress, p.ipAddress);
    // The first octet sits in the highest byte, so 0xC0A8011F shifted right by 24 leaves 0xC0,
    // which is 192.
    EXPECT_EQ(192u, p.ipAddress >> 24); // a private address
    EXPECT_EQ(10008, p.dataPort);
    EXPECT_EQ(1, p.comPort);
    EXPECT_EQ(38400, p.baudRate);
    EXPECT_EQ(0, p.monitorId);
    EXPECT_EQ(1, p.inUse);
    EXPECT_EQ(1, p.monitoringTarget);
    EXPECT_EQ(0, p.spare752);
    EXPECT_EQ(0, p.optionFlags);
    EXPECT_EQ(0, p.scheduled);
    EXPECT_EQ(0, p.scheduleNo);
    EXPECT_EQ(0, p.wallAssigned);
    EXPECT_EQ(-1, p.wallCell);
    EXPECT_EQ(-1, p.wallNo);
    EXPECT_EQ(1, p.enabled);
    EXPECT_EQ(-1, p.wallRow);
    EXPECT_EQ(-1, p.wallColumn);
    EXPECT_EQ(0, p.enlargeState);
    EXPECT_EQ(0, p.enlarged);
    for (int area : p.enlargeArea)
        EXPECT_EQ(-1, area);
    EXPECT_EQ(-1, p.enlargeNo);
    ExpectGroupOnlyDefaults(p);
    EXPECT_EQ(0, p.adjustH);
    EXPECT_EQ(0, p.adjustV);
    EXPECT_EQ(0, PANEL_DATA(kPanelKindMonitor).kind);
}

TEST(PanelData, CopiesOwnTheirTexts) {
    PANEL_DATA source = FullMonitor();
    PANEL_DATA copy(source);
    // Different pointers show that the copy has its own buffer. With a shared one, the changes to
    // the source below would alter the copy or leave it pointing at released memory.
    EXPECT_NE(source.name.CStr(), copy.name.CStr());
    ExpectSameMonitorFields(source, copy);

    source.name = "changed";
    source.password = std::string(300, 'p');
    EXPECT_EQ("[017] Lobby, left", copy.name);
    EXPECT_EQ("s3cret,pw", copy.password);

    // Starts as a group so that the 0 checked after the assignment proves the kind is copied too;
    // ExpectSameMonitorFields does not look at it.
    PANEL_DATA assigned(kPanelKindGroup);
    assigned = copy;
    EXPECT_EQ(0, assigned.kind);
    EXPECT_NE(copy.userName.CStr(), assigned.userName.CStr());
    ExpectSameMonitorFields(copy, assigned);

    // Self-assignment goes through a reference because compilers may warn about the direct form.
    // An assignment that released its own texts before copying them would lose the name here.
    const PANEL_DATA& self = assigned;
    assigned = self;
    EXPECT_EQ("[017] Lobby, left", assigned.name);
    // The source pointer lies inside the buffer being replaced, so the new text has to be taken
    // before the old buffer is released or overwritten.
    assigned.name = assigned.name.CStr(); // a text assigned from itself stays whole
    EXPECT_EQ("[017] Lobby, left", assigned.name);
    // Assigning a null pointer is allowed and means an empty text.
    assigned.modelName = nullptr;
    EXPECT_TRUE(assigned.modelName.Empty());
}

// The connection control library reads the connection fields by position from the object's start: 4-byte
// integers and one pointer-sized word per text, in the table's order, with no hidden word in front.
TEST(PanelData, ConnectionFieldsLieWhereTheConnectionLibraryReadsThem) {
    PANEL_DATA p = FullMonitor();
    // The test walks the object's raw bytes with one running offset. Adding, removing or
    // reordering a member before monitorId, or giving the class a virtual function, moves the
    // later reads and fails here.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(&p);
    const size_t ptr = sizeof(void*);
    size_t offset = 0;
    // memcpy reads the value without breaking the aliasing rules. Integers need no rounding, since
    // each step so far was 4 bytes or a pointer size, both multiples of 4.
    auto nextInt = [&] {
        int value;
        std::memcpy(&value, base + offset, 4);
        offset += 4;
        return value;
    };
    auto nextText = [&] {
        // Rounds up to the next pointer boundary, as the compiler pads. With 8-byte pointers the
        // three leading integers end at 12, and (12 + 7) / 8 * 8 gives 16; with 4-byte pointers 12
        // stays 12.
        offset = (offset + ptr - 1) / ptr * ptr;
        const char* text;
        std::memcpy(&text, base + offset, ptr);
        offset += ptr;
        // Works only while a PanelText is exactly one pointer to NUL-terminated characters; a
        // length or capacity member beside it would shift what follows.
        return std::string(text);
    };
    EXPECT_EQ(0, nextInt());  // kind
    EXPECT_EQ(17, nextInt()); // number
    EXPECT_EQ(4, nextInt());  // parentGroup
    EXPECT_EQ("[017] Lobby, left", nextText());
    EXPECT_EQ("second\\text", nextText());
    EXPECT_EQ("QVR-7710", nextText());
    EXPECT_EQ("SN-00042", nextText());
    EXPECT_EQ(7, nextInt());                                  // modelCode
    EXPECT_EQ(1, nextInt());                                  // interfaceType
    // The address has its top bit set, so it comes out of nextInt as a negative int; the cast
    // restores the unsigned value.
    EXPECT_EQ(0xC0A8011Fu, static_cast<unsigned>(nextInt())); // ipAddress
    EXPECT_EQ(7142, nextInt());                               // dataPort
    EXPECT_EQ("00:11:22:33:44:55", nextText());
    EXPECT_EQ("operator", nextText());
    EXPECT_EQ("s3cret,pw", nextText());
    EXPECT_EQ(3, nextInt());      // comPort
    EXPECT_EQ(115200, nextInt()); // baudRate
    EXPECT_EQ(12, nextInt());     // monitorId
}

TEST(PanelData, MonitorRoundTripsThroughTheStoreRecord) {
    const PANEL_DATA source = FullMonitor();
    TOLVEX_PANEL_DATA record;
    // Filling the record with a non-zero pattern first exposes bytes that ToStoreRecord fails to
    // write, such as the fill bytes and the tails of the text arrays checked below.
    std::memset(&record, 0x5A, sizeof(record));
    source.ToStoreRecord(&record);

    EXPECT_EQ(17, record.number);
    EXPECT_EQ("[017] Lobby, left", ArrayText(record.name));
    EXPECT_EQ("operator", ArrayText(record.userName));
    EXPECT_EQ(0xC0A8011Fu, record.ipAddress);
    EXPECT_EQ(108, record.enlargeArea[8]);
    EXPECT_EQ(0, record.fill730[0]);
    EXPECT_EQ(0, record.fill730[1]);
    EXPECT_EQ(0, record.name[sizeof(record.name) - 1]); // the rest of each text array is cleared

    // Read back into an item whose run-time and group-only fields were changed: those stay.
    PANEL_DATA back(kPanelKindGroup);
    back.enabled = 0;
    back.portrait = 1;
    back.wallRows = 5;
    back.wallColumns = 6;
    back.bezel[3] = 7;
    back.FromStoreRecord(&record);
    // The item was built as a group, so 0 shows that FromStoreRecord sets the kind itself.
    EXPECT_EQ(0, back.kind);
    ExpectSameMonitorFields(source, back);
    EXPECT_EQ(0, back.enabled);
    EXPECT_EQ(1, back.portrait);
    EXPECT_EQ(5, back.wallRows);
    EXPECT_EQ(6, back.wallColumns);
    EXPECT_EQ(7, back.bezel[3]);
}

TEST(PanelData, ANewItemReadFromARecordKeepsItsDefaults) {
    TOLVEX_PANEL_DATA record{};
    PANEL_DATA(kPanelKindMonitor).ToStoreRecord(&record);
    record.number = 3;
    record.ipAddress = (10u << 24) | 1u; // 10.0.0.1
    PANEL_DATA item(kPanelKindMonitor);
    item.FromStoreRecord(&record);
    EXPECT_EQ(0, item.kind);
    EXPECT_EQ(1, item.enabled);
    ExpectGroupOnlyDefaults(item);
    EXPECT_EQ(10u, item.ipAddress >> 24);
    EXPECT_EQ(1u, item.ipAddress & 0xFF);
}

// The pointer to member lets one test body run over each text field.
struct TextWidthCase {
    const char* field;
    PanelText PANEL_DATA::*member;
    size_t kept; // bytes the record keeps
};

// GoogleTest finds this overload through the parameter's type and prints the field name instead of
// the struct's raw bytes.
void PrintTo(const TextWidthCase& c, std::ostream* os) {
    *os << c.field;
}

class PanelDataTextWidth : public ::testing::TestWithParam<TextWidthCase> {};

// Texts longer than the record's arrays reach the store cut to the array width less one byte.
TEST_P(PanelDataTextWidth, LongTextsAreCutToTheRecordWidth) {
    const TextWidthCase& c = GetParam();
    PANEL_DATA item(kPanelKindMonitor);
    const std::string longText(300, 'x');
    // The dot binds tighter than .*, so c.member is taken first and then applied to item. Calling
    // View() on the result needs the parentheses used below.
    item.*c.member = longText;
    TOLVEX_PANEL_DATA record;
    item.ToStoreRecord(&record);
    PANEL_DATA back(kPanelKindMonitor);
    back.FromStoreRecord(&record);
    EXPECT_EQ(longText.substr(0, c.kept), (back.*c.member).View());

    // A text exactly at the width passes whole.
    item.*c.member = longText.substr(0, c.kept);
    // The longest text plus its NUL fills the array exactly, for example 19 + 1 bytes for
    // userName, so a limit one byte too strict fails here.
    item.ToStoreRecord(&record);
    back.FromStoreRecord(&record);
    EXPECT_EQ(c.kept, (back.*c.member).View().size());
}

// The last argument names each case after its field. GoogleTest requires such names to be unique
// and made of letters, digits or underscores, so a new case's field string must keep to that.
INSTANTIATE_TEST_SUITE_P(Fields, PanelDataTextWidth,
                         ::testing::Values(TextWidthCase{"name", &PANEL_DATA::name, 257},
                                           TextWidthCase{"text2", &PANEL_DATA::text2, 257},
                                           TextWidthCase{"modelName", &PANEL_DATA::modelName, 49},
                                           TextWidthCase{"serialNo", &PANEL_DATA::serialNo, 49},
                                           TextWidthCase{"macAddress", &PANEL_DATA::macAddress, 49},
                                           TextWidthCase{"userName", &PANEL_DATA::userName, 19},
                                           TextWidthCase{"password", &PANEL_DATA::password, 19}),
                         [](const auto& info) { return std::string(info.param.field); });

TEST(PanelData, ACutNeverSplitsAMultiByteCharacter) {
    PANEL_DATA item(kPanelKindMonitor);
    // 18 ASCII bytes, then a 2-byte character that would straddle the 19-byte limit.
    item.userName = std::string(18, 'u') + "\xC3\xA9" + "z";
    // 255 bytes, then a 3-byte character across the 257-byte limit.
    item.name = std::string(255, 'n') + "\xE2\x82\xAC";
    TOLVEX_PANEL_DATA record;
    item.ToStoreRecord(&record);
    // A plain cut at 19 bytes would leave the lone lead byte C3, which is invalid UTF-8, so the
    // whole character goes and 18 bytes remain. In the name, 255 + 3 exceeds 257, and two stray
    // bytes are dropped the same way.
    EXPECT_EQ(std::string(18, 'u'), ArrayText(record.userName));
    EXPECT_EQ(std::string(255, 'n'), ArrayText(record.name));

    // A character that fits ends the text whole.
    item.userName = std::string(17, 'u') + "\xC3\xA9" + "z";
    // 17 + 2 bytes reach the limit of 19 exactly, so only the z is lost. Backing up from each cut
    // regardless would wrongly drop the complete character.
    item.ToStoreRecord(&record);
    EXPECT_EQ(std::string(17, 'u') + "\xC3\xA9", ArrayText(record.userName));
}

TEST(PanelData, ARecordTextWithoutItsNulIsReadOnlyToTheArrayEnd) {
    TOLVEX_PANEL_DATA record{};
    // All 50 bytes are filled, leaving no terminator, so the reader must stop by the array's size.
    // The item then holds 50 characters, one more than the 49 that writing it back would keep.
    std::memset(record.modelName, 'm', sizeof(record.modelName));
    std::memset(record.serialNo, 's', sizeof(record.serialNo));
    PANEL_DATA item(kPanelKindMonitor);
    item.FromStoreRecord(&record);
    EXPECT_EQ(std::string(50, 'm'), item.modelName.View());
    EXPECT_EQ(std::string(50, 's'), item.serialNo.View());
}

TEST(PanelData, GroupRoundTripsThroughTheGroupRecord) {
    PANEL_DATA group(kPanelKindGroup);
    group.number = 9;
    // The group's name is cut like a monitor's: 300 bytes go in and 257 reach the record.
    group.name = std::string(300, 'g');
    group.parentGroup = 2;
    group.portrait = 1;
    group.wallRows = 3;
    group.wallColumns = 4;
    for (int i = 0; i < 6; ++i)
        group.bezel[i] = 10 + i;

    TOLVEX_GROUP_DATA record;
    std::memset(&record, 0x5A, sizeof(record));
    group.ToGroupRecord(&record);
    EXPECT_EQ(9, record.number);
    EXPECT_EQ(std::string(257, 'g'), ArrayText(record.name));
    EXPECT_EQ(2, record.parentGroup);
    EXPECT_EQ(1, record.portrait);
    EXPECT_EQ(3, record.rows);
    EXPECT_EQ(4, record.columns);
    EXPECT_EQ(15, record.bezel[5]);
    EXPECT_EQ(0, record.fill262[0]);
    EXPECT_EQ(0, record.fill262[1]);

    // Whatever the item held before, a group read from a record has the defaults outside the group's fields.
    PANEL_DATA back = FullMonitor();
    // FromStoreRecord keeps this flag, but FromGroupRecord resets the whole item, so it must be 1
    // again afterwards. A caller that needs the old run-time state has to save it before reading a
    // group.
    back.enabled = 0;
    back.FromGroupRecord(&record);
    EXPECT_EQ(1, back.kind);
    EXPECT_EQ(9, back.number);
    EXPECT_EQ(std::string(257, 'g'), back.name.View());
    EXPECT_EQ(2, back.parentGroup);
    EXPECT_EQ(1, back.portrait);
    EXPECT_EQ(3, back.wallRows);
    EXPECT_EQ(4, back.wallColumns);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(10 + i, back.bezel[i]);
    // Comparing with a newly built group rather than with literals keeps these checks in step with
    // the constructor.
    const PANEL_DATA defaults(kPanelKindGroup);
    EXPECT_TRUE(back.modelName.Empty());
    EXPECT_TRUE(back.userName.Empty());
    EXPECT_EQ(defaults.modelCode, back.modelCode);
    EXPECT_EQ(defaults.ipAddress, back.ipAddress);
    EXPECT_EQ(defaults.wallNo, back.wallNo);
    EXPECT_EQ(defaults.enlargeArea[4], back.enlargeArea[4]);
    EXPECT_EQ(1, back.enabled);
}

// Through the real store and its files: item -> record -> Panels.csv / Groups.csv -> record -> item.
class PanelDataStore : public StoreTest {};

// Each table is saved and closed before its file is opened again, so the second lookup can only
// see what the file held.
TEST_F(PanelDataStore, MonitorAndGroupComeBackFromTheStoreFiles) {
    const std::string panels = folder_.File("Panels.csv");
    const std::string groups = folder_.File("Groups.csv");
    const PANEL_DATA monitor = FullMonitor();
    TOLVEX_PANEL_DATA record;
    monitor.ToStoreRecord(&record);

    TOLVEX_HPANEL table = TOLVEX_OpenPanel(nullptr);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1, TOLVEX_InsertPanelData(table, -1, &record));
    ASSERT_EQ(1, TOLVEX_SavePanel(table, panels.c_str()));
    ASSERT_EQ(1, TOLVEX_ClosePanel(table));
    // The search text ends before the password's comma, so quoting or escaping of that comma could
    // not hide a plain password.
    EXPECT_EQ(std::string::npos, ReadBytes(panels).find("s3cret")) << "the password is stored encoded";

    table = TOLVEX_OpenPanel(panels.c_str());
    ASSERT_NE(nullptr, table);
    TOLVEX_PANEL_DATA stored;
    // A successful lookup gives 0 here, while insert, save and close give 1, so testing the result
    // as a plain true or false would misread it.
    ASSERT_EQ(0, TOLVEX_FindPanelData(table, 17, &stored));
    EXPECT_EQ(1, TOLVEX_ClosePanel(table));
    PANEL_DATA back(kPanelKindMonitor);
    back.FromStoreRecord(&stored);
    ExpectSameMonitorFields(monitor, back);

    PANEL_DATA group(kPanelKindGroup);
    // The number is left at 0. The later lookup uses groupRecord.number as it stands after the
    // insert, and the group it finds carries number 1.
    group.name = "Hall, east";
    group.parentGroup = 0;
    group.portrait = 1;
    group.wallRows = 3;
    group.bezel[0] = 12;
    TOLVEX_GROUP_DATA groupRecord;
    group.ToGroupRecord(&groupRecord);
    TOLVEX_HGROUP groupTable = TOLVEX_OpenGroup(nullptr);
    ASSERT_NE(nullptr, groupTable);
    ASSERT_EQ(1, TOLVEX_InsertGroupData(groupTable, -1, &groupRecord));
    ASSERT_EQ(1, TOLVEX_SaveGroup(groupTable, groups.c_str()));
    ASSERT_EQ(1, TOLVEX_CloseGroup(groupTable));

    groupTable = TOLVEX_OpenGroup(groups.c_str());
    ASSERT_NE(nullptr, groupTable);
    TOLVEX_GROUP_DATA storedGroup;
    ASSERT_EQ(0, TOLVEX_FindGroupData(groupTable, groupRecord.number, &storedGroup));
    EXPECT_EQ(1, TOLVEX_CloseGroup(groupTable));
    // Built as a monitor on purpose, so that kind 1 below comes from FromGroupRecord.
    PANEL_DATA groupBack(kPanelKindMonitor);
    groupBack.FromGroupRecord(&storedGroup);
    EXPECT_EQ(1, groupBack.kind);
    EXPECT_EQ(1, groupBack.number); // given by the store
    EXPECT_EQ("Hall, east", groupBack.name);
    EXPECT_EQ(1, groupBack.portrait);
    EXPECT_EQ(3, groupBack.wallRows);
    // Never set by this test, so 2 here and 50 in the last bezel slot show that defaults also pass
    // through the file unchanged.
    EXPECT_EQ(2, groupBack.wallColumns);
    EXPECT_EQ(12, groupBack.bezel[0]);
    EXPECT_EQ(50, groupBack.bezel[5]);
}
