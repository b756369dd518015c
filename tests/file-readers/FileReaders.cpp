/*
 * Gives each kind of file the program reads a small function that opens it below a folder, runs
 * the program's own loading code on it and reduces the outcome to true or false. The functions sit
 * in one table with a name and a relative path, and a caller walks the table or looks a reader up
 * by name. ReadBytes puts the given bytes at the reader's path and then calls it, so the readers
 * take only the folder and share no state but what lies on disk in it. A reader whose format needs
 * a second file writes that file itself before loading.
 */
#include "FileReaders.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CalibrationScript.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/ST_APP_SETTINGS.h"
#include "Stellwarden/layout/PipSettingFile.h"
#include "Stellwarden/layout/WallFile.h"
#include "Stellwarden/operation/MonitorBackupFile.h"
#include "Stellwarden/operation/MonitorSettingFile.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorListImport.h"
#include "Stellwarden/schedule/CMailScheduleList.h"
#include "Stellwarden/schedule/MailAddressFile.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "platform/profile.h"

#include <filesystem>
#include <fstream>

namespace filereaders {
namespace {

constexpr char kSettingFile[] = "Setting.msf";
constexpr char kBackupFile[] = "Backup.mbf";
constexpr char kMonitorListFile[] = "List.mrf";
constexpr char kWallFile[] = "Wall.vsf";
constexpr char kPipFile[] = "Pip.psf";
constexpr char kCalibrationDataFile[] = "CalibrationData/QVR-3917_12345_C1.ini";
constexpr char kScriptFile[] = "CalibrationScript/script.csv";
constexpr char kTargetFile[] = "CalibrationUserTarget/QVR-3917.ctg";
constexpr char kScheduleListFile[] = "Schedule/ScheduleList.scl";
constexpr char kScheduleFile[] = "Schedule/Schedule1.scf";
constexpr char kIniFile[] = "HLVCtrl.ini";

std::string PathIn(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).string();
}

// The parent folders are made first because an output stream does not create them. Binary mode
// keeps line ends and odd bytes exactly as given, and the temporary stream closes at the end of
// its statement, so the bytes are on file before a reader opens it.
void Put(const std::string& path, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file the operator picked in a file dialog, opened for reading as the pages open it.
bool OpenPicked(CCsvFile* file, const std::string& folder, const char* name) {
    return file->OpenPicked(PathIn(folder, name).c_str());
}

bool ReadSettingFile(const std::string& folder) {
    CCsvFile file;
    std::string model;
    // The header has to be read first: it leaves the file at the start of the body and yields the
    // model name that picks the body's layout below.
    if (!OpenPicked(&file, folder, kSettingFile) || ReadSettingFileHeader(&file, &model) != 0) {
        return false;
    }
    SETTING_FILE_STATE state;
    if (IsPelmarModelName(model.c_str())) {
        ST_QXB_SETTING settings{};
        return ReadTvSettingFileBody(&file, &state, &settings) == 0;
    }
    ST_MONITOR_SETTING settings{};
    return ReadSettingFileBody(&file, &state, &settings) == 0;
}

bool ReadBackupFile(const std::string& folder) {
    CCsvFile file;
    std::string model;
    BACKUP_CONTENT content;
    // The && chain keeps the order open, header, body, and stops at the first step that fails.
    // Both read functions report success as 0.
    return OpenPicked(&file, folder, kBackupFile) && ReadBackupFileHeader(&file, &model) == 0 &&
           ReadBackupFileBody(&file, &content) == 0;
}

// The import's reading and the tables it builds, to replace the registration and to be added to it.
bool ReadMonitorList(const std::string& folder) {
    CCsvFile file;
    std::string key;
    // The first field of the first line must be the list's key, or the file is taken for another
    // kind and turned down before any item is read.
    if (!OpenPicked(&file, folder, kMonitorListFile) || !file.ReadLine() || !file.NextField(key) ||
        key != kMonitorListKey) {
        return false;
    }
    std::vector<ImportedItem> items;
    ImportError error;
    if (!ReadImportItems(&file, ReadListedModels(CModelCode::ModelNameFile()), &items, &error)) {
        return false;
    }
    // Each mode gets tables of its own, so what the replacing build produced cannot leak into the
    // adding one. The empty arguments stand for a registration with nothing in it yet.
    ImportTables replaced;
    ImportTables added;
    return BuildImportTables(items, false, {}, {}, &replaced, &error) &&
           BuildImportTables(items, true, {}, {}, &added, &error);
}

bool ReadWallFile(const std::string& folder) {
    CCsvFile file;
    const ST_APP_SETTINGS defaults;
    VideoWallFileContent content;
    ImportError error;
    return OpenPicked(&file, folder, kWallFile) &&
           ReadVideoWallContent(&file, WALL_PAGE_LAYOUT{}, defaults.MonitorSettingColumn, defaults.MonitorSettingRow,
                                &content, &error);
}

bool ReadPipFile(const std::string& folder) {
    CCsvFile file;
    ST_PIP_SETTING setting;
    return OpenPicked(&file, folder, kPipFile) &&
           LoadPipSetting(&file, &setting, CModelCode("QVR-5501", 1), kPipSizeMax) == 0;
}

bool ReadCalibrationData(const std::string& folder) {
    CCalibrationData data;
    return data.Load(PathIn(folder, kCalibrationDataFile)) == 1;
}

bool ReadScript(const std::string& folder) {
    const ScriptFile script = ReadScriptFile(PathIn(folder, kScriptFile));
    // An empty script also counts as not read, so a file without a single line gives false even
    // though it opened.
    return script.opened && script.oversizedLine == 0 && !script.lines.empty();
}

bool ReadTarget(const std::string& folder) {
    CCalibrationTarget target;
    return target.Load(PathIn(folder, kTargetFile)) == CCalibrationTarget::kReadOk;
}

bool ReadScheduleList(const std::string& folder) {
    CScheduleStore store(folder);
    store.LoadScheduleList();
    return store.GetScheduleCount() > 0;
}

// Schedule 1, selected in the list as the schedule dialog selects it.
bool ReadSchedule(const std::string& folder) {
    // The bytes under test are already in Schedule1.scf, but the store reaches that file through
    // its list. This writes a list with one schedule, numbered 1, so that index 0 selects it.
    Put(PathIn(folder, kScheduleListFile), "1\r\n1,Office hours\r\n");
    CScheduleStore store(folder);
    store.LoadScheduleList();
    // Either kind of entry is enough: a schedule with only weekly or only special entries still
    // counts as read.
    return store.SelectSchedule(0) == 1 && store.EveryEntries().size() + store.EspecialEntries().size() > 0;
}

bool ReadMailAddresses(const std::string& folder) {
    return !LoadMailAddressFile(PathIn(folder, kMailAddressFileName)).empty();
}

bool ReadMailSchedule(const std::string& folder) {
    CMailScheduleList list(folder);
    list.LoadMailSchedule();
    return list.GetCount() > 0;
}

// The INI files of the data folder (HLVCtrl.ini, DCP.ini) as the program reads them, and the rewrite of one key,
// which takes every line of the file and writes them back.
bool ReadIni(const std::string& folder) {
    const std::string path = PathIn(folder, kIniFile);
    const std::pair<const char*, const char*> keys[] = {
        {"Config", "Customize"}, {"Config", "InputModeAvailable"},
        {"Config", "Authority"}, {"Check", "Interval"},
        {"INPS", "Monitor1"},    {"DCP", "Monitor1"},
    };
    bool found = false;
    for (const auto& [section, key] : keys) {
        // The read stands before "|| found" so that it runs for every key. The other way round,
        // the first key found would short-circuit the reads of the rest.
        found = !platform::ReadProfileString(section, key, "", path, 260).empty() || found;
        platform::ReadProfileInt(section, key, 0, path);
    }
    // The write comes first in the && so that the rewrite is exercised even when no key was found.
    return platform::WriteProfileString("Config", "Authority", "1", path) && found;
}

// The order is part of the fuzzer's input format, since an input's first byte modulo the table
// size picks the entry: with 13 entries, byte 14 gives index 1, the backup reader. A new reader
// belongs at the end, though even there the new size changes what bytes of 13 and above select.
const std::vector<FileReader> kReaders = {
    {"setting", kSettingFile, ReadSettingFile},
    {"backup", kBackupFile, ReadBackupFile},
    {"monitor-list", kMonitorListFile, ReadMonitorList},
    {"wall", kWallFile, ReadWallFile},
    {"pip", kPipFile, ReadPipFile},
    {"calibration-data", kCalibrationDataFile, ReadCalibrationData},
    {"script", kScriptFile, ReadScript},
    {"target", kTargetFile, ReadTarget},
    {"schedule-list", kScheduleListFile, ReadScheduleList},
    {"schedule", kScheduleFile, ReadSchedule},
    {"mail-addresses", kMailAddressFileName, ReadMailAddresses},
    {"mail-schedule", kMailScheduleFileName, ReadMailSchedule},
    {"ini", kIniFile, ReadIni},
};

} // namespace

const std::vector<FileReader>& FileReaders() {
    return kReaders;
}

// The pointer leads into the constant table, so the caller does not own it.
const FileReader* FindFileReader(std::string_view name) {
    for (const FileReader& reader : kReaders) {
        if (name == reader.name) {
            return &reader;
        }
    }
    return nullptr;
}

std::string FilePathOf(const FileReader& reader, const std::string& folder) {
    return PathIn(folder, reader.fileName);
}

bool ReadBytes(const FileReader& reader, const std::string& folder, std::string_view bytes) {
    Put(FilePathOf(reader, folder), bytes);
    return reader.read(folder);
}

} // namespace filereaders
