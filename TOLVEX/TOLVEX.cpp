// The TOLVEX_ exports. Each catches everything and returns its failure value; the table work is in CPanelData
// and CGroupData, the shared state in CTOLVEXApp.

#include "TOLVEX/TOLVEX.h"

#include <memory>
#include <new>
#include <type_traits>

#include "TOLVEX/CGroupData.h"
#include "TOLVEX/CPanelData.h"
#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/PanelRow.h"

namespace {

constexpr const char* kInvalidPanelNumber = "Invalid panel number.";

// Runs an export body with the last-error text emptied first; nothing thrown leaves the library.
template <typename Result, typename Body> Result Export(Result failure, Body&& body) noexcept {
    try {
        GetTOLVEXApp().ClearErrorText();
        return body(GetTOLVEXApp());
    } catch (...) {
        return failure;
    }
}

// Sets text and returns failure.
template <typename Result> Result Fail(CTOLVEXApp& app, const char* text, Result failure) {
    app.SetErrorText(text);
    return failure;
}

// Runs body(app, table) on the open table of handle (a CPanelData or a CGroupData); a failed lookup sets its text
// and returns failure.
template <typename Table, typename Result, typename Body>
Result WithTable(void* handle, Result failure, Body&& body) noexcept {
    return Export(failure, [&](CTOLVEXApp& app) -> Result {
        Table* table;
        if constexpr (std::is_same_v<Table, CPanelData>) {
            table = app.IsOpenPanel(handle);
        } else {
            table = app.IsOpenGroup(handle);
        }
        return table ? body(app, *table) : failure;
    });
}

void CopyOut(tagTOLVEX_PANEL_DATA* out, const tagTOLVEX_PANEL_DATA& record) {
    CopyPanelRecord(out, record);
}

void CopyOut(tagTOLVEX_GROUP_DATA* out, const tagTOLVEX_GROUP_DATA& record) {
    CopyGroupRecord(out, record, true);
}

// Open: a new table, loaded from path unless it is NULL; a failed load leaves no table.
template <typename Table> void* OpenTable(const char* path, const char* noMemoryText) {
    return Export<void*>(nullptr, [&](CTOLVEXApp& app) -> void* {
        std::unique_ptr<Table> table(new (std::nothrow) Table);
        if (!table) {
            return Fail<void*>(app, noMemoryText, nullptr);
        }
        if (path != nullptr && !table->Load(path)) {
            return nullptr;
        }
        Table* handle = table.get();
        try {
            app.Add(std::move(table));
        } catch (const std::bad_alloc&) {
            return Fail<void*>(app, noMemoryText, nullptr);
        }
        return handle;
    });
}

// Save: NULL means the table's own path (nullPathText when it has none).
template <typename Table> int SaveTable(void* handle, const char* path, const char* nullPathText) {
    return WithTable<Table>(handle, 0, [&](CTOLVEXApp& app, Table& table) {
        if (path == nullptr && table.Path().empty()) {
            return Fail(app, nullPathText, 0);
        }
        return table.Save(path ? std::string(path) : table.Path()) ? 1 : 0;
    });
}

template <typename Table> int CountTable(void* handle) {
    return WithTable<Table>(handle, 0, [](CTOLVEXApp&, Table& table) { return table.Records().Count(); });
}

template <typename Table, typename Record>
int GetRecord(void* handle, int index, Record* out, const char* invalidText) {
    return WithTable<Table>(handle, 0, [&](CTOLVEXApp& app, Table& table) {
        if (!out) {
            return 0;
        }
        if (!table.Records().IsIndex(index)) {
            return Fail(app, invalidText, 0);
        }
        CopyOut(out, table.Records().At(index));
        return 1;
    });
}

// Delete: -1 deletes every record, an index in the table that one.
template <typename Table> int DeleteRecord(void* handle, int index, const char* invalidText) {
    return WithTable<Table>(handle, 0, [&](CTOLVEXApp& app, Table& table) {
        if (index == -1) {
            table.Records().Clear();
        } else if (table.Records().IsIndex(index)) {
            table.Records().Erase(index);
        } else {
            return Fail(app, invalidText, 0);
        }
        return 1;
    });
}

// Find: the lowest index holding number, -1 without a text when none does.
template <typename Table, typename Record> int FindRecord(void* handle, int number, Record* out) {
    return WithTable<Table>(handle, -1, [&](CTOLVEXApp&, Table& table) {
        const int index = table.Records().Find(number);
        if (index >= 0 && out) {
            CopyOut(out, table.Records().At(index));
        }
        return index;
    });
}

// The hierarchy exports: a valid index (or -1 where the root is allowed) walks, anything else sets invalidText.
template <typename Walk>
int Navigate(TOLVEX_HGROUP group, int index, bool rootAllowed, const char* invalidText, Walk walk) {
    return WithTable<CGroupData>(group, -1, [&](CTOLVEXApp& app, CGroupData& table) {
        if (!table.Records().IsIndex(index) && !(rootAllowed && index == -1)) {
            return Fail(app, invalidText, -1);
        }
        return walk(table, index);
    });
}

} // namespace

