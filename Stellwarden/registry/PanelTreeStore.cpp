// The monitor tree's side of the store: loading the items, and every add, update, move and delete written back
// to Panels.csv and Groups.csv in one locked transaction before the tree itself changes.
#include "Stellwarden/registry/CPanelTreeCtrl.h"

#include "Stellwarden/registry/CalibrationDataFiles.h"
#include "Stellwarden/registry/MonitorNumbering.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/PanelTreeItem.h"
#include "Stellwarden/registry/PanelTreeSnapshots.h"
#include "Stellwarden/registry/PanelTreeStrings.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "ui/gui_thread.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// DeleteCaretItem recognises an emptied wall group by this prefix, so names made by GroupName must
// go on starting with it.
constexpr std::string_view kMultiGroupName = "Multi Group";
constexpr std::string_view kEnlargeGroupName = "Enlarge Group";

void ShowMessage(QWidget* owner, int id) {
    ui::MessageRequest request;
    request.textId = id;
    request.type = ui::MB_OK;
    request.owner = owner;
    ui::Prompt(request);
}

int AskAbout(QWidget* owner, int id, const std::string& name, unsigned buttons) {
    ui::MessageRequest request;
    request.textId = id;
    request.text = ui::FormatResString(id, {name});
    request.type = buttons | ui::MB_ICONQUESTION;
    request.owner = owner;
    return ui::Prompt(request);
}

// The fields of a stored group record that an update gives the tree's group.
void TakeGroupRecord(PANEL_DATA* group, const tagTOLVEX_GROUP_DATA& record) {
    // The stored name may fill its array without a closing null, so its length is limited by the
    // array size.
    group->name = std::string_view(record.name, strnlen(record.name, sizeof record.name));
    group->parentGroup = record.parentGroup;
    group->portrait = record.portrait;
    group->wallRows = record.rows;
    group->wallColumns = record.columns;
    std::copy(std::begin(record.bezel), std::end(record.bezel), std::begin(group->bezel));
}

// Number 7 gives "Multi Group-007" or "Enlarge Group-007". Other types get the text for a new
// group, and the number is not used.
std::string GroupName(int type, int number) {
    if (type != CPanelTreeCtrl::kGroupTypeMulti && type != CPanelTreeCtrl::kGroupTypeEnlarge) {
        return ui::LoadResString(kIdsNewGroup);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d",
                  std::string(type == CPanelTreeCtrl::kGroupTypeEnlarge ? kEnlargeGroupName : kMultiGroupName).c_str(),
                  number);
    return name;
}

} // namespace

// ---- Loading ----

void CPanelTreeCtrl::LoadItems() {
    // Starts from the record of a blank group, so that nothing of an earlier load remains when
    // there is no groups file.
    PANEL_DATA(kPanelKindGroup).ToGroupRecord(&rootGroup_);
    if (!root_) {
        return;
    }
    const PanelTreeFiles files = GetPanelTreeFiles();
    if (TreePathExists(files.groups)) {
        if (TOLVEX_HGROUP groups = TOLVEX_OpenGroup(files.groups.c_str())) {
            TOLVEX_GetRootGroupData(groups, &rootGroup_);
            // The groups come before the monitors, because InsertMonitorItem looks up its parent
            // by number and would put a monitor under the root if its group were not there yet.
            LoadGroupTree(groups, TOLVEX_GetChildGroupNumber(groups, -1), root_);
            TOLVEX_CloseGroup(groups);
        }
    }
    if (mode_ != kModeCalibrationHistory && TreePathExists(files.panels)) {
        if (TOLVEX_HPANEL panels = TOLVEX_OpenPanel(files.panels.c_str())) {
            const int count = TOLVEX_GetPanelCount(panels);
            int inserted = 0;
            TOLVEX_PANEL_DATA record;
            // Only inserted monitors count towards kMaxMonitors; records that are skipped take no
            // place. Monitors not in use appear only in registration mode.
            for (int index = 0; index < count && inserted < kMaxMonitors; ++index) {
                if (TOLVEX_GetPanelData(panels, index, &record) && (record.inUse || mode_ == kModeRegistration) &&
                    InsertMonitorItem(&record)) {
                    ++inserted;
                }
            }
            TOLVEX_ClosePanel(panels);
        }
    }
    // Sorted once at the end, rather than after each insertion.
    SortSubtree(root_);
}

