/*
 * Holds a tree of groups as a flat list: a record names its parent by group number, and 0 stands
 * for the root. Load and Save turn the table into text lines and back, with the last assigned
 * number and the root on the first line. Insert hands out the numbers, and the hierarchy methods
 * find relatives by scanning the list, so table order is also the order of siblings.
 */
#include "TOLVEX/CGroupData.h"

#include <new>

#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/TableFile.h"

namespace {
constexpr const char* kUnknownFile = "Group file is unknown.";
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
    std::string content;
    if (!ReadTableText(path, kUnknownFile, &path_, &content)) {
        return false;
    }
    try {
        // Line 1: the last assigned number, then the root record; every further line one group.
        bool first = true;
        // Rows are added behind the records already there; call Clear first when the file is to
        // replace the table.
        records_.reserve(records_.size() + CountLines(content));
        ForEachLine(content, [&](std::string_view line) {
            CsvFieldReader reader(line);
            if (first) {
                first = false;
                // The number must be read before the root, since both come from the same reader in
                // field order.
                lastNumber_ = reader.ReadInt();
                ParseGroupLine(reader, &root_);
            } else {
                ParseGroupLine(reader, &records_.emplace_back());
            }
        });
    } catch (const std::bad_alloc&) {
        GetTOLVEXApp().SetErrorText("Cannot allocate the memory(group data).");
        return false;
    }
    return true;
}

bool CGroupData::Save(const std::string& path) {
    std::string content;
    content.reserve((records_.size() + 1) * 64);
    {
        CsvRowWriter row(&content);
        row.Int(lastNumber_);
        FormatGroupLine(root_, row);
        row.EndRow();
        for (const tagTOLVEX_GROUP_DATA& record : records_) {
            FormatGroupLine(record, row);
            row.EndRow();
        }
    }
    return WriteTableText(path, kUnknownFile, &path_, content);
}

void CGroupData::Insert(int index, tagTOLVEX_GROUP_DATA* record) {
    tagTOLVEX_GROUP_DATA copy;
    InitGroupRecord(&copy);
    CopyGroupRecord(&copy, *record, false);
    // A file can hold any last number; the next one wraps like a 32-bit counter instead of overflowing.
    const int next = static_cast<int>(static_cast<unsigned>(lastNumber_) + 1u);
    copy.number = next;
    const size_t at = index < 0 ? records_.size() : static_cast<size_t>(index);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), copy);
    // The last number and the caller's record change only after the insertion has succeeded, so a
    // failed one uses up no number.
    lastNumber_ = next;
    record->number = next;
}

void CGroupData::Erase(int index) {
    // The index must be valid. Groups below the erased one stay in the table with its number as
    // their parent, and ParentOf then gives -1 for them unless another record has that number.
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
    // With parents 0, 5, 0 in the table, the next sibling of index 0 is index 2; the record
    // between belongs to another group.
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
