/*
 * Edits the six colour values of one mode, directly in a settings block that the caller owns.
 * kRows ties each colour's block index to its controls, and the loops that bind, show, build and
 * send all walk it in that order. In single mode a command handed to SendCommandString goes to the
 * monitors at once; in multi mode it only ticks the row's box, and OnSend later builds records
 * from the ticked rows. Receive and reset work on the block first and then repaint the controls
 * from it, so the block, not the controls, holds the truth.
 */
#include "Stellwarden/operation/tabs/CColorManagementDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <array>
#include <vector>

namespace {

using Id = CColorManagementDlg;

// The rows as the dialog shows them, top to bottom: Red, Yellow, Green, Cyan, Blue, Magenta.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Id::kRedLabelId, "Red :", 10, 12, 47, 10},
    {ControlKind::CheckBox, Id::kRedCheckId, "Red :", 10, 12, 47, 10},
    {ControlKind::Slider, Id::kRedSliderId, "", 58, 9, 128, 16},
    {ControlKind::Edit, Id::kRedEditId, "", 192, 10, 30, 14},
    {ControlKind::Label, Id::kYellowLabelId, "Yellow :", 10, 32, 47, 10},
    {ControlKind::CheckBox, Id::kYellowCheckId, "Yellow :", 10, 32, 47, 10},
    {ControlKind::Slider, Id::kYellowSliderId, "", 58, 29, 128, 16},
    {ControlKind::Edit, Id::kYellowEditId, "", 192, 30, 30, 14},
    {ControlKind::Label, Id::kGreenLabelId, "Green :", 10, 52, 47, 10},
    {ControlKind::CheckBox, Id::kGreenCheckId, "Green :", 10, 52, 47, 10},
    {ControlKind::Slider, Id::kGreenSliderId, "", 58, 49, 128, 16},
    {ControlKind::Edit, Id::kGreenEditId, "", 192, 50, 30, 14},
    {ControlKind::Label, Id::kCyanLabelId, "Cyan :", 10, 72, 47, 10},
    {ControlKind::CheckBox, Id::kCyanCheckId, "Cyan :", 10, 72, 47, 10},
    {ControlKind::Slider, Id::kCyanSliderId, "", 58, 69, 128, 16},
    {ControlKind::Edit, Id::kCyanEditId, "", 192, 70, 30, 14},
    {ControlKind::Label, Id::kBlueLabelId, "Blue :", 10, 92, 47, 10},
    {ControlKind::CheckBox, Id::kBlueCheckId, "Blue :", 10, 92, 47, 10},
    {ControlKind::Slider, Id::kBlueSliderId, "", 58, 89, 128, 16},
    {ControlKind::Edit, Id::kBlueEditId, "", 192, 90, 30, 14},
    {ControlKind::Label, Id::kMagentaLabelId, "Magenta :", 10, 112, 47, 10},
    {ControlKind::CheckBox, Id::kMagentaCheckId, "Magenta :", 10, 112, 47, 10},
    {ControlKind::Slider, Id::kMagentaSliderId, "", 58, 109, 128, 16},
    {ControlKind::Edit, Id::kMagentaEditId, "", 192, 110, 30, 14},
    {ControlKind::PushButton, Id::kResetId, "RESET", 10, 136, 44, 14},
    {ControlKind::PushButton, Id::kSendId, "Send", 100, 136, 44, 14},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 148, 136, 44, 14},
    {ControlKind::PushButton, Id::kCloseId, "Close", 196, 136, 44, 14},
};
constexpr DialogTemplate kTemplate{"C. M. S.", 250, 158, kControls};

// One colour row, in colour order (block index 0 to 5).
struct CmsRow {
    int labelId;
    int checkId;
    int sliderId;
    int editId;
    // The up-down has no entry in kControls; InitDialog creates it beside the edit under this id.
    int spinId;
};
// The position in this table is the colour number given to CmsField, CmsSetFormat and
// MakeCmsSetRecord, so it must not be sorted to match the screen. Yellow, for example, is the
// second row shown but index 5 here.
constexpr std::array<CmsRow, kCmsColorCount> kRows = {{
    {Id::kRedLabelId, Id::kRedCheckId, Id::kRedSliderId, Id::kRedEditId, Id::kRedSpinId},
    {Id::kGreenLabelId, Id::kGreenCheckId, Id::kGreenSliderId, Id::kGreenEditId, Id::kGreenSpinId},
    {Id::kBlueLabelId, Id::kBlueCheckId, Id::kBlueSliderId, Id::kBlueEditId, Id::kBlueSpinId},
    {Id::kCyanLabelId, Id::kCyanCheckId, Id::kCyanSliderId, Id::kCyanEditId, Id::kCyanSpinId},
    {Id::kMagentaLabelId, Id::kMagentaCheckId, Id::kMagentaSliderId, Id::kMagentaEditId, Id::kMagentaSpinId},
    {Id::kYellowLabelId, Id::kYellowCheckId, Id::kYellowSliderId, Id::kYellowEditId, Id::kYellowSpinId},
}};