void CPanelTreeCtrl::LoadGroupTree(TOLVEX_HGROUP groups, int index, HTREEITEM parent) {
    // Each record index is visited once: a table whose parent numbers run in a circle (two groups of one number)
    // would otherwise be walked without end.
    std::vector<bool> visited(static_cast<size_t>(std::max(0, TOLVEX_GetGroupCount(groups))), false);
    // The lambda receives itself as self so that it can recurse: the loop follows the siblings and
    // the recursion goes down to the children. A negative index ends a list, and an unreadable
    // record ends it early.
    const auto load = [&](const auto& self, int first, HTREEITEM under) -> void {
        for (int i = first; i >= 0 && static_cast<size_t>(i) < visited.size() && !visited[static_cast<size_t>(i)];
             i = TOLVEX_GetNextSiblingGroupNumber(groups, i)) {
            visited[static_cast<size_t>(i)] = true;
            TOLVEX_GROUP_DATA record;
            if (!TOLVEX_GetGroupData(groups, i, &record)) {
                return;
            }
            if (HTREEITEM item = InsertGroupItem(&record, under)) {
                self(self, TOLVEX_GetChildGroupNumber(groups, i), item);
            }
        }
    };
    load(load, index, parent);
}

HTREEITEM CPanelTreeCtrl::InsertGroupItem(const tagTOLVEX_GROUP_DATA* record, HTREEITEM parent) {
    if (!record || !parent) {
        return nullptr;
    }
    // Adopt takes over the object and returns a plain pointer; the item itself only refers to it.
    PANEL_DATA* data = Adopt(std::make_unique<PANEL_DATA>(kPanelKindGroup));
    data->FromGroupRecord(record);
    HTREEITEM item = NewItem(parent, data, data->name.Str(), kImageGroup);
    parent->setExpanded(true);
    return item;
}

HTREEITEM CPanelTreeCtrl::InsertMonitorItem(const tagTOLVEX_PANEL_DATA* record) {
    if (!root_ || !record) {
        return nullptr;
    }
    PANEL_DATA* data = Adopt(std::make_unique<PANEL_DATA>(kPanelKindMonitor));
    data->FromStoreRecord(record);
    // The parent comes from the group number in the record. A monitor whose group is not in the
    // tree is shown under the root instead of being lost.
    HTREEITEM parent = FindGroupItem(data->parentGroup);
    if (!parent) {
        parent = root_;
    }
    const int image = GetItemImage(data);
    HTREEITEM item = NewItem(parent, data, MonitorLabel(data), image);
    // The initial check is derived, not stored: on the video wall page the monitors assigned to a
    // wall start checked, in the other modes none does. Callers that want another state set it
    // afterwards.
    SetCheck(item, mode_ == kModeVideoWall && data->wallAssigned);
    parent->setExpanded(true);
    return item;
}

void CPanelTreeCtrl::Reload() {
    ClearAllItems();
    // The root has to be back before LoadItems, which loads nothing without it.
    InsertRootItem();
    LoadItems();
    SelectRootItem();
}

HTREEITEM CPanelTreeCtrl::GetCaretGroup(std::string* name) {
    HTREEITEM group = GroupOf(currentItem());
    if (!IsGroupItem(group)) {
        if (name) {
            *name = ui::LoadResString(kIdsRoot);
        }
        return root_;
    }
    std::string stored;
    {
        // The name is read from the table, not from the tree. If the table can't be opened, the
        // answer is the root with an empty name; if just the record is missing, the group is
        // returned with an empty name.
        StoreTransaction groups(StoreTable::Groups, GetPanelTreeFiles().groups);
        if (!groups.IsOpen()) {
            if (name) {
                name->clear();
            }
            return root_;
        }
        TOLVEX_GROUP_DATA record;
        if (TOLVEX_FindGroupData(groups.Handle(), GetItemData(group)->number, &record) >= 0) {
            stored.assign(record.name, strnlen(record.name, sizeof record.name));
        }
    }
    if (name) {
        *name = stored;
    }
    return group;
}

// ---- Adding ----

bool CPanelTreeCtrl::AppendMonitor(PANEL_DATA* monitor, int targetGroup, bool foundName, TOLVEX_PANEL_DATA* record,
                                   bool* registryFull) {
    StoreTransaction panels(StoreTable::Panels, GetPanelTreeFiles().panels);
    if (!panels.IsOpen()) {
        return false;
    }
    // The number is chosen in the same transaction that stores the row, so no other user of the
    // store lock can take it in between.
    const int number = NextMonitorNumber(panels.Handle());
    if (registryFull) {
        *registryFull = number == 0;
    }
    if (number == 0) {
        return false; // 999 monitors, or no number free: nothing is added (registryFull tells the caller)
    }
    // Number, group and name are set in the caller's object before the store is asked, so they
    // stay there even when saving fails. The number comes first, as the name is made from it.
    monitor->number = number;
    monitor->parentGroup = targetGroup;
    monitor->name = foundName ? FoundMonitorName(number, *monitor) : MonitorNumberTag(number);
    monitor->ToStoreRecord(record);
    return TOLVEX_InsertPanelData(panels.Handle(), -1, record) && panels.Save();
}

