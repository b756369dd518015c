// The keyword table's lookup, the value tokens and their limits, and the hardware-check decoding, without
// a monitor.

#include <gtest/gtest.h>

#include <string>

#include "link/common/CDisplayConnection.h"
#include "link/common/KeywordTable.h"
#include "link/common/ModelDataLibrary.h"
#include "link/common/TpxTypes.h"
#include "tests/link/LinkTestSupport.h"

namespace {

// Feeds literal inputs straight to the keyword lookup, the set dispatch, the hardware-check
// decoder and the model library. ParseKeyword gives a table index, or -1 for no match, and
// DispatchSetKeyword takes that index to choose the keyword. Tests that read the log create a
// LinkTestEnvironment before the object they exercise.
TEST(ParseKeyword, NamesPrefixesAndCase) {
    // Names such as command also match longer text that begins with them, while power and status
    // must match whole: powerx and a trailing blank both give -1.
    const std::pair<const char*, int> cases[] = {
        {"power", 1},
        {"POWER", 1},
        {"powerx", -1},
        {"powe", -1},
        {"", -1},
        {"command", 0},
        {"command:POWR????", 0},
        {"Commandanything", 0},
        {"comman", -1},
        {"mlcommand", 44},
        {"MLCOMMAND:CPRA0001", 44},
        {"getstring:HWCK0000", 46},
        {"GetStringX", 46},
        {"whitebalance5", 39},
        {"WhiteBalance15", 40},
        {"remocon", 50},
        {"status ", -1},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(ParseKeyword(text), index) << text;
    // The round trip fails if two entries share a name or a prefix entry swallows a longer name.
    for (int i = 0; i < kKeywordCount; ++i)
        EXPECT_EQ(ParseKeyword(KeywordName(i)), i) << KeywordName(i);
    EXPECT_EQ(KeywordName(kKeywordCount), nullptr);
    EXPECT_EQ(KeywordName(-1), nullptr);
}

// A token of 258 characters is read as a number; one of 259 counts as empty and is refused before anything
// is tried (this handle has no link, so a number that is read fails on the way out instead).
TEST(SetValue, LongTokensCountAsEmpty) {
    linktest::LinkTestEnvironment env(LinkKind::Lan);
    CDisplayConnection connection(LinkKind::Lan);
    const int volume = ParseKeyword("volume");
    // The value is still 5, within the volume range, so length alone decides between the two
    // results.
    std::string fits = std::string(257, '0') + "5";
    EXPECT_EQ(DispatchSetKeyword(volume, fits, connection), TPX_ERROR);
    EXPECT_FALSE(env.LogHas("ERROR: unknown command option - [volume] " + fits));
    std::string tooLong = std::string(258, '0') + "5";
    connection.BeginCall();
    // The 7 after the blank would be a valid volume by itself, so the refusal shows that an
    // overlong token is not skipped in favour of the next.
    EXPECT_EQ(DispatchSetKeyword(volume, tooLong + " 7", connection), TPX_INVALID_DATA);
    EXPECT_TRUE(env.LogHas("ERROR: unknown command option - [volume] " + tooLong + " 7"));
    EXPECT_EQ(connection.result.Output(), "ERR");
}

// The class decides what a bit means: 0010 is a backlight error for classes 4 and 5 but a power
// error for 7. With several bits set one verdict wins, as ffff gives PowerErr for class 7.
TEST(HardwareCheck, MasksByModelClass) {
    struct Case {
        const char* reply;
        int modelClass;
        const char* verdict; // nullptr: not a hardware-check word
    };
    const Case cases[] = {
        {"0000", 7, "OK"},
        {"0010", 4, "BacklightErr"},
        {"0010", 5, "BacklightErr"},
        {"0010", 7, "PowerErr"},
        {"0010", 0, "PowerErr"},
        {"0020", 7, "BacklightErr"},
        {"0020", 4, "PowerErr"},
        {"0020", 5, "PowerErr"},
        {"2010", 4, "BacklightErr"},
        {"2000", 9, "FanErr"},
        {"8000", 4, "TempSensorErr"},
        {"8000", 5, "TemperatureErr"},
        {"8000", 7, "TemperatureErr"},
        {"4000", 4, "OK"},
        {"4000", 5, "TempSensorErr"},
        {"4000", 7, "TempSensorErr"},
        {"0040", 7, "OK"},
        {"ffff", 7, "PowerErr"},
        {"  0010", 7, "PowerErr"},
        {"0010 001", 4, "BacklightErr"},
        {"00G0", 7, nullptr},
        {"001", 7, nullptr},
        {"", 7, nullptr},
        {"0x10", 7, nullptr},
        {"\t0010", 7, nullptr},
        {"ERR", 7, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> verdict = CDisplayConnection::DecodeHardwareCheck(c.reply, c.modelClass);
        if (c.verdict == nullptr) {
            EXPECT_FALSE(verdict.has_value()) << c.reply;
        } else {
            // The fallback text turns an empty optional into a readable mismatch.
            EXPECT_EQ(verdict.value_or("<none>"), c.verdict) << c.reply << " class " << c.modelClass;
        }
    }
}

TEST(ModelData, ClassesFromTheProgramsLibrary) {
    ModelDataLibrary& library = ProgramModelData();
    EXPECT_EQ(library.ModelClass("QVR-4401"), 4);
    EXPECT_EQ(library.ModelClass("QVR-3917"), 7);
    EXPECT_EQ(library.ModelClass("QVR-X100"), 100);
    EXPECT_EQ(library.ModelClass("PELMAR"), 6);
    EXPECT_EQ(library.ModelClass("qvr-4401"), 0) << "names are exact";
    // An unknown name gives 0, which differs from the nullopt of a library that cannot be loaded.
    EXPECT_EQ(library.ModelClass("QVR-ZZZZ"), 0);
}

TEST(ModelData, MissingLibraryIsLoggedOnce) {
    linktest::LinkTestEnvironment env(LinkKind::Com);
    ModelDataLibrary missing(env.Folder() / "libQuadrelle.so");
    EXPECT_EQ(missing.ModelClass("QVR-4401"), std::nullopt);
    EXPECT_EQ(missing.ModelClass("QVR-4401"), std::nullopt);
    int lines = 0;
    // The rfind call with position 0 tests for a prefix, and each match adds 1.
    for (const std::string& line : env.LogLines())
        lines += line.rfind("ERROR: Cannot load the model data library(" + missing.Path() + ")", 0) == 0;
    EXPECT_EQ(lines, 1);
}

} // namespace
