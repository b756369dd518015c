/*
 * Runs the page on which monitors from the tree are placed on a grid, joined into blocks for
 * enlarging, and saved to or loaded from a file. The tree's records hold the state; the cells
 * mirror it by monitor number, and CellHasMonitor leads from a cell to its record. Tree selection
 * enters through OnSelChanged and cell selection through SelectLayoutCell, each of which updates
 * the other side, with flags that hold back parts of this during larger steps. ResetLayout is the
 * shared way back to a known state. Steps that regroup items carry monitor numbers across and look
 * the items up again.
 */
#include "Stellwarden/layout/CEnlargeDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/layout/CEasyLayoutRemovedDlg.h"
#include "Stellwarden/layout/CEasyLayoutSettingDlg.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/EasyLayout.h"
#include "Stellwarden/layout/WallCellNumbering.h"
#include "Stellwarden/layout/WallFile.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "TOLVEX/StoredText.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

namespace {

// Posted to the page after a double click in the tree: the double click changes the selection first.
constexpr QEvent::Type kAssignAfterDoubleClick = static_cast<QEvent::Type>(QEvent::User + 1000);

// The limit holds for each direction separately and is counted in monitors: a block of 5 by 5 can
// be marked, one of 6 by 1 cannot.
constexpr int kMaxBlockSide = 5;
constexpr int kDefaultBezel = 50;
constexpr int kMaxPathName = 16;

using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {K::PushButton, CEnlargeDlg::kIdNew, "New", 7, 5, 44, 14},
    {K::PushButton, CEnlargeDlg::kIdSave, "Save", 55, 5, 44, 14},
    {K::PushButton, CEnlargeDlg::kIdLoad, "Load", 103, 5, 44, 14},
    {K::Label, kNoControlId, "", 7, 24, 140, 330}, // tree placeholder, replaced by the tree
    {K::DropDownList, CEnlargeDlg::kIdColumns, "", 200, 5, 36, 120},
    {K::Label, kNoControlId, "X", 240, 7, 8, 10},
    {K::DropDownList, CEnlargeDlg::kIdRows, "", 250, 5, 36, 120},
    {K::PushButton, CEnlargeDlg::kIdLandscape, "LANDSCAPE", 300, 5, 60, 14},
    {K::PushButton, CEnlargeDlg::kIdPortrait, "PORTRAIT", 364, 5, 60, 14},
    {K::PushButton, CEnlargeDlg::kIdAssign, "Assign >>", 151, 80, 46, 14},
    {K::PushButton, CEnlargeDlg::kIdRemove, "<< Remove", 151, 100, 46, 14},
    {K::Label, CEnlargeDlg::kIdPath, "\\", 200, 24, 260, 10},
    {K::Label, CEnlargeDlg::kIdPreview, "", 200, 36, 260, 200},
    {K::PushButton, CEnlargeDlg::kIdExecuteEnlarge, "Execute\nEnlarge", 466, 36, 86, 22},
    {K::PushButton, CEnlargeDlg::kIdCancelEnlarge, "Cancel\nEnlarge ", 466, 62, 86, 22},
    {K::PushButton, CEnlargeDlg::kIdEasyLayout, "Easy Layout\nSetting", 466, 88, 86, 22},
    {K::GroupBox, CEnlargeDlg::kIdBezelGroup, "Bezel Width", 200, 242, 160, 62},
    {K::Label, kNoControlId, "Horizontal :", 206, 255, 44, 10},
    {K::Edit, CEnlargeDlg::kIdBezelHorizontal, "", 252, 254, 30, 12},
    {K::Label, kNoControlId, "Vertical :", 206, 271, 44, 10},
    {K::Edit, CEnlargeDlg::kIdBezelVertical, "", 252, 270, 30, 12},
    {K::Label, kNoControlId, "Top :", 284, 255, 32, 10},
    {K::Edit, CEnlargeDlg::kIdBezelTop, "", 318, 254, 30, 12},
    {K::Label, kNoControlId, "Bottom :", 284, 271, 32, 10},
    {K::Edit, CEnlargeDlg::kIdBezelBottom, "", 318, 270, 30, 12},
    {K::Label, kNoControlId, "Left :", 206, 287, 44, 10},
    {K::Edit, CEnlargeDlg::kIdBezelLeft, "", 252, 286, 30, 12},
    {K::Label, kNoControlId, "Right :", 284, 287, 32, 10},
    {K::Edit, CEnlargeDlg::kIdBezelRight, "", 318, 286, 30, 12},
    {K::GroupBox, 1394, "Adjustment", 366, 242, 110, 62},
    {K::PushButton, CEnlargeDlg::kIdUp, "Up", 404, 254, 30, 12},
    {K::PushButton, CEnlargeDlg::kIdLeft, "Left", 372, 270, 30, 12},
    {K::PushButton, CEnlargeDlg::kIdRight, "Right", 438, 270, 30, 12},
    {K::PushButton, CEnlargeDlg::kIdDown, "Down", 404, 286, 30, 12},
    {K::Edit, CEnlargeDlg::kIdPositionH, "", 404, 270, 15, 12},
    {K::Edit, CEnlargeDlg::kIdPositionV, "", 420, 270, 15, 12},
    {K::Label, 7275, "Input Mode", 200, 312, 44, 10},
    {K::DropDownList, CEnlargeDlg::kIdInputMode, "", 246, 310, 100, 80},
    {K::GroupBox, 7279, "ID indication", 366, 306, 110, 26},
    {K::PushButton, CEnlargeDlg::kIdIdOn, "ON", 372, 316, 44, 12},
    {K::PushButton, CEnlargeDlg::kIdIdOff, "OFF", 424, 316, 44, 12},
    {K::PushButton, CEnlargeDlg::kIdSend, "Send", 490, 330, 62, 24},
};
constexpr DialogTemplate kTemplate{"", 559, 363, kControls};

// Bezel edits in the order of PANEL_DATA::bezel.
constexpr int kBezelIds[6] = {CEnlargeDlg::kIdBezelHorizontal, CEnlargeDlg::kIdBezelVertical,
                              CEnlargeDlg::kIdBezelTop,        CEnlargeDlg::kIdBezelBottom,
                              CEnlargeDlg::kIdBezelLeft,       CEnlargeDlg::kIdBezelRight};
constexpr int kEasyLayoutNameLength = 5; // the "[%03d]" number tag of a monitor's name

// An item without a record gives 0, which OnEasyLayout later takes to mean the root item.
int GroupNumberOf(const CPanelTreeCtrl& tree, HTREEITEM group) {
    const PANEL_DATA* data = tree.GetItemData(group);
    return data ? data->number : 0;
}

bool IsMonitor(const PANEL_DATA* data) {
    return data && data->kind == kPanelKindMonitor;
}

} // namespace

CEnlargeDlg::CEnlargeDlg(QWidget* parent)
    : CBaseDialog(IDD, parent), fileName_(ui::LoadResString(kIdsDefaultWallFile)) {
    BuildDialogControls(this, kTemplate);
    for (int id : {kIdLandscape, kIdPortrait}) {
        ui::FindControl<QPushButton>(this, id)->setCheckable(true);
    }
    // bezelEdits_, bezelLabels_ and bezel_ are used with one common index from here on, so the
    // order of kBezelIds decides which value each edit shows.
    for (int id : kBezelIds) {
        bezelEdits_.push_back(ui::FindControl<QLineEdit>(this, id));
    }
    // Each bezel edit's label is the label that ends where the edit begins on the same line.
    for (QLineEdit* edit : bezelEdits_) {
        // Of the labels that share some height with the edit and end to its left, the one reaching
        // furthest right wins. The Top edit starts at 318: "Horizontal :" ends at 250 and "Top :"
        // at 316, so "Top :" is taken.
        QLabel* found = nullptr;
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->geometry().top() < edit->geometry().bottom() &&
                label->geometry().bottom() > edit->geometry().top() &&
                label->geometry().right() < edit->geometry().left() &&
                (!found || label->geometry().right() > found->geometry().right())) {
                found = label;
            }
        }
        // An empty label stands in where none was found, so that bezelLabels_ has an entry for
        // each edit and the loops over both need no null test.
        bezelLabels_.push_back(found ? found : new QLabel(this));
    }
    columnsCombo_ = ui::FindControl<QComboBox>(this, kIdColumns);
    rowsCombo_ = ui::FindControl<QComboBox>(this, kIdRows);
    // The label only marks the place of the preview. Its geometry is read again in
    // BuildTreeAndPreview after it is hidden.
    ui::FindControl<QWidget>(this, kIdPreview)->hide();
}

CEnlargeDlg::~CEnlargeDlg() {
    // The tree is created with this page as its parent, so it is destroyed by the base class after
    // the page's own members are gone. A notification sent that late would reach a half-destroyed
    // page if the listener were still set.
    if (tree_) {
        tree_->SetListener(nullptr);
    }
}

