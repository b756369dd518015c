// Saving calibration data files against simulated monitors through the real batch sender, dispatcher and LAN
// link: what is read from the monitor, the file names and history over several saves (one failing part-way),
// read-only files, the user-gamma retries and failed reads that write nothing.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/calibration-data/GammaFaults.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/platform/test_support.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using dispatchtest::Choice;
using platform::test::ReadFile;
using Strings = std::vector<std::string>;

// Model and serial become the first two parts of the file name, so these two give
// QVR-3917_SX0000001_ followed by the generation mark and .ini.
constexpr char kModel[] = "QVR-3917";
constexpr char kSerial[] = "SX0000001";

// The simulator's table is indexed by colour first and step second, the reverse of the record's
// rows. The three ramps differ, so a swapped colour or a block stored at the wrong offset changes
// a value.
sim::GammaTable SampleGamma() {
    sim::GammaTable table{};
    for (int i = 0; i < 512; ++i) {
        table[0][i] = 2 * i;
        table[1][i] = std::min(1023, 2 * i + 1);
        table[2][i] = 1023 - 2 * i;
    }
    return table;
}

// Supplies what a save needs: an application whose data folder lies in a temporary directory, a
// fixed clock, simulated monitors on loopback addresses, and scripted answers for dialogs. A test
// adds a monitor, prepares a record, calls SaveCalibrationData and then reads the folder and the
// monitor's command log.
class CalibrationSave : public ::testing::Test {
protected:
    void SetUp() override {
        env.WriteIni();
        theAppSettings = ST_APP_SETTINGS{};
        // The folder settings have to be in place before the application is built from them, and
        // the application must exist before it is registered below.
        settings.Folder = folder.File("data");
        settings.FolderRelative = 0;
        fs::create_directories(folder.File("program"));
        app = std::make_unique<CStellwardenApp>(settings, folder.File("program"));
        // Stops the test here if the application would write outside the temporary directory.
        ASSERT_EQ(folder.File("data"), app->GetDataFolder());
        SetPanelTreeApp(app.get());
    }
    void TearDown() override {
        // The global pointer is cleared while the application still exists, because the fixture's
        // members are destroyed after TearDown.
        SetPanelTreeApp(nullptr);
        theAppSettings = ST_APP_SETTINGS{};
    }

