/*
 * Keeps the controls of a settings page, the stored values and the monitors in step. A page is
 * attached to a monitor tree and a settings record, created, and then told its multi and input
 * modes, which Refresh replays at any later time. User changes arrive in the value, button and
 * list handlers and pass through SendOrTick, which sends them at once or, in multi mode, ticks the
 * item for a later SendCheckedItems. A handler whose send fails puts the old value back. Receiving
 * runs the records built by the derived page, marks the page as read and lifts the lock that
 * EnableByReadState puts on unread pages.
 */
#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/ValueSlider.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/number_text.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cstring>

namespace {

// v cut down to a multiple of step, truncating toward zero; v itself without quantising or with no step.
int Quantised(int v, bool quantise, int step) {
    // With a step of 2, 7 becomes 6 and -7 becomes -6.
    return quantise && step != 0 ? step * (v / step) : v;
}

} // namespace

CBaseOperation::CBaseOperation(int templateId, QWidget* parent, int receiveCaptionId, int readButtonId)
    : QDialog(parent), templateId_(templateId), receiveCaptionId_(receiveCaptionId), readButtonId_(readButtonId) {}

CBaseOperation::~CBaseOperation() = default;

// Attach belongs before this call, since a derived OnInitDialog may bind its controls to fields of
// the settings record, as the audio page does.
bool CBaseOperation::Create(QWidget* parent) {
    // A child page without frame or caption, shown by the tab control.
    setParent(parent, Qt::Widget);
    hide();
    return OnInitDialog();
}

// ---- The page contract ----

void CBaseOperation::SetMultiMode(bool multi) {
    // An override has to call this base version, or Refresh would later replay a stale mode.
    multiMode_ = multi;
}

void CBaseOperation::SetInputMode(int inputMode) {
    inputMode_ = inputMode;
}

// Stores the pointers without updating a control; the page shows the new record after the next
// Refresh.
void CBaseOperation::Attach(CPanelTreeCtrl* tree, ST_MONITOR_SETTING* settings) {
    tree_ = tree;
    settings_ = settings;
}

// Both calls are virtual, so the derived page reapplies its own rules. The input mode comes second
// and can narrow what the multi mode has enabled, as the audio page does with its reset button.
void CBaseOperation::Refresh() {
    SetMultiMode(multiMode_);
    SetInputMode(inputMode_);
}

int CBaseOperation::BuildSendRecords(bool /*allItems*/, ST_MONITOR_COMMAND* /*out*/) {
    return 0;
}

// A restore covers the whole page, so the check boxes are ignored.
int CBaseOperation::BuildRestoreRecords(ST_MONITOR_COMMAND* out) {
    return BuildSendRecords(true, out);
}

// Brings stored values into the range the sliders currently have: a stored 10 under a range of -5
// to 5 becomes 5. Nothing is sent, and an item without a slider has no range here and is left
// alone.
void CBaseOperation::ClampValuesToRanges() {
    for (const VALUE_ITEM& item : items_) {
        const QSlider* slider = Slider(item.sliderId);
        if (!slider)
            continue;
        const int clamped = std::clamp(*item.value, slider->minimum(), slider->maximum());
        if (clamped != *item.value) {
            *item.value = clamped;
            SetValueControls(item.editId, item.spinId, item.sliderId, clamped);
        }
    }
}

int CBaseOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* /*out*/) {
    // Zero means there is nothing to read, which also keeps EnableByReadState from locking the
    // page.
    return 0;
}

int CBaseOperation::BuildOwnReceiveRecords(ST_MONITOR_COMMAND* out) {
    return BuildReceiveRecords(out);
}

int CBaseOperation::GetReceiveCaptionId() {
    return receiveCaptionId_;
}

bool CBaseOperation::NeedsReceive() {
    // A page that registered no received flag never counts as unread.
    return receivedFlag_ && *receivedFlag_ == 0;
}

void CBaseOperation::SetReceived(bool received) {
    if (receivedFlag_)
        *receivedFlag_ = received ? 1 : 0;
}