HTREEITEM CPanelTreeCtrl::InsertAddedMonitor(const TOLVEX_PANEL_DATA& record) {
    HTREEITEM item = InsertMonitorItem(&record);
    if (item) {
        SortSubtree(item->parent());
        SelectAndShow(item);
        // InsertMonitorItem may have checked the item on the video wall page; a newly added
        // monitor starts unchecked.
        SetCheck(item, false);
    }
    return item;
}

HTREEITEM CPanelTreeCtrl::AddMonitor(bool* registryFull) {
    if (registryFull) {
        *registryFull = false;
    }
    if (!root_) {
        return nullptr;
    }
    HTREEITEM caret = currentItem();
    // The group of the current item, or the current item itself when it is a group.
    int target = GroupNumberOf(GroupOf(caret));
    // Inside a wall structure the new monitor goes to the wall's holder.
    if (HTREEITEM holder = FindWallContext(caret).holder) {
        target = GroupNumberOf(holder);
    }
    PANEL_DATA monitor(kPanelKindMonitor);
    TOLVEX_PANEL_DATA record;
    if (!AppendMonitor(&monitor, target, false, &record, registryFull)) {
        return nullptr;
    }
    return InsertAddedMonitor(record);
}

bool CPanelTreeCtrl::AddFoundMonitor(PANEL_DATA* found, bool* registryFull) {
    // The monitor search calls this from its worker thread; the tree is changed on its own thread.
    if (!ui::IsGuiThread()) {
        // The worker waits here for the result, so the pointers it passed stay valid. It must not
        // hold anything the GUI thread needs meanwhile.
        return ui::CallOnGuiThread([this, found, registryFull] { return AddFoundMonitor(found, registryFull); });
    }
    if (registryFull) {
        *registryFull = false;
    }
    if (!found || !root_) {
        return false;
    }
    TOLVEX_PANEL_DATA record;
    if (!AppendMonitor(found, GroupNumberOf(GroupOf(currentItem())), true, &record, registryFull)) {
        return false; // nothing stored: Panels.tmp keeps what the table holds
    }
    InsertAddedMonitor(record);
    // The found monitor goes into the undo snapshot as well; otherwise cancelling the video wall
    // page would remove it from the table again.
    UpdateBackupRow(true, found);
    return true;
}

HTREEITEM CPanelTreeCtrl::AddGroup(HTREEITEM at, int type, int maxDepth, int number) {
    if (!root_) {
        return nullptr;
    }
    const PANEL_DATA* atData = GetItemData(at);
    // Without data, for the root or no item at all, the parent number stays 0 and the depth is not
    // checked.
    int parentNumber = 0;
    if (atData) {
        parentNumber = atData->kind == kPanelKindGroup ? atData->number : atData->parentGroup;
        // A maxDepth below 1 is relative to the tree's own limit: with maxGroupDepth_ 5, 0 means 5
        // and -1 means 4. When at is a group, the new one goes inside it, one level further down,
        // so one level is taken off. For 0 that leaves 4, and the group is refused when the depth
        // of at's parent is 4 or more.
        int allowed = maxDepth < 1 ? maxDepth + maxGroupDepth_ : maxDepth;
        if (atData->kind == kPanelKindGroup) {
            --allowed;
        }
        if (GetItemDepth(at->parent()) >= std::max(allowed, 1)) {
            ShowMessage(this, kIdsGroupTooDeep);
            return nullptr;
        }
    }
    PANEL_DATA group(kPanelKindGroup);
    group.name = GroupName(type, number);
    group.parentGroup = parentNumber;
    TOLVEX_GROUP_DATA record;
    group.ToGroupRecord(&record);
    {
        StoreTransaction groups(StoreTable::Groups, GetPanelTreeFiles().groups);
        if (!groups.IsOpen() || !TOLVEX_InsertGroupData(groups.Handle(), -1, &record)) {
            return nullptr;
        }
        if (mode_ == kModeVideoWall) {
            BackupGroupsFile(); // the file as it was before this change
        }
        // The tree gets the group only after the save, so a refused write leaves it unchanged.
        if (!groups.Save()) {
            return nullptr;
        }
    }
    HTREEITEM parent = FindGroupItem(parentNumber);
    if (!parent) {
        parent = root_;
    }
    HTREEITEM item = InsertGroupItem(&record, parent);
    SortChildren(parent);
    SelectAndShow(item);
    SetCheck(item, false);
    return item;
}

// ---- Updating ----