// ---- Start ----

bool CEnlargeDlg::OnInitDialog() {
    // The order matters: the limits read here bound the layout and fill the size lists, and the
    // tree and frame must exist before LoadRootLayout and ResetLayout use them. The controls are
    // connected after the lists are filled, and ShowLayoutControls comes last to show the size
    // that is finally in force.
    ReadEnvironment();
    BuildTreeAndPreview();
    LoadRootLayout();
    FillSizeCombos();
    tree_->SetListener(this);
    tree_->SetMode(CPanelTreeCtrl::kModeVideoWall);
    tree_->SetCheckMode(true);
    tree_->SetDeleteCalibrationData(deleteCalibrationData_);
    tree_->SetWallSize(wallColumns_, wallRows_);
    tree_->Attach();
    ConnectControls();
    ResetLayout(ResetMode::Start);
    ShowLayoutControls();
    return true;
}

void CEnlargeDlg::ReadEnvironment() {
    deleteCalibrationData_ = IsCalibrationDataRemovalOffered();
    const ST_APP_SETTINGS& settings = PanelTreeApp().Settings();
    // At least 1 in each direction, so that the size lists have an entry and LoadRootLayout cannot
    // limit the wall to zero cells.
    maxRows_ = std::max(1, settings.MonitorSettingRow);
    maxColumns_ = std::max(1, settings.MonitorSettingColumn);
}

void CEnlargeDlg::BuildTreeAndPreview() {
    QWidget* placeholder = nullptr;
    // The first direct child label without text is taken as the tree's place. The preview label
    // has no text either, and only the geometry test rules it out; the path label is passed over
    // because it holds a backslash. Another empty label created earlier would be mistaken for the
    // placeholder.
    for (QObject* child : children()) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->text().isEmpty() &&
            !ui::FindControl<QWidget>(this, kIdPreview)->geometry().contains(label->geometry().topLeft())) {
            placeholder = label;
            break;
        }
    }
    tree_ = new CPanelTreeCtrl(this);
    ui::SetControlId(tree_, kIdTree);
    if (placeholder) {
        tree_->setGeometry(placeholder->geometry());
        placeholder->hide();
    }
    frame_ = new CEnlargeFrame(this);
    const QRect area = ui::FindControl<QWidget>(this, kIdPreview)->geometry();
    frame_->SetLayoutRect({area.left(), area.top(), area.width(), area.height()});
}

void CEnlargeDlg::LoadRootLayout() {
    const tagTOLVEX_GROUP_DATA* root = tree_ ? tree_->GetRootGroupData() : nullptr;
    // The tree reads the root record when it loads; before that the record is read with the tree's first load.
    if (!root) {
        return;
    }
    // The root values keep the stored size, while the wall values are limited to what the page can
    // show. With 6 stored columns and a maximum of 5, rootColumns is 6 and wallColumns_ is 5. A
    // stored size of zero or less counts as 2.
    rootPortrait = root->portrait;
    rootColumns = root->columns > 0 ? root->columns : 2;
    rootRows = root->rows > 0 ? root->rows : 2;
    std::copy(std::begin(root->bezel), std::end(root->bezel), rootBezel);
    wallPortrait_ = rootPortrait;
    wallColumns_ = std::min(rootColumns, maxColumns_);
    wallRows_ = std::min(rootRows, maxRows_);
}

void CEnlargeDlg::FillSizeCombos() {
    // The item at index i stands for the size i + 1; ShowLayoutControls and the handlers of the
    // lists convert in the same way.
    for (int i = 1; i <= maxColumns_; ++i) {
        columnsCombo_->addItem(QString::asprintf("%d", i));
    }
    for (int i = 1; i <= maxRows_; ++i) {
        rowsCombo_->addItem(QString::asprintf("%d", i));
    }
}

void CEnlargeDlg::ShowLayoutControls() {
    // The signals are blocked because the controls follow the layout here; this update must not
    // look like a choice made by the operator.
    const QSignalBlocker columns(columnsCombo_);
    const QSignalBlocker rows(rowsCombo_);
    columnsCombo_->setCurrentIndex(wallColumns_ - 1);
    rowsCombo_->setCurrentIndex(wallRows_ - 1);
    ui::FindControl<QPushButton>(this, kIdLandscape)->setChecked(wallPortrait_ == 0);
    ui::FindControl<QPushButton>(this, kIdPortrait)->setChecked(wallPortrait_ != 0);
}

void CEnlargeDlg::ConnectControls() {
    OnCommand(this, kIdNew, [this] { OnNew(); });
    OnCommand(this, kIdAssign, [this] { AssignSelectedMonitor(); });
    OnCommand(this, kIdRemove, [this] { OnRemove(); });
    OnCommand(this, kIdExecuteEnlarge, [this] { OnExecuteEnlarge(); });
    OnCommand(this, kIdCancelEnlarge, [this] { OnCancelEnlarge(); });
    OnCommand(this, kIdLandscape, [this] { ChangeWallLayout(wallColumns_, wallRows_, 0); });
    OnCommand(this, kIdPortrait, [this] { ChangeWallLayout(wallColumns_, wallRows_, 1); });
    OnCommand(this, kIdSave, [this] { SaveVideoWallFile(); });
    OnCommand(this, kIdLoad, [this] { LoadVideoWallFile(); });
    OnCommand(this, kIdEasyLayout, [this] { OnEasyLayout(); });
    ConnectCommandControls();
    // activated is sent for the operator's choices only, not when the index is set in code. Index
    // 2 asks for 3 columns, with the rows and orientation left as they are.
    connect(columnsCombo_, &QComboBox::activated, this,
            [this](int index) { ChangeWallLayout(index + 1, wallRows_, wallPortrait_); });
    connect(rowsCombo_, &QComboBox::activated, this,
            [this](int index) { ChangeWallLayout(wallColumns_, index + 1, wallPortrait_); });
    for (QLineEdit* edit : bezelEdits_) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // editingFinished also comes when the focus merely leaves the edit. The modified flag,
            // cleared in ShowBezelValues, limits the store to values that were really typed.
            if (edit->isModified()) {
                ReadBezelEdits();
                StoreWallGroupBezels();
            }
        });
    }
}

// ---- Size and state ----

void CEnlargeDlg::GetWallSize(int* columns, int* rows, int* portrait) const {
    *columns = wallColumns_;
    *rows = wallRows_;
    *portrait = wallPortrait_;
}

std::pair<int, int> CEnlargeDlg::CellShift(int cell) const {
    // A cell outside the grid, such as -1 for no cell, has no shift. SetPositionEdits relies on
    // this, since it asks before it tests the cell.
    if (cell < 0 || cell >= static_cast<int>(cellShifts_.size())) {
        return {0, 0};
    }
    return cellShifts_[static_cast<size_t>(cell)];
}

void CEnlargeDlg::RebuildWallCells() {
    if (frame_) {
        frame_->CreateCells(wallColumns_, wallRows_, wallPortrait_ != 0, kEnlargeOwnerVideoWall);
    }
}

void CEnlargeDlg::FillWallCells() {
    // currentWall is -1 while no wall is on show, and the cells then stay empty. Otherwise the
    // caller has just rebuilt the cells, as nothing is cleared here.
    if (!tree_ || tree_->currentWall == -1) {
        return;
    }
    PanelDataArray items;
    tree_->GetAllItems(&items);
    for (PANEL_DATA* item : items) {
        if (!IsMonitor(item) || item->wallNo != tree_->currentWall || !item->wallAssigned) {
            continue;
        }
        frame_->SetCellMonitor(item->wallCell, item->number, item->name.CStr());
        // The colour index repeats after ten blocks, as in OnExecuteEnlarge: block 12 gets index
        // 2. An enlargeNo of -1 stays -1, because the remainder keeps the sign, and that is the
        // index EndBlockMark gives to a marked block.
        if (item->enlarged) {
            frame_->SetCellColor(item->wallCell, item->enlargeState, item->enlargeNo % 10);
        }
    }
}

bool CEnlargeDlg::CellHasMonitor(int cell, PANEL_DATA** monitor) const {
    int number = 0;
    // When the cell shows no monitor, *monitor is left untouched, so callers set their pointer to
    // null first. When the cell names a monitor that the tree no longer has, *monitor becomes null
    // and the result is false as well.
    if (!frame_->GetCellMonitor(cell, &number)) {
        return false;
    }
    HTREEITEM item = tree_->FindItemByNumber(number, false);
    PANEL_DATA* data = tree_->GetItemData(item);
    if (monitor) {
        *monitor = data;
    }
    return data != nullptr;
}

int CEnlargeDlg::HighestWallField(bool enlarge) const {
    PanelDataArray items;
    tree_->GetAllItems(&items);
    // Starting at 0 ignores the -1 of monitors outside a wall or block. Callers add 1 for a new
    // number: with none in use they get 1, with 3 as the highest they get 4.
    int highest = 0;
    for (const PANEL_DATA* item : items) {
        highest = std::max(highest, enlarge ? item->enlargeNo : item->wallNo);
    }
    return highest;
}

