/*
 * Translates a monitor's place on the wall and the wall's layout into command records, without
 * sending them. BuildWallRecords fills a fixed number of slots and puts skip records where a
 * command does not apply, so a given slot has the same role for each monitor. Portrait orientation
 * exchanges the axes, which is why the bezel, shift and button code each have two variants.
 */
#include "Stellwarden/layout/WallRecords.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/layout/WallCellNumbering.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"

#include <cstring>

namespace {

constexpr int kSmallestParameter = -999;
constexpr int kLargestParameter = 9999;

// Bezel edits in the order of WALL_LAYOUT::bezel, with the command each one goes out as.
struct BEZEL_COMMAND {
    // Index into WALL_LAYOUT::bezel, not a width.
    int bezel;
    const char* landscape;
    const char* portrait;
};
// In portrait each width goes to another side: the top one is sent as left, left as bottom, bottom
// as right and right as top.
constexpr BEZEL_COMMAND kBezelCommands[] = {
    {0, "BEZH%04d", "BEZV%04d"}, {1, "BEZV%04d", "BEZH%04d"}, {2, "BZWT%04d", "BZWL%04d"},
    {3, "BZWB%04d", "BZWR%04d"}, {4, "BZWL%04d", "BZWB%04d"}, {5, "BZWR%04d", "BZWT%04d"},
};

void PutSkip(ST_MONITOR_COMMAND* record) {
    PutRecord(record, CMD_SKIP, "", nullptr);
}

// A setting record, or a skip record when the model does not take it.
void PutSetting(ST_MONITOR_COMMAND* record, const CModelCode& model, const char* format, int value) {
    // The model is asked about the complete text with its value, such as "ENLG0001", not just the
    // command name.
    const std::string text = FormatInt(format, value);
    if (model.IsCommandSupported(text.c_str(), nullptr)) {
        PutRecord(record, CMD_SET, text, nullptr);
    } else {
        PutSkip(record);
    }
}

} // namespace

bool FitsWallParameter(int value) {
    return value >= kSmallestParameter && value <= kLargestParameter;
}

void BuildWallRecords(const PANEL_DATA& monitor, const WALL_LAYOUT& layout,
                      ST_MONITOR_COMMAND (&records)[kWallRecordCount]) {
    const CModelCode model(monitor.modelName.CStr(), 0);
    const bool enlarged = monitor.enlarged == 1;
    const bool portrait = layout.portrait;
    const int* area = monitor.enlargeArea;
    std::pair<int, int> shift{0, 0};
    // A monitor without a cell, or with one beyond the list, keeps the shift (0, 0).
    if (monitor.wallCell >= 0 && monitor.wallCell < static_cast<int>(layout.cellShifts.size())) {
        shift = layout.cellShifts[static_cast<size_t>(monitor.wallCell)];
    }
    const auto [h, v] = shift;

    // Each branch below must advance this by the same number of records, seventeen in total, or
    // the array is left partly unfilled or overrun.
    ST_MONITOR_COMMAND* next = records;
    PutSetting(next++, model, "STDR%04d", portrait ? 1 : 0);
    PutSetting(next++, model, "ENLG%04d", enlarged ? 1 : 0);
    if (enlarged) {
        // The block size goes to every model: no rule names it.
        PutRecord(next++, CMD_SET, FormatInt("EMHV%04d", area[7] * 10 + area[8]), nullptr);
        // A square block names the monitor by its index in the block, other blocks by two digits
        // counted from 1: area[1] = 1 and area[2] = 0 give "EPHV0021".
        if (area[7] == area[8]) {
            PutSetting(next++, model, "EPOS%04d", area[0]);
        } else {
            PutSetting(next++, model, "EPHV%04d", (area[1] + 1) * 10 + (area[2] + 1));
        }
        // Portrait exchanges the axes and turns the sign of V: h = 5 and v = 3 go out as
        // "EPSH-003" and "EPSV0005". PositionShiftFor follows the same rule, and the two must stay
        // in step.
        PutSetting(next++, model, "EPSH%04d", portrait ? -v : h);
        PutSetting(next++, model, "EPSV%04d", portrait ? h : v);
    } else {
        // Four skips stand for the size, position and two shift records of the other branch.
        for (int i = 0; i < 4; ++i) {
            PutSkip(next++);
        }
    }
    PutSetting(next++, model, "BZCO%04d", 1);
    for (const BEZEL_COMMAND& bezel : kBezelCommands) {
        PutSetting(next++, model, portrait ? bezel.portrait : bezel.landscape, layout.bezel[bezel.bezel]);
    }
    // A block counts as one large picture, so its outer rows and columns are used in place of the
    // monitor's own cell.
    const int topRow = enlarged ? area[5] : monitor.wallRow;
    const int bottomRow = enlarged ? area[6] : monitor.wallRow;
    const int leftColumn = enlarged ? area[3] : monitor.wallColumn;
    const int rightColumn = enlarged ? area[4] : monitor.wallColumn;
    const int lastRow = WallLastRow(layout.columns, layout.rows, portrait);
    const int lastColumn = WallLastColumn(layout.columns, layout.rows, portrait);
    // 0 marks a side on the wall's outer edge, 1 a side with a neighbour. On a 3 x 3 wall a single
    // monitor in row 0, column 1 gets 0 for the top and 1 for the other three.
    PutSetting(next++, model, "BZCT%04d", topRow != 0 ? 1 : 0);
    PutSetting(next++, model, "BZCB%04d", bottomRow != lastRow ? 1 : 0);
    PutSetting(next++, model, "BZCR%04d", rightColumn != lastColumn ? 1 : 0);
    PutSetting(next++, model, "BZCL%04d", leftColumn != 0 ? 1 : 0);
}

