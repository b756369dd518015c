// CPanelTreeCtrl: the monitor tree that every page acting on monitors embeds. It shows the stored groups and
// monitors under one root item, selects one monitor (caret) or many (check boxes), judges per page which
// monitors can be used there, reports to its owner through CPanelTreeListner, owns every PANEL_DATA of its items
// and writes each edit back to the store (Panels.csv, Groups.csv) in locked transactions.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/kit/CPanelTreeListner.h"
#include "TOLVEX/TOLVEX.h"

#include <QPoint>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;

class CPanelTreeCtrl : public QTreeWidget {
public:
    // Page kinds (SetMode).
    static constexpr int kModeOperation = 0;
    static constexpr int kModeRegistration = 1;
    static constexpr int kModeSchedule = 2;
    static constexpr int kModeVideoWall = 3;
    static constexpr int kModePip = 4;
    static constexpr int kModeCalibration = 5;
    static constexpr int kModeCalibrationHistory = 6;
    static constexpr int kModeColorAdjust = 7;

    // Item images.
    static constexpr int kImageGroup = 0;
    static constexpr int kImageMonitor = 1;
    static constexpr int kImageRoot = 3;
    static constexpr int kImageOtherSchedule = 6;
    static constexpr int kImageCurrentSchedule = 7;
    static constexpr int kImageNotUsable = 8;
    static constexpr int kImageNotInUse = 10;
    static constexpr int kImageOtherFamily = 11;
    static constexpr int kImageUnknownModel = 12;
    static constexpr int kImageWallMember = 20;
    static constexpr int kImageEnlargeMember = 21; // 21 + enlargeNo mod 10

    // AddGroup types.
    static constexpr int kGroupTypeMulti = 1;
    static constexpr int kGroupTypeEnlarge = 2;

    // ClearWallMembers flags.
    static constexpr int kClearWallPlace = 1;
    static constexpr int kClearEnlarge = 2;

    static constexpr int kMaxMonitors = 999;
    static constexpr int kDefaultMaxGroupDepth = 4;
    static constexpr int kAutoScrollIntervalMs = 75;

    explicit CPanelTreeCtrl(QWidget* parent = nullptr);
    ~CPanelTreeCtrl() override;
    CPanelTreeCtrl(const CPanelTreeCtrl&) = delete;
    CPanelTreeCtrl& operator=(const CPanelTreeCtrl&) = delete;

    // ---- Set-up (before or after Attach) ----
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    // Returns the listener.
    CPanelTreeListner* SetListener(CPanelTreeListner* listener);
    // Check boxes (multi) or caret selection (single); once attached, switching reloads the items.
    void SetCheckMode(bool multi);
    bool IsCheckMode() const { return multi_; }
    // The video wall page's wall size, for the wall image rule.
    void SetWallSize(int columns, int rows);
    // The schedule the schedule page shows; re-applies the image rule to every monitor.
    void SetCurrentSchedule(int scheduleNumber);
    // While set, deleting a monitor also deletes its calibration data files.
    void SetDeleteCalibrationData(bool remove) { deleteCalibrationData_ = remove; }
    // The owner calls it once, after SetMode, SetListener and SetCheckMode: builds the images, inserts the root,
    // loads the items from the store and selects the root.
    void Attach();
    bool IsAttached() const { return attached_; }

    // Number of the wall the owner page shows (-1 none); owners read and write it.
    int currentWall = -1;

    // ---- Items ----
    // The PANEL_DATA of an item; nullptr for the root or no item.
    PANEL_DATA* GetItemData(HTREEITEM item) const;
    HTREEITEM GetCaretItem() const;
    // Whether the item's check box is ticked (false in single mode).
    bool GetCheck(HTREEITEM item) const;
    // The index of the image the item shows; -1 for no item.
    int GetItemImageIndex(HTREEITEM item) const;
    HTREEITEM GetDropHighlightItem() const { return dropHighlight_; }
    bool IsDragging() const { return dragging_; }

