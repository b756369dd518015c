// Settings record: every field from HLVCtrlEnv.ini and HLVCtrl.ini, the defaults when both are missing, and
// the rule that each read falls back on the field's current value.
#include "Stellwarden/kit/CStellwardenApp.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace shelltest;

// Runs LoadSettings on ini files that the tests write into temporary folders and then reads the
// settings record that was handed to the app. HLVCtrlEnv.ini in the program's folder comes first,
// because its Folder and FolderRelative decide where the data folder is. HLVCtrl.ini is then read
// from that data folder. What the record holds before the call serves as the default, so a test
// can set fields beforehand. The text below gives its fields values other than the defaults, so a
// key that was not read would show.
constexpr char kEnvIni[] = "; settings of one site\r\n"
                           "[Debug]\r\n"
                           "Debug=1\r\n"
                           "[Environment]\r\n"
                           "Resource=  Tongue.dll  \r\n"
                           "ColorSystem=0\r\n"
                           "ScreenMotion=0\r\n"
                           "DoubleSpeedDrive=0\r\n"
                           "HLVCtrlSvr=1\r\n"
                           "calibration=2\r\n"
                           "Language=3\r\n"
                           "QXBPowerWait=7\r\n"
                           "MonitorSettingRow=20\r\n"
                           "MonitorSettingColumn=5\r\n"
                           "Folder=Site Data\r\n"
                           "FolderRelative=2\r\n"
                           "RCSimulation=1\r\n"
                           "[Communication]\r\n"
                           "CommunicateNP=1\r\n"
                           "DB0CWait=4\r\n";

// The members are built in the order they are declared, and the app needs the other two. It must
// stay last, which also means it is destroyed first.
class AppSettingsTest : public ::testing::Test {
protected:
    ShellFolders folders_;
    ST_APP_SETTINGS settings_;
    // Takes the record itself, not a snapshot: tests change settings_ after this point and
    // LoadSettings sees it.
    CStellwardenApp app_{settings_, folders_.program.Path()};
};

TEST_F(AppSettingsTest, EveryFieldComesFromTheTwoFiles) {
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), kEnvIni);
    // FolderRelative=2 places the folder under the program's folder.
    const std::string dataFolder = folders_.program.Path() + "/Site Data";
    // Must exist before the ini file can be written into it, so the test cannot leave this to
    // LoadSettings.
    ASSERT_TRUE(platform::CreateDirectoryTree(dataFolder));
    // 70000 does not fit in 16 bits: 70000 - 65536 = 4464 is kept.
    WriteFile(dataFolder + "/HLVCtrl.ini", "[Config]\nAuthority=2\nCustomize=70000\nInputModeAvailable=1\n");

    app_.LoadSettings();

    const ST_APP_SETTINGS& s = settings_;
    EXPECT_EQ(s.Debug, 1);
    EXPECT_EQ(s.Resource, "Tongue.dll");
    EXPECT_EQ(s.ColorSystem, 0);
    EXPECT_EQ(s.ScreenMotion, 0);
    EXPECT_EQ(s.DoubleSpeedDrive, 0);
    EXPECT_EQ(s.HLVCtrlSvr, 1);
    EXPECT_EQ(s.Calibration, 2);
    EXPECT_EQ(s.Customize, 4464);
    EXPECT_EQ(s.InputModeAvailable, 1);
    EXPECT_EQ(s.Language, 3);
    EXPECT_EQ(s.QXBPowerWait, 7);
    EXPECT_EQ(s.MonitorSettingRow, 20);
    EXPECT_EQ(s.MonitorSettingColumn, 5);
    EXPECT_EQ(s.CommunicateNP, 1);
    EXPECT_EQ(s.DB0CWait, 4);
    EXPECT_EQ(s.Folder, "Site Data");
    EXPECT_EQ(s.FolderRelative, 2);
    EXPECT_EQ(s.RCSimulation, 1);
    EXPECT_STREQ(app_.GetDataFolder(), dataFolder.c_str());
}

