/*
 * Converts a group record between its fixed-width struct and a 12-field row, and fills or copies
 * such records. Writing and reading walk the same list of integer pointers, so the order of those
 * columns is set in one place. Parsing starts from the defaults and overwrites only what the row
 * supplies.
 */
#include "TOLVEX/GroupRow.h"

#include <array>
#include <cstring>

#include "TOLVEX/CsvRow.h"

namespace {

// The ten integers from parentGroup to the last bezel width, in layout and row order.
constexpr int kIntegerCount = 10;
constexpr size_t kIntegersOffset = offsetof(tagTOLVEX_GROUP_DATA, parentGroup);
// The block copy below needs the ten integers to end the record back to back; a field or padding
// added there stops the build.
static_assert(sizeof(tagTOLVEX_GROUP_DATA) - kIntegersOffset == kIntegerCount * sizeof(int32_t));

template <typename Record> auto Integers(Record& r) {
    return std::array{&r.parentGroup, &r.portrait, &r.rows,     &r.columns,  &r.bezel[0],
                      &r.bezel[1],    &r.bezel[2], &r.bezel[3], &r.bezel[4], &r.bezel[5]};
}

} // namespace

void InitGroupRecord(tagTOLVEX_GROUP_DATA* record) {
    record->number = 0;
    std::memset(record->name, 0, sizeof record->name);
    record->parentGroup = 0;
    record->portrait = 0;
    record->rows = 2;
    record->columns = 2;
    for (int32_t& width : record->bezel) {
        width = 50;
    }
}

// Without withNumber, dest keeps the number it had.
void CopyGroupRecord(tagTOLVEX_GROUP_DATA* dest, const tagTOLVEX_GROUP_DATA& src, bool withNumber) {
    if (withNumber) {
        dest->number = src.number;
    }
    CopyFixedText(dest->name, src.name);
    std::memcpy(reinterpret_cast<char*>(dest) + kIntegersOffset, reinterpret_cast<const char*>(&src) + kIntegersOffset,
                kIntegerCount * sizeof(int32_t));
}

void FormatGroupLine(const tagTOLVEX_GROUP_DATA& record, CsvRowWriter& row) {
    row.Int(record.number);
    row.Text(FixedText(record.name, sizeof record.name));
    for (const int32_t* value : Integers(record)) {
        row.Int(*value);
    }
}

void ParseGroupLine(CsvFieldReader& reader, tagTOLVEX_GROUP_DATA* record) {
    InitGroupRecord(record);
    if (reader.HasField()) {
        record->number = reader.ReadInt();
    }
    if (reader.HasField()) {
        CopyBoundedText(record->name, sizeof record->name, reader.ReadCsvField());
    }
    for (int32_t* value : Integers(*record)) {
        // ReadInt would give 0 for a missing field and wipe the default: "7,Hall,0,1" leaves rows
        // and columns at 2 and the bezels at 50.
        if (!reader.HasField()) {
            break;
        }
        *value = reader.ReadInt();
    }
}