    // ---- Selection queries ----
    // Multi: the checked monitors in tree order; single: the caret monitor. Appended to out (may be nullptr).
    int GetSelectedMonitors(PanelDataArray* out) const;
    // The caret's PANEL_DATA; nullptr without caret or with the root as caret.
    PANEL_DATA* GetCaretItemData() const;
    // The caret monitor, or every monitor below a caret group or the root.
    void GetMonitorsUnderCaret(PanelDataArray* out) const;
    // Every item's PANEL_DATA (groups and monitors) in tree order.
    void GetAllItems(PanelDataArray* out) const;
    // The caret's number (0 for the root or no caret), then the number of every item below it in tree order.
    void GetSubtreeNumbers(std::vector<int>* out) const;
    // Monitors directly in the caret's group (the root without caret), not counting deeper levels.
    int CountCaretGroupMonitors() const;
    // The caret's group item; name gets its stored name, or "(Root)" for the root.
    HTREEITEM GetCaretGroup(std::string* name);
    // 0 nothing selected, 1 one model, 2 mixed, 3 mixed with the television-type family. Either out may be
    // nullptr.
    int GetSelectionModelKind(std::string* modelName, int* modelFlags) const;
    int GetScheduleModelKind(int scheduleNumber, std::string* modelName) const;
    bool IsSelectedModelFamily(int family, bool all) const;

    // ---- Search and navigation ----
    HTREEITEM FindItemByNumber(int number, bool group) const;
    // The group item of that number below the root; nullptr for none and for 0.
    HTREEITEM FindGroupItem(int groupNumber) const;
    // The first monitor whose name equals name without regard to case.
    HTREEITEM FindMonitorByName(const char* name) const;
    void SelectItemByData(const PANEL_DATA* key);
    void SelectRootItem();
    HTREEITEM GetRootItem() const { return root_; }
    tagTOLVEX_GROUP_DATA* GetRootGroupData() { return &rootGroup_; }
    // Steps from a group up to the root (1 directly under the root); 0 for the root, a monitor or no item.
    int GetItemDepth(HTREEITEM group) const;
    // Group levels below a group (0 without child groups); 0 for a monitor.
    int GetSubgroupDepth(HTREEITEM group) const;
    // The item itself for a group or the root, the parent item for a monitor.
    virtual HTREEITEM GetDropTargetGroup(HTREEITEM item) const;

    // ---- Check boxes and images ----
    // Multi mode only: checks item and everything below it (monitors whose enabled is clear stay unchecked),
    // then each ancestor becomes checked exactly when all its children are.
    void SetCheck(HTREEITEM item, bool check);
    // The image of a monitor by the page's rule; sets monitor->enabled (cleared for the not-usable image).
    int GetItemImage(PANEL_DATA* monitor);
    void UpdateItemImage(HTREEITEM item);
    void UpdateMonitorImages();

    // ---- Video wall structure ----
    HTREEITEM FindWallGroup(HTREEITEM from, HTREEITEM* wallGroup, int* wallNumber) const;
    HTREEITEM FindEnlargeGroup(HTREEITEM from, HTREEITEM* wallGroup, int* wallNumber, HTREEITEM* enlargeGroup,
                               int* enlargeNumber) const;
    // The holder (parent of the wall group) of the wall structure that contains item, or nullptr.
    HTREEITEM GetWallContext(HTREEITEM item, HTREEITEM* wallGroup, int* wallNumber, HTREEITEM* enlargeGroup,
                             int* enlargeNumber) const;
    bool IsOutsideCurrentWall(HTREEITEM item, int* wallNumber) const;
    bool IsWallGroup(HTREEITEM group) const;
    bool IsEnlargeGroup(HTREEITEM group) const;

    // ---- Drag and drop rules ----
    virtual bool CanDrop(HTREEITEM dragged, HTREEITEM item) const;
    virtual bool CanDrag(HTREEITEM item) const;

    // ---- Loading ----
    // Fills the tree from Groups.csv and Panels.csv (no lock: the store's file sharing keeps reads whole).
    void LoadItems();
    HTREEITEM InsertGroupItem(const tagTOLVEX_GROUP_DATA* record, HTREEITEM parent);
    // nullptr before the root exists.
    HTREEITEM InsertMonitorItem(const tagTOLVEX_PANEL_DATA* record);
    // Deletes every item and PANEL_DATA, inserts the root, loads the items and selects the root.
    void Reload();

    // ---- Adding ----
    // A new monitor "[%03d]" in the caret's group (the wall's holder inside a wall structure); the new item or
    // nullptr when nothing was added. registryFull (when given) tells whether the table held 999 monitors.
    HTREEITEM AddMonitor(bool* registryFull = nullptr);
    // A monitor found by the search, named after its port or address; true when it was stored. registryFull (when
    // given) tells whether it was refused because the table holds 999 monitors.
    bool AddFoundMonitor(PANEL_DATA* found, bool* registryFull = nullptr);
    // A group beside the monitor at or inside the group at; the new item or nullptr.
    HTREEITEM AddGroup(HTREEITEM at, int type, int maxDepth, int number);