    // The endpoint has to be added first, because its actual port goes into the monitor list that
    // the sender works from. The returned reference lets a test change the monitor's state between
    // saves.
    sim::Monitor& AddMonitor(const std::string& address, const sim::Profile& profile = {}) {
        sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        monitors.AddLan(address, endpoint.port(), kModel);
        return hub.addMonitor(endpoint, profile);
    }
    CCalibrationData Record(const std::string& model = kModel, const std::string& serial = kSerial) {
        CCalibrationData data;
        data.SetMonitor(model, serial, 0);
        // Points at a member of the fixture, so the flag outlives the record made here and
        // returned by value.
        data.pAllowCancel = &noCancel;
        return data;
    }
    std::string DataFile(const std::string& name) const { return folder.File("data/CalibrationData/" + name); }
    // The files of the calibration data folder, hidden ones included.
    Strings Folder() const {
        Strings names;
        // With an error code, a missing folder gives an empty list instead of an exception;
        // several tests depend on that to show that nothing was created.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder.File("data/CalibrationData"), ec))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The usage time written in a saved file, which tells the saves apart.
    int SavedUsage(const std::string& name) {
        CCalibrationData back;
        // -1 stands for a file that is missing or does not load, and no test saves that value.
        return back.Load(DataFile(name)) == 1 ? back.UsageTime : -1;
    }
    static bool IsReadOnly(const std::string& path) {
        struct stat info {};
        // Read-only means that no write bit is set for owner, group or others. A missing file
        // gives false, so the check also fails when nothing was saved.
        return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
    }

    zlvtest::Environment& env = zlvtest::Environment::Get();
    platform::test::TempDir folder;
    ST_APP_SETTINGS settings;
    std::unique_ptr<CStellwardenApp> app;
    // Time stands still here, which is why saved files carry exactly 2009/03/05 14:07:30. The
    // clock is declared before the guard that refers to it, so it is destroyed after it.
    platform::FakeClock clock{platform::LocalTime{2009, 3, 5, 14, 7, 30, 0, 4}};
    platform::ScopedClock useClock{clock};
    ui::ScriptedPrompts prompts; // a box that is not scripted fails the test
    sim::Hub hub;
    dispatchtest::ErrorBoxScript boxes;
    dispatchtest::MonitorList monitors;
    bool noCancel = false;
};

// Kind 0 is the current data: a single file with no generation number, no date and no results.
// Usage time and backlight are taken from the monitor, not from the caller's record.
TEST_F(CalibrationSave, CurrentDataOfAGammaModelIsStampedFromTheMonitorAndSavedReadOnly) {
    sim::Profile profile;
    profile.usageHours = 4321;
    sim::Monitor& monitor = AddMonitor("127.0.31.1", profile);
    monitor.setUserGamma(SampleGamma());
    monitor.set("BCLB", 17);
    CCalibrationData data = Record();
    // The caller does pass measured results, so their absence from the file is due to the kind of
    // save and not to missing data.
    data.GetResult().Set(450.0, 0.3, 0.6, 0.3, 0.3, 0.6, 0.1, 0.1, 0.31, 0.33, 6500, 2.2, 0, 0, 0);
    EXPECT_FALSE(CalibrationDataFileExists(&data));
    EXPECT_TRUE(Folder().empty()) << "asking does not make the folder";

    // Starts at a value that the save does not report, so the 0 below proves that it was written.
    int failed = -1;
    ASSERT_EQ(1, SaveCalibrationData(0, kCalibKindUserGamma, &data, monitors.Array(), &failed, 0));
    EXPECT_EQ(0, failed);
    EXPECT_TRUE(CalibrationDataFileExists(&data));
    EXPECT_EQ(Strings{"QVR-3917_SX0000001_.ini"}, Folder());
    const std::string path = DataFile("QVR-3917_SX0000001_.ini");
    EXPECT_TRUE(IsReadOnly(path));

    CCalibrationData back;
    ASSERT_EQ(1, back.Load(path));
    EXPECT_EQ(4321, back.UsageTime);
    EXPECT_EQ(17, back.Bright);
    EXPECT_EQ(0, back.Type);
    // The clock is running at a known time, yet this kind leaves the date empty.
    EXPECT_EQ("", back.DateText);
    EXPECT_EQ(0, back.GetPositionNum());
    ASSERT_EQ(512, back.GetRange());
    const sim::GammaTable expected = SampleGamma();
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(expected[0][i], back.GetGammaTable()[i].R) << i;
        ASSERT_EQ(expected[1][i], back.GetGammaTable()[i].G) << i;
        ASSERT_EQ(expected[2][i], back.GetGammaTable()[i].B) << i;
    }
    EXPECT_EQ(std::string::npos, ReadFile(path).find("[ResultsSection]")) << "current data carries no results";

    // What went to the monitor: usage and backlight, then the 48 gamma blocks in colour and block order.
    Strings expectedCommands = {"UTIM????", "BCLB????"};
    for (const char* colour : {"UGRR", "UGGR", "UGBR"}) {
        // A table of 512 steps in 16 blocks makes 32 steps per block and 48 queries for the three
        // colours, named UGRR0001 to UGBR0016.
        for (int block = 1; block <= 16; ++block) {
            char command[16];
            std::snprintf(command, sizeof command, "%s%04d", colour, block);
            expectedCommands.push_back(command);
        }
    }
    // Comparing the whole log also shows that nothing was asked twice and nothing else was sent.
    EXPECT_EQ(expectedCommands, hub.received(monitor));
}

// Failing to read these two values does not stop the save. The record is filled with 99
// beforehand, so the zeros in the file come from the save and not from an untouched field.
TEST_F(CalibrationSave, UsageAndBacklightThatCannotBeReadAreSavedAsZero) {
    sim::Profile profile;
    profile.deny = {"UTIM"};
    AddMonitor("127.0.31.2", profile);
    // Abort ends the exchange at the refused usage query, so the backlight also stays unread
    // although the monitor would have answered it.
    boxes.Answer(Choice::Abort);
    CCalibrationData data = Record();
    data.UsageTime = 99;
    data.Bright = 99;
    ASSERT_EQ(1, SaveCalibrationData(0, 0, &data, monitors.Array(), nullptr, 0));
    ASSERT_EQ(1u, boxes.Seen().size());
    CCalibrationData back;
    ASSERT_EQ(1, back.Load(DataFile("QVR-3917_SX0000001_.ini")));
    EXPECT_EQ(0, back.UsageTime);
    EXPECT_EQ(0, back.Bright);
}

