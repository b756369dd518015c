// The monitor setting file and the monitor backup file on disk: what is written, what comes back, and damaged
// or altered files, each refused before anything of it is taken.
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/operation/MonitorBackupFile.h"
#include "Stellwarden/operation/MonitorSettingFile.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "tests/setting-file/FileLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using filelines::Joined;
using filelines::Lines;
using filelines::ReadAll;
using filelines::WriteAll;

// A record of a family-7 model with values away from the defaults, negative ones among them.
ST_MONITOR_SETTING ChangedRecord() {
    SettingDefaultsModel model;
    // Nothing in this function derives the flags from family, so family and the three OrLater
    // flags have to be kept in agreement by hand. Family 7 means all three are true.
    model.family = 7;
    model.modelNumber = 10;
    model.family4OrLater = model.family5OrLater = model.family7OrLater = true;
    ST_MONITOR_SETTING settings{};
    ST_QXB_SETTING board{};
    // The defaults fill every block first, so the lines below need to name only the fields that
    // should differ. The board record is required by the call but not used afterwards.
    LoadMonitorSettingDefaults(model, 3, &settings, &board);
    settings.control.VOLM = 27;
    settings.picture.OFSR = -100;
    settings.picture.CTMP = 99;
    settings.audio.AUTR = -7;
    settings.cmsValue.yellow = -3;
    settings.setup.MINT = 990;
    settings.setup.OPDL = 12;
    // Index 13 is the last audio select slot. The file counts from 1, so this value comes out as
    // AS14,2 at the end of its line, just as rgbRange[0] comes out as IR01,2.
    settings.option.audioSelect[13] = 2;
    settings.option.TMFT = 1;
    settings.picture.rgbRange[0] = 2;
    // SALT and TALT get different values on purpose: if the writer or the reader mixed up the two
    // neighbours, the values would come back exchanged and the comparison would notice.
    settings.function.SALT = 1;
    settings.function.TALT = 0;
    settings.function.PCIP = 2;
    settings.function.ALTG = 1;
    settings.BCLB = 200;
    settings.screen.CLCK = 777;
    // IDST has no place in the file. The 9 makes that visible: a record that starts at zero must
    // still hold 0 here after loading.
    settings.IDST = 9;
    return settings;
}

// Save and Load share one path in a folder owned by the fixture, so each Save or WriteAll replaces
// the file that the next Load reads. Tests that need damaged text skip Save and write the file
// directly.
class SettingFileTest : public ::testing::Test {
protected:
    // Writes a full-variant file of the record.
    void Save(const ST_MONITOR_SETTING& settings, SETTING_FILE_STATE state, const char* model = "QVR-7710") {
        // The ASSERT macros return from the function they stand in, which is why Save returns
        // void. A failure here ends Save but not the calling test, which would go on to read
        // whatever is at path.
        CCsvFile file;
        ASSERT_TRUE(file.Open(false, path.c_str()));
        WriteSettingFileHeader(&file, model);
        WriteSettingFileBody(&file, state, settings);
        // Close is checked as well as Open, so a file that could not be finished is reported here
        // and not as a puzzling read error later.
        ASSERT_TRUE(file.Close());
    }
    int Load(SETTING_FILE_STATE* state, ST_MONITOR_SETTING* settings) {
        CCsvFile file;
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(file.Open(true, path.c_str()));
        // The body reader is called on a freshly opened file without ReadSettingFileHeader before
        // it, so it has to get past the two header lines to the POWR line by itself.
        return ReadSettingFileBody(&file, state, settings);
    }

    // folder must stay declared before path: members are initialised in declaration order, and
    // path is built from folder.
    stelltest::TempFolder folder{"setting-file"};
    std::string path = folder / "MonitorSetting.msf";
};

