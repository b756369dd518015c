#pragma once
// The operator's authority levels, the Customize mask that says what a Normal Operator may use, and their keys
// in HLVCtrl.ini [Config] in the data folder.

#include <cstdint>
#include <string>

class CStellwardenApp;

// Authority levels: the log-on's result.
inline constexpr int kAuthorityNone = 0; // log-on cancelled: the program ends
inline constexpr int kAuthorityAdministrator = 1;
inline constexpr int kAuthorityNormalOperator = 2;
inline constexpr int kAuthorityRestrictedOperator = 3;

// Bits of the Customize mask (0x8000 and 0x0002 have no meaning).
inline constexpr std::uint16_t kCustomizeOperation = 0x4000; // the operation page's settings tabs
inline constexpr std::uint16_t kCustomizeScreen = 0x2000;
inline constexpr std::uint16_t kCustomizePicture = 0x1000;
inline constexpr std::uint16_t kCustomizeAudio = 0x0800;
inline constexpr std::uint16_t kCustomizeSetup = 0x0400;
inline constexpr std::uint16_t kCustomizeOption = 0x0200;
inline constexpr std::uint16_t kCustomizeFunction = 0x0100;
inline constexpr std::uint16_t kCustomizeMonitorSetting = 0x0080; // setting file, send all, receive all
inline constexpr std::uint16_t kCustomizeSchedule = 0x0040;
inline constexpr std::uint16_t kCustomizeVideoWall = 0x0020;
inline constexpr std::uint16_t kCustomizePipPbyP = 0x0010;
inline constexpr std::uint16_t kCustomizeMonitorControl = 0x0008;
inline constexpr std::uint16_t kCustomizeCalibration = 0x0004;
inline constexpr std::uint16_t kCustomizeAdjustColor = 0x0001;

// HLVCtrl.ini and its [Config] keys.
inline constexpr char kConfigIniName[] = "HLVCtrl.ini";
inline constexpr char kConfigSection[] = "Config";
inline constexpr char kAuthorityKey[] = "Authority";
inline constexpr char kCustomizeKey[] = "Customize";
inline constexpr char kInputModeAvailableKey[] = "InputModeAvailable";

// HLVCtrl.ini in the data folder of app.
std::string ConfigIniPath(CStellwardenApp& app);

// [Config] key of app's HLVCtrl.ini as an integer, defaultValue when missing.
int ReadConfigInt(CStellwardenApp& app, const char* key, int defaultValue);
// Writes [Config] key as "%d" of value. The file is replaced atomically; a failure keeps the old file, is logged
// with the file's path and gives false.
bool WriteConfigInt(CStellwardenApp& app, const char* key, int value);
