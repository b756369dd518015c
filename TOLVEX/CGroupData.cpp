#include "TOLVEX/CGroupData.h"

#include <new>

#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/TableFile.h"

namespace {
constexpr const char* kUnknownFile = "Group file is unknown.";
constexpr const char* kNoMemory = "Cannot allocate the memory(group data).";
} // namespace

CGroupData::CGroupData() {
    Clear();
}

void CGroupData::Clear() {
    path_.clear();
    records_.clear();
    lastNumber_ = 0;
    InitGroupRecord(&root_);
}

bool CGroupData::Load(const std::string& path) {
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
        if (lines.empty()) {
            return true;
        }
        CsvFieldReader first(lines.front());
        lastNumber_ = first.ReadInt();
        ParseGroupLine(first, &root_);
        records_.reserve(records_.size() + lines.size() - 1);
        for (size_t i = 1; i < lines.size(); ++i) {
            auto record = std::make_unique<tagTOLVEX_GROUP_DATA>();
            CsvFieldReader reader(lines[i]);
            ParseGroupLine(reader, record.get());
            records_.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        app.SetErrorText(kNoMemory);
        return false;
    }
    return true;
}

bool CGroupData::Save(const std::string& path) {
    CTOLVEXApp& app = GetTOLVEXApp();
    if (path.empty()) {
        app.SetErrorText(kUnknownFile);
        return false;
    }
    path_ = path;
    std::string content;
    content.reserve((records_.size() + 1) * 48);
    AppendInt(lastNumber_, &content);
    content.push_back(',');
    FormatGroupLine(root_, &content);
    content.append("\r\n");
    for (const auto& record : records_) {
        FormatGroupLine(*record, &content);
        content.append("\r\n");
    }
    std::string error;
    if (!WriteTableFile(path, content, &error)) {
        app.SetErrorText(error);
        return false;
    }
    return true;
}

void CGroupData::Insert(int index, tagTOLVEX_GROUP_DATA* record) {
    auto copy = std::make_unique<tagTOLVEX_GROUP_DATA>();
    InitGroupRecord(copy.get());
    CopyGroupRecord(copy.get(), *record, false);
    // A file can hold any last number; the next one wraps like a 32-bit counter instead of overflowing.
    const int next = static_cast<int>(static_cast<unsigned>(lastNumber_) + 1u);
    copy->number = next;
    const size_t at = index < 0 ? records_.size() : static_cast<size_t>(index);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
    lastNumber_ = next;
    record->number = next;
}

void CGroupData::Erase(int index) {
    records_.erase(records_.begin() + index);
}

int CGroupData::Find(int number) const {
    for (int i = 0; i < Count(); ++i) {
        if (At(i).number == number) {
            return i;
        }
    }
    return -1;
}

int CGroupData::ChildOf(int index) const {
    const int parent = index < 0 ? 0 : At(index).number;
    for (int i = 0; i < Count(); ++i) {
        if (At(i).parentGroup == parent) {
            return i;
        }
    }
    return -1;
}

int CGroupData::ParentOf(int index) const {
    const int parent = At(index).parentGroup;
    return parent == 0 ? -1 : Find(parent);
}

int CGroupData::NextSiblingOf(int index) const {
    const int parent = At(index).parentGroup;
    for (int i = index + 1; i < Count(); ++i) {
        if (At(i).parentGroup == parent) {
            return i;
        }
    }
    return -1;
}

int CGroupData::PrevSiblingOf(int index) const {
    const int parent = At(index).parentGroup;
    for (int i = index - 1; i >= 0; --i) {
        if (At(i).parentGroup == parent) {
            return i;
        }
    }
    return -1;
}