TEST_F(AppSettingsTest, BothFilesMissingGiveTheDefaultsAndTheDefaultDataFolder) {
    // No file has been written, so whatever follows comes from the record's initial values.
    app_.LoadSettings();

    const ST_APP_SETTINGS& s = settings_;
    EXPECT_EQ(s.Debug, 0);
    EXPECT_EQ(s.Resource, "");
    EXPECT_EQ(s.ColorSystem, 1);
    EXPECT_EQ(s.ScreenMotion, 1);
    EXPECT_EQ(s.DoubleSpeedDrive, 1);
    EXPECT_EQ(s.HLVCtrlSvr, 0);
    EXPECT_EQ(s.Calibration, 0);
    EXPECT_EQ(s.Customize, 0);
    EXPECT_EQ(s.InputModeAvailable, 0);
    EXPECT_EQ(s.Language, 14);
    EXPECT_EQ(s.QXBPowerWait, 15);
    EXPECT_EQ(s.MonitorSettingRow, 100);
    EXPECT_EQ(s.MonitorSettingColumn, 10);
    EXPECT_EQ(s.CommunicateNP, 0);
    EXPECT_EQ(s.DB0CWait, 10);
    EXPECT_EQ(s.Folder, "");
    EXPECT_EQ(s.FolderRelative, 1);
    EXPECT_EQ(s.RCSimulation, 0);

    // The data folder is made with its parents; nothing else is written.
    const std::string dataFolder = folders_.DefaultDataFolder();
    EXPECT_STREQ(app_.GetDataFolder(), dataFolder.c_str());
    EXPECT_TRUE(IsFolder(dataFolder));
    // Octal 2770 is full access for owner and group, none for others, and the set-group-ID bit, by
    // which new entries take the folder's group.
    EXPECT_EQ(ModeOf(dataFolder), 02770);
    // Shows that loading does not write the defaults back to an ini file.
    EXPECT_EQ(platform::test::CountEntries(dataFolder), 0);
    EXPECT_FALSE(platform::test::Exists(folders_.program.File("HLVCtrlEnv.ini")));
}

TEST_F(AppSettingsTest, AMissingKeyKeepsTheFieldsCurrentValue) {
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), "[Environment]\nLanguage=\nQXBPowerWait=x9\n");
    // Set before the load and different from the usual defaults, so a reset to those would be
    // noticed.
    settings_.Language = 99;
    settings_.RCSimulation = 5;
    settings_.Resource = "Before.dll";
    // Above 0x7FFF, so it also checks that using the current value as a default does not turn it
    // negative.
    settings_.Customize = 0x8001;

    app_.LoadSettings();

    EXPECT_EQ(settings_.Language, 99);    // empty value: the default
    EXPECT_EQ(settings_.QXBPowerWait, 0); // no leading digit: 0, as the profile functions read it
    EXPECT_EQ(settings_.RCSimulation, 5);
    EXPECT_EQ(settings_.Resource, "Before.dll");
    EXPECT_EQ(settings_.Customize, 0x8001);
}

TEST_F(AppSettingsTest, TextsAreCutToWhatTheBufferHolds) {
    // Longer than the limit, so that the cut is certain to happen.
    const std::string longName(300, 'r');
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), "[Environment]\nResource=" + longName + "\n");
    app_.LoadSettings();
    // 259 characters are kept, which with a closing null makes 260.
    EXPECT_EQ(settings_.Resource, std::string(259, 'r'));
}

TEST_F(AppSettingsTest, CustomizeIsReadFromTheDataFolderThatTheSameFileNamed) {
    // FolderRelative is not in the file and keeps its default of 1, which places the folder under
    // the data home instead of the program's folder.
    const std::string dataFolder = folders_.dataHome.Path() + "/Elsewhere";
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), "[Environment]\nFolder=Elsewhere\n");
    ASSERT_TRUE(platform::CreateDirectoryTree(dataFolder));
    WriteFile(dataFolder + "/HLVCtrl.ini", "[Config]\nCustomize=-1\n");
    // The default data folder's file must not be read.
    ASSERT_TRUE(platform::CreateDirectoryTree(folders_.DefaultDataFolder()));
    // A wrong folder would show as Customize 3.
    WriteFile(folders_.DefaultDataFolder() + "/HLVCtrl.ini", "[Config]\nCustomize=3\n");

    app_.LoadSettings();

    // -1 is kept as its low 16 bits, 65535.
    EXPECT_EQ(settings_.Customize, 0xFFFF);
    EXPECT_STREQ(app_.GetDataFolder(), dataFolder.c_str());
}

} // namespace
