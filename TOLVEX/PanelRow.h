#pragma once
// The monitor row: the 41 comma-separated fields of one Panels.csv line, and the record copy.

#include <string>
#include <string_view>

#include "TOLVEX/TOLVEX.h"

class CsvFieldReader;
class CsvRowWriter;

// Copies every field but the fill bytes; texts are cut to their width less one byte and NUL-terminated.
void CopyPanelRecord(tagTOLVEX_PANEL_DATA* dest, const tagTOLVEX_PANEL_DATA& src);

// Writes the 41 fields of record to row (no line end).
void FormatPanelRow(const tagTOLVEX_PANEL_DATA& record, CsvRowWriter& row);

// Reads the 41 fields from reader into record (every field first cleared); fields the row lacks read as 0, empty
// or false, except wallNo, which is -1 when the row ends before it.
void ParsePanelRow(CsvFieldReader& reader, tagTOLVEX_PANEL_DATA* record);
