/*
 * Shows monitors and groups as a tree below one root item and answers questions about the caret,
 * the ticked monitors and the video walls. Items hold plain pointers to records that the tree owns
 * in owned_, and the root has no record, so a null record stands for it. The mode decides each
 * monitor's picture and whether it can be ticked, and check boxes exist in multi mode only. Caret
 * moves ask the listener first and report to it afterwards, except while notifyBlock_ is raised.
 * Attach does the first load, after which switching the check mode reloads the items.
 */
#include "Stellwarden/registry/CPanelTreeCtrl.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/PanelTreeDelegate.h"
#include "Stellwarden/registry/PanelTreeImages.h"
#include "Stellwarden/registry/PanelTreeItem.h"
#include "Stellwarden/registry/PanelTreeStrings.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <strings.h>

namespace {

// The caret's selection model: a change of the current item (and the selection with it) happens only when the
// tree allows it, so that the owner's CanChangeSelection can veto every change of the caret.
class CaretSelectionModel : public QItemSelectionModel {
public:
    CaretSelectionModel(QAbstractItemModel* model, std::function<bool()> allow, QObject* parent)
        : QItemSelectionModel(model, parent), allow_(std::move(allow)) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        // Setting the current item again asks nobody. On a refusal the base class is not called,
        // so caret and highlight both stay where they are.
        if (index != currentIndex() && !allow_()) {
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    // Clearing and deselecting pass without a question. The view may call this in addition to
    // setCurrentIndex for one move, so allow_ can be asked more than once and has to cope with
    // that.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        // Selecting anything but the current item would move the caret's highlight.
        if ((command & QItemSelectionModel::Select) && !selection.isEmpty() &&
            !(selection.size() == 1 && selection.contains(currentIndex())) && !allow_()) {
            return;
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    std::function<bool()> allow_;
};

// The first direct child of group whose data satisfies test, or nullptr.
template <typename Test> HTREEITEM FirstChildWhere(HTREEITEM group, Test&& test) {
    if (!group) {
        return nullptr;
    }
    for (int i = 0; i < group->childCount(); ++i) {
        HTREEITEM child = group->child(i);
        const PANEL_DATA* data = AsPanelItem(child)->data;
        if (data && test(child, *data)) {
            return child;
        }
    }
    return nullptr;
}

// Lets callers pass nullptr for results they do not want.
void SetOut(HTREEITEM* out, HTREEITEM value) {
    if (out) {
        *out = value;
    }
}

void SetOut(int* out, int value) {
    if (out) {
        *out = value;
    }
}

} // namespace

CPanelTreeCtrl::CPanelTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    // A label longer than the tree is wide is never cut: the column is as wide as the widest label and the tree
    // scrolls sideways, as a tree control does.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(kTreeImageSize, kTreeImageSize));
    setItemDelegate(new PanelTreeDelegate(this));
    // The view does not delete a selection model that is replaced, so the old one is deleted here,
    // after the switch, when the view no longer refers to it.
    QItemSelectionModel* previous = selectionModel();
    setSelectionModel(new CaretSelectionModel(
        model(), [this] { return AllowCaretChange(); }, this));
    delete previous;

    PANEL_DATA(kPanelKindGroup).ToGroupRecord(&rootGroup_);
    scrollTimer_.setInterval(kAutoScrollIntervalMs);
    connect(&scrollTimer_, &QTimer::timeout, this, &CPanelTreeCtrl::OnAutoScrollTimer);
    // The root item cannot be collapsed.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item == root_) {
            expandItem(item);
        }
    });
}

CPanelTreeCtrl::~CPanelTreeCtrl() {
    scrollTimer_.stop();
    // Override cursors form an application-wide stack, so one is popped only if this tree still
    // has its own pushed.
    if (overrideCursor_) {
        QApplication::restoreOverrideCursor();
    }
    delete dragImage_;
    // A dialog that listens may already be partly destroyed when its child widgets are deleted, so
    // it must not be called while the items go.
    listener_ = nullptr;
    ClearAllItems();
}

// ---- Set-up ----

void CPanelTreeCtrl::SetMode(int mode) {
    // Pictures of items already loaded do not change here; they follow the mode at the next reload
    // or UpdateMonitorImages.
    mode_ = mode;
    // The calibration history tree does not expand or collapse on a double click.
    setExpandsOnDoubleClick(mode != kModeCalibrationHistory);
}

CPanelTreeListner* CPanelTreeCtrl::SetListener(CPanelTreeListner* listener) {
    listener_ = listener;
    return listener_;
}

