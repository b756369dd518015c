#pragma once
// The monitor table behind a panel handle: its records in table order and the path it was read from or saved to.

#include <string>
#include <vector>

#include "TOLVEX/TOLVEX.h"

class CPanelData {
public:
    CPanelData() = default;
    virtual ~CPanelData() = default;

    // Empties the path and deletes every record.
    void Clear();

    // Reads Panels.csv rows from path. Fails without a text when no file exists there; other failures set the
    // last-error text.
    bool Load(const std::string& path);
    // Writes every record as one row to path, replacing the file as a whole; failures set the last-error text.
    bool Save(const std::string& path);

    int Count() const { return static_cast<int>(records_.size()); }
    bool IsIndex(int index) const { return index >= 0 && index < Count(); }
    const tagTOLVEX_PANEL_DATA& At(int index) const { return records_[static_cast<size_t>(index)]; }
    tagTOLVEX_PANEL_DATA& At(int index) { return records_[static_cast<size_t>(index)]; }

    // Inserts a copy of record at index 0..count (negative: at the end). Throws std::bad_alloc, table unchanged.
    void Insert(int index, const tagTOLVEX_PANEL_DATA& record);
    void Erase(int index);
    void EraseAll() { records_.clear(); }
    int Find(int number) const;

    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

private:
    std::vector<tagTOLVEX_PANEL_DATA> records_; // owned copies in table order
    std::string path_;
};