TEST_F(SettingFileTest, AFullFileBringsBackEveryStoredFieldAndMarksTheBlocksRead) {
    const ST_MONITOR_SETTING saved = ChangedRecord();
    Save(saved, {1, 3});

    const std::vector<std::string> lines = Lines(ReadAll(path));
    // Two header lines, the POWR line and thirteen lines of settings make 16. The indexes below
    // count from 0, so lines[2] is the third line of the file.
    ASSERT_EQ(lines.size(), 16u);
    // The raw text is searched here because the line endings can only be seen before the file is
    // split into lines.
    EXPECT_NE(ReadAll(path).find("Stellwarden,1\r\nQVR-7710\r\n"), std::string::npos) << "CR LF on disk";
    EXPECT_EQ(lines[2], "POWR,1,INPS,3");
    EXPECT_EQ(lines[3], "WIDE,1,BMOD,0,VLMP,31,VOLM,27,MUTE,0");
    EXPECT_EQ(lines[12], "ALCK,0,LOSD,0,OFLD,0,SALT,1,TALT,0,PBTN,0,PCIP,2,ALTG,1") << "SALT before TALT";
    EXPECT_EQ(lines[13].substr(0, 10), "AS01,1,AS0");
    EXPECT_EQ(lines[13].substr(lines[13].size() - 6), "AS14,2");
    EXPECT_EQ(lines[14].substr(0, 7), "IR01,2,");
    EXPECT_EQ(lines[15], "BCLM,0,BCLB,200");
    EXPECT_NE(lines[4].find("OFSR,-100,"), std::string::npos);

    // Read into a record that differs everywhere: the stored fields come back, the rest stays.
    ST_MONITOR_SETTING loaded{};
    loaded.screen.CLCK = 600;
    SETTING_FILE_STATE state{0, 0};
    ASSERT_EQ(Load(&state, &loaded), 0);
    EXPECT_EQ(state.power, 1);
    EXPECT_EQ(state.inputMode, 3);
    ST_MONITOR_SETTING expected = saved;
    // From here the saved record is turned into what loading should give: parts the file does not
    // carry take the value of the target record, and the flags of the blocks that were read become
    // 1.
    expected.screen = loaded.screen;
    expected.IDST = 0;
    for (int* flag :
         {&expected.control.received, &expected.picture.received, &expected.audio.received, &expected.cmsHue.received,
          &expected.cmsSaturation.received, &expected.cmsValue.received, &expected.setup.received,
          &expected.setup.sensorReceived, &expected.option.received, &expected.function.received})
        *flag = 1;
    // The whole record is compared byte by byte, so a field added to ST_MONITOR_SETTING is covered
    // at once. If the file does not carry it and ChangedRecord leaves it other than zero, expected
    // has to be adjusted above.
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof loaded), 0);
    EXPECT_EQ(loaded.rcReceived, 0);
}

TEST_F(SettingFileTest, TheDefaultsOfEveryFamilyLoadBack) {
    for (int family : {1, 4, 5, 7, 9}) {
        SettingDefaultsModel model;
        model.family = family;
        model.modelNumber = 3;
        // The flags follow from the family number: family 5 sets the first two and leaves
        // family7OrLater false, while family 1 sets none.
        model.family4OrLater = family >= 4;
        model.family5OrLater = family >= 5;
        model.family7OrLater = family >= 7;
        ST_MONITOR_SETTING settings{};
        ST_QXB_SETTING board{};
        LoadMonitorSettingDefaults(model, 14, &settings, &board);
        Save(settings, {1, 1});
        SETTING_FILE_STATE state;
        // The result code is what counts here. The reader refuses values outside its ranges, so a
        // default that lies outside them would produce a file that the program writes but cannot
        // read back.
        EXPECT_EQ(Load(&state, &settings), 0) << "family " << family;
    }
}

TEST_F(SettingFileTest, PowerOffOrNoInputEndsTheReadingThere) {
    const struct {
        const char* line3;
        int power;
        int inputMode;
    } cases[] = {
        {"POWR,0,INPS,3", 0, 5},   // off: nothing but the power state, the input stays
        {"POWR,1,INPS,0", 1, 0},   // no input
        {"POWR,1,INPS,101", 1, 0}, // a TV-type input in a full file
    };
    for (const auto& c : cases) {
        // The text stops after the POWR line. A result of 0 therefore shows that the reader looked
        // for no further lines, since a powered file with a valid input and no body is refused as
        // broken.
        WriteAll(path, std::string("Stellwarden,1\nQVR-7710\n") + c.line3 + "\n");
        const ST_MONITOR_SETTING before = ChangedRecord();
        ST_MONITOR_SETTING settings = before;
        // The input starts at 5, a value in none of the files, so the cases can tell an input left
        // alone (still 5 when power is off) from one set to none (0).
        SETTING_FILE_STATE state{0, 5};
        EXPECT_EQ(Load(&state, &settings), 0) << c.line3;
        EXPECT_EQ(state.power, c.power) << c.line3;
        EXPECT_EQ(state.inputMode, c.inputMode) << c.line3;
        // The comparison covers the received flags too: when reading ends early, no block may be
        // marked as read.
        EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0) << c.line3;
    }
}

