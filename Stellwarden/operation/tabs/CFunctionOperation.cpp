/*
 * Shows eight monitor settings as rows of latched buttons and offers a console, hidden at first,
 * that sends a typed command and prints the replies. kRows describes each row's controls, values
 * and command, and its order must match both the Row numbers and the field list in RowField.
 * OnInitDialog ties the page to the function and setup parts of the settings record, and
 * SetInputMode then enables what the model supports. A clicked button sends its value and stores
 * it once that succeeds, while the Build methods turn the stored fields into records for sending,
 * restoring or reading.
 */
#include "Stellwarden/operation/tabs/CFunctionOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/operation/tabs/LatchedRows.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Id = CFunctionOperation;

constexpr int kCaptionX = 8;
constexpr int kCaptionCx = 114;
constexpr int kButtonCx = 72;
constexpr int kRowY = 28; // ADJUSTMENT LOCK, then one row every kRowStep
constexpr int kRowStep = 17;

// Row 2, for example, starts at 28 + 2 * 17 = 62.
constexpr int RowY(int index) {
    return kRowY + index * kRowStep;
}
// Column 1, for example, starts at 8 + 114 + 3 + 74 = 199: the caption, a gap of 3, then one
// button with its gap of 2.
constexpr int ButtonX(int column) {
    return kCaptionX + kCaptionCx + 3 + column * (kButtonCx + 2);
}