bool CPanelTreeCtrl::UpdateMonitor(HTREEITEM item, PANEL_DATA* current, const tagTOLVEX_PANEL_DATA* record) {
    // Stores the record, then replaces the item by a new one made from it. This way label, image
    // and parent group all follow the record, but pointers to the old item are no longer valid
    // afterwards.
    if (!item || !current || !record || !IsMonitorItem(item)) {
        return false;
    }
    {
        StoreTransaction panels(StoreTable::Panels, GetPanelTreeFiles().panels);
        if (!panels.IsOpen()) {
            return false;
        }
        // Matters only when the number changes: going from 7 to 12 is refused if the table already
        // has a 12. An unchanged number would otherwise find the monitor itself.
        if (record->number != current->number && TOLVEX_FindPanelData(panels.Handle(), record->number, nullptr) >= 0) {
            // Ended before the message, so that the store is not kept locked while the box waits
            // for the user.
            panels.End();
            ShowMessage(this, kIdsNumberTaken);
            return false;
        }
        // Looked up by the old number, since the record may already carry a new one.
        const int index = TOLVEX_FindPanelData(panels.Handle(), current->number, nullptr);
        if (index < 0) {
            // Deleted meanwhile (by another program): reported as a failure, and the tree keeps showing what the
            // owner had, as after every other refused update.
            ShowMessage(this, kIdsMonitorMissing);
            return false;
        }
        if (!TOLVEX_SetPanelData(panels.Handle(), index, record) || !panels.Save()) {
            return false;
        }
    }
    // The new item gets its check from InsertMonitorItem's own rule, so the present state is kept
    // here and set again at the end.
    const bool checked = GetCheck(item);
    RemoveItem(item); // frees the item's PANEL_DATA: pointers to it are void from here
    // Not null here: InsertMonitorItem fails only without a root or a record, and both are
    // present.
    HTREEITEM added = InsertMonitorItem(record);
    SortChildren(added->parent());
    SelectAndShow(added);
    SetCheck(added, checked);
    return true;
}

bool CPanelTreeCtrl::UpdateGroup(HTREEITEM item, PANEL_DATA* current, const tagTOLVEX_GROUP_DATA* record, bool move) {
    if (!item || !current || !record || !IsGroupItem(item)) {
        return false;
    }
    // Compared by number, before the table is opened.
    if (record->parentGroup == current->number) {
        ShowMessage(this, kIdsParentIsSelf);
        return false;
    }
    // Up from the new parent through the parent numbers: the group must not land below itself. The walk is
    // bounded, as stored parent numbers may run in a circle.
    size_t steps = owned_.size() + 1;
    // Moving group 3 under group 8, where 8 lies in 5 and 5 in 3, visits 8, 5 and 3, and the match
    // on 3 refuses the move. A parent number without a group in the tree ends the walk.
    for (HTREEITEM p = FindGroupItem(record->parentGroup); p && steps > 0;
         p = FindGroupItem(GetItemData(p)->parentGroup), --steps) {
        if (GetItemData(p)->number == current->number) {
            ShowMessage(this, kIdsParentIsChild);
            return false;
        }
    }
    {
        StoreTransaction groups(StoreTable::Groups, GetPanelTreeFiles().groups);
        if (!groups.IsOpen()) {
            return false;
        }
        const int index = TOLVEX_FindGroupData(groups.Handle(), current->number, nullptr);
        if (index < 0) {
            groups.End();
            ShowMessage(this, kIdsGroupMissing);
            return false;
        }
        if (!TOLVEX_SetGroupData(groups.Handle(), index, record) || !groups.Save()) {
            return false;
        }
    }
    // Unlike a monitor, a group keeps its item and its PANEL_DATA. When the caller works on a copy
    // of its own, both objects take the stored values.
    PANEL_DATA* own = GetItemData(item);
    TakeGroupRecord(own, *record);
    if (current != own) {
        TakeGroupRecord(current, *record);
    }
    // Without move the item keeps its place and only its label changes; a different parent number
    // in the record shows in the tree after the next load.
    if (!move) {
        SetItemLabel(item, own->name.Str());
        return true;
    }
    HTREEITEM parent = FindGroupItem(record->parentGroup);
    if (!parent) {
        parent = root_;
    }
    // The same item comes back, now under the new parent with its whole subtree.
    HTREEITEM moved = MoveItem(item, parent);
    parent->setExpanded(true);
    SortChildren(parent);
    SelectAndShow(moved);
    return true;
}

