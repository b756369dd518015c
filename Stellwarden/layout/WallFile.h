// The video wall file (.vsf; older files .msf): the registered groups and in-use monitors as the video wall page's
// tree holds them, one row of 51 fields each, with the layout of a wall at the root. Text fields are written in the
// store's escaped form, so that a comma or backslash in a name shifts no field. Reading checks the whole file before
// anything changes and builds the new Panels.csv and Groups.csv from it; storing replaces both under the store lock.
#pragma once

#include "Stellwarden/registry/MonitorListImport.h"

#include <string>
#include <utility>
#include <vector>

class CCsvFile;
class CPanelTreeCtrl;

inline constexpr const char* kOlderWallFileKey = "EnlargeSetting";

// String ids of the file commands (199, 200 and 7724 are the monitor list file's).
inline constexpr int kIdsWallFileVersion = 201; // "This version doesn't support that setting file."
inline constexpr int kIdsWallFileReplaceRegistration = 7725;
inline constexpr int kIdsWallFileOpenFilter = 7903;
inline constexpr int kIdsWallFileSaveFilter = 7904;
inline constexpr int kIdsWallFileLineBroken = 61740;  // line
inline constexpr int kIdsWallFileNotStored = 61741;   // path
inline constexpr int kIdsWallFileSaveCaption = 61742; // the save dialog's title: the file holds the log-ins

// The layout the video wall page shows: orientation, size and bezel widths.
struct WALL_PAGE_LAYOUT {
    int portrait = 0;
    int columns = 2;
    int rows = 2;
    int bezel[6] = {50, 50, 50, 50, 50, 50};
};

// What a video wall file holds, read and checked whole.
struct VideoWallFileContent {
    bool olderForm = false;
    // The page's layout once the file's "MonitorSetting" and "Root" lines are taken over (size within the page's
    // limits); the root record of the new Groups.csv holds it.
    WALL_PAGE_LAYOUT page;
    // The cell shifts the file gives: columns x rows pairs in the older form, one pair in the new form.
    std::vector<std::pair<int, int>> cellShifts;
    std::string panels; // the new Panels.csv
    std::string groups; // the new Groups.csv
};

// Reads the file from its first line. page is the page's layout before the load (the values that empty layout
// fields of "Group" lines fall back to); maxColumns and maxRows the largest wall the page offers. False, with the
// message's string id (200, 201, 61640 or 61740) and the line, when the file cannot be taken; nothing is changed.
bool ReadVideoWallContent(CCsvFile* file, const WALL_PAGE_LAYOUT& page, int maxColumns, int maxRows,
                          VideoWallFileContent* content, ImportError* error);

// Replaces Panels.csv and Groups.csv with the content's tables under the store lock and deletes the video wall
// page's snapshots. False (61741 with the path) when a table could not be written; nothing is changed then.
bool StoreVideoWallTables(const VideoWallFileContent& content, ImportError* error);

// Writes the header, every item of the tree in tree order and the "Root" line with the root layout.
void WriteVideoWallContent(const CPanelTreeCtrl& tree, int rootPortrait, int rootRows, int rootColumns, CCsvFile* file);

// The text of a refusal, from its string id with the line, field and value put in.
std::string WallFileErrorText(const ImportError& error);