// ---- Layout reset ----

void CEnlargeDlg::StoreLayout() {
    // The layout belongs to the group that holds the wall group, or to the caret's group when
    // there is no wall yet. If that item has no record, the layout goes to the root.
    HTREEITEM wallGroup = nullptr;
    HTREEITEM caretGroup = tree_->GetCaretGroup(nullptr);
    HTREEITEM holder = tree_->GetWallContext(caretGroup, &wallGroup, nullptr, nullptr, nullptr);
    if (!holder) {
        holder = caretGroup;
    }
    if (const PANEL_DATA* group = tree_->GetItemData(holder)) {
        // The change is made on a copy of the record, which is then handed to UpdateItem; the copy
        // keeps the fields that are not set here.
        PANEL_DATA layout = *group;
        layout.portrait = wallPortrait_;
        layout.wallColumns = wallColumns_;
        layout.wallRows = wallRows_;
        std::copy(std::begin(bezel_), std::end(bezel_), layout.bezel);
        tree_->UpdateItem(&layout);
    } else {
        // The page's own root values and the tree's root record are changed together.
        // TakeGroupLayout reads the former, so leaving them behind would bring the old size back
        // at the next selection of the root.
        rootPortrait = wallPortrait_;
        rootColumns = wallColumns_;
        rootRows = wallRows_;
        std::copy(std::begin(bezel_), std::end(bezel_), rootBezel);
        tagTOLVEX_GROUP_DATA root = *tree_->GetRootGroupData();
        root.portrait = wallPortrait_;
        root.columns = wallColumns_;
        root.rows = wallRows_;
        std::copy(std::begin(bezel_), std::end(bezel_), root.bezel);
        tree_->StoreRootGroupData(&root);
    }
    // Bezels are stored in the wall group too, since OnSelChanged reads them from there and not
    // from the group that holds it.
    if (const PANEL_DATA* wall = tree_->GetItemData(wallGroup)) {
        PANEL_DATA bezels = *wall;
        std::copy(std::begin(bezel_), std::end(bezel_), bezels.bezel);
        tree_->UpdateItem(&bezels);
    }
}

void CEnlargeDlg::ResetLayout(ResetMode mode) {
    // Stored before anything is reset: bezel_ still has its values here, and below it is filled
    // with the default for the new layout.
    if (mode == ResetMode::New) {
        StoreLayout();
    }
    currentCell_ = 0;
    CEnlargeDlg::RebuildWallCells();
    frame_->SetCurrentCell(currentCell_);
    // There is one shift for each cell of the current size, all zero. Other code checks cell
    // numbers against this vector's size, so it has to be remade whenever the size changes.
    cellShifts_.assign(static_cast<size_t>(wallColumns_ * wallRows_), {0, 0});
    SetPositionEdits(-1);
    selectionHandling_ = true;
    marking_ = false;
    blockMarked_ = false;
    startCell_ = endCell_ = -1;
    frame_->ClearBlockList();
    if (mode == ResetMode::New) {
        std::fill(std::begin(bezel_), std::end(bezel_), kDefaultBezel);
        ShowBezelValues();
    }
    ClearSent();
    ui::FindControl<QWidget>(this, kIdSend)->setEnabled(false);
    // Everything is switched off first; the steps below, and the selection changes they cause,
    // switch on what applies.
    SetButtons(false, false, false, false);
    ShowBezelControls(CModelCode(pageModelName_.c_str(), pageModelFlags_));
    EnableBezelControls(false);

    switch (mode) {
    case ResetMode::Start:
        // An earlier run's unfinished edits are undone before the wall is shown, so that the preview shows
        // the restored layout.
        tree_->RestoreBackupFiles();
        ShowAssignedMonitors();
        break;
    case ResetMode::New:
    case ResetMode::Select: {
        CPanelTreeCtrl::DeleteBackupFiles();
        if (mode == ResetMode::New) {
            // While this is set, OnSelChanged stops before it touches cells and buttons, so
            // selection changes during the clearing do not act on a half-dissolved wall.
            resetBusy_ = true;
            HTREEITEM wallGroup = nullptr;
            HTREEITEM caret = tree_->GetCaretItem();
            HTREEITEM holder = tree_->GetWallContext(caret, &wallGroup, nullptr, nullptr, nullptr);
            // The enlarge blocks are dissolved first and the wall places after them, in two passes
            // over different groups: the wall group for the blocks, its holder for the places.
            if (wallGroup) {
                tree_->ClearWallAssignments(wallGroup, CPanelTreeCtrl::kClearEnlarge);
            }
            if (holder) {
                // The holder is looked up again: dissolving the blocks rebuilt items below it.
                holder = tree_->GetWallContext(tree_->GetCaretItem(), nullptr, nullptr, nullptr, nullptr);
                tree_->ClearWallAssignments(holder ? holder : caret, CPanelTreeCtrl::kClearWallPlace);
            }
            resetBusy_ = false;
        }
        // No wall is on show after a reset. Only in Select mode is the caret's wall then looked up
        // and drawn; after New the grid stays empty, even if the caret is in a group that has a
        // wall elsewhere below it.
        tree_->currentWall = -1;
        int wall = -1;
        if (mode == ResetMode::Select && tree_->IsOutsideCurrentWall(tree_->GetCaretItem(), &wall) && wall != -1) {
            tree_->currentWall = wall;
            CEnlargeDlg::RebuildWallCells();
            CEnlargeDlg::FillWallCells();
        }
        tree_->RestoreBackupFiles();
        break;
    }
    case ResetMode::Leave:
        tree_->RestoreBackupFiles();
        ShowAssignedMonitors();
        break;
    }
    // The page's model served only for the choice of bezel controls above. From here on that
    // choice follows the monitor that is selected or shown.
    pageModelName_.clear();
    pageModelFlags_ = 0;
    EnableSend();
    RefreshInputModeControls();
    EnableEasyLayout();
}

void CEnlargeDlg::ShowAssignedMonitors() {
    // RefreshPage comes first because it reloads the tree and may rebuild the cells, which would
    // wipe out names written before it.
    CEnlargeDlg::RefreshPage();
    PanelDataArray items;
    tree_->GetAllItems(&items);
    for (const PANEL_DATA* item : items) {
        if (!IsMonitor(item) || !item->wallAssigned) {
            continue;
        }
        // With currentWall at -1 the monitors of all walls pass this test; otherwise only those of
        // the wall on show do.
        if (tree_->currentWall != -1 && item->wallNo != tree_->currentWall) {
            continue;
        }
        frame_->SetCellMonitor(item->wallCell, item->number, item->name.CStr());
        ShowBezelControlsFor(item);
    }
}

// ---- Bezels ----

void CEnlargeDlg::ShowBezelValues() {
    for (size_t i = 0; i < bezelEdits_.size(); ++i) {
        bezelEdits_[i]->setText(QString::asprintf("%d", bezel_[i]));
        // Clearing the flag marks the text as the page's own, so that the editingFinished handler
        // does not store it again.
        bezelEdits_[i]->setModified(false);
    }
}

// Text that is not a whole number leaves the old value in force, and other values are limited to 0
// to 100. With 50 in force, "abc" gives 50 and "120" gives 100. Writing the values back makes the
// edits show what was really taken.
void CEnlargeDlg::ReadBezelEdits() {
    for (size_t i = 0; i < bezelEdits_.size(); ++i) {
        bool ok = false;
        const int value = bezelEdits_[i]->text().trimmed().toInt(&ok);
        if (ok) {
            bezel_[i] = std::clamp(value, 0, 100);
        }
    }
    ShowBezelValues();
}

void CEnlargeDlg::StoreWallGroupBezels() {
    // With the caret in the root's own level nothing is stored, even if a wall is on show.
    // Elsewhere the record of the wall group receives the bezels, if there is one.
    HTREEITEM caretGroup = tree_->GetCaretGroup(nullptr);
    if (caretGroup == tree_->GetRootItem()) {
        return;
    }
    HTREEITEM wallGroup = nullptr;
    tree_->GetWallContext(caretGroup, &wallGroup, nullptr, nullptr, nullptr);
    if (const PANEL_DATA* wall = tree_->GetItemData(wallGroup)) {
        PANEL_DATA bezels = *wall;
        std::copy(std::begin(bezel_), std::end(bezel_), bezels.bezel);
        tree_->UpdateItem(&bezels);
    }
}

void CEnlargeDlg::ShowBezelControls(const CModelCode& model) {
    const bool edges = model.IsFamily7Model9OrLater();
    for (size_t i = 0; i < bezelEdits_.size(); ++i) {
        // Indexes 0 and 1 are the horizontal and vertical bezels, 2 to 5 the four edges. A model
        // uses one set or the other, so the two are never visible together.
        const bool visible = i < 2 ? !edges : edges;
        bezelEdits_[i]->setVisible(visible);
        bezelLabels_[i]->setVisible(visible);
    }
}

