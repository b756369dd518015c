/*
 * Reads the rows of a monitor list file into items and turns these, together with the text of the
 * current tables, into the text of new Panels.csv and Groups.csv tables. The model list decides
 * which monitor rows become items, and schedules must be settled before the tables are built,
 * because the records are turned into text there. Groups and monitors get new numbers on the way,
 * and a renumbering table leads later rows from old group numbers to new ones. No table is written
 * to disk here, and problems with the content come back as false with an ImportError.
 */
#include "Stellwarden/registry/MonitorListImport.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorNumbering.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/PanelRow.h"
#include "TOLVEX/TableFile.h"
#include "ui/strings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>

namespace {

// The number of fields tells the layouts apart, 22 and 39 marking two older ones. A monitor row is
// read no further than 41, so the portrait, rows, columns and bezel fields at its end are not
// taken.
constexpr int kMonitorFields = 41;      // fields 2 to 42
constexpr int kOldShortFields = 22;     // fields 2 to 23
constexpr int kOldWallFields = 39;      // fields 2 to 40
constexpr int kSkippedGroupFields = 38; // fields 5 to 42 of a group row
constexpr int kIdsNewGroupName = 126;
constexpr std::string_view kMultiGroup = "Multi Group";
constexpr std::string_view kEnlargeGroup = "Enlarge Group";
constexpr std::string_view kLineEnd = "\r\n";

// Positions in the fields after the kind (field 2 is position 0) of the numbers the import checks.
struct FieldRange {
    int position;
    const char* what;
    bool (*valid)(int);
};
// CheckMonitorFieldRanges pairs each entry with the value at the same index of its own list, so
// both must keep one order. The position serves to quote the field's text in the error. The limits
// include both ends: data port 65535 passes and 0 does not.
constexpr FieldRange kCheckedFields[] = {
    {6, "COM port", [](int v) { return v >= 1 && v <= 256; }},
    {7, "baud rate", [](int v) { return v == 9600 || v == 19200 || v == 38400 || v == 115200; }},
    {8, "monitor ID", [](int v) { return v >= 0 && v <= 255; }},
    {12, "interface", [](int v) { return v == 0 || v == 1; }},
    {14, "data port", [](int v) { return v >= 1 && v <= 65535; }},
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// One more than value, staying within int for hostile numbers.
int Following(int value) {
    return value < INT_MAX ? value + 1 : INT_MAX;
}

std::string NumberedName(std::string_view base, int suffix) {
    char text[64];
    // The length goes in as an argument because a string_view need not end in a zero byte. Three
    // digits are a minimum: 3 gives "-003" and 1200 gives "-1200".
    std::snprintf(text, sizeof text, "%.*s-%03d", static_cast<int>(base.size()), base.data(), suffix);
    return text;
}

std::string ShownValue(std::string_view field) {
    constexpr size_t kShown = 32;
    return std::string(field.substr(0, Utf8CutLength(field, kShown)));
}

// The fields joined into a Panels.csv row, each escaped as the store escapes it, and read by the store's reader,
// so that the record holds exactly what the store would read.
void ParseMonitorFields(const std::vector<std::string>& fields, tagTOLVEX_PANEL_DATA* record) {
    std::string row;
    std::vector<char> buffer;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Twice the length leaves room for a backslash before every byte. Without the escaping, a
        // comma inside a field would split it and shift every later one.
        buffer.resize(fields[i].size() * 2 + 1);
        const char* end = EscapeCsvField(fields[i], buffer.data());
        if (i > 0) {
            row.push_back(',');
        }
        row.append(buffer.data(), static_cast<size_t>(end - buffer.data()));
    }
    CsvFieldReader reader(row);
    ParsePanelRow(reader, record);
}

// The reads must follow the order of the row: number, parent, name, 38 fields that are not used
// for a group, then the layout as portrait, rows, columns and six bezel widths.
ImportedItem ReadGroupRow(CCsvFile* file) {
    ImportedItem item;
    item.kind = ImportedItem::Kind::Group;
    std::string field;
    file->NextField(field);
    item.oldNumber = ParseCsvInt(field);
    file->NextField(field);
    item.oldParent = ParseCsvInt(field);
    // Compares the text, so an empty parent field does not count as an explicit "0"; only the
    // explicit one can get a wrapper group in add mode.
    item.parentIsZero = field == "0";
    file->NextField(item.name);
    for (int skipped = 0; skipped < kSkippedGroupFields; ++skipped) {
        file->NextField(field);
    }
    for (int& value : item.layout) {
        // An empty or missing field keeps the default.
        if (file->NextField(field) && !field.empty()) {
            value = ParseCsvInt(field);
        }
    }
    return item;
}

ImportedItem ReadRootLine(CCsvFile* file) {
    ImportedItem item;
    item.kind = ImportedItem::Kind::Root;
    std::string field;
    for (int i = 0; i < 3; ++i) {
        if (file->NextField(field) && !field.empty()) {
            item.layout[i] = ParseCsvInt(field);
        }
    }
    return item;
}

// The member pointer picks the suffix to look up, so wall and enlarge numbers share one search.
// The group's own suffix wins, then that of its direct parent; 0 means neither has one. For a
// monitor in an enlarge group with suffix 1 inside a multi group with suffix 2, the enlarge lookup
// gives 1 and the multi lookup 2.
template <int GroupRenumbering::*Suffix>
int FindSuffixOfGroup(const std::vector<GroupRenumbering>& table, int newNumber) {
    auto byNumber = [&](int number) -> const GroupRenumbering* {
        for (const GroupRenumbering& entry : table) {
            if (entry.newNumber == number) {
                return &entry;
            }
        }
        return nullptr;
    };
    const GroupRenumbering* entry = newNumber != 0 ? byNumber(newNumber) : nullptr;
    if (!entry) {
        return 0;
    }
    if (entry->*Suffix != -1) {
        return entry->*Suffix;
    }
    const GroupRenumbering* parent = entry->newParent != 0 ? byNumber(entry->newParent) : nullptr;
    return parent && parent->*Suffix != -1 ? parent->*Suffix : 0;
}

// The largest wall cell, row and column of the older layout's assigned monitors, and whether that wall is portrait.
struct OldWallLayout {
    bool found = false;
    bool portrait = false;
    bool previousUnassigned = false; // the line before was an older-layout monitor outside the wall
    long long cell = 0;
    long long row = 0;
    long long column = 0;