    // ---- Updating ----
    // Stores record for the monitor current of item and replaces the item (and its PANEL_DATA) by a new one.
    // False, with the tree unchanged, when the number is taken, the monitor no longer exists or the store fails.
    bool UpdateMonitor(HTREEITEM item, PANEL_DATA* current, const tagTOLVEX_PANEL_DATA* record);
    bool UpdateGroup(HTREEITEM item, PANEL_DATA* current, const tagTOLVEX_GROUP_DATA* record, bool move);
    bool UpdateCaretItem(const PANEL_DATA* data);
    bool UpdateItem(const PANEL_DATA* data);
    bool UpdateMonitorByName(PANEL_DATA* data, const char* name);
    // Stores each of the tree's own monitors; the objects are replaced, so the array's pointers are void after.
    // The number of monitors stored.
    int StoreMonitors(PanelDataArray* monitors);
    // Takes every monitor off the schedule of that number and stores it; the number of monitors stored.
    int ClearSchedule(int scheduleNumber);
    bool SetRootGroupData(const tagTOLVEX_GROUP_DATA* record);
    bool StoreRootGroupData(const tagTOLVEX_GROUP_DATA* record);

    // ---- Moving ----
    void MoveMonitor(HTREEITEM item, PANEL_DATA* monitor, int groupNumber, int image, bool noSnapshot);
    // Moves item with its subtree under newParent (nullptr: the root); nothing is stored.
    HTREEITEM MoveItem(HTREEITEM item, HTREEITEM newParent);

    // ---- Deleting ----
    // The Delete key of the registration tree: asks, then deletes the caret group or monitor.
    void DeleteCaretItem(bool askCalibration);
    bool DeleteMonitorItem(HTREEITEM item, bool noSnapshot);
    bool DeleteGroupItem(HTREEITEM item, bool noSnapshot);
    // Deletes first, its later siblings and everything below them, children before parents; stops at the
    // first item the store could not delete (false).
    bool DeleteSubtree(HTREEITEM first, bool noSnapshot);
    bool DeleteGroupTree(HTREEITEM group, bool noSnapshot);
    bool DeleteItem(HTREEITEM item, bool isGroup);
    void DeleteCaretGroupMonitors();
    // Deletes the monitor's calibration data files ("<model>_<serial>_*.ini"), or every "*.ini" for nullptr.
    static void DeleteCalibrationData(const PANEL_DATA* monitor);

    // ---- Video wall membership ----
    bool ClearWallMembers(HTREEITEM first, int flags, int groupNumber);
    void ClearWallGroups(HTREEITEM firstGroup, int flags);
    void ClearWallAssignments(HTREEITEM item, int flags);

