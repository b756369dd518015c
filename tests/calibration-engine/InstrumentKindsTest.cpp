// The four colorimeter kinds over scripted instrument call tables: the calls they make and in which order, their
// result codes, the values they hand back, and what the operator sees.
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorDummy.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "tests/calibration-engine/AlarmScript.h"
#include "tests/calibration-engine/FakeSdks.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using calibtest::CallLog;
using calibtest::SpyderScript;
using calibtest::XriteScript;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The two disk states the ColorMunki tests script: the one that allows an emission reading and the
// one that leads to the alarm.
constexpr int kReady = instruments::ColormunkiSdk::kReadyForEmission;
constexpr int kTurned = instruments::ColormunkiSdk::kDiskMisplaced;

// The caller keeps its share of the log, while the script's queues move into the fake, where this
// instrument alone uses them up.
std::unique_ptr<CCalibratorI1Xrite> MakeI1(std::shared_ptr<CallLog> log, XriteScript script) {
    return std::make_unique<CCalibratorI1Xrite>(std::make_unique<calibtest::FakeI1Sdk>(log, std::move(script)));
}

std::unique_ptr<CCalibratorColormunkiXrite> MakeMunki(std::shared_ptr<CallLog> log, XriteScript script) {
    return std::make_unique<CCalibratorColormunkiXrite>(
        std::make_unique<calibtest::FakeColormunkiSdk>(log, std::move(script)));
}

struct Reading {
    int result = 0;
    // The value 7 differs from the zeros of a failed reading, so a test can tell outputs that were
    // cleared from outputs that were never touched.
    double x = 7, y = 7, Y = 7; // what the caller had before
};

Reading MeasureWith(CCalibrator& instrument) {
    Reading r;
    r.result = instrument.Measure(&r.x, &r.y, &r.Y);
    return r;
}

void ExpectNotConnectedBox(const ui::ScriptedPrompts& prompts) {
    const auto calls = prompts.Calls();
    // Must hold before the first element is read; a failure here returns from this helper only.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message.text, "i1 is not connected.(CODE=009)");
    EXPECT_EQ(calls[0].message.caption, "Error");
    EXPECT_EQ(calls[0].message.type, ui::MB_OK | ui::MB_TOPMOST);
    EXPECT_EQ(calls[0].message.owner, nullptr);
}

} // namespace

TEST(DummyInstrument, IsNeverAvailableNeverOpensAndLeavesReadingsAlone) {
    CCalibratorDummy dummy;
    EXPECT_FALSE(dummy.IsAvailable());
    EXPECT_FALSE(dummy.Open());
    EXPECT_FALSE(dummy.IsOpened());
    const Reading r = MeasureWith(dummy);
    // The result is 0 although nothing was measured, so a caller cannot tell from the result alone
    // that its values are old.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.x, 7);
    EXPECT_EQ(r.y, 7);
    EXPECT_EQ(r.Y, 7);
    EXPECT_EQ(dummy.GetName(), "dummy");
    EXPECT_FALSE(dummy.SetLED(1, 1000));
}

// Connection result 0 means connected and 1 means not. The single log entry covers construction,
// IsAvailable and IsOpened together, so asking for the state costs no further call to the
// instrument.
TEST(I1Instrument, AvailabilityComesFromOneConnectionCheck) {
    for (int connection : {0, 1}) {
        auto log = std::make_shared<CallLog>();
        auto i1 = MakeI1(log, {.connection = connection});
        EXPECT_EQ(i1->IsAvailable(), connection == 0);
        EXPECT_FALSE(i1->IsOpened());
        EXPECT_THAT(log->calls, ElementsAre("CheckConnection"));
        EXPECT_EQ(i1->GetName(), "I1");
        EXPECT_FALSE(i1->SetLED(1, 1000));
    }
}

