// The plausibility check of what the instrument read: the primaries' regions with their open bounds, the white
// threshold, and the model question that decides whether the display's own pattern measured the primaries.
#include "Stellwarden/calibration/pages/InstrumentReadingCheck.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A reading of a typical panel: every primary well inside its region, 120 cd/m2 white.
CCalibrationData GoodReading() {
    CCalibrationData data;
    data.GetResult().Set(120.0, 0.2, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.329, 6500, 2.2, 0, 0, 0);
    return data;
}

class MonitorOf {
public:
    explicit MonitorOf(const char* model) : panel_(kPanelKindMonitor) {
        panel_.modelName = model;
        monitors_.push_back(&panel_);
    }
    const PanelDataArray* Array() const { return &monitors_; }

private:
    PANEL_DATA panel_;
    PanelDataArray monitors_;
};

// A model that shows colour patterns itself, and one that shows only grey levels.
constexpr const char* kColourPatternModel = "QVR-3917";
constexpr const char* kGreyPatternModel = "QVR-5501";

struct ReadingCase {
    const char* name;
    std::function<void(CCalibrationResult&)> change;
    bool passes; // with the primaries checked
};

class ReadingCheck : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingCheck, DecidesOnTheReadingWithTheGivenPattern) {
    const ReadingCase& c = GetParam();
    CCalibrationData data = GoodReading();
    c.change(data.GetResult());
    const MonitorOf colour(kColourPatternModel);
    const MonitorOf grey(kGreyPatternModel);
    const bool whiteBrightEnough = data.GetResult().BrightnessWhite > kLeastPlausibleWhite;

    // The PC pattern and a model with colour patterns of its own: the primaries count.
    EXPECT_EQ(CheckInstrumentReading(false, &data, grey.Array()), c.passes);
    EXPECT_EQ(CheckInstrumentReading(true, &data, colour.Array()), c.passes);
    // The display's grey pattern measured no primaries: only the white decides.
    EXPECT_EQ(CheckInstrumentReading(true, &data, grey.Array()), whiteBrightEnough);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingCheck,
    ::testing::Values(ReadingCase{"Typical", [](CCalibrationResult&) {}, true},
                      ReadingCase{"WhiteExactlyAtThreshold", [](CCalibrationResult& r) { r.BrightnessWhite = 20.0; },
                                  false},
                      ReadingCase{"WhiteJustAbove", [](CCalibrationResult& r) { r.BrightnessWhite = 20.1; }, true},
                      ReadingCase{"NoLight", [](CCalibrationResult& r) { r.BrightnessWhite = 0.0; }, false},
                      ReadingCase{"RedXTooSmall", [](CCalibrationResult& r) { r.CIE_RX = 0.30; }, false},
                      ReadingCase{"RedXOnBound", [](CCalibrationResult& r) { r.CIE_RX = 0.4; }, false},
                      ReadingCase{"RedYOnLowerBound", [](CCalibrationResult& r) { r.CIE_RY = 0.2; }, false},
                      ReadingCase{"RedYOnUpperBound", [](CCalibrationResult& r) { r.CIE_RY = 0.5; }, false},
                      ReadingCase{"GreenXOnLowerBound", [](CCalibrationResult& r) { r.CIE_GX = 0.1; }, false},
                      ReadingCase{"GreenXOnUpperBound", [](CCalibrationResult& r) { r.CIE_GX = 0.4; }, false},
                      ReadingCase{"GreenYOnBound", [](CCalibrationResult& r) { r.CIE_GY = 0.5; }, false},
                      ReadingCase{"BlueXOnBound", [](CCalibrationResult& r) { r.CIE_BX = 0.3; }, false},
                      ReadingCase{"BlueYOnBound", [](CCalibrationResult& r) { r.CIE_BY = 0.15; }, false},
                      ReadingCase{"SensorOffTheScreen",
                                  [](CCalibrationResult& r) {
                                      r.Set(0.3, 0.3, 0.31, 0.33, 0.31, 0.33, 0.31, 0.33, 0.31, 0.33, 6500, 2.2, 0, 0,
                                            0);
                                  },
                                  false},
                      ReadingCase{"PrimariesJustInside",
                                  [](CCalibrationResult& r) {
                                      r.CIE_RX = 0.401;
                                      r.CIE_RY = 0.499;
                                      r.CIE_GX = 0.101;
                                      r.CIE_GY = 0.501;
                                      r.CIE_BX = 0.299;
                                      r.CIE_BY = 0.149;
                                  },
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadingCheckInput, AMissingRecordOrMonitorListIsHandled) {
    EXPECT_FALSE(CheckInstrumentReading(false, nullptr, nullptr));
    // Without a monitor there is no model that shows colour patterns: the display pattern leaves the white alone.
    const CCalibrationData data = GoodReading();
    EXPECT_TRUE(CheckInstrumentReading(true, &data, nullptr));
    const PanelDataArray empty;
    EXPECT_TRUE(CheckInstrumentReading(false, &data, &empty));
}

TEST(ReadingCheckInput, TheErrorBoxIsAPlainOkBox) {
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    ShowMeasurementError(nullptr);
    const std::vector<ui::PromptCall> calls = prompts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    const ui::PromptCall& call = calls.front();
    EXPECT_EQ(call.message.textId, kIdsMeasurementError);
    EXPECT_EQ(call.Buttons(), ui::MB_OK);
    EXPECT_EQ(call.Icon(), 0u);
    EXPECT_EQ(call.message.text,
              "Measurement error occurred.\nPlease check the sensor position and initialize it again.");
}

} // namespace
