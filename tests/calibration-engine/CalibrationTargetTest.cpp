// Calibration targets: the preset tables, the .ctg file as written and as read back (also damaged or hostile),
// and the correlated colour temperature against published reference values.
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/ColorTemperature.h"
#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

using stelltest::TempFolder;

// Binary mode keeps the carriage returns, so a comparison with kFullFile covers the line endings
// too.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A complete file in the exact form the writer produces, with chromaticities at six decimals.
// Other tests cut or replace pieces of it by text search, so changing a value here means changing
// their search strings and lengths too.
const char kFullFile[] = "[TargetSection]\r\n"
                         "Name=Lobby wall\r\n"
                         "Brightness=1\r\n"
                         "BrightnessVal=12\r\n"
                         "White=0\r\n"
                         "ColorTemp=9\r\n"
                         "CIEX=0.312700\r\n"
                         "CIEY=0.329100\r\n"
                         "GAMMA=12\r\n"
                         "GAMMAType=1\r\n";

// Holds the same values as kFullFile, so that saving it must reproduce that text byte for byte.
CCalibrationTarget SampleTarget() {
    CCalibrationTarget target;
    target.Name = "Lobby wall";
    target.Brightness = 1;
    target.BrightnessVal = 12;
    target.White = 0;
    target.ColorTemp = 9;
    target.CIEX = 0.3127;
    target.CIEY = 0.3291;
    target.GAMMA = 12;
    target.GAMMAType = 1;
    return target;
}

} // namespace

TEST(TargetPresets, TablesTranslateIndicesAndRefuseOthers) {
    EXPECT_EQ(GetTargetBrightnessText(0), "80");
    EXPECT_EQ(GetTargetBrightnessText(72), "800");
    EXPECT_STREQ(GetColorTempName(0), "3000");
    EXPECT_STREQ(GetColorTempName(9), "D65");
    EXPECT_STREQ(GetColorTempName(10), "6500");
    EXPECT_STREQ(GetColorTempName(18), "10000");
    // The colour temperature table ends at index 18. Both neighbours of the valid range, 19 and
    // -1, yield null and not a clamped entry.
    EXPECT_EQ(GetColorTempName(19), nullptr);
    EXPECT_EQ(GetColorTempName(-1), nullptr);
    const auto d65 = GetColorTempChromaticity(9);
    const auto k6500 = GetColorTempChromaticity(10);
    // Stops the test here if either lookup is empty, because the lines below dereference both
    // results.
    ASSERT_TRUE(d65 && k6500);
    EXPECT_STREQ(d65->first, "0.3127");
    EXPECT_STREQ(d65->second, "0.3291");
    EXPECT_STREQ(k6500->first, d65->first);
    EXPECT_STREQ(k6500->second, d65->second);
    EXPECT_FALSE(GetColorTempChromaticity(19));
    EXPECT_STREQ(GetGammaName(0), "1.0");
    EXPECT_STREQ(GetGammaName(12), "2.2");
    EXPECT_STREQ(GetGammaName(18), "2.8");
    EXPECT_EQ(GetGammaName(19), nullptr);

    CCalibrationTarget target;
    target.BrightnessVal = 37;
    // Index 25 lies beyond the gamma table's last entry, 18, so the member function must pass the
    // null through.
    target.GAMMA = 25;
    EXPECT_EQ(target.GetBrightnessText(), "450");
    EXPECT_EQ(target.GetGammaText(), nullptr);
}

TEST(TargetPresets, BrightnessTextsOfTwoThreadsNeverMix) {
    // The engine's worker and the calibration tab ask at the same time; each must get its own text.
    auto ask = [](int index, const std::string expected, bool* allRight) {
        // Many rounds make it likely that the two threads overlap, which a shared text buffer
        // would need in order to show a mix.
        for (int i = 0; i < 20000; ++i)
            if (GetTargetBrightnessText(index) != expected)
                *allRight = false;
    };
    // One flag for each thread avoids a race on the result, and both are read only after the join.
    bool workerRight = true, pageRight = true;
    std::thread worker(ask, 12, "200", &workerRight);
    ask(72, "800", &pageRight);
    worker.join();
    EXPECT_TRUE(workerRight);
    EXPECT_TRUE(pageRight);
}

