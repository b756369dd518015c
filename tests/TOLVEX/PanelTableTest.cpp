// The monitor table: Panels.csv rows byte for byte against hand-written lines, and the panel exports.

#include <algorithm>
#include <cstring>
#include <string>

#include "StoreTestSupport.h"
#include "TOLVEX/StoredText.h"

namespace {

// The new-monitor row of the registration, CR LF as written.
const char kLobbyRow[] =
    "1,0,[001] Lobby,,,1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
    "0,0\r\n";

class PanelTableTest : public StoreTest {
protected:
    // Opens path (or a new table for nullptr) and expects success.
    TOLVEX_HPANEL Open(const char* path) {
        TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path);
        EXPECT_NE(nullptr, panel) << LastError();
        return panel;
    }

    // Writes bytes to Panels.csv, opens it and returns record index (expects it to exist).
    TOLVEX_PANEL_DATA ReadRow(const std::string& bytes, int index = 0) {
        WriteBytes(path_, bytes);
        TOLVEX_HPANEL panel = Open(path_.c_str());
        TOLVEX_PANEL_DATA record;
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_EQ(1, TOLVEX_GetPanelData(panel, index, &record)) << LastError();
        TOLVEX_ClosePanel(panel);
        return record;
    }

    // Saves a new table holding the records and returns the file's bytes.
    template <typename... Records> std::string WriteRows(const Records&... records) {
        TOLVEX_HPANEL panel = Open(nullptr);
        const int inserted = (TOLVEX_InsertPanelData(panel, -1, &records) + ...);
        EXPECT_EQ(static_cast<int>(sizeof...(records)), inserted);
        EXPECT_EQ(1, TOLVEX_SavePanel(panel, path_.c_str())) << LastError();
        TOLVEX_ClosePanel(panel);
        return ReadBytes(path_);
    }

    std::string path_ = folder_.File("Panels.csv");
};

TEST_F(PanelTableTest, NewMonitorRowIsWrittenByteForByte) {
    EXPECT_EQ(kLobbyRow, WriteRows(MakeMonitor(1, "[001] Lobby")));
}

TEST_F(PanelTableTest, EveryFieldGoesToItsColumn) {
    TOLVEX_PANEL_DATA record;
    std::memset(&record, 0, sizeof record);
    record.number = 12;
    record.parentGroup = 3;
    std::strcpy(record.name, "Hall");
    std::strcpy(record.text2, "second");
    std::strcpy(record.modelName, "M40");
    record.modelCode = 7;
    record.comPort = 4;
    record.baudRate = 9600;
    record.monitorId = 25;
    record.inUse = 0;
    record.scheduled = 1;
    record.scheduleNo = 6;
    record.interfaceType = 1;
    record.ipAddress = 0xC0A8000A; // 192.168.0.10: first octet >= 128, written as a negative number
    record.dataPort = 7142;
    std::strcpy(record.macAddress, "00-11-22-33-44-55");
    std::strcpy(record.serialNo, "SN9");
    record.monitoringTarget = 0;
    std::strcpy(record.userName, "admin");
    std::strcpy(record.password, "p@ss,w\\rd");
    record.spare752 = 8;
    record.optionFlags = 9;
    record.wallAssigned = 1;
    record.wallCell = 10;
    record.wallRow = 11;
    record.wallColumn = 12;
    record.enlargeState = 13;
    record.enlarged = 1;
    for (int i = 0; i < 9; ++i) {
        record.enlargeArea[i] = 20 + i;
    }
    record.enlargeNo = 30;
    record.wallNo = 31;
    record.adjustH = -5;
    record.adjustV = 32;
    const std::string row =
        "12,3,Hall,second,M40,7,4,9600,25,false,true,6,1,-1062731766,7142,00-11-22-33-44-55,SN9,false,"
        "befqnfkhcn,cpafpdpoccmekmaphp,8,9,1,10,11,12,13,1,20,21,22,23,24,25,26,27,28,30,31,-5,32\r\n";
    EXPECT_EQ(row, WriteRows(record));

    const TOLVEX_PANEL_DATA back = ReadRow(row);
    TOLVEX_PANEL_DATA expected = record;
    std::memcpy(expected.fill730, back.fill730, sizeof expected.fill730);
    EXPECT_EQ(0, std::memcmp(&expected, &back, sizeof back));
}