void BuildClearRecords(bool portrait, ST_MONITOR_COMMAND (&records)[kClearRecordCount]) {
    PutRecord(&records[0], CMD_SET, "BZCO0000", nullptr);
    PutRecord(&records[1], CMD_SET, "EMAG0000", nullptr);
    PutRecord(&records[2], CMD_SET, FormatInt("STDR%04d", portrait ? 1 : 0), nullptr);
}

POSITION_SHIFT PositionShiftFor(bool portrait, bool changeH, int value) {
    if (changeH) {
        return {!portrait, value};
    }
    return portrait ? POSITION_SHIFT{true, -value} : POSITION_SHIFT{false, value};
}

POSITION_BUTTONS PositionButtonsFor(const int (&area)[9], bool portrait, int h, int v) {
    const int columns = area[7];
    const int count = columns * area[8];
    const int index = area[0];
    // Also keeps the remainders below from dividing by zero; without a valid block no button may
    // be pressed.
    if (columns <= 0 || index < 0 || index >= count) {
        return {};
    }
    // In a block of 3 columns and 2 rows, index 4 lies in the last row and in a middle column. In
    // landscape just the up button is then limited: it is off at v = 0 and on again at v = -1.
    const bool firstRow = index < columns;
    const bool lastRow = index >= count - columns;
    const bool firstColumn = index % columns == 0;
    const bool lastColumn = index % columns == columns - 1;
    POSITION_BUTTONS buttons{true, true, true, true};
    // At an outer edge of the block the picture may not move further out than where it started.
    if (portrait) {
        buttons.left = !(firstRow && h <= 0);
        buttons.right = !(lastRow && h >= 0);
        buttons.down = !(firstColumn && v <= 0);
        buttons.up = !(lastColumn && v >= 0);
    } else {
        buttons.down = !(firstRow && v <= 0);
        buttons.up = !(lastRow && v >= 0);
        buttons.right = !(firstColumn && h >= 0);
        buttons.left = !(lastColumn && h <= 0);
    }
    return buttons;
}

std::string IdIndicationLabel(const char* name) {
    // A null name is treated like one without a bracket.
    const char* end = name ? std::strchr(name, ']') : nullptr;
    if (!end) {
        return std::string();
    }
    std::string label;
    for (const char* c = name; c <= end; ++c) {
        // Unsigned, so that bytes from 0x80 up are kept and not taken for negative control codes.
        const auto byte = static_cast<unsigned char>(*c);
        if (*c != '"' && byte >= 0x20 && byte != 0x7F) {
            label += *c;
        }
    }
    return label;
}

bool BuildIdIndicationRecord(const PANEL_DATA& monitor, bool on, ST_MONITOR_COMMAND* record) {
    const CModelCode model(monitor.modelName.CStr(), 0);
    const bool text = model.IsCommandSupported("TXDP", nullptr);
    if (on && text) {
        PutRecord(record, CMD_SET, "TXDP1:\"" + IdIndicationLabel(monitor.name.CStr()) + "\",2:\"\"", nullptr);
    } else if (on) {
        // Older models show their ID with a query that wants no answer kept.
        PutRecord(record, CMD_GET_STRING, FormatInt("IDCK%04d", 0), nullptr);
    } else if (text) {
        // Switching off sends two empty texts in place of the label.
        PutRecord(record, CMD_SET, "TXDP1:\"\",2:\"\"", nullptr);
    } else {
        return false;
    }
    return true;
}
