// Reading and writing a monitor's calibration against simulated monitors through the real batch sender,
// dispatcher and LAN link: the command sequences of both forms, records refused before anything is sent, the way
// out of factory and white-balance mode after a failure, and replies that may have been cut.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

using dispatchtest::Choice;
using Strings = std::vector<std::string>;

constexpr int kBright = 17;

CDisplayModelInfo Model(int calibType, int points = 6) {
    CDisplayModelInfo info;
    info.modelName = "QVR-3917";
    info.calibType = calibType;
    info.calibPointNum = points;
    return info;
}

// Every field of every point different, so that a swapped field or point shows.
void FillPoints(CCalibrationData& data, int count) {
    data.SetPointCount(count);
    for (int i = 0; i < count; ++i) {
        ST_WB_POINT& point = data.GetPoints()[i];
        point.Position = 60 * (i + 1) + 3;
        point.LevelR = 1000 - 7 * i;
        point.LevelG = 900 + 11 * i;
        point.LevelB = 800 + 3 * i;
    }
}

void FillGamma(CCalibrationData& data) {
    data.SetGammaRange(512);
    for (int i = 0; i < 512; ++i) {
        data.GetGammaTable()[i] = ST_GAMMA_POINT{2 * i, (7 * i) % 1024, std::min(1023, 1023 - 2 * i + 1)};
    }
}

std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PointCommand(const char* code, int n, int value) {
    return code + std::to_string(n) + Format("%04d", value);
}

// What a full points write sends.
Strings PointWriteCommands(const CCalibrationData& data, int count) {
    Strings commands = {"FACT0001", Format("BCLB%04d", kBright), "WBST0001", "WBLS0000"};
    for (int n = 1; n <= count; ++n)
        commands.push_back(PointCommand("WBLP", n, data.GetPoints()[n - 1].Position));
    commands.push_back("WBLE0000");
    for (int n = 1; n <= count; ++n) {
        const ST_WB_POINT& point = data.GetPoints()[n - 1];
        commands.push_back(PointCommand("WBRP", n, point.LevelR));
        commands.push_back(PointCommand("WBGP", n, point.LevelG));
        commands.push_back(PointCommand("WBBP", n, point.LevelB));
    }
    commands.push_back("WBED0000");
    commands.push_back("FACT0104");
    return commands;
}

// What a full gamma write sends, the blocks built here digit by digit.
Strings GammaWriteCommands(const CCalibrationData& data) {
    Strings commands = {"BCLM0001", Format("BCLB%04d", kBright)};
    const char* codes[3] = {"UGRW", "UGGW", "UGBW"};
    for (int colour = 0; colour < 3; ++colour) {
        for (int block = 1; block <= 16; ++block) {
            std::string text = codes[colour] + Format("%02d", block);
            int sum = block;
            for (int i = 32 * (block - 1); i < 32 * block; ++i) {
                const ST_GAMMA_POINT& entry = data.GetGammaTable()[i];
                const int value = colour == 0 ? entry.R : colour == 1 ? entry.G : entry.B;
                text += Format("%04d", value);
                sum += value;
            }
            commands.push_back(text + Format("%02X", sum % 256));
        }
    }
    commands.push_back("GAMM0004");
    commands.push_back("UGSV0000");
    return commands;
}

Strings IdentityQueries() {
    return {"INF1????", "SRNO????", "UTIM????", "BCLB????"};
}

Strings GammaReadCommands() {
    Strings commands = IdentityQueries();
    for (const char* code : {"UGRR", "UGGR", "UGBR"})
        for (int block = 1; block <= 16; ++block)
            commands.push_back(code + Format("%04d", block));
    return commands;
}

// The commands up to and including last, then tail.
Strings UpTo(const Strings& full, const std::string& last, const Strings& tail) {
    Strings commands(full.begin(), std::find(full.begin(), full.end(), last) + 1);
    commands.insert(commands.end(), tail.begin(), tail.end());
    return commands;
}

sim::FaultRule Fault(const std::string& code, const std::string& fault, int skip = 0, const std::string& text = {}) {
    sim::FaultRule rule;
    rule.code = code;
    rule.fault = fault;
    rule.skip = skip;
    rule.text = text;
    return rule;
}

class CalibrationTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        env.WriteIni();
        theAppSettings = ST_APP_SETTINGS{};
    }
    void TearDown() override { theAppSettings = ST_APP_SETTINGS{}; }

    sim::Monitor& AddMonitor(const std::string& address, const sim::Profile& profile = {}) {
        sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        monitors.AddLan(address, endpoint.port(), "QVR-3917");
        return hub.addMonitor(endpoint, profile);
    }
    CCalibrationData Record() {
        CCalibrationData data;
        data.pAllowCancel = &noCancel;
        return data;
    }
    // Six points for a points model, else a full gamma table, with the backlight kBright.
    CCalibrationData WritableRecord(int calibType) {
        CCalibrationData data = Record();
        data.SetBright(kBright);
        if (calibType == 1) {
            FillPoints(data, 6);
        } else {
            FillGamma(data);
        }
        return data;
    }
    CDisplayCommunication Transfer(const CDisplayModelInfo& model) {
        CDisplayCommunication transfer;
        transfer.SetModel(model);
        transfer.SetMonitor(monitors.Array());
        return transfer;
    }

    zlvtest::Environment& env = zlvtest::Environment::Get();
    ui::ScriptedPrompts prompts; // a box that is not scripted fails the test
    sim::Hub hub;
    dispatchtest::ErrorBoxScript boxes;
    dispatchtest::MonitorList monitors;
    bool noCancel = false;
};

class PointsRoundTrip : public CalibrationTransfer, public ::testing::WithParamInterface<int> {};

TEST_P(PointsRoundTrip, WritesInFactoryModeAndReadsBackEveryPoint) {
    const int count = GetParam();
    sim::Profile profile;
    profile.wbPoints = count;
    profile.usageHours = 1234;
    sim::Monitor& monitor = AddMonitor("127.0.32.1", profile);
    CDisplayCommunication transfer = Transfer(Model(1, count));

    CCalibrationData written = Record();
    FillPoints(written, count);
    written.SetBright(kBright);
    ASSERT_EQ(1, transfer.WriteCalibration(&written, monitors.Array()));
    EXPECT_EQ(PointWriteCommands(written, count), hub.received(monitor));
    const std::vector<sim::WbPoint> stored = monitor.wbPoints();
    ASSERT_EQ(static_cast<size_t>(count), stored.size());
    for (int i = 0; i < count; ++i) {
        const ST_WB_POINT& point = written.GetPoints()[i];
        EXPECT_EQ(point.Position, stored[i].position) << i;
        EXPECT_EQ(point.LevelR, stored[i].r) << i;
        EXPECT_EQ(point.LevelG, stored[i].g) << i;
        EXPECT_EQ(point.LevelB, stored[i].b) << i;
    }
    EXPECT_EQ(kBright, monitor.get("BCLB"));
    EXPECT_FALSE(monitor.display().factoryMode);
    EXPECT_FALSE(monitor.display().wbMode);

    hub.clearLog(monitor);
    CCalibrationData back = Record();
    back.SetPointCount(count);
    ASSERT_EQ(1, transfer.ReadCalibration(&back, monitors.Array()));
    EXPECT_EQ((Strings{"INF1????", "SRNO????", "UTIM????", "BCLB????", "WBLP????", "WBRP????", "WBGP????", "WBBP????"}),
              hub.received(monitor));
    EXPECT_EQ("QVR-3917", back.ModelName);
    EXPECT_EQ("SX0000001", back.Serial);
    EXPECT_EQ(1234, back.UsageTime);
    EXPECT_EQ(kBright, back.GetBright());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(written.GetPoints()[i].Position, back.GetPoints()[i].Position) << i;
        EXPECT_EQ(written.GetPoints()[i].LevelR, back.GetPoints()[i].LevelR) << i;
        EXPECT_EQ(written.GetPoints()[i].LevelG, back.GetPoints()[i].LevelG) << i;
        EXPECT_EQ(written.GetPoints()[i].LevelB, back.GetPoints()[i].LevelB) << i;
    }
    EXPECT_TRUE(boxes.Seen().empty());
}

// Twelve points take two-digit point numbers and lists longer than 49 characters.
INSTANTIATE_TEST_SUITE_P(Counts, PointsRoundTrip, ::testing::Values(6, 12));