TEST(CalibrationTargetFile, WritesTheNineKeysInOrderAndReadsThemBack) {
    TempFolder folder;
    CCalibrationTarget target = SampleTarget();
    target.CIEY = 0.3291;
    ASSERT_TRUE(target.SaveAs(folder.File("Target_Lobby.ctg")));
    std::string expected = kFullFile;
    EXPECT_EQ(ReadAll(folder.File("Target_Lobby.ctg")), expected);

    CCalibrationTarget loaded;
    // Load returns 0 when every required key was found, and otherwise the position of the first
    // one that was not.
    EXPECT_EQ(loaded.Load(folder.File("Target_Lobby.ctg")), 0);
    EXPECT_EQ(loaded.Name, "Lobby wall");
    EXPECT_EQ(loaded.Brightness, 1);
    EXPECT_EQ(loaded.BrightnessVal, 12);
    EXPECT_EQ(loaded.ColorTemp, 9);
    EXPECT_DOUBLE_EQ(loaded.CIEX, 0.3127);
    EXPECT_DOUBLE_EQ(loaded.CIEY, 0.3291);
    EXPECT_EQ(loaded.GAMMA, 12);
    EXPECT_EQ(loaded.GAMMAType, 1);
    // Loading also ties the target to the file it came from.
    EXPECT_EQ(loaded.Path(), folder.File("Target_Lobby.ctg"));
}

TEST(CalibrationTargetFile, SaveAsMovesTheTargetToItsNewFile) {
    TempFolder folder;
    CCalibrationTarget target = SampleTarget();
    ASSERT_TRUE(target.SaveAs(folder.File("a.ctg")));
    ASSERT_TRUE(target.SaveAs(folder.File("b.ctg")));
    // Changed after the second SaveAs, so that a plain Write shows which path the target now
    // holds: b.ctg receives 3 and a.ctg keeps 12.
    target.GAMMA = 3;
    ASSERT_TRUE(target.Write());
    CCalibrationTarget a, b;
    ASSERT_EQ(a.Load(folder.File("a.ctg")), 0);
    ASSERT_EQ(b.Load(folder.File("b.ctg")), 0);
    EXPECT_EQ(a.GAMMA, 12);
    EXPECT_EQ(b.GAMMA, 3);
}

TEST(CalibrationTargetFile, TheFirstMissingKeyNamesTheResultAndEarlierValuesStay) {
    // In reading order, so that the index plus one is the expected result: a missing White, at
    // index 2, gives 3. Name is not in the list because its absence has no result code here.
    const char* keys[] = {"Brightness", "BrightnessVal", "White", "ColorTemp", "CIEX", "CIEY", "GAMMA", "GAMMAType"};
    for (int missing = 0; missing < 8; ++missing) {
        SCOPED_TRACE(keys[missing]);
        TempFolder folder;
        std::string text = kFullFile;
        // The equals sign is part of the search, so that Brightness does not match BrightnessVal
        // and GAMMA does not match GAMMAType.
        const std::size_t at = text.find(std::string(keys[missing]) + "=");
        // Removes the whole line with its two line-end characters. For White=0 that is 7 + 2 = 9
        // characters.
        text.erase(at, text.find("\r\n", at) + 2 - at);
        std::ofstream(folder.File("t.ctg"), std::ios::binary) << text;
        CCalibrationTarget target;
        EXPECT_EQ(target.Load(folder.File("t.ctg")), missing + 1);
        EXPECT_EQ(target.Name, "Lobby wall");
        if (missing > 0) {
            EXPECT_EQ(target.Brightness, 1);
        }
        // CIEX is at index 4, so it has been read only when the missing key comes after it, from
        // index 5 on.
        if (missing > 4) {
            EXPECT_DOUBLE_EQ(target.CIEX, 0.3127);
        }
        if (missing == 7) {
            EXPECT_EQ(target.GAMMA, 12);
            EXPECT_DOUBLE_EQ(target.CIEY, 0.3291);
        }
    }
}