extern "C" {

int TOLVEX_Initialize(void) {
    return Export(1, [](CTOLVEXApp& app) {
        app.CloseAllTables();
        app.CreateLock();
        return 1;
    });
}

int TOLVEX_Uninitialize(void) {
    return Export(1, [](CTOLVEXApp& app) {
        app.CloseAllTables();
        app.CloseLock();
        return 1;
    });
}

void TOLVEX_Lock(void) {
    try {
        GetTOLVEXApp().Lock();
    } catch (...) {
    }
}

void TOLVEX_Unlock(void) {
    try {
        GetTOLVEXApp().Unlock();
    } catch (...) {
    }
}

const char* TOLVEX_GetLastErrorMessage(void) {
    return GetTOLVEXApp().LastErrorText().c_str();
}

void TOLVEX_ShowErrorMessage(int show) {
    GetTOLVEXApp().SetShowFlag(show != 0);
}

// ---- monitor table

TOLVEX_HPANEL TOLVEX_OpenPanel(const char* path) {
    return OpenTable<CPanelData>(path, "Cannot allocate the panel memory.");
}

int TOLVEX_ClosePanel(TOLVEX_HPANEL panel) {
    return Export(
        0, [panel](CTOLVEXApp& app) { return app.ClosePanel(panel) ? 1 : Fail(app, "Invalid panel handle.", 0); });
}

int TOLVEX_SavePanel(TOLVEX_HPANEL panel, const char* path) {
    return SaveTable<CPanelData>(panel, path, "Invalid panel path (= NULL).");
}

int TOLVEX_DeletePanel(const char* path) {
    return Export(0, [path](CTOLVEXApp& app) { return app.DeleteFile("Delete Panel:", path) ? 1 : 0; });
}

int TOLVEX_GetPanelCount(TOLVEX_HPANEL panel) {
    return CountTable<CPanelData>(panel);
}

int TOLVEX_InsertPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record) {
    return WithTable<CPanelData>(panel, 0, [&](CTOLVEXApp& app, CPanelData& table) {
        if (!record) {
            return 0;
        }
        if (index > table.Records().Count()) {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        try {
            table.Insert(index, *record);
        } catch (const std::bad_alloc&) {
            return Fail(app, "Cannot allocate the memory(panel data).", 0);
        }
        return 1;
    });
}

int TOLVEX_GetPanelData(TOLVEX_HPANEL panel, int index, TOLVEX_PANEL_DATA* record) {
    return GetRecord<CPanelData>(panel, index, record, kInvalidPanelNumber);
}

int TOLVEX_SetPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record) {
    return WithTable<CPanelData>(panel, 0, [&](CTOLVEXApp& app, CPanelData& table) {
        if (!record) {
            return 0;
        }
        if (!table.Records().IsIndex(index)) {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        CopyPanelRecord(&table.Records().At(index), *record);
        return 1;
    });
}

int TOLVEX_DeletePanelData(TOLVEX_HPANEL panel, int index) {
    return DeleteRecord<CPanelData>(panel, index, kInvalidPanelNumber);
}

int TOLVEX_FindPanelData(TOLVEX_HPANEL panel, int number, TOLVEX_PANEL_DATA* record) {
    return FindRecord<CPanelData>(panel, number, record);
}

// ---- group table

TOLVEX_HGROUP TOLVEX_OpenGroup(const char* path) {
    return OpenTable<CGroupData>(path, "TOLVEX_OpenGroup::Cannot allocate the group memory.");
}

int TOLVEX_CloseGroup(TOLVEX_HGROUP group) {
    return Export(0, [group](CTOLVEXApp& app) {
        return app.CloseGroup(group) ? 1 : Fail(app, "TOLVEX_CloseGroup::Invalid group handle.", 0);
    });
}

int TOLVEX_SaveGroup(TOLVEX_HGROUP group, const char* path) {
    return SaveTable<CGroupData>(group, path, "TOLVEX_SaveGroup::Invalid group path (= NULL).");
}

int TOLVEX_DeleteGroup(const char* path) {
    return Export(0, [path](CTOLVEXApp& app) { return app.DeleteFile("Delete Group:", path) ? 1 : 0; });
}

int TOLVEX_GetGroupCount(TOLVEX_HGROUP group) {
    return CountTable<CGroupData>(group);
}

int TOLVEX_InsertGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record) {
    return WithTable<CGroupData>(group, 0, [&](CTOLVEXApp& app, CGroupData& table) {
        if (!record) {
            return 0;
        }
        try {
            // The system always appends; an index past the end appends too.
            table.Insert(index > table.Records().Count() ? -1 : index, record);
        } catch (const std::bad_alloc&) {
            return Fail(app, "Cannot allocate the memory(group data).", 0);
        }
        return 1;
    });
}