TEST_F(CalibrationTransfer, GammaRoundTripSelectsAndStoresTheTableAndReadsItBack) {
    sim::Profile profile;
    profile.usageHours = 77;
    sim::Monitor& monitor = AddMonitor("127.0.32.2", profile);
    CDisplayCommunication transfer = Transfer(Model(2));

    CCalibrationData written = Record();
    FillGamma(written);
    written.SetBright(kBright);
    ASSERT_EQ(1, transfer.WriteCalibration(&written, monitors.Array()));
    EXPECT_EQ(GammaWriteCommands(written), hub.received(monitor));
    const sim::GammaTable stored = monitor.userGamma();
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(written.GetGammaTable()[i].R, stored[0][i]) << i;
        ASSERT_EQ(written.GetGammaTable()[i].G, stored[1][i]) << i;
        ASSERT_EQ(written.GetGammaTable()[i].B, stored[2][i]) << i;
    }
    EXPECT_EQ(4, monitor.get("GAMM"));
    EXPECT_EQ(1, monitor.get("BCLM"));
    EXPECT_EQ(kBright, monitor.get("BCLB"));

    // A record without a table gets its 512 entries from the read.
    hub.clearLog(monitor);
    CCalibrationData back = Record();
    ASSERT_EQ(1, transfer.ReadCalibration(&back, monitors.Array()));
    EXPECT_EQ(GammaReadCommands(), hub.received(monitor));
    EXPECT_EQ("QVR-3917", back.ModelName);
    EXPECT_EQ("SX0000001", back.Serial);
    EXPECT_EQ(77, back.UsageTime);
    EXPECT_EQ(kBright, back.GetBright());
    ASSERT_EQ(512, back.GetRange());
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(written.GetGammaTable()[i].R, back.GetGammaTable()[i].R) << i;
        ASSERT_EQ(written.GetGammaTable()[i].G, back.GetGammaTable()[i].G) << i;
        ASSERT_EQ(written.GetGammaTable()[i].B, back.GetGammaTable()[i].B) << i;
    }
    EXPECT_TRUE(boxes.Seen().empty());
}

struct RefusedCase {
    const char* name;
    int calibType;
    int modelPoints;
    std::function<void(CCalibrationData&)> spoil; // applied to a record that could be written
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedRecords : public CalibrationTransfer, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRecords, AreRefusedWithNothingSent) {
    const RefusedCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor("127.0.32.3");
    const std::vector<sim::WbPoint> pointsBefore = monitor.wbPoints();
    CDisplayCommunication transfer = Transfer(Model(c.calibType, c.modelPoints));
    CCalibrationData data = WritableRecord(c.calibType);
    c.spoil(data);
    EXPECT_EQ(0, transfer.WriteCalibration(&data, monitors.Array()));
    EXPECT_EQ(Strings{}, hub.received(monitor));
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(pointsBefore.size(), monitor.wbPoints().size());
}

void NoChange(CCalibrationData&) {}