void CEnlargeDlg::ShowBezelControlsFor(const PANEL_DATA* monitor) {
    // Without a monitor the edits stay as the last one left them.
    if (monitor) {
        ShowBezelControls(CModelCode(monitor->modelName.CStr(), monitor->optionFlags));
    }
}

void CEnlargeDlg::EnableBezelControls(bool on) {
    for (size_t i = 0; i < bezelEdits_.size(); ++i) {
        bezelEdits_[i]->setEnabled(on);
        bezelLabels_[i]->setEnabled(on);
    }
    ui::FindControl<QWidget>(this, kIdBezelGroup)->setEnabled(on);
}

// ---- Buttons ----

void CEnlargeDlg::SetButtons(bool assign, bool remove, bool execute, bool cancel) {
    ui::FindControl<QWidget>(this, kIdAssign)->setEnabled(assign);
    ui::FindControl<QWidget>(this, kIdRemove)->setEnabled(remove);
    ui::FindControl<QWidget>(this, kIdExecuteEnlarge)->setEnabled(execute);
    ui::FindControl<QWidget>(this, kIdCancelEnlarge)->setEnabled(cancel);
}

void CEnlargeDlg::EnableSend() {
    ui::FindControl<QWidget>(this, kIdSend)->setEnabled(HasSendableMonitors());
}

void CEnlargeDlg::EnableEasyLayout() {
    HTREEITEM caret = tree_->GetCaretItem();
    const PANEL_DATA* data = tree_->GetItemData(caret);
    // Allowed on no selection, on the root and on groups, but not on an enlarge group or a
    // monitor. OnEasyLayout tests for the latter two again before it starts.
    const bool on = !caret || caret == tree_->GetRootItem() ||
                    (data && data->kind == kPanelKindGroup && !tree_->IsEnlargeGroup(caret));
    ui::FindControl<QWidget>(this, kIdEasyLayout)->setEnabled(on);
}

void CEnlargeDlg::SetPositionEdits(int cell) {
    const auto [h, v] = CellShift(cell);
    // A negative cell empties both edits, which differs from a cell whose shift is 0.
    const bool show = cell >= 0;
    ui::FindControl<QLineEdit>(this, kIdPositionH)->setText(show ? QString::number(h) : QString());
    ui::FindControl<QLineEdit>(this, kIdPositionV)->setText(show ? QString::number(v) : QString());
}

// ---- Page life ----

void CEnlargeDlg::RefreshPage() {
    if (!tree_) {
        return;
    }
    // Reloading replaces what the tree holds, so the placing is written again from the cells: each
    // cell's monitor is found by number, and its record gets back the assigned mark and the cell
    // number.
    tree_->Reload();
    const int count = wallColumns_ * wallRows_;
    for (int cell = 0; cell < count; ++cell) {
        int number = 0;
        if (!frame_->GetCellMonitor(cell, &number)) {
            continue;
        }
        HTREEITEM item = tree_->FindItemByNumber(number, false);
        PANEL_DATA* monitor = tree_->GetItemData(item);
        // The monitor has left the registration since the cell was filled, so its cell is emptied.
        if (!monitor) {
            frame_->ClearCell(cell, nullptr);
            continue;
        }
        monitor->wallAssigned = 1;
        monitor->wallCell = cell;
        tree_->UpdateItemImage(item);
        tree_->SetCheck(item, true);
    }
    frame_->SetCurrentCell(currentCell_);
    // Marking is given up without touching any record, since the reload has already replaced them.
    marking_ = false;
    blockMarked_ = false;
    startCell_ = endCell_ = -1;
    PANEL_DATA* current = nullptr;
    // Selecting the monitor leads to OnSelChanged, which draws its wall if that is not yet on
    // show. Without a monitor at the current cell no selection change does this, so the cells are
    // rebuilt here.
    if (CellHasMonitor(currentCell_, &current)) {
        tree_->SelectItemByData(current);
    } else {
        CEnlargeDlg::RebuildWallCells();
        CEnlargeDlg::FillWallCells();
    }
    EnableInputAndIdControls();
}

bool CEnlargeDlg::CanLeavePage() {
    // Leaving is never refused. The backup files are deleted before the reset, whose Leave branch
    // restores from them, so the edits made on this page stay in force.
    CPanelTreeCtrl::DeleteBackupFiles();
    hide();
    if (tree_) {
        tree_->SetWallSize(wallColumns_, wallRows_);
        ResetLayout(ResetMode::Leave);
        ShowLayoutControls();
        frame_->SetPortrait(wallPortrait_ != 0);
        EnableSend();
    }
    return true;
}

void CEnlargeDlg::customEvent(QEvent* event) {
    if (event->type() == kAssignAfterDoubleClick) {
        AssignSelectedMonitor();
        return;
    }
    CBaseDialog::customEvent(event);
}

// ---- Tree notifications ----

void CEnlargeDlg::OnItemClick(HTREEITEM /*item*/, bool checkClick) {
    // The bezel values are taken on every click, so that one still being typed is not lost when
    // the operator goes on in the tree.
    ReadBezelEdits();
    StoreWallGroupBezels();
    if (checkClick) {
        EnableSend();
        RefreshInputModeControls();
    }
}

void CEnlargeDlg::OnItemDblClk(HTREEITEM /*caret*/) {
    QApplication::postEvent(this, new QEvent(kAssignAfterDoubleClick));
}

bool CEnlargeDlg::OnDragOver(const QPoint& screenPoint) {
    return frame_->TrackDragPoint(screenPoint);
}

void CEnlargeDlg::OnDragDrop(const QPoint& screenPoint) {
    frame_->DropOnCell(screenPoint);
}

void CEnlargeDlg::ShowPath(HTREEITEM holder) {
    QString path;
    // Built from the inside outwards by putting each name in front, stopping below the root. A
    // group B inside A gives \A\B. Enlarge groups are left out, and a name of more than 16
    // characters is cut to 16 and followed by three dots.
    for (HTREEITEM item = holder; item && item != tree_->GetRootItem(); item = item->parent()) {
        if (tree_->IsEnlargeGroup(item)) {
            continue;
        }
        const PANEL_DATA* data = tree_->GetItemData(item);
        QString name = data ? QString::fromUtf8(data->name.CStr()) : QString();
        if (name.size() > kMaxPathName) {
            name = name.left(kMaxPathName) + "...";
        }
        path.prepend("\\" + name);
    }
    ui::FindControl<QLabel>(this, kIdPath)->setText(path.isEmpty() ? QStringLiteral("\\") : path);
}

void CEnlargeDlg::TakeGroupLayout(const PANEL_DATA* holder) {
    // Without a record the root's layout applies. A group whose name starts with "Multi Group"
    // supplies none, and the layout in force stays.
    int portrait = rootPortrait;
    int columns = rootColumns;
    int rows = rootRows;
    if (holder) {
        if (std::strncmp(holder->name.CStr(), "Multi Group", 11) == 0) {
            ShowLayoutControls();
            return;
        }
        portrait = holder->portrait;
        columns = holder->wallColumns > 0 ? holder->wallColumns : 2;
        rows = holder->wallRows > 0 ? holder->wallRows : 2;
    }
    const bool portraitChanged = portrait != wallPortrait_;
    // Set before the size is compared, because both branches below build their cells from
    // wallPortrait_.
    wallPortrait_ = portrait;
    columns = std::min(columns, maxColumns_);
    rows = std::min(rows, maxRows_);
    // A size of 1 by 1 is not a wall and leaves the present size alone. A new size needs the full
    // reset, as shifts and marks refer to the old cells; a changed orientation alone only needs
    // the cells drawn anew.
    if ((columns != wallColumns_ || rows != wallRows_) && !(columns == 1 && rows == 1)) {
        wallColumns_ = columns;
        wallRows_ = rows;
        tree_->SetWallSize(columns, rows);
        ResetLayout(ResetMode::Select);
    } else if (portraitChanged) {
        CEnlargeDlg::RebuildWallCells();
        CEnlargeDlg::FillWallCells();
    }
    ShowLayoutControls();
}