TEST(CalibrationTargetFile, DecimalMarkersAndDamagedValues) {
    // Result 5 is the position of CIEX among the required keys, so those rows count as a missing
    // key. The marker is compared as text: -9.999 means missing, while -9.9990 is read as a
    // number.
    struct Case {
        const char* ciex;
        int result;
        double value;
    } cases[] = {
        {"-9.999", 5, 0.0},      // the missing-value marker itself
        {"-9.9990", 0, -9.999},  // another spelling is a number
        {"", 5, 0.0},            // empty
        {"0.31abc", 0, 0.31},    // leading number taken as the C runtime does
        {"abc", 0, 0.0},         // no number: 0
        {"\"0.2900\"", 0, 0.29}, // quotes stripped as the profile functions do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ciex);
        TempFolder folder;
        std::string text = kFullFile;
        // The 13 characters are the key, the equals sign and the eight characters of 0.312700.
        text.replace(text.find("CIEX=0.312700"), 13, std::string("CIEX=") + c.ciex);
        std::ofstream(folder.File("t.ctg"), std::ios::binary) << text;
        CCalibrationTarget target;
        EXPECT_EQ(target.Load(folder.File("t.ctg")), c.result);
        // With a failing result the target's value is not part of the expectation, so the 0.0 in
        // those rows is only a filler.
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(target.CIEX, c.value);
        }
    }
    CCalibrationTarget absent;
    // A file that cannot be opened gives the same result as one without its first required key,
    // Brightness.
    EXPECT_EQ(absent.Load("/nonexistent/folder/t.ctg"), 1);
}

TEST(CalibrationTargetFile, AnEmptyNameKeepsTheOldOneAndAnIntegerKeyOf9999Counts) {
    TempFolder folder;
    std::string text = kFullFile;
    text.replace(text.find("Name=Lobby wall"), 15, "Name=");
    // For an integer key the value -9999 reads as missing. White is the third required key, hence
    // the result 3.
    text.replace(text.find("White=0"), 7, "White=-9999");
    std::ofstream(folder.File("t.ctg"), std::ios::binary) << text;
    CCalibrationTarget target;
    target.Name = "kept";
    EXPECT_EQ(target.Load(folder.File("t.ctg")), 3);
    EXPECT_EQ(target.Name, "kept");
}

TEST(CalibrationTargetFile, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder folder;
    CCalibrationTarget target = SampleTarget();
    ASSERT_TRUE(target.SaveAs(folder.File("t.ctg")));
    const std::string before = ReadAll(folder.File("t.ctg"));

    // A name with a line break would smuggle keys into the file: refused, nothing written.
    target.Name = "evil\r\nGAMMA=0";
    // Changed along with the name, so that even a partial write would make the file differ from
    // its earlier content.
    target.GAMMA = 1;
    EXPECT_FALSE(target.Write());
    EXPECT_EQ(ReadAll(folder.File("t.ctg")), before);

    EXPECT_FALSE(target.SaveAs(folder.File("missing-folder/t.ctg")));
}

// Rows given as x and y are turned into XYZ with Y = 1, where X = x / y and Z = (1 - x - y) / y.
// For the 3000 preset that is about 1.085, 1 and 0.403. The 9300 row has a tolerance of 150 K,
// against 3 K for the others.
TEST(ColorTemperature, PublishedReferenceValues) {
    struct Case {
        const char* name;
        double X, Y, Z;
        double kelvin;
        double tolerance;
    } cases[] = {
        {"D65 white", 95.047, 100.0, 108.883, 6502, 3},
        {"preset 3000 (0.436, 0.402)", 0.436 / 0.402, 1.0, (1 - 0.436 - 0.402) / 0.402, 2999, 3},
        {"illuminant A (0.44757, 0.40745)", 0.44757 / 0.40745, 1.0, (1 - 0.44757 - 0.40745) / 0.40745, 2856, 3},
        {"D50 (0.34567, 0.35850)", 0.34567 / 0.35850, 1.0, (1 - 0.34567 - 0.35850) / 0.35850, 5003, 3},
        {"9300 preset (0.285, 0.293)", 0.285 / 0.293, 1.0, (1 - 0.285 - 0.293) / 0.293, 9300, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double cct = 0;
        EXPECT_EQ(xyz_to_cct(c.X, c.Y, c.Z, &cct), 0);
        EXPECT_NEAR(cct, c.kelvin, c.tolerance);
    }
}

TEST(ColorTemperature, ColoursWithoutTemperature) {
    struct Case {
        const char* name;
        double X, Y, Z;
    } cases[] = {
        {"no light", 0, 0, 0},
        {"saturated red crosses no line", 41.24, 21.26, 1.93},
        {"negative components", -1, -2, -3},
        {"no chromaticity", 3, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value other than -1, so the last check proves that the function writes its
        // output on failure too, besides returning -1.
        double cct = 0;
        EXPECT_EQ(xyz_to_cct(c.X, c.Y, c.Z, &cct), -1);
        EXPECT_EQ(cct, -1);
    }
}