// Turns check boxes on or off by rebuilding the items, since NewItem and InsertRootItem decide on
// the box when they create an item. Before Attach there is nothing to rebuild and the flag alone
// is set.
void CPanelTreeCtrl::SetCheckMode(bool multi) {
    if (multi == multi_) {
        return;
    }
    if (!attached_) {
        multi_ = multi;
        return;
    }
    if (multi) {
        multi_ = true;
        Reload();
        RestoreCheckStates();
    } else {
        // Must come before multi_ is cleared, because GetCheck answers false in single mode and
        // every tick would be saved as off.
        SaveCheckStates();
        multi_ = false;
        Reload();
    }
}

// Stores the size that the video wall mode tests models against. Unlike SetCurrentSchedule it does
// not refresh the pictures; UpdateMonitorImages has to follow for loaded items.
void CPanelTreeCtrl::SetWallSize(int columns, int rows) {
    wallColumns_ = columns;
    wallRows_ = rows;
}

void CPanelTreeCtrl::SetCurrentSchedule(int scheduleNumber) {
    currentSchedule_ = scheduleNumber;
    UpdateMonitorImages();
}

void CPanelTreeCtrl::Attach() {
    if (attached_) {
        return;
    }
    attached_ = true;
    Reload();
}

// ---- Items ----

PANEL_DATA* CPanelTreeCtrl::GetItemData(HTREEITEM item) const {
    // Null for the root as well as for a null item, so callers that must tell the two apart
    // compare with root_.
    return item ? AsPanelItem(item)->data : nullptr;
}

HTREEITEM CPanelTreeCtrl::GetCaretItem() const {
    return currentItem();
}

bool CPanelTreeCtrl::GetCheck(HTREEITEM item) const {
    return multi_ && item && item->checkState(0) == Qt::Checked;
}

int CPanelTreeCtrl::GetItemImageIndex(HTREEITEM item) const {
    return item ? AsPanelItem(item)->image : -1;
}

bool CPanelTreeCtrl::IsMonitorItem(HTREEITEM item) const {
    const PANEL_DATA* data = GetItemData(item);
    return data && data->kind == kPanelKindMonitor;
}

bool CPanelTreeCtrl::IsGroupItem(HTREEITEM item) const {
    const PANEL_DATA* data = GetItemData(item);
    return data && data->kind == kPanelKindGroup;
}

// Gives the group an action on item applies to: a monitor's parent, a group or the root itself,
// and the root when there is no item.
HTREEITEM CPanelTreeCtrl::GroupOf(HTREEITEM item) const {
    if (!item) {
        return root_;
    }
    if (IsMonitorItem(item)) {
        return item->parent() ? item->parent() : root_;
    }
    return item;
}

// The root has no record and yields 0, the number that stands for the top level.
int CPanelTreeCtrl::GroupNumberOf(HTREEITEM groupItem) const {
    const PANEL_DATA* data = GetItemData(groupItem);
    return data ? data->number : 0;
}

