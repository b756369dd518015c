// The calibration data record: its file written byte for byte against golden files of both calibration kinds,
// read back (also hand-edited, damaged and oversized files), the verdict table, the reply lists of the
// white-balance points, and writes that fail.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "tests/platform/test_support.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using platform::test::CountEntries;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

// Reads the bytes of a reference file in the folder that the build passes in as
// CALIBRATION_GOLDEN_DIR. Comparisons against it are exact, so a changed line ending or number
// format fails them just as a changed value does.
std::string Golden(const char* name) {
    return ReadFile(std::string(CALIBRATION_GOLDEN_DIR) + "/" + name);
}

// Goes through the same parser that Load is checked against, so the expected value is never a raw
// number that would have to be kept in step with the text "2009/03/05 14:07:30".
std::int64_t SampleTime() {
    return ParseCalibrationTime("2009/03/05 14:07:30");
}

// The record behind points-calibration.ini. A value changed here must be changed in that file too,
// or the byte comparison fails; other tests also rely on its 6 points, serial "12345", input mode
// 3 and verdict "NG".
CCalibrationData PointsRecord() {
    CCalibrationData data;
    data.SetMonitor("QVR-3917", "12345", 1);
    data.SaveTime = SampleTime();
    data.SetUsageTime(1000);
    data.SetBright(31);
    data.SetBacklight(1, 31, 0, 20);
    data.SetInputMode(3);
    EXPECT_TRUE(data.SetPointCount(6));
    const int positions[6] = {16, 64, 128, 256, 512, 1023};
    for (int i = 0; i < 6; ++i) {
        // Each level has its own thousand, so swapped channels or shifted rows show up in the
        // text: row 0 is {16, 1001, 2001, 3001} and row 5 is {1023, 1006, 2006, 3006}.
        data.GetPoints()[i] = {positions[i], 1001 + i, 2001 + i, 3001 + i};
    }
    // One negative level among positive ones, so the sign has to survive both the writer and the
    // reader.
    data.GetPoints()[0].LevelB = -5;
    data.GetResult().Set(450.125, 0.35, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.3128, 0.3292, 6498, 2.21, 1, 0, 0);
    data.Result = "NG";
    // The line break matters: the comment has to fit on one line of the file and still come back
    // as two lines.
    data.ResultComment = "Brightness is low\nCheck the backlight";
    CCalibrationTarget target;
    target.Brightness = 1;
    target.BrightnessVal = 12;
    target.White = 0;
    target.ColorTemp = 9;
    target.CIEX = 0.3127;
    target.CIEY = 0.329;
    target.GAMMA = 12;
    target.GAMMAType = 1;
    data.SetTarget(target);
    return data;
}

// The record behind user-gamma-manual.ini. Its three ramps differ, so mixed-up colours are
// noticed: row 0 is {0, 1, 1023} and row 511 is {1022, 1023, 1}, which covers both ends of the 0
// to 1023 range.
CCalibrationData GammaRecord() {
    CCalibrationData data;
    data.SetMonitor("QVR-4417", "SX0000001", 4);
    data.SaveTime = SampleTime();
    data.SetUsageTime(2500);
    EXPECT_TRUE(data.SetGammaRange(512));
    for (int i = 0; i < 512; ++i) {
        data.GetGammaTable()[i] = {2 * i, std::min(1023, 2 * i + 1), 1023 - 2 * i};
    }
    // Measured values that a manual-gamma file does not carry.
    data.GetResult().Set(300.0, 0.2, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.31, 0.33, 6500, 2.2, 0, 0, 0);
    data.Result = "OK";
    return data;
}

// Gives each test a temporary folder of its own, so a test may count directory entries or leave
// odd files behind without disturbing the next one.
class RecordFile : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return dir.File(name); }
    // A record read from text written to a file of its own.
    int ReadText(const std::string& text, CCalibrationData* data) {
        // The counter gives a new name per call, so the cases of a table loop never read a file
        // left by an earlier case.
        const std::string path = File("read-" + std::to_string(++files) + ".ini");
        WriteFile(path, text);
        return data->Load(path);
    }

    TempDir dir;
    int files = 0;
};