TEST(I1Instrument, OpenSetsTheOptionsInOrderAndSucceedsEvenWhenCalibrationFails) {
    auto log = std::make_shared<CallLog>();
    auto i1 = MakeI1(log, {.calibrate = 5});
    // Drops whatever construction logged, so the expected list below holds the calls of Open
    // alone.
    log->calls.clear();
    EXPECT_TRUE(i1->Open());
    EXPECT_TRUE(i1->IsOpened());
    // Mode, illumination and colour space are set twice, before and after the device and screen
    // types. The calibration comes last, and its scripted failure code 5 changes neither the
    // result of Open nor the opened state.
    EXPECT_THAT(log->calls,
                ElementsAre("CheckConnection", "SetOption MeasurementMode=SingleEmission",
                            "SetOption Colorimetric.Illumination=Emission",
                            "SetOption ColorSpaceDescription.Type=CIExyY", "SetOption DeviceType=EyeOneDisplay",
                            "SetOption ScreenType=LCD", "SetOption MeasurementMode=SingleEmission",
                            "SetOption Colorimetric.Illumination=Emission",
                            "SetOption ColorSpaceDescription.Type=CIExyY", "Calibrate"));
}

TEST(I1Instrument, OpenWithoutInstrumentShowsTheBoxAndSetsNothing) {
    ui::ScriptedPrompts prompts;
    // Supplies the operator's OK for the error box that Open shows.
    prompts.AnswerMessage(ui::IDOK);
    auto log = std::make_shared<CallLog>();
    auto i1 = MakeI1(log, {.connection = 3});
    log->calls.clear();
    EXPECT_FALSE(i1->Open());
    EXPECT_FALSE(i1->IsOpened());
    // Open asks for the connection again instead of relying on an earlier answer, and a refusal
    // ends it before the first option.
    EXPECT_THAT(log->calls, ElementsAre("CheckConnection"));
    ExpectNotConnectedBox(prompts);
}

// One scripted measurement. The trigger and reading queues are used up before their fallbacks
// repeat, and expectError covers both the printed line and the query for the last error.
struct XriteMeasureCase {
    const char* name;
    std::deque<int> triggers;
    int triggerFallback;
    std::deque<std::array<float, 3>> readings;
    std::array<float, 3> readingFallback;
    int expectedResult;
    std::array<double, 3> expected;
    int expectedTriggers;
    int expectedReads;
    bool expectError;
};

const std::array<float, 3> kGood{0.31f, 0.33f, 250.0f};
// Negative luminance and, in the next constant, negative x: either one alone must make the
// instrument discard the reading.
const std::array<float, 3> kNegativeY{0.31f, 0.33f, -0.5f};
const std::array<float, 3> kNegativeX{-0.01f, 0.33f, 10.0f};
// Taken from the class itself, so the expected counts follow the retry limit when it changes.
constexpr int kBound = CCalibratorI1Xrite::kMaxMeasureAttempts;

// In the retry row two negative readings come from the queue and the good one from the fallback,
// which makes three triggers and three reads. In the row with triggers 0 and 9, the first trigger
// yields a negative reading and the second fails. That leaves two triggers, one read and zeros, so
// nothing of the discarded reading reaches the caller.
const XriteMeasureCase kI1Cases[] = {
    {"first reading valid", {}, 0, {kGood}, kGood, 0, {0.31f, 0.33f, 250.0f}, 1, 1, false},
    {"negative readings are taken again",
     {},
     0,
     {kNegativeY, kNegativeX},
     kGood,
     0,
     {0.31f, 0.33f, 250.0f},
     3,
     3,
     false},
    {"a failed trigger ends with -1 and zeros", {4}, 0, {}, kGood, -1, {0, 0, 0}, 1, 0, true},
    {"a failed trigger after a negative reading", {0, 9}, 0, {kNegativeY}, kGood, -1, {0, 0, 0}, 2, 1, true},
    {"a reading that stays negative gives up", {}, 0, {}, kNegativeY, -1, {0, 0, 0}, kBound, kBound, true},
};

TEST(I1Instrument, MeasureCases) {
    for (const XriteMeasureCase& c : kI1Cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<CallLog>();
        XriteScript script;
        script.triggers = c.triggers;
        script.triggerFallback = c.triggerFallback;
        script.readings = c.readings;
        script.readingFallback = c.readingFallback;
        auto i1 = MakeI1(log, script);
        ::testing::internal::CaptureStdout();
        const Reading r = MeasureWith(*i1);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.result, c.expectedResult);
        // The expected values are float literals widened to double, just as the readings are, so
        // the two sides agree. A plain 0.31 in double would differ from them.
        EXPECT_DOUBLE_EQ(r.x, c.expected[0]);
        EXPECT_DOUBLE_EQ(r.y, c.expected[1]);
        EXPECT_DOUBLE_EQ(r.Y, c.expected[2]);
        EXPECT_EQ(log->Count("Trigger"), c.expectedTriggers);
        EXPECT_EQ(log->Count("GetMeasurement 0"), c.expectedReads);
        EXPECT_EQ(printed, c.expectError ? "I1Error fake failure\n" : "");
        // The error text is fetched once for a failed measurement, however many attempts came
        // before it, and not at all after a success.
        EXPECT_EQ(log->Count("GetOption LastError"), c.expectError ? 1 : 0);
    }
}