// Strictly below: an item is not below itself, which is why RemoveItem tests for equality
// separately.
bool CPanelTreeCtrl::IsBelow(HTREEITEM item, HTREEITEM ancestor) const {
    for (HTREEITEM p = item ? item->parent() : nullptr; p; p = p->parent()) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

// Takes ownership and returns the pointer the items use. The record itself stays put when owned_
// grows, since only the unique_ptr moves.
PANEL_DATA* CPanelTreeCtrl::Adopt(std::unique_ptr<PANEL_DATA> data) {
    owned_.push_back(std::move(data));
    return owned_.back().get();
}

// Compares addresses without reading the record.
bool CPanelTreeCtrl::Owns(const PANEL_DATA* data) const {
    return std::any_of(owned_.begin(), owned_.end(), [data](const auto& owned) { return owned.get() == data; });
}

// Frees the records of item and everything below it but leaves the items, which the caller
// deletes. Each item's pointer is cleared before its record goes, so none is left dangling.
void CPanelTreeCtrl::FreeSubtreeData(HTREEITEM item) {
    const auto release = [this](HTREEITEM each) {
        const PANEL_DATA* data = AsPanelItem(each)->data;
        AsPanelItem(each)->data = nullptr;
        std::erase_if(owned_, [data](const auto& owned) { return owned.get() == data; });
    };
    release(item);
    ForEachDescendant(item, release);
}

// Appends the item as the last child; sorting is a separate step. data must already be owned by
// the tree, as the item keeps just the pointer.
HTREEITEM CPanelTreeCtrl::NewItem(HTREEITEM parent, PANEL_DATA* data, const std::string& label, int image) {
    auto* item = new PanelTreeItem(data, image);
    item->setText(0, ui::ToQString(label));
    item->setIcon(0, PanelTreeImage(image));
    if (multi_) {
        // Setting a state is what makes Qt draw a check box; items created in single mode get
        // none.
        item->setCheckState(0, Qt::Unchecked);
    }
    parent->addChild(item);
    return item;
}

// Deletes item with its subtree and records. It needs a parent, so the root must not be passed;
// ClearAllItems removes that.
void CPanelTreeCtrl::RemoveItem(HTREEITEM item) {
    HTREEITEM parent = item->parent();
    // Pointers kept by a press or drag may refer to the item or to something inside it. They are
    // cleared while the parent links still exist, because IsBelow follows those links.
    for (HTREEITEM* pointer : {&pressItem_, &dragItem_, &dropHighlight_}) {
        if (*pointer && (*pointer == item || IsBelow(*pointer, item))) {
            *pointer = nullptr;
        }
    }
    // Out of the tree first: the caret moves (and the owner hears of it) while every item is still whole.
    parent->removeChild(item);
    FreeSubtreeData(item);
    delete item;
    // Removing a child can change its parent's tick: with one ticked and one unticked child,
    // deleting the unticked one makes the group ticked.
    ReevaluateAncestors(parent);
}

void CPanelTreeCtrl::SetItemImage(HTREEITEM item, int image) {
    AsPanelItem(item)->image = image;
    item->setIcon(0, PanelTreeImage(image));
}

void CPanelTreeCtrl::SetItemLabel(HTREEITEM item, const std::string& label) {
    item->setText(0, ui::ToQString(label));
}

// The listener may supply an addition to the name: "North" with the sub-text "COM3" becomes "North
// -   <COM3>". Without a listener or a sub-text the plain name is used.
std::string CPanelTreeCtrl::MonitorLabel(PANEL_DATA* monitor) {
    std::string subText;
    if (listener_) {
        listener_->GetItemSubText(monitor, &subText);
    }
    if (subText.empty()) {
        return monitor->name.Str();
    }
    return monitor->name.Str() + "   -   <" + subText + ">";
}

void CPanelTreeCtrl::InsertRootItem() {
    auto* root = new PanelTreeItem(nullptr, kImageRoot);
    root->setText(0, ui::LoadResQString(multi_ || mode_ == kModeCalibrationHistory ? kIdsAllMonitors : kIdsRoot));
    root->setIcon(0, PanelTreeImage(kImageRoot));
    if (multi_) {
        root->setCheckState(0, Qt::Unchecked);
    }
    addTopLevelItem(root);
    root_ = root;
    // Expanding works only for an item that is already in the tree, so this follows
    // addTopLevelItem.
    expandItem(root_);
}

// Removing items moves the caret, so notifications are blocked; a counter is used so that blocks
// can nest. The items go before owned_ is emptied because they point into it.
void CPanelTreeCtrl::ClearAllItems() {
    ++notifyBlock_;
    pressItem_ = nullptr;
    dragItem_ = nullptr;
    dropHighlight_ = nullptr;
    clear();
    root_ = nullptr;
    owned_.clear();
    --notifyBlock_;
}

void CPanelTreeCtrl::SortChildren(HTREEITEM item) {
    if (item && item->childCount() > 1) {
        item->sortChildren(0, Qt::AscendingOrder);
    }
}

void CPanelTreeCtrl::SortSubtree(HTREEITEM item) {
    if (!item) {
        return;
    }
    SortChildren(item);
    for (int i = 0; i < item->childCount(); ++i) {
        SortSubtree(item->child(i));
    }
}

// The move passes through the caret's veto, so the caret may still be elsewhere afterwards. A null
// item leaves it alone.
void CPanelTreeCtrl::SelectItem(HTREEITEM item) {
    if (item) {
        setCurrentItem(item);
    }
}

void CPanelTreeCtrl::SelectAndShow(HTREEITEM item) {
    SelectItem(item);
    if (item) {
        // Scrolls to the item even if the listener refused the caret move.
        scrollToItem(item);
    }
}

// ---- Selection queries ----

int CPanelTreeCtrl::GetSelectedMonitors(PanelDataArray* out) const {
    // In multi mode the ticked monitors count and the caret is ignored; in single mode it is the
    // caret's monitor, and a caret on a group gives 0. Records are appended to out without
    // clearing it, and a null out just counts.
    int count = 0;
    const auto take = [&](HTREEITEM item) {
        ++count;
        if (out) {
            out->push_back(GetItemData(item));
        }
    };
    if (multi_) {
        ForEachDescendant(root_, [&](HTREEITEM item) {
            if (IsMonitorItem(item) && GetCheck(item)) {
                take(item);
            }
        });
    } else if (IsMonitorItem(currentItem())) {
        take(currentItem());
    }
    return count;
}

PANEL_DATA* CPanelTreeCtrl::GetCaretItemData() const {
    return GetItemData(currentItem());
}

// Ignores the check boxes. A monitor gives itself, while a group or the root gives the monitors at
// all levels below it.
void CPanelTreeCtrl::GetMonitorsUnderCaret(PanelDataArray* out) const {
    HTREEITEM caret = currentItem();
    if (!caret) {
        return;
    }
    if (IsMonitorItem(caret)) {
        out->push_back(GetItemData(caret));
        return;
    }
    ForEachDescendant(caret, [&](HTREEITEM item) {
        if (IsMonitorItem(item)) {
            out->push_back(GetItemData(item));
        }
    });
}

void CPanelTreeCtrl::GetAllItems(PanelDataArray* out) const {
    ForEachDescendant(root_, [&](HTREEITEM item) { out->push_back(GetItemData(item)); });
}

// The caret's own number comes first, 0 for the root, followed by those of the groups and monitors
// below. The list does not say which kind a number belongs to.
void CPanelTreeCtrl::GetSubtreeNumbers(std::vector<int>* out) const {
    if (!root_) {
        return;
    }
    // Without a caret the whole tree counts, as for the root.
    HTREEITEM caret = currentItem() ? currentItem() : root_;
    const PANEL_DATA* data = GetItemData(caret);
    out->push_back(data ? data->number : 0);
    ForEachDescendant(caret, [&](HTREEITEM item) { out->push_back(GetItemData(item)->number); });
}

// Counts direct children only; monitors in subgroups are left out. With no caret the root's own
// monitors are counted.
int CPanelTreeCtrl::CountCaretGroupMonitors() const {
    HTREEITEM group = GroupOf(currentItem());
    int count = 0;
    for (int i = 0; group && i < group->childCount(); ++i) {
        count += IsMonitorItem(group->child(i)) ? 1 : 0;
    }
    return count;
}

// Returns 0 for no selection, 1 when all monitors match, 2 for a mix without the Pelmar family and
// 3 for a mix that involves it. The name and flags handed out are those of the first monitor, even
// for a mix.
int CPanelTreeCtrl::GetSelectionModelKind(std::string* modelName, int* modelFlags) const {
    PanelDataArray selected;
    if (GetSelectedMonitors(&selected) == 0) {
        if (modelName) {
            modelName->clear();
        }
        SetOut(modelFlags, 0);
        return 0;
    }
    const PANEL_DATA& first = *selected.front();
    if (modelName) {
        *modelName = first.modelName.Str();
    }
    SetOut(modelFlags, first.optionFlags);
    const bool firstPelmar = CModelCode(first.modelName.CStr(), first.optionFlags).IsPelmarFamily();
    bool mixed = false;
    for (size_t i = 1; i < selected.size(); ++i) {
        const PANEL_DATA& other = *selected[i];
        if (other.modelName.View() != first.modelName.View()) {
            mixed = true;
            if (IsPelmarModelName(other.modelName.CStr()) || firstPelmar) {
                // No later monitor can change this answer, so the loop ends here; a mix without
                // Pelmar has to go on looking.
                return 3;
            }
        } else if (((other.optionFlags ^ first.optionFlags) & ~2) != 0) {
            mixed = true; // only the option-board bit may differ
        }
    }
    if (!mixed) {
        return 1;
    }
    return firstPelmar ? 3 : 2;
}

// Uses the same result codes as GetSelectionModelKind, but for the monitors of one schedule,
// whatever is ticked. Here names are compared without regard to case and option flags are ignored.
int CPanelTreeCtrl::GetScheduleModelKind(int scheduleNumber, std::string* modelName) const {
    std::vector<const PANEL_DATA*> members;
    ForEachDescendant(root_, [&](HTREEITEM item) {
        const PANEL_DATA* data = GetItemData(item);
        // scheduleNo counts only while scheduled is set; a number left in an unscheduled monitor
        // is passed over.
        if (data->kind == kPanelKindMonitor && data->scheduled && data->scheduleNo == scheduleNumber) {
            members.push_back(data);
        }
    });
    if (modelName) {
        *modelName = members.empty() ? std::string() : members.front()->modelName.Str();
    }
    if (members.empty()) {
        return 0;
    }
    const char* first = members.front()->modelName.CStr();
    const bool firstPelmar = IsPelmarModelName(first);
    bool mixed = false;
    for (size_t i = 1; i < members.size(); ++i) {
        const char* other = members[i]->modelName.CStr();
        if (::strcasecmp(first, other) != 0) {
            mixed = true;
            if (firstPelmar || IsPelmarModelName(other)) {
                return 3;
            }
        }
    }
    return mixed ? 2 : 1;
}

// With all set, tells whether every selected monitor is of the family, otherwise whether at least
// one is. An empty selection gives false in both cases.
bool CPanelTreeCtrl::IsSelectedModelFamily(int family, bool all) const {
    PanelDataArray selected;
    if (GetSelectedMonitors(&selected) == 0) {
        return false;
    }
    for (const PANEL_DATA* monitor : selected) {
        const bool member = CModelCode(monitor->modelName.CStr(), monitor->optionFlags).Family() == family;
        if (member != all) {
            return member; // any: one member is enough; all: one outsider ends it
        }
    }
    return all;
}

// ---- Search and navigation ----

HTREEITEM CPanelTreeCtrl::FindItemByNumber(int number, bool group) const {
    // The kind is part of the search because a group and a monitor may have the same number. The
    // walk runs to its end, and the test of found keeps the first match.
    const int kind = group ? kPanelKindGroup : kPanelKindMonitor;
    HTREEITEM found = nullptr;
    ForEachDescendant(root_, [&](HTREEITEM item) {
        const PANEL_DATA* data = GetItemData(item);
        if (!found && data->kind == kind && data->number == number) {
            found = item;
        }
    });
    return found;
}

// Group number 0 means the top level and gives nullptr, not root_, so callers have to handle the
// root themselves.
HTREEITEM CPanelTreeCtrl::FindGroupItem(int groupNumber) const {
    return groupNumber == 0 ? nullptr : FindItemByNumber(groupNumber, true);
}

// Compares as Unicode text without regard to case. A null name is treated as empty and so matches
// a monitor whose name is empty.
HTREEITEM CPanelTreeCtrl::FindMonitorByName(const char* name) const {
    const QString wanted = ui::ToQString(name ? name : "");
    HTREEITEM found = nullptr;
    ForEachDescendant(root_, [&](HTREEITEM item) {
        const PANEL_DATA* data = GetItemData(item);
        if (!found && data->kind == kPanelKindMonitor &&
            ui::ToQString(data->name.View()).compare(wanted, Qt::CaseInsensitive) == 0) {
            found = item;
        }
    });
    return found;
}

// Matches by kind and number, not by address, so key may be a copy or a record from elsewhere. If
// no item matches, the caret stays.
void CPanelTreeCtrl::SelectItemByData(const PANEL_DATA* key) {
    if (key) {
        SelectItem(FindItemByNumber(key->number, key->kind == kPanelKindGroup));
    }
}

void CPanelTreeCtrl::SelectRootItem() {
    SelectItem(root_);
}

// A group directly below the root has depth 1, a group inside it 2. The root and monitors give 0.
int CPanelTreeCtrl::GetItemDepth(HTREEITEM group) const {
    if (!IsGroupItem(group)) {
        return 0;
    }
    int depth = 0;
    for (HTREEITEM p = group; p && p != root_; p = p->parent()) {
        ++depth;
    }
    return depth;
}

// Counts the group levels below group, without group itself: 0 when it has no subgroups, 2 when a
// subgroup holds another one. The deepest branch decides, and the root may be passed.
int CPanelTreeCtrl::GetSubgroupDepth(HTREEITEM group) const {
    if (!group || IsMonitorItem(group)) {
        return 0;
    }
    int depth = 0;
    for (int i = 0; i < group->childCount(); ++i) {
        if (IsGroupItem(group->child(i))) {
            depth = std::max(depth, 1 + GetSubgroupDepth(group->child(i)));
        }
    }
    return depth;
}

// Unlike GroupOf, a null item stays null, so a position on no item is not taken for the root.
HTREEITEM CPanelTreeCtrl::GetDropTargetGroup(HTREEITEM item) const {
    if (!item) {
        return nullptr;
    }
    return IsMonitorItem(item) ? item->parent() : item;
}

// ---- Check boxes ----

void CPanelTreeCtrl::SetCheckRaw(HTREEITEM item, bool check) {
    // Sets one box without updating the groups above, which is left to the callers. It depends on
    // enabled, which GetItemImage works out, so pictures have to be set before ticks.
    const PANEL_DATA* data = GetItemData(item);
    // A monitor that cannot be used on this page cannot be ticked.
    if (data && data->kind == kPanelKindMonitor && !data->enabled) {
        check = false;
    }
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
}

// Ticks or unticks item with everything below it, then corrects the groups above, whose state
// depends on their children.
void CPanelTreeCtrl::SetCheck(HTREEITEM item, bool check) {
    if (!multi_ || !item) {
        return;
    }
    ForEachDescendant(item, [&](HTREEITEM child) { SetCheckRaw(child, check); });
    SetCheckRaw(item, check);
    ReevaluateAncestors(item->parent());
}

// A group is ticked when it has children and all of them are ticked. The climb goes up to the
// root, as a change at one level can alter the next: unticking one monitor unticks its group and
// then the groups around that.
void CPanelTreeCtrl::ReevaluateAncestors(HTREEITEM from) {
    if (!multi_) {
        return;
    }
    for (HTREEITEM p = from; p; p = p->parent()) {
        bool all = p->childCount() > 0;
        for (int i = 0; all && i < p->childCount(); ++i) {
            all = p->child(i)->checkState(0) == Qt::Checked;
        }
        p->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
}

void CPanelTreeCtrl::SaveCheckStates() {
    savedChecks_.clear();
    if (!root_) {
        return;
    }
    // The root has no kind or number, so it is filed under (-1, 0). Other items use both values,
    // because a number alone could belong to a group and a monitor.
    savedChecks_.emplace(std::make_pair(-1, 0), GetCheck(root_));
    ForEachDescendant(root_, [&](HTREEITEM item) {
        const PANEL_DATA* data = GetItemData(item);
        savedChecks_.emplace(std::make_pair(data->kind, data->number), GetCheck(item));
    });
}

void CPanelTreeCtrl::RestoreCheckStates() {
    if (!root_ || savedChecks_.empty()) {
        return;
    }
    // By item, so that items added or removed meanwhile (elsewhere or by another program) shift nothing.
    const auto apply = [this](HTREEITEM item, std::pair<int, int> key) {
        const auto saved = savedChecks_.find(key);
        // An item added since the save has no entry and keeps the unticked state it was created
        // with.
        if (saved != savedChecks_.end()) {
            SetCheckRaw(item, saved->second);
        }
    };
    apply(root_, {-1, 0});
    ForEachDescendant(root_, [&](HTREEITEM item) {
        const PANEL_DATA* data = GetItemData(item);
        apply(item, {data->kind, data->number});
    });
    // A group saved as checked may have gained an unchecked monitor meanwhile, or lost its last unchecked one.
    ReevaluateAllGroups(root_);
}

void CPanelTreeCtrl::ReevaluateAllGroups(HTREEITEM item) {
    if (item->childCount() == 0) {
        return; // a monitor, or an empty group that keeps its own check
    }
    bool all = true;
    for (int i = 0; i < item->childCount(); ++i) {
        // The recursion comes first and does not depend on all, so later subgroups are still
        // evaluated once an unticked child has been found. Children must be settled before their
        // group is.
        ReevaluateAllGroups(item->child(i));
        all = all && item->child(i)->checkState(0) == Qt::Checked;
    }
    item->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
}

// ---- Images ----

int CPanelTreeCtrl::GetItemImage(PANEL_DATA* monitor) {
    // Besides choosing the picture this decides whether the monitor can be ticked: enabled starts
    // at 1 and is cleared at the end if the picture is kImageNotUsable.
    monitor->enabled = 1;
    const bool dummy = IsDummyModelName(monitor->name.CStr());
    const auto defaultRule = [dummy] { return dummy ? kImageNotUsable : kImageMonitor; };
    int image = kImageMonitor;
    switch (mode_) {
    case kModeOperation:
    case kModeCalibration:
    case kModeCalibrationHistory:
        image = defaultRule();
        break;
    case kModeRegistration: {
        const int family = CModelCode(monitor->modelName.CStr(), monitor->optionFlags).Family();
        // The order matters: a monitor that is not in use shows that, whatever its model. After
        // that, families 0 and 100 show as unknown, 3 to 7 follow the default rule and others,
        // such as 2, get the other-family picture. None of the first three pictures disables the
        // monitor.
        if (!monitor->inUse) {
            image = kImageNotInUse;
        } else if (family == 0 || family == 100) {
            image = kImageUnknownModel;
        } else if (family < 3 || family > 7) {
            image = kImageOtherFamily;
        } else {
            image = defaultRule();
        }
        break;
    }
    case kModeSchedule:
        if (dummy) {
            image = kImageNotUsable;
        } else if (!monitor->scheduled) {
            image = kImageMonitor;
        } else {
            // Depends on currentSchedule_, which is why SetCurrentSchedule refreshes the pictures.
            image = monitor->scheduleNo == currentSchedule_ ? kImageCurrentSchedule : kImageOtherSchedule;
        }
        break;
    case kModeVideoWall: {
        const CModelCode code(monitor->modelName.CStr(), monitor->optionFlags);
        // Tested before the assignment, so a monitor that does not support the wall size is
        // unusable even if it already belongs to a wall.
        if (!code.SupportsEnlargeSize(wallColumns_, wallRows_) || code.IsPelmarFamily()) {
            image = kImageNotUsable;
        } else if (!monitor->wallAssigned) {
            image = kImageMonitor;
        } else if (!monitor->enlarged) {
            image = kImageWallMember;
        } else {
            // There are ten pictures, reused by the last digit: enlarge numbers 3 and 13 both show
            // the picture at offset 3.
            image = kImageEnlargeMember + monitor->enlargeNo % 10;
        }
        break;
    }
    default:
        // Negative modes apply the default rule alone, while the remaining modes also rule out
        // Pelmar models.
        if (mode_ < 0) {
            image = defaultRule();
        } else {
            image = IsPelmarModelName(monitor->modelName.CStr()) ? kImageNotUsable : defaultRule();
        }
        break;
    }
    if (image == kImageNotUsable) {
        monitor->enabled = 0;
    }
    return image;
}

void CPanelTreeCtrl::UpdateItemImage(HTREEITEM item) {
    // Groups and the root keep their pictures; GetItemImage needs a monitor record.
    if (IsMonitorItem(item)) {
        SetItemImage(item, GetItemImage(GetItemData(item)));
    }
}

void CPanelTreeCtrl::UpdateMonitorImages() {
    ForEachDescendant(root_, [this](HTREEITEM item) { UpdateItemImage(item); });
}

// ---- Video wall structure ----

bool CPanelTreeCtrl::IsWallGroupItem(HTREEITEM group) const {
    // Nothing on the group marks it as a wall; it counts as one while a direct child is a wall
    // member. The root has no record and so never qualifies.
    return IsGroupItem(group) &&
           FirstChildWhere(group, [](HTREEITEM, const PANEL_DATA& data) { return IsWallMember(data); });
}

bool CPanelTreeCtrl::IsEnlargeGroupItem(HTREEITEM group) const {
    return IsGroupItem(group) &&
           FirstChildWhere(group, [](HTREEITEM, const PANEL_DATA& data) { return IsExecutedEnlargeMember(data); });
}

HTREEITEM CPanelTreeCtrl::FirstEnlargeChildGroup(HTREEITEM group) const {
    return FirstChildWhere(group, [this](HTREEITEM child, const PANEL_DATA&) { return IsEnlargeGroupItem(child); });
}

// Tells whether group is the holder of a wall, one level above the wall group. The second test
// finds a wall whose monitors all sit in enlarge groups, so that the wall group has no direct
// member left.
bool CPanelTreeCtrl::HoldsWall(HTREEITEM group) const {
    return FirstChildWhere(group, [this](HTREEITEM child, const PANEL_DATA&) {
               return IsWallGroupItem(child) || FirstEnlargeChildGroup(child) != nullptr;
           }) != nullptr;
}

// Returns the holder, which is the parent of the wall group, or nullptr. The results are reset
// first, so they are defined on failure too, and the wall number comes from the first member
// found.
HTREEITEM CPanelTreeCtrl::FindWallGroup(HTREEITEM from, HTREEITEM* wallGroup, int* wallNumber) const {
    SetOut(wallGroup, nullptr);
    SetOut(wallNumber, -1);
    HTREEITEM group = GroupOf(from);
    if (!IsWallGroupItem(group)) {
        return nullptr;
    }
    const HTREEITEM member =
        FirstChildWhere(group, [](HTREEITEM, const PANEL_DATA& data) { return IsWallMember(data); });
    SetOut(wallGroup, group);
    SetOut(wallNumber, GetItemData(member)->wallNo);
    return group->parent();
}

// Works from the wall group or from inside an enlarge group. With wall W holding enlarge group E,
// starting at W finds E as a child, and starting at a monitor in E takes E itself and W as its
// parent. Both return the parent of W.
HTREEITEM CPanelTreeCtrl::FindEnlargeGroup(HTREEITEM from, HTREEITEM* wallGroup, int* wallNumber,
                                           HTREEITEM* enlargeGroup, int* enlargeNumber) const {
    SetOut(wallGroup, nullptr);
    SetOut(wallNumber, -1);
    SetOut(enlargeGroup, nullptr);
    SetOut(enlargeNumber, -1);
    HTREEITEM group = GroupOf(from);
    HTREEITEM enlarge = FirstEnlargeChildGroup(group);
    HTREEITEM wall = group;
    if (!enlarge) {
        if (!IsEnlargeGroupItem(group)) {
            return nullptr;
        }
        enlarge = group;
        wall = group->parent();
    }
    const HTREEITEM member =
        FirstChildWhere(enlarge, [](HTREEITEM, const PANEL_DATA& data) { return IsExecutedEnlargeMember(data); });
    SetOut(enlargeGroup, enlarge);
    SetOut(enlargeNumber, GetItemData(member)->enlargeNo);
    SetOut(wallGroup, wall);
    SetOut(wallNumber, GetItemData(member)->wallNo);
    // Null when the wall position is the root itself. The results are already filled by then, so
    // callers must go by the return value.
    return wall ? wall->parent() : nullptr;
}

// The enlarge search comes first because it yields the wall and the enlarge group together. A
// result without a holder is dropped whole, so partly filled values do not get out.
CPanelTreeCtrl::WallContext CPanelTreeCtrl::SearchStructure(HTREEITEM from) const {
    WallContext enlarge;
    enlarge.holder =
        FindEnlargeGroup(from, &enlarge.wallGroup, &enlarge.wallNumber, &enlarge.enlargeGroup, &enlarge.enlargeNumber);
    if (enlarge.holder) {
        return enlarge; // also when the wall search finds another holder
    }
    WallContext wall;
    wall.holder = FindWallGroup(from, &wall.wallGroup, &wall.wallNumber);
    return wall.holder ? wall : WallContext{};
}

// Looks from item itself first, then treats its group as a possible holder.
CPanelTreeCtrl::WallContext CPanelTreeCtrl::FindWallContext(HTREEITEM item) const {
    WallContext context = SearchStructure(item);
    if (context.holder) {
        return context;
    }
    // item's group may itself hold a wall: one of its child groups is the wall group.
    HTREEITEM group = GroupOf(item);
    for (int i = 0; group && i < group->childCount(); ++i) {
        HTREEITEM child = group->child(i);
        if (!IsGroupItem(child)) {
            continue;
        }
        context = SearchStructure(child);
        // The child's wall counts only if this group is its holder. With the caret on a group that
        // has wall group W as a child, the first search finds nothing, but the one from W returns
        // that group as holder.
        if (context.holder == group) {
            return context;
        }
    }
    return {};
}

HTREEITEM CPanelTreeCtrl::GetWallContext(HTREEITEM item, HTREEITEM* wallGroup, int* wallNumber, HTREEITEM* enlargeGroup,
                                         int* enlargeNumber) const {
    const WallContext context = FindWallContext(item);
    SetOut(wallGroup, context.wallGroup);
    SetOut(wallNumber, context.wallNumber);
    SetOut(enlargeGroup, context.enlargeGroup);
    SetOut(enlargeNumber, context.enlargeNumber);
    return context.holder;
}

bool CPanelTreeCtrl::IsOutsideCurrentWall(HTREEITEM item, int* wallNumber) const {
    // The root lies in no wall and counts as wall -1, so it is outside unless no wall is current.
    if (!item || item == root_) {
        SetOut(wallNumber, -1);
        return currentWall != -1;
    }
    const int number = FindWallContext(item).wallNumber;
    SetOut(wallNumber, number);
    return number != currentWall;
}

// Wider than IsWallGroupItem: a group whose monitors have all moved into enlarge groups still
// counts. An enlarge group does not, since its context names its parent as the wall group.
bool CPanelTreeCtrl::IsWallGroup(HTREEITEM group) const {
    return IsGroupItem(group) && FindWallContext(group).wallGroup == group;
}

bool CPanelTreeCtrl::IsEnlargeGroup(HTREEITEM group) const {
    return IsEnlargeGroupItem(group);
}

// ---- Caret ----

bool CPanelTreeCtrl::AllowCaretChange() const {
    // While items are being rebuilt or dragged the caret has to move freely, so the listener is
    // not asked.
    if (notifyBlock_ > 0 || dragging_) {
        return true;
    }
    return !listener_ || listener_->CanChangeSelection();
}

// The base class runs first so that the view is up to date when the listener looks at it. A drag
// skips the question in AllowCaretChange but not this notice; just notifyBlock_ silences both.
void CPanelTreeCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (notifyBlock_ == 0 && listener_) {
        listener_->OnSelChanged();
    }
}
