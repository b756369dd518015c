/*
 * Maps a monitor record to and from a row of 41 fields, and copies one record into another. Fields
 * are known by position alone, so FormatPanelRow and ParsePanelRow must list them in the same
 * order, which is not the struct's order. The log-in name and password go through the stored-text
 * encoding in both directions, the other texts through the CSV escaping.
 */
#include "TOLVEX/PanelRow.h"

#include <cstring>

#include "TOLVEX/CsvRow.h"
#include "TOLVEX/StoredText.h"

namespace {

// The encoder takes a NUL-terminated string, but plain may fill all N bytes without a NUL, so the
// text is first copied into a buffer one byte longer.
template <size_t N> void WriteEncoded(const char (&plain)[N], CsvRowWriter& row) {
    char text[N + 1];
    const std::string_view bounded = FixedText(plain, N);
    bounded.copy(text, bounded.size());
    text[bounded.size()] = '\0';
    std::string encoded;
    EncodeStoredText(text, &encoded);
    row.Raw(encoded); // lower-case letters only: nothing to escape
}

// Setting bit 0x20 folds upper case to lower ('T' 0x54 becomes 't' 0x74), so "TRUE" and "True"
// match; an empty field or "1" reads as false.
bool IsTrue(std::string_view field) {
    static constexpr std::string_view kTrue = "true";
    if (field.size() != kTrue.size()) {
        return false;
    }
    for (size_t i = 0; i < field.size(); ++i) {
        if ((field[i] | 0x20) != kTrue[i]) {
            return false;
        }
    }
    return true;
}

template <size_t N> void ReadText(CsvFieldReader& reader, char (&dest)[N]) {
    CopyBoundedText(dest, N, reader.ReadCsvField());
}

template <size_t N> void ReadEncoded(CsvFieldReader& reader, char (&dest)[N]) {
    // The reader returns a view that need not end in a NUL, while the decoder reads up to one,
    // hence the string copy.
    const std::string field(reader.ReadCsvField());
    std::string plain;
    DecodeStoredText(field.c_str(), &plain); // a malformed field leaves plain empty
    CopyBoundedText(dest, N, plain);
}

int ReadBool(CsvFieldReader& reader) {
    return IsTrue(reader.ReadCsvField()) ? 1 : 0;
}

} // namespace

// Texts are copied one at a time so that a source buffer without a NUL still gives a terminated
// text in dest.
void CopyPanelRecord(tagTOLVEX_PANEL_DATA* dest, const tagTOLVEX_PANEL_DATA& src) {
    dest->number = src.number;
    dest->parentGroup = src.parentGroup;
    CopyFixedText(dest->name, src.name);
    CopyFixedText(dest->text2, src.text2);
    CopyFixedText(dest->modelName, src.modelName);
    CopyFixedText(dest->serialNo, src.serialNo);
    dest->modelCode = src.modelCode;
    dest->interfaceType = src.interfaceType;
    dest->ipAddress = src.ipAddress;
    dest->dataPort = src.dataPort;
    CopyFixedText(dest->macAddress, src.macAddress);
    CopyFixedText(dest->userName, src.userName);
    CopyFixedText(dest->password, src.password);
    // The integers from comPort to adjustV lie back to back.
    constexpr size_t first = offsetof(tagTOLVEX_PANEL_DATA, comPort);
    constexpr size_t end = sizeof(tagTOLVEX_PANEL_DATA);
    // A field added to this run, or padding inside it, changes the total of 112 bytes and stops
    // the build before the block copy can take in something unplanned.
    static_assert(end - first == 28 * sizeof(int32_t));
    std::memcpy(reinterpret_cast<char*>(dest) + first, reinterpret_cast<const char*>(&src) + first, end - first);
}

void FormatPanelRow(const tagTOLVEX_PANEL_DATA& record, CsvRowWriter& row) {
    row.Int(record.number);
    row.Int(record.parentGroup);
    row.Text(FixedText(record.name, sizeof record.name));
    row.Text(FixedText(record.text2, sizeof record.text2));
    row.Text(FixedText(record.modelName, sizeof record.modelName));
    row.Int(record.modelCode);
    row.Int(record.comPort);
    row.Int(record.baudRate);
    row.Int(record.monitorId);
    row.Bool(record.inUse);
    row.Bool(record.scheduled);
    row.Int(record.scheduleNo);
    row.Int(record.interfaceType);
    // Written as a signed number because the reader saturates beyond int: 0xC0A80001 goes out as
    // -1062731775, and the cast in ParsePanelRow restores the same bits.
    row.Int(static_cast<int32_t>(record.ipAddress));
    row.Int(record.dataPort);
    row.Text(FixedText(record.macAddress, sizeof record.macAddress));
    row.Text(FixedText(record.serialNo, sizeof record.serialNo));
    row.Bool(record.monitoringTarget);
    WriteEncoded(record.userName, row);
    WriteEncoded(record.password, row);
    row.Int(record.spare752);
    row.Int(record.optionFlags);
    row.Int(record.wallAssigned);
    row.Int(record.wallCell);
    row.Int(record.wallRow);
    row.Int(record.wallColumn);
    row.Int(record.enlargeState);
    row.Int(record.enlarged);
    // Each element is a field of its own, so changing the array's length shifts every later column
    // of the row.
    for (const int32_t area : record.enlargeArea) {
        row.Int(area);
    }
    row.Int(record.enlargeNo);
    row.Int(record.wallNo);
    row.Int(record.adjustH);
    row.Int(record.adjustV);
}

// No read needs an end-of-row check of its own: past the last field the reader keeps giving 0 or
// an empty text.
void ParsePanelRow(CsvFieldReader& reader, tagTOLVEX_PANEL_DATA* record) {
    std::memset(record, 0, sizeof *record);
    record->number = reader.ReadInt();
    record->parentGroup = reader.ReadInt();
    ReadText(reader, record->name);
    ReadText(reader, record->text2);
    ReadText(reader, record->modelName);
    record->modelCode = reader.ReadInt();
    record->comPort = reader.ReadInt();
    record->baudRate = reader.ReadInt();
    record->monitorId = reader.ReadInt();
    record->inUse = ReadBool(reader);
    record->scheduled = ReadBool(reader);
    record->scheduleNo = reader.ReadInt();
    record->interfaceType = reader.ReadInt();
    record->ipAddress = static_cast<uint32_t>(reader.ReadInt());
    record->dataPort = reader.ReadInt();
    ReadText(reader, record->macAddress);
    ReadText(reader, record->serialNo);
    record->monitoringTarget = ReadBool(reader);
    ReadEncoded(reader, record->userName);
    ReadEncoded(reader, record->password);
    record->spare752 = reader.ReadInt();
    record->optionFlags = reader.ReadInt();
    record->wallAssigned = reader.ReadInt();
    record->wallCell = reader.ReadInt();
    record->wallRow = reader.ReadInt();
    record->wallColumn = reader.ReadInt();
    record->enlargeState = reader.ReadInt();
    record->enlarged = reader.ReadInt();
    for (int32_t& area : record->enlargeArea) {
        area = reader.ReadInt();
    }
    record->enlargeNo = reader.ReadInt();
    // Absence is tested first because ReadInt would turn it into 0. A row that ends with the comma
    // after enlargeNo also counts as lacking the field, since a final comma starts no new one.
    record->wallNo = reader.HasField() ? reader.ReadInt() : -1;
    record->adjustH = reader.ReadInt();
    record->adjustV = reader.ReadInt();
}
