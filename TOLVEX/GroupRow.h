#pragma once
// The group row: the 12 comma-separated fields of one Groups.csv record, the record defaults and the record copy.

#include <string>

#include "TOLVEX/TOLVEX.h"

class CsvFieldReader;
class CsvRowWriter;

// Number 0, empty name, parent 0, landscape, 2 x 2, every bezel 50.
void InitGroupRecord(tagTOLVEX_GROUP_DATA* record);

// Copies the name (cut to 257 bytes) and the ten integers from parentGroup on; the number only when withNumber.
void CopyGroupRecord(tagTOLVEX_GROUP_DATA* dest, const tagTOLVEX_GROUP_DATA& src, bool withNumber);

// Writes the 12 fields of record to row (no line end).
void FormatGroupLine(const tagTOLVEX_GROUP_DATA& record, CsvRowWriter& row);

// Reads a group row from reader: starts from the defaults, a field the row lacks keeps its default and a field
// that is present but empty reads as 0 or an empty name.
void ParseGroupLine(CsvFieldReader& reader, tagTOLVEX_GROUP_DATA* record);
