// The TOLVEX_ exports. Each catches everything and returns its failure value; the table work is in CPanelData
// and CGroupData, the shared state in CTOLVEXApp.

#include "TOLVEX/TOLVEX.h"

#include <new>

#include "TOLVEX/CGroupData.h"
#include "TOLVEX/CPanelData.h"
#include "TOLVEX/CTOLVEXApp.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/PanelRow.h"

namespace {

// Shared by the monitor exports that take an index; the group exports name themselves in their
// texts instead.
constexpr const char* kInvalidPanelNumber = "Invalid panel number.";

// Runs an export body with the last-error text emptied first; nothing thrown leaves the library.
template <typename Result, typename Body> Result Export(Result failure, Body&& body) noexcept {
    // The function is noexcept, so anything that got past this block would end the process. The
    // handler adds no text of its own, so a failure value can come back with an empty message.
    try {
        GetTOLVEXApp().ClearErrorText();
        return body(GetTOLVEXApp());
    } catch (...) {
        return failure;
    }
}

// Sets text and returns failure.
template <typename Result> Result Fail(CTOLVEXApp& app, const char* text, Result failure) {
    // Turning text into a std::string may itself throw; callers run inside Export, which then
    // returns the same failure value.
    app.SetErrorText(text);
    return failure;
}

// The hierarchy exports: a valid index (or -1 where the root is allowed) walks, anything else sets "<name>::Invalid
// group number.".
template <typename Walk>
int Navigate(TOLVEX_HGROUP group, int index, bool rootAllowed, const char* invalidText, Walk walk) {
    return Export(-1, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table) {
            return -1;
        }
        // After this test walk gets either a valid index or, only where rootAllowed is set, -1, so
        // a walk that does not allow the root need not handle -1.
        if (!table->IsIndex(index) && !(rootAllowed && index == -1)) {
            return Fail(app, invalidText, -1);
        }
        return walk(*table, index);
    });
}

} // namespace

extern "C" {

int TOLVEX_Initialize(void) {
    // A repeated call closes the tables still open, so handles obtained earlier stop being valid.
    // The failure value equals the normal result, so the caller cannot tell from it whether the
    // lock could be created.
    return Export(1, [](CTOLVEXApp& app) {
        app.CloseAllTables();
        app.CreateLock();
        return 1;
    });
}

int TOLVEX_Uninitialize(void) {
    // Handles still held by the caller are invalid afterwards, because the tables behind them are
    // deleted here.
    return Export(1, [](CTOLVEXApp& app) {
        app.CloseAllTables();
        app.CloseLock();
        return 1;
    });
}

// Does not run through Export, so the last-error text is not emptied first. An exception must not
// cross the C interface and there is no result to report it with, so it is dropped.
void TOLVEX_Lock(void) {
    try {
        GetTOLVEXApp().Lock();
    } catch (...) {
    }
}

// Leaves out Export for the same reason: a message set by a failed save under the lock is not
// emptied before the caller has read it.
void TOLVEX_Unlock(void) {
    try {
        GetTOLVEXApp().Unlock();
    } catch (...) {
    }
}

// Going through Export would empty the very text being asked for. The pointer leads into the
// library's own string, so the caller must copy the text before the next export clears or replaces
// it.
const char* TOLVEX_GetLastErrorMessage(void) {
    return GetTOLVEXApp().LastErrorText().c_str();
}

// The flag belongs to the whole process, not to one table; any non-zero value turns the boxes on.
void TOLVEX_ShowErrorMessage(int show) {
    GetTOLVEXApp().SetShowFlag(show != 0);
}

// ---- monitor table

TOLVEX_HPANEL TOLVEX_OpenPanel(const char* path) {
    // The result type is spelled out because a bare nullptr would be deduced as std::nullptr_t
    // instead of the handle type.
    return Export<TOLVEX_HPANEL>(nullptr, [path](CTOLVEXApp& app) -> TOLVEX_HPANEL {
        std::unique_ptr<CPanelData> table(new (std::nothrow) CPanelData);
        if (!table) {
            return Fail<TOLVEX_HPANEL>(app, "Cannot allocate the panel memory.", nullptr);
        }
        // A NULL path skips loading and opens a new table. When loading fails, the unique_ptr
        // deletes the table on return and no handle gets out.
        if (path != nullptr && !table->Load(path)) {
            return nullptr;
        }
        // The address is taken before the move, which leaves table empty; table.get() afterwards
        // would give NULL.
        CPanelData* handle = table.get();
        try {
            app.AddPanel(std::move(table));
        } catch (const std::bad_alloc&) {
            return Fail<TOLVEX_HPANEL>(app, "Cannot allocate the panel memory.", nullptr);
        }
        return handle;
    });
}

int TOLVEX_ClosePanel(TOLVEX_HPANEL panel) {
    // ClosePanel only reports false for an unknown handle, so the text is set here; the other
    // exports get theirs from IsOpenPanel.
    return Export(
        0, [panel](CTOLVEXApp& app) { return app.ClosePanel(panel) ? 1 : Fail(app, "Invalid panel handle.", 0); });
}

int TOLVEX_SavePanel(TOLVEX_HPANEL panel, const char* path) {
    return Export(0, [panel, path](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        if (!table) {
            return 0;
        }
        // NULL means the path the table already keeps, so it is an error only when there is none.
        // An empty but non-NULL path passes this test and goes to Save.
        if (path == nullptr && table->Path().empty()) {
            return Fail(app, "Invalid panel path (= NULL).", 0);
        }
        // The conditional builds a string of its own, so Save does not work on a reference to the
        // path stored in the table.
        return table->Save(path ? std::string(path) : table->Path()) ? 1 : 0;
    });
}

// Takes a file path, not a handle: the file is deleted, and no table has to be open.
int TOLVEX_DeletePanel(const char* path) {
    return Export(0, [path](CTOLVEXApp& app) { return app.DeleteFile("Delete Panel:", path) ? 1 : 0; });
}

// A result of 0 means either an empty table or an unknown handle; only the latter leaves a
// last-error text.
int TOLVEX_GetPanelCount(TOLVEX_HPANEL panel) {
    return Export(0, [panel](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        return table ? table->Count() : 0;
    });
}

int TOLVEX_InsertPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        // An unknown handle has its text set by the lookup, while a NULL record returns 0 without
        // one.
        if (!table || !record) {
            return 0;
        }
        // Only the upper end is tested: with five records 6 is refused, while 5 and negative
        // indexes go on to Insert.
        if (index > table->Count()) {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        // Caught here to give the shortage a text of its own; Export's handler would return 0
        // without one.
        try {
            table->Insert(index, *record);
        } catch (const std::bad_alloc&) {
            return Fail(app, "Cannot allocate the memory(panel data).", 0);
        }
        return 1;
    });
}

