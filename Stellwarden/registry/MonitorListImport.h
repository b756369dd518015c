// Reading a monitor list file and building the new Panels.csv and Groups.csv from it: every row is checked
// before anything is written, monitors and groups are renumbered so that numbers, wall numbers and enlarge numbers
// stay unique, rows of the two older layouts are converted and rows of unlisted models are dropped.
#pragma once

#include "TOLVEX/TOLVEX.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

class CCsvFile;

// Why an import was refused: a string id, the line of the file it concerns and the parts of the text.
struct ImportError {
    int textId = 0;
    int line = 0;
    std::string what;  // the field's name
    std::string value; // the field as the file holds it
};

// One group, monitor or Root line of the file.
struct ImportedItem {
    enum class Kind { Group, Monitor, Root };
    Kind kind = Kind::Monitor;
    int line = 0;
    // Group: old number, old parent (and whether the file wrote it as "0"), name and the nine layout fields.
    int oldNumber = 0;
    int oldParent = 0;
    bool parentIsZero = false;
    std::string name;
    int layout[9] = {0, 2, 2, 50, 50, 50, 50, 50, 50};
    // Monitor: the record as read (name uncut), the fields read after the kind and the raw wall fields 24, 25.
    tagTOLVEX_PANEL_DATA record{};
    int fieldCount = 0;
    std::string wallAssignedField;
    std::string wallCellField;
};

// One group of the renumbering table; -1 for no suffix.
struct GroupRenumbering {
    int oldNumber;
    int oldParent;
    int newNumber;
    int newParent;
    int enlargeSuffix;
    int multiSuffix;
};

// The suffix of the group of that new number, or, when it has none, of its parent group; 0 when there is none,
// for number 0 and for a group that is not in the table.
int FindEnlargeSuffixOfGroup(const std::vector<GroupRenumbering>& table, int newNumber);
int FindMultiSuffixOfGroup(const std::vector<GroupRenumbering>& table, int newNumber);

// Checks the numbers of a monitor row that must lie in their ranges (COM port 1-256, baud rate 9600, 19200, 38400 or
// 115200, monitor ID 0-255, interface 0 or 1, data port 1-65535) in record, read from fields (the row's fields after
// its kind). False, with the line, the field's name and its text as fields holds it, for the first one out of range.
bool CheckMonitorFieldRanges(const std::vector<std::string>& fields, const tagTOLVEX_PANEL_DATA& record, int line,
                             ImportError* error);

// The first field of every line of the model name file.
std::set<std::string> ReadListedModels(const std::string& path);

// The monitor rows of a file and the models of those dropped for not being listed (each name once).
struct ImportDrops {
    int monitorRows = 0;
    std::vector<std::string> droppedModels;
};

// Reads the rows after the header line (line 1) in order. Monitors of models not in models are dropped (noted in
// drops when given); other kinds of line are ignored. False, with the line and field, for a monitor field out of
// its range.
bool ReadImportItems(CCsvFile* file, const std::set<std::string>& models, std::vector<ImportedItem>* items,
                     ImportError* error, ImportDrops* drops = nullptr);

// False, with the reason, when the file holds monitors and none of them was kept: an import must never replace
// the registration by one without monitors because the model list is missing or lists none of the file's models.
// modelListPath names the model list in the reason.
bool CheckSomeMonitorKept(const std::vector<ImportedItem>& items, const ImportDrops& drops, bool modelListRead,
                          const std::string& modelListPath, ImportError* error);

// Imported monitors keep their schedule only when a schedule of that number exists (schedules); the others
// become unscheduled, so that a schedule made later under that number does not take them unasked.
void KeepExistingSchedules(std::vector<ImportedItem>* items, const std::set<int>& schedules);

struct ImportTables {
    std::string panels; // the new Panels.csv
    std::string groups; // the new Groups.csv
    // Add mode: the groups made to hold top-level "Multi Group" groups, and the wall layout the file gave them.
    std::vector<int> wrappers;
    bool wrapperLayoutGiven = false;
    int wrapperLayout[3] = {0, 2, 2};
};

// Builds the new tables from the items, in add mode after the current tables' rows, which stay as they are. In
// both modes the root keeps the bezel widths of the current root (line 1 of currentGroups): the file has none.
// False when the monitors would exceed 999 (the line of the first that does not fit).
bool BuildImportTables(const std::vector<ImportedItem>& items, bool add, std::string_view currentPanels,
                       std::string_view currentGroups, ImportTables* out, ImportError* error);