bool CPanelTreeCtrl::UpdateFromData(HTREEITEM item, const PANEL_DATA* data) {
    if (!item || !data) {
        return false;
    }
    // current is the item as the table knows it and data holds the new values, so the two may
    // differ in number. data may also be the item's own object: it is turned into a record before
    // the update can free it.
    PANEL_DATA* current = GetItemData(item);
    if (IsMonitorItem(item)) {
        TOLVEX_PANEL_DATA record;
        data->ToStoreRecord(&record);
        return UpdateMonitor(item, current, &record);
    }
    if (IsGroupItem(item)) {
        TOLVEX_GROUP_DATA record;
        data->ToGroupRecord(&record);
        return UpdateGroup(item, current, &record, false);
    }
    return false;
}

bool CPanelTreeCtrl::UpdateCaretItem(const PANEL_DATA* data) {
    return UpdateFromData(currentItem(), data);
}

bool CPanelTreeCtrl::UpdateItem(const PANEL_DATA* data) {
    // The item is found by the number in data, so this can't renumber it; UpdateCaretItem and
    // UpdateMonitorByName find the item in another way and can.
    return data && UpdateFromData(FindItemByNumber(data->number, data->kind == kPanelKindGroup), data);
}

bool CPanelTreeCtrl::UpdateMonitorByName(PANEL_DATA* data, const char* name) {
    return UpdateFromData(FindMonitorByName(name), data);
}

int CPanelTreeCtrl::StoreMonitors(PanelDataArray* monitors) {
    if (!monitors) {
        return 0;
    }
    int stored = 0;
    // The array may hold the tree's own objects. Each successful update frees the one of its item,
    // so such pointers must not be used after the call. Monitors without an item are skipped and
    // not counted.
    for (PANEL_DATA* monitor : *monitors) {
        HTREEITEM item = FindItemByNumber(monitor->number, false);
        if (!item) {
            continue;
        }
        TOLVEX_PANEL_DATA record;
        monitor->ToStoreRecord(&record); // before the update frees the object
        if (UpdateMonitor(item, GetItemData(item), &record)) {
            ++stored;
        }
    }
    return stored;
}

int CPanelTreeCtrl::ClearSchedule(int scheduleNumber) {
    PanelDataArray members;
    // Members are only collected during the walk, because storing replaces items and would change
    // the child lists being walked. The root, which has no data, is not visited.
    ForEachDescendant(root_, [&](HTREEITEM item) {
        PANEL_DATA* data = GetItemData(item);
        if (data->kind == kPanelKindMonitor && data->scheduled && data->scheduleNo == scheduleNumber) {
            data->scheduled = 0;
            data->scheduleNo = 0;
            members.push_back(data);
        }
    });
    return StoreMonitors(&members);
}

bool CPanelTreeCtrl::StoreRootRecord(const tagTOLVEX_GROUP_DATA* record) {
    if (!record) {
        return false;
    }
    rootGroup_ = *record;
    StoreTransaction groups(StoreTable::Groups, GetPanelTreeFiles().groups);
    return groups.IsOpen() && TOLVEX_SetRootGroupData(groups.Handle(), record) && groups.Save();
}

bool CPanelTreeCtrl::SetRootGroupData(const tagTOLVEX_GROUP_DATA* record) {
    return StoreRootRecord(record);
}

bool CPanelTreeCtrl::StoreRootGroupData(const tagTOLVEX_GROUP_DATA* record) {
    return StoreRootRecord(record);
}

// ---- Moving ----

void CPanelTreeCtrl::MoveMonitor(HTREEITEM item, PANEL_DATA* monitor, int groupNumber, int image, bool noSnapshot) {
    // Refuses the root and items that are not in a tree, as both lack a parent to move from.
    if (!item || !monitor || !item->parent()) {
        return;
    }
    // The snapshot has to come before the write, or it would already contain the move. A caller
    // passing noSnapshot takes care of it itself.
    if (mode_ == kModeVideoWall && !noSnapshot) {
        BackupPanelsFile();
    }
    {
        StoreTransaction panels(StoreTable::Panels, GetPanelTreeFiles().panels);
        if (!panels.IsOpen()) {
            return;
        }
        TOLVEX_PANEL_DATA record;
        monitor->ToStoreRecord(&record);
        record.parentGroup = groupNumber;
        const int index = TOLVEX_FindPanelData(panels.Handle(), monitor->number, nullptr);
        // Only a failed write stops the move. A monitor with no row in the table is still moved in
        // the tree.
        if (index >= 0 && (!TOLVEX_SetPanelData(panels.Handle(), index, &record) || !panels.Save())) {
            return;
        }
    }
    const bool checked = GetCheck(item);
    HTREEITEM oldParent = item->parent();
    // removeChild detaches the item without deleting it, so item and PANEL_DATA live on and
    // pointers to them stay valid, unlike after UpdateMonitor.
    oldParent->removeChild(item);
    // The old ancestors are judged again now that the monitor is out; the SetCheck at the end
    // carries its state to the new ones.
    ReevaluateAncestors(oldParent);
    HTREEITEM parent = FindGroupItem(groupNumber);
    if (!parent) {
        parent = root_;
    }
    parent->addChild(item);
    SetItemLabel(item, GetItemData(item)->name.Str());
    SetItemImage(item, image);
    SortChildren(parent);
    SelectAndShow(item);
    SetCheck(item, checked);
}