void CBaseOperation::EnableByReadState() {
    // Multi mode is exempt, so switching to it also releases an existing lock.
    const bool unread = !multiMode_ && NeedsReceive() && BuildReceiveRecords(nullptr) > 0;
    if (unread) {
        const QWidget* readButton = readButtonId_ != 0 ? ui::FindControlWidget(this, readButtonId_) : nullptr;
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Controls that are already disabled are not recorded, so unlocking does not enable
            // them by mistake and a repeated call does not record them twice. isEnabledTo looks at
            // the state relative to the page, so a disabled parent does not distort the answer.
            if (control == readButton || !control->isEnabledTo(this))
                continue;
            control->setEnabled(false);
            unreadLocked_.emplace_back(control);
        }
        return;
    }
    if (unreadLocked_.empty())
        return;
    // The guarded pointers become null if a control was destroyed while the page was locked.
    for (const QPointer<QWidget>& control : unreadLocked_) {
        if (control)
            control->setEnabled(true);
    }
    unreadLocked_.clear();
    // The page's own rules decide again what of it is enabled.
    Refresh();
}

// ---- Sending one change ----

PanelDataArray CBaseOperation::SelectedMonitors() const {
    PanelDataArray monitors;
    if (tree_)
        tree_->GetSelectedMonitors(&monitors);
    return monitors;
}

void CBaseOperation::ShowSelectMonitorError() {
    ui::MessageRequest request;
    request.textId = kIdsSelectMonitor;
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = this;
    ui::Prompt(request);
}

// An id of 0 stands for an item without a check box.
void CBaseOperation::Tick(int checkId) {
    if (checkId == 0)
        return;
    if (auto* check = ui::FindControl<QAbstractButton>(ControlHost(), checkId))
        check->setChecked(true);
}

// Reports an empty selection itself, so callers just return on false.
bool CBaseOperation::TakeSelectedMonitors(PanelDataArray* monitors) {
    *monitors = SelectedMonitors();
    if (!monitors->empty())
        return true;
    ShowSelectMonitorError();
    return false;
}

// In multi mode nothing is sent, yet the result is true: callers then keep the new value in the
// record, and SendCheckedItems sends it later because its item is now ticked.
bool CBaseOperation::SendOrTick(int checkId, const std::function<bool(PanelDataArray*)>& send) {
    if (multiMode_) {
        Tick(checkId);
        return true;
    }
    PanelDataArray monitors;
    return TakeSelectedMonitors(&monitors) && send(&monitors);
}

bool CBaseOperation::SendCommandString(int checkId, const char* command, int captionId) {
    const std::vector<std::string> commands{command};
    return SendOrTick(checkId, [&](PanelDataArray* monitors) {
        return RunCommandStrings(&commands, monitors, captionId, 0, nullptr, false);
    });
}

bool CBaseOperation::SendCommandRecords(int checkId, int captionId, int count, ST_MONITOR_COMMAND* records) {
    return SendOrTick(checkId, [&](PanelDataArray* monitors) {
        return RunCommandBatch(count, records, monitors, captionId, 0, nullptr, false);
    });
}

bool CBaseOperation::SendModeChange(int checkId, int captionId, int* field, int value, int count,
                                    ST_MONITOR_COMMAND* records) {
    // The field takes the new value before the send and gets the old one back if the send fails.
    // Only the first entry of done decides, so a failure reported for a later record does not undo
    // the change. In multi mode the lambda does not run and the new value stays.
    const int old = *field;
    *field = value;
    std::vector<bool> done;
    const bool sent = SendOrTick(checkId, [&](PanelDataArray* monitors) {
        RunCommandBatch(count, records, monitors, captionId, 0, nullptr, false, &done);
        return !done.empty() && done.front();
    });
    if (!sent)
        *field = old;
    return sent;
}

// ---- Value item handlers ----

QLineEdit* CBaseOperation::Edit(int id) const {
    return ui::FindControl<QLineEdit>(ControlHost(), id);
}

