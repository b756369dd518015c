// The settings record's layout and defaults against the table of positions, for real models of the model-data
// library (libQuadrelle.so and Quadrelle.dat in the program's folder), and marking the page blocks as read.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Fields = std::array<int, kMonitorSettingCount>;

constexpr int kLanguage = 3;

// The defaults of a family-5 model on a digital input, position by position.
constexpr Fields kFamily5Digital = {
    // CONTROL 0-5: WIDE BMOD VLMP VOLM MUTE received
    1, 0, 31, 15, 0, 0,
    // SCREEN 6-14: CLCK PHSE HPOS VPOS HSIZ VSIZ HRES VRES received
    600, 31, 50, 50, 50, 50, 300, 200, 0,
    // PICTURE 15-39: CONT BLVL TINT COLR SHRP GAMM CTMP CRTR CRTG CRTB FLES TDNR MPNR YCSP OFSR OFSG OFSB LODI
    // PWSV ANGA ANOF PTDF PTDR PTDG PTDB
    30, 30, 30, 30, 12, 6, 13, 256, 256, 256, 0, 1, 0, 1, 0, 0, 0, 3, 0, 64, 64, 0, 15, 15, 15,
    // RGB range of positions 0-13 (40-53), received (54)
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    // C.M.S. hue 55-61, saturation 62-68, value 69-75
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // AUDIO 76-79
    0, 0, 0, 0,
    // SETUP 80-105: SCSV MTIM MINT STDR LANG PFIL PWOD STBM HDAW MONO HDRA HPCT HPCH DCOT SPSL ATOF FNCM BTSC
    0, 0, 10, 0, kLanguage, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0,
    // OPTS OPSD OPDD OPSL OPDL, sensor fitted, sensor received, received
    0, 0, 0, 30, 31, 0, 0, 0,
    // OPTION 106-118: QSPC QSAV CSYS AOUT AADJ PMNG HMDA SCAN OFTM PMAV DBSP AIVP Z2SP
    0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0,
    // audio select of positions 0-13 (119-132), FCTL DTFT TMFT, received (136)
    1, 1, 0, 1, 1, 2, 0, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0,
    // FUNCTION 137-145: ALCK LOSD OFLD TALT SALT PBTN PCIP ALTG received
    0, 0, 0, 2, 0, 0, 0, 2, 0,
    // PIP active, video wall active, BCLM, BCLB, IDST, RC SIMULATION received
    0, 0, 0, 255, 0, 0};

Fields AsFields(const ST_MONITOR_SETTING& settings) {
    Fields fields;
    std::memcpy(fields.data(), &settings, sizeof settings);
    return fields;
}

// A record whose every byte is garbage, so that a field the reset forgets shows.
template <class T> T Garbage() {
    T record;
    std::memset(&record, 0x5A, sizeof record);
    return record;
}

struct DefaultsCase {
    const char* name;
    const char* model;
    int inputMode;                            // 1 PC DVI (digital), 3 PC D-SUB (analogue)
    std::vector<std::pair<int, int>> changes; // position, value differing from kFamily5Digital
};

void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.name;
}

class MonitorSettingDefaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(MonitorSettingDefaults, EveryPositionHoldsTheModelsDefault) {
    const DefaultsCase& c = GetParam();
    Fields expected = kFamily5Digital;
    for (const auto& [position, value] : c.changes)
        expected[static_cast<size_t>(position)] = value;
    auto settings = Garbage<ST_MONITOR_SETTING>();
    auto board = Garbage<ST_QXB_SETTING>();
    CModelCode model("", 0);
    ResetMonitorSettings(&model, c.model, 0, c.inputMode, kLanguage, &settings, &board);
    EXPECT_NE(model.Code(), 0u) << "the model is selected";
    const Fields actual = AsFields(settings);
    for (size_t position = 0; position < actual.size(); ++position)
        EXPECT_EQ(actual[position], expected[position]) << "position " << position;
    int boardFields[kQxbSettingCount];
    std::memcpy(boardFields, &board, sizeof board);
    EXPECT_EQ(std::vector<int>(boardFields, boardFields + kQxbSettingCount),
              (std::vector<int>{7, 20, 0, 0, 0, 0, 4, 2, 2, 0}));
}