int TOLVEX_GetPanelData(TOLVEX_HPANEL panel, int index, TOLVEX_PANEL_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        if (!table || !record) {
            return 0;
        }
        if (!table->IsIndex(index)) {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        // The caller receives a copy in its own record, so later edits to it reach the table only
        // through TOLVEX_SetPanelData.
        CopyPanelRecord(record, table->At(index));
        return 1;
    });
}

int TOLVEX_SetPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        if (!table || !record) {
            return 0;
        }
        if (!table->IsIndex(index)) {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        // The number is copied too, so this call can renumber a monitor, which TOLVEX_SetGroupData
        // does not do for a group.
        CopyPanelRecord(&table->At(index), *record);
        return 1;
    });
}

int TOLVEX_DeletePanelData(TOLVEX_HPANEL panel, int index) {
    return Export(0, [=](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        if (!table) {
            return 0;
        }
        // Here -1 means the whole table, yet it is also what TOLVEX_FindPanelData returns for no
        // match, so a caller must check a search result before passing it on. Other negative
        // indexes are refused.
        if (index == -1) {
            table->EraseAll();
        } else if (table->IsIndex(index)) {
            table->Erase(index);
        } else {
            return Fail(app, kInvalidPanelNumber, 0);
        }
        return 1;
    });
}

int TOLVEX_FindPanelData(TOLVEX_HPANEL panel, int number, TOLVEX_PANEL_DATA* record) {
    return Export(-1, [=](CTOLVEXApp& app) {
        CPanelData* table = app.IsOpenPanel(panel);
        if (!table) {
            return -1;
        }
        const int index = table->Find(number);
        // record may be NULL when only the index is wanted, and it stays untouched when nothing
        // matches.
        if (index >= 0 && record) {
            CopyPanelRecord(record, table->At(index));
        }
        return index;
    });
}

// ---- group table

TOLVEX_HGROUP TOLVEX_OpenGroup(const char* path) {
    // Takes the same steps as TOLVEX_OpenPanel, including taking the handle before ownership moves
    // to the application state.
    return Export<TOLVEX_HGROUP>(nullptr, [path](CTOLVEXApp& app) -> TOLVEX_HGROUP {
        constexpr const char* kNoMemory = "TOLVEX_OpenGroup::Cannot allocate the group memory.";
        std::unique_ptr<CGroupData> table(new (std::nothrow) CGroupData);
        if (!table) {
            return Fail<TOLVEX_HGROUP>(app, kNoMemory, nullptr);
        }
        if (path != nullptr && !table->Load(path)) {
            return nullptr;
        }
        CGroupData* handle = table.get();
        try {
            app.AddGroup(std::move(table));
        } catch (const std::bad_alloc&) {
            return Fail<TOLVEX_HGROUP>(app, kNoMemory, nullptr);
        }
        return handle;
    });
}

int TOLVEX_CloseGroup(TOLVEX_HGROUP group) {
    return Export(0, [group](CTOLVEXApp& app) {
        return app.CloseGroup(group) ? 1 : Fail(app, "TOLVEX_CloseGroup::Invalid group handle.", 0);
    });
}

