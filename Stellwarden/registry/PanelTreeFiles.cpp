/*
 * Takes every path and switch of the tree from one application object, the test one when set and
 * otherwise theApp. GetPanelTreeFiles hands that object to PanelTreeFilesOf. The paths are not
 * kept here, so a later SetPanelTreeApp counts from the next call on.
 */
#include "Stellwarden/registry/PanelTreeFiles.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <sys/stat.h>

namespace {

// Not owned: the caller keeps the object alive until it sets nullptr again.
CStellwardenApp* testApp = nullptr;

} // namespace

CStellwardenApp& PanelTreeApp() {
    return testApp ? *testApp : theApp;
}

void SetPanelTreeApp(CStellwardenApp* app) {
    testApp = app;
}

PanelTreeFiles GetPanelTreeFiles() {
    return PanelTreeFilesOf(PanelTreeApp());
}

PanelTreeFiles PanelTreeFilesOf(CStellwardenApp& app) {
    // Each getter returns text that its next call overwrites: copy at once.
    PanelTreeFiles files;
    files.panels = app.GetPanelsPath();
    files.groups = app.GetGroupsPath();
    files.panelsBackup = app.GetPanelsBackupPath();
    files.groupsBackup = app.GetGroupsBackupPath();
    return files;
}

std::string GetCalibrationDataFolderPath() {
    return PanelTreeApp().GetCalibrationDataFolder();
}

bool IsCalibrationDataRemovalOffered() {
    const std::string& folder = PanelTreeApp().ProgramFolder();
    return platform::ReadProfileInt("Environment", "Calibration", 0, platform::PathAppend(folder, "HLVCtrlEnv.ini")) !=
               0 &&
           platform::ReadProfileInt("AppSection", "CalibrationDataRemove", 0,
                                    platform::PathAppend(folder, "Calibration.ini")) != 0;
}

// An empty path counts as missing without a stat, and so does a path whose stat fails for another
// reason.
bool TreePathExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}
