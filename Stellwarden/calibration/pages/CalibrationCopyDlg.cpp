/*
 * Works out which other inputs of the monitors can take the fixed picture values and sends these
 * as one command batch per input. The kInputs table drives it all: check box ids and places, which
 * boxes are enabled, the mapping from position to INPS, and the targets. The constructor builds
 * and connects the controls before OnInitDialog sets their first state. On "Send", the mode and
 * the ticks pass through TargetInputs, and SendToInput turns each resulting INPS into commands
 * whose outcome SendCopiedValueCallback reports to the batch.
 */
#include "Stellwarden/calibration/pages/CalibrationCopyDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/CopyCommand.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "link/common/TpxTypes.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>

namespace {

using Dlg = CalibrationCopyDlg;

constexpr int kIdsApplyQuestion = 489; // "Do you want to apply calibration settings to other input mode? ..."

// One input of the check box table: its caption, input-list position and INPS value, and what the model needs.
enum class InputNeeds { Nothing, ExpansionBoard, DsubAvInputs };
struct CopyInput {
    const char* caption;
    int position;
    int inps;
    InputNeeds needs;
};
// An entry's index is also its offset from kFirstInputCheckId, and the first four entries fill the
// left column, so reordering moves ids and places. Position and INPS are different numbers:
// position 2 is INPS 10. Positions 10 and 11 have no entry.
constexpr std::array<CopyInput, Dlg::kInputCheckCount> kInputs = {{
    {"PC DVI", 1, 1, InputNeeds::ExpansionBoard},
    {"PC HDMI", 2, 10, InputNeeds::Nothing},
    {"PC D-SUB (VGA)", 3, 2, InputNeeds::Nothing},
    {"PC RGB (5BNC)", 4, 6, InputNeeds::ExpansionBoard},
    {"AV DVI", 5, 7, InputNeeds::ExpansionBoard},
    {"AV HDMI", 6, 9, InputNeeds::Nothing},
    {"AV Component (3BNC)", 7, 3, InputNeeds::ExpansionBoard},
    {"AV S-Video", 8, 8, InputNeeds::ExpansionBoard},
    {"AV Video (Composite)", 9, 4, InputNeeds::ExpansionBoard},
    {"AV COMPONENT (D-SUB)", 12, 12, InputNeeds::DsubAvInputs},
    {"AV VIDEO (D-SUB)", 13, 13, InputNeeds::DsubAvInputs},
}};

// An input without special needs is taken as present on every model.
bool ModelHasInput(const CModelCode& model, const CopyInput& input) {
    switch (input.needs) {
    case InputNeeds::ExpansionBoard:
        return model.HasExpansionBoard();
    case InputNeeds::DsubAvInputs:
        return model.IsFamily7Model9OrLaterNot15();
    case InputNeeds::Nothing:
        break;
    }
    return true;
}

// The values every target input gets, in sending order; PC inputs get all but the last.
struct CopiedValue {
    const char* name;
    int value;
};
// SendToInput leaves out the last entry for PC inputs by count alone, so FLES has to stay last; a
// value added after it would be withheld from PC inputs and FLES sent to them.
constexpr std::array<CopiedValue, 14> kCopiedValues = {{
    {"BMOD", 0},
    {"CTMP", 99},
    {"CRTR", 256},
    {"CRTG", 256},
    {"CRTB", 256},
    {"OFSR", 0},
    {"OFSG", 0},
    {"OFSB", 0},
    {"GAMM", 4},
    {"CONT", 30},
    {"BLVL", 30},
    {"TINT", 30},
    {"COLR", 30},
    {"FLES", 0},
}};

// These are the INPS values of the first four kInputs entries; a new PC input has to be added in
// both places.
bool IsPcInps(int inps) {
    return inps == 1 || inps == 2 || inps == 6 || inps == 10;
}

// A monitor that answers a value with a refusal has still been reached: the refusal stays in the context and the
// batch goes on. A link that failed (no answer, connection lost) is reported to the batch, so that its error box
// lets the operator retry, skip the monitor or stop, instead of every further value waiting out its time-out.
bool IsLinkFailure(int code) {
    return code == TPX_ERROR || code == TPX_INVALID_HANDLE || code == TPX_CANNOT_OPEN || code == TPX_TIMEOUT ||
           code == TPX_USER_CANCEL;
}

// context must be the ST_COPY_COMMAND of this one value, since its result is read after the call.
// Returning 0 lets the batch go on, also after a refusal.
int SendCopiedValueCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                            void* context) {
    auto* copy = static_cast<ST_COPY_COMMAND*>(context);
    SendNewProtocolCallback(commandText, handle, modelName, optionFlags, copy);
    if (!IsLinkFailure(copy->result))
        return 0;
    // Hands the batch the text of the command that failed, if it asked for one.
    if (commandText)
        *commandText = copy->command;
    return copy->result;
}

