/*
 * Refreshes a calibration record from the monitor and writes it to the data folder through
 * CalibrationFileSave, which chooses the names and moves the history. Saving runs in a fixed
 * order: check the type, read the monitor, make the folder, stamp the record, write the file. A
 * failed table read therefore ends the save before any file is touched. File errors are shown to
 * the operator here, while a failed read is only returned as 0.
 */
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationHistory.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kIdsSaveFailed = 61330; // "Calibration data could not be saved."
constexpr bool kCancelForbidden = false;

void ReportFileError(const std::string& reason) {
    ui::MessageBox(nullptr, ui::LoadResString(kIdsSaveFailed) + "\n\n" + reason, std::string(),
                   ui::MB_OK | ui::MB_ICONERROR);
}

// The calibration data folder, made (one level, shared like the data folder) when missing.
bool MakeDataFolder(std::string* folder) {
    *folder = GetCalibrationDataFolderPath();
    if (!platform::CreateDirectoryTree(*folder)) {
        // An errno of 0 would give the operator a text that reads like success, so ENOTDIR stands
        // in for it.
        ReportFileError(*folder + "\n" + std::strerror(errno != 0 ? errno : ENOTDIR));
        return false;
    }
    return true;
}

// Usage time and backlight value of the monitor; both 0 when they could not be read.
void ReadUsageAndBacklight(CCalibrationData* data, PanelDataArray* monitors) {
    int usage = 0;
    int bright = 0;
    std::vector<ST_MONITOR_COMMAND> records{CalibrationNumberRecord("UTIM????", &usage),
                                            CalibrationNumberRecord("BCLB????", &bright)};
    if (!RunCalibrationBatch(records, monitors, &kCancelForbidden)) {
        // The batch may have filled one value before it failed; clearing both keeps a fresh value
        // from being paired with a missing one.
        usage = bright = 0;
    }
    data->UsageTime = usage;
    data->Bright = bright;
}

} // namespace

int GetCalibrationDataFileName(int type, CCalibrationData* data, std::string* name) {
    std::string folder;
    if (data == nullptr || name == nullptr || !MakeDataFolder(&folder)) {
        return 0;
    }
    CalibrationFileSave save(folder, type, data->ModelName, data->Serial);
    // For a type with a history this moves the generations up, so each successful call costs the
    // oldest one, whether or not the caller then writes the file. The current-data type has no
    // generations and nothing moves.
    if (!save.FreeNewestName()) {
        ReportFileError(save.ErrorText());
        return 0;
    }
    *name = save.NewFilePath();
    return 1;
}

bool CalibrationDataFileExists(const CCalibrationData* data) {
    if (data == nullptr) {
        return false;
    }
    const std::string path =
        platform::PathAppend(GetCalibrationDataFolderPath(),
                             CalibrationDataFileName(kCalibrationTypeCurrent, data->ModelName, data->Serial));
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

int SaveCalibrationData(int type, int kind, CCalibrationData* data, PanelDataArray* monitors, int* failed,
                        int pointCount) {
    if (failed != nullptr) {
        *failed = 0;
    }
    // The current-data type has no history letter but is valid, hence the separate test. Unknown
    // types are turned away before the monitor is asked for anything.
    if (data == nullptr || (CalibrationHistoryLetter(type) == '\0' && type != kCalibrationTypeCurrent)) {
        return 0;
    }
    if (type == kCalibrationTypeCurrent) {
        ReadUsageAndBacklight(data, monitors);
    }
    if (kind == kCalibKindUserGamma) {
        data->SetPointCount(0);
        if (!ReadUserGammaData(data, monitors, failed)) {
            return 0;
        }
    } else if (kind == kCalibKindPoints) {
        // A pointCount of 0 becomes 6, 20 stays 20, and 600 is cut to kMaxPointCount.
        const int points =
            pointCount < 1 ? kDefaultWhitePointCount : std::min(pointCount, CCalibrationData::kMaxPointCount);
        // The order matters: the point count and gamma range are set before the read, and the read
        // is skipped if either is refused. SetPointCount is called only when the count differs.
        if ((data->GetPositionNum() != points && !data->SetPointCount(points)) || !data->SetGammaRange(0) ||
            !ReadWhitePointData(data, monitors)) {
            return 0;
        }
    }

    std::string folder;
    if (!MakeDataFolder(&folder)) {
        return 0;
    }
    data->Type = type;
    data->SaveTime = type == kCalibrationTypeCurrent ? 0 : CalibrationTimeNow();
    // A manual gamma save has a history too, but like the current data it is formatted without
    // results.
    const bool withResults =
        type == kCalibrationTypeCalibration || type == kCalibrationTypeMeasurement || type == kCalibrationTypeWritten;

    const WaitCursor waitCursor;
    CalibrationFileSave save(folder, type, data->ModelName, data->Serial);
    if (!save.Save(data->FormatText(withResults))) {
        ReportFileError(save.ErrorText());
        return 0;
    }
    return 1;
}