    // ---- Snapshots of the video wall page ----
    static void BackupPanelsFile();
    static void BackupGroupsFile();
    // Copies the snapshots back over the tables and deletes them; reloads when anything was restored.
    void RestoreBackupFiles();
    static void DeleteBackupFiles();
    // Replaces (or drops) the monitor's row in Panels.tmp, when that exists.
    static void UpdateBackupRow(bool replace, const PANEL_DATA* monitor);
    static void FormatBackupRow(std::string* row, const PANEL_DATA* monitor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    // One tick of the auto-scroll timer while dragging.
    void OnAutoScrollTimer();
    int AutoScrollTicks() const { return scrollTicks_; }

private:
    enum class HitPart { Nowhere, CheckBox, Icon, Label, Elsewhere };
    struct WallContext {
        HTREEITEM holder = nullptr;
        HTREEITEM wallGroup = nullptr;
        int wallNumber = -1;
        HTREEITEM enlargeGroup = nullptr;
        int enlargeNumber = -1;
    };

    // Items.
    PANEL_DATA* Adopt(std::unique_ptr<PANEL_DATA> data);
    bool Owns(const PANEL_DATA* data) const;
    void FreeSubtreeData(HTREEITEM item);
    HTREEITEM NewItem(HTREEITEM parent, PANEL_DATA* data, const std::string& label, int image);
    // Takes item out of the tree, frees its subtree's PANEL_DATA and re-evaluates the former parent.
    void RemoveItem(HTREEITEM item);
    void SetItemImage(HTREEITEM item, int image);
    void SetItemLabel(HTREEITEM item, const std::string& label);
    std::string MonitorLabel(PANEL_DATA* monitor);
    void InsertRootItem();
    void ClearAllItems();
    void SortChildren(HTREEITEM item);
    void SortSubtree(HTREEITEM item);
    void SelectItem(HTREEITEM item);
    void SelectAndShow(HTREEITEM item);
    bool IsMonitorItem(HTREEITEM item) const;
    bool IsGroupItem(HTREEITEM item) const;
    // The group at or above item: the item for a group or the root, a monitor's parent, the root for none.
    HTREEITEM GroupOf(HTREEITEM item) const;
    int GroupNumberOf(HTREEITEM groupItem) const;
    bool IsBelow(HTREEITEM item, HTREEITEM ancestor) const;

    // Check boxes.
    void SetCheckRaw(HTREEITEM item, bool check);
    void ReevaluateAncestors(HTREEITEM from);
    // Every group and the root that has children becomes checked exactly when all of them are, deepest first.
    void ReevaluateAllGroups(HTREEITEM item);
    void SaveCheckStates();
    void RestoreCheckStates();

    // Wall structure.
    bool IsWallGroupItem(HTREEITEM group) const;
    bool IsEnlargeGroupItem(HTREEITEM group) const;
    HTREEITEM FirstEnlargeChildGroup(HTREEITEM group) const;
    bool HoldsWall(HTREEITEM group) const;
    WallContext FindWallContext(HTREEITEM item) const;
    WallContext SearchStructure(HTREEITEM from) const;

    // Store.
    bool StoreRootRecord(const tagTOLVEX_GROUP_DATA* record);
    // Numbers monitor, gives it targetGroup and its name and appends its record in one transaction; false when
    // nothing was stored (monitor keeps its fields when no number was given; registryFull, when given, is set
    // when no number was free).
    bool AppendMonitor(PANEL_DATA* monitor, int targetGroup, bool foundName, TOLVEX_PANEL_DATA* record,
                       bool* registryFull = nullptr);
    HTREEITEM InsertAddedMonitor(const TOLVEX_PANEL_DATA& record);
    void LoadGroupTree(TOLVEX_HGROUP groups, int index, HTREEITEM parent);
    bool UpdateFromData(HTREEITEM item, const PANEL_DATA* data);

    // Selection veto and notifications.
    bool AllowCaretChange() const;

    // Mouse, keys and dragging.
    HitPart HitTest(const QPoint& pos, HTREEITEM* item) const;
    // The left button press and double click rules; false when the press must not reach the control.
    bool HandleLeftPress(const QPoint& pos);
    void BeginDrag(HTREEITEM item, const QPoint& globalPos);
    void DragMoveTo(const QPoint& globalPos);
    void EndDrag(const QPoint& globalPos);
    void DropItem(HTREEITEM dragged, HTREEITEM target);
    void SetDropHighlight(HTREEITEM item);
    void SetDragCursor(bool allowed);

    int mode_ = kModeOperation;
    bool multi_ = false;
    bool attached_ = false;
    CPanelTreeListner* listener_ = nullptr;
    int currentSchedule_ = -1;
    int wallColumns_ = 0;
    int wallRows_ = 0;
    bool deleteCalibrationData_ = false;
    int maxGroupDepth_ = kDefaultMaxGroupDepth;
    HTREEITEM root_ = nullptr;
    tagTOLVEX_GROUP_DATA rootGroup_{};
    std::vector<std::unique_ptr<PANEL_DATA>> owned_;
    // Check states while check boxes are off, by (kind, number); the root as (-1, 0).
    std::map<std::pair<int, int>, bool> savedChecks_;
    int notifyBlock_ = 0;

    // Dragging.
    bool dragging_ = false;
    HTREEITEM dragItem_ = nullptr;
    HTREEITEM dropHighlight_ = nullptr;
    QLabel* dragImage_ = nullptr;
    QTimer scrollTimer_;
    int scrollTicks_ = 0;
    QPoint dragCursor_;
    bool overrideCursor_ = false;
    HTREEITEM pressItem_ = nullptr;
    QPoint pressPos_;
    // The last left press was handled by the tree itself (a check box, or a label of the calibration tree): its
    // release must not reach the view, whose own handling would act on that item a second time.
    bool pressHandled_ = false;
};