// ---- Writing ----

TEST_F(RecordFile, BothCalibrationKindsAreWrittenAsTheGoldenFiles) {
    CCalibrationData points = PointsRecord();
    // With true the results section is asked for. SaveAs takes the path as an argument, while
    // Write further down uses the record's own FilePath; both routes have to produce the golden
    // bytes.
    ASSERT_TRUE(points.SaveAs(File("points.ini"), true));
    EXPECT_EQ(Golden("points-calibration.ini"), ReadFile(File("points.ini")));
    EXPECT_TRUE(points.FilePath.empty()) << "SaveAs gives the former path back";

    CCalibrationData gamma = GammaRecord();
    gamma.FilePath = File("gamma.ini");
    ASSERT_TRUE(gamma.Write(false));
    EXPECT_EQ(Golden("user-gamma-manual.ini"), ReadFile(File("gamma.ini")));
}

// The records are compared through FormatText, which covers the written fields in one go. The
// direct checks add what the text alone would not prove, such as DateText being filled in by Load.
TEST_F(RecordFile, GoldenFilesReadBackIntoTheRecordsThatWroteThem) {
    CCalibrationData points;
    ASSERT_EQ(1, points.Load(std::string(CALIBRATION_GOLDEN_DIR) + "/points-calibration.ini"));
    const CCalibrationData expected = PointsRecord();
    EXPECT_EQ(expected.FormatText(true), points.FormatText(true));
    EXPECT_EQ("2009/03/05 14:07:30", points.DateText);
    EXPECT_EQ(SampleTime(), points.SaveTime);
    EXPECT_EQ("Brightness is low\nCheck the backlight", points.ResultComment);

    CCalibrationData gamma;
    ASSERT_EQ(1, gamma.Load(std::string(CALIBRATION_GOLDEN_DIR) + "/user-gamma-manual.ini"));
    // Formatted without results and compared with the golden file itself, so reading and writing
    // again must not change a byte.
    EXPECT_EQ(Golden("user-gamma-manual.ini"), gamma.FormatText(false));
    EXPECT_EQ(1023, gamma.GetGammaTable()[511].G);
    // The record that wrote this file had 300.0 here. The file has no results section, so a fresh
    // record keeps its not-measured marker.
    EXPECT_EQ(CCalibrationResult::kNotMeasured, gamma.GetResult().BrightnessWhite) << "no results in the file";
}

TEST_F(RecordFile, ResultsAreWrittenOnlyWhenAskedForAndMeasured) {
    struct Case {
        double brightnessWhite;
        bool withResults;
        bool written;
    };
    // Two conditions must both hold. 9999.0 is the not-measured marker and suppresses the section
    // even when results are asked for, while 9998.999, just below it, still counts as a
    // measurement.
    for (const Case& c : {Case{450.125, true, true}, Case{450.125, false, false}, Case{9999.0, true, false},
                          Case{9998.999, true, true}}) {
        CCalibrationData data = PointsRecord();
        data.GetResult().BrightnessWhite = c.brightnessWhite;
        const std::string text = data.FormatText(c.withResults);
        EXPECT_EQ(c.written, text.find("[ResultsSection]\r\n") != std::string::npos)
            << c.brightnessWhite << " " << c.withResults;
    }
}

TEST_F(RecordFile, NoSaveTimeWritesAnEmptyDateThatReadsBackAsNone) {
    CCalibrationData data = PointsRecord();
    data.SaveTime = 0;
    ASSERT_TRUE(data.SaveAs(File("nodate.ini"), false));
    // The key stays in the file with nothing after the equals sign; the line is not dropped.
    EXPECT_NE(std::string::npos, ReadFile(File("nodate.ini")).find("\r\nDate=\r\nUsageTime=1000\r\n"));
    CCalibrationData back;
    // Old values are planted first, so the test shows that an empty date resets both fields and
    // does not merely leave them alone.
    back.SaveTime = 77;
    back.DateText = "old";
    ASSERT_EQ(1, back.Load(File("nodate.ini")));
    EXPECT_EQ(0, back.SaveTime);
    EXPECT_EQ("", back.DateText);
}