QSlider* CBaseOperation::Slider(int id) const {
    return ui::FindControl<QSlider>(ControlHost(), id);
}

CUpDownCtrl* CBaseOperation::UpDown(int id) const {
    // Gives null for a control of another class as well as for a missing one.
    return dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(ControlHost(), id));
}

// Writes to the controls without sending. The slider clamps to its range, so ranges must be set
// first. setText also clears the edit's modified flag, so pressing Enter afterwards sends nothing
// until the user types.
void CBaseOperation::SetValueControls(int editId, int spinId, int sliderId, int value) {
    if (QLineEdit* edit = Edit(editId))
        edit->setText(ui::ToQString(FormatInt("%d", value)));
    if (CUpDownCtrl* spin = UpDown(spinId))
        spin->SetPos(static_cast<std::int16_t>(value & 0xFFFF));
    if (QSlider* slider = Slider(sliderId)) {
        slider->setValue(value);
        slider->update();
    }
}

void CBaseOperation::OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId,
                                      const char* format, int* value, NMUPDOWN* change, bool forceStep, int step) {
    // Disabling ends the arrow's auto-repeat: one click is one step.
    if (CUpDownCtrl* spin = UpDown(spinId)) {
        spin->setEnabled(false);
        spin->setEnabled(true);
    }
    // Just the sign of the delta is kept: with a step of 5, a delta of -1 or -3 becomes -5.
    if (forceStep)
        change->iDelta = change->iDelta < 0 ? -step : step;
    const int proposed = change->iPos + change->iDelta;
    QSlider* slider = Slider(sliderId);
    // Without a slider there is no range to test against, and the proposed value passes.
    int position = proposed;
    if (slider) {
        slider->setValue(proposed);
        slider->update();
        // The slider serves as the range check. At 10 in a range of -10 to 10, one step up
        // proposes 11, the slider stays at 10, and the mismatch refuses the step.
        position = slider->sliderPosition();
    }
    // A step the slider's range refuses, or a send that failed, is not taken: all three controls keep showing
    // the stored value, and the up-down control stays where it was.
    if (position != proposed) {
        change->iDelta = 0;
        SetValueControls(editId, spinId, sliderId, *value);
        return;
    }
    if (SendCommandString(checkId, FormatInt(format, proposed).c_str(), captionId)) {
        *value = proposed;
        return;
    }
    change->iDelta = 0;
    SetValueControls(editId, spinId, sliderId, *value);
}

// Text typed but not confirmed with Enter is dropped in favour of the stored value.
void CBaseOperation::OnValueEditKillFocus(int /*captionId*/, int /*checkId*/, int editId, int /*spinId*/,
                                          int /*sliderId*/, const char* /*format*/, int* value) {
    if (QLineEdit* edit = Edit(editId))
        edit->setText(ui::ToQString(FormatInt("%d", *value)));
}

void CBaseOperation::OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId,
                                      const char* format, int* value, bool quantise, int step) {
    QLineEdit* edit = Edit(editId);
    // Enter on an untouched edit sends nothing.
    if (!edit || !edit->isModified())
        return;
    const int entered = platform::ParseLeadingInt(ui::ToStdString(edit->text()));
    // The step is applied before the range. With a step of 2 and a range of -10 to 10, 7 is sent
    // as 6, while 25 becomes 24 and is then clamped to 10.
    const int typed = Quantised(entered, quantise, step);
    int clamped = typed;
    if (QSlider* slider = Slider(sliderId)) {
        slider->setValue(typed);
        slider->update();
        clamped = slider->sliderPosition();
    }
    // The edit shows what is sent: a value cut to the step or clamped to the range replaces the typed text.
    if (clamped != entered)
        edit->setText(ui::ToQString(FormatInt("%d", clamped)));
    // Kept so that a failed send can restore both the record and the controls.
    const int old = *value;
    *value = clamped;
    if (!SendCommandString(checkId, FormatInt(format, clamped).c_str(), captionId)) {
        *value = old;
        SetValueControls(editId, spinId, sliderId, old);
    }
}