TEST_F(PanelTableTest, TextsAreEscapedAndReadBack) {
    TOLVEX_PANEL_DATA record = MakeMonitor(2, "a,b\\c");
    std::strcpy(record.text2, "line\r\nbreak");
    std::strcpy(record.modelName, "x\\,y");
    const std::string bytes = WriteRows(record);
    EXPECT_EQ(0u, bytes.find("2,0,a\\,b\\\\c,line  break,x\\\\\\,y,1,"));

    const TOLVEX_PANEL_DATA back = ReadRow(bytes);
    EXPECT_STREQ("a,b\\c", back.name);
    EXPECT_STREQ("line  break", back.text2);
    EXPECT_STREQ("x\\,y", back.modelName);
}

TEST_F(PanelTableTest, BackslashBeforeOtherCharacterStaysAndMultiByteTextIsUnchanged) {
    // "\x" is not an escape; the bytes of a multi-byte character are never taken for "," or "\".
    const TOLVEX_PANEL_DATA back = ReadRow("3,0,C:\\x\\,\xE8\xA1\xA8\\\\\xE7\xA4\xBA,\xE3\x81\x82\r\n");
    EXPECT_STREQ("C:\\x,\xE8\xA1\xA8\\\xE7\xA4\xBA", back.name);
    EXPECT_STREQ("\xE3\x81\x82", back.text2);
    EXPECT_EQ("3,0,\xE8\xA1\xA8\xE7\xA4\xBA,,,1,", WriteRows(MakeMonitor(3, "\xE8\xA1\xA8\xE7\xA4\xBA")).substr(0, 15));
}

TEST_F(PanelTableTest, ShortRowsReadDefaults) {
    struct Case {
        const char* row;
        int wallNo;
        int adjustH;
    };
    const Case cases[] = {
        // Ends after field 21: every later field 0, wallNo -1.
        {"5,0,n,,,1,1,38400,0,true,false,0,0,0,10008,,,true,,,77", -1, 0},
        // A comma after field 38 is the line's last character: no field 39.
        {"5,0,n,,,1,1,38400,0,true,false,0,0,0,10008,,,true,,,77,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,", -1, 0},
        // Field 39 present but empty reads 0.
        {"5,0,n,,,1,1,38400,0,true,false,0,0,0,10008,,,true,,,77,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,4", 0, 4},
    };
    for (const Case& c : cases) {
        const TOLVEX_PANEL_DATA back = ReadRow(std::string(c.row) + "\r\n");
        EXPECT_EQ(5, back.number) << c.row;
        EXPECT_EQ(77, back.spare752) << c.row;
        EXPECT_EQ(0, back.optionFlags) << c.row;
        EXPECT_EQ(0, back.wallCell) << c.row;
        EXPECT_EQ(0, back.enlargeArea[8]) << c.row;
        EXPECT_EQ(c.wallNo, back.wallNo) << c.row;
        EXPECT_EQ(c.adjustH, back.adjustH) << c.row;
        EXPECT_EQ(0, back.adjustV) << c.row;
    }
}

TEST_F(PanelTableTest, EmptyLineIsEmptyMonitor) {
    WriteBytes(path_, std::string(kLobbyRow) + "\r\n" + kLobbyRow);
    TOLVEX_HPANEL panel = Open(path_.c_str());
    ASSERT_EQ(3, TOLVEX_GetPanelCount(panel));
    TOLVEX_PANEL_DATA record;
    ASSERT_EQ(1, TOLVEX_GetPanelData(panel, 1, &record));
    EXPECT_EQ(0, record.number);
    EXPECT_STREQ("", record.name);
    EXPECT_EQ(0, record.inUse);
    EXPECT_EQ(0, record.monitoringTarget);
    EXPECT_EQ(-1, record.wallNo);
    EXPECT_EQ(0, record.enlargeNo);
    TOLVEX_ClosePanel(panel);
}

TEST_F(PanelTableTest, MalformedFieldsReadAsZeroOrEmpty) {
    // Booleans: "true" in any case is 1, the digit 1 is 0. Integers: leading blanks, sign and digits up to the first
    // other character. Encoded fields: odd length or a letter out of range read empty.
    const TOLVEX_PANEL_DATA back =
        ReadRow(" 12x,-3,n,,,abc,+4,,0,TRUE,1,0,0,0,10008,,,TrUe,ijb,az,99999999999,-99999999999,extra\n");
    EXPECT_EQ(12, back.number);
    EXPECT_EQ(-3, back.parentGroup);
    EXPECT_EQ(0, back.modelCode);
    EXPECT_EQ(4, back.comPort);
    EXPECT_EQ(0, back.baudRate);
    EXPECT_EQ(1, back.inUse);
    EXPECT_EQ(0, back.scheduled);
    EXPECT_EQ(1, back.monitoringTarget);
    EXPECT_STREQ("", back.userName);
    EXPECT_STREQ("", back.password);
    EXPECT_EQ(2147483647, back.spare752);
    EXPECT_EQ(-2147483647 - 1, back.optionFlags);
    EXPECT_EQ(0, back.wallAssigned); // "extra"
}

