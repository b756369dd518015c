/*
 * Turns a video wall file into the text of the two store tables, and writes such a file from a
 * tree. ReadVideoWallContent drives one WallFileReader: the header settles which form the file
 * has, the older form's second line and the rows then update the page layout and gather group and
 * monitor records, and the tables are formatted last, once no line has been refused. A refusal
 * travels back as an ImportError, which WallFileErrorText turns into a message.
 * StoreVideoWallTables is a separate step, so a refused file leaves the store untouched.
 */
#include "Stellwarden/layout/WallFile.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/PanelRow.h"
#include "TOLVEX/StoredText.h"
#include "ui/strings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kMonitorFields = 41;  // a Panels.csv row: fields 2 to 42 of a "Monitor" line
constexpr int kGroupLayoutAt = 42;  // fields 43 to 51 of a "Group" line: portrait, rows, columns, six bezels
constexpr int kGroupLeadFields = 4; // kind, number, parentGroup, name
constexpr int kLayoutFields = 9;
// Positions, counted from the monitor number, of the monitor row's integers, flags and stored-text log-ins.
constexpr int kIntegerFields[] = {0,  1,  5,  6,  7,  8,  11, 12, 13, 14, 20, 21, 22, 23, 24, 25,
                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
// Position 9 here is fields[10] of the whole line, because the kind stands in front of the row.
constexpr int kFlagFields[] = {9, 10, 17};
constexpr int kLogInFields[] = {18, 19};

using Fields = std::vector<std::string>;

// The line's fields, split at the commas that no backslash escapes and unescaped, as the store reads its rows.
Fields SplitLine(std::string_view line) {
    Fields fields;
    CsvFieldReader reader(line);
    while (reader.HasField()) {
        fields.emplace_back(reader.ReadCsvField());
    }
    return fields;
}

// A decimal integer as the program writes it: an optional minus sign and digits, within int.
bool ParseWhole(std::string_view text, int* value) {
    // from_chars takes no leading blank or plus sign, and the comparison with end refuses trailing
    // text: "12a" stores 12 in value and still returns false. Callers must therefore not use value
    // after a false.
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, *value);
    return !text.empty() && failure == std::errc() && stop == end;
}

// Upper and lower case are equal, so "TRUE" passes; "1" and an empty field do not.
bool IsFlag(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "true" || lower == "false";
}

// The fields of the file's next line; false at the end of the file.
bool ReadLineFields(CCsvFile* file, Fields* fields) {
    std::string line;
    if (!file->ReadLine()) {
        return false;
    }
    file->GetLine(line);
    *fields = SplitLine(line);
    return true;
}

ImportError LineBroken(int line) {
    ImportError error;
    error.textId = kIdsWallFileLineBroken;
    error.line = line;
    return error;
}

ImportError FileBroken() {
    ImportError error;
    error.textId = kIdsFileBroken;
    return error;
}

// Call order matters: ReadHeader, then ReadMonitorSetting for the older form, then ReadRows, then
// BuildTables. Each step relies on what the one before left in content_, which the reader borrows
// and which must outlive it.
class WallFileReader {
public:
    WallFileReader(const WALL_PAGE_LAYOUT& page, int maxColumns, int maxRows, VideoWallFileContent* content)
        : maxColumns_(std::max(1, maxColumns)), maxRows_(std::max(1, maxRows)), content_(content) {
        // The page's own layout goes in first, so that whatever the file leaves out keeps the
        // value it had on the page.
        content_->page = page;
    }

    bool ReadHeader(CCsvFile* file, ImportError* error) {
        Fields fields;
        if (!ReadLineFields(file, &fields)) {
            *error = FileBroken();
            return false;
        }
        if (fields[0] == kOlderWallFileKey) {
            content_->olderForm = true;
        } else if (fields[0] != kMonitorListKey) {
            *error = FileBroken();
            return false;
        }
        // A header without a second field counts as version 0. Versions above kMonitorListVersion
        // pass.
        if ((fields.size() > 1 ? ParseCsvInt(fields[1]) : 0) < kMonitorListVersion) {
            error->textId = kIdsWallFileVersion;
            return false;
        }
        return true;
    }