// The value buttons are made as plain buttons here and turned into latched ones when the page is built; the
// console's output is made as a label and turned into a multi-line edit.
// clang-format off
constexpr ControlTemplate kControls[] = {
    {ControlKind::PushButton, Id::kAllResetId, "ALL RESET", kCaptionX, 6, 80, 16},

    {ControlKind::Label, Id::kLockLabelId, "ADJUSTMENT LOCK :", kCaptionX, RowY(0) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kLockCheckId, "ADJUSTMENT LOCK :", kCaptionX, RowY(0) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kLockOffId, "OFF", ButtonX(0), RowY(0), kButtonCx, 14},
    {ControlKind::PushButton, Id::kLockOn1Id, "ON1", ButtonX(1), RowY(0), kButtonCx, 14},
    {ControlKind::PushButton, Id::kLockOn2Id, "ON 2", ButtonX(2), RowY(0), kButtonCx, 14},

    {ControlKind::Label, Id::kTargetLabelId, "ADJUSTMENT LOCK TARGET :", kCaptionX, RowY(1) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kTargetCheckId, "ADJUSTMENT LOCK TARGET :", kCaptionX, RowY(1) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kTargetRemoteId, "REMOTE CONTROL", ButtonX(0), RowY(1), kButtonCx, 14},
    {ControlKind::PushButton, Id::kTargetButtonsId, "MONITOR BUTTONS", ButtonX(1), RowY(1), kButtonCx, 14},
    {ControlKind::PushButton, Id::kTargetBothId, "BOTH", ButtonX(2), RowY(1), kButtonCx, 14},

    {ControlKind::Label, Id::kOsdLabelId, "OSD DISPLAY :", kCaptionX, RowY(2) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kOsdCheckId, "OSD DISPLAY :", kCaptionX, RowY(2) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kOsdOnId, "ON", ButtonX(0), RowY(2), kButtonCx, 14},
    {ControlKind::PushButton, Id::kOsdOn1Id, "ON1", ButtonX(0), RowY(2), kButtonCx, 14},
    {ControlKind::PushButton, Id::kOsdOffId, "OFF", ButtonX(1), RowY(2), kButtonCx, 14},
    {ControlKind::PushButton, Id::kOsdOn2Id, "ON2", ButtonX(2), RowY(2), kButtonCx, 14},

    {ControlKind::Label, Id::kLedLabelId, "LED :", kCaptionX, RowY(3) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kLedCheckId, "LED :", kCaptionX, RowY(3) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kLedOnId, "ON", ButtonX(0), RowY(3), kButtonCx, 14},
    {ControlKind::PushButton, Id::kLedOffId, "OFF", ButtonX(1), RowY(3), kButtonCx, 14},

    {ControlKind::Label, Id::kTemperatureLabelId, "TEMPERATURE ALERT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kTemperatureCheckId, "TEMPERATURE ALERT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kTemperatureOffId, "OFF", ButtonX(0), RowY(4), kButtonCx, 14},
    {ControlKind::PushButton, Id::kTemperatureOsdLedId, "OSD && LED", ButtonX(1), RowY(4), kButtonCx, 14},
    {ControlKind::PushButton, Id::kTemperatureLedId, "LED", ButtonX(2), RowY(4), kButtonCx, 14},

    {ControlKind::Label, Id::kStatusLabelId, "STATUS ALERT :", kCaptionX, RowY(5) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kStatusCheckId, "STATUS ALERT :", kCaptionX, RowY(5) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kStatusOffId, "OFF", ButtonX(0), RowY(5), kButtonCx, 14},
    {ControlKind::PushButton, Id::kStatusOsdLedId, "OSD && LED", ButtonX(1), RowY(5), kButtonCx, 14},
    {ControlKind::PushButton, Id::kStatusLedId, "LED", ButtonX(2), RowY(5), kButtonCx, 14},

    {ControlKind::Label, Id::kPowerButtonLabelId, "POWER BUTTON :", kCaptionX, RowY(6) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kPowerButtonCheckId, "POWER BUTTON :", kCaptionX, RowY(6) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kPowerDisplayId, "DISPLAY", ButtonX(0), RowY(6), kButtonCx, 14},
    {ControlKind::PushButton, Id::kPowerControllerId, "CONTROLLER", ButtonX(1), RowY(6), kButtonCx, 14},

    {ControlKind::Label, Id::kControllerLabelId, "CONTROLLER INPUT :", kCaptionX, RowY(7) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kControllerCheckId, "CONTROLLER INPUT :", kCaptionX, RowY(7) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kControllerDsubId, "D-SUB", ButtonX(0), RowY(7), kButtonCx, 14},
    {ControlKind::PushButton, Id::kControllerHdmiId, "HDMI", ButtonX(1), RowY(7), kButtonCx, 14},
    {ControlKind::PushButton, Id::kControllerDviId, "DVI", ButtonX(2), RowY(7), kButtonCx, 14},

    {ControlKind::Edit, Id::kConsoleEditId, "", kCaptionX, 176, 280, 14},
    {ControlKind::PushButton, Id::kConsoleSendId, "CMD send", 296, 176, 66, 14},
    {ControlKind::Label, Id::kConsoleOutputId, "", kCaptionX, 194, 354, 96},

    {ControlKind::PushButton, Id::kSendId, "Send", 236, 298, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 298, 60, 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// In the order of CFunctionOperation's rows.
constexpr LatchedRow kRows[] = {
    {Id::kLockCheckId,
     Id::kLockLabelId,
     {{{Id::kLockOffId, 0}, {Id::kLockOn1Id, 1}, {Id::kLockOn2Id, 2}}},
     3,
     0,
     "ALCK"},
    {Id::kTargetCheckId,
     Id::kTargetLabelId,
     {{{Id::kTargetRemoteId, 0}, {Id::kTargetButtonsId, 1}, {Id::kTargetBothId, 2}}},
     3,
     0,
     "ALTG"},
    // ON (older models) and ON1 (late models) share the value 0; only one of them is shown.
    {Id::kOsdCheckId,
     Id::kOsdLabelId,
     {{{Id::kOsdOffId, 1}, {Id::kOsdOnId, 0}, {Id::kOsdOn1Id, 0}, {Id::kOsdOn2Id, 2}}},
     4,
     0,
     "LOSD"},
    {Id::kLedCheckId, Id::kLedLabelId, {{{Id::kLedOnId, 0}, {Id::kLedOffId, 1}}}, 2, 1, "OFLD"},
    {Id::kTemperatureCheckId,
     Id::kTemperatureLabelId,
     {{{Id::kTemperatureOffId, 0}, {Id::kTemperatureOsdLedId, 1}, {Id::kTemperatureLedId, 2}}},
     3,
     0,
     "TALT"},
    {Id::kStatusCheckId,
     Id::kStatusLabelId,
     {{{Id::kStatusOffId, 0}, {Id::kStatusOsdLedId, 1}, {Id::kStatusLedId, 2}}},
     3,
     0,
     "SALT"},
    {Id::kPowerButtonCheckId,
     Id::kPowerButtonLabelId,
     {{{Id::kPowerDisplayId, 0}, {Id::kPowerControllerId, 1}}},
     2,
     0,
     "PBTN"},
    {Id::kControllerCheckId,
     Id::kControllerLabelId,
     {{{Id::kControllerDsubId, 0}, {Id::kControllerHdmiId, 1}, {Id::kControllerDviId, 2}}},
     3,
     0,
     "PCIP"},
};

// One byte of the record's command array is kept for the terminating zero.
constexpr size_t kMaxCommandLength = sizeof(ST_MONITOR_COMMAND::command) - 1;

// Two values read by their queries, each when the model has it. The second is read whatever the first holds, so
// that the record holds the monitor's whole block even while the page does not offer the second.
int QueryPair(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags, const char* first,
              int* firstField, const char* second, int* secondField) {
    // The model decides which of the two queries go out. Both may be skipped, and that still
    // counts as success.
    const CModelCode model(modelName, optionFlags);
    for (const auto& [command, field] : {std::pair{first, firstField}, std::pair{second, secondField}}) {
        *commandText = command;
        // A command the model lacks is no error: it is passed over and its field keeps the value
        // it had.
        if (!model.IsCommandSupported(command, nullptr))
            continue;
        // The first failing query ends the pair with its code, so the second field is then left as
        // it was.
        if (const int result = QueryNumber(handle, command, field); result != 0)
            return result;
    }
    return 0;
}

// The console output as Qt lines: the page's "\r\n" ends a line.
QString OutputLine(const std::string& text) {
    return QString::fromStdString(text) + '\n';
}

} // namespace

CFunctionOperation::CFunctionOperation(QWidget* parent)
    : CBaseOperation(IDD, parent, kIdsReceivingFunction, kReceiveId) {
    BuildDialogControls(this, kTemplate);
    MakeLatchedRows(this, kRows);
    // The label from the template serves only for its position. Its geometry is read before it is
    // deleted, and until the deletion two widgets carry the same id, so nothing may look the id up
    // in between.
    QWidget* placeholder = ui::FindControlWidget(this, kConsoleOutputId);
    auto* output = new QPlainTextEdit(this);
    output->setGeometry(placeholder->geometry());
    output->setReadOnly(true);
    ui::SetControlId(output, kConsoleOutputId);
    delete placeholder;
}

bool CFunctionOperation::OnInitDialog() {
    // Both pointers are set together, so the methods that test function_ can rely on setup_ as
    // well. Without settings the page is still built, but its rows have no fields behind them.
    if (Settings()) {
        function_ = &Settings()->function;
        setup_ = &Settings()->setup;
        SetReceivedFlag(&function_->received);
    }
    // The row number passed in is the index in kRows, and the cast to Row is right only while the
    // table and the enum keep the same order.
    ConnectLatchedRows(this, kRows, [this](int row, RowButton button) {
        OnRowButton(static_cast<Row>(row), button.id, button.value);
    });
    // The edit counts UTF-16 units while IsSendableConsoleText counts UTF-8 bytes, so this limit
    // alone is not enough: an accented letter is one unit here but two bytes there.
    ui::FindControl<QLineEdit>(this, kConsoleEditId)->setMaxLength(static_cast<int>(kMaxCommandLength));
    OnCommand(this, kAllResetId, [this] { OnAllReset(); });
    OnCommand(this, kConsoleSendId, [this] { OnCommandSend(); });
    OnCommand(this, kSendId, [this] { SendCheckedItems(kSendCaptionId); });
    OnCommand(this, kReceiveId, [this] { ReceiveFromOneMonitor(); });
    Refresh();
    return true;
}

// ---- What the model allows ----


bool CFunctionOperation::IsLateModel() const {
    // Without a model the answer is false, so the page shows itself as for an older model.
    return Model() && Model()->IsFamily7Model9OrLater();
}

// ---- Rows ----

int* CFunctionOperation::RowField(Row row) const {
    if (!function_)
        return nullptr;
    // The order must be that of the Row enum, which indexes this list; a field out of place would
    // be shown and sent under another row's command.
    int* const fields[] = {&function_->ALCK, &function_->ALTG, &function_->LOSD, &function_->OFLD,
                           &function_->TALT, &function_->SALT, &function_->PBTN, &function_->PCIP};
    return fields[row];
}

void CFunctionOperation::ShowRow(Row row) {
    if (const int* field = RowField(row))
        ShowLatchedRow(this, kRows[row], field);
}

void CFunctionOperation::EnableRow(Row row, bool enabled) {
    EnableLatchedRow(this, kRows[row], enabled);
}

void CFunctionOperation::EnableTargetRow() {
    // The target matters only while the lock is on, so ALCK 0 disables the row and 1 or 2 enables
    // it. The field is read without a null test, so callers check function_ first.
    EnableRow(kTargetRow, Supports("ALTG") && function_->ALCK != 0);
}

// The input choice applies only when the power button is set to CONTROLLER, which is PBTN 1, and
// only on late models. As in EnableTargetRow, the caller must have checked function_.
void CFunctionOperation::EnableControllerRow() {
    const bool enabled = Supports("PCIP") && function_->PBTN == 1 && IsLateModel();
    EnableRow(kControllerRow, enabled);
    // Only a family 7 model without an expansion board loses DVI; with no model known the button
    // stays on offer.
    const bool dvi = !(Model() && Model()->IsFamily7()) || (Model() && Model()->HasExpansionBoard());
    // This follows EnableRow so that the narrower rule for the DVI button has the last word over
    // the state of the whole row.
    ui::FindControlWidget(this, kControllerDviId)->setEnabled(enabled && dvi);
}

// Without settings there is no field to store into, so the click is dropped before any command
// goes out.
void CFunctionOperation::OnRowButton(Row row, int buttonId, int buttonValue) {
    int* field = RowField(row);
    if (!field)
        return;
    // The button already pushed sends nothing.
    if (!IsButtonPushed(this, buttonId) &&
        SendCommandString(kRows[row].checkId, WithValue(kRows[row].command, buttonValue).c_str(), kSendCaptionId))
        *field = buttonValue;
    // The row is repainted from the field even when nothing was stored, so after a failed send the
    // old value's button is shown pushed again.
    ShowRow(row);
    // Two rows depend on another row's value and must follow it at once: moving the lock from OFF
    // to ON1 opens the target row, and choosing CONTROLLER opens the input row.
    if (row == kLockRow)
        EnableTargetRow();
    if (row == kPowerButtonRow)
        EnableControllerRow();
}

// ---- The page contract ----

void CFunctionOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    for (const LatchedRow& row : kRows) {
        // The caption switches between label and check box, which share one place. Old ticks are
        // cleared on entering multi mode so that they cannot add records to the next Send.
        ShowLatchedRowCaption(this, row, multi);
        if (multi)
            ui::FindControl<QAbstractButton>(this, row.checkId)->setChecked(false);
    }
    ui::FindControlWidget(this, kSendId)->setVisible(multi);
    // Each change of mode hides the console again and empties it, so earlier commands and replies
    // do not carry over.
    ShowConsole(false);
    ui::FindControl<QLineEdit>(this, kConsoleEditId)->clear();
    ui::FindControl<QPlainTextEdit>(this, kConsoleOutputId)->clear();
}

void CFunctionOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // With input mode 0 or no settings the controls stay as they are; everything below reads
    // fields through function_ and setup_.
    if (inputMode == 0 || !function_)
        return;
    const bool late = IsLateModel();
    // ON and ON1 occupy the same place and stand for the same value, so their visibility must
    // always be opposite.
    ui::FindControlWidget(this, kOsdOn1Id)->setVisible(late);
    ui::FindControlWidget(this, kOsdOn2Id)->setVisible(late);
    ui::FindControlWidget(this, kOsdOnId)->setVisible(!late);
    ShowRow(kOsdRow);
    ShowRow(kLedRow);
    // The LED row is closed while STBM is 1. BuildRecords applies the same condition, so a
    // disabled row sends nothing either.
    EnableRow(kLedRow, Supports("OFLD") && setup_->STBM != 1);
    EnableRow(kTemperatureRow, Supports("TALT"));
    EnableRow(kStatusRow, Supports("SALT"));
    EnableRow(kLockRow, true);
    // ON 2 is checked with its value because a model may support ALCK without this setting. It
    // comes after the whole row has been enabled, which would otherwise override it.
    ui::FindControlWidget(this, kLockOn2Id)->setEnabled(Supports(WithValue("ALCK", 2)));
    EnableRow(kPowerButtonRow, Supports("PBTN") && late);
    EnableControllerRow();
    EnableTargetRow();
    // All rows are shown once more at the end, when visibility and enabling are settled for the
    // model.
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(static_cast<Row>(row));
}

int CFunctionOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    return BuildRecords(allItems, false, out);
}

// Unlike a plain send of all items, a restore also writes the controller input and the lock target
// when their rows would be disabled.
int CFunctionOperation::BuildRestoreRecords(ST_MONITOR_COMMAND* out) {
    return BuildRecords(true, true, out);
}

// allItems ignores the ticks, and wholeBlock also ignores what PBTN and ALCK say about the rows
// that depend on them. With STBM, PBTN and ALCK all 0, sending all items adds seven records, while
// a restore adds PCIP and ALTG for nine.
int CFunctionOperation::BuildRecords(bool allItems, bool wholeBlock, ST_MONITOR_COMMAND* out) {
    if (!function_)
        return 0;
    const auto ticked = [&](Row row) {
        return allItems || ui::FindControl<QAbstractButton>(this, kRows[row].checkId)->isChecked();
    };
    RecordList records(out);
    const auto add = [&](Row row, bool when) {
        if (when && ticked(row))
            records.Add(CMD_SET, WithValue(kRows[row].command, *RowField(row)));
    };
    const bool standbyLed = setup_->STBM != 1;
    add(kLockRow, true);
    add(kOsdRow, true);
    // STBM belongs to the setup block and has no row here, so no tick can ask for it. It goes out
    // just before the LED setting that depends on it, and both are left out when it is 1.
    if (allItems && standbyLed)
        records.Add(CMD_SET, WithValue("STBM", setup_->STBM));
    add(kLedRow, standbyLed);
    add(kTemperatureRow, true);
    add(kStatusRow, true);
    add(kPowerButtonRow, true);
    add(kControllerRow, wholeBlock || function_->PBTN == 1);
    // The target comes last, so the lock setting it depends on has already been sent.
    add(kTargetRow, wholeBlock || function_->ALCK != 0);
    return records.Count();
}

