/*
 * Fills the settings record from two INI files, finds and creates the shared data folder, and
 * builds the paths inside it. The settings come first: Folder and FolderRelative decide where the
 * data folder lies, and the first folder that can be created is kept. The path getters all go
 * through GetDataFolder and keep their text in a member of their own, so one getter's result is
 * not overwritten by another's. The mutex covers the data folder's state, not those path members.
 */
#include "Stellwarden/kit/CStellwardenApp.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "ui/strings.h"

#include <cerrno>
#include <cstring>

// Constructed in this order when the program is loaded, destroyed in the reverse order.
ST_APP_SETTINGS theAppSettings;
// Holds a reference to theAppSettings, so the record has to be defined above it: it then exists
// before this object and outlives it.
CStellwardenApp theApp;

namespace {

// Texts read from the INI files are cut to what a 260-character buffer holds.
constexpr std::size_t kMaxPath = 260;
constexpr std::uint32_t kRunProgramWaitMs = 60000;
// The data folder is shared by every user of the PC (the group): set-group-ID, rwx for owner and group.
constexpr mode_t kSharedFolderMode = 02770;

constexpr char kEnvIniName[] = "HLVCtrlEnv.ini";
constexpr char kAppIniName[] = "HLVCtrl.ini";

void ReadInt(const std::string& ini, const char* section, const char* key, int& field) {
    // The field's present value is passed as the default, so a missing key leaves it alone and a
    // second load starts from the results of the first.
    field = platform::ReadProfileInt(section, key, field, ini);
}

void ReadText(const std::string& ini, const char* section, const char* key, std::string& field) {
    field = platform::ReadProfileString(section, key, field, ini, kMaxPath);
}

} // namespace

// The empty folder makes the other constructor ask the platform for the program's folder.
CStellwardenApp::CStellwardenApp() : CStellwardenApp(theAppSettings) {}

CStellwardenApp::CStellwardenApp(ST_APP_SETTINGS& settings, std::string programFolder)
    : settings_(settings), programFolder_(std::move(programFolder)) {
    if (programFolder_.empty()) {
        programFolder_ = platform::GetProgramFolder();
    }
}

CStellwardenApp::~CStellwardenApp() = default;

void CStellwardenApp::LoadSettings() {
    const std::string env = platform::PathAppend(programFolder_, kEnvIniName);
    ST_APP_SETTINGS& s = settings_;
    ReadInt(env, "Debug", "Debug", s.Debug);
    ReadText(env, "Environment", "Resource", s.Resource);
    ReadInt(env, "Environment", "ColorSystem", s.ColorSystem);
    ReadInt(env, "Environment", "ScreenMotion", s.ScreenMotion);
    ReadInt(env, "Environment", "DoubleSpeedDrive", s.DoubleSpeedDrive);
    ReadInt(env, "Environment", "HLVCtrlSvr", s.HLVCtrlSvr);
    ReadInt(env, "Environment", "Calibration", s.Calibration);
    ReadInt(env, "Environment", "Language", s.Language);
    ReadInt(env, "Environment", "QXBPowerWait", s.QXBPowerWait);
    ReadInt(env, "Environment", "MonitorSettingRow", s.MonitorSettingRow);
    ReadInt(env, "Environment", "MonitorSettingColumn", s.MonitorSettingColumn);
    ReadInt(env, "Communication", "CommunicateNP", s.CommunicateNP);
    ReadInt(env, "Communication", "DB0CWait", s.DB0CWait);
    ReadText(env, "Environment", "Folder", s.Folder);
    ReadInt(env, "Environment", "FolderRelative", s.FolderRelative);
    ReadInt(env, "Environment", "RCSimulation", s.RCSimulation);

    // Folder and FolderRelative must have been read by now. GetDataFolder keeps the first folder
    // it can create, so a call before those reads would settle on a location the INI file did not
    // choose.
    const std::string app = platform::PathAppend(GetDataFolder(), kAppIniName);
    // Read apart from the others because the value is narrowed to 16 bits: a read value of 65537
    // would be stored as 1.
    s.Customize = static_cast<std::uint16_t>(platform::ReadProfileInt("Config", "Customize", s.Customize, app));
    ReadInt(app, "Config", "InputModeAvailable", s.InputModeAvailable);
}

