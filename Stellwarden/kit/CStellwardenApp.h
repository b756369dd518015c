#pragma once
// The application object of Ferrowin: start-up and shut-down around the main window (app/CStellwardenAppRun.cpp),
// the settings record, the shared data folder with every path inside it, and starting other programs.

#include "Stellwarden/kit/ST_APP_SETTINGS.h"
#include "platform/message_sink.h"
#include "platform/named_lock.h"

#include <QString>
#include <mutex>
#include <string>

class QWidget;

// The main window's class, by which a second start finds the running instance.
inline constexpr char kMainWindowClassName[] = "Vantrel_Merrowgate_ClassName";
// The program's name in its single-instance lock "Global\Ferrowin".
inline constexpr char kInstanceLockName[] = "Ferrowin";
// The data folder below the common application-data folder when Folder is empty.
inline constexpr char kDefaultDataFolder[] = "Vantrel\\(Zellan) Quennet";

// String ids of the application object.
inline constexpr int kIdsTitle = 57344;                  // "Quennet"
inline constexpr int kIdsCalibrationData = 312;          // "\CalibrationData"
inline constexpr int kIdsCalibrationUserData = 313;      // "\CalibrationUserData"
inline constexpr int kIdsCalibrationUserTarget = 7662;   // "\CalibrationUserTarget"
inline constexpr int kIdsCalibrationLog = 315;           // "\CalibrationLog"
inline constexpr int kIdsCannotStart = 61600;            // "The program cannot start."
inline constexpr int kIdsCannotCreateDataFolder = 61601; // "The data folder cannot be created."

class CStellwardenApp {
public:
    // The program's own application object, filling theAppSettings from the running program's folder.
    CStellwardenApp();
    // Test seam: settings is the record LoadSettings fills; programFolder, when not empty, stands for the
    // program's folder (HLVCtrlEnv.ini, the resource library, FolderRelative 2), so that tests read fixture
    // files from a folder of their own instead of build/bin.
    explicit CStellwardenApp(ST_APP_SETTINGS& settings, std::string programFolder = {});
    ~CStellwardenApp();
    CStellwardenApp(const CStellwardenApp&) = delete;
    CStellwardenApp& operator=(const CStellwardenApp&) = delete;

    // The start-up sequence; needs the QApplication. Runs the main window modally when this is the only
    // instance, raises the running instance's window otherwise. Returns false on every path.
    bool InitInstance();
    // The shut-down sequence, on every path InitInstance took; returns the exit code (0).
    int ExitInstance();

    // Fills the settings record from HLVCtrlEnv.ini and HLVCtrl.ini, each field defaulting to its value.
    void LoadSettings();

    // The data folder: the first call computes and creates it, later calls return the kept text. Empty
    // when it cannot be computed or created (files are then looked for in the current folder); the next
    // call tries again. A folder that cannot be created is shown to the user once. Safe from any thread.
    const char* GetDataFolder();
    // The data folder from Folder and FolderRelative; false, path empty, when the common application-data
    // folder is needed and cannot be found.
    bool ComputeDataFolder(std::string& path) const;
    // ComputeDataFolder; with create, the folder's parents are made and then the folder itself, shared by
    // the group (02770). An existing folder keeps its mode. False when the folder cannot be computed, or
    // with create when it is no folder at the end (path then holds it, errno the cause).
    bool CreateDataFolder(std::string& path, bool create) const;

    // Paths in the data folder. Each returns text kept in this object that its next call overwrites.
    const char* GetPanelsPath();
    const char* GetGroupsPath();
    const char* GetPanelsBackupPath();
    const char* GetGroupsBackupPath();
    // Calibration folders (strings 312, 313, 7662, 315); not created here.
    const char* GetCalibrationDataFolder();
    const char* GetCalibrationUserDataFolder();
    const char* GetCalibrationUserTargetFolder();
    const char* GetCalibrationLogFolder();

    // Cuts path before its last '/'; false, and path unchanged, for an empty path or "/". A bare name
    // becomes empty.
    static bool RemoveFileName(std::string& path);

    // Starts commandLine as a new process (no descriptors inherited, the caller's environment and folder).
    // False when it cannot start. With wait, waits up to 60 s; with checkExitCode as well, true only when it
    // ended with exit code 0. Never ends the process.
    static bool RunProgram(const std::string& commandLine, bool wait, bool checkExitCode);

    const std::string& Title() const { return title_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    ST_APP_SETTINGS& Settings() { return settings_; }
    bool IsResourceLibraryLoaded() const { return resourceLoaded_; }
    // The main window while it runs, else nullptr.
    QWidget* MainWindow() const { return mainWindow_; }

private:
    // Constructs the main window, makes it the main window and runs it modally.
    void RunMainWindow();
    const char* DataFolderPath(std::string& storage, std::string_view name);
    const char* DataFolderPath(std::string& storage, int stringId);

    ST_APP_SETTINGS& settings_;
    std::string programFolder_;
    std::string title_;
    QString savedAppName_;
    bool appNameSaved_ = false;
    bool resourceLoaded_ = false;
    bool sinkInstalled_ = false;
    platform::MessageSink previousSink_;
    platform::NamedLock instanceLock_;
    QWidget* mainWindow_ = nullptr;

    std::mutex dataFolderMutex_;
    std::string dataFolder_;
    std::string reportedDataFolder_; // the last folder that could not be created, shown once
    std::string panelsPath_;
    std::string groupsPath_;
    std::string panelsBackupPath_;
    std::string groupsBackupPath_;
    std::string calibrationDataFolder_;
    std::string calibrationUserDataFolder_;
    std::string calibrationUserTargetFolder_;
    std::string calibrationLogFolder_;
};

// The one settings record and application object of the program.
extern ST_APP_SETTINGS theAppSettings;
extern CStellwardenApp theApp;