void CEnlargeDlg::OnSelChanged() {
    if (!tree_ || !frame_) {
        return;
    }
    ui::FindControl<QLabel>(this, kIdPath)->setText(QStringLiteral("\\"));
    HTREEITEM caretGroup = tree_->GetCaretGroup(nullptr);
    HTREEITEM wallGroup = nullptr;
    HTREEITEM enlargeGroup = nullptr;
    HTREEITEM holder = tree_->GetWallContext(caretGroup, &wallGroup, nullptr, &enlargeGroup, nullptr);
    if (!holder) {
        holder = caretGroup;
    }
    // This first part loads path, bezels and size from the new selection. It is skipped while
    // AddGroup runs for a new wall or block, so that a selection change during it cannot replace
    // the layout being worked on.
    if (selectionHandling_) {
        ShowPath(holder);
        const PANEL_DATA* wall = tree_->GetItemData(wallGroup);
        for (int i = 0; i < 6; ++i) {
            // Without a wall group the default is used, so the bezels of the wall selected before
            // do not carry over.
            bezel_[i] = wall ? wall->bezel[i] : kDefaultBezel;
        }
        ShowBezelValues();
        TakeGroupLayout(tree_->GetItemData(holder));
        // When an enlarge group is selected, the shifts stored in its monitors are copied to the
        // cells. A wallCell from a larger layout may lie outside the present grid, hence the range
        // test.
        if (tree_->IsEnlargeGroup(caretGroup)) {
            for (int i = 0; i < caretGroup->childCount(); ++i) {
                const PANEL_DATA* monitor = tree_->GetItemData(caretGroup->child(i));
                if (IsMonitor(monitor) && monitor->wallCell >= 0 &&
                    monitor->wallCell < static_cast<int>(cellShifts_.size())) {
                    cellShifts_[static_cast<size_t>(monitor->wallCell)] = {monitor->adjustH, monitor->adjustV};
                }
            }
        }
    }
    if (resetBusy_) {
        return;
    }
    bool assign = false, remove = false, execute = false, cancel = false;
    HTREEITEM caret = tree_->GetCaretItem();
    // During an assign or execute step the wall on show must not be switched, because that step is
    // still writing to its cells.
    if (!assignBusy_ && !executeBusy_) {
        HTREEITEM item = caret;
        if (caret == tree_->GetRootItem() && wallGroup) {
            item = wallGroup;
        }
        int wall = -1;
        tree_->IsOutsideCurrentWall(item, &wall);
        // An item of no wall starts at a fixed cell: 0 in landscape and (columns - 1) * rows in
        // portrait, which is cell 4 for 3 columns and 2 rows. PlaceEasyLayoutMonitors gets its
        // first cell from here.
        if (wall == -1 && item != tree_->GetRootItem()) {
            SelectLayoutCell(wallPortrait_ ? (wallColumns_ - 1) * wallRows_ : 0, false, false);
        }
        // The cells are rebuilt only when another wall comes on show, so moving the selection
        // within one wall does not redraw the grid.
        if (wall != -1 && wall != tree_->currentWall) {
            tree_->currentWall = wall;
            CEnlargeDlg::RebuildWallCells();
            CEnlargeDlg::FillWallCells();
        }
    }
    PANEL_DATA* data = tree_->GetItemData(caret);
    if (!IsMonitor(data)) {
        cancel = caret && tree_->IsEnlargeGroup(caret);
        SelectLayoutCell(-1, false, true);
    } else if (data->enabled) {
        if (data->wallAssigned) {
            execute = data->enlargeState == 1;
            cancel = data->enlargeState == 2;
            remove = data->enlargeState == 0;
            SelectLayoutCell(data->wallCell, false, true);
        } else {
            // Placing needs both a free cell somewhere on the grid and a current cell to put the
            // monitor in.
            assign = frame_->CountAssignedCells() < wallColumns_ * wallRows_ && currentCell_ >= 0;
            SelectLayoutCell(currentCell_, false, true);
        }
    }
    // SelectLayoutCell has set the buttons from the cell's point of view; the values worked out
    // from the selected item replace them here, so this call has to come after it.
    SetButtons(assign, remove, execute, cancel);
    EnableEasyLayout();
    EnableSend();
}

// ---- Cells ----

void CEnlargeDlg::SelectLayoutCell(int cell, bool selectInTree, bool force) {
    // With selectInTree the tree follows the cell, and its OnSelChanged calls back here with
    // selectInTree false, so the exchange ends after one round. force repeats the drawing and the
    // position edits even if the cell is already current.
    ReadBezelEdits();
    bool assign = false, remove = false, execute = false, cancel = false;
    PANEL_DATA* shown = nullptr;
    if (CellHasMonitor(cell, &shown)) {
        if (selectInTree) {
            tree_->SelectItemByData(shown);
            ShowBezelControlsFor(shown);
            EnableBezelControls(true);
        }
        // The cell's colour mode mirrors the monitor's enlargeState: 0 is in no block, 1 is
        // marked, 2 is enlarged. Each state permits exactly one action: remove, execute or cancel.
        const int mode = frame_->GetCellColorMode(cell);
        execute = mode == 1;
        cancel = mode == 2;
        remove = mode == 0;
        if (mode == 0 || mode == 2) {
            ShowBezelControlsFor(tree_->GetCaretItemData());
            EnableBezelControls(true);
        }
    } else {
        EnableBezelControls(false);
        HTREEITEM caret = tree_->GetCaretItem();
        const PANEL_DATA* data = tree_->GetItemData(caret);
        if (IsMonitor(data)) {
            // The cell is empty and a monitor is selected in the tree: it can be assigned here
            // unless it is part of an enlarged block.
            assign = data->enlargeState != 2 && cell >= 0;
        } else {
            cancel = caret && tree_->IsEnlargeGroup(caret);
        }
    }
    SetButtons(assign, remove, execute, cancel);
    // The buttons are already up to date at this point; only the cell's frame and the position
    // edits are left out when nothing has moved.
    if (cell == currentCell_ && !force) {
        return;
    }
    currentCell_ = cell;
    frame_->SetCurrentCell(cell);
    SetPositionEdits(cell);
    if (sent_) {
        EnablePositionButtons(true);
    }
}

// ---- Assign and remove ----

void CEnlargeDlg::AssignSelectedMonitor() {
    HTREEITEM caret = tree_->GetCaretItem();
    PANEL_DATA* monitor = tree_->GetItemData(caret);
    // Each call places one monitor or does nothing. It must be free of any wall and block, and the
    // current cell must lie inside the grid, which also excludes the -1 of no selection.
    if (!IsMonitor(monitor) || monitor->wallAssigned || monitor->enlargeState != 0 || currentCell_ < 0 ||
        currentCell_ >= wallColumns_ * wallRows_) {
        return;
    }
    // The cell belongs to a marked or enlarged block. Replacing its monitor would break the block,
    // so the cell is only selected.
    if (frame_->GetCellColorMode(currentCell_) != 0) {
        SelectLayoutCell(currentCell_, true, true);
        return;
    }
    if (!CModelCode(monitor->modelName.CStr(), monitor->optionFlags).SupportsEnlargeSize(wallColumns_, wallRows_)) {
        return;
    }
    HTREEITEM wallGroup = nullptr;
    int wallNumber = -1;
    HTREEITEM holder = tree_->GetWallContext(caret, &wallGroup, &wallNumber, nullptr, nullptr);
    // While a wall is on show, only a monitor whose surroundings lead to that wall's number may
    // join it. With currentWall at -1 there is no such limit and a new wall can begin.
    if (tree_->currentWall != -1 && (!holder || wallNumber != tree_->currentWall)) {
        return;
    }
    assignBusy_ = true;
    // The wall the monitor's group already has is continued; otherwise a number one above the
    // highest in use is taken.
    const int wall = wallNumber != -1 ? wallNumber : std::max(1, HighestWallField(false) + 1);
    const int number = monitor->number;
    tree_->SetCheck(caret, true);
    // A monitor already in the cell is taken out first. If it was the last of its wall, that group
    // is deleted and the item in wallGroup is no longer valid, so a new group is made below.
    if (RemoveCurrentCell()) {
        wallGroup = nullptr;
    }
    // Removing may have moved items; the caret monitor is looked up again.
    caret = tree_->FindItemByNumber(number, false);
    monitor = tree_->GetItemData(caret);
    // The record keeps the cell number as well as row and column, since the numbering depends on
    // size and orientation and EndBlockMark works with rows and columns.
    const WALL_CELL_POSITION place = WallCellPosition(currentCell_, wallColumns_, wallRows_, wallPortrait_ != 0);
    monitor->wallAssigned = 1;
    monitor->wallNo = wall;
    monitor->wallCell = currentCell_;
    monitor->wallRow = place.row;
    monitor->wallColumn = place.column;
    if (!wallGroup) {
        selectionHandling_ = false;
        wallGroup = tree_->AddGroup(caret, CPanelTreeCtrl::kGroupTypeMulti, 0, wall);
        selectionHandling_ = true;
    }
    if (wallGroup) {
        const int groupNumber = GroupNumberOf(*tree_, wallGroup);
        monitor->parentGroup = groupNumber;
        tree_->MoveMonitor(caret, monitor, groupNumber, CPanelTreeCtrl::kImageWallMember, false);
        tree_->UpdateItemImage(caret);
    }
    frame_->SetCellMonitor(currentCell_, monitor->number, monitor->name.CStr());
    // Copied before the selection moves on, as the bezel controls at the end are to follow the
    // monitor just placed, whatever becomes of its record meanwhile.
    const PANEL_DATA placed = *monitor;
    // Going on to the next free cell lets repeated calls fill the grid, which
    // PlaceEasyLayoutMonitors depends on.
    SelectLayoutCell(frame_->FindNextFreeCell(), true, true);
    tree_->currentWall = wall;
    ClearSent();
    assignBusy_ = false;
    EnableSend();
    ui::FindControl<QWidget>(this, kIdAssign)->setEnabled(false);
    ShowBezelControlsFor(&placed);
    EnableBezelControls(true);
    RefreshInputModeControls();
}