    void Take(const ImportedItem& item) {
        const bool older = item.kind == ImportedItem::Kind::Monitor && item.fieldCount == kOldWallFields;
        if (older && item.wallAssignedField == "1") {
            // The wall counts as portrait when a run of assigned monitors does not begin with cell
            // "0". This is tested on the first assigned monitor and on one directly after an
            // unassigned one; once set, portrait stays set.
            if ((!found || previousUnassigned) && item.wallCellField != "0") {
                portrait = true;
            }
            // Negative places count as 0, so that the wall has at least one row and column.
            cell = found ? std::max<long long>(cell, item.record.wallCell) : std::max(0, item.record.wallCell);
            row = found ? std::max<long long>(row, item.record.wallRow) : std::max(0, item.record.wallRow);
            column = found ? std::max<long long>(column, item.record.wallColumn) : std::max(0, item.record.wallColumn);
            found = true;
        }
        previousUnassigned = older && item.wallAssignedField != "1";
    }

    // Rows and columns of the wall.
    void Size(int* rows, int* columns) const {
        // The places count from 0, so the size is one more than the largest. The wider type keeps
        // that sum and the product below from overflowing.
        long long r = row + 1;
        long long c = column + 1;
        if (portrait) {
            std::swap(r, c);
        }
        // The cells outnumber the places, so the smaller side grows, rounded up; rows grow when
        // both are equal. Largest cell 5, row 0 and column 1 start as 1 by 2 in landscape; six
        // cells then need (6 + 2 - 1) / 2 = 3 rows, which gives 3 by 2.
        if (cell >= r * c) {
            const long long n = cell + 1;
            if (r > c) {
                c = (n + r - 1) / r;
            } else {
                r = (n + c - 1) / c;
            }
        }
        *rows = static_cast<int>(std::min<long long>(r, INT_MAX));
        *columns = static_cast<int>(std::min<long long>(c, INT_MAX));
    }
};

// The root record of the new Groups.csv: a plain root with the wall layout given and the bezel widths of the
// site's own root, which no monitor list file carries and the video wall page compensates the root wall by.
tagTOLVEX_GROUP_DATA PlainRoot(const tagTOLVEX_GROUP_DATA& siteRoot, int portrait, int rows, int columns) {
    tagTOLVEX_GROUP_DATA root;
    InitGroupRecord(&root);
    root.portrait = portrait;
    root.rows = rows;
    root.columns = columns;
    std::copy(std::begin(siteRoot.bezel), std::end(siteRoot.bezel), std::begin(root.bezel));
    return root;
}

// Line 1 of a Groups.csv: the last group number and the root record (the store's defaults where it lacks them).
tagTOLVEX_GROUP_DATA ReadSiteRoot(std::string_view groups, int* lastGroup) {
    tagTOLVEX_GROUP_DATA root;
    InitGroupRecord(&root);
    *lastGroup = 0;
    bool first = true;
    ForEachLine(groups, [&](std::string_view line) {
        if (first) {
            first = false;
            CsvFieldReader reader(line);
            *lastGroup = reader.ReadInt();
            ParseGroupLine(reader, &root);
        }
    });
    return root;
}

// The bezel widths are what replace mode carries over from the site's root, so they alone decide
// whether a root must be written when the file gives none.
bool HasDefaultBezels(const tagTOLVEX_GROUP_DATA& record) {
    tagTOLVEX_GROUP_DATA defaults;
    InitGroupRecord(&defaults);
    return std::equal(std::begin(record.bezel), std::end(record.bezel), std::begin(defaults.bezel));
}

tagTOLVEX_GROUP_DATA GroupRecord(int number, const std::string& name, int parent, const int (&layout)[9]) {
    tagTOLVEX_GROUP_DATA record;
    InitGroupRecord(&record);
    record.number = number;
    CopyBoundedText(record.name, sizeof record.name, name);
    record.parentGroup = parent;
    record.portrait = layout[0];
    record.rows = layout[1];
    record.columns = layout[2];
    std::copy(std::begin(layout) + 3, std::end(layout), std::begin(record.bezel));
    return record;
}

template <typename Format, typename Record> std::string FormatRow(Format format, const Record& record) {
    std::string row;
    {
        // The block ends the writer, which works on row through a pointer, before row is returned.
        CsvRowWriter writer(&row);
        format(record, writer);
    }
    return row;
}

// The name with its number tag "[%03d] " of the old number replaced by that of the new one, or the new tag put in
// front.
std::string RenumberedName(const std::string& name, int oldNumber, int newNumber) {
    // When number 7 becomes 12, "[007] Lobby" turns into "[012] Lobby", and so does a plain
    // "Lobby". A tag that holds some other number is not recognised and stays behind the new one.
    const std::string oldTag = MonitorNumberTag(oldNumber) + " ";
    const std::string newTag = MonitorNumberTag(newNumber) + " ";
    if (StartsWith(name, oldTag)) {
        return newTag + name.substr(oldTag.size());
    }
    constexpr size_t kLongName = 250;
    constexpr size_t kCut = 6;
    std::string_view rest = name;
    // A three-digit tag with its blank takes six bytes, so a name of 250 bytes is cut to at most
    // 244 before the tag goes in front.
    if (rest.size() >= kLongName) {
        rest = rest.substr(0, Utf8CutLength(rest, rest.size() - kCut));
    }
    return newTag + std::string(rest);
}

void NoteDroppedModel(ImportDrops* drops, const std::string& model) {
    if (drops &&
        std::find(drops->droppedModels.begin(), drops->droppedModels.end(), model) == drops->droppedModels.end()) {
        drops->droppedModels.push_back(model);
    }
}

// The dropped models for the refusal's text: the first few, each shortened, joined by ", ".
std::string DroppedModelList(const std::vector<std::string>& models) {
    constexpr size_t kNamesShown = 5;
    std::string list;
    for (size_t i = 0; i < models.size() && i < kNamesShown; ++i) {
        list += (i == 0 ? "" : ", ") + ShownValue(models[i]);
    }
    if (models.size() > kNamesShown) {
        list += ", ...";
    }
    return list;
}

} // namespace

