// The monitor list file (.mrf): the registered monitors and groups, or the part of them under the tree's caret,
// written as "MonitorAccountSetting,2" and one 51-field row per group or monitor, and read back either replacing
// the registered monitors and groups or adding to them. The registration dialog's "Export..." and "Import..."
// buttons call ExportMonitorList and ImportMonitorList after storing the dialog's fields.
#pragma once

#include <string>

class CCsvFile;
class CPanelTreeCtrl;
class QWidget;
struct PANEL_DATA;

inline constexpr const char* kMonitorListKey = "MonitorAccountSetting";
inline constexpr int kMonitorListVersion = 2;

// String ids of the export and import.
inline constexpr int kIdsCannotOpenFile = 199;      // "Cannot open file.\r\n%s"
inline constexpr int kIdsFileBroken = 200;          // "This file may be broken."
inline constexpr int kIdsMonitorListFilter = 469;   // "Monitor Control File(*.mrf)|*.mrf||"
inline constexpr int kIdsMonitorListFileName = 470; // "MonitorAccount.mrf"
inline constexpr int kIdsDeleteAllCalibration = 7724;
inline constexpr int kIdsImportReplace = 7816; // replace (Yes), add (No) or cancel
inline constexpr int kIdsExportMonitor = 7817;
inline constexpr int kIdsExportGroup = 7818;
inline constexpr int kIdsExportAll = 7819;
inline constexpr int kIdsImportBadField = 61640; // line, field name, value
inline constexpr int kIdsImportTooManyMonitors = 61641;
inline constexpr int kIdsImportNotStored = 61642;
inline constexpr int kIdsImportNoModelList = 62640;   // the model list cannot be read: no monitor can be kept
inline constexpr int kIdsImportNoListedModel = 62641; // none of the file's monitors is of a listed model

// The "Export..." button: asks (string 7817, 7818 or 7819 by the caret), lets the operator choose the file
// (exportFileName offered first) and writes it. exportFileName becomes the chosen file's name without its folder.
// True when a file was written.
bool ExportMonitorList(CPanelTreeCtrl& tree, std::string* exportFileName, QWidget* owner);

// The "Import..." button: asks replace or add (string 7816) and, in replace mode with calibrationRemovalOffered,
// whether the calibration data of all monitors goes (7724); lets the operator choose the file, imports it and
// reloads the tree. exportFileName becomes the chosen file's name. True when the tables were replaced.
bool ImportMonitorList(CPanelTreeCtrl& tree, bool calibrationRemovalOffered, std::string* exportFileName,
                       QWidget* owner);

// Header and the rows by the tree's caret (the whole tree with its Root line for the root or no caret).
void WriteExportFile(CPanelTreeCtrl& tree, CCsvFile* file);
// How a row's text fields are written: with a comma or line break turned into a blank (the monitor list file has
// no escapes), or in the store's escaped form (a backslash before every comma and backslash).
enum class NodeRowTexts { Blanked, Escaped };
// One group or monitor row of 51 fields.
void WriteNodeRow(CCsvFile* file, const PANEL_DATA& item, NodeRowTexts texts = NodeRowTexts::Blanked);

// The copies the import makes before it replaces the tables: the table path with its last three characters
// replaced by "bak".
std::string GetPanelsBakPath();
std::string GetGroupsBakPath();