HTREEITEM CPanelTreeCtrl::MoveItem(HTREEITEM item, HTREEITEM newParent) {
    if (!item || !item->parent()) {
        return item;
    }
    if (!newParent) {
        newParent = root_;
    }
    // Stores nothing itself: UpdateGroup has written the record by now. A refused move returns the
    // item unmoved.
    if (newParent == item || IsBelow(newParent, item)) {
        return item; // never below itself
    }
    HTREEITEM oldParent = item->parent();
    oldParent->removeChild(item);
    newParent->addChild(item);
    // Labels become the bare names, images the plain group and monitor images; check states stay.
    const auto relabel = [this](HTREEITEM each) {
        const PANEL_DATA* data = GetItemData(each);
        SetItemLabel(each, data->name.Str());
        SetItemImage(each, data->kind == kPanelKindGroup ? kImageGroup : kImageMonitor);
        // The expanded state belongs to the view and is lost while the item is out of the tree, so
        // it is set again for items with children.
        if (each->childCount() > 0) {
            each->setExpanded(true);
        }
    };
    // ForEachDescendant leaves out the item it starts from, so that one is relabelled separately.
    relabel(item);
    ForEachDescendant(item, relabel);
    newParent->setExpanded(true);
    ReevaluateAncestors(oldParent);
    ReevaluateAncestors(newParent);
    return item;
}

// ---- Deleting ----

void CPanelTreeCtrl::DeleteCaretItem(bool askCalibration) {
    HTREEITEM caret = currentItem();
    const PANEL_DATA* data = GetItemData(caret);
    if (!data) {
        return;
    }
    // Copied, because the deletion below frees the data.
    const std::string name = data->name.Str();
    if (data->kind == kPanelKindGroup) {
        if (AskAbout(this, kIdsDeleteGroup, name, ui::MB_OKCANCEL) != ui::IDOK) {
            return;
        }
        if (askCalibration && AskAbout(this, kIdsDeleteGroupCalib, name, ui::MB_YESNO) == ui::IDYES) {
            // A member rather than a parameter: DeleteMonitorItem reads it for each monitor that
            // DeleteSubtree reaches. It must be reset afterwards, or later deletions would remove
            // calibration files without asking.
            deleteCalibrationData_ = true;
        }
        // Fetched now, as the item is gone after the deletion.
        HTREEITEM parent = caret->parent();
        const bool deleted =
            (caret->childCount() == 0 || DeleteSubtree(caret->child(0), false)) && DeleteGroupItem(caret, false);
        // A wall group left empty by its last member group goes too.
        if (deleted && IsGroupItem(parent) && parent->childCount() == 0 &&
            GetItemData(parent)->name.View().starts_with(kMultiGroupName)) {
            // For instance, an empty "Multi Group-003" is deleted along with its last group. The
            // check states are then judged from the grandparent, since the parent no longer
            // exists.
            HTREEITEM grandParent = parent->parent();
            if (DeleteGroupItem(parent, false)) {
                parent = grandParent;
            }
        }
        deleteCalibrationData_ = false;
        ReevaluateAncestors(parent);
        // The old snapshots have to go first, because TakeSnapshot keeps one that exists. Undoing
        // then leads back to the tables after this deletion, not before it.
        DeleteBackupFiles();
        BackupPanelsFile();
        BackupGroupsFile();
        return;
    }
    HTREEITEM group = caret->parent();
    if (IsWallGroupItem(group) || (IsEnlargeGroupItem(group) && group->parent() != root_) ||
        (group != root_ && FirstEnlargeChildGroup(group))) {
        return; // wall members are removed on the video wall page
    }
    if (AskAbout(this, kIdsDeleteMonitor, name, ui::MB_OKCANCEL) != ui::IDOK) {
        return;
    }
    if (askCalibration && AskAbout(this, kIdsDeleteMonitorCalib, name, ui::MB_YESNO) == ui::IDYES) {
        deleteCalibrationData_ = true;
    }
    DeleteMonitorItem(caret, false);
    deleteCalibrationData_ = false;
    // group was read before the deletion and is still valid; the caret item is not.
    ReevaluateAncestors(group);
}

