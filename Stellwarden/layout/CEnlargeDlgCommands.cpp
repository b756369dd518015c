// The video wall page's commands to the monitors: Send, the position shift of a block cell, the ID indication
// and the input mode. The records and batches themselves live in WallRecords and WallSend.
#include "Stellwarden/layout/CEnlargeDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/WallInputMode.h"
#include "Stellwarden/layout/WallSend.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

constexpr int kIdsSelectMonitor = 183;     // "Please select monitor."
constexpr int kIdsSendingPowerInput = 230; // "Sending Power state and Input mode"
constexpr int kIdAdjustmentGroup = 1394;
constexpr int kIdInputModeLabel = 7275;
constexpr int kIdIdIndicationGroup = 7279;

// Null data counts as "not a monitor", so the result of GetItemData can be passed in unchecked.
bool IsMonitor(const PANEL_DATA* data) {
    return data && data->kind == kPanelKindMonitor;
}

} // namespace

// This has to run before the input mode methods, which use inputCombo_ without a null check. The
// two position edits are watched through eventFilter, because Enter and loss of focus need their
// own handling there.
void CEnlargeDlg::ConnectCommandControls() {
    inputCombo_ = ui::FindControl<QComboBox>(this, kIdInputMode);
    OnCommand(this, kIdSend, [this] { OnSend(); });
    for (int id : {kIdUp, kIdDown, kIdLeft, kIdRight}) {
        OnCommand(this, id, [this, id] { OnPositionButton(id); });
    }
    for (int id : {kIdPositionH, kIdPositionV}) {
        ui::FindControl<QLineEdit>(this, id)->installEventFilter(this);
    }
    OnCommand(this, kIdIdOn, [this] { OnIdIndicationOn(); });
    OnCommand(this, kIdIdOff, [this] { OnIdIndicationOff(); });
    // QComboBox emits activated only when the user picks an entry. The setCurrentIndex calls in
    // the input mode methods therefore do not come back here and send a command.
    connect(inputCombo_, &QComboBox::activated, this, [this](int index) { OnInputModeActivated(index); });
}

// The layout is a copy of the page's fields at this moment. Anything still sitting in an edit
// control has to be read into those fields first, as OnSend does with ReadBezelEdits.
WALL_LAYOUT CEnlargeDlg::CurrentLayout() const {
    WALL_LAYOUT layout;
    layout.portrait = wallPortrait_ != 0;
    layout.columns = wallColumns_;
    layout.rows = wallRows_;
    std::copy(std::begin(bezel_), std::end(bezel_), layout.bezel);
    layout.cellShifts = cellShifts_;
    return layout;
}

// ---- Send ----

void CEnlargeDlg::CollectTickedWallMonitors(PanelDataArray* out) const {
    // The search starts at the item GetWallContext returns for the caret's group, or at the group
    // itself when there is none. With neither, out stays as it was.
    HTREEITEM caretGroup = tree_->GetCaretGroup(nullptr);
    HTREEITEM holder = tree_->GetWallContext(caretGroup, nullptr, nullptr, nullptr, nullptr);
    if (!holder) {
        holder = caretGroup;
    }
    if (!holder) {
        return;
    }
    const auto addTicked = [this, out](HTREEITEM item) {
        PANEL_DATA* data = tree_->GetItemData(item);
        if (IsMonitor(data) && tree_->GetCheck(item)) {
            out->push_back(data);
        }
    };
    // The walk goes at most three levels down: children of the holder, members of a wall group,
    // and members of an enlarge group within that wall group. Children of an item that is not a
    // wall group are not visited. Monitors are added in tree order.
    for (int i = 0; i < holder->childCount(); ++i) {
        HTREEITEM item = holder->child(i);
        addTicked(item);
        if (!tree_->IsWallGroup(item)) {
            continue;
        }
        for (int j = 0; j < item->childCount(); ++j) {
            HTREEITEM member = item->child(j);
            addTicked(member);
            if (tree_->IsEnlargeGroup(member)) {
                for (int k = 0; k < member->childCount(); ++k) {
                    addTicked(member->child(k));
                }
            }
        }
    }
}

