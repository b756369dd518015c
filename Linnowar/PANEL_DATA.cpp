/*
 * Converts a monitor-tree item to and from the fixed-size store records, with one pair of
 * functions for monitors and one for groups. On the way out the record is zeroed and each text is
 * cut to its array by CopyToRecord. On the way in RecordText bounds each read by the array and
 * PanelText makes its own copy, so the item keeps no pointer into the record. A field added to a
 * record needs its line in both functions of the pair.
 */
#include "Linnowar/PANEL_DATA.h"

#include "TOLVEX/TOLVEX.h"

#include <algorithm>
#include <iterator>

namespace {

// Copies text into a record's text array: at most N - 1 bytes, never ending inside a UTF-8 character, and the
// rest of the array zero.
template <size_t N> void CopyToRecord(char (&dest)[N], const PanelText& text) {
    const std::string_view view = text.View();
    // With N = 4 and "ab" followed by the two-byte character C3 A9, length starts at 3; view[3] is
    // the continuation byte A9, so it drops to 2, and only "ab" is stored.
    size_t length = std::min(view.size(), N - 1);
    if (length < view.size()) {
        // The byte after the cut continues a character: drop that character's bytes before the cut as well.
        while (length > 0 && (static_cast<unsigned char>(view[length]) & 0xC0) == 0x80)
            --length;
    }
    // The zeroed array also supplies the terminator, as length is at most N - 1.
    std::memset(dest, 0, N);
    std::memcpy(dest, view.data(), length);
}

// The text of a record's array, up to its NUL but never past the array.
template <size_t N> std::string_view RecordText(const char (&src)[N]) {
    // An array filled to its last byte has no NUL; strnlen then stops at N and the view covers the
    // whole array.
    return std::string_view(src, strnlen(src, N));
}

} // namespace

void PANEL_DATA::ToStoreRecord(tagTOLVEX_PANEL_DATA* out) const {
    std::memset(out, 0, sizeof(*out));
    out->number = number;
    out->parentGroup = parentGroup;
    CopyToRecord(out->name, name);
    CopyToRecord(out->text2, text2);
    CopyToRecord(out->modelName, modelName);
    CopyToRecord(out->serialNo, serialNo);
    out->modelCode = modelCode;
    out->interfaceType = interfaceType;
    out->ipAddress = ipAddress;
    out->dataPort = dataPort;
    CopyToRecord(out->macAddress, macAddress);
    CopyToRecord(out->userName, userName);
    CopyToRecord(out->password, password);
    out->comPort = comPort;
    out->baudRate = baudRate;
    out->monitorId = monitorId;
    out->inUse = inUse;
    out->monitoringTarget = monitoringTarget;
    out->spare752 = spare752;
    out->scheduled = scheduled;
    out->scheduleNo = scheduleNo;
    out->optionFlags = optionFlags;
    out->wallAssigned = wallAssigned;
    out->wallCell = wallCell;
    out->wallNo = wallNo;
    out->wallRow = wallRow;
    out->wallColumn = wallColumn;
    out->enlargeState = enlargeState;
    out->enlarged = enlarged;
    // The length comes from the source here and in FromStoreRecord, so the record's array and the
    // item's must keep the same number of elements.
    std::copy(std::begin(enlargeArea), std::end(enlargeArea), std::begin(out->enlargeArea));
    out->enlargeNo = enlargeNo;
    out->adjustH = adjustH;
    out->adjustV = adjustV;
}

void PANEL_DATA::FromStoreRecord(const tagTOLVEX_PANEL_DATA* record) {
    // Fields are set one by one on the existing object, without the reset that FromGroupRecord
    // does: that would turn enabled, which is run-time state, back to 1.
    kind = kPanelKindMonitor;
    number = record->number;
    parentGroup = record->parentGroup;
    name = RecordText(record->name);
    text2 = RecordText(record->text2);
    modelName = RecordText(record->modelName);
    serialNo = RecordText(record->serialNo);
    modelCode = record->modelCode;
    interfaceType = record->interfaceType;
    ipAddress = record->ipAddress;
    dataPort = record->dataPort;
    macAddress = RecordText(record->macAddress);
    userName = RecordText(record->userName);
    password = RecordText(record->password);
    comPort = record->comPort;
    baudRate = record->baudRate;
    monitorId = record->monitorId;
    inUse = record->inUse;
    monitoringTarget = record->monitoringTarget;
    spare752 = record->spare752;
    scheduled = record->scheduled;
    scheduleNo = record->scheduleNo;
    optionFlags = record->optionFlags;
    wallAssigned = record->wallAssigned;
    wallCell = record->wallCell;
    wallNo = record->wallNo;
    wallRow = record->wallRow;
    wallColumn = record->wallColumn;
    enlargeState = record->enlargeState;
    enlarged = record->enlarged;
    std::copy(std::begin(record->enlargeArea), std::end(record->enlargeArea), std::begin(enlargeArea));
    enlargeNo = record->enlargeNo;
    adjustH = record->adjustH;
    adjustV = record->adjustV;
}

void PANEL_DATA::ToGroupRecord(tagTOLVEX_GROUP_DATA* out) const {
    std::memset(out, 0, sizeof(*out));
    out->number = number;
    CopyToRecord(out->name, name);
    out->parentGroup = parentGroup;
    out->portrait = portrait;
    out->rows = wallRows;
    out->columns = wallColumns;
    std::copy(std::begin(bezel), std::end(bezel), std::begin(out->bezel));
}

// The reset has to come first, as it overwrites the whole object: an item that was a monitor in
// wall cell 3 ends with wallCell -1 before the record's fields are put on top.
void PANEL_DATA::FromGroupRecord(const tagTOLVEX_GROUP_DATA* record) {
    *this = PANEL_DATA(kPanelKindGroup);
    number = record->number;
    name = RecordText(record->name);
    parentGroup = record->parentGroup;
    portrait = record->portrait;
    wallRows = record->rows;
    wallColumns = record->columns;
    std::copy(std::begin(record->bezel), std::end(record->bezel), std::begin(bezel));
}