INSTANTIATE_TEST_SUITE_P(
    Records, RefusedRecords,
    ::testing::Values(
        RefusedCase{"GammaWithoutTable", 2, 6, [](CCalibrationData& d) { d.SetGammaRange(0); }},
        RefusedCase{"GammaTableOf511", 2, 6, [](CCalibrationData& d) { d.SetGammaRange(511); }},
        RefusedCase{"GammaValueAbove1023", 2, 6, [](CCalibrationData& d) { d.GetGammaTable()[511].B = 1024; }},
        RefusedCase{"GammaValueBelow0", 2, 6, [](CCalibrationData& d) { d.GetGammaTable()[0].R = -1; }},
        RefusedCase{"GammaBacklightBelow0", 2, 6, [](CCalibrationData& d) { d.SetBright(-1); }},
        RefusedCase{"FewerPointsThanTheModel", 1, 6, [](CCalibrationData& d) { FillPoints(d, 5); }},
        RefusedCase{"NoPoints", 1, 6, [](CCalibrationData& d) { d.SetPointCount(0); }},
        RefusedCase{"ModelWithoutPoints", 1, 0, NoChange},
        RefusedCase{"PositionOfFiveDigits", 1, 6, [](CCalibrationData& d) { d.GetPoints()[5].Position = 10000; }},
        RefusedCase{"LevelBelow0", 1, 6, [](CCalibrationData& d) { d.GetPoints()[2].LevelG = -1; }},
        RefusedCase{"PointBacklightOfFiveDigits", 1, 6, [](CCalibrationData& d) { d.SetBright(10000); }},
        RefusedCase{"ModelNotCalibrated", 0, 6, NoChange}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(CalibrationTransfer, NothingIsSentWithoutAModelOrForAModelThatIsNotCalibrated) {
    sim::Monitor& monitor = AddMonitor("127.0.32.4");
    CCalibrationData data = Record();
    FillGamma(data);
    data.SetBright(kBright);
    CDisplayCommunication transfer;
    EXPECT_EQ(0, transfer.ReadCalibration(&data, monitors.Array()));
    EXPECT_EQ(0, transfer.WriteCalibration(&data, monitors.Array()));
    transfer.SetModel(Model(3));
    EXPECT_EQ(0, transfer.ReadCalibration(&data, monitors.Array()));
    transfer.SetModel(Model(2));
    EXPECT_EQ(0, transfer.ReadCalibration(nullptr, monitors.Array()));
    EXPECT_EQ(0, transfer.WriteCalibration(&data, nullptr));
    EXPECT_EQ(Strings{}, hub.received(monitor));
}

TEST_F(CalibrationTransfer, KeepsTheFirstMonitorsModelAndSerial) {
    CDisplayCommunication transfer;
    EXPECT_EQ(0, transfer.SetMonitor(nullptr));
    EXPECT_EQ(0, transfer.SetMonitor(monitors.Array()));
    transfer.SetUsageTime(55);
    EXPECT_EQ("", transfer.GetMonitorModel());
    EXPECT_EQ("", transfer.GetSerial());
    EXPECT_EQ(0, transfer.GetUsageTime()) << "no monitor yet";

    monitors.AddLan("127.0.32.5", 10008, "QVR-4017").serialNo = "SN-1";
    monitors.AddLan("127.0.32.6", 10008, "QVR-3917").serialNo = "SN-2";
    EXPECT_EQ(1, transfer.SetMonitor(monitors.Array()));
    EXPECT_EQ("QVR-4017", transfer.GetMonitorModel());
    EXPECT_EQ("SN-1", transfer.GetSerial());
    EXPECT_EQ(55, transfer.GetUsageTime());
    transfer.SetModel(Model(1, 9));
    EXPECT_EQ(9, transfer.GetModelInfo().GetCalibPointNum());
}

struct WriteFaultCase {
    const char* name;
    int calibType;
    std::vector<sim::FaultRule> faults;
    int boxesAnswered; // each answered Abort
    std::string lastBeforeExit;
    Strings exitCommands;
    bool factoryModeLeft = true;
};

void PrintTo(const WriteFaultCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteFaults : public CalibrationTransfer, public ::testing::WithParamInterface<WriteFaultCase> {};

TEST_P(WriteFaults, FailTheWriteAndStillLeaveFactoryAndWhiteBalanceMode) {
    const WriteFaultCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor("127.0.32.7");
    for (const sim::FaultRule& fault : c.faults)
        hub.addFault(fault);
    for (int i = 0; i < c.boxesAnswered; ++i)
        boxes.Answer(Choice::Abort);
    CDisplayCommunication transfer = Transfer(Model(c.calibType));
    CCalibrationData data = WritableRecord(c.calibType);
    const Strings full = c.calibType == 1 ? PointWriteCommands(data, 6) : GammaWriteCommands(data);

    EXPECT_EQ(0, transfer.WriteCalibration(&data, monitors.Array()));
    EXPECT_EQ(UpTo(full, c.lastBeforeExit, c.exitCommands), hub.received(monitor));
    EXPECT_EQ(static_cast<size_t>(c.boxesAnswered), boxes.Seen().size());
    EXPECT_EQ(!c.factoryModeLeft, monitor.display().factoryMode);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaults,
    ::testing::Values(
        WriteFaultCase{"FactoryModeRefused", 1, {Fault("FACT", "locked")}, 1, "FACT0001", {"FACT0104"}},
        WriteFaultCase{"BacklightRefused", 1, {Fault("BCLB", "locked")}, 1, "BCLB0017", {"FACT0104"}},
        WriteFaultCase{
            "WhiteBalanceModeRefused", 1, {Fault("WBST", "locked")}, 1, "WBST0001", {"WBED0000", "FACT0104"}},
        WriteFaultCase{
            "FourthPositionRefused", 1, {Fault("WBLP", "locked", 3)}, 1, "WBLP40243", {"WBED0000", "FACT0104"}},
        WriteFaultCase{
            "PositionsNotConfirmed", 1, {Fault("WBLE", "value", 0, "0")}, 0, "WBLE0000", {"WBED0000", "FACT0104"}},
        WriteFaultCase{
            "SecondGreenLevelRefused", 1, {Fault("WBGP", "locked", 1)}, 1, "WBGP20911", {"WBED0000", "FACT0104"}},
        WriteFaultCase{"EndOfWhiteBalanceRefused", 1, {Fault("WBED", "locked")}, 1, "WBED0000", {"FACT0104"}},
        // The way out of factory mode fails without asking; the write still reports its failure.
        WriteFaultCase{"FactoryModeNotLeft", 1, {Fault("FACT", "locked", 1)}, 0, "FACT0104", {}, false},
        WriteFaultCase{"ManualBacklightRefused", 2, {Fault("BCLM", "locked")}, 1, "BCLB0017", {}},
        WriteFaultCase{"GammaBacklightRefused", 2, {Fault("BCLB", "locked")}, 1, "BCLB0017", {}}),
    [](const ::testing::TestParamInfo<WriteFaultCase>& info) { return std::string(info.param.name); });

TEST_F(CalibrationTransfer, ARefusedGammaBlockEndsTheBatchBeforeTheTableIsSelected) {
    sim::Monitor& monitor = AddMonitor("127.0.32.8");
    hub.addFault(Fault("UGGW", "locked", 3));
    boxes.Answer(Choice::Abort);
    CDisplayCommunication transfer = Transfer(Model(2));
    CCalibrationData data = Record();
    data.SetBright(kBright);
    FillGamma(data);
    EXPECT_EQ(0, transfer.WriteCalibration(&data, monitors.Array()));
    const Strings full = GammaWriteCommands(data);
    EXPECT_EQ(Strings(full.begin(), full.begin() + 2 + 16 + 4), hub.received(monitor));
    EXPECT_NE(4, monitor.get("GAMM"));
}

struct ReadFaultCase {
    const char* name;
    int calibType;
    sim::FaultRule fault;
    int boxesAnswered;
    int result;
};

void PrintTo(const ReadFaultCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadFaults : public CalibrationTransfer, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(ReadFaults, StoreNothingUnlessEveryReplyArrivedWhole) {
    const ReadFaultCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor("127.0.32.9");
    hub.addFault(c.fault);
    for (int i = 0; i < c.boxesAnswered; ++i)
        boxes.Answer(Choice::Abort);
    CDisplayCommunication transfer = Transfer(Model(c.calibType));
    CCalibrationData data = Record();
    data.ModelName = "before";
    data.SetPointCount(6);
    EXPECT_EQ(c.result, transfer.ReadCalibration(&data, monitors.Array()));
    EXPECT_EQ(static_cast<size_t>(c.boxesAnswered), boxes.Seen().size());
    if (c.result == 1) {
        EXPECT_EQ(c.fault.code == "INF1" ? c.fault.text : "QVR-3917", data.ModelName);
        EXPECT_EQ(monitor.wbPoints()[5].position, data.GetPoints()[5].Position);
    } else {
        EXPECT_EQ("before", data.ModelName);
        EXPECT_EQ(0, data.GetPoints()[0].Position);
        const Strings received = hub.received(monitor);
        EXPECT_TRUE(std::none_of(received.begin(), received.end(), [](const std::string& line) {
            return line.rfind("UG", 0) == 0;
        })) << "no gamma block is asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReadFaults,
    ::testing::Values(ReadFaultCase{"PointModelName254", 1, Fault("INF1", "value", 0, std::string(254, 'M')), 0, 1},
                      ReadFaultCase{"PointModelName255", 1, Fault("INF1", "value", 0, std::string(255, 'M')), 0, 0},
                      ReadFaultCase{"GammaModelName255", 2, Fault("INF1", "value", 0, std::string(255, 'M')), 0, 0},
                      ReadFaultCase{"PointListCutByTheLink", 1, Fault("WBBP", "longLine"), 0, 0},
                      ReadFaultCase{"GammaSerialCutByTheLink", 2, Fault("SRNO", "longLine"), 0, 0},
                      ReadFaultCase{"PointListRefused", 1, Fault("WBGP", "locked"), 1, 0}),
    [](const ::testing::TestParamInfo<ReadFaultCase>& info) { return std::string(info.param.name); });

} // namespace