void CBaseOperation::OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId,
                                           const char* format, int* value, bool quantise, int step) {
    QSlider* slider = Slider(sliderId);
    if (!slider)
        return;
    int position = slider->sliderPosition();
    if (quantise) {
        position = Quantised(position, quantise, step);
        slider->setValue(position);
    }
    // A slider dragged away and back to the stored value causes no command.
    if (position == *value)
        return;
    if (QLineEdit* edit = Edit(editId))
        edit->setText(ui::ToQString(FormatInt("%d", position)));
    if (SendCommandString(checkId, FormatInt(format, position).c_str(), captionId))
        *value = position;
    else
        SetValueControls(editId, spinId, sliderId, *value);
}

// Previews the value in the edit during a drag; the command waits for the release. The
// isSliderDown test keeps slider changes made by code from overwriting the edit.
void CBaseOperation::OnValueSliderTrack(int /*captionId*/, int /*checkId*/, int editId, int /*spinId*/, int sliderId,
                                        const char* /*format*/, int* /*value*/, bool quantise, int step) {
    QSlider* slider = Slider(sliderId);
    if (!slider || !slider->isSliderDown())
        return;
    if (QLineEdit* edit = Edit(editId))
        edit->setText(ui::ToQString(FormatInt("%d", Quantised(slider->sliderPosition(), quantise, step))));
}

// ---- Binding the controls ----

CUpDownCtrl* CBaseOperation::CreateUpDown(int spinId, int editId) {
    // Owned by the page through its Qt parent. The edit must already exist to become the buddy.
    auto* spin = new CUpDownCtrl(this);
    ui::SetControlId(spin, spinId);
    spin->SetBuddy(Edit(editId));
    return spin;
}

// The handlers capture a copy of the item because items_ may reallocate as more items are added.
// The value pointer inside it is shared, so the field must live as long as the page's controls. An
// up-down control created after this call would get no handler.
void CBaseOperation::BindValueItem(const VALUE_ITEM& item) {
    items_.push_back(item);
    if (CUpDownCtrl* spin = UpDown(item.spinId)) {
        spin->onDeltaPos = [this, item](NMUPDOWN* change) {
            OnValueSpinDelta(item.captionId, item.checkId, item.editId, item.spinId, item.sliderId, item.format,
                             item.value, change, item.quantise, item.step);
            return 0;
        };
    }
    if (QLineEdit* edit = Edit(item.editId))
        edit->installEventFilter(this);
    QSlider* slider = Slider(item.sliderId);
    if (!slider)
        return;
    ConnectValueSlider(
        this, slider,
        [this, item] {
            OnValueSliderTrack(item.captionId, item.checkId, item.editId, item.spinId, item.sliderId, item.format,
                               item.value, item.quantise, item.step);
        },
        [this, item] {
            OnValueSliderReleased(item.captionId, item.checkId, item.editId, item.spinId, item.sliderId, item.format,
                                  item.value, item.quantise, item.step);
        });
}

const VALUE_ITEM* CBaseOperation::ItemOfEdit(const QObject* edit) const {
    for (const VALUE_ITEM& item : items_) {
        // The null test matters when no widget has the focus: a null edit would otherwise match an
        // item whose edit control is missing. The returned pointer is valid until the next item is
        // bound.
        if (edit && edit == Edit(item.editId))
            return &item;
    }
    return nullptr;
}

bool CBaseOperation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (const VALUE_ITEM* item = ItemOfEdit(watched))
            OnValueEditKillFocus(item->captionId, item->checkId, item->editId, item->spinId, item->sliderId,
                                 item->format, item->value);
    }
    // The event is passed on, so the edit still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

// Enter and Escape are taken before QDialog sees them; its own handling would click a default
// button or reject the dialog.
void CBaseOperation::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CBaseOperation::OnOK() {
    if (const VALUE_ITEM* item = ItemOfEdit(focusWidget())) {
        // A copy stays valid even if items_ changes while the command runs.
        const VALUE_ITEM copy = *item;
        OnValueEditEnter(copy.captionId, copy.checkId, copy.editId, copy.spinId, copy.sliderId, copy.format, copy.value,
                         copy.quantise, copy.step);
    }
    // Focus moves after the value is handled, because losing it makes the edit show the stored
    // value again and would discard the typed text.
    focusNextChild();
}