// One matching ticked monitor is enough. With holder number 5 and current wall 2, a monitor with
// wallNo -1 and parentGroup 5 counts, and so does one with wallNo 2, but one with wallNo 3 does
// not. The early return covers calls made before the tree exists.
bool CEnlargeDlg::HasSendableMonitors() const {
    if (!tree_) {
        return false;
    }
    HTREEITEM caretGroup = tree_->GetCaretGroup(nullptr);
    HTREEITEM holder = tree_->GetWallContext(caretGroup, nullptr, nullptr, nullptr, nullptr);
    if (!holder) {
        holder = caretGroup;
    }
    const PANEL_DATA* holderData = tree_->GetItemData(holder);
    const int holderNumber = holderData ? holderData->number : 0;
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    return std::any_of(ticked.begin(), ticked.end(), [&](const PANEL_DATA* monitor) {
        return (monitor->wallNo == -1 && monitor->parentGroup == holderNumber) ||
               (monitor->wallNo != -1 && monitor->wallNo == tree_->currentWall);
    });
}

void CEnlargeDlg::OnSend() {
    // The bezel edits must be read before CurrentLayout is called, since that copies bezel_ into
    // the layout that is sent.
    ReadBezelEdits();
    PanelDataArray ticked;
    CollectTickedWallMonitors(&ticked);
    PanelDataArray leftTheWall;
    if (!SendWallMonitors(ticked, CurrentLayout(), this, &leftTheWall)) {
        // The snapshots stay, so that the unsent edits can still be undone at the next start.
        return;
    }
    sent_ = true;
    EnablePositionButtons(true);
    // SendWallMonitors fills this list. The monitors in it get their clear records only after the
    // wall itself has been sent.
    if (!leftTheWall.empty()) {
        SendClearRecords(&leftTheWall, wallPortrait_ != 0);
    }
    CPanelTreeCtrl::DeleteBackupFiles();
}

// ---- Position shift ----

PANEL_DATA* CEnlargeDlg::CurrentCellMonitor() const {
    PANEL_DATA* monitor = nullptr;
    // An empty cell gives nullptr, and the methods that call this check for it.
    return CellHasMonitor(currentCell_, &monitor) ? monitor : nullptr;
}

// Passing false turns the adjustment controls off. Passing true turns them on only if the current
// cell's monitor has enlargeState 2, a model of family 4 or later, and a name that is not a dummy.
void CEnlargeDlg::EnablePositionButtons(bool on) {
    const PANEL_DATA* monitor = on ? CurrentCellMonitor() : nullptr;
    const bool usable = monitor && monitor->enlargeState == 2 &&
                        CModelCode(monitor->modelName.CStr(), monitor->optionFlags).IsFamily4OrLater() &&
                        !IsDummyModelName(monitor->name.CStr());
    POSITION_BUTTONS buttons;
    if (usable) {
        const auto [h, v] = CellShift(currentCell_);
        // Which directions remain open depends on the present shift, so this method has to run
        // again after each change of shift. ShiftCurrentCell does that.
        buttons = PositionButtonsFor(monitor->enlargeArea, wallPortrait_ != 0, h, v);
    }
    ui::FindControl<QWidget>(this, kIdUp)->setEnabled(buttons.up);
    ui::FindControl<QWidget>(this, kIdDown)->setEnabled(buttons.down);
    ui::FindControl<QWidget>(this, kIdLeft)->setEnabled(buttons.left);
    ui::FindControl<QWidget>(this, kIdRight)->setEnabled(buttons.right);
    for (int id : {kIdAdjustmentGroup, kIdPositionH, kIdPositionV}) {
        ui::FindControl<QWidget>(this, id)->setEnabled(usable);
    }
}

// A cell without a monitor brings up a warning and returns false, so the caller leaves the stored
// shift alone.
bool CEnlargeDlg::SendPositionAdjustment(bool horizontal, int value) {
    PANEL_DATA* monitor = CurrentCellMonitor();
    if (!monitor) {
        ui::MessageBox(kIdsSelectMonitor, ui::MB_OK | ui::MB_ICONWARNING, this);
        return false;
    }
    return SendPositionShift(monitor, horizontal, value);
}

void CEnlargeDlg::StoreCellAdjustment() {
    // The shifted cell's own monitor is stored: the caret may be another item of the tree.
    PANEL_DATA* monitor = CurrentCellMonitor();
    if (!monitor) {
        return;
    }
    // The shift is looked up by the monitor's own wallCell, and both halves are copied, although a
    // single step changes only one of them.
    const auto [h, v] = CellShift(monitor->wallCell);
    monitor->adjustH = h;
    monitor->adjustV = v;
    PANEL_DATA stored = *monitor;
    tree_->UpdateItem(&stored);
}