    // The older form's second line: portrait, rows, columns and the bezels, up to the first empty field.
    bool ReadMonitorSetting(CCsvFile* file, ImportError* error) {
        Fields fields;
        if (!ReadLineFields(file, &fields) || fields[0] != "MonitorSetting") {
            *error = FileBroken();
            return false;
        }
        WALL_PAGE_LAYOUT& page = content_->page;
        // The order of the targets is the order of the fields on the line, so values[1] is the
        // rows and values[2] the columns.
        int* targets[] = {&page.portrait, &page.rows,     &page.columns,  &page.bezel[0], &page.bezel[1],
                          &page.bezel[2], &page.bezel[3], &page.bezel[4], &page.bezel[5]};
        // The numbers are collected here first and reach the page only after the whole line has
        // been parsed, so a bad field changes nothing in it.
        int values[std::size(targets)] = {};
        size_t count = 0;
        // With "MonitorSetting,1,3,,50" the loop ends at count 2: orientation and rows are taken,
        // while columns and bezels keep the page's values, the 50 included in what is passed over.
        for (; count < std::size(targets) && count + 1 < fields.size() && !fields[count + 1].empty(); ++count) {
            if (!ParseWhole(fields[count + 1], &values[count])) {
                *error = LineBroken(kSecondLine);
                return false;
            }
        }
        if (!TakeSize(count > 1 ? &values[1] : nullptr, count > 2 ? &values[2] : nullptr)) {
            *error = LineBroken(kSecondLine);
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            // Rows and columns were already stored by TakeSize, cut to the page's limits; copying
            // them here would put the uncut numbers back.
            if (i != 1 && i != 2) {
                *targets[i] = values[i];
            }
        }
        return true;
    }

    bool ReadRows(CCsvFile* file, ImportError* error) {
        const WALL_PAGE_LAYOUT& page = content_->page;
        // Sized from the page, so in the older form ReadMonitorSetting must have run before.
        // ReadAdjust checks its index against this size.
        content_->cellShifts.assign(content_->olderForm ? static_cast<size_t>(page.columns * page.rows) : 1, {0, 0});
        std::string line;
        // One line has been read before this loop in the new form and two in the older one, so
        // counting starts at 2 or 3 and error messages name the right line.
        for (int number = content_->olderForm ? kSecondLine + 1 : kSecondLine; file->ReadLine(); ++number) {
            file->GetLine(line);
            const Fields fields = SplitLine(line);
            const std::string& kind = fields[0];
            // A line of an unknown kind leaves this true and is passed over without an error.
            bool taken = true;
            if (kind == "Adjust") {
                taken = ReadAdjust(fields);
            } else if (kind == "Group") {
                taken = ReadGroup(fields);
            } else if (kind == "Monitor") {
                // ReadMonitor fills in error itself, since its range check can report more than a
                // line number; the general LineBroken below must not overwrite that.
                if (!ReadMonitor(line, fields, number, error)) {
                    return false;
                }
            } else if (kind == "Root") {
                taken = ReadRoot(fields);
            }
            if (!taken) {
                *error = LineBroken(number);
                return false;
            }
        }
        return true;
    }

    // The tables: Groups.csv begins with the highest group number and the root record, which holds the page's
    // layout as the load leaves it.
    void BuildTables() {
        // Must follow ReadRows, because a "Root" line can still change the page's size and
        // orientation up to the last line.
        tagTOLVEX_GROUP_DATA root;
        InitGroupRecord(&root);
        const WALL_PAGE_LAYOUT& page = content_->page;
        root.portrait = page.portrait;
        root.rows = page.rows;
        root.columns = page.columns;
        std::copy(std::begin(page.bezel), std::end(page.bezel), std::begin(root.bezel));
        // No line end follows the number: the root record continues the same line. With groups 3
        // and 7 the table starts with "7,", without groups with "0,".
        content_->groups = std::to_string(highestGroup_) + ",";
        AppendRow(&content_->groups, FormatGroupLine, root);
        for (const tagTOLVEX_GROUP_DATA& group : groups_) {
            AppendRow(&content_->groups, FormatGroupLine, group);
        }
        content_->panels.clear();
        for (const tagTOLVEX_PANEL_DATA& monitor : monitors_) {
            AppendRow(&content_->panels, FormatPanelRow, monitor);
        }
    }

private:
    static constexpr int kSecondLine = 2;

    template <typename Format, typename Record>
    static void AppendRow(std::string* table, Format format, const Record& r) {
        {
            // The inner scope ends the writer's life before the line end is appended, so the two
            // never work on the table at the same time.
            CsvRowWriter writer(table);
            format(r, writer);
        }
        table->append(kLineEnd);
    }

