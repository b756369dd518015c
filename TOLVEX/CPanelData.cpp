/*
 * Keeps the monitor records in a vector and moves them to and from a text file with one row for
 * each record. Load and Save leave the file access to the table file helpers and the field layout
 * to the panel row helpers. Indexes shift with Insert and Erase, so a record is found again by its
 * number.
 */
#include "TOLVEX/CPanelData.h"

#include <new>

#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/PanelRow.h"
#include "TOLVEX/TableFile.h"

namespace {
constexpr const char* kUnknownFile = "Panel file is unknown.";
} // namespace

void CPanelData::Clear() {
    path_.clear();
    records_.clear();
}

bool CPanelData::Load(const std::string& path) {
    std::string content;
    if (!ReadTableText(path, kUnknownFile, &path_, &content)) {
        return false;
    }
    try {
        // Rows are added behind the records already there, so a second Load without Clear keeps
        // both sets.
        records_.reserve(records_.size() + CountLines(content));
        ForEachLine(content, [this](std::string_view line) {
            CsvFieldReader reader(line);
            ParsePanelRow(reader, &records_.emplace_back());
        });
    } catch (const std::bad_alloc&) {
        GetTOLVEXApp().SetErrorText("Cannot allocate the memory(panel data).");
        return false;
    }
    return true;
}

bool CPanelData::Save(const std::string& path) {
    std::string content;
    content.reserve(records_.size() * 256);
    {
        CsvRowWriter row(&content);
        for (const tagTOLVEX_PANEL_DATA& record : records_) {
            FormatPanelRow(record, row);
            row.EndRow();
        }
    }
    return WriteTableText(path, kUnknownFile, &path_, content);
}

void CPanelData::Insert(int index, const tagTOLVEX_PANEL_DATA& record) {
    tagTOLVEX_PANEL_DATA copy{};
    CopyPanelRecord(&copy, record);
    const size_t at = index < 0 ? records_.size() : static_cast<size_t>(index);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), copy);
}

void CPanelData::Erase(int index) {
    // The index is not checked here: it must be one that IsIndex accepts.
    records_.erase(records_.begin() + index);
}

int CPanelData::Find(int number) const {
    // Insert does not compare numbers, so with duplicates the first one in table order is found.
    for (int i = 0; i < Count(); ++i) {
        if (At(i).number == number) {
            return i;
        }
    }
    return -1;
}
