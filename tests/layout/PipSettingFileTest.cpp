// The PIP setting file in real files of a temporary folder: the lines as written, round trips of settings with
// and without a D-SUB input, and a table of damaged files, each leaving the settings as they were or bringing
// their values into the page's ranges.
#include "Stellwarden/layout/PipSettingFile.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The model of the page's selection, which turns the stored INPS values into input positions.
constexpr const char* kModel = "QVR-7709";

// Both directions go through a real CCsvFile on disk. Write returns the raw bytes of the saved
// file, and Load returns the code of LoadPipSetting, which is 0 for a file that was taken.
class PipSettingFileTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

    std::string Write(const ST_PIP_SETTING& setting, const std::string& name = "PIPSetting.psf") {
        CCsvFile file;
        // The checks here are EXPECT because GoogleTest's ASSERT macros return without a value,
        // which a function returning a string cannot do.
        EXPECT_TRUE(file.Open(false, Path(name).c_str()));
        EXPECT_TRUE(WritePipSetting(&file, setting));
        EXPECT_TRUE(file.Close());
        // Binary mode keeps the carriage returns in the result, so a test can compare line ends as
        // well as values.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    int Load(const std::string& bytes, ST_PIP_SETTING* setting, int sizeMaximum = kPipSizeMax) {
        return Load(bytes, setting, CModelCode(kModel, 1), sizeMaximum);
    }
    int Load(const std::string& bytes, ST_PIP_SETTING* setting, const CModelCode& model, int sizeMaximum) {
        const std::string path = Path("loaded.psf");
        // The temporary stream ends with this statement, so the bytes are flushed and the file is
        // closed before CCsvFile opens it. A second Load in the same test overwrites the same
        // file.
        std::ofstream(path, std::ios::binary) << bytes;
        CCsvFile file;
        EXPECT_TRUE(file.Open(true, path.c_str()));
        return LoadPipSetting(&file, setting, model, sizeMaximum);
    }

    // GoogleTest builds a new fixture for each test, so the fixed file names never meet those of
    // another test.
    stelltest::TempFolder folder_{"pip-file"};
};

// A field added to the setting must be added here too, or the round trip and damaged file tests
// will not notice when it is lost. Callers write EXPECT_TRUE(a == b) because EXPECT_EQ would not
// find an operator in this unnamed namespace.
bool operator==(const ST_PIP_SETTING& a, const ST_PIP_SETTING& b) {
    return a.mode == b.mode && a.mainInput == b.mainInput && a.subInput == b.subInput &&
           a.soundChange == b.soundChange && a.autoOff == b.autoOff && a.size == b.size && a.hPosition == b.hPosition &&
           a.vPosition == b.vPosition && a.blend == b.blend && a.mainWindowPosition == b.mainWindowPosition &&
           a.pbyp2Position == b.pbyp2Position && a.sizePreset == b.sizePreset && a.mainIndex == b.mainIndex &&
           a.subIndex == b.subIndex;
}

// A setting whose positions and INPS values agree as the model gives them.
ST_PIP_SETTING WithInputs(int mainIndex, int subIndex) {
    // The file holds INPS values but no positions, so loading has to find mainIndex and subIndex
    // again through the same model.
    const CModelCode model(kModel, 1);
    ST_PIP_SETTING setting;
    setting.mainIndex = mainIndex;
    setting.subIndex = subIndex;
    setting.mainInput = model.InputIndexToInpsValue(mainIndex, nullptr);
    setting.subInput = model.InputIndexToInpsValue(subIndex, nullptr);
    return setting;
}

TEST_F(PipSettingFileTest, DefaultsAreWrittenAsTwoLines) {
    EXPECT_EQ(Write(ST_PIP_SETTING{}), "PipSetting,1\r\n"
                                       "MWIN,0,INPS,1,MWIP,4,MWAD,1,MOFF,1,MPSZ,1,MHPS,99,MVPS,1,MWBL,0,MWPP,0,"
                                       "MW2P,1,MWSZ,0,SLDS,0\r\n");
}

TEST_F(PipSettingFileTest, RoundTripsKeepEveryValueAndFindThePositionsAgain) {
    struct Inputs {
        int main, sub;
    };
    // Plain inputs, a D-SUB AV main input, and a D-SUB AV sub input under a plain main input.
    for (const Inputs inputs : {Inputs{1, 9}, Inputs{12, 1}, Inputs{2, 13}, Inputs{6, 3}}) {
        SCOPED_TRACE(std::to_string(inputs.main) + "/" + std::to_string(inputs.sub));
        ST_PIP_SETTING written = WithInputs(inputs.main, inputs.sub);
        ASSERT_NE(written.mainInput, 0);
        ASSERT_NE(written.subInput, 0);
        // Each value from here on differs from its default, so one that is not written or not read
        // shows up: hPosition is 0 against 99, autoOff 0 against 1. All lie within the page's
        // ranges, some right at an end, such as blend 15 and vPosition 100, and must come back
        // unclamped.
        written.mode = 3;
        written.soundChange = 2;
        written.autoOff = 0;
        written.size = 11;
        written.hPosition = 0;
        written.vPosition = 100;
        written.blend = 15;
        written.mainWindowPosition = 1;
        written.pbyp2Position = 0;
        written.sizePreset = 2;
        const std::string bytes = Write(written);
        ST_PIP_SETTING read;
        ASSERT_EQ(Load(bytes, &read), 0);
        EXPECT_TRUE(read == written) << bytes;
    }
}