// Window titles, indexed by the mode number.
constexpr int kCaptionIds[kCmsModeCount] = {kIdsCmsHue, kIdsCmsSaturation, kIdsCmsValue};

} // namespace

// The mode is clamped because it later indexes kCaptionIds: -1 becomes 0 and 7 becomes the last
// mode. The block is dereferenced here and in every refresh, so it must not be null.
CColorManagementDlg::CColorManagementDlg(bool multiMode, int mode, ST_CMS_SETTING* block, PanelDataArray* monitors,
                                         QWidget* parent)
    : CBaseOperation(IDD, parent, kIdsReceivingCms), mode_(std::clamp(mode, 0, kCmsModeCount - 1)), block_(block),
      monitors_(monitors) {
    // This has to come before InitDialog, which asks IsMultiMode to choose between labels and
    // check boxes and to decide whether Send is shown.
    CBaseOperation::SetMultiMode(multiMode);
    // The base class gets the address of the flag inside the block, so the received state belongs
    // to the settings record and not to this dialog.
    SetReceivedFlag(&block_->received);
    BuildDialogControls(this, kTemplate);
    InitDialog();
}

void CColorManagementDlg::InitDialog() {
    for (int color = 0; color < kCmsColorCount; ++color) {
        const CmsRow& row = kRows[static_cast<size_t>(color)];
        // The up-down and the slider get the same range, so neither can hold a value that the
        // other cannot show.
        CreateUpDown(row.spinId, row.editId)->SetRange(kCmsMinValue, kCmsMaxValue);
        QSlider* slider = Slider(row.sliderId);
        slider->setRange(kCmsMinValue, kCmsMaxValue);
        // Ticks at 0 (and, as Qt draws them, at both ends).
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(kCmsMaxValue);
        // The command format and the field pointer are fixed here for this colour and mode. OnOK
        // passes the same set of arguments for Enter, so a change in one place must be made in the
        // other.
        BindValueItem({kIdsSendingCms, row.checkId, row.editId, row.spinId, row.sliderId, CmsSetFormat(color, mode_),
                       CmsField(block_, color), false, 1});
        // The label and the check box lie on the same spot with the same text, so exactly one of
        // them may be visible: the box in multi mode, the label in single mode.
        auto* check = ui::FindControl<QAbstractButton>(this, row.checkId);
        check->setVisible(IsMultiMode());
        check->setChecked(false);
        ui::FindControlWidget(this, row.labelId)->setVisible(!IsMultiMode());
    }
    ui::FindControlWidget(this, kSendId)->setVisible(IsMultiMode());
    // Enter belongs to the edits: no button takes it as its own.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    OnCommand(this, kResetId, [this] { OnReset(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });
    setWindowTitle(ui::ToQString(ui::LoadResString(kCaptionIds[mode_])));
    // The values are shown only after the ranges are set, because a slider clamps a value to the
    // range it has at that moment.
    RefreshControls();
}

int CColorManagementDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

// ---- The block ----

void CColorManagementDlg::RefreshControls() {
    for (int color = 0; color < kCmsColorCount; ++color) {
        const CmsRow& row = kRows[static_cast<size_t>(color)];
        SetValueControls(row.editId, row.spinId, row.sliderId, CmsFieldValue(*block_, color));
    }
    if (!IsMultiMode())
        return;
    // Clearing the ticks also drops a choice the operator had made, so after a receive or a reset
    // Send has nothing to send until a colour is ticked again.
    for (const CmsRow& row : kRows)
        ui::FindControl<QAbstractButton>(this, row.checkId)->setChecked(false);
}