bool CPanelTreeCtrl::DeleteMonitorItem(HTREEITEM item, bool noSnapshot) {
    PANEL_DATA* data = GetItemData(item);
    if (!data || data->kind != kPanelKindMonitor) {
        return false;
    }
    // The order counts: snapshot, table, calibration files, snapshot row and the item last,
    // because data belongs to the item and is read until then.
    if (mode_ == kModeVideoWall && !noSnapshot) {
        BackupPanelsFile();
    }
    if (!DeleteStoredRecord(StoreTable::Panels, GetPanelTreeFiles().panels, data->number)) {
        return false;
    }
    // Only now that the record is gone for good: a failed deletion keeps the monitor with its calibration.
    if (deleteCalibrationData_) {
        DeleteCalibrationData(data);
    }
    // The row leaves the snapshot too, so a later undo does not bring the deleted monitor back.
    UpdateBackupRow(false, data);
    RemoveItem(item);
    return true;
}

bool CPanelTreeCtrl::DeleteGroupItem(HTREEITEM item, bool noSnapshot) {
    const PANEL_DATA* data = GetItemData(item);
    if (!data || data->kind != kPanelKindGroup) {
        return false;
    }
    if (mode_ == kModeVideoWall && !noSnapshot) {
        BackupGroupsFile();
    }
    // Deletes the group's own record only. Callers first delete the contents or move them out,
    // otherwise the table would keep rows with the number of a group that is gone.
    if (!DeleteStoredRecord(StoreTable::Groups, GetPanelTreeFiles().groups, data->number)) {
        return false;
    }
    RemoveItem(item);
    return true;
}

bool CPanelTreeCtrl::DeleteSubtree(HTREEITEM first, bool noSnapshot) {
    bool isFirst = true;
    for (HTREEITEM item = first; item;) {
        HTREEITEM parent = item->parent();
        if (!parent) {
            return false; // never the root
        }
        // Read before the item is freed; past the last child Qt returns null, which ends the loop.
        // With children A, B, C and first B, the loop deletes B and C and leaves A.
        HTREEITEM next = parent->child(parent->indexOfChild(item) + 1);
        // Contents before the group itself, at every level, so a stop halfway leaves no stored
        // child without its group.
        if (item->childCount() > 0 && !DeleteSubtree(item->child(0), false)) {
            return false;
        }
        // noSnapshot holds just for the first item, and only if that is a monitor. Repeated
        // snapshot calls cost little, since an existing snapshot is kept.
        const bool deleted =
            IsGroupItem(item) ? DeleteGroupItem(item, false) : DeleteMonitorItem(item, isFirst && noSnapshot);
        if (!deleted) {
            return false; // the store refused: stop rather than ask it again for every item
        }
        isFirst = false;
        item = next;
    }
    return true;
}

bool CPanelTreeCtrl::DeleteGroupTree(HTREEITEM group, bool noSnapshot) {
    if (!IsGroupItem(group)) {
        return false;
    }
    // If part of the contents can't be deleted, the group stays with what is left in it.
    if (group->childCount() > 0 && !DeleteSubtree(group->child(0), noSnapshot)) {
        return false;
    }
    return DeleteGroupItem(group, noSnapshot);
}

bool CPanelTreeCtrl::DeleteItem(HTREEITEM item, bool isGroup) {
    if (!isGroup) {
        // The kind is checked on both paths, so an item that does not match isGroup gives false
        // and is not deleted.
        return DeleteMonitorItem(item, true);
    }
    if (!IsGroupItem(item)) {
        return false;
    }
    if (item->childCount() > 0 && !DeleteSubtree(item->child(0), true)) {
        return false;
    }
    return DeleteGroupItem(item, false);
}

void CPanelTreeCtrl::DeleteCaretGroupMonitors() {
    HTREEITEM group = GroupOf(currentItem());
    std::vector<HTREEITEM> monitors;
    // Collected first, since each deletion shifts the child indexes. Only monitors directly in the
    // group are taken, not those of its subgroups.
    for (int i = 0; group && i < group->childCount(); ++i) {
        if (IsMonitorItem(group->child(i))) {
            monitors.push_back(group->child(i));
        }
    }
    for (HTREEITEM monitor : monitors) {
        if (!DeleteMonitorItem(monitor, false)) {
            return;
        }
    }
}

void CPanelTreeCtrl::DeleteCalibrationData(const PANEL_DATA* monitor) {
    DeleteCalibrationFiles(GetCalibrationDataFolderPath(), monitor);
}

// ---- Video wall membership ----