TEST(ColormunkiInstrument, OpenRepeatsTheOptionsThenCalibrates) {
    // Unlike the i1, this kind needs its calibration: result 2 makes Open fail and leaves the
    // instrument closed, although the calls up to that point are the same.
    for (int calibrate : {0, 2}) {
        auto log = std::make_shared<CallLog>();
        auto munki = MakeMunki(log, {.calibrate = calibrate});
        EXPECT_TRUE(munki->IsAvailable());
        log->calls.clear();
        EXPECT_EQ(munki->Open(), calibrate == 0);
        EXPECT_EQ(munki->IsOpened(), calibrate == 0);
        // The same three options are set twice, without the device and screen types of the i1.
        EXPECT_THAT(log->calls, ElementsAre("CheckConnection", "SetOption MeasurementMode=SingleEmission",
                                            "SetOption Colorimetric.Illumination=Emission",
                                            "SetOption ColorSpaceDescription.Type=CIExyY",
                                            "SetOption MeasurementMode=SingleEmission",
                                            "SetOption Colorimetric.Illumination=Emission",
                                            "SetOption ColorSpaceDescription.Type=CIExyY", "Calibrate"));
        EXPECT_EQ(munki->GetName(), "Colormunki");
        EXPECT_FALSE(munki->SetLED(2, 0));
    }
}

TEST(ColormunkiInstrument, RefusedFirstOptionKeepsTheEarlierOpenedState) {
    auto log = std::make_shared<CallLog>();
    // The first Open takes seven option results of 0; the second's first option is refused.
    XriteScript script;
    // An Open sets six options and uses up the six zeros, so the 7 meets the first option of the
    // second Open.
    script.optionResults = {0, 0, 0, 0, 0, 0, 7};
    auto munki = MakeMunki(log, script);
    ASSERT_TRUE(munki->Open());
    log->calls.clear();
    EXPECT_FALSE(munki->Open());
    // The refusal returns before the opened state is touched, so the success of the first Open
    // still stands. The log confirms that nothing follows the refused option, not even the
    // calibration.
    EXPECT_TRUE(munki->IsOpened());
    EXPECT_THAT(log->calls, ElementsAre("CheckConnection", "SetOption MeasurementMode=SingleEmission"));

    // The same refusal on an instrument that was never opened leaves it closed, since there is no
    // earlier state to keep.
    auto fresh = MakeMunki(std::make_shared<CallLog>(), XriteScript{.optionResults = {7}});
    EXPECT_FALSE(fresh->Open());
    EXPECT_FALSE(fresh->IsOpened());
}

TEST(ColormunkiInstrument, OpenWithoutInstrumentShowsTheI1Box) {
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    auto munki = MakeMunki(std::make_shared<CallLog>(), {.connection = 1});
    EXPECT_FALSE(munki->IsAvailable());
    EXPECT_FALSE(munki->Open());
    // The helper expects exactly one box over construction, IsAvailable and Open together, with
    // the same i1 text for this kind.
    ExpectNotConnectedBox(prompts);
}

TEST(ColormunkiInstrument, DestructionResetsTheInstrument) {
    auto log = std::make_shared<CallLog>();
    // Destroys the instrument at once. The log outlives it through the test's own share, and the
    // fake logs nothing when it is destroyed, so the last entry comes from the instrument.
    MakeMunki(log, {}).reset();
    EXPECT_EQ(log->calls.back(), "SetOption Reset=All");
}

// One scripted measurement with the disk states added. Once the states queue is empty the fake
// reports the disk as ready, so an empty queue means a disk that stays in place.
struct MunkiMeasureCase {
    const char* name;
    std::deque<int> states;
    std::deque<int> triggers;
    std::deque<std::array<float, 3>> readings;
    std::array<float, 3> readingFallback;
    int expectedResult;
    bool expectAlarm;
    int expectedTriggers;
};