bool CheckMonitorFieldRanges(const std::vector<std::string>& fields, const tagTOLVEX_PANEL_DATA& record, int line,
                             ImportError* error) {
    const int values[] = {record.comPort, record.baudRate, record.monitorId, record.interfaceType, record.dataPort};
    for (size_t i = 0; i < std::size(kCheckedFields); ++i) {
        if (!kCheckedFields[i].valid(values[i])) {
            const size_t at = static_cast<size_t>(kCheckedFields[i].position);
            error->textId = kIdsImportBadField;
            error->line = line;
            error->what = kCheckedFields[i].what;
            // Quotes the text of the file rather than the parsed number, so that the operator can
            // find it there; a row too short to have the field gives an empty value.
            error->value = at < fields.size() ? ShownValue(fields[at]) : std::string();
            return false;
        }
    }
    return true;
}

int FindEnlargeSuffixOfGroup(const std::vector<GroupRenumbering>& table, int newNumber) {
    return FindSuffixOfGroup<&GroupRenumbering::enlargeSuffix>(table, newNumber);
}

int FindMultiSuffixOfGroup(const std::vector<GroupRenumbering>& table, int newNumber) {
    return FindSuffixOfGroup<&GroupRenumbering::multiSuffix>(table, newNumber);
}

// Takes the first field of each line. A file that cannot be opened gives an empty set, with which
// ReadImportItems drops every monitor row; CheckSomeMonitorKept is told separately whether the
// list was read, to choose its message.
std::set<std::string> ReadListedModels(const std::string& path) {
    std::set<std::string> models;
    CCsvFile file;
    if (!file.Open(true, path.c_str())) {
        return models;
    }
    std::string field;
    while (file.ReadLine()) {
        if (file.NextField(field)) {
            models.insert(field);
        }
    }
    return models;
}

