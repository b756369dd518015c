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
    records_.Clear();
}

bool CPanelData::Load(const std::string& path) {
    std::string content;
    if (!ReadTableText(path, kUnknownFile, &path_, &content)) {
        return false;
    }
    try {
        records_.Reserve(CountLines(content));
        ForEachLine(content, [this](std::string_view line) {
            CsvFieldReader reader(line);
            ParsePanelRow(reader, &records_.Append());
        });
    } catch (const std::bad_alloc&) {
        GetTOLVEXApp().SetErrorText("Cannot allocate the memory(panel data).");
        return false;
    }
    return true;
}

bool CPanelData::Save(const std::string& path) {
    std::string content;
    content.reserve(static_cast<size_t>(records_.Count()) * 256);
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
    records_.Insert(index, copy);
}