    // Rows and columns given by the file: at least 1, cut to what the page offers.
    bool TakeSize(const int* rows, const int* columns) {
        // A null pointer stands for a value the file does not give. Both numbers are tested before
        // either is stored, so a bad column count does not leave new rows behind. With a limit of
        // 5 columns, 8 becomes 5, while 0 refuses the line.
        if ((rows && *rows < 1) || (columns && *columns < 1)) {
            return false;
        }
        if (rows) {
            content_->page.rows = std::min(*rows, maxRows_);
        }
        if (columns) {
            content_->page.columns = std::min(*columns, maxColumns_);
        }
        return true;
    }

    bool ReadAdjust(const Fields& fields) {
        int values[3] = {};
        if (fields.size() < 4 || !ParseWhole(fields[1], &values[0]) || !ParseWhole(fields[2], &values[1]) ||
            !ParseWhole(fields[3], &values[2])) {
            return false;
        }
        // A cell index outside the list is dropped, yet the line still counts as read: on an older
        // 2 x 2 wall the indexes 0 to 3 are stored and 4 is ignored. In the new form the list has
        // one pair, so just index 0 is kept.
        if (values[0] >= 0 && static_cast<size_t>(values[0]) < content_->cellShifts.size()) {
            content_->cellShifts[static_cast<size_t>(values[0])] = {values[1], values[2]};
        }
        return true;
    }

    // Orientation, rows and columns, in the order WriteVideoWallContent writes them. Unlike the
    // older form's second line, no field may be missing or empty.
    bool ReadRoot(const Fields& fields) {
        int values[3] = {};
        for (size_t i = 0; i < std::size(values); ++i) {
            if (i + 1 >= fields.size() || !ParseWhole(fields[i + 1], &values[i])) {
                return false;
            }
        }
        if (!TakeSize(&values[1], &values[2])) {
            return false;
        }
        // Set after TakeSize has accepted the size, so a refused line leaves the orientation as it
        // was.
        content_->page.portrait = values[0];
        return true;
    }

    // Number, parent and name; the layout fields, each empty or missing one taken from the page.
    bool ReadGroup(const Fields& fields) {
        if (fields.size() < kGroupLeadFields) {
            return false;
        }
        tagTOLVEX_GROUP_DATA group;
        InitGroupRecord(&group);
        // The insertion stands last in the chain, so a number is remembered only after the other
        // checks have passed; a second group with the same number refuses the line.
        if (!ParseWhole(fields[1], &group.number) || !ParseWhole(fields[2], &group.parentGroup) || group.number < 1 ||
            !groupNumbers_.insert(group.number).second) {
            return false;
        }
        CopyBoundedText(group.name, sizeof group.name, fields[3]);
        // The fallback is the page as it stands at this line: a "Root" line further down does not
        // change groups already read.
        const WALL_PAGE_LAYOUT& page = content_->page;
        int layout[kLayoutFields] = {page.portrait, page.rows, page.columns};
        std::copy(std::begin(page.bezel), std::end(page.bezel), layout + 3);
        for (int i = 0; i < kLayoutFields; ++i) {
            const size_t at = static_cast<size_t>(kGroupLayoutAt + i);
            // Empty and missing fields skip the parse and keep the page's value; a field that is
            // filled but not a whole number refuses the line.
            if (at < fields.size() && !fields[at].empty() && !ParseWhole(fields[at], &layout[i])) {
                return false;
            }
        }
        group.portrait = layout[0];
        group.rows = layout[1];
        group.columns = layout[2];
        std::copy(layout + 3, layout + kLayoutFields, std::begin(group.bezel));
        highestGroup_ = std::max(highestGroup_, group.number);
        groups_.push_back(group);
        return true;
    }