bool CPanelTreeCtrl::ClearWallMembers(HTREEITEM first, int flags, int groupNumber) {
    // The result tells ClearWallGroups whether the group has been emptied: one child that stays,
    // be it a group or a monitor the flags don't concern, makes it false.
    bool all = true;
    for (HTREEITEM item = first; item;) {
        HTREEITEM parent = item->parent();
        // Taken before the move, which removes the item from this parent and with it the way to
        // its sibling.
        HTREEITEM next = parent ? parent->child(parent->indexOfChild(item) + 1) : nullptr;
        PANEL_DATA* data = GetItemData(item);
        if (!data || data->kind != kPanelKindMonitor) {
            all = false;
            item = next;
            continue;
        }
        // Tested before the fields change: it depends on wallAssigned, which the next step may set
        // to 0.
        const bool executed = IsExecutedEnlargeMember(*data);
        bool cleared = false;
        // This flag frees the wall cell of any assigned monitor, and the enlarge fields are reset
        // with it. kClearEnlarge alone concerns only executed enlarge members and leaves their
        // wall cell as it is.
        if ((flags & kClearWallPlace) && data->wallAssigned) {
            data->wallAssigned = 0;
            data->wallCell = data->wallRow = data->wallColumn = data->wallNo = -1;
            cleared = true;
        }
        if (cleared || ((flags & kClearEnlarge) && executed)) {
            data->enlargeState = 0;
            data->enlarged = 0;
            std::fill(std::begin(data->enlargeArea), std::end(data->enlargeArea), -1);
            data->enlargeNo = -1;
            // Set here because MoveMonitor writes the group number only into the stored record,
            // not into the item's data.
            data->parentGroup = groupNumber;
            // Called without a snapshot: one for undoing must exist before the members are
            // cleared.
            MoveMonitor(item, data, groupNumber, kImageMonitor, true);
        } else {
            all = false;
        }
        item = next;
    }
    return all;
}

void CPanelTreeCtrl::ClearWallGroups(HTREEITEM firstGroup, int flags) {
    // The groups first: members moved out land among these siblings.
    std::vector<HTREEITEM> groups;
    HTREEITEM parent = firstGroup ? firstGroup->parent() : nullptr;
    // Starts at firstGroup, so groups before it are left alone. Empty groups are not collected and
    // therefore not deleted either.
    for (int i = parent ? parent->indexOfChild(firstGroup) : 0; parent && i < parent->childCount(); ++i) {
        HTREEITEM item = parent->child(i);
        if (IsGroupItem(item) && item->childCount() > 0) {
            groups.push_back(item);
        }
    }
    for (HTREEITEM group : groups) {
        // The members move up to the group's own parent. The group is deleted only once all of
        // them have left; otherwise it stays with the rest.
        if (ClearWallMembers(group->child(0), flags, GetItemData(group)->parentGroup)) {
            DeleteGroupItem(group, true);
        }
    }
}

void CPanelTreeCtrl::ClearWallAssignments(HTREEITEM item, int flags) {
    HTREEITEM group = GroupOf(item);
    for (int i = 0; group && i < group->childCount(); ++i) {
        if (IsGroupItem(group->child(i))) {
            // ClearWallGroups goes on through the following siblings itself, so only the first
            // child group is passed and the loop ends here.
            ClearWallGroups(group->child(i), flags);
            return;
        }
    }
}

// ---- Snapshots ----

void CPanelTreeCtrl::BackupPanelsFile() {
    const PanelTreeFiles files = GetPanelTreeFiles();
    TakeSnapshot(files.panels, files.panelsBackup);
}

void CPanelTreeCtrl::BackupGroupsFile() {
    const PanelTreeFiles files = GetPanelTreeFiles();
    TakeSnapshot(files.groups, files.groupsBackup);
}

void CPanelTreeCtrl::RestoreBackupFiles() {
    const PanelTreeFiles files = GetPanelTreeFiles();
    const bool panels = RestoreSnapshot(files.panelsBackup, files.panels);
    // Both are tried whatever the first result is, so a failure with one table does not keep the
    // other from going back.
    const bool groups = RestoreSnapshot(files.groupsBackup, files.groups);
    if (panels || groups) {
        // One restored table is enough to make the tree outdated. Items are built anew, so callers
        // must fetch them again.
        Reload();
    }
}

void CPanelTreeCtrl::DeleteBackupFiles() {
    const PanelTreeFiles files = GetPanelTreeFiles();
    DeleteSnapshot(files.panelsBackup);
    DeleteSnapshot(files.groupsBackup);
}

void CPanelTreeCtrl::UpdateBackupRow(bool replace, const PANEL_DATA* monitor) {
    if (monitor) {
        // Only the panels snapshot has rows to patch this way; the one of the groups is left as
        // taken.
        PatchSnapshotRow(GetPanelTreeFiles().panelsBackup, replace, *monitor);
    }
}

void CPanelTreeCtrl::FormatBackupRow(std::string* row, const PANEL_DATA* monitor) {
    if (row && monitor) {
        FormatSnapshotRow(row, *monitor);
    }
}