// The fields are filled later, when the batch runs, because the records carry their addresses; the
// settings must therefore outlive the batch.
int CFunctionOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!function_)
        return 0;
    RecordList records(out);
    for (Row row : {kLockRow, kOsdRow, kLedRow, kTemperatureRow, kStatusRow})
        records.Add(CMD_GET_NUMBER, std::string(kRows[row].command) + "????", RowField(row));
    // This single record reads two fields: the callback asks for PBTN and then PCIP, each if the
    // model has it.
    records.AddCallback("PBTN????", ReceivePowerButtonCallback, function_);
    // Only late models are asked for the lock target here. The callback reads ALCK again before
    // ALTG, although the loop above has already queried it.
    if (IsLateModel())
        records.AddCallback("ALTG????", ReceiveAdjustmentLockCallback, function_);
    // STBM goes into the setup block, and this page needs it for the LED rule. With it the list
    // has eight records on a late model and seven on others.
    records.Add(CMD_GET_NUMBER, "STBM????", &setup_->STBM);
    return records.Count();
}

// ---- ALL RESET ----

void CFunctionOperation::OnAllReset() {
    ui::MessageRequest question;
    question.textId = kAllResetQuestionId;
    question.type = ui::MB_OKCANCEL | ui::MB_ICONQUESTION;
    question.owner = this;
    if (ui::Prompt(question) != ui::IDOK)
        return;
    PanelDataArray monitors;
    // The reset stops here, before any command, when no selection is taken.
    if (!TakeSelectedMonitors(&monitors))
        return;
    // The model rules turn the reset into each monitor's own form (RSET0001, RSET0101).
    const std::vector<std::string> commands{"RSET0000"};
    RunCommandStrings(&commands, &monitors, kIdsResetting, kAllResetTimeout, nullptr, false);
    // The tree and the selection are refreshed whatever the batch returned, since even a partly
    // failed reset may have changed some monitors.
    if (Tree())
        Tree()->Reload();
    if (selectionUpdate_)
        selectionUpdate_();
}