TEST_F(CalibrationSave, AProtectedCurrentDataFileIsNeverReplaced) {
    sim::Monitor& monitor = AddMonitor("127.0.31.9");
    monitor.set("BCLB", 11);
    CCalibrationData data = Record();
    ASSERT_EQ(1, SaveCalibrationData(0, 0, &data, monitors.Array(), nullptr, 0));
    const std::string path = DataFile("QVR-3917_SX0000001_.ini");
    const std::string first = ReadFile(path);
    // A different backlight gives the second save different content, so a replaced file could not
    // pass the byte comparison below.
    monitor.set("BCLB", 22);
    prompts.AnswerMessage(ui::IDOK);
    // The first save left the file read-only, and that is what makes this one fail, with one error
    // box and a return value of 0.
    EXPECT_EQ(0, SaveCalibrationData(0, 0, &data, monitors.Array(), nullptr, 0));
    ASSERT_EQ(1u, prompts.Calls().size());
    EXPECT_EQ(ui::MB_ICONERROR, prompts.Calls()[0].Icon());
    EXPECT_EQ(first, ReadFile(path));
    EXPECT_EQ(Strings{"QVR-3917_SX0000001_.ini"}, Folder()) << "no temporary file is left";
}

// Number 1 is the newest generation and 3 the oldest that is kept. A save moves the files up by
// one and then writes the new number 1.
TEST_F(CalibrationSave, HistoryRotatesOverSeveralSavesAndAFailedSaveLeavesItAsItWas) {
    sim::Monitor& monitor = AddMonitor("127.0.31.3");
    const std::vector<sim::WbPoint> points = monitor.wbPoints();
    // The save below asks for 6 points, so the simulator's default has to provide as many.
    ASSERT_EQ(6u, points.size());
    const auto save = [&](int usage) {
        CCalibrationData data = Record();
        // For this kind the usage time comes from the record, so it can serve as a label for the
        // save. The brightness follows it: save 5 stores 405.
        data.UsageTime = usage;
        data.GetResult().BrightnessWhite = 400 + usage;
        return SaveCalibrationData(1, kCalibKindPoints, &data, monitors.Array(), nullptr, 6);
    };
    ASSERT_EQ(1, save(1));
    ASSERT_EQ(1, save(2));
    EXPECT_EQ((Strings{"QVR-3917_SX0000001_C1.ini", "QVR-3917_SX0000001_C2.ini"}), Folder());
    EXPECT_EQ(2, SavedUsage("QVR-3917_SX0000001_C1.ini"));
    EXPECT_EQ(1, SavedUsage("QVR-3917_SX0000001_C2.ini"));

    // A folder where the oldest generation would go cannot be deleted: the save fails and changes nothing.
    ASSERT_TRUE(fs::create_directory(DataFile("QVR-3917_SX0000001_C3.ini")));
    prompts.AnswerMessage(ui::IDOK);
    // The obstacle has to be met before any file is moved, otherwise the first two generations
    // would already have changed places.
    EXPECT_EQ(0, save(3));
    ASSERT_EQ(1u, prompts.Calls().size());
    EXPECT_NE(std::string::npos, prompts.Calls()[0].message.text.find("Calibration data could not be saved."));
    EXPECT_NE(std::string::npos, prompts.Calls()[0].message.text.find("QVR-3917_SX0000001_C3.ini"));
    // The third name is the folder put in the way, which is still there.
    EXPECT_EQ((Strings{"QVR-3917_SX0000001_C1.ini", "QVR-3917_SX0000001_C2.ini", "QVR-3917_SX0000001_C3.ini"}),
              Folder());
    EXPECT_EQ(2, SavedUsage("QVR-3917_SX0000001_C1.ini"));
    EXPECT_EQ(1, SavedUsage("QVR-3917_SX0000001_C2.ini"));

    fs::remove(DataFile("QVR-3917_SX0000001_C3.ini"));
    // The label 3 never shows up. From 2, 1 the history becomes 4, 2, 1 after this save and 5, 4,
    // 2 after the next, with the oldest dropped.
    ASSERT_EQ(1, save(4));
    ASSERT_EQ(1, save(5));
    EXPECT_EQ((Strings{"QVR-3917_SX0000001_C1.ini", "QVR-3917_SX0000001_C2.ini", "QVR-3917_SX0000001_C3.ini"}),
              Folder());
    EXPECT_EQ(5, SavedUsage("QVR-3917_SX0000001_C1.ini"));
    EXPECT_EQ(4, SavedUsage("QVR-3917_SX0000001_C2.ini"));
    EXPECT_EQ(2, SavedUsage("QVR-3917_SX0000001_C3.ini"));
    for (const std::string& name : Folder())
        EXPECT_TRUE(IsReadOnly(DataFile(name))) << name;

    // The newest file holds the monitor's points, the time of the save and its results.
    CCalibrationData newest;
    ASSERT_EQ(1, newest.Load(DataFile("QVR-3917_SX0000001_C1.ini")));
    EXPECT_EQ(1, newest.Type);
    EXPECT_EQ("2009/03/05 14:07:30", newest.DateText);
    EXPECT_EQ(405.0, newest.GetResult().BrightnessWhite);
    ASSERT_EQ(6, newest.GetPositionNum());
    for (int i = 0; i < 6; ++i) {
        // Compared with what the simulator held, since the caller's record was passed in without
        // points.
        EXPECT_EQ(points[i].position, newest.GetPoints()[i].Position);
        EXPECT_EQ(points[i].r, newest.GetPoints()[i].LevelR);
        EXPECT_EQ(points[i].g, newest.GetPoints()[i].LevelG);
        EXPECT_EQ(points[i].b, newest.GetPoints()[i].LevelB);
    }
    EXPECT_EQ(0, newest.GetRange());
}