// Takes the monitor out of the current cell and returns whether its wall group was deleted with
// it. False therefore covers both nothing removed and a wall that still has monitors, and
// AssignSelectedMonitor needs only that difference.
bool CEnlargeDlg::RemoveCurrentCell() {
    const PANEL_DATA* caret = tree_->GetCaretItemData();
    PANEL_DATA* shown = nullptr;
    if (!IsMonitor(caret) || caret->enlargeState != 0 || !CellHasMonitor(currentCell_, &shown)) {
        return false;
    }
    HTREEITEM item = tree_->FindItemByNumber(shown->number, false);
    HTREEITEM wallGroup = nullptr;
    HTREEITEM holder = tree_->GetWallContext(item, &wallGroup, nullptr, nullptr, nullptr);
    frame_->ClearCell(currentCell_, nullptr);
    shown->wallAssigned = 0;
    shown->wallCell = shown->wallNo = shown->wallRow = shown->wallColumn = -1;
    // The monitor goes back to the group that holds the wall; with no such group it keeps its
    // present parent. The number is written to the record as well, so that record and tree agree.
    const int holderNumber = holder ? GroupNumberOf(*tree_, holder) : shown->parentGroup;
    shown->parentGroup = holderNumber;
    tree_->MoveMonitor(item, shown, holderNumber, tree_->GetItemImage(shown), false);
    bool wallDeleted = false;
    // An empty wall group is not kept, and with it goes the wall on show.
    if (wallGroup && wallGroup->childCount() == 0) {
        wallDeleted = tree_->DeleteGroupTree(wallGroup, false);
        tree_->currentWall = -1;
    }
    ui::FindControl<QWidget>(this, kIdRemove)->setEnabled(false);
    EnablePositionButtons(false);
    EnableBezelControls(false);
    return wallDeleted;
}

void CEnlargeDlg::OnRemove() {
    RemoveCurrentCell();
    SelectLayoutCell(-1, false, false);
    EnableSend();
}

// ---- Enlarge blocks ----

void CEnlargeDlg::ClearEnlargeFields(PANEL_DATA* monitor, int cell) {
    // Undoes what EndBlockMark and OnExecuteEnlarge wrote, both in the record and in the cell's
    // colour. It does not store the record or move the item; callers do that where it is needed.
    monitor->enlargeState = 0;
    monitor->enlarged = 0;
    std::fill(std::begin(monitor->enlargeArea), std::end(monitor->enlargeArea), -1);
    monitor->enlargeNo = -1;
    frame_->SetCellColor(cell, 0, -1);
}

void CEnlargeDlg::DissolveMarkedBlock() {
    // A marked block exists only in the record fields, the colours and the frame's list, as its
    // group is not made before OnExecuteEnlarge. Clearing these three is therefore enough, and the
    // tree keeps its shape.
    for (int i = 0; i < frame_->GetBlockCount(); ++i) {
        if (PANEL_DATA* monitor = frame_->GetBlockMonitor(i)) {
            ClearEnlargeFields(monitor, frame_->GetBlockCell(i));
        }
    }
    frame_->ClearBlockList();
    blockMarked_ = false;
}

void CEnlargeDlg::BeginBlockMark(int cell) {
    ReadBezelEdits();
    StoreWallGroupBezels();
    // A press on an empty cell starts nothing, but it does dissolve a block that is marked.
    if (!CellHasMonitor(cell, nullptr)) {
        if (blockMarked_) {
            DissolveMarkedBlock();
        }
        return;
    }
    // marking_ is still set when a press had no matching end, and this press then only cancels it.
    // With a block already marked, a press on its start cell keeps it and a press on any other
    // monitor dissolves it.
    if (marking_) {
        marking_ = false;
        startCell_ = -1;
    } else if (!blockMarked_) {
        startCell_ = cell;
        marking_ = true;
    } else if (cell != startCell_) {
        DissolveMarkedBlock();
    }
}

void CEnlargeDlg::EndBlockMark(int cell) {
    if (!marking_ || blockMarked_) {
        return;
    }
    marking_ = false;
    PANEL_DATA* end = nullptr;
    PANEL_DATA* start = nullptr;
    if (!CellHasMonitor(cell, &end)) {
        return;
    }
    endCell_ = cell;
    // Pressed and released on the same cell: a plain click and no block.
    if (endCell_ == startCell_) {
        startCell_ = endCell_ = -1;
        return;
    }
    if (!CellHasMonitor(startCell_, &start)) {
        return;
    }
    // Ordering the corners lets the operator drag in any direction. From row 2, column 1 to row 1,
    // column 3 gives rows 1 to 2 and columns 1 to 3, which is 2 rows, 3 columns and 6 cells.
    const int firstRow = std::min(start->wallRow, end->wallRow);
    const int lastRow = std::max(start->wallRow, end->wallRow);
    const int firstColumn = std::min(start->wallColumn, end->wallColumn);
    const int lastColumn = std::max(start->wallColumn, end->wallColumn);
    const int rows = lastRow - firstRow + 1;
    const int columns = lastColumn - firstColumn + 1;
    blockCellCount_ = rows * columns;
    if (rows > kMaxBlockSide || columns > kMaxBlockSide) {
        return;
    }
    // The whole block is collected before any record is written, so a gap or a monitor already in
    // another block ends the marking with nothing half marked.
    std::vector<std::pair<PANEL_DATA*, int>> block;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int blockCell = WallCellIndex(row, column, wallColumns_, wallRows_, wallPortrait_ != 0);
            PANEL_DATA* monitor = nullptr;
            if (!CellHasMonitor(blockCell, &monitor) || monitor->enlargeState != 0) {
                frame_->ClearBlockList();
                blockCellCount_ = 0;
                return;
            }
            block.emplace_back(monitor, blockCell);
        }
    }
    // The index counts row by row from 0. In a block of rows 1 to 2 and columns 1 to 3, the
    // monitor at row 2, column 3 gets index 5 in [0], column offset 2 in [1] and row offset 1 in
    // [2]. [3] to [6] hold the first and last column and row, [7] and [8] the columns and rows.
    int index = 0;
    for (auto [monitor, blockCell] : block) {
        monitor->enlargeArea[0] = index++;
        monitor->enlargeState = 1;
        monitor->enlarged = 1;
        monitor->enlargeArea[2] = monitor->wallRow - firstRow;
        monitor->enlargeArea[5] = firstRow;
        monitor->enlargeArea[6] = lastRow;
        monitor->enlargeArea[8] = rows;
        monitor->enlargeArea[3] = firstColumn;
        monitor->enlargeArea[4] = lastColumn;
        monitor->enlargeArea[1] = monitor->wallColumn - firstColumn;
        monitor->enlargeArea[7] = columns;
        frame_->AddBlockMonitor(monitor);
        frame_->SetCellColor(blockCell, 1, -1);
    }
    blockMarked_ = true;
    SetButtons(false, false, true, false);
}

void CEnlargeDlg::OnExecuteEnlarge() {
    if (frame_->GetBlockCount() == 0) {
        return;
    }
    executeBusy_ = true;
    blockMarked_ = false;
    ClearSent();
    // Block numbers run over the whole registration and not per wall, as all items are searched
    // for the highest.
    const int number = std::max(1, HighestWallField(true) + 1);
    // Numbers and cells are noted before the group is added, because the frame's list points to
    // records and the tree may rebuild its items meanwhile.
    std::vector<std::pair<int, int>> members; // monitor number, cell
    for (int i = 0; i < frame_->GetBlockCount(); ++i) {
        members.emplace_back(frame_->GetBlockMonitor(i)->number, frame_->GetBlockCell(i));
    }
    selectionHandling_ = false;
    HTREEITEM group = tree_->AddGroup(tree_->GetCaretItem(), CPanelTreeCtrl::kGroupTypeEnlarge, 0, number);
    selectionHandling_ = true;
    if (!group) {
        executeBusy_ = false;
        return;
    }
    const int groupNumber = GroupNumberOf(*tree_, group);
    for (auto [monitorNumber, cell] : members) {
        HTREEITEM item = tree_->FindItemByNumber(monitorNumber, false);
        PANEL_DATA* monitor = tree_->GetItemData(item);
        if (!monitor) {
            continue;
        }
        // State 2 makes the block final: the record gets the block's number and the new group as
        // parent, and then the item moves there. Image and colour both use the last digit of the
        // number, so tree and grid match; block 12 uses 2.
        monitor->enlargeState = 2;
        monitor->enlargeNo = number;
        monitor->parentGroup = groupNumber;
        tree_->MoveMonitor(item, monitor, groupNumber, CPanelTreeCtrl::kImageEnlargeMember + number % 10, false);
        frame_->SetCellColor(cell, 2, number % 10);
    }
    frame_->ClearBlockList();
    ui::FindControl<QWidget>(this, kIdExecuteEnlarge)->setEnabled(false);
    EnableSend();
    executeBusy_ = false;
    SelectLayoutCell(frame_->FindNextFreeCell(), true, false);
}