// ---- The console ----

bool CFunctionOperation::IsSendableConsoleText(const std::string& text) {
    // The size is in bytes, as the command array is. An empty text passes this test; OnCommandSend
    // turns it away itself.
    if (text.size() > kMaxCommandLength)
        return false;
    for (const char c : text) {
        // Where char is signed, the bytes of a non-ASCII letter are negative and would count as
        // below 0x20; the cast lets them through as 0x80 and above.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

void CFunctionOperation::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click with Shift or Ctrl held opens the console, and the base class still
    // gets the event either way.
    if (event->button() == Qt::LeftButton && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        ShowConsole(true);
    CBaseOperation::mouseDoubleClickEvent(event);
}

void CFunctionOperation::ShowConsole(bool shown) {
    for (int id : {kConsoleEditId, kConsoleSendId, kConsoleOutputId})
        ui::FindControlWidget(this, id)->setVisible(shown);
}

void CFunctionOperation::AppendOutput(const std::string& text) {
    auto* output = ui::FindControl<QPlainTextEdit>(this, kConsoleOutputId);
    // insertPlainText writes at the cursor, and a click in the output may have moved it, so it is
    // put back at the end first; otherwise new text could land in the middle of the old.
    output->moveCursor(QTextCursor::End);
    output->insertPlainText(OutputLine(text));
    output->ensureCursorVisible();
}

void CFunctionOperation::OnCommandSend() {
    const std::string text = ui::FindControl<QLineEdit>(this, kConsoleEditId)->text().toStdString();
    PanelDataArray monitors = SelectedMonitors();
    // With no monitor selected or nothing typed, the command is dropped without a message.
    if (monitors.empty() || text.empty())
        return;
    // A line break or other control character would end the command early on the wire and send the rest as a
    // command of its own; a longer text would be cut. Neither goes out.
    if (!IsSendableConsoleText(text)) {
        ui::MessageRequest refusal;
        refusal.textId = kConsoleRefusedId;
        refusal.type = ui::MB_OK | ui::MB_ICONWARNING;
        refusal.owner = this;
        ui::Prompt(refusal);
        return;
    }
    // One buffer serves all the monitors in turn, and the record points into it, so it must live
    // until the loop has ended.
    std::array<char, kConsoleReplySize> reply{};
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_STRING, text, nullptr);
    // The reply buffer and its size are set after PutRecord, which was given a null value pointer.
    record.value = reply.data();
    record.valueSize = kConsoleReplySize;

    AppendOutput(text);
    for (PANEL_DATA* monitor : monitors) {
        // Cleared for each monitor so that a short or missing reply cannot show what the previous
        // monitor answered.
        reply.fill('\0');
        // One batch per monitor keeps the replies apart, and a failure prints ERR for that monitor
        // while the loop goes on to the next.
        PanelDataArray one{monitor};
        const bool done = RunCommandBatch(1, &record, &one, kSendCaptionId, 0, nullptr, false);
        // A reply that fills the whole buffer would have no terminator, so the last byte is forced
        // to zero before it is read as a C string.
        reply.back() = '\0';
        AppendOutput(std::string(monitor->name.View()) + " : " + (done ? reply.data() : "ERR"));
    }
}

// ---- Receive callbacks ----

int ReceivePowerButtonCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                               void* value) {
    auto* function = static_cast<ST_FUNCTION_SETTING*>(value);
    return QueryPair(commandText, handle, modelName, optionFlags, "PBTN????", &function->PBTN, "PCIP????",
                     &function->PCIP);
}

int ReceiveAdjustmentLockCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                  void* value) {
    // ALCK is read before ALTG, and if its query fails the target is not asked for and keeps its
    // old value.
    auto* function = static_cast<ST_FUNCTION_SETTING*>(value);
    return QueryPair(commandText, handle, modelName, optionFlags, "ALCK????", &function->ALCK, "ALTG????",
                     &function->ALTG);
}

void CFunctionOperation::FitChoicesToOffer() {
    // Each row is handed over with its field, which is null when the page has no settings.
    for (int row = 0; row < kRowCount; ++row)
        FitLatchedRowToOffer(this, kRows[row], RowField(static_cast<Row>(row)));
}