// The input check boxes: the PC inputs in the left column, the AV inputs in the right one.
constexpr int kLeftColumnCount = 4;
// Rows restart at the top of the right column: index 3 lies at y 124 on the left, index 4 at y 82
// and index 10 at y 166 on the right.
constexpr ControlTemplate InputCheckRow(int index) {
    const bool left = index < kLeftColumnCount;
    const int row = left ? index : index - kLeftColumnCount;
    return {ControlKind::CheckBox,
            Dlg::kFirstInputCheckId + index,
            kInputs[static_cast<size_t>(index)].caption,
            left ? 20 : 146,
            82 + 14 * row,
            120,
            10};
}

// Needs one InputCheckRow for each kInputs entry, because the loops below look up a check box for
// every index.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kTextId, "", 10, 8, 257, 26},
    {ControlKind::RadioButton, Dlg::kCopyAllId, "Copy settings to all input mode", 10, 42, 257, 10},
    {ControlKind::RadioButton, Dlg::kCopySelectedId, "Copy settings to the input mode selected below", 10, 58, 257, 10},
    InputCheckRow(0),
    InputCheckRow(1),
    InputCheckRow(2),
    InputCheckRow(3),
    InputCheckRow(4),
    InputCheckRow(5),
    InputCheckRow(6),
    InputCheckRow(7),
    InputCheckRow(8),
    InputCheckRow(9),
    InputCheckRow(10),
    {ControlKind::PushButton, Dlg::kSendId, "Send", 150, 246, 56, 14},
    {ControlKind::PushButton, Dlg::kCloseId, "Close", 212, 246, 56, 14},
};
constexpr DialogTemplate kTemplate{"Apply settings to other input mode", 277, 270, kControls};

} // namespace