// Works in two ways: a block that is only marked is cleared in its records, while an executed one
// is also taken out of its enlarge group, which is then deleted.
void CEnlargeDlg::OnCancelEnlarge() {
    // Every monitor's own record is stored: the caret may be another monitor of the block or the enlarge group.
    if (blockMarked_ || frame_->GetBlockCount() > 0) {
        std::vector<std::pair<int, int>> members;
        for (int i = 0; i < frame_->GetBlockCount(); ++i) {
            members.emplace_back(frame_->GetBlockMonitor(i)->number, frame_->GetBlockCell(i));
        }
        frame_->ClearBlockList();
        blockMarked_ = false;
        for (auto [monitorNumber, cell] : members) {
            PANEL_DATA* monitor = tree_->GetItemData(tree_->FindItemByNumber(monitorNumber, false));
            if (!monitor) {
                continue;
            }
            if (cell >= 0 && cell < static_cast<int>(cellShifts_.size())) {
                cellShifts_[static_cast<size_t>(cell)] = {0, 0};
            }
            ClearEnlargeFields(monitor, cell);
            monitor->adjustH = monitor->adjustV = 0;
            PANEL_DATA stored = *monitor;
            tree_->UpdateItem(&stored);
        }
    } else {
        // A monitor of the block stands for the whole block: the selection moves up to its parent,
        // which must be an enlarge group for anything to happen.
        HTREEITEM caret = tree_->GetCaretItem();
        if (IsMonitor(tree_->GetItemData(caret))) {
            caret = caret->parent();
            tree_->SelectItemByData(tree_->GetItemData(caret));
        }
        const PANEL_DATA* enlarge = tree_->GetItemData(caret);
        if (!caret || !enlarge || !tree_->IsEnlargeGroup(caret)) {
            return;
        }
        // The parent of the enlarge group is the wall group the monitors came from, and they
        // return to it.
        const int wallGroupNumber = enlarge->parentGroup;
        // The numbers are listed first because each MoveMonitor takes a child away from the group,
        // which would upset a loop over its children.
        std::vector<int> numbers;
        for (int i = 0; i < caret->childCount(); ++i) {
            const PANEL_DATA* monitor = tree_->GetItemData(caret->child(i));
            if (IsMonitor(monitor)) {
                numbers.push_back(monitor->number);
            }
        }
        for (int monitorNumber : numbers) {
            HTREEITEM item = tree_->FindItemByNumber(monitorNumber, false);
            PANEL_DATA* monitor = tree_->GetItemData(item);
            const int cell = monitor->wallCell;
            if (cell >= 0 && cell < static_cast<int>(cellShifts_.size())) {
                cellShifts_[static_cast<size_t>(cell)] = {0, 0};
            }
            ClearEnlargeFields(monitor, cell);
            // A shift belongs to the enlarged picture, so it goes back to zero in the record as
            // well as in cellShifts_.
            monitor->adjustH = monitor->adjustV = 0;
            monitor->parentGroup = wallGroupNumber;
            tree_->MoveMonitor(item, monitor, wallGroupNumber, CPanelTreeCtrl::kImageWallMember, false);
        }
        if (HTREEITEM group = tree_->FindGroupItem(enlarge->number)) {
            tree_->DeleteGroupTree(group, false);
        }
    }
    ClearSent();
    SetPositionEdits(currentCell_);
}

void CEnlargeDlg::ClearSent() {
    // sent_ lets SelectLayoutCell enable the position buttons. After a change to the layout they
    // stay off until it is set again.
    sent_ = false;
    EnablePositionButtons(false);
}

// ---- Size and orientation ----

bool CEnlargeDlg::SaveWallFile() {
    return SaveVideoWallFile();
}

bool CEnlargeDlg::ConfirmDiscardLayout() {
    // With no monitor on the grid there is nothing to lose, so no question is asked.
    if (frame_->CountAssignedCells() == 0) {
        return true;
    }
    ui::MessageRequest request;
    request.textId = kIdsDiscardLayout;
    request.type = ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION;
    request.owner = this;
    switch (ui::Prompt(request)) {
    case ui::IDYES:
        // Yes goes on only if the file was really saved; giving up in the file dialog or a failed
        // write keeps the layout. No goes on without saving, and any other answer stops.
        return SaveWallFile();
    case ui::IDNO:
        return true;
    default:
        return false;
    }
}

bool CEnlargeDlg::ChangeWallLayout(int columns, int rows, int portrait) {
    const bool changed = columns != wallColumns_ || rows != wallRows_ || portrait != wallPortrait_;
    bool taken = false;
    // The question comes last in the condition, so it is not asked when nothing changes or when 1
    // by 1 is chosen, which is refused.
    if (changed && !(columns == 1 && rows == 1) && ConfirmDiscardLayout()) {
        wallColumns_ = columns;
        wallRows_ = rows;
        wallPortrait_ = portrait;
        tree_->SetWallSize(columns, rows);
        ResetLayout(ResetMode::New);
        taken = true;
    }
    // Runs after a refusal too: the list or button has already changed by the operator's click and
    // must show the size still in force.
    ShowLayoutControls();
    return taken;
}

void CEnlargeDlg::OnNew() {
    if (ConfirmDiscardLayout()) {
        ResetLayout(ResetMode::New);
    }
}

// ---- Video wall file ----

bool CEnlargeDlg::SaveVideoWallFile() {
    ReadBezelEdits();
    ui::FileRequest request;
    request.filterId = kIdsWallFileSaveFilter;
    request.defaultExtension = "vsf";
    request.fileName = fileName_;
    // The file holds the monitors' LAN log-ins: the dialog says so.
    request.caption = ui::LoadResString(kIdsWallFileSaveCaption);
    request.overwritePrompt = true;
    request.owner = this;
    const std::optional<std::string> path = ui::PromptSaveFile(request);
    if (!path || path->empty()) {
        return false;
    }
    CCsvFile file;
    bool written = file.OpenPickedForWriting(path->c_str(), kStoredTextFileMode); // it holds the LAN log-ins
    if (written) {
        WriteVideoWallFile(&file);
        // Closing counts as part of the writing, so data that fails to reach the file at that
        // point is reported like a file that cannot be opened.
        written = file.Close();
    }
    if (!written) {
        ShowCannotOpenFile(this, *path);
        return false;
    }
    fileName_ = FileNameOf(*path);
    return true;
}

void CEnlargeDlg::WriteVideoWallFile(CCsvFile* file) {
    WriteVideoWallContent(*tree_, rootPortrait, rootRows, rootColumns, file);
}

void CEnlargeDlg::LoadVideoWallFile() {
    const int save = ui::MessageBox(kIdsWallFileReplaceRegistration, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this);
    // Yes saves first, and a save that is given up or fails ends the loading. No goes straight on.
    // Any other answer ends it with the registration unchanged.
    if ((save == ui::IDYES && !SaveVideoWallFile()) || (save != ui::IDYES && save != ui::IDNO)) {
        return;
    }
    // Only asked here: the calibration data goes once the file has been read and stored.
    const bool deleteCalibration =
        deleteCalibrationData_ &&
        ui::MessageBox(kIdsDeleteAllCalibration, ui::MB_YESNO | ui::MB_ICONQUESTION, this) == ui::IDYES;
    ui::FileRequest request;
    request.filterId = kIdsWallFileOpenFilter;
    request.defaultExtension = "vsf";
    request.owner = this;
    const std::optional<std::string> path = ui::PromptOpenFile(request);
    if (!path || path->empty()) {
        return;
    }
    CCsvFile file;
    if (!OpenPickedFile(&file, *path, this)) {
        return;
    }
    std::string message;
    const int result = ReadVideoWallFile(&file, &message);
    file.Close();
    fileName_ = FileNameOf(*path);
    if (result != 0) {
        ShowMonitorListError(this, result, message);
        return;
    }
    // Reached only when the file has been read and stored, so a failed load keeps the calibration
    // data even if its deletion was agreed to.
    if (deleteCalibration) {
        CPanelTreeCtrl::DeleteCalibrationData(nullptr);
    }
}