TEST_F(PanelTableTest, FieldsAfterTheLastAreIgnored) {
    std::string row = kLobbyRow;
    row.insert(row.size() - 2, ",99,junk");
    const TOLVEX_PANEL_DATA back = ReadRow(row);
    EXPECT_EQ(0, back.adjustV);
    EXPECT_EQ(-1, back.wallNo);
}

TEST_F(PanelTableTest, LongTextsAreCutToTheirWidthOnCharacterBoundary) {
    // 300 ASCII bytes read as the first 257.
    const std::string ascii(300, 'n');
    TOLVEX_PANEL_DATA back = ReadRow("1,0," + ascii + "\r\n");
    EXPECT_EQ(ascii.substr(0, 257), back.name);

    // 256 ASCII bytes and a two-byte character: the character does not fit whole, so it goes whole.
    const std::string split = std::string(256, 'm') + "\xC3\xA9" + "tail";
    back = ReadRow("1,0," + split + ",," + std::string(48, 'q') + "\xE2\x82\xAC\r\n");
    EXPECT_EQ(std::string(256, 'm'), back.name);
    EXPECT_EQ(std::string(48, 'q'), back.modelName);

    // A log-in of 18 ASCII bytes and a two-byte character decodes to 20 bytes and is cut to 18.
    std::string stored;
    EncodeStoredText((std::string(18, 'u') + "\xC3\xA9").c_str(), &stored);
    back = ReadRow("1,0,n,,,1,1,38400,0,true,false,0,0,0,10008,,,true," + stored + ",\r\n");
    EXPECT_EQ(std::string(18, 'u'), back.userName);
}

TEST_F(PanelTableTest, RecordCopyBoundsCallerTexts) {
    // Caller buffers without a NUL: the copy takes width less one bytes, never splitting a character.
    TOLVEX_PANEL_DATA record = MakeMonitor(1, "x");
    std::memset(record.name, 'm', sizeof record.name);
    std::memcpy(record.name + 255, "\xE2\x82\xAC", 3);
    std::memset(record.userName, 'u', sizeof record.userName);
    std::memset(record.fill730, 0x77, sizeof record.fill730);
    TOLVEX_HPANEL panel = Open(nullptr);
    ASSERT_EQ(1, TOLVEX_InsertPanelData(panel, -1, &record));
    TOLVEX_PANEL_DATA back;
    std::memset(&back, 0x11, sizeof back);
    ASSERT_EQ(1, TOLVEX_GetPanelData(panel, 0, &back));
    EXPECT_EQ(std::string(255, 'm'), back.name);
    EXPECT_EQ(std::string(19, 'u'), back.userName);
    EXPECT_EQ(0x11, back.fill730[0]); // the fill bytes are never written
    EXPECT_EQ(-1, back.enlargeNo);
    EXPECT_EQ(10008, back.dataPort);
    TOLVEX_ClosePanel(panel);
}

TEST_F(PanelTableTest, LineEndsCrLfWrittenBothRead) {
    const std::string crlf = WriteRows(MakeMonitor(1, "a"), MakeMonitor(2, "b"));
    ASSERT_EQ(2, static_cast<int>(std::count(crlf.begin(), crlf.end(), '\n')));
    EXPECT_EQ(2, static_cast<int>(std::count(crlf.begin(), crlf.end(), '\r')));
    std::string lf = crlf;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    lf.pop_back(); // and no line end after the last row
    WriteBytes(path_, lf);
    TOLVEX_HPANEL panel = Open(path_.c_str());
    ASSERT_EQ(2, TOLVEX_GetPanelCount(panel));
    ASSERT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    EXPECT_EQ(crlf, ReadBytes(path_));
    TOLVEX_ClosePanel(panel);
}