// Older families: sharpness 10, colour temperature gains 128, language from the table; analogue PC inputs of
// families before 5 have a clock of 127.
const std::vector<std::pair<int, int>> kFamily3Picture = {{19, 10}, {22, 128}, {23, 128}, {24, 128}, {84, 14}};

INSTANTIATE_TEST_SUITE_P(
    Models, MonitorSettingDefaults,
    ::testing::Values(DefaultsCase{"Family5Digital", "QVR-5501", 1, {}},
                      DefaultsCase{"Family5Analogue", "QVR-5501", 3, {{8, 0}, {9, 0}}},
                      DefaultsCase{"Family4Analogue", "QVR-4401", 3, {{6, 127}, {8, 0}, {9, 0}}},
                      DefaultsCase{"Family3Digital", "QVR-3101", 1, kFamily3Picture},
                      DefaultsCase{"Family3Analogue",
                                   "QVR-3101",
                                   3,
                                   {{19, 10}, {22, 128}, {23, 128}, {24, 128}, {84, 14}, {6, 127}, {8, 0}, {9, 0}}},
                      DefaultsCase{"Family7", "QVR-7701", 1, {{87, 0}, {100, 30}, {101, 31}, {102, 0}}},
                      DefaultsCase{"NoInput", "QVR-5501", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorSettingDefaultsTest, BacklightDefaultFollowsFamily7ModelNumber) {
    const std::pair<int, int> cases[] = {{4, 23}, {3, 25}, {1, 31}, {16, 31}};
    for (const auto& [modelNumber, backlight] : cases) {
        SettingDefaultsModel model;
        model.family = 7;
        model.modelNumber = modelNumber;
        model.family4OrLater = model.family5OrLater = model.family7OrLater = true;
        auto settings = Garbage<ST_MONITOR_SETTING>();
        auto board = Garbage<ST_QXB_SETTING>();
        LoadMonitorSettingDefaults(model, kLanguage, &settings, &board);
        EXPECT_EQ(settings.control.VLMP, backlight) << "model number " << modelNumber;
    }
    SettingDefaultsModel family5;
    family5.family = 5;
    family5.modelNumber = 4;
    ST_MONITOR_SETTING settings{};
    ST_QXB_SETTING board{};
    LoadMonitorSettingDefaults(family5, kLanguage, &settings, &board);
    EXPECT_EQ(settings.control.VLMP, 31) << "model number 4 of another family";
}

TEST(MonitorSettingDefaultsTest, MarkingAllReceivedSetsThePageFlagsOnly) {
    ST_MONITOR_SETTING settings{};
    ST_QXB_SETTING board{};
    CModelCode model("", 0);
    ResetMonitorSettings(&model, "QVR-5501", 0, 1, kLanguage, &settings, &board);
    const Fields before = AsFields(settings);
    MarkAllReceived(&settings, 1);
    const Fields after = AsFields(settings);
    const std::vector<size_t> pageFlags = {5, 14, 54, 61, 68, 75, 79, 105, 136, 145};
    for (size_t position = 0; position < after.size(); ++position) {
        const bool isPageFlag = std::find(pageFlags.begin(), pageFlags.end(), position) != pageFlags.end();
        EXPECT_EQ(after[position], isPageFlag ? 1 : before[position]) << "position " << position;
    }
    EXPECT_EQ(settings.setup.sensorReceived, 0);
    EXPECT_EQ(settings.rcReceived, 0);
    EXPECT_EQ(board.received, 0);

    MarkAllReceived(&settings, 0);
    EXPECT_EQ(AsFields(settings), before) << "and back";
}

} // namespace