bool ReadImportItems(CCsvFile* file, const std::set<std::string>& models, std::vector<ImportedItem>* items,
                     ImportError* error, ImportDrops* drops) {
    std::string kind;
    std::vector<std::string> fields;
    for (int line = 2; file->ReadLine(); ++line) {
        file->NextField(kind);
        if (kind == "Group") {
            items->push_back(ReadGroupRow(file));
        } else if (kind == "Root") {
            items->push_back(ReadRootLine(file));
        } else if (kind == "Monitor") {
            fields.clear();
            std::string field;
            while (static_cast<int>(fields.size()) < kMonitorFields && file->NextField(field)) {
                fields.push_back(field);
            }
            if (drops) {
                ++drops->monitorRows;
            }
            // The model is the fifth field after the kind, so a shorter row cannot be matched.
            // Dropping a row is no error here; it is only noted, and the reading goes on.
            if (fields.size() <= 4 || models.count(fields[4]) == 0) {
                // A model the program does not list.
                NoteDroppedModel(drops, fields.size() > 4 ? fields[4] : std::string());
                continue;
            }
            ImportedItem item;
            item.kind = ImportedItem::Kind::Monitor;
            item.fieldCount = static_cast<int>(fields.size());
            ParseMonitorFields(fields, &item.record);
            if (!CheckMonitorFieldRanges(fields, item.record, line, error)) {
                return false;
            }
            item.name = fields[2];
            // The texts are kept beside the record because OldWallLayout compares them with
            // exactly "1" and "0"; an absent field stays an empty text, which is neither.
            item.wallAssignedField = fields.size() > 22 ? fields[22] : "";
            item.wallCellField = fields.size() > 23 ? fields[23] : "";
            items->push_back(std::move(item));
        } else {
            continue;
        }
        // Reached only when this row added an item. The branches that skip a row continue before
        // it, as otherwise the line of the previous item would be overwritten, or back() called on
        // an empty list.
        items->back().line = line;
    }
    return true;
}

bool CheckSomeMonitorKept(const std::vector<ImportedItem>& items, const ImportDrops& drops, bool modelListRead,
                          const std::string& modelListPath, ImportError* error) {
    const bool kept = std::any_of(items.begin(), items.end(),
                                  [](const ImportedItem& item) { return item.kind == ImportedItem::Kind::Monitor; });
    // A file without any monitor row passes, so groups can be imported alone. The refusal is for
    // files whose monitor rows were all dropped.
    if (kept || drops.monitorRows == 0) {
        return true;
    }
    error->textId = modelListRead ? kIdsImportNoListedModel : kIdsImportNoModelList;
    error->value = modelListRead ? DroppedModelList(drops.droppedModels) : modelListPath;
    return false;
}

// Has to run before BuildImportTables, which copies the records into its output. A schedule number
// missing from the set is cleared together with its flag, so that no monitor refers to a schedule
// that does not exist.
void KeepExistingSchedules(std::vector<ImportedItem>* items, const std::set<int>& schedules) {
    for (ImportedItem& item : *items) {
        if (item.kind == ImportedItem::Kind::Monitor && schedules.count(item.record.scheduleNo) == 0) {
            item.record.scheduled = 0;
            item.record.scheduleNo = 0;
        }
    }
}