// The disk is asked for before each trigger and once more after a failure, and the second answer
// chooses the result. Turned twice gives -99 and the alarm; turned and then ready gives -1 without
// one. In the row with ready, turned, turned, the first state allows one trigger, its negative
// reading leads to a retry, and the retry finds the disk turned. That is why one trigger is
// expected there.
const MunkiMeasureCase kMunkiCases[] = {
    {"valid reading", {}, {}, {kGood}, kGood, 0, false, 1},
    {"negative reading taken again", {}, {}, {kNegativeX}, kGood, 0, false, 2},
    {"disk turned away: alarm and -99", {kTurned, kTurned}, {}, {}, kGood, -99, true, 0},
    {"disk turned during the retries", {kReady, kTurned, kTurned}, {}, {kNegativeY}, kGood, -99, true, 1},
    {"trigger failure with the disk in place: -1 without alarm", {}, {3}, {}, kGood, -1, false, 1},
    {"disk back in place when asked again: -1", {kTurned, kReady}, {}, {}, kGood, -1, false, 0},
    {"a reading that stays negative gives up",
     {},
     {},
     {},
     kNegativeY,
     -1,
     false,
     CCalibratorColormunkiXrite::kMaxMeasureAttempts},
};

TEST(ColormunkiInstrument, MeasureCasesWithTheAlarmShownOnTheGuiThread) {
    for (const MunkiMeasureCase& c : kMunkiCases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<CallLog>();
        XriteScript script;
        script.states = c.states;
        script.triggers = c.triggers;
        script.readings = c.readings;
        script.readingFallback = c.readingFallback;
        auto munki = MakeMunki(log, script);
        Reading r;
        std::string printed;
        // Measure blocks until the alarm is answered, so it runs on the worker. The reading and
        // the captured output are written there and read here only after the join.
        const auto alarms = calibtest::RunAnsweringAlarms([&] {
            ::testing::internal::CaptureStdout();
            r = MeasureWith(*munki);
            printed = ::testing::internal::GetCapturedStdout();
        });
        EXPECT_EQ(r.result, c.expectedResult);
        EXPECT_EQ(log->Count("Trigger"), c.expectedTriggers);
        if (c.expectedResult == 0) {
            EXPECT_FLOAT_EQ(static_cast<float>(r.Y), kGood[2]);
            EXPECT_EQ(printed, "");
        } else {
            // Both failure codes, -1 and -99, clear the caller's values and print the same error
            // line; only the result and the alarm tell them apart.
            EXPECT_EQ(r.x, 0);
            EXPECT_EQ(r.y, 0);
            EXPECT_EQ(r.Y, 0);
            EXPECT_EQ(printed, "MUNKIError fake failure\n");
        }
        // Also guards the access to the first alarm below, and with an expected count of 0 it
        // proves that the other rows show none.
        ASSERT_EQ(alarms.size(), c.expectAlarm ? 1u : 0u);
        if (c.expectAlarm) {
            EXPECT_EQ(alarms[0].caption, "Alarm");
            EXPECT_EQ(alarms[0].text, "The position of rotary disk is wrong. \nPlease click [Execute] button again "
                                      "after you turn the rotary disk to the position D as below.");
            EXPECT_TRUE(alarms[0].hasPicture);
            EXPECT_TRUE(alarms[0].topmost);
            EXPECT_TRUE(alarms[0].ownerless);
        }
    }
}

TEST(Spyder3Instrument, MissingLibraryIsUnavailableAndSafe) {
    auto log = std::make_shared<CallLog>();
    auto spyder = std::make_unique<CCalibratorSpyder3>(
        std::make_unique<calibtest::FakeSpyder3Sdk>(log, SpyderScript{.loaded = false}));
    EXPECT_FALSE(spyder->IsAvailable());
    EXPECT_FALSE(spyder->Open());
    // This kind reports a failed measurement as 1, where the i1 and ColorMunki kinds use -1.
    EXPECT_EQ(MeasureWith(*spyder).result, 1);
    EXPECT_FALSE(spyder->SetLED(1, 1000));
    // Every operation above has to check that the library is loaded before it calls into it.
    EXPECT_THAT(log->calls, IsEmpty());
    // Destruction without a library has to complete as well.
    spyder.reset();
}