TEST_F(RecordFile, ALineBreakInAOneLineTextCannotAddKeys) {
    CCalibrationData data = PointsRecord();
    // Written as it stands, this text would put a Type=3 line of its own into the file, which a
    // reader could take for the record's type.
    data.Serial = "12345\r\nType=3";
    ASSERT_TRUE(data.SaveAs(File("serial.ini"), true));
    CCalibrationData back;
    ASSERT_EQ(1, back.Load(File("serial.ini")));
    EXPECT_EQ(1, back.Type);
    // The carriage return and the line feed each become a blank, hence the two spaces, and the
    // rest of the text stays part of the serial.
    EXPECT_EQ("12345  Type=3", back.Serial);
}

// ---- Failed writes ----

TEST_F(RecordFile, AWriteThatRunsOutOfRoomFailsAndLeavesTheOldFileWhole) {
    // A file size limit stops the write part-way for every user, root included, like a full disk.
    const std::string path = File("full.ini");
    WriteFile(path, "[CalibrationSection]\r\nModelName=old\r\n");
    // The gamma record is used for its size: 512 rows of three values need well over the 4096
    // bytes allowed below, so the write is sure to be cut part-way.
    CCalibrationData data = GammaRecord();
    data.FilePath = path;
    // By default SIGXFSZ ends the process when the size limit is hit. Ignored, it lets the write
    // call return an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previous));
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    const bool written = data.Write(false);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Limit and handler are both restored before the checks, so a failing check or a later test
    // does not run under them.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    // The old text being intact means that the new content must not go straight into the target
    // file.
    EXPECT_EQ("[CalibrationSection]\r\nModelName=old\r\n", ReadFile(path));
    EXPECT_EQ(1, CountEntries(dir.Path())) << "the partial file is gone";
}

// Three separate obstacles: a file without write permission, a folder bearing the file's name, and
// a parent folder that does not exist. SaveAs has to report each by returning false.
TEST_F(RecordFile, AReadOnlyFileOrAFolderInTheWayIsNotWritten) {
    const std::string readOnly = File("protected.ini");
    WriteFile(readOnly, "kept");
    // Root ignores this mode, and a rename over a file does not look at it either, so the refusal
    // cannot be left to the file system alone.
    ASSERT_EQ(0, ::chmod(readOnly.c_str(), 0444));
    ::mkdir(File("folder.ini").c_str(), 0755);
    for (const std::string& path : {readOnly, File("folder.ini"), File("missing/sub.ini")}) {
        CCalibrationData data = PointsRecord();
        EXPECT_FALSE(data.SaveAs(path, true)) << path;
    }
    EXPECT_EQ("kept", ReadFile(readOnly));
}

// ---- Reading ----

constexpr char kHead[] = "[CalibrationSection]\r\nModelName=QVR-3917\r\n";