struct DamagedCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    std::string bytes;
    // 201 is the answer to a version other than 1 or none at all, 200 to any other damage in the
    // table.
    int result;
};

class DamagedPipFile : public PipSettingFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPipFile, IsRefusedAndChangesNothing) {
    // Starts away from the defaults, so a loader that resets the setting or stores part of the
    // file before refusing it is caught.
    ST_PIP_SETTING setting = WithInputs(2, 3);
    setting.mode = 2;
    setting.size = 5;
    const ST_PIP_SETTING before = setting;
    EXPECT_EQ(Load(GetParam().bytes, &setting), GetParam().result);
    EXPECT_TRUE(setting == before);
}

// This line holds the default values and is sound in itself, so the cases that use it are refused
// for their first line alone.
const std::string kSecondLine =
    "MWIN,1,INPS,1,MWIP,4,MWAD,1,MOFF,1,MPSZ,1,MHPS,99,MVPS,1,MWBL,0,MWPP,0,MW2P,1,MWSZ,0,SLDS,0\n";

INSTANTIATE_TEST_SUITE_P(Files, DamagedPipFile,
                         testing::Values(DamagedCase{"Empty", "", 200},
                                         DamagedCase{"OtherKey", "VideoWall,1\n" + kSecondLine, 200},
                                         DamagedCase{"KeyInOtherCase", "pipsetting,1\n" + kSecondLine, 200},
                                         DamagedCase{"VersionTwo", "PipSetting,2\n" + kSecondLine, 201},
                                         DamagedCase{"NoVersion", "PipSetting\n" + kSecondLine, 201},
                                         DamagedCase{"NoSecondLine", "PipSetting,1\n", 200},
                                         DamagedCase{"ModeUnknown", "PipSetting,1\nMWIN,7,INPS,1\n", 200},
                                         DamagedCase{"ModeNoneChosen", "PipSetting,1\nMWIN,-1,INPS,1\n", 200}),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(PipSettingFileTest, PairsAreTakenByTheirPlaceNotTheirKeys) {
    ST_PIP_SETTING setting;
    ASSERT_EQ(Load("PipSetting,1\nMHPS,2,MVPS,1,MWIP,4,MWAD,2,MOFF,0,MPSZ,3,MWIN,40,INPS,50,MWBL,6,MWPP,1,MW2P,2,"
                   "MWSZ,1,SLDS,0\n",
                   &setting),
              0);
    // The first pair is the mode whatever its key says, so MHPS,2 gives mode 2, and the seventh,
    // MWIN,40, gives hPosition 40. Changing the order of the written pairs would therefore change
    // what existing files mean.
    EXPECT_EQ(setting.mode, 2);
    EXPECT_EQ(setting.mainInput, 1);
    EXPECT_EQ(setting.subInput, 4);
    EXPECT_EQ(setting.soundChange, 2);
    EXPECT_EQ(setting.autoOff, 0);
    EXPECT_EQ(setting.size, 3);
    EXPECT_EQ(setting.hPosition, 40);
    EXPECT_EQ(setting.vPosition, 50);
    EXPECT_EQ(setting.blend, 6);
}

TEST_F(PipSettingFileTest, ValuesOutsideThePageRangesAreBroughtIntoThem) {
    // A line that holds only the mode leaves every other value 0, which the ranges then lift.
    ST_PIP_SETTING setting;
    ASSERT_EQ(Load("PipSetting,1\nMWIN,2\n", &setting), 0);
    EXPECT_EQ(setting.mode, 2);
    // Inputs have no lower limit to lift them, so a missing one stays 0.
    EXPECT_EQ(setting.mainInput, 0);
    EXPECT_EQ(setting.subInput, 0);
    EXPECT_EQ(setting.soundChange, 1);
    // Missing values count as 0 and do not fall back to the defaults, which would be 1 here and 99
    // for hPosition.
    EXPECT_EQ(setting.autoOff, 0);
    EXPECT_EQ(setting.size, 1);
    EXPECT_EQ(setting.hPosition, 0);
    EXPECT_EQ(setting.blend, 0);

    // The SLDS pair is left out, and the file is still accepted.
    const std::string wild =
        "PipSetting,1\nMWIN,1,INPS,1,MWIP,4,MWAD,9,MOFF,-4,MPSZ,40,MHPS,250,MVPS,-1,MWBL,99,MWPP,5,MW2P,-2,MWSZ,3\n";
    ASSERT_EQ(Load(wild, &setting), 0);
    EXPECT_EQ(setting.soundChange, 2);
    EXPECT_EQ(setting.autoOff, 0);
    EXPECT_EQ(setting.size, 12);
    EXPECT_EQ(setting.hPosition, 100);
    EXPECT_EQ(setting.vPosition, 0);
    EXPECT_EQ(setting.blend, 15);
    EXPECT_EQ(setting.mainWindowPosition, 1);
    EXPECT_EQ(setting.pbyp2Position, 0);
    EXPECT_EQ(setting.sizePreset, 2);
    // On a page whose model takes the wider size range the size stands.
    ASSERT_EQ(Load(wild, &setting, CModelCode(kModel, 1), kPipSizeMaxWide), 0);
    // The model is the same as in the load before, so the limit comes from the sizeMaximum
    // argument alone: 40 became 12 there and stays 40 here.
    EXPECT_EQ(setting.size, 40);
}

} // namespace