// OnSend calls this twice, first with a null out to size its array and then to fill it. The ticks
// must not change between the two calls.
int CColorManagementDlg::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    int count = 0;
    for (int color = 0; color < kCmsColorCount; ++color) {
        const CmsRow& row = kRows[static_cast<size_t>(color)];
        if (!allItems && !ui::FindControl<QAbstractButton>(this, row.checkId)->isChecked())
            continue;
        // The output is packed by count, not by colour: with only Red (0) and Blue (2) ticked,
        // they go to out[0] and out[1].
        if (out)
            MakeCmsSetRecord(&out[count], color, mode_, CmsFieldValue(*block_, color));
        ++count;
    }
    return count;
}

// ---- Sending ----

bool CColorManagementDlg::SendCommandString(int checkId, const char* command) {
    if (IsMultiMode()) {
        Tick(checkId);
        return true;
    }
    const std::vector<std::string> commands{command};
    return RunCommandStrings(&commands, monitors_, kIdsSendingCms, 0, nullptr, false);
}

// The caption is ignored, because both overloads send under the dialog's own kIdsSendingCms.
bool CColorManagementDlg::SendCommandString(int checkId, const char* command, int /*captionId*/) {
    return SendCommandString(checkId, command);
}

void CColorManagementDlg::OnSend() {
    const int count = BuildSendRecords(false, nullptr);
    if (count == 0) {
        ui::MessageRequest request;
        request.textId = kIdsCheckItemToSend;
        request.type = ui::MB_OK | ui::MB_ICONWARNING;
        request.owner = this;
        ui::Prompt(request);
        return;
    }
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
    BuildSendRecords(false, records.data());
    RunCommandBatch(count, records.data(), monitors_, kIdsSendingCms, 0, nullptr, false);
}

// ---- Reading and resetting ----

void CColorManagementDlg::ReceiveValues() {
    if (!monitors_ || monitors_->empty())
        return;
    PANEL_DATA* monitor = monitors_->front();
    // With a single monitor there is nothing to choose, so the chooser is skipped and the front
    // one is read.
    if (monitors_->size() > 1) {
        CSelectMonitorDlg chooser(this);
        chooser.monitors = monitors_;
        if (chooser.DoModal() != ui::IDOK)
            return;
        monitor = chooser.chosen;
    }
    if (!monitor)
        return;
    // The batch gets a list of just this monitor, because the block has room for one monitor's
    // values only.
    PanelDataArray one{monitor};
    ST_MONITOR_COMMAND records[kCmsColorCount];
    const int count = BuildCmsReceiveRecords(records, mode_, block_);
    // A read that failed leaves the block to be read again before its values are relied on.
    if (RunCommandBatch(count, records, &one, kIdsReceivingCms, 0, nullptr, false))
        SetReceived(true);
}

// The controls are repainted even when nothing was read, which in multi mode still unticks the
// boxes.
void CColorManagementDlg::OnReceive() {
    ReceiveValues();
    RefreshControls();
}

void CColorManagementDlg::OnReset() {
    const std::vector<std::string> commands{CmsResetCommand(mode_)};
    // Only a reset every monitor took gives the block its zeros; after a failed one the block is to be read again
    // before its values count as the monitor's.
    if (RunCommandStrings(&commands, monitors_, kIdsResetting, 0, nullptr, false)) {
        for (int color = 0; color < kCmsColorCount; ++color)
            *CmsField(block_, color) = 0;
        SetReceived(true);
    } else {
        // One failure among several monitors is enough to get here, as some of them may already
        // hold zeros while the block still has the old values.
        SetReceived(false);
    }
    RefreshControls();
}

// ---- Keys ----

void CColorManagementDlg::OnOK() {
    // Enter acts only when the focus is in one of the six edits. From anywhere else the loop finds
    // no match and nothing happens, and no path accepts the dialog.
    const QWidget* focus = focusWidget();
    for (int color = 0; color < kCmsColorCount; ++color) {
        const CmsRow& row = kRows[static_cast<size_t>(color)];
        if (focus && focus == Edit(row.editId)) {
            OnValueEditEnter(kIdsSendingCms, row.checkId, row.editId, row.spinId, row.sliderId,
                             CmsSetFormat(color, mode_), CmsField(block_, color), false, 1);
            return;
        }
    }
}

// The qualified call goes straight to QDialog's own reject and past any override, so it cannot
// lead back here.
void CColorManagementDlg::OnCancel() {
    QDialog::reject();
}