int TOLVEX_GetGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record) {
    return GetRecord<CGroupData>(group, index, record, "TOLVEX_GetGroupData::Invalid group number.");
}

int TOLVEX_SetGroupData(TOLVEX_HGROUP group, int index, const TOLVEX_GROUP_DATA* record) {
    return WithTable<CGroupData>(group, 0, [&](CTOLVEXApp& app, CGroupData& table) {
        if (!record) {
            return 0;
        }
        if (!table.Records().IsIndex(index)) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid group number.", 0);
        }
        tagTOLVEX_GROUP_DATA& target = table.Records().At(index);
        if (record->parentGroup == target.number) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid parent group number.", 0);
        }
        CopyGroupRecord(&target, *record, false);
        return 1;
    });
}

int TOLVEX_DeleteGroupData(TOLVEX_HGROUP group, int index) {
    return DeleteRecord<CGroupData>(group, index, "TOLVEX_DeleteGroupData::Invalid group number.");
}

int TOLVEX_FindGroupData(TOLVEX_HGROUP group, int number, TOLVEX_GROUP_DATA* record) {
    return FindRecord<CGroupData>(group, number, record);
}

int TOLVEX_GetRootGroupData(TOLVEX_HGROUP group, TOLVEX_GROUP_DATA* record) {
    return WithTable<CGroupData>(group, 0, [&](CTOLVEXApp&, CGroupData& table) {
        if (!record) {
            return 0;
        }
        CopyGroupRecord(record, table.Root(), true);
        return 1;
    });
}

int TOLVEX_SetRootGroupData(TOLVEX_HGROUP group, const TOLVEX_GROUP_DATA* record) {
    return WithTable<CGroupData>(group, 0, [&](CTOLVEXApp& app, CGroupData& table) {
        if (!record) {
            return 0;
        }
        // The root takes the record only when its parent is the root's own number.
        if (record->parentGroup != table.Root().number) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid parent group number.", 0);
        }
        CopyGroupRecord(&table.Root(), *record, false);
        return 1;
    });
}

int TOLVEX_GetChildGroupNumber(TOLVEX_HGROUP group, int index) {
    return Navigate(group, index, true, "TOLVEX_GetChildGroupNumber::Invalid group number.",
                    [](const CGroupData& table, int at) { return table.ChildOf(at); });
}

int TOLVEX_GetParentGroupNumber(TOLVEX_HGROUP group, int index) {
    return Navigate(group, index, false, "TOLVEX_GetParentGroupNumber::Invalid group number.",
                    [](const CGroupData& table, int at) { return table.ParentOf(at); });
}

int TOLVEX_GetNextSiblingGroupNumber(TOLVEX_HGROUP group, int index) {
    return Navigate(group, index, false, "TOLVEX_GetNextSiblingGroupNumber::Invalid group number.",
                    [](const CGroupData& table, int at) { return table.NextSiblingOf(at); });
}

int TOLVEX_GetPrevSiblingGroupNumber(TOLVEX_HGROUP group, int index) {
    return Navigate(group, index, false, "TOLVEX_GetPrevSiblingGroupNumber::Invalid group number.",
                    [](const CGroupData& table, int at) { return table.PrevSiblingOf(at); });
}

} // extern "C"