    // The 41 fields after the kind are a Panels.csv row: read by the store's own row reader once every field has
    // been checked.
    bool ReadMonitor(const std::string& line, const Fields& fields, int number, ImportError* error) {
        // Without the kind, the indexes agree with the position tables at the top: row[0] is the
        // monitor number.
        const Fields row(fields.begin() + 1, fields.end());
        int value = 0;
        // Once this is false, the && in the loops below no longer evaluates row[at]. That keeps a
        // short row from being read past its end; the highest position, 40, needs the 41 fields
        // asked for here.
        bool whole = row.size() >= kMonitorFields;
        for (const int at : kIntegerFields) {
            whole = whole && ParseWhole(row[static_cast<size_t>(at)], &value);
        }
        for (const int at : kFlagFields) {
            whole = whole && IsFlag(row[static_cast<size_t>(at)]);
        }
        // Receives the decoded log-in, but just the success of the decoding counts here; the
        // record is filled from the line itself.
        std::string plain;
        for (const int at : kLogInFields) {
            whole = whole && DecodeStoredText(row[static_cast<size_t>(at)].c_str(), &plain);
        }
        if (!whole) {
            *error = LineBroken(number);
            return false;
        }
        // The row reader takes its input from a CsvFieldReader, so the raw line is read a second
        // time, and the kind has to be consumed first to bring the reader to the monitor number.
        CsvFieldReader reader(line);
        reader.ReadCsvField(); // the kind
        tagTOLVEX_PANEL_DATA record;
        ParsePanelRow(reader, &record);
        if (!CheckMonitorFieldRanges(row, record, number, error)) {
            return false;
        }
        // Monitor numbers run from 1 to kMaxMonitors and may occur once in the file.
        if (record.number < 1 || record.number > CPanelTreeCtrl::kMaxMonitors ||
            !monitorNumbers_.insert(record.number).second) {
            *error = LineBroken(number);
            return false;
        }
        monitors_.push_back(record);
        return true;
    }

    int maxColumns_;
    int maxRows_;
    VideoWallFileContent* content_;
    int highestGroup_ = 0;
    // Groups and monitors are numbered apart, so group 3 and monitor 3 can stand in the same file.
    std::set<int> groupNumbers_;
    std::set<int> monitorNumbers_;
    // Records wait here in file order, which BuildTables keeps in the tables.
    std::vector<tagTOLVEX_GROUP_DATA> groups_;
    std::vector<tagTOLVEX_PANEL_DATA> monitors_;
};

} // namespace

bool ReadVideoWallContent(CCsvFile* file, const WALL_PAGE_LAYOUT& page, int maxColumns, int maxRows,
                          VideoWallFileContent* content, ImportError* error) {
    *content = VideoWallFileContent();
    WallFileReader reader(page, maxColumns, maxRows, content);
    // The order of the operands is needed: ReadHeader sets olderForm, which decides whether the
    // next line is read as "MonitorSetting" or left to ReadRows. After a failure the content may
    // be partly filled, but its two tables are still empty.
    if (!reader.ReadHeader(file, error) || (content->olderForm && !reader.ReadMonitorSetting(file, error)) ||
        !reader.ReadRows(file, error)) {
        return false;
    }
    reader.BuildTables();
    return true;
}

bool StoreVideoWallTables(const VideoWallFileContent& content, ImportError* error) {
    const PanelTreeFiles files = GetPanelTreeFiles();
    // Held until the function returns, so reading the old tables, replacing them and deleting the
    // snapshots happen under one lock.
    StoreLock lock;
    StoreTablesBefore before;
    std::string failedPath;
    if (!ReadStoreTables(files, &before, &failedPath) ||
        !ReplaceStoreTables(files, before, content.panels, content.groups, &failedPath)) {
        error->textId = kIdsWallFileNotStored;
        error->value = failedPath;
        return false;
    }
    // The snapshots describe the tables as they were; only now that the new ones stand do they go.
    CPanelTreeCtrl::DeleteBackupFiles();
    return true;
}

// The "Root" line comes last, and ReadRoot expects its numbers in this order: a landscape wall of
// 2 rows and 3 columns gives "Root,0,2,3".
void WriteVideoWallContent(const CPanelTreeCtrl& tree, int rootPortrait, int rootRows, int rootColumns,
                           CCsvFile* file) {
    file->AppendKeyValue(kMonitorListKey, kMonitorListVersion);
    file->WriteLine();
    PanelDataArray items;
    tree.GetAllItems(&items);
    for (const PANEL_DATA* item : items) {
        WriteNodeRow(file, *item, NodeRowTexts::Escaped);
    }
    const std::string root =
        "Root," + std::to_string(rootPortrait) + "," + std::to_string(rootRows) + "," + std::to_string(rootColumns);
    file->AppendText(root.c_str());
    file->WriteLine();
}

// The order of the values passed must match the placeholders of the string resource. Refusals that
// carry no values get the loaded text unchanged.
std::string WallFileErrorText(const ImportError& error) {
    const std::string text = ui::LoadResString(error.textId);
    switch (error.textId) {
    case kIdsImportBadField:
        return FillTextPlaceholders(text, {std::to_string(error.line), error.what, error.value});
    case kIdsWallFileLineBroken:
        return FillTextPlaceholders(text, {std::to_string(error.line)});
    case kIdsWallFileNotStored:
        return FillTextPlaceholders(text, {error.value});
    default:
        return text;
    }
}
