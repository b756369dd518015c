/*
 * Builds the folder and the suggested file path for the operator's calibration data from the
 * program's settings folder and the monitor's names.
 */
#include "Stellwarden/calibration/pages/CalibrationUserFiles.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"

#include <cerrno>

bool MakeCalibrationUserDataFolder(std::string* folder) {
    *folder = PanelTreeApp().GetCalibrationUserDataFolder();
    // Cleared first, so that a value left by an earlier call cannot pass for this one's failure.
    errno = 0;
    return platform::CreateDirectoryTree(*folder);
}

std::string OfferedWriteDataPath(const std::string& folder, const PANEL_DATA* monitor) {
    std::string stem;
    if (monitor != nullptr)
        stem = CalibrationFileStem(monitor->modelName.View(), monitor->serialNo.View());
    return platform::PathAppend(folder, stem + "_W.ini");
}
