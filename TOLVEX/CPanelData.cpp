#include "TOLVEX/CPanelData.h"

#include <new>

#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/PanelRow.h"
#include "TOLVEX/TableFile.h"

namespace {
constexpr const char* kUnknownFile = "Panel file is unknown.";
constexpr const char* kNoMemory = "Cannot allocate the memory(panel data).";
} // namespace

void CPanelData::Clear() {
    path_.clear();
    records_.clear();
}

bool CPanelData::Load(const std::string& path) {
    CTOLVEXApp& app = GetTOLVEXApp();
    if (path.empty()) {
        app.SetErrorText(kUnknownFile);
        return false;
    }
    path_ = path;
    std::string content;
    std::string error;
    if (!ReadTableFile(path, &content, &error)) {
        if (!error.empty()) {
            app.SetErrorText(error);
        }
        return false;
    }
    try {
        const std::vector<std::string_view> lines = SplitLines(content);
        records_.reserve(records_.size() + lines.size());
        for (const std::string_view line : lines) {
            auto record = std::make_unique<tagTOLVEX_PANEL_DATA>();
            CsvFieldReader reader(line);
            ParsePanelRow(reader, record.get());
            records_.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        app.SetErrorText(kNoMemory);
        return false;
    }
    return true;
}

bool CPanelData::Save(const std::string& path) {
    CTOLVEXApp& app = GetTOLVEXApp();
    if (path.empty()) {
        app.SetErrorText(kUnknownFile);
        return false;
    }
    path_ = path;
    std::string content;
    content.reserve(records_.size() * 160);
    for (const auto& record : records_) {
        FormatPanelRow(*record, &content);
        content.append("\r\n");
    }
    std::string error;
    if (!WriteTableFile(path, content, &error)) {
        app.SetErrorText(error);
        return false;
    }
    return true;
}

void CPanelData::Insert(int index, const tagTOLVEX_PANEL_DATA& record) {
    auto copy = std::make_unique<tagTOLVEX_PANEL_DATA>();
    CopyPanelRecord(copy.get(), record);
    const size_t at = index < 0 ? records_.size() : static_cast<size_t>(index);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
}

void CPanelData::Erase(int index) {
    records_.erase(records_.begin() + index);
}

int CPanelData::Find(int number) const {
    for (int i = 0; i < Count(); ++i) {
        if (At(i).number == number) {
            return i;
        }
    }
    return -1;
}