// Works through the items once, in file order, and gives each group and monitor a new number.
// Replace mode starts numbering groups, walls and enlarge groups at 1; add mode keeps the current
// rows and starts above the highest numbers found in them. It fails only when no monitor number is
// left, and out may then hold a part of the tables that must not be used.
bool BuildImportTables(const std::vector<ImportedItem>& items, bool add, std::string_view currentPanels,
                       std::string_view currentGroups, ImportTables* out, ImportError* error) {
    *out = ImportTables();
    std::vector<int> monitorNumbers;
    int lastGroup = 0;
    int nextGroup = 1;
    int nextMulti = 1;
    int nextEnlarge = 1;
    // The site's root record, whose bezel widths every mode keeps.
    int siteLastGroup = 0;
    const tagTOLVEX_GROUP_DATA siteRoot = ReadSiteRoot(currentGroups, &siteLastGroup);
    // Replace mode without a Root line or an older-layout wall: the store's default root, written out only to
    // keep the site's bezel widths.
    tagTOLVEX_GROUP_DATA root = PlainRoot(siteRoot, 0, 2, 2);
    bool rootGiven = !HasDefaultBezels(siteRoot);
    std::vector<std::string> keptGroupRows;

    if (add) {
        int highestGroup = 0;
        int highestWall = 0;
        int highestEnlarge = 0;
        ForEachLine(currentPanels, [&](std::string_view line) {
            out->panels.append(line).append(kLineEnd);
            CsvFieldReader reader(line);
            tagTOLVEX_PANEL_DATA record;
            ParsePanelRow(reader, &record);
            monitorNumbers.push_back(record.number);
            // The groups named by monitors count as well as the group rows, so that a number still
            // in use by a monitor is not given to a new group.
            highestGroup = std::max(highestGroup, record.parentGroup);
            highestWall = std::max(highestWall, record.wallNo);
            highestEnlarge = std::max(highestEnlarge, record.enlargeNo);
        });
        bool first = true;
        ForEachLine(currentGroups, [&](std::string_view line) {
            if (first) {
                first = false; // the root record, read above
                return;
            }
            keptGroupRows.emplace_back(line);
            CsvFieldReader reader(line);
            tagTOLVEX_GROUP_DATA record;
            ParseGroupLine(reader, &record);
            highestGroup = std::max(highestGroup, record.number);
        });
        // The root record of the tree, as a plain root.
        lastGroup = siteLastGroup;
        root = PlainRoot(siteRoot, siteRoot.portrait, siteRoot.rows, siteRoot.columns);
        rootGiven = true;
        nextGroup = Following(highestGroup);
        nextMulti = Following(highestWall);
        nextEnlarge = Following(highestEnlarge);
    }

    std::vector<GroupRenumbering> table;
    std::vector<tagTOLVEX_GROUP_DATA> newGroups;
    // Finds only groups already in the table, which is why a parent's row must come before its
    // children. An unknown number gives 0, the top level, and of duplicate old numbers the first
    // one wins.
    auto newNumberOf = [&](int oldNumber) {
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [&](const GroupRenumbering& e) { return e.oldNumber == oldNumber; });
        return entry == table.end() ? 0 : entry->newNumber;
    };
    auto addGroup = [&](const tagTOLVEX_GROUP_DATA& record) {
        newGroups.push_back(record);
        lastGroup = std::max(lastGroup, record.number);
    };
    OldWallLayout wall;

    for (const ImportedItem& item : items) {
        wall.Take(item);
        if (item.kind == ImportedItem::Kind::Group) {
            int wrapper = 0;
            // In add mode a multi group from the file's top level is put into a new group of its
            // own. If the highest group in use is 4, the wrapper becomes 5 and the multi group 6
            // with parent 5. The caller learns the wrapper numbers from out.
            if (add && item.parentIsZero && StartsWith(item.name, kMultiGroup)) {
                wrapper = nextGroup;
                nextGroup = Following(nextGroup);
                table.push_back({-1, 0, wrapper, 0, 0, -1});
                addGroup(GroupRecord(wrapper, ui::LoadResString(kIdsNewGroupName), 0, item.layout));
                out->wrappers.push_back(wrapper);
            }
            GroupRenumbering entry{
                item.oldNumber, item.oldParent, nextGroup, wrapper ? wrapper : newNumberOf(item.oldParent), -1, -1};
            nextGroup = Following(nextGroup);
            std::string name = item.name;
            if (StartsWith(name, kMultiGroup)) {
                // The file's own suffix is given up, since the site may already use it: with 2 as
                // the highest wall number, "Multi Group-001" becomes "Multi Group-003". Monitors
                // below the group get the same number through the table.
                entry.multiSuffix = nextMulti;
                nextMulti = Following(nextMulti);
                name = NumberedName(kMultiGroup, entry.multiSuffix);
            } else if (StartsWith(name, kEnlargeGroup)) {
                entry.enlargeSuffix = nextEnlarge;
                nextEnlarge = Following(nextEnlarge);
                name = NumberedName(kEnlargeGroup, entry.enlargeSuffix);
            }
            table.push_back(entry);
            addGroup(GroupRecord(entry.newNumber, name, entry.newParent, item.layout));
        } else if (item.kind == ImportedItem::Kind::Root) {
            // Adding must not change the layout of the site's own root, so the file's root layout
            // goes out separately as the one for the wrappers.
            if (add) {
                out->wrapperLayoutGiven = true;
                std::copy(item.layout, item.layout + 3, out->wrapperLayout);
            } else {
                root = PlainRoot(siteRoot, item.layout[0], item.layout[1], item.layout[2]);
                rootGiven = true;
            }
        } else {
            // The list holds the numbers already taken, in add mode the current monitors' too, and
            // each new number joins it so that the next call gives another. 0 means that none is
            // left.
            const int number = NextMonitorNumber(monitorNumbers);
            if (number == 0) {
                error->textId = kIdsImportTooManyMonitors;
                error->line = item.line;
                return false;
            }
            monitorNumbers.push_back(number);
            tagTOLVEX_PANEL_DATA record = item.record;
            record.number = number;
            record.parentGroup = newNumberOf(item.record.parentGroup);
            CopyBoundedText(record.name, sizeof record.name, RenumberedName(item.name, item.record.number, number));
            if (item.fieldCount == kOldShortFields) {
                // The wall and enlarge fields the older layout lacks: not on a wall, no enlarge block.
                record.wallCell = record.wallRow = record.wallColumn = -1;
                std::fill(std::begin(record.enlargeArea), std::end(record.enlargeArea), -1);
                record.enlargeNo = -1;
                record.wallNo = -1;
            }
            // Fields 39 and 40 take the numbers of the renumbered walls where the row holds them.
            if (item.fieldCount >= 38) {
                // Looks up by new group number, so parentGroup must have been replaced before
                // this.
                record.enlargeNo = FindEnlargeSuffixOfGroup(table, record.parentGroup);
            }
            if (item.fieldCount >= 39) {
                // Outside any wall the monitor keeps -1, the number that means no wall to the video wall page.
                const int wall = FindMultiSuffixOfGroup(table, record.parentGroup);
                record.wallNo = wall != 0 ? wall : -1;
            }
            out->panels.append(FormatRow(FormatPanelRow, record)).append(kLineEnd);
        }
    }

    // The wall's size is known only after the last item, so it is applied here and takes
    // precedence over a Root line. Every new group gets the rows and columns with portrait 0; the
    // portrait flag itself goes to the root, or in add mode to the wrapper layout.
    if (wall.found) {
        int rows = 0;
        int columns = 0;
        wall.Size(&rows, &columns);
        for (tagTOLVEX_GROUP_DATA& group : newGroups) {
            group.portrait = 0;
            group.rows = rows;
            group.columns = columns;
        }
        const int portrait = wall.portrait ? 1 : 0;
        if (add) {
            out->wrapperLayoutGiven = true;
            out->wrapperLayout[0] = portrait;
            out->wrapperLayout[1] = rows;
            out->wrapperLayout[2] = columns;
        } else {
            root = PlainRoot(siteRoot, portrait, rows, columns);
            rootGiven = true;
        }
    }

    out->groups = std::to_string(lastGroup);
    if (rootGiven) {
        out->groups.append(",").append(FormatRow(FormatGroupLine, root));
    }
    out->groups.append(kLineEnd);
    for (const std::string& row : keptGroupRows) {
        out->groups.append(row).append(kLineEnd);
    }
    for (const tagTOLVEX_GROUP_DATA& group : newGroups) {
        out->groups.append(FormatRow(FormatGroupLine, group)).append(kLineEnd);
    }
    return true;
}