TEST(Spyder3Instrument, StartsAtConstructionAndRestartsOnOpen) {
    auto log = std::make_shared<CallLog>();
    // Construction takes the first startup result, the first Open the second, and the second Open
    // the 0 that makes it fail.
    CCalibratorSpyder3 spyder(std::make_unique<calibtest::FakeSpyder3Sdk>(log, SpyderScript{.startups = {1, 1, 0}}));
    EXPECT_TRUE(spyder.IsAvailable());
    EXPECT_TRUE(spyder.Open());
    EXPECT_TRUE(spyder.IsOpened());
    EXPECT_FALSE(spyder.Open());
    EXPECT_FALSE(spyder.IsOpened());
    // Each Open shuts the instrument down before starting it again. After the failed restart it
    // counts as closed, although the Open before had succeeded.
    EXPECT_THAT(log->calls, ElementsAre("Startup", "Shutdown", "Startup", "Shutdown", "Startup"));
    EXPECT_EQ(spyder.GetName(), "Spyder3");

    CCalibratorSpyder3 failed(
        std::make_unique<calibtest::FakeSpyder3Sdk>(std::make_shared<CallLog>(), SpyderScript{.startups = {0}}));
    EXPECT_FALSE(failed.IsAvailable());
}

TEST(Spyder3Instrument, SetLedPassesModeAndPeriod) {
    // For this library 1 means success and 0 failure, the reverse of the i1 and ColorMunki call
    // tables.
    for (int answer : {1, 0}) {
        auto log = std::make_shared<CallLog>();
        CCalibratorSpyder3 spyder(std::make_unique<calibtest::FakeSpyder3Sdk>(log, SpyderScript{.led = answer}));
        EXPECT_EQ(spyder.SetLED(2, 0), answer == 1);
        EXPECT_EQ(log->calls.back(), "SetLED 2 0");
    }
}

// X, Y and Z are the library's whole numbers in thousandths of a unit; x, y and luminance are what
// Measure has to make of them.
struct SpyderMeasureCase {
    const char* name;
    int getXyz;
    int X, Y, Z;
    int expectedResult;
    double x, y, luminance;
};

// For 500, 1500 and 999 the sum is 2.999 units, so x = 0.5 / 2.999 and the luminance is 1.5;
// dividing as integers would lose those fractions. Only a library result of 1 is a success, so 2
// fails just as 0 does. With all three values at zero the chromaticity would need a division by
// zero, which is why that row expects result 1.
const SpyderMeasureCase kSpyderCases[] = {
    {"equal thousandths", 1, 1000, 1000, 1000, 0, 1.0 / 3, 1.0 / 3, 1.0},
    {"fractions of a unit are kept", 1, 500, 1500, 999, 0, 0.5 / 2.999, 1.5 / 2.999, 1.5},
    {"a white of 250 cd/m2", 1, 237700, 250000, 272300, 0, 237.7 / 760.0, 250.0 / 760.0, 250.0},
    {"the library reports a failure", 0, 1000, 1000, 1000, 1, 0, 0, 0},
    {"the library reports 2", 2, 1000, 1000, 1000, 1, 0, 0, 0},
    {"no light at all is a failed reading", 1, 0, 0, 0, 1, 0, 0, 0},
};

TEST(Spyder3Instrument, MeasureCases) {
    for (const SpyderMeasureCase& c : kSpyderCases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<CallLog>();
        CCalibratorSpyder3 spyder(std::make_unique<calibtest::FakeSpyder3Sdk>(
            log, SpyderScript{.getXyz = c.getXyz, .X = c.X, .Y = c.Y, .Z = c.Z}));
        const Reading r = MeasureWith(spyder);
        EXPECT_EQ(r.result, c.expectedResult);
        // Failed rows expect zeros here, so the starting 7 must be overwritten on failure too.
        EXPECT_NEAR(r.x, c.x, 1e-12);
        EXPECT_NEAR(r.y, c.y, 1e-12);
        EXPECT_NEAR(r.Y, c.luminance, 1e-12);
        // Measure passes the setting 120 and makes no further library call after the reading,
        // whether it succeeded or not.
        EXPECT_EQ(log->calls.back(), "GetXYZ 120");
    }
}
