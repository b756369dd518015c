#pragma once
// The group table behind a group handle: its records in table order, the last assigned group number, the root
// record kept apart from the records, and the path it was read from or saved to.

#include <string>
#include <vector>

#include "TOLVEX/TOLVEX.h"

class CGroupData {
public:
    CGroupData();
    virtual ~CGroupData() = default;

    // Empties the path, deletes every record, sets the last number to 0 and the root to the defaults.
    void Clear();

    // Reads Groups.csv from path. Fails without a text when no file exists there; other failures set the
    // last-error text.
    bool Load(const std::string& path);
    // Writes line 1 (last number and root) and one row per record to path, replacing the file as a whole.
    bool Save(const std::string& path);

    int Count() const { return static_cast<int>(records_.size()); }
    bool IsIndex(int index) const { return index >= 0 && index < Count(); }
    const tagTOLVEX_GROUP_DATA& At(int index) const { return records_[static_cast<size_t>(index)]; }
    tagTOLVEX_GROUP_DATA& At(int index) { return records_[static_cast<size_t>(index)]; }

    // Inserts a new group at index 0..count (negative: at the end) with the next group number, which is also
    // written into record. Throws std::bad_alloc with the table and the last number unchanged.
    void Insert(int index, tagTOLVEX_GROUP_DATA* record);
    void Erase(int index);
    void EraseAll() { records_.clear(); }
    int Find(int number) const;

    // Hierarchy by table index; -1 for none. ChildOf(-1) is the first group directly under the root.
    int ChildOf(int index) const;
    int ParentOf(int index) const;
    int NextSiblingOf(int index) const;
    int PrevSiblingOf(int index) const;

    tagTOLVEX_GROUP_DATA& Root() { return root_; }
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

private:
    std::vector<tagTOLVEX_GROUP_DATA> records_; // owned copies in table order
    int lastNumber_ = 0;
    std::string path_;
    tagTOLVEX_GROUP_DATA root_{};
};
