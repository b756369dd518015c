#include "TOLVEX/PanelRow.h"

#include <cstring>

#include "Stellwarden/shell/StoredText.h"
#include "TOLVEX/CsvRow.h"

namespace {

void AppendText(std::string_view text, std::string* out) {
    EscapeCsvField(text, out);
    out->push_back(',');
}

void AppendNumber(int value, std::string* out) {
    AppendInt(value, out);
    out->push_back(',');
}

void AppendBool(int value, std::string* out) {
    out->append(value ? "true," : "false,");
}

void AppendEncoded(std::string_view plain, std::string* out) {
    std::string encoded;
    EncodeStoredText(std::string(plain).c_str(), &encoded);
    out->append(encoded);
    out->push_back(',');
}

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
    const std::string field(reader.ReadCsvField());
    std::string plain;
    DecodeStoredText(field.c_str(), &plain); // a malformed field leaves plain empty
    CopyBoundedText(dest, N, plain);
}

int ReadBool(CsvFieldReader& reader) {
    return IsTrue(reader.ReadCsvField()) ? 1 : 0;
}

} // namespace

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
    static_assert(end - first == 28 * sizeof(int32_t));
    std::memcpy(reinterpret_cast<char*>(dest) + first, reinterpret_cast<const char*>(&src) + first, end - first);
}

void FormatPanelRow(const tagTOLVEX_PANEL_DATA& record, std::string* out) {
    AppendNumber(record.number, out);
    AppendNumber(record.parentGroup, out);
    AppendText(FixedText(record.name, sizeof record.name), out);
    AppendText(FixedText(record.text2, sizeof record.text2), out);
    AppendText(FixedText(record.modelName, sizeof record.modelName), out);
    AppendNumber(record.modelCode, out);
    AppendNumber(record.comPort, out);
    AppendNumber(record.baudRate, out);
    AppendNumber(record.monitorId, out);
    AppendBool(record.inUse, out);
    AppendBool(record.scheduled, out);
    AppendNumber(record.scheduleNo, out);
    AppendNumber(record.interfaceType, out);
    AppendNumber(static_cast<int32_t>(record.ipAddress), out);
    AppendNumber(record.dataPort, out);
    AppendText(FixedText(record.macAddress, sizeof record.macAddress), out);
    AppendText(FixedText(record.serialNo, sizeof record.serialNo), out);
    AppendBool(record.monitoringTarget, out);
    AppendEncoded(FixedText(record.userName, sizeof record.userName), out);
    AppendEncoded(FixedText(record.password, sizeof record.password), out);
    AppendNumber(record.spare752, out);
    AppendNumber(record.optionFlags, out);
    AppendNumber(record.wallAssigned, out);
    AppendNumber(record.wallCell, out);
    AppendNumber(record.wallRow, out);
    AppendNumber(record.wallColumn, out);
    AppendNumber(record.enlargeState, out);
    AppendNumber(record.enlarged, out);
    for (const int32_t area : record.enlargeArea) {
        AppendNumber(area, out);
    }
    AppendNumber(record.enlargeNo, out);
    AppendNumber(record.wallNo, out);
    AppendNumber(record.adjustH, out);
    AppendInt(record.adjustV, out); // no comma after the last field
}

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
    record->wallNo = reader.HasField() ? reader.ReadInt() : -1;
    record->adjustH = reader.ReadInt();
    record->adjustV = reader.ReadInt();
}
