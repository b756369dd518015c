#pragma once
// The monitor table behind a panel handle: its records in table order and the path it was read from or saved to.

#include <string>

#include "TOLVEX/RecordList.h"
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

    RecordList<tagTOLVEX_PANEL_DATA>& Records() { return records_; }
    const RecordList<tagTOLVEX_PANEL_DATA>& Records() const { return records_; }

    // Inserts a copy of record at index 0..count (negative: at the end). Throws std::bad_alloc, table unchanged.
    void Insert(int index, const tagTOLVEX_PANEL_DATA& record);

    const std::string& Path() const { return path_; }

private:
    RecordList<tagTOLVEX_PANEL_DATA> records_;
    std::string path_;
};