TEST_F(PanelTableTest, InsertGetSetDeleteFind) {
    TOLVEX_HPANEL panel = Open(nullptr);
    for (int number : {10, 20, 30}) {
        const TOLVEX_PANEL_DATA record = MakeMonitor(number, "m");
        ASSERT_EQ(1, TOLVEX_InsertPanelData(panel, -1, &record));
    }
    const TOLVEX_PANEL_DATA first = MakeMonitor(5, "first");
    const TOLVEX_PANEL_DATA last = MakeMonitor(40, "last");
    EXPECT_EQ(1, TOLVEX_InsertPanelData(panel, 0, &first));
    EXPECT_EQ(1, TOLVEX_InsertPanelData(panel, -5, &last));
    EXPECT_EQ(1, TOLVEX_InsertPanelData(panel, 5, &last)); // at the count: appended
    EXPECT_EQ("", LastError());
    EXPECT_EQ(0, TOLVEX_InsertPanelData(panel, 7, &last));
    EXPECT_EQ("Invalid panel number.", LastError());
    ASSERT_EQ(6, TOLVEX_GetPanelCount(panel));

    TOLVEX_PANEL_DATA record;
    EXPECT_EQ(1, TOLVEX_GetPanelData(panel, 0, &record));
    EXPECT_STREQ("first", record.name);
    EXPECT_EQ("", LastError());
    for (int bad : {-1, 6}) {
        EXPECT_EQ(0, TOLVEX_GetPanelData(panel, bad, &record));
        EXPECT_EQ("Invalid panel number.", LastError());
    }

    // The lowest index of a number wins; not found is -1 without a text.
    EXPECT_EQ(4, TOLVEX_FindPanelData(panel, 40, nullptr));
    EXPECT_EQ(2, TOLVEX_FindPanelData(panel, 20, &record));
    EXPECT_EQ(20, record.number);
    EXPECT_EQ(0, TOLVEX_GetPanelData(panel, 9, &record));
    EXPECT_EQ(-1, TOLVEX_FindPanelData(panel, 99, &record));
    EXPECT_EQ("", LastError());

    // Set copies over the number too.
    TOLVEX_PANEL_DATA changed = MakeMonitor(21, "changed");
    EXPECT_EQ(1, TOLVEX_SetPanelData(panel, 2, &changed));
    EXPECT_EQ(-1, TOLVEX_FindPanelData(panel, 20, nullptr));
    EXPECT_EQ(2, TOLVEX_FindPanelData(panel, 21, &record));
    EXPECT_STREQ("changed", record.name);
    EXPECT_EQ(0, TOLVEX_SetPanelData(panel, 6, &changed));
    EXPECT_EQ("Invalid panel number.", LastError());

    EXPECT_EQ(1, TOLVEX_DeletePanelData(panel, 0));
    EXPECT_EQ(0, TOLVEX_FindPanelData(panel, 10, nullptr));
    EXPECT_EQ(0, TOLVEX_DeletePanelData(panel, -2));
    EXPECT_EQ("Invalid panel number.", LastError());
    EXPECT_EQ(0, TOLVEX_DeletePanelData(panel, 5));
    EXPECT_EQ(5, TOLVEX_GetPanelCount(panel));
    EXPECT_EQ(1, TOLVEX_DeletePanelData(panel, -1));
    EXPECT_EQ(0, TOLVEX_GetPanelCount(panel));
    EXPECT_EQ("", LastError());
    EXPECT_EQ(7u, TakeBoxes().size()); // one per failure above
    TOLVEX_ClosePanel(panel);
}

TEST_F(PanelTableTest, SavePaths) {
    TOLVEX_HPANEL panel = Open(nullptr);
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, nullptr));
    EXPECT_EQ("Invalid panel path (= NULL).", LastError());
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, ""));
    EXPECT_EQ("Panel file is unknown.", LastError());

    // An empty table writes an empty file, which opens as 0 records.
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, path_.c_str()));
    EXPECT_EQ("", LastError());
    EXPECT_EQ("", ReadBytes(path_));

    // The path saved to is the table's path from then on.
    const TOLVEX_PANEL_DATA record = MakeMonitor(1, "[001] Lobby");
    TOLVEX_InsertPanelData(panel, -1, &record);
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    EXPECT_EQ(kLobbyRow, ReadBytes(path_));
    TOLVEX_ClosePanel(panel);

    WriteBytes(path_, "");
    panel = Open(path_.c_str());
    EXPECT_EQ(0, TOLVEX_GetPanelCount(panel));
    TOLVEX_ClosePanel(panel);
}

TEST_F(PanelTableTest, OpenFailures) {
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(""));
    EXPECT_EQ("Panel file is unknown.", LastError());
    TakeBoxes();

    // A missing file fails without a text or a box.
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(folder_.File("missing.csv").c_str()));
    EXPECT_EQ("", LastError());
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(folder_.File("missing/Panels.csv").c_str()));
    EXPECT_EQ("", LastError());
    EXPECT_TRUE(TakeBoxes().empty());

    // A folder cannot be read: the text names the path.
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(folder_.Path().c_str()));
    EXPECT_NE(std::string::npos, LastError().find(folder_.Path())) << LastError();
    EXPECT_EQ(1u, TakeBoxes().size());
}

} // namespace