const char* CStellwardenApp::GetDataFolder() {
    std::string failedFolder;
    int error = 0;
    const char* result = nullptr;
    {
        std::lock_guard lock(dataFolderMutex_);
        // Empty means no folder has been created yet, so each call tries again until one succeeds;
        // after that the settings are no longer consulted.
        if (dataFolder_.empty()) {
            std::string folder;
            if (CreateDataFolder(folder, true)) {
                dataFolder_ = std::move(folder);
            } else if (!folder.empty() && folder != reportedDataFolder_) {
                // Saved at once, since the string copies below may change errno. A folder that
                // could not even be computed leaves the text empty and so brings up no box.
                error = errno;
                reportedDataFolder_ = folder;
                failedFolder = folder;
            }
        }
        // The pointer is used after the lock is released. That works for a kept folder because
        // this method does not change a non-empty dataFolder_ again.
        result = dataFolder_.c_str();
    }
    // Shown outside the lock: the box may wait for the GUI thread, which may want the folder too.
    if (!failedFolder.empty()) {
        platform::ShowMessage(ui::LoadResString(kIdsTitle),
                              ui::LoadResString(kIdsCannotCreateDataFolder) + "\n\n" + failedFolder + "\n" +
                                  std::strerror(error),
                              platform::MessageIcon::Error);
    }
    return result;
}

bool CStellwardenApp::ComputeDataFolder(std::string& path) const {
    path.clear();
    // An empty Folder means the default below the common folder, whatever FolderRelative says.
    // Otherwise 1 puts Folder below the common folder, 2 below the program's folder, and any other
    // value takes it as it stands. Folder "Data" with 2 and the program in "/opt/app" gives
    // "/opt/app/Data".
    if (settings_.Folder.empty() || settings_.FolderRelative == 1) {
        const std::string common = platform::GetCommonAppDataFolder(true);
        if (common.empty()) {
            return false;
        }
        path = platform::PathAppend(common, settings_.Folder.empty() ? platform::NativeSeparators(kDefaultDataFolder)
                                                                     : settings_.Folder);
    } else if (settings_.FolderRelative == 2) {
        path = platform::PathAppend(programFolder_, settings_.Folder);
    } else {
        path = settings_.Folder;
    }
    // CreateDataFolder cuts the last name off to get the parent. With "/a/b/" the cut would leave
    // "/a/b", the folder itself, which would then be made as a parent without the shared mode. A
    // lone "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return true;
}

bool CStellwardenApp::CreateDataFolder(std::string& path, bool create) const {
    if (!ComputeDataFolder(path)) {
        return false;
    }
    if (create) {
        std::string parent = path;
        errno = 0;
        // The parents are made in a call of their own so that the shared mode goes to the last
        // folder only. A bare name or "/" has no parent to make.
        if (RemoveFileName(parent) && !parent.empty() && !platform::CreateDirectoryTree(parent)) {
            // errno was cleared before the call, so 0 here means the failure set no cause; ENOTDIR
            // then stands in, and the caller has an error text to show.
            errno = errno != 0 ? errno : ENOTDIR;
            return false;
        }
        // Only a folder made here gets the shared mode; one that exists keeps its own.
        errno = 0;
        if (!platform::CreateDirectoryTree(path, kSharedFolderMode)) {
            errno = errno != 0 ? errno : ENOTDIR;
            return false;
        }
    }
    return true;
}

const char* CStellwardenApp::DataFolderPath(std::string& storage, std::string_view name) {
    // The folder is asked for on each call, so after an earlier failure the path moves into the
    // data folder as soon as that can be created.
    storage = platform::PathAppend(GetDataFolder(), name);
    return storage.c_str();
}

const char* CStellwardenApp::DataFolderPath(std::string& storage, int stringId) {
    // The texts begin with the separator, which the append does not double.
    return DataFolderPath(storage, platform::NativeSeparators(ui::LoadResString(stringId)));
}

const char* CStellwardenApp::GetPanelsPath() {
    return DataFolderPath(panelsPath_, "Panels.csv");
}

const char* CStellwardenApp::GetGroupsPath() {
    return DataFolderPath(groupsPath_, "Groups.csv");
}

const char* CStellwardenApp::GetPanelsBackupPath() {
    return DataFolderPath(panelsBackupPath_, "Panels.tmp");
}

const char* CStellwardenApp::GetGroupsBackupPath() {
    return DataFolderPath(groupsBackupPath_, "Groups.tmp");
}

const char* CStellwardenApp::GetCalibrationDataFolder() {
    return DataFolderPath(calibrationDataFolder_, kIdsCalibrationData);
}

const char* CStellwardenApp::GetCalibrationUserDataFolder() {
    return DataFolderPath(calibrationUserDataFolder_, kIdsCalibrationUserData);
}

const char* CStellwardenApp::GetCalibrationUserTargetFolder() {
    return DataFolderPath(calibrationUserTargetFolder_, kIdsCalibrationUserTarget);
}

const char* CStellwardenApp::GetCalibrationLogFolder() {
    return DataFolderPath(calibrationLogFolder_, kIdsCalibrationLog);
}

bool CStellwardenApp::RemoveFileName(std::string& path) {
    return platform::RemoveFileName(path);
}

bool CStellwardenApp::RunProgram(const std::string& commandLine, bool wait, bool checkExitCode) {
    return platform::RunProgram(commandLine, wait, checkExitCode, kRunProgramWaitMs);
}
