/*
 * Keeps a journal on disk, one per monitor, of the values a run has read, so that they can be put
 * back even after a run that broke off. Begin locks the monitor, writes the files and enters
 * itself as journal in the caller's two states; Keep then rewrites the record from those states.
 * MarkResult notes a result and drops the saved calibration, and End deletes the files only when
 * the monitor was restored. Only pointers to the states are held, so they must outlive the run.
 * Read, Exists and Remove work on the files without an open run.
 */
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QtGlobal>
#include <utility>
#include <vector>

namespace {

constexpr char kSection[] = "Run";
constexpr char kLockPrefix[] = "Stellwarden calibration run ";
// What a key that is missing reads as: no value of the record is ever below -1.
constexpr int kMissing = -2;

// The member pointer lets one table drive both RecordEntries and Read, so a field added to the
// table is written and read back without further code.
struct Field {
    const char* key;
    int ST_PREPARE_STATE::*member;
    // What a record without the key holds: kMissing makes it unreadable; the keys added later read as what the
    // runs that wrote such records did.
    int absent = kMissing;
};

// A record without "Power" reads -2 there and is refused as damaged, while one without "CLCKA"
// reads -1, "not read", and is accepted. A key added to this table therefore needs an absent value
// if existing records are to stay readable.
constexpr Field kPrepareFields[] = {
    {"ResetPicture", &ST_PREPARE_STATE::resetPicture},
    {"Power", &ST_PREPARE_STATE::power},
    {"PowerState", &ST_PREPARE_STATE::powerState},
    {"Input", &ST_PREPARE_STATE::input},
    {"Enlarge", &ST_PREPARE_STATE::enlarge},
    {"MultiWindow", &ST_PREPARE_STATE::multiWindow},
    {"BOMD", &ST_PREPARE_STATE::bomd},
    {"ScreenMotion", &ST_PREPARE_STATE::screenMotion},
    {"Options", &ST_PREPARE_STATE::options},
    {"GeometryInput", &ST_PREPARE_STATE::geometryInput},
    {"TemperatureState", &ST_PREPARE_STATE::temperatureState},
    {"LocalDimming", &ST_PREPARE_STATE::localDimming},
    {"StandbyInput", &ST_PREPARE_STATE::standbyInput},
    {"StandbyPowerMgmt", &ST_PREPARE_STATE::standbyPowerMgmt},
    {"PreviousInput", &ST_PREPARE_STATE::previousInput},
    {"InputPowerMgmt", &ST_PREPARE_STATE::inputPowerMgmt},
    {"HPOS", &ST_PREPARE_STATE::hpos},
    {"VPOS", &ST_PREPARE_STATE::vpos},
    {"HSIZ", &ST_PREPARE_STATE::hsize},
    {"VSIZ", &ST_PREPARE_STATE::vsize},
    {"HSIZA", &ST_PREPARE_STATE::hsizeA},
    {"VSIZA", &ST_PREPARE_STATE::vsizeA},
    {"HRES", &ST_PREPARE_STATE::hres},
    {"VRES", &ST_PREPARE_STATE::vres},
    {"KeepEnlarge", &ST_PREPARE_STATE::keepEnlarge},
    {"PatternSource", &ST_PREPARE_STATE::patternSource},
    {"InputFixed", &ST_PREPARE_STATE::inputFixed},
    {"TerminalSwitch", &ST_PREPARE_STATE::terminalSwitch},
    {"PowerMgmt", &ST_PREPARE_STATE::powerMgmt},
    {"InputIndex", &ST_PREPARE_STATE::inputIndex},
    {"BacklightLevel", &ST_PREPARE_STATE::backlightLevel},
    {"BacklightMode", &ST_PREPARE_STATE::backlightMode},
    {"PatternShown", &ST_PREPARE_STATE::patternShown},
    {"CLCKA", &ST_PREPARE_STATE::clockA, -1},
    {"PHSEA", &ST_PREPARE_STATE::phaseA, -1},
    {"HPOSA", &ST_PREPARE_STATE::hposA, -1},
    {"VPOSA", &ST_PREPARE_STATE::vposA, -1},
    // Such a run wrote its calibration back whenever it had one.
    {"CalibrationChanged", &ST_PREPARE_STATE::calibrationChanged, 1},
};

constexpr char kCalibTypeKey[] = "CalibType";

struct BacklightField {
    const char* key;
    int ST_BACKLIGHT_STATE::*member;
};

constexpr BacklightField kBacklightFields[] = {
    {"BacklightBCLM", &ST_BACKLIGHT_STATE::bclm},
    {"BacklightBCLB", &ST_BACKLIGHT_STATE::bclb},
    {"BacklightBRAD", &ST_BACKLIGHT_STATE::brad},
    {"BacklightVLMP", &ST_BACKLIGHT_STATE::vlmp},
};

std::string PictureKey(const char* code) {
    return std::string("Picture") + code;
}

// The record and the saved calibration of a monitor share folder and stem and differ only in the
// suffix.
std::string MonitorFile(const PANEL_DATA& monitor, const char* suffix) {
    return platform::PathAppend(GetCalibrationDataFolderPath(),
                                CalibrationFileStem(monitor.modelName.Str(), monitor.serialNo.Str()) + suffix);
}

// The record's files are looked at and deleted in the calibration data folder reached by the rule of the program's
// own folders: a link planted in its place must not have files of another folder deleted. A name is taken as it
// stands, a link there as itself.
bool FileExists(const std::string& path) {
    platform::OwnFolder folder;
    std::string name;
    return folder.OpenFolderOf(path, &name) && folder.EntryType(name).has_value();
}

// A failed removal is logged here, so End can ignore the answer while Remove passes it on.
bool RemoveFile(const std::string& path) {
    platform::OwnFolder folder;
    std::string name;
    if (folder.OpenFolderOf(path, &name) && folder.Remove(name))
        return true;
    qWarning("Cannot remove %s", path.c_str());
    return false;
}

// A value as the record holds it: -1 (not read) or what a four-place setting can carry.
bool IsRecordValue(int value) {
    return value == -1 || FitsFourDigits(value);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Begin passes the monitor, which adds its model and serial number. Later rewrites pass null and
// leave those two keys out.
Entries RecordEntries(const PANEL_DATA* monitor, bool measuring, bool result, int calibType,
                      const ST_PREPARE_STATE& prepare, const ST_BACKLIGHT_STATE& backlight) {
    Entries entries;
    if (monitor != nullptr) {
        entries.emplace_back("ModelName", monitor->modelName.Str());
        entries.emplace_back("Serial", monitor->serialNo.Str());
    }
    entries.emplace_back("Measuring", measuring ? "1" : "0");
    entries.emplace_back("Result", result ? "1" : "0");
    entries.emplace_back(kCalibTypeKey, std::to_string(calibType));
    for (const Field& field : kPrepareFields)
        entries.emplace_back(field.key, std::to_string(prepare.*field.member));
    // picture[i] belongs to the i-th code, and Read pairs them the same way. The key carries the
    // code and not the position.
    for (std::size_t i = 0; i < PictureValueCodes().size(); ++i)
        entries.emplace_back(PictureKey(PictureValueCodes()[i]), std::to_string(prepare.picture[i]));
    for (const BacklightField& field : kBacklightFields)
        entries.emplace_back(field.key, std::to_string(backlight.*field.member));
    return entries;
}

} // namespace

// A run that is destroyed while open counts as not restored: its files stay, and the journal
// pointers in the states are cleared so that they do not dangle.
CalibrationRunRecord::~CalibrationRunRecord() {
    if (IsActive())
        End(false);
}

std::string CalibrationRunRecord::RecordPath(const PANEL_DATA& monitor) {
    return MonitorFile(monitor, kRunRecordSuffix);
}

std::string CalibrationRunRecord::CalibrationPath(const PANEL_DATA& monitor) {
    return MonitorFile(monitor, kRunCalibrationSuffix);
}

bool CalibrationRunRecord::Exists(const PANEL_DATA& monitor) {
    return FileExists(RecordPath(monitor));
}

// Built from the same stem as the file names, so runs on different monitors do not block each
// other.
std::string CalibrationRunRecord::LockName(const PANEL_DATA& monitor) {
    return kLockPrefix + CalibrationFileStem(monitor.modelName.Str(), monitor.serialNo.Str());
}

bool CalibrationRunRecord::Begin(const PANEL_DATA& monitor, bool measuring, const CCalibrationData* calibration,
                                 int calibType, ST_PREPARE_STATE* prepare, ST_BACKLIGHT_STATE* backlight) {
    // There is one lock and one pair of state pointers, so a run still open is closed first, as
    // not restored.
    if (IsActive())
        End(false);
    // The lock is tried without waiting: a monitor that another run holds makes Begin fail at
    // once, before any file is touched.
    if (!lock_.Open(LockName(monitor), platform::NamedLock::Ownership::Handle) || !lock_.TryAcquire()) {
        qWarning("The run record of %s is in use: %s", monitor.name.CStr(), lock_.ErrorText().c_str());
        lock_.Close();
        return false;
    }
    recordPath_ = RecordPath(monitor);
    calibrationPath_ = CalibrationPath(monitor);
    measuring_ = measuring;
    result_ = false;
    // 0 names no form of calibration, which is also what a measurement's record holds.
    calibType_ = calibration != nullptr ? calibType : 0;
    keepFailed_ = false;
    platform::CreateDirectoryTree(GetCalibrationDataFolderPath());
    bool written = true;
    // The calibration is saved before the record, and a failed save skips the record, so this run
    // writes no record that lacks its calibration.
    if (calibration != nullptr) {
        CCalibrationData copy;
        copy.Copy(*calibration);
        written = copy.SaveAs(calibrationPath_, false);
    }
    // Nothing read yet: the states are filled (and kept) by the preparation and the backlight save, each of which
    // starts from a cleared state. The record is the journal only once it is on disk.
    *backlight = ST_BACKLIGHT_STATE{};
    // The record starts with a blank prepare state, while the caller's own is left alone because
    // patternSource is already set in it. That value reaches the disk with the first Keep.
    if (written)
        written = platform::WriteProfileStrings(
            kSection, RecordEntries(&monitor, measuring, false, calibType_, ST_PREPARE_STATE{}, *backlight),
            recordPath_);
    if (!written) {
        qWarning("Cannot write the run record %s", recordPath_.c_str());
        // A start that failed halfway must leave neither file, or a later look would find a run
        // that never touched the monitor.
        RemoveFile(recordPath_);
        RemoveFile(calibrationPath_);
        lock_.Release();
        lock_.Close();
        return false;
    }
    // Set after the last failing way out, so a failed Begin leaves no pointer to this object in
    // the caller's states.
    prepare_ = prepare;
    backlight_ = backlight;
    prepare->journal = this;
    backlight->journal = this;
    return true;
}

// Writes the values from the live states, not just the changed one. Both pointers are used
// unchecked, so the callers test IsActive first.
bool CalibrationRunRecord::WriteRecord() const {
    return platform::WriteProfileStrings(
        kSection, RecordEntries(nullptr, measuring_, result_, calibType_, *prepare_, *backlight_), recordPath_);
}

bool CalibrationRunRecord::Keep() {
    if (!IsActive())
        return false;
    if (WriteRecord())
        return true;
    qWarning("Cannot write the run record %s", recordPath_.c_str());
    // Stays set until the next Begin, even if a later Keep succeeds, so that the dialog can still
    // report it when the run ends.
    keepFailed_ = true;
    return false;
}

bool CalibrationRunRecord::MarkResult() {
    if (!IsActive())
        return false;
    // Set before writing because WriteRecord takes it from the member, and taken back on failure
    // so that memory and disk agree.
    result_ = true;
    if (!WriteRecord()) {
        result_ = false;
        qWarning("Cannot write the run record %s", recordPath_.c_str());
        return false;
    }
    // Only after the mark is on disk. In the other order, a break in between would leave a record
    // without a result and without the calibration to write back.
    RemoveFile(calibrationPath_);
    return true;
}

void CalibrationRunRecord::End(bool restored) {
    if (!IsActive())
        return;
    if (restored) {
        // The calibration first: a record without it still restores the settings, never the other way round.
        RemoveFile(calibrationPath_);
        RemoveFile(recordPath_);
    }
    // The test leaves a journal alone that another record has entered in the same state since.
    if (prepare_->journal == this)
        prepare_->journal = nullptr;
    if (backlight_->journal == this)
        backlight_->journal = nullptr;
    prepare_ = nullptr;
    backlight_ = nullptr;
    // Released after the files are dealt with, so the next holder of the lock does not meet them
    // half deleted.
    lock_.Release();
    lock_.Close();
}

// Values are gathered in a local record and handed over only when all are in range; on false the
// caller's record is unchanged.
bool CalibrationRunRecord::Read(const PANEL_DATA& monitor, ST_RUN_RECORD* record) {
    const std::string path = RecordPath(monitor);
    if (!FileExists(path))
        return false;
    const auto number = [&](const char* key) { return platform::ReadProfileInt(kSection, key, kMissing, path); };
    ST_RUN_RECORD read;
    const int measuring = number("Measuring");
    const int result = number("Result");
    // A missing key reads as -2, which is neither 0 nor 1, so it makes the record damaged and does
    // not pass for "no".
    bool whole = (measuring == 0 || measuring == 1) && (result == 0 || result == 1);
    read.measuring = measuring == 1;
    read.result = result == 1;
    // A record of a run that named no form leaves the form to what its calibration file holds.
    read.calibType = platform::ReadProfileInt(kSection, kCalibTypeKey, 0, path);
    whole = whole && read.calibType >= 0 && read.calibType <= 2;
    for (const Field& field : kPrepareFields) {
        read.prepare.*field.member = platform::ReadProfileInt(kSection, field.key, field.absent, path);
        whole = whole && IsRecordValue(read.prepare.*field.member);
    }
    for (std::size_t i = 0; i < PictureValueCodes().size(); ++i) {
        // The key is a temporary string that lives until the call has returned, so its c_str() is
        // valid for the read.
        read.prepare.picture[i] = number(PictureKey(PictureValueCodes()[i]).c_str());
        whole = whole && IsRecordValue(read.prepare.picture[i]);
    }
    for (const BacklightField& field : kBacklightFields) {
        read.backlight.*field.member = number(field.key);
        whole = whole && IsRecordValue(read.backlight.*field.member);
    }
    if (!whole) {
        qWarning("The run record %s is damaged", path.c_str());
        return false;
    }
    *record = read;
    return true;
}

bool CalibrationRunRecord::Remove(const PANEL_DATA& monitor) {
    // The answer is stored first so that the record's removal is tried even if this one failed;
    // true needs both to succeed.
    const bool calibrationGone = RemoveFile(CalibrationPath(monitor));
    return RemoveFile(RecordPath(monitor)) && calibrationGone;
}