// monitors is kept as a pointer, not copied. OnInitDialog comes last because it finds the controls
// by id.
CalibrationCopyDlg::CalibrationCopyDlg(PanelDataArray* monitors, int currentInputPosition, QWidget* parent)
    : QDialog(parent), monitors_(monitors), currentInput_(currentInputPosition) {
    BuildDialogControls(this, kTemplate);
    OnCommand(this, kCopyAllId, [this] { OnCopyAll(); });
    OnCommand(this, kCopySelectedId, [this] { OnCopySelected(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kCloseId, [this] { done(kClosed); });
    OnInitDialog();
}

int CalibrationCopyDlg::DoModal() {
    return exec();
}

// For a position without an entry the -1 matches no INPS in the table, so no input is then
// excluded as the current one.
int CalibrationCopyDlg::InpsOfPosition(int position) {
    for (const CopyInput& input : kInputs)
        if (input.position == position)
            return input.inps;
    return -1;
}

// In copy mode 0 tickedInps is ignored. Example: copying to all on a model with neither the
// expansion board nor the D-SUB AV inputs leaves INPS 10, 2 and 9; with 10 as the current input
// the result is 2, 9.
std::vector<int> CalibrationCopyDlg::TargetInputs(const CModelCode& model, int copyMode,
                                                  const std::vector<int>& tickedInps, int currentInps) {
    std::vector<int> targets;
    for (const CopyInput& input : kInputs) {
        const bool chosen =
            copyMode == kCopyAll || std::find(tickedInps.begin(), tickedInps.end(), input.inps) != tickedInps.end();
        if (chosen && ModelHasInput(model, input) && input.inps != currentInps)
            targets.push_back(input.inps);
    }
    // The table is in position order, which is not INPS order.
    std::sort(targets.begin(), targets.end());
    return targets;
}

// Without a first monitor an empty model code is returned, so callers need no null check.
CModelCode CalibrationCopyDlg::FirstMonitorModel() const {
    if (!monitors_ || monitors_->empty() || !monitors_->front())
        return CModelCode("", 0);
    const PANEL_DATA* first = monitors_->front();
    return CModelCode(first->modelName.CStr(), first->optionFlags);
}

void CalibrationCopyDlg::OnInitDialog() {
    // Has to precede EnableInputChecks, which compares each input with currentInps_.
    currentInps_ = InpsOfPosition(currentInput_);
    copyMode_ = kCopyAll;
    ui::FindControl<QRadioButton>(this, kCopyAllId)->setChecked(true);
    EnableInputChecks(false);
    ui::FindControl<QLabel>(this, kTextId)->setText(ui::LoadResQString(kIdsApplyQuestion));
}

void CalibrationCopyDlg::ReadCopyMode() {
    // Anything but a checked "selected" button counts as copying to all.
    copyMode_ = ui::FindControl<QRadioButton>(this, kCopySelectedId)->isChecked() ? kCopySelected : kCopyAll;
}

void CalibrationCopyDlg::OnCopyAll() {
    ReadCopyMode();
    EnableInputChecks(false);
}

void CalibrationCopyDlg::OnCopySelected() {
    ReadCopyMode();
    EnableInputChecks(true);
}

// Disabling a box keeps its tick, so the choice is still there when the operator switches to "all"
// and back.
void CalibrationCopyDlg::EnableInputChecks(bool enable) {
    const CModelCode model = FirstMonitorModel();
    for (size_t i = 0; i < kInputs.size(); ++i) {
        const CopyInput& input = kInputs[i];
        const bool usable = ModelHasInput(model, input) && input.inps != currentInps_;
        ui::FindControlWidget(this, kFirstInputCheckId + static_cast<int>(i))->setEnabled(enable && usable);
    }
}

// Reads disabled boxes too; TargetInputs later drops inputs the model lacks and the current one,
// and ignores ticks when copying to all.
std::vector<int> CalibrationCopyDlg::TickedInputs() const {
    std::vector<int> ticked;
    for (size_t i = 0; i < kInputs.size(); ++i)
        if (ui::FindControl<QAbstractButton>(this, kFirstInputCheckId + static_cast<int>(i))->isChecked())
            ticked.push_back(kInputs[i].inps);
    return ticked;
}

// The first monitor's model decides the targets, yet each batch is given the whole monitor list.
// With nothing ticked in the selected mode, no batch runs.
void CalibrationCopyDlg::OnSend() {
    if (!monitors_ || monitors_->empty())
        return;
    for (int inps : TargetInputs(FirstMonitorModel(), copyMode_, TickedInputs(), currentInps_))
        SendToInput(inps);
}

// The records hold pointers into copies, so both arrays have a fixed size and must stay in place
// until the batch has run.
void CalibrationCopyDlg::SendToInput(int inps) {
    std::array<ST_COPY_COMMAND, kCopiedValues.size()> copies;
    std::array<ST_MONITOR_COMMAND, kCopiedValues.size()> records{};
    // INPS 10 gets 13 values, INPS 9 all 14.
    const size_t count = IsPcInps(inps) ? kCopiedValues.size() - 1 : kCopiedValues.size();
    for (size_t k = 0; k < count; ++k) {
        copies[k].command = CopyCommandText(kCopiedValues[k].name, inps, kCopiedValues[k].value);
        records[k] = MakeCopyRecord(SendCopiedValueCallback, &copies[k], static_cast<int>(k));
    }
    RunCommandBatch(static_cast<int>(count), records.data(), monitors_, kIdsSendingPicture, 0, nullptr, true);
}

// Ends the dialog without sending anything; only the "Send" button writes to the monitors.
void CalibrationCopyDlg::accept() {
    done(ui::IDOK);
}

// QDialog calls this for Esc; the override returns the dialog's own code in place of Qt's
// Rejected.
void CalibrationCopyDlg::reject() {
    done(ui::IDCANCEL);
}

void CalibrationCopyDlg::keyPressEvent(QKeyEvent* event) {
    // Enter on a button presses that button; anywhere else it ends the dialog, as Enter does in every dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Radio buttons and check boxes are no QPushButton, so Enter on them ends the dialog too.
    // Passed on to QDialog, Enter there could click a default button such as "Send" instead.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