// Kinds 3 and 4 both use the letter W, so the manual save becomes W1 and pushes the written one to
// W2. The Type line in the file tells them apart.
TEST_F(CalibrationSave, WrittenAndManualGammaSavesShareOneHistory) {
    sim::Monitor& monitor = AddMonitor("127.0.31.4");
    monitor.setUserGamma(SampleGamma());
    CCalibrationData written = Record();
    written.GetResult().BrightnessWhite = 420;
    ASSERT_EQ(1, SaveCalibrationData(3, kCalibKindUserGamma, &written, monitors.Array(), nullptr, 0));
    CCalibrationData manual = Record();
    manual.GetResult().BrightnessWhite = 420; // measured, yet a manual-gamma file carries no results
    ASSERT_EQ(1, SaveCalibrationData(4, kCalibKindUserGamma, &manual, monitors.Array(), nullptr, 0));
    EXPECT_EQ((Strings{"QVR-3917_SX0000001_W1.ini", "QVR-3917_SX0000001_W2.ini"}), Folder());
    const std::string newest = ReadFile(DataFile("QVR-3917_SX0000001_W1.ini"));
    EXPECT_NE(std::string::npos, newest.find("Type=4\r\nDate=2009/03/05 14:07:30\r\n"));
    EXPECT_EQ(std::string::npos, newest.find("[ResultsSection]"));
    EXPECT_NE(std::string::npos, ReadFile(DataFile("QVR-3917_SX0000001_W2.ini")).find("[ResultsSection]"));
}

// Nine points instead of six show that the count comes from the caller and that no table size is
// fixed at six. The last row, index 8, would be the first to go missing.
TEST_F(CalibrationSave, EveryPointOfTheModelIsSaved) {
    sim::Profile profile;
    profile.wbPoints = 9;
    sim::Monitor& monitor = AddMonitor("127.0.31.5", profile);
    CCalibrationData data = Record();
    ASSERT_EQ(1, SaveCalibrationData(2, kCalibKindPoints, &data, monitors.Array(), nullptr, 9));
    CCalibrationData back;
    ASSERT_EQ(1, back.Load(DataFile("QVR-3917_SX0000001_M1.ini")));
    ASSERT_EQ(9, back.GetPositionNum());
    EXPECT_EQ(monitor.wbPoints()[8].position, back.GetPoints()[8].Position);
    EXPECT_EQ(monitor.wbPoints()[8].b, back.GetPoints()[8].LevelB);
}

// A monitor that answers fewer white-balance points than the model has: the cut list is refused with a box of
// its own, and nothing is saved for it.
TEST_F(CalibrationSave, ACutPointListIsRefused) {
    sim::Profile profile;
    // Four points exist and six are asked for. The exchange itself succeeds, so the dispatcher
    // shows no error box and the shortage has to be noticed by comparing the counts.
    profile.wbPoints = 4;
    AddMonitor("127.0.31.9", profile);
    CCalibrationData data = Record();
    prompts.AnswerMessage(ui::IDOK);
    int failed = -1;
    EXPECT_EQ(0, SaveCalibrationData(2, kCalibKindPoints, &data, monitors.Array(), &failed, 6));
    EXPECT_EQ(0, failed) << "no user-gamma failure to report besides";
    ASSERT_EQ(1u, prompts.Calls().size());
    // The text must name both counts, so the user can see how much of the list arrived.
    EXPECT_EQ(62701, prompts.Calls()[0].message.textId);
    EXPECT_THAT(prompts.Calls()[0].message.text, ::testing::HasSubstr("4 of 6 points"));
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(Folder().empty());
}

// One fault and its expected outcome. The last number counts the commands the monitor received, in
// multiples of 48, because a bad reply makes the whole table be read again and not just the
// failing block.
struct GammaRetryCase {
    const char* name;
    sim::FaultRule fault;
    int result;
    int failed;
    size_t gammaQueries;
};

