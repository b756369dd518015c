/*
 * Saves a calibration result where the user chooses and makes time-stamped folders for result
 * logs. A save goes from the user data folder through a suggested name and the dialog to the
 * record's own writer. Cancelling and a failed write both return false, but only the failed write
 * shows an error box. The time_t form of the folder function converts to local time and hands over
 * to the other.
 */
#include "Stellwarden/calibration/pages/CalibrationResultFiles.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <cstdio>

namespace {

constexpr int kIdsResultNotSaved = 61850; // "The result file could not be saved."
constexpr char kResultFileFilter[] = "Calibration File (*.ini)|*.ini||";
constexpr char kResultFileExtension[] = "ini";

} // namespace

bool SaveResultFile(CCalibrationData* record, const std::string& suffix, QWidget* owner) {
    const std::string folder = PanelTreeApp().GetCalibrationUserDataFolder();
    // A folder that cannot be made shows in the save dialog, which then starts elsewhere.
    platform::CreateDirectoryTree(folder);
    const std::string model = CalibrationNamePart(record->ModelName);
    const std::string serial = CalibrationNamePart(record->Serial);
    ui::FileRequest request;
    request.filter = kResultFileFilter;
    request.defaultExtension = kResultFileExtension;
    // Names that cannot stand in a file name offer the folder alone.
    request.fileName =
        model.empty() || serial.empty() ? folder + "/" : platform::PathAppend(folder, model + "_" + serial + suffix);
    request.overwritePrompt = true;
    request.owner = owner;
    const std::optional<std::string> path = ui::PromptSaveFile(request);
    if (!path || path->empty())
        return false;
    bool saved = false;
    {
        // The inner scope ends the wait cursor before the error box can open.
        WaitCursor wait;
        saved = record->SavePickedAs(*path, true);
    }
    if (!saved)
        ui::MessageBox(owner, ui::LoadResString(kIdsResultNotSaved) + "\n\n" + *path, std::string(),
                       ui::MB_OK | ui::MB_ICONERROR);
    return saved;
}

std::string MakeResultLogFolder(const std::string& folder, const platform::LocalTime& now) {
    char stamp[80];
    // Zero-padded fields from year to second make the names sort by time: month 3, day 5 become
    // 0305. Two calls within the same second name the same folder.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    const std::string logFolder = platform::PathAppend(folder, stamp);
    platform::CreateDirectoryTree(logFolder);
    // The closing slash lets a caller append a file name directly.
    return logFolder + "/";
}

std::string MakeResultLogFolder(const std::string& folder, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    platform::LocalTime time;
    // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return MakeResultLogFolder(folder, time);
}
