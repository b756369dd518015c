// The files the monitor tree works on: the tables and their snapshots in the data folder, the calibration data
// folder and the switches beside the program, all taken from one application object.
#pragma once

#include <string>

class CStellwardenApp;

// The application object whose folders the tree uses: theApp, or the one a test set (nullptr: theApp again).
CStellwardenApp& PanelTreeApp();
void SetPanelTreeApp(CStellwardenApp* app);

struct PanelTreeFiles {
    std::string panels;       // Panels.csv
    std::string groups;       // Groups.csv
    std::string panelsBackup; // Panels.tmp
    std::string groupsBackup; // Groups.tmp
};
PanelTreeFiles GetPanelTreeFiles();
// The same files of another application object.
PanelTreeFiles PanelTreeFilesOf(CStellwardenApp& app);

std::string GetCalibrationDataFolderPath();

// Whether deleting monitors asks about their calibration data: HLVCtrlEnv.ini [Environment] Calibration and
// Calibration.ini [AppSection] CalibrationDataRemove beside the program are both non-zero.
bool IsCalibrationDataRemovalOffered();

// Whether a file or folder exists at path.
bool TreePathExists(const std::string& path);