class GammaRetries : public CalibrationSave, public ::testing::WithParamInterface<GammaRetryCase> {};

// This kind does not query usage or backlight, so the command log holds gamma queries and nothing
// else.
TEST_P(GammaRetries, RepliesThatAreNotAllDigitsAreReadAgainUpToFiveTimes) {
    sim::Monitor& monitor = AddMonitor("127.0.31.6");
    monitor.setUserGamma(SampleGamma());
    hub.addFault(GetParam().fault);
    CCalibrationData data = Record();
    int failed = -1;
    EXPECT_EQ(GetParam().result, SaveCalibrationData(1, kCalibKindUserGamma, &data, monitors.Array(), &failed, 0));
    // The failure comes back through this flag and no box is scripted, so a box shown by the save
    // itself would fail the test.
    EXPECT_EQ(GetParam().failed, failed);
    const Strings received = hub.received(monitor);
    EXPECT_EQ(GetParam().gammaQueries, received.size());
    // After five failed rounds there must be no file at all, not one with a partial table.
    EXPECT_EQ(GetParam().result == 1 ? Strings{"QVR-3917_SX0000001_C1.ini"} : Strings{}, Folder());
}

// A last argument of 1 spoils a single reply, so a second round succeeds: 2 x 48 = 96 queries.
// With -1 the fault stays and all five rounds are used up: 5 x 48 = 240. A bad block does not cut
// its round short, otherwise the totals would be smaller.
INSTANTIATE_TEST_SUITE_P(
    Faults, GammaRetries,
    ::testing::Values(GammaRetryCase{"OneShortReply", GammaQueryFault("UGGR", "gammaShort", 1), 1, 0, 96},
                      GammaRetryCase{"OneLetterInAReply", GammaQueryFault("UGBR", "gammaNonDigit", 1), 1, 0, 96},
                      GammaRetryCase{"ShortEveryTime", GammaQueryFault("UGRR", "gammaShort", -1), 0, 1, 240},
                      GammaRetryCase{"AnErrorWordEveryTime", GammaQueryFault("UGBR", "value", -1), 0, 1, 240}),
    [](const ::testing::TestParamInfo<GammaRetryCase>& info) { return std::string(info.param.name); });

TEST_F(CalibrationSave, AFailedMonitorReadWritesNothing) {
    sim::Profile profile;
    // The point query is refused, and Abort answers the one box that follows.
    profile.deny = {"WBGP"};
    AddMonitor("127.0.31.7", profile);
    boxes.Answer(Choice::Abort);
    CCalibrationData data = Record();
    EXPECT_EQ(0, SaveCalibrationData(1, kCalibKindPoints, &data, monitors.Array(), nullptr, 6));
    EXPECT_EQ(1u, boxes.Seen().size());
    // The monitor is read before anything is stored, so a failed read leaves the folder empty.
    EXPECT_TRUE(Folder().empty());
}

// Characters that cannot stand in a file name are written as a percent sign and their hex code,
// not dropped. With / and : removed, the two models could end up with names too much alike to keep
// apart.
TEST_F(CalibrationSave, MonitorsWhoseTextsOnceCleanedAlikeKeepTheirOwnHistories) {
    AddMonitor("127.0.31.8");
    CCalibrationData first = Record("QVR-39/17", "5");
    first.UsageTime = 1;
    ASSERT_EQ(1, SaveCalibrationData(2, 0, &first, monitors.Array(), nullptr, 0));
    CCalibrationData second = Record("QVR:3917", "5");
    second.UsageTime = 2;
    ASSERT_EQ(1, SaveCalibrationData(2, 0, &second, monitors.Array(), nullptr, 0));
    // The percent sign sorts before the hyphen, so the second monitor's file comes first.
    EXPECT_EQ((Strings{"QVR%3A3917_5_M1.ini", "QVR-39%2F17_5_M1.ini"}), Folder());
    EXPECT_EQ(1, SavedUsage("QVR-39%2F17_5_M1.ini"));
    EXPECT_EQ(2, SavedUsage("QVR%3A3917_5_M1.ini"));
    // History files do not count here: the first monitor has an M1 file but no current data.
    EXPECT_FALSE(CalibrationDataFileExists(&first));
    ASSERT_EQ(1, SaveCalibrationData(0, 0, &second, monitors.Array(), nullptr, 0));
    EXPECT_FALSE(CalibrationDataFileExists(&first)) << "another monitor's current data is not this one's";
    EXPECT_TRUE(CalibrationDataFileExists(&second));
}

} // namespace
