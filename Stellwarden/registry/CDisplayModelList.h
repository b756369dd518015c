// CDisplayModelList: the model table (display.ini beside the program), the display models the program can
// register through the search and calibrate, read into CDisplayModelInfo entries.
#pragma once

#include "Stellwarden/registry/CDisplayModelInfo.h"

#include <string>
#include <vector>

class CDisplayModelList {
public:
    // The most models a table may declare; a larger MODELNUM is cut to it, a negative one counts as none.
    static constexpr int kMaxModelCount = 256;

    CDisplayModelList() = default;

    // Reads the table at path: [ModelSection] MODELNUM, then [Model1] to [Model<MODELNUM>]. A missing file gives
    // an empty table. A key present with an empty value keeps the value of the model read before it. When the
    // entries cannot be made, "Not enough Memory" is shown (on the GUI thread) and the table stays empty.
    void Load(const char* path);

    // 1 with a copy of the first entry named modelName (exact, case-sensitive); else 0 with a default entry.
    int Find(const char* modelName, CDisplayModelInfo* out) const;
    bool Contains(const char* modelName) const;

    int GetCount() const { return count_; }
    const std::vector<CDisplayModelInfo>& Entries() const { return entries_; }
    const std::string& GetPath() const { return path_; }

private:
    void ReadModel(const std::string& section);

    std::string path_;
    std::vector<CDisplayModelInfo> entries_;
    int count_ = 0;
    CDisplayModelInfo scratch_; // carries values over from one model (and one load) to the next
};