// h and v are the complete new pair, and changeH tells which of the two is new. The command goes
// out first and the pair is stored only when that succeeds, so a failed send leaves cellShifts_
// unchanged.
bool CEnlargeDlg::ShiftCurrentCell(bool changeH, int h, int v) {
    if (currentCell_ < 0 || currentCell_ >= static_cast<int>(cellShifts_.size())) {
        return false;
    }
    // The direction and value that are sent come from this result, which takes the wall's
    // orientation into account. The page keeps h and v in its own terms.
    const POSITION_SHIFT shift = PositionShiftFor(wallPortrait_ != 0, changeH, changeH ? h : v);
    // A value the four characters of the parameter cannot carry would reach the monitor as another command.
    if (!FitsWallParameter(shift.value) || !SendPositionAdjustment(shift.horizontal, shift.value)) {
        return false;
    }
    // The new pair must be stored before the buttons and the monitor record are updated, because
    // both read the shift back through CellShift.
    cellShifts_[static_cast<size_t>(currentCell_)] = {h, v};
    SetPositionEdits(currentCell_);
    EnablePositionButtons(true);
    StoreCellAdjustment();
    return true;
}

// Up and Right add one, Down and Left take one away. From a shift of h 3 and v -2, Up asks for 3
// and -1, and Left asks for 2 and -2.
void CEnlargeDlg::OnPositionButton(int buttonId) {
    const auto [h, v] = CellShift(currentCell_);
    switch (buttonId) {
    case kIdUp:
        ShiftCurrentCell(false, h, v + 1);
        break;
    case kIdDown:
        ShiftCurrentCell(false, h, v - 1);
        break;
    case kIdLeft:
        ShiftCurrentCell(true, h - 1, v);
        break;
    case kIdRight:
        ShiftCurrentCell(true, h + 1, v);
        break;
    default:
        break;
    }
}

void CEnlargeDlg::OnPositionEnter(bool horizontal) {
    QLineEdit* edit = ui::FindControl<QLineEdit>(this, horizontal ? kIdPositionH : kIdPositionV);
    const std::optional<int> typed = ParseWholeInt(ui::ToStdString(edit->text()));
    const auto [h, v] = CellShift(currentCell_);
    // The test of typed comes first, so the optional is not read when the text is no whole number.
    // With a shift of 3 and -2, typing 7 in the horizontal edit asks for 7 and -2.
    const bool shifted = typed && ShiftCurrentCell(horizontal, horizontal ? *typed : h, horizontal ? v : *typed);
    if (!shifted) {
        SetPositionEdits(currentCell_);
    }
    // Focus moves on whether or not the shift was taken. The FocusOut this causes rewrites both
    // edits from the stored shift, so it has to come after ShiftCurrentCell.
    focusNextChild();
}

bool CEnlargeDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool positionEdit =
        watched == ui::FindControlWidget(this, kIdPositionH) || watched == ui::FindControlWidget(this, kIdPositionV);
    if (positionEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnPositionEnter(watched == ui::FindControlWidget(this, kIdPositionH));
            // Returning true ends the key press here, so neither the edit nor the dialog handles
            // Enter a second time.
            return true;
        }
    }
    if (positionEdit && event->type() == QEvent::FocusOut) {
        // A typed value counts only with Enter.
        SetPositionEdits(currentCell_);
    }
    return CBaseDialog::eventFilter(watched, event);
}

// ---- ID indication ----

void CEnlargeDlg::OnIdIndicationOn() {
    // The ID indication takes the monitors from GetSelectedMonitors, not from the walk through the
    // wall that OnSend uses.
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    SendIdIndication(ticked, true);
}

void CEnlargeDlg::OnIdIndicationOff() {
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    SendIdIndication(ticked, false);
}

// ---- Input mode ----

void CEnlargeDlg::FillInputModeCombo() {
    inputCombo_->clear();
    // clear() has removed the placeholder along with the other entries, so the flag must follow or
    // the next reset would not insert it again.
    inputPlaceholder_ = false;
    std::string modelName;
    int modelFlags = 0;
    if (tree_->GetSelectionModelKind(&modelName, &modelFlags) != 1) {
        modelName.clear();
        modelFlags = 0;
    }
    const CModelCode model(modelName.c_str(), modelFlags);
    // GetInputList is called twice: with null to learn the number of inputs, then to fill the
    // vector. A negative number is treated as no inputs.
    std::vector<int> positions(static_cast<size_t>(std::max(0, model.GetInputList(nullptr))));
    model.GetInputList(positions.data());
    for (int position : positions) {
        std::string label;
        LoadInputLabel(position, &label);
        inputCombo_->addItem(ui::ToQString(label), position);
    }
}