TEST_F(SettingFileTest, HeadersAreCheckedFirst) {
    // The result depends on three things: the key, the version number and the presence of a model
    // line. A higher version with the right key has its own code, so it can be told apart from
    // damage.
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"", kSettingFileBroken},
        {"Stellwarden,1\n", kSettingFileBroken},
        {"Settings,1\nQVR-7710\n", kSettingFileBroken},
        {"Stellwarden,2\nQVR-7710\n", kSettingFileNewVersion},
        {"Stellwarden,1\nqvr-7710 with, a comma\n", 0},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.text);
        CCsvFile file;
        ASSERT_TRUE(file.Open(true, path.c_str()));
        std::string model;
        EXPECT_EQ(ReadSettingFileHeader(&file, &model), c.result) << c.text;
        if (c.result == 0) {
            // The model is the complete second line, with its comma and lower case kept, and not
            // just the first comma-separated field.
            EXPECT_EQ(model, "qvr-7710 with, a comma");
        }
    }
}

// Damaged and altered full files: each is refused as broken.
TEST_F(SettingFileTest, DamagedAndOutOfRangeFilesAreRefused) {
    // The altered texts start from a file the writer produced, so each case differs from an
    // accepted file only in the damage it names.
    Save(ChangedRecord(), {1, 3});
    const std::vector<std::string> good = Lines(ReadAll(path));
    const auto with = [&](std::size_t line, const std::string& text) {
        std::vector<std::string> lines = good;
        lines[line] = text;
        return Joined(lines);
    };
    // Several texts would load without complaint if keys or gaps were ignored. With BMOD,1,WIDE,0
    // a reader going by position would take the same 1 and 0 as in the good file, and an empty
    // BMOD read as 0 would equal the stored value. The OFSR case cuts around the number, up to
    // ",OFSG", so that all keys and the pair count stay intact and the range alone decides.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"body ends after line 9", Joined({good.begin(), good.begin() + 9})},
        {"body ends before the last line", Joined({good.begin(), good.end() - 1})},
        {"power state 7", with(2, "POWR,7,INPS,3")},
        {"input position 57", with(2, "POWR,1,INPS,57")},
        {"negative input position", with(2, "POWR,1,INPS,-2")},
        {"volume of five digits", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,10000,MUTE,0")},
        {"missing value reads 0, outside WIDE", with(3, "WIDE,,BMOD,0,VLMP,31,VOLM,15,MUTE,0")},
        {"offset below its range",
         with(4, good[4].substr(0, good[4].find("OFSR,")) + "OFSR,-1000" + good[4].substr(good[4].find(",OFSG")))},
        {"number beyond int", with(15, "BCLM,0,BCLB,99999999999999")},
        {"backlight value 256", with(15, "BCLM,0,BCLB,256")},
        {"audio select 9", with(13, "AS01,9")},
        // The keys must be the record's, in its order: values are never taken by position.
        {"two keys swapped, values in range either way", with(3, "BMOD,1,WIDE,0,VLMP,31,VOLM,27,MUTE,0")},
        {"a key renamed", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLUME,27,MUTE,0")},
        {"a value missing where 0 is in range", with(3, "WIDE,1,BMOD,,VLMP,31,VOLM,27,MUTE,0")},
        {"the last pair left out", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,27")},
        {"the last value left out", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,27,MUTE")},
        {"a pair too many", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,27,MUTE,0,MUTE,1")},
        {"a value with letters after it", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,27x,MUTE,0")},
        {"power and input swapped", with(2, "INPS,3,POWR,1")},
        {"SALT and TALT in the record's order", with(12, "ALCK,0,LOSD,0,OFLD,0,TALT,0,SALT,1,PBTN,0,PCIP,2,ALTG,1")},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.text);
        SETTING_FILE_STATE state;
        ST_MONITOR_SETTING settings{};
        EXPECT_EQ(Load(&state, &settings), kSettingFileBroken) << c.what;
    }
}

TEST_F(SettingFileTest, TheTvVariantCarriesItsFiveValuesAndOnlyTvInputs) {
    // The initialiser goes by member position: the 7 appears as AVMD and the 4 as WIDE in the
    // expected line below. Inserting a member into ST_QXB_SETTING would shift these values.
    ST_QXB_SETTING saved{7, 20, 0, 0, 0, 0, 4, 2, 2, 0};
    saved.VOLM = 55;
    saved.MUTE = 1;
    {
        CCsvFile file;
        ASSERT_TRUE(file.Open(false, path.c_str()));
        WriteSettingFileHeader(&file, "PELMAR");
        WriteTvSettingFileBody(&file, {1, 103}, saved);
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Lines(ReadAll(path)), (std::vector<std::string>{"Stellwarden,1", "PELMAR", "POWR,1,INPS,103",
                                                              "WIDE,4,AVMD,7,VOLM,55,MUTE,1,ACSU,2"}));
    // Like Load of the fixture, but for the TV body reader. It opens the file anew on each call,
    // so the test can rewrite the file between calls.
    const auto load = [&](ST_QXB_SETTING* settings, SETTING_FILE_STATE* state) {
        CCsvFile file;
        EXPECT_TRUE(file.Open(true, path.c_str()));
        return ReadTvSettingFileBody(&file, state, settings);
    };
    ST_QXB_SETTING loaded{};
    SETTING_FILE_STATE state;
    ASSERT_EQ(load(&loaded, &state), 0);
    EXPECT_EQ(state.inputMode, 103);
    EXPECT_EQ(loaded.VOLM, 55);
    EXPECT_EQ(loaded.MUTE, 1);
    EXPECT_EQ(loaded.received, 1);

    // A full-variant input is no TV input: the input becomes none and nothing more is read.
    WriteAll(path, "Stellwarden,1\nPELMAR\nPOWR,1,INPS,3\nWIDE,4,AVMD,7,VOLM,55,MUTE,1,ACSU,2\n");
    // The record is cleared and the input set back to 103 because the earlier load left received
    // at 1. Without this, the checks below could not show what the second load did.
    loaded = ST_QXB_SETTING{};
    state = {1, 103};
    ASSERT_EQ(load(&loaded, &state), 0);
    EXPECT_EQ(state.inputMode, 0);
    EXPECT_EQ(loaded.received, 0);

    // An input of 150 is refused as broken, whereas the 3 above is accepted and turned into none.
    // The other texts have swapped keys, a missing last pair, an AVMD value out of range and no
    // value line at all.
    for (const char* text : {"Stellwarden,1\nPELMAR\nPOWR,1,INPS,150\nWIDE,4,AVMD,7,VOLM,55,MUTE,1,ACSU,2\n",
                             "Stellwarden,1\nPELMAR\nPOWR,1,INPS,103\nAVMD,4,WIDE,7,VOLM,55,MUTE,1,ACSU,2\n",
                             "Stellwarden,1\nPELMAR\nPOWR,1,INPS,103\nWIDE,4,AVMD,7,VOLM,55,MUTE,1\n",
                             "Stellwarden,1\nPELMAR\nPOWR,1,INPS,103\nWIDE,4,AVMD,9,VOLM,55,MUTE,1,ACSU,2\n",
                             "Stellwarden,1\nPELMAR\nPOWR,1,INPS,103\n"}) {
        WriteAll(path, text);
        EXPECT_EQ(load(&loaded, &state), kSettingFileBroken) << text;
    }
}

// ---- Backup file ----

std::string Digits(const std::vector<int>& values) {
    std::string text;
    // Values from 0 to 1023 give exactly four characters here, so 32 of them make the 128 digits
    // of a row. The padding matters because the digits have no separator: 5 must become 0005.
    char value[8];
    for (int v : values) {
        std::snprintf(value, sizeof value, "%04d", v);
        text += value;
    }
    return text;
}

std::vector<int> Same(int value) {
    return std::vector<int>(32, value);
}

TEST(BackupFileTest, GammaRowLinesCarryTheRowsCheckSum) {
    std::vector<int> identity;
    // The values 0, 2, 4 up to 62 add up to 992. With row 1 that is 993, or 3E1 in hexadecimal,
    // and its last two digits are the expected E1.
    for (int k = 0; k < 32; ++k)
        identity.push_back(2 * k);
    // The check sum is the row number plus the 32 values, cut to its low byte and written as two
    // hexadecimal digits; the colour does not count. For row 16 of 1023s: 16 + 32736 = 32752,
    // which is 7FF0, so F0.
    const struct {
        int colour;
        int row;
        std::vector<int> values;
        const char* ending;
    } cases[] = {
        {0, 1, Same(0), "01"}, {1, 16, Same(1023), "F0"}, {2, 1, identity, "E1"}, {0, 2, Same(1), "22"}, // 2 + 32
    };
    for (const auto& c : cases) {
        const std::string line = GammaRowLine(c.colour, c.row, Digits(c.values));
        // Four characters of command, two before the digits, 128 digits and two of check sum make
        // 136. The digits therefore start at index 6 and the check sum at 134.
        ASSERT_EQ(line.size(), 136u);
        // The colour number picks a letter from "RGB", so colours 0, 1 and 2 give UGRW, UGGW and
        // UGBW.
        EXPECT_EQ(line.substr(0, 4), std::string("UG") + "RGB"[c.colour] + "W");
        EXPECT_EQ(line.substr(134), c.ending);
        EXPECT_TRUE(IsGammaRowLine(line, c.colour, c.row));
    }
    const std::string good = GammaRowLine(1, 16, Digits(Same(1023)));
    std::string lowerSum = good;
    // The check sum is accepted in either letter case when a line is read, although GammaRowLine
    // writes capitals.
    lowerSum.replace(134, 2, "f0");
    EXPECT_TRUE(IsGammaRowLine(lowerSum, 1, 16));
    // Row and colour are passed in by the caller, so a line that is sound in itself is still
    // refused in the wrong place. The changed digit turns the first 1023 into 0023, which moves
    // the sum from F0 to 08.
    const struct {
        const char* what;
        std::string line;
        int colour;
        int row;
    } refused[] = {
        {"other row", good, 1, 15},
        {"other colour", good, 0, 16},
        {"wrong sum", good.substr(0, 134) + "F1", 1, 16},
        {"a digit changed", good.substr(0, 6) + "0" + good.substr(7), 1, 16},
        {"non-digit", good.substr(0, 6) + "A" + good.substr(7), 1, 16},
        {"a command after it", good + "POWR0000", 1, 16},
        {"short", good.substr(0, 135), 1, 16},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(IsGammaRowLine(c.line, c.colour, c.row)) << c.what;
    // A reply is the bare 128 digits without command or check sum. One digit fewer or more is
    // refused.
    EXPECT_TRUE(IsGammaRowReply(Digits(Same(5))));
    EXPECT_FALSE(IsGammaRowReply(Digits(Same(5)).substr(1)));
    EXPECT_FALSE(IsGammaRowReply(Digits(Same(5)) + "0"));
}

TEST(BackupFileTest, BackupRepliesBecomeOneLinePerReplyLine) {
    // Tabs separate the parts of a reply and each part gets the prefix. Empty parts are kept: two
    // tabs in a row give a line of the prefix alone, as does an empty reply. A line may have 255
    // characters, so after a four-character prefix 251 still fit and 252 do not. A carriage return
    // or a byte outside ASCII refuses the whole reply.
    const struct {
        std::string reply;
        const char* prefix;
        bool accepted;
        std::vector<std::string> lines;
    } cases[] = {
        {"G;VOLM=5\tI9;CONT=30", "CPWA", true, {"CPWAG;VOLM=5", "CPWAI9;CONT=30"}},
        {"I9;CONT=30\t\tI4;CONT=1", "CPWP", true, {"CPWPI9;CONT=30", "CPWP", "CPWPI4;CONT=1"}},
        {"", "CPWA", true, {"CPWA"}},
        {std::string(251, 'x'), "CPWA", true, {"CPWA" + std::string(251, 'x')}},
        {std::string(252, 'x'), "CPWA", false, {}},
        {"I9;CONT=30\rPOWR0000", "CPWA", false, {}},
        {"I9;NAME=\xC3\xA9", "CPWA", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        EXPECT_EQ(BackupReplyLines(c.reply, c.prefix, &lines), c.accepted) << c.reply;
        // The lines are compared only for accepted replies; for a refused one the result alone
        // matters.
        if (c.accepted) {
            EXPECT_EQ(lines, c.lines) << c.reply;
        }
    }
}

class BackupFileReadTest : public ::testing::Test {
protected:
    // A sound backup file: header, line 3, 48 rows and two backup lines.
    std::vector<std::string> GoodLines() {
        BACKUP_CONTENT content;
        content.BCLM = 1;
        content.BCLB = 31;
        // The order of these loops is the order the file must have: all rows of one colour,
        // counted from 1, then the next colour. Each row gets its own value, such as 162 for row
        // 16 of colour 2, so no two rows are alike.
        for (int colour = 0; colour < kGammaColourCount; ++colour)
            for (int row = 1; row <= kGammaRowCount; ++row)
                content.gammaLines.push_back(GammaRowLine(colour, row, Digits(Same(row * 10 + colour))));
        content.backupLines = {"CPWAG;VOLM=5,", "CPWA"};
        CCsvFile file;
        EXPECT_TRUE(file.Open(false, path.c_str()));
        WriteBackupFileHeader(&file, "QVR-7710");
        EXPECT_TRUE(WriteBackupFileBody(&file, content));
        EXPECT_TRUE(file.Close());
        return Lines(ReadAll(path));
    }
    int Read(const std::string& text, BACKUP_CONTENT* content, std::string* model) {
        WriteAll(path, text);
        CCsvFile file;
        EXPECT_TRUE(file.Open(true, path.c_str()));
        const int header = ReadBackupFileHeader(&file, model);
        // The header has to be read first, on the same open file, and the body only if the header
        // is accepted. The one result therefore covers both, and content is left alone when the
        // header is refused.
        return header != 0 ? header : ReadBackupFileBody(&file, content);
    }

    stelltest::TempFolder folder{"backup-file"};
    std::string path = folder / "MonitorBackup.mbf";
};

TEST_F(BackupFileReadTest, ASoundFileGivesItsLinesUnchanged) {
    const std::vector<std::string> lines = GoodLines();
    // Two header lines, the BCLM line, 48 gamma rows and two backup lines make 53. The rows are at
    // indexes 3 to 50, the backup lines at 51 and 52.
    ASSERT_EQ(lines.size(), 53u);
    EXPECT_EQ(lines[0], "MonitorBackup,1");
    EXPECT_EQ(lines[2], "BCLM,1,BCLB,31");
    EXPECT_EQ(lines[52], "CPWA");
    EXPECT_EQ(lines[51], "CPWAG;VOLM=5,") << "a backup line keeps its comma";
    BACKUP_CONTENT content;
    std::string model;
    ASSERT_EQ(Read(Joined(lines), &content, &model), 0);
    EXPECT_EQ(model, "QVR-7710");
    EXPECT_EQ(content.BCLM, 1);
    EXPECT_EQ(content.BCLB, 31);
    EXPECT_EQ(content.gammaLines, std::vector<std::string>(lines.begin() + 3, lines.begin() + 51));
    EXPECT_EQ(content.backupLines, (std::vector<std::string>{"CPWAG;VOLM=5,", "CPWA"}));
}

TEST_F(BackupFileReadTest, DamagedAndAlteredFilesAreRefused) {
    const std::vector<std::string> good = GoodLines();
    const auto with = [&](std::size_t line, const std::string& text) {
        std::vector<std::string> lines = good;
        lines[line] = text;
        return Joined(lines);
    };
    // Appends one more line after the two valid backup lines. Their number is not fixed, so the
    // added line has to be refused for what it contains.
    const auto plus = [&](const std::string& text) { return Joined(good) + text + "\n"; };
    std::vector<std::string> swapped = good;
    // Indexes 5 and 6 are rows 3 and 4 of the first colour. Both keep their valid check sums, so
    // only their order can give the file away.
    std::swap(swapped[5], swapped[6]);
    const struct {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"version 2", with(0, "MonitorBackup,2"), kBackupFileNewVersion},
        {"another key", with(0, "MonitorSetting,1"), kBackupFileBroken},
        {"no model line", "MonitorBackup,1\n", kBackupFileBroken},
        {"cut after line 30", Joined({good.begin(), good.begin() + 30}), kBackupFileBroken},
        {"cut after the gamma rows but one", Joined({good.begin(), good.begin() + 50}), kBackupFileBroken},
        {"bad check sum", with(8, good[8].substr(0, 134) + "00"), kBackupFileBroken},
        {"rows out of order", Joined(swapped), kBackupFileBroken},
        {"a command in place of a row", with(20, "POWR0000"), kBackupFileBroken},
        {"a command after a row", with(20, good[20] + "\rPOWR0000"), kBackupFileBroken},
        {"a command after the backup lines", plus("POWR0000"), kBackupFileBroken},
        {"an empty line", plus(""), kBackupFileBroken},
        {"a control character", plus("CPWA\x1b[0m"), kBackupFileBroken},
        {"a backup line of 256", plus("CPWA" + std::string(252, 'x')), kBackupFileBroken},
        {"backlight value 300", with(2, "BCLM,0,BCLB,300"), kBackupFileBroken},
        {"backlight mode -1", with(2, "BCLM,-1,BCLB,30"), kBackupFileBroken},
    };
    for (const auto& c : cases) {
        BACKUP_CONTENT content;
        std::string model;
        // Read returns the header's code or the body's, so this one comparison serves the cases
        // with a damaged header as well as those with a damaged body.
        EXPECT_EQ(Read(c.text, &content, &model), c.result) << c.what;
    }
}

} // namespace
