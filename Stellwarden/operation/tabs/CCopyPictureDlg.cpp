/*
 * Copies twenty picture values of each monitor to another input of that same monitor. The targets
 * on offer depend on the first monitor's model, and OfferedTargets supplies both the combo box and
 * the lookup in OnOK, so a position in the list leads back to its input number. CopyToTarget then
 * makes two passes over the monitors, reading all and then writing all, with one array of contexts
 * per monitor carrying each value and its result from the first pass to the second.
 */
#include "Stellwarden/operation/tabs/CCopyPictureDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QComboBox>

namespace {

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Are you sure to copy PICTURE settings to another input mode ?", 10, 8, 230, 10},
    {ControlKind::Label, kNoControlId, "Please select the input mode to copy settings.", 10, 20, 230, 10},
    {ControlKind::Label, kNoControlId, "Input Mode to copy picture value \xEF\xBC\x9A", 10, 36, 120, 20},
    {ControlKind::DropDownList, CCopyPictureDlg::kInputComboId, "", 132, 40, 110, 120},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 72, 66, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 130, 66, 50, 14},
};
constexpr DialogTemplate kTemplate{"copy Picture Value", 250, 88, kControls};

// One copy target: its label and the input number of the copy command.
struct CopyTarget {
    int labelId;
    int inputNumber;
    bool withoutBoard; // offered also when the model has no expansion board
};
// The combo box stores no input numbers, so the order here is all that links a label to its input.
// Position 1 means input 10 when every target is offered, but input 2 on a model without an
// expansion board, where the first entry drops out.
constexpr CopyTarget kTargets[] = {
    {105, 1, false}, {243, 10, true}, {106, 2, true},  {107, 6, false}, {108, 7, false}, {244, 9, true},
    {109, 3, false}, {245, 8, false}, {110, 4, false}, {459, 12, true}, {460, 13, true}, {463, kCopyToAllInputs, true},
};

// The pointers refer to the constant table and so stay valid after the vector is gone.
std::vector<const CopyTarget*> OfferedTargets(const CModelCode& model) {
    std::vector<const CopyTarget*> offered;
    for (const CopyTarget& target : kTargets)
        if (model.HasExpansionBoard() || target.withoutBoard)
            offered.push_back(&target);
    return offered;
}

using MonitorCopies = std::array<ST_COPY_COMMAND, CCopyPictureDlg::kCopyCount>;

// Reads the twenty values of one monitor into its contexts; false when the batch did not reach the monitor.
bool ReadValues(PANEL_DATA* monitor, MonitorCopies* copies) {
    std::vector<ST_MONITOR_COMMAND> records;
    for (int i = 0; i < CCopyPictureDlg::kCopyCount; ++i) {
        // The record keeps the address of this context, so the contexts must not move until the
        // batch has run.
        ST_COPY_COMMAND& copy = (*copies)[static_cast<size_t>(i)];
        copy.command = std::string(CCopyPictureDlg::kCopiedCommands[static_cast<size_t>(i)]) + "????";
        copy.result = 0;
        copy.value = 0;
        records.push_back(MakeCopyRecord(QueryPictureValueCallback, &copy, i));
    }
    PanelDataArray one{monitor};
    return RunCommandBatch(static_cast<int>(records.size()), records.data(), &one, kIdsReceivingPicture, 0, nullptr,
                           false);
}

// Writes the values the monitor gave to its target input; values it refused are left out. False when the batch
// did not reach the monitor.
bool WriteValues(PANEL_DATA* monitor, MonitorCopies* copies, int target) {
    std::vector<ST_MONITOR_COMMAND> records;
    for (int i = 0; i < CCopyPictureDlg::kCopyCount; ++i) {
        ST_COPY_COMMAND& copy = (*copies)[static_cast<size_t>(i)];
        // This result comes from the read pass and must be tested before the context is reused for
        // writing.
        if (copy.result != 0)
            continue;
        copy.command = CopyCommandText(CCopyPictureDlg::kCopiedCommands[static_cast<size_t>(i)], target, copy.value);
        records.push_back(MakeCopyRecord(SendNewProtocolCallback, &copy, i));
    }
    // A monitor that gave no values counts as done, so CopyToTarget goes on to the next one.
    if (records.empty())
        return true;
    PanelDataArray one{monitor};
    return RunCommandBatch(static_cast<int>(records.size()), records.data(), &one, kIdsSendingPicture, 0, nullptr,
                           true);
}

} // namespace

const std::array<const char*, CCopyPictureDlg::kCopyCount> CCopyPictureDlg::kCopiedCommands = {
    "BMOD", "CTMP", "GAMM", "CRTR", "CRTG", "CRTB", "OFSR", "OFSG", "OFSB", "CONT",
    "BLVL", "TINT", "COLR", "SHRP", "VLMP", "WIDE", "FLES", "TDNR", "MPNR", "SCAN",
};

CCopyPictureDlg::CCopyPictureDlg(PanelDataArray* monitors, QWidget* parent) : QDialog(parent), monitors_(monitors) {
    BuildDialogControls(this, kTemplate);
    OnInitDialog();
}

int CCopyPictureDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

std::vector<int> CCopyPictureDlg::TargetInputs(const CModelCode& model) {
    std::vector<int> inputs;
    for (const CopyTarget* target : OfferedTargets(model))
        inputs.push_back(target->inputNumber);
    return inputs;
}

// Without a first monitor the model is built from an empty name, so the target list can still be
// filled.
CModelCode CCopyPictureDlg::FirstMonitorModel() const {
    if (!monitors_ || monitors_->empty() || !monitors_->front())
        return CModelCode("", 0);
    const PANEL_DATA* first = monitors_->front();
    return CModelCode(first->modelName.CStr(), first->optionFlags);
}

void CCopyPictureDlg::OnInitDialog() {
    auto* combo = ui::FindControl<QComboBox>(this, kInputComboId);
    combo->clear();
    for (const CopyTarget* target : OfferedTargets(FirstMonitorModel()))
        combo->addItem(ui::LoadResQString(target->labelId));
    combo->setCurrentIndex(0);
}

void CCopyPictureDlg::OnOK() {
    const std::vector<int> inputs = TargetInputs(FirstMonitorModel());
    const int position = ui::FindControl<QComboBox>(this, kInputComboId)->currentIndex();
    // The position is -1 when nothing is selected, and the dialog then stays open.
    if (position < 0 || position >= static_cast<int>(inputs.size()))
        return;
    CopyToTarget(inputs[static_cast<size_t>(position)]);
    // The class name is needed: accept() is overridden to call OnOK, so a plain call would recurse
    // without end.
    QDialog::accept();
}

void CCopyPictureDlg::CopyToTarget(int target) {
    if (!monitors_)
        return;
    // The vector gets its full size at once and is never resized, which keeps the context
    // addresses held by the records valid.
    std::vector<MonitorCopies> copies(monitors_->size());
    for (size_t m = 0; m < monitors_->size(); ++m)
        if (!ReadValues((*monitors_)[m], &copies[m]))
            return;
    // A failed write ends the loop; monitors before it keep what they were given and those after
    // it are not touched.
    for (size_t m = 0; m < monitors_->size(); ++m)
        if (!WriteValues((*monitors_)[m], &copies[m], target))
            return;
}