// The entry for position 0 goes in at index 0 at most once, guarded by inputPlaceholder_. The
// chosen mode returns to 0 along with it.
void CEnlargeDlg::ResetInputModeCombo() {
    if (!inputPlaceholder_) {
        std::string label;
        LoadInputLabel(0, &label);
        inputCombo_->insertItem(0, ui::ToQString(label), 0);
        inputPlaceholder_ = true;
    }
    inputMode_ = 0;
    inputCombo_->setCurrentIndex(0);
}

void CEnlargeDlg::SelectInputModeEntry() {
    const int first = inputPlaceholder_ ? 1 : 0;
    for (int index = first; index < inputCombo_->count(); ++index) {
        if (inputCombo_->itemData(index).toInt() != inputMode_) {
            continue;
        }
        // Once a real input is chosen the placeholder goes, which moves the other entries up by
        // one. An entry found at index 3 is then at index 2, hence the decrement.
        if (inputMode_ != 0 && inputPlaceholder_) {
            inputCombo_->removeItem(0);
            inputPlaceholder_ = false;
            --index;
        }
        inputCombo_->setCurrentIndex(index);
        return;
    }
    // No entry carries inputMode_, so the combo falls back to the placeholder and inputMode_
    // becomes 0.
    ResetInputModeCombo();
}

void CEnlargeDlg::EnableInputAndIdControls() {
    const int kind = tree_->GetSelectionModelKind(nullptr, nullptr);
    const bool on = kind != 0 && kind != 3;
    for (int id : {kIdInputMode, kIdInputModeLabel, kIdIdOn, kIdIdOff, kIdIdIndicationGroup}) {
        ui::FindControl<QWidget>(this, id)->setEnabled(on);
    }
}

void CEnlargeDlg::UpdateInputModeForSelection() {
    std::string modelName;
    int modelFlags = 0;
    // The page's model changes only when the selection kind is 1. For other kinds the model noted
    // earlier is kept.
    if (tree_->GetSelectionModelKind(&modelName, &modelFlags) == 1) {
        pageModelName_ = modelName;
        pageModelFlags_ = modelFlags;
    }
    EnableInputAndIdControls();
    ResetInputModeCombo();
}

void CEnlargeDlg::RefreshInputModeControls() {
    UpdateInputModeForSelection();
    FillInputModeCombo();
    // FillInputModeCombo has cleared the combo and the placeholder flag, so the reset done within
    // UpdateInputModeForSelection has to be repeated.
    ResetInputModeCombo();
}

void CEnlargeDlg::OnInputModeActivated(int index) {
    // The position is read before the placeholder is removed, because removal shifts the indexes:
    // an entry picked at index 2 sits at index 1 afterwards.
    const int position = inputCombo_->itemData(index).toInt();
    if (inputPlaceholder_) {
        if (index == 0) {
            return;
        }
        inputCombo_->removeItem(0);
        inputPlaceholder_ = false;
    }
    ChangeInputMode(position);
    SelectInputModeEntry();
}

void CEnlargeDlg::ChangeInputMode(int position) {
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    if (!ticked.empty()) {
        pageModelName_ = ticked.front()->modelName.Str();
        pageModelFlags_ = ticked.front()->optionFlags;
    }
    if (position != 0) {
        SendInputMode(position);
    }
    // The choice stands whether or not the monitors took it.
    inputMode_ = position;
}

bool CEnlargeDlg::SendInputMode(int position) {
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    if (ticked.empty()) {
        ui::MessageBox(kIdsSelectMonitor, ui::MB_OK | ui::MB_ICONERROR, this);
        return false;
    }
    PanelDataArray monitors;
    std::copy_if(ticked.begin(), ticked.end(), std::back_inserter(monitors),
                 [](const PANEL_DATA* monitor) { return !IsDummyModelName(monitor->name.CStr()); });
    // When the ticked monitors are all dummies nothing is sent and no message appears. Only an
    // empty selection gets the message above.
    if (position == 0 || monitors.empty()) {
        return false;
    }
    int value = position;
    ST_MONITOR_COMMAND record;
    // The position is padded to four digits, so 7 becomes "INPS0007".
    PutRecord(&record, CMD_CALLBACK, FormatInt("INPS%04d", position), nullptr);
    // The record points at a local variable, so the callback may use it only while this method is
    // running.
    record.value = &value;
    record.callback = SetWallInputModeCallback;
    return RunCommandBatch(1, &record, &monitors, kIdsSendingPowerInput, 0, nullptr, false);
}