int CEnlargeDlg::ReadVideoWallFile(CCsvFile* file, std::string* message) {
    // The page's present layout is handed to the reader together with the limits on columns and
    // rows.
    WALL_PAGE_LAYOUT page;
    page.portrait = wallPortrait_;
    page.columns = wallColumns_;
    page.rows = wallRows_;
    std::copy(std::begin(bezel_), std::end(bezel_), page.bezel);
    VideoWallFileContent content;
    ImportError error;
    // Reading comes first and storing only follows if it succeeded. The page is touched after
    // both, so on an error it still shows the old registration, and the error's text id is
    // returned instead of 0.
    if (!ReadVideoWallContent(file, page, maxColumns_, maxRows_, &content, &error) ||
        !StoreVideoWallTables(content, &error)) {
        if (message) {
            *message = WallFileErrorText(error);
        }
        return error.textId;
    }
    ShowLoadedLayout(content);
    return 0;
}

void CEnlargeDlg::ShowLoadedLayout(const VideoWallFileContent& content) {
    const WALL_PAGE_LAYOUT& page = content.page;
    // The file's layout becomes both the root's and the one on show, so that selecting the root
    // later brings back the same size.
    wallPortrait_ = rootPortrait = page.portrait;
    wallColumns_ = rootColumns = page.columns;
    wallRows_ = rootRows = page.rows;
    std::copy(std::begin(page.bezel), std::end(page.bezel), rootBezel);
    // The cells of the old registration go before the tree holds the new one.
    tree_->currentWall = -1;
    CEnlargeDlg::RebuildWallCells();
    tree_->SetWallSize(wallColumns_, wallRows_);
    tree_->Reload();
    // The new registration's walls stay as the file has them: the page only starts afresh for its size.
    ResetLayout(ResetMode::Select);
    std::fill(std::begin(bezel_), std::end(bezel_), kDefaultBezel);
    ShowBezelValues();
    // Copied after ResetLayout, which has just sized the vector and filled it with zeros. The loop
    // stops at the shorter list, so cells for which the file has no shift keep 0.
    for (size_t cell = 0; cell < cellShifts_.size() && cell < content.cellShifts.size(); ++cell) {
        cellShifts_[cell] = content.cellShifts[cell];
    }
    SetPositionEdits(currentCell_);
    ShowLayoutControls();
    CEnlargeDlg::RefreshPage();
    // RefreshPage may already have brought a wall on show by its selection; only otherwise is one
    // chosen here.
    if (tree_->currentWall == -1) {
        ShowFirstWall();
    }
    EnableSend();
}

void CEnlargeDlg::ShowFirstWall() {
    PanelDataArray items;
    tree_->GetAllItems(&items);
    // The first wall group in the order of the tree's list is taken. If there is none, the
    // selection and the empty grid stay.
    for (const PANEL_DATA* item : items) {
        if (item->kind == kPanelKindGroup && tree_->IsWallGroup(tree_->FindItemByNumber(item->number, true))) {
            // Selected, the wall group shows its wall as a click on it does, in the size of the group holding it.
            tree_->SelectItemByData(item);
            return;
        }
    }
}

// ---- Easy Layout ----

std::vector<int> CEnlargeDlg::CollectEasyLayoutMonitors(HTREEITEM group, std::string* wallGroupName) const {
    std::vector<int> numbers;
    // Collects in tree order: monitors directly in the group, those in its wall groups, and those
    // in enlarge groups inside these walls. Other groups below are not entered. The lambda
    // receives itself as an argument because it cannot name itself while it is being defined.
    const auto addMonitors = [&](HTREEITEM parent, auto& self) -> void {
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            HTREEITEM child = parent->child(i);
            const PANEL_DATA* data = tree_->GetItemData(child);
            if (IsMonitor(data)) {
                numbers.push_back(data->number);
            } else if (data && parent != group && tree_->IsEnlargeGroup(child)) {
                self(child, self);
            } else if (data && parent == group && tree_->IsWallGroup(child)) {
                if (wallGroupName) {
                    *wallGroupName = data->name.Str();
                }
                self(child, self);
            }
        }
    };
    addMonitors(group, addMonitors);
    return numbers;
}

void CEnlargeDlg::OnEasyLayout() {
    HTREEITEM caret = tree_->GetCaretItem();
    const PANEL_DATA* data = tree_->GetItemData(caret);
    if (!caret || IsMonitor(data) || tree_->IsEnlargeGroup(caret)) {
        return;
    }
    // On a wall group the work starts at the group holding it, so the free monitors beside the
    // wall are counted as well.
    HTREEITEM group = data && tree_->IsWallGroup(caret) ? caret->parent() : caret;
    // Kept because ResetLayout below may rebuild the items; the group is found again by this
    // number, or as the root if it is 0.
    const int groupNumber = GroupNumberOf(*tree_, group);
    std::string wallGroupName;
    std::vector<int> monitors = CollectEasyLayoutMonitors(group, &wallGroupName);
    const size_t cells = static_cast<size_t>(wallColumns_ * wallRows_);
    if (monitors.size() < cells) {
        ui::MessageBox(kIdsEasyLayoutTooFew, ui::MB_OK | ui::MB_ICONERROR, this);
        return;
    }
    // The first monitors in tree order are kept and the rest are named in the question by their
    // first five characters. With 6 monitors for a 2 by 2 wall, the fifth and sixth are listed,
    // for example as "[005],[006]".
    if (monitors.size() > cells) {
        std::string names;
        for (size_t i = cells; i < monitors.size(); ++i) {
            const PANEL_DATA* surplus = tree_->GetItemData(tree_->FindItemByNumber(monitors[i], false));
            names += (i > cells ? "," : "") + FirstCharacters(surplus->name.View(), kEasyLayoutNameLength);
        }
        ui::MessageRequest request;
        request.textId = kIdsEasyLayoutTooMany;
        request.text = ui::LoadResString(kIdsEasyLayoutTooMany) + "\n   " + names;
        request.type = ui::MB_OKCANCEL | ui::MB_ICONQUESTION;
        request.owner = this;
        if (ui::Prompt(request) != ui::IDOK) {
            return;
        }
        monitors.resize(cells);
    }
    if (!wallGroupName.empty()) {
        CEasyLayoutRemovedDlg removed(wallGroupName, this);
        const int answer = removed.DoModal();
        if (answer == CEasyLayoutRemovedDlg::kIdCancel ||
            (answer == CEasyLayoutRemovedDlg::kIdSave && !SaveVideoWallFile())) {
            return;
        }
        ResetLayout(ResetMode::New);
        // Dissolving the wall rebuilt the items; the monitors now in the group are taken in their new order, but
        // only those the operator agreed to place.
        HTREEITEM again = groupNumber != 0 ? tree_->FindGroupItem(groupNumber) : tree_->GetRootItem();
        std::vector<int> agreed;
        for (const int number : CollectEasyLayoutMonitors(again, nullptr)) {
            if (std::find(monitors.begin(), monitors.end(), number) != monitors.end()) {
                agreed.push_back(number);
            }
        }
        // The regrouping may have left fewer of the agreed monitors in the group than there are
        // cells, so the count is checked a second time.
        if (agreed.size() < cells) {
            ui::MessageBox(kIdsEasyLayoutTooFew, ui::MB_OK | ui::MB_ICONERROR, this);
            return;
        }
        monitors = std::move(agreed);
    }
    // The setting dialog is given this list itself, and the order in which the list stands after
    // the dialog is the order of placing.
    PanelDataArray list;
    for (const int number : monitors) {
        list.push_back(tree_->GetItemData(tree_->FindItemByNumber(number, false)));
    }
    CEasyLayoutSettingDlg setting(&list, wallColumns_, wallRows_, this);
    if (setting.DoModal() != ui::IDOK) {
        return;
    }
    std::vector<int> ordered;
    for (const PANEL_DATA* monitor : list) {
        ordered.push_back(monitor->number);
    }
    PlaceEasyLayoutMonitors(ordered);
}

// The order of numbers decides the cells. Selecting each monitor makes it the caret item, and
// AssignSelectedMonitor places it and moves on to the next free cell. Starting from the root with
// no cell selected lets OnSelChanged choose the first cell for the first monitor.
void CEnlargeDlg::PlaceEasyLayoutMonitors(const std::vector<int>& numbers) {
    tree_->SelectRootItem();
    SelectLayoutCell(-1, true, true);
    // A wall of another group shown on the preview would refuse every monitor of this one: the new wall starts
    // on empty cells.
    if (tree_->currentWall != -1) {
        tree_->currentWall = -1;
        CEnlargeDlg::RebuildWallCells();
    }
    // Only kind and number are filled in, which is all that is given here to find the item by.
    PANEL_DATA key(kPanelKindMonitor);
    for (const int number : numbers) {
        key.number = number;
        tree_->SelectItemByData(&key);
        AssignSelectedMonitor();
    }
}