int TOLVEX_SaveGroup(TOLVEX_HGROUP group, const char* path) {
    return Export(0, [group, path](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table) {
            return 0;
        }
        // As with monitors, saving without a path works only for a table that already has one.
        if (path == nullptr && table->Path().empty()) {
            return Fail(app, "TOLVEX_SaveGroup::Invalid group path (= NULL).", 0);
        }
        return table->Save(path ? std::string(path) : table->Path()) ? 1 : 0;
    });
}

int TOLVEX_DeleteGroup(const char* path) {
    return Export(0, [path](CTOLVEXApp& app) { return app.DeleteFile("Delete Group:", path) ? 1 : 0; });
}

int TOLVEX_GetGroupCount(TOLVEX_HGROUP group) {
    return Export(0, [group](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        return table ? table->Count() : 0;
    });
}

// Unlike the monitor insert, no index is refused: with three groups, 4 is turned into -1 while 3
// is passed on as it is. record is not const because Insert receives the caller's own record and
// may write to it.
int TOLVEX_InsertGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table || !record) {
            return 0;
        }
        try {
            // The system always appends; an index past the end appends too.
            table->Insert(index > table->Count() ? -1 : index, record);
        } catch (const std::bad_alloc&) {
            return Fail(app, "Cannot allocate the memory(group data).", 0);
        }
        return 1;
    });
}

int TOLVEX_GetGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table || !record) {
            return 0;
        }
        if (!table->IsIndex(index)) {
            return Fail(app, "TOLVEX_GetGroupData::Invalid group number.", 0);
        }
        // The number goes along, since other groups refer to this one by it in their parentGroup.
        CopyGroupRecord(record, table->At(index), true);
        return 1;
    });
}

int TOLVEX_SetGroupData(TOLVEX_HGROUP group, int index, const TOLVEX_GROUP_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table || !record) {
            return 0;
        }
        if (!table->IsIndex(index)) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid group number.", 0);
        }
        tagTOLVEX_GROUP_DATA& target = table->At(index);
        // A group may not be its own parent. The comparison uses the number held in the table, as
        // the one in record is ignored: for group 4, parentGroup 4 is refused whatever
        // record->number says.
        if (record->parentGroup == target.number) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid parent group number.", 0);
        }
        // Keeping the stored number leaves the parentGroup links of child groups intact.
        CopyGroupRecord(&target, *record, false);
        return 1;
    });
}

int TOLVEX_DeleteGroupData(TOLVEX_HGROUP group, int index) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table) {
            return 0;
        }
        // The same rule as for monitors: -1 empties the table, so an unchecked search result must
        // not end up here.
        if (index == -1) {
            table->EraseAll();
        } else if (table->IsIndex(index)) {
            table->Erase(index);
        } else {
            return Fail(app, "TOLVEX_DeleteGroupData::Invalid group number.", 0);
        }
        return 1;
    });
}

int TOLVEX_FindGroupData(TOLVEX_HGROUP group, int number, TOLVEX_GROUP_DATA* record) {
    return Export(-1, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table) {
            return -1;
        }
        const int index = table->Find(number);
        // As in the monitor search, record is optional and is written only on a match.
        if (index >= 0 && record) {
            CopyGroupRecord(record, table->At(index), true);
        }
        return index;
    });
}

int TOLVEX_GetRootGroupData(TOLVEX_HGROUP group, TOLVEX_GROUP_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table || !record) {
            return 0;
        }
        // The root is reached through Root() and not by an index, which is why it has its own pair
        // of get and set exports.
        CopyGroupRecord(record, table->Root(), true);
        return 1;
    });
}

int TOLVEX_SetRootGroupData(TOLVEX_HGROUP group, const TOLVEX_GROUP_DATA* record) {
    return Export(0, [=](CTOLVEXApp& app) {
        CGroupData* table = app.IsOpenGroup(group);
        if (!table || !record) {
            return 0;
        }
        // The rule is the reverse of TOLVEX_SetGroupData: the root must name itself as parent. If
        // its number is 0, only a record with parentGroup 0 is accepted.
        if (record->parentGroup != table->Root().number) {
            return Fail(app, "TOLVEX_SetGroupData::Invalid parent group number.", 0);
        }
        // The root's number stays as it is, so the check above holds for the stored record after
        // the copy as well.
        CopyGroupRecord(&table->Root(), *record, false);
        return 1;
    });
}

int TOLVEX_GetChildGroupNumber(TOLVEX_HGROUP group, int index) {
    // The one walk that accepts -1, which lets a caller start at the root and go down from there.
    return Navigate(group, index, true, "TOLVEX_GetChildGroupNumber::Invalid group number.",
                    [](const CGroupData& table, int at) { return table.ChildOf(at); });
}

int TOLVEX_GetParentGroupNumber(TOLVEX_HGROUP group, int index) {
    // The root is not allowed here, so ParentOf is called with a valid index only; the two sibling
    // walks below follow the same rule.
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