// ---- Buttons and lists ----

bool CBaseOperation::OnValueButton(int captionId, int checkId, const char* format, int buttonValue, int* value) {
    if (*value == buttonValue)
        return false;
    if (!SendCommandString(checkId, FormatInt(format, buttonValue).c_str(), captionId))
        return false;
    *value = buttonValue;
    return true;
}

void CBaseOperation::SetComboValue(int comboId, int value) {
    if (auto* combo = ui::FindControl<QComboBox>(ControlHost(), comboId))
        combo->setCurrentIndex(combo->findData(value));
}

void CBaseOperation::OnValueComboSelect(int captionId, int checkId, int comboId, const char* format, int* value) {
    auto* combo = ui::FindControl<QComboBox>(ControlHost(), comboId);
    if (!combo || combo->currentIndex() < 0)
        return;
    // The entry's data is sent, not its position, so the list may be filtered or reordered.
    const int chosen = combo->currentData().toInt();
    if (SendCommandString(checkId, FormatInt(format, chosen).c_str(), captionId))
        *value = chosen;
    else
        SetComboValue(comboId, *value);
}

// ---- The page commands ----

bool CBaseOperation::SendCheckedItems(int captionId) {
    // The monitor check comes first, so with neither a monitor nor a ticked item the user sees the
    // monitor message.
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return false;
    const int count = BuildSendRecords(false, nullptr);
    if (count <= 0) {
        ui::MessageRequest request;
        request.textId = kIdsCheckItemToSend;
        request.type = ui::MB_OK | ui::MB_ICONWARNING;
        request.owner = this;
        ui::Prompt(request);
        return false;
    }
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
    // The smaller count guards against the two passes disagreeing, so no unbuilt record is sent.
    const int built = std::min(count, BuildSendRecords(false, records.data()));
    return RunCommandBatch(built, records.data(), &monitors, captionId, 0, nullptr, false);
}

// The page has a single settings record, so when several monitors are selected the user picks one
// to read. Cancelling that choice leaves the values, the received flag and the lock as they were.
bool CBaseOperation::ReceiveFromOneMonitor(bool reportNoMonitor) {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        if (reportNoMonitor)
            ShowSelectMonitorError();
        return false;
    }
    if (monitors.size() > 1) {
        CSelectMonitorDlg chooser(this);
        chooser.monitors = &monitors;
        if (chooser.DoModal() != ui::IDOK || !chooser.chosen)
            return false;
        monitors = PanelDataArray{chooser.chosen};
    }
    // A page with nothing to read counts as received.
    bool done = true;
    const int count = BuildOwnReceiveRecords(nullptr);
    if (count > 0) {
        std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
        const int built = std::min(count, BuildOwnReceiveRecords(records.data()));
        done = RunCommandBatch(built, records.data(), &monitors, GetReceiveCaptionId(), 0, nullptr, false);
    }
    // The flag is set before EnableByReadState, which reads it to decide on the lock. After a
    // failed read it keeps its previous state, so an unread page is locked again once Refresh has
    // enabled its controls.
    if (done)
        SetReceived(true);
    Refresh();
    EnableByReadState();
    return done;
}

// Goes out at once even in multi mode, without ticking an item. The stored values are left to the
// caller.
bool CBaseOperation::SendResetCommand(const char* command) {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return false;
    const std::vector<std::string> commands{command};
    return RunCommandStrings(&commands, &monitors, kIdsResetting, 0, nullptr, false);
}

void CBaseOperation::contextMenuEvent(QContextMenuEvent* event) {
    // An ignored event travels on to the parent widget, which can show its own menu.
    event->ignore();
}

bool CBaseOperation::Supports(const std::string& command) const {
    return ModelSupports(Model(), command.c_str());
}