// Each case appends its body to a valid head and checks the fields that it concerns. Load has to
// return 1 throughout: odd content is skipped or given a default, and does not make the file bad.
TEST_F(RecordFile, HandEditedFilesReadAsThePartsTheyHold) {
    struct Case {
        const char* what;
        std::string body;
        std::function<void(const CCalibrationData&)> check;
    };
    const std::vector<Case> cases = {
        {"count after the points", "[PointAdjustSection]\nPosition1=10\nLevelR2=22\nLevelB3=33\nPositionNum=3\n",
         [](const CCalibrationData& d) {
             // Values that come before their count are kept until the count is known. Keys are
             // numbered from 1 and the table from 0, so LevelR2 ends up in row 1 and LevelB3 in
             // row 2.
             ASSERT_EQ(3, d.GetPositionNum());
             EXPECT_EQ(10, d.GetPoints()[0].Position);
             EXPECT_EQ(22, d.GetPoints()[1].LevelR);
             EXPECT_EQ(33, d.GetPoints()[2].LevelB);
         }},
        {"points outside the count and keys that are no points",
         "[PointAdjustSection]\nPositionNum=6\nPosition7=70\nPosition0=1\nPositionx=2\nPosition6=60\n"
         "[UserGammaSection]\nRange=\nR1=5\n",
         [](const CCalibrationData& d) {
             // With a count of 6 only the suffixes 1 to 6 name a row, so Position7, Position0 and
             // Positionx are ignored and Position6 fills the last one.
             ASSERT_EQ(6, d.GetPositionNum());
             EXPECT_EQ(60, d.GetPoints()[5].Position);
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(0, d.GetPoints()[i].Position);
             // An empty Range reads as 0, which leaves R1 without a row to go to.
             EXPECT_EQ(0, d.GetRange());
         }},
        {"negative backlight and usage", "Bright=-4\nBCLM=-1\nUsageTime=-4\nINPS=-2\n",
         [](const CCalibrationData& d) {
             // Negative numbers are not treated alike: the two backlight fields are raised to 0,
             // while usage time and input mode keep the value from the file.
             EXPECT_EQ(0, d.Bright);
             EXPECT_EQ(0, d.BCLM);
             EXPECT_EQ(-4, d.UsageTime);
             EXPECT_EQ(-2, d.INPS);
         }},
        {"an unknown header keeps the section before it",
         "[Notes]\nSerial=777\n[ResultsSection]\nResult=OK\n[Other]\nGamma=2.4\n",
         [](const CCalibrationData& d) {
             // [Notes] and [Other] do not end the current section, so Serial still belongs to the
             // calibration section and Gamma to the results.
             EXPECT_EQ("777", d.Serial);
             EXPECT_EQ("OK", d.Result);
             EXPECT_DOUBLE_EQ(2.4, d.GetResult().Gamma);
         }},
        {"missing keys keep their defaults", "",
         [](const CCalibrationData& d) {
             // These are the values of a fresh record. A serial of "0" also proves that the stray
             // Serial lines put before and after the head are not taken.
             EXPECT_EQ("0", d.Serial);
             EXPECT_EQ(9999.0, d.GetResult().BrightnessWhite);
             EXPECT_EQ(50.0, d.GetResult().BrightnessBlack);
             EXPECT_EQ(0, d.GetPositionNum());
         }},
        {"values parsed as the C runtime does",
         "Type=2abc\nDate=2009/3/5 4:07:30 extra\n[ResultsSection]\nTargetCIE_WX=0.31x\nColorTemp=65e2\n"
         "ResultComment=one\ttwo\t\n",
         [](const CCalibrationData& d) {
             // Number parsing stops at the first character that does not fit, so "2abc" gives 2.
             // The date is accepted without leading zeros and with text after it.
             EXPECT_EQ(2, d.Type);
             EXPECT_EQ(ParseCalibrationTime("2009/03/05 04:07:30"), d.SaveTime);
             EXPECT_DOUBLE_EQ(0.31, d.TargetCIE_WX);
             // The colour temperature is read as an integer, so "65e2" stops at the letter and
             // gives 65, not 6500.
             EXPECT_EQ(65, d.GetResult().ColorTemp);
             // A tab in the file stands for a line break in the record, and a trailing one is
             // kept.
             EXPECT_EQ("one\ntwo\n", d.ResultComment);
         }},
        {"lines before the first known header and lines that are no keys", "",
         [](const CCalibrationData& d) { EXPECT_EQ("QVR-3917", d.ModelName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCalibrationData data;
        // Every case carries the same stray lines: a key before any header, a key with a leading
        // blank, an empty key, and a word without an equals sign. None of them may set a field.
        ASSERT_EQ(1, ReadText("Serial=before\n" + std::string(kHead) + " Serial=blank\n=x\nSerial\n" + c.body, &data));
        c.check(data);
    }
}

TEST_F(RecordFile, ALongCommentIsReadWhole) {
    // Long enough to overrun a reader that takes lines in pieces of fixed size, where the tail
    // would be lost or taken for a new line.
    const std::string comment(5000, 'c');
    CCalibrationData data = PointsRecord();
    data.ResultComment = comment + "\nend";
    ASSERT_TRUE(data.SaveAs(File("long.ini"), true));
    CCalibrationData back;
    ASSERT_EQ(1, back.Load(File("long.ini")));
    EXPECT_EQ(comment + "\nend", back.ResultComment);
    EXPECT_DOUBLE_EQ(2.21, back.GetResult().Gamma) << "the keys after it are still read";
}

// 512 is the largest count for both tables. One more makes Load return 0 and leaves both tables
// empty, even if the other section was valid: 4 points followed by Range=600 end with no points.
// 99999999999 does not fit a 32-bit integer and must still count as too large, while -3 is read as
// 0 without an error.
TEST_F(RecordFile, CountsBeyondTheirLimitMakeABadFile) {
    struct Case {
        std::string body;
        int read;
        int points;
        int range;
    };
    const std::vector<Case> cases = {
        {"[PointAdjustSection]\r\nPositionNum=512\r\n", 1, 512, 0},
        {"[PointAdjustSection]\r\nPositionNum=513\r\n", 0, 0, 0},
        {"[UserGammaSection]\r\nRange=512\r\n", 1, 0, 512},
        {"[UserGammaSection]\r\nRange=513\r\n", 0, 0, 0},
        {"[UserGammaSection]\r\nRange=99999999999\r\n", 0, 0, 0},
        {"[PointAdjustSection]\r\nPositionNum=4\r\n[UserGammaSection]\r\nRange=600\r\n", 0, 0, 0},
        {"[PointAdjustSection]\r\nPositionNum=-3\r\n", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CCalibrationData data;
        EXPECT_EQ(c.read, ReadText(kHead + c.body, &data));
        EXPECT_EQ(c.points, data.GetPositionNum());
        EXPECT_EQ(c.range, data.GetRange());
    }
}

// Load and Read treat a missing file differently. Load stores the new path but leaves the record's
// content as it was; Read, called on that path, also drops the point table. The text fields
// survive both.
TEST_F(RecordFile, LoadOfAMissingFileKeepsThePathAndReadsNothing) {
    CCalibrationData data = PointsRecord();
    EXPECT_EQ(0, data.Load(File("absent.ini")));
    EXPECT_EQ(File("absent.ini"), data.FilePath);
    EXPECT_EQ("QVR-3917", data.ModelName);
    EXPECT_EQ(6, data.GetPositionNum());
    EXPECT_EQ(0, data.Read()) << "Read frees the tables even when the file does not open";
    EXPECT_EQ(0, data.GetPositionNum());
    EXPECT_EQ("12345", data.Serial);
}

// ---- Record operations ----

TEST(CalibrationRecord, ClearKeepsTheVerdictAndTargetsAndCopyTakesEverythingButTheCancelFlag) {
    // Copy and Clear each treat some fields specially, and the test pins which. A field added to
    // the record has to be placed in both.
    CCalibrationData data = PointsRecord();
    data.FilePath = "/somewhere/file.ini";
    const bool allow = false;
    data.pAllowCancel = &allow;
    CCalibrationData copy;
    copy.Copy(data);
    EXPECT_EQ(data.FormatText(true), copy.FormatText(true));
    EXPECT_EQ("/somewhere/file.ini", copy.FilePath);
    // The flag belongs to whoever started the operation, so the copy must not hold on to a pointer
    // to it.
    EXPECT_EQ(nullptr, copy.pAllowCancel);

    data.Clear();
    EXPECT_EQ("", data.ModelName);
    EXPECT_EQ(0, data.GetPositionNum());
    EXPECT_EQ(0, data.UsageTime);
    EXPECT_EQ(nullptr, data.pAllowCancel);
    // Clear sets 0.0 here, not the 9999.0 that a fresh record has, so a cleared record is not the
    // same as a new one.
    EXPECT_EQ(0.0, data.GetResult().BrightnessWhite);
    EXPECT_EQ(SampleTime(), data.SaveTime);
    EXPECT_EQ(3, data.INPS);
    EXPECT_EQ("NG", data.Result);
    EXPECT_EQ(12, data.TargetGamma);

    // The setter raises a negative time to 0, unlike Load, which keeps -4 from a file.
    data.SetUsageTime(-4);
    EXPECT_EQ(0, data.UsageTime);
    ST_WB_POINT point;
    // Indexes start at 0, so 6 is one past the end. The copy still has its rows although the
    // source was cleared above, which shows that the tables are not shared.
    EXPECT_EQ(0, copy.GetPoint(6, &point));
    EXPECT_EQ(0, copy.GetPoint(0, nullptr));
    ASSERT_EQ(1, copy.GetPoint(5, &point));
    EXPECT_EQ(1023, point.Position);
}

// A reply is read from the left until it ends, an empty field comes up, or the table is full.
// "1,2,,4" therefore stores two values and still succeeds, while a seventh value for six rows
// gives 0 after the first six are stored. A field that is no number, such as "x", stores 0.
TEST(CalibrationRecord, PointRepliesFillTheTableUpToItsSize) {
    struct Case {
        std::string reply;
        int result;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        {"1,2,3,4,5,6", 1, {1, 2, 3, 4, 5, 6}},  {"1,2,3,4,5,6,7", 0, {1, 2, 3, 4, 5, 6}},
        {",1,2,3,4,5,6", 1, {9, 9, 9, 9, 9, 9}}, {"1,2,,4", 1, {1, 2, 9, 9, 9, 9}},
        {"8,x,-3", 1, {8, 0, -3, 9, 9, 9}},      {"", 1, {9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CCalibrationData data;
        ASSERT_TRUE(data.SetPointCount(6));
        // The 9 marks rows that were not touched, as opposed to rows that were set to 0.
        for (int i = 0; i < 6; ++i)
            data.GetPoints()[i].LevelG = 9;
        // Channel 2 is green, as the checks below show.
        EXPECT_EQ(c.result, data.SetPointValues(2, c.reply));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(c.levels[i], data.GetPoints()[i].LevelG) << i;
            EXPECT_EQ(0, data.GetPoints()[i].LevelR) << "only the chosen channel";
        }
    }
}

// The eight combinations of the three flags each have a text of their own. The last two cases show
// that brightness states 2 and 3 count as out of range just as 1 does.
TEST(CalibrationRecord, JudgeGivesTheVerdictOfEveryFlagCombination) {
    struct Case {
        int brightness;
        int white;
        int gamma;
        const char* result;
        int comment;
    };
    const Case cases[] = {
        {1, 1, 1, "NG", 7325}, {1, 1, 0, "NG", 7326}, {1, 0, 1, "NG", 7327}, {0, 1, 1, "NG", 7328},
        {1, 0, 0, "NG", 7329}, {0, 1, 0, "NG", 7330}, {0, 0, 1, "NG", 7331}, {0, 0, 0, "OK", 7126},
        {3, 0, 1, "NG", 7327}, {2, 0, 0, "NG", 7329},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.brightness) + std::to_string(c.white) + std::to_string(c.gamma));
        CCalibrationData data;
        CCalibrationResult& result = data.GetResult();
        result.SetBrightnessState(c.brightness);
        // Flags are cleared explicitly as well as set, so the outcome does not depend on what a
        // new result starts with.
        c.white ? result.SetWhiteOutOfRange() : result.ClearWhiteOutOfRange();
        c.gamma ? result.SetGammaOutOfRange() : result.ClearGammaOutOfRange();
        data.Judge();
        EXPECT_EQ(c.result, data.Result);
        EXPECT_EQ(ui::LoadResString(c.comment), data.ResultComment);
        // Without this check, a string missing from the resources could let the comparison above
        // pass with two empty texts.
        EXPECT_FALSE(data.ResultComment.empty());
    }
    // Position 0 means that the text starts with this sentence. The next check needs a real line
    // feed inside the text, not a backslash and a letter.
    EXPECT_EQ(0u, ui::LoadResString(7329).find("Brightness is more than 15 cd/m2 out of the target value."));
    EXPECT_NE(std::string::npos, ui::LoadResString(7329).find("has been passed.\nOtherwise target value"));
}

} // namespace
