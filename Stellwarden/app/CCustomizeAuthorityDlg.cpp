/*
 * Turns a 16-bit mask into ticked boxes and the ticked boxes back into a mask. Two tables pair box
 * ids with bits: OnInitDialog walks them to tick the boxes, OnOK walks them again to collect the
 * bits. Operation is handled apart from the tables because it also decides whether the items of
 * the first one can be used. SetMask has to come before DoModal, which fills the boxes once at its
 * start; OnOK alone stores a new mask, so GetMask after a cancel still gives the old one.
 */
#include "Stellwarden/app/CCustomizeAuthorityDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using Dlg = CCustomizeAuthorityDlg;

// Both directions, mask to box and box to mask, read the same rows, so they cannot disagree about
// a bit. A new item needs a row here and a control with the same id in kControls, where Box looks
// it up.
struct MaskItem {
    int id;
    std::uint16_t bit;
};

// The items of the operation page, usable only together with Operation.
constexpr MaskItem kOperationItems[] = {
    {Dlg::IDC_SCREEN, kCustomizeScreen},
    {Dlg::IDC_PICTURE, kCustomizePicture},
    {Dlg::IDC_AUDIO, kCustomizeAudio},
    {Dlg::IDC_SETUP, kCustomizeSetup},
    {Dlg::IDC_OPTION, kCustomizeOption},
    {Dlg::IDC_FUNCTION, kCustomizeFunction},
    {Dlg::IDC_MONITOR_SETTING, kCustomizeMonitorSetting},
};

// The buttons of the main window.
constexpr MaskItem kButtonItems[] = {
    {Dlg::IDC_SCHEDULE, kCustomizeSchedule},       {Dlg::IDC_VIDEO_WALL, kCustomizeVideoWall},
    {Dlg::IDC_PIP_PBYP, kCustomizePipPbyP},        {Dlg::IDC_MONITOR_CONTROL, kCustomizeMonitorControl},
    {Dlg::IDC_CALIBRATION, kCustomizeCalibration}, {Dlg::IDC_ADJUST_COLOR, kCustomizeAdjustColor},
};

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Select Items which is available for Normal Operator", 8, 6, 220, 10},
    {ControlKind::CheckBox, Dlg::IDC_OPERATION, "Operation", 8, 20, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_SCREEN, "SCREEN", 20, 32, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_PICTURE, "PICTURE", 20, 44, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_AUDIO, "AUDIO", 20, 56, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_SETUP, "SETUP", 20, 68, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_OPTION, "OPTION", 20, 80, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_FUNCTION, "FUNCTION", 20, 92, 80, 10},
    {ControlKind::CheckBox, Dlg::IDC_MONITOR_SETTING, "Monitor Setting (Send all value, Receive all value)", 20, 104,
     210, 10},
    {ControlKind::PushButton, Dlg::IDC_SELECT_ALL, "Select All", 120, 32, 60, 14},
    {ControlKind::PushButton, Dlg::IDC_SELECT_NONE, "Select None", 120, 50, 60, 14},
    {ControlKind::CheckBox, Dlg::IDC_SCHEDULE, "Schedule", 8, 122, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_VIDEO_WALL, "Video Wall", 8, 134, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_PIP_PBYP, "PIP / PbyP", 8, 146, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_MONITOR_CONTROL, "Monitor Control", 8, 158, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_CALIBRATION, "Calibration", 8, 170, 100, 10},
    {ControlKind::CheckBox, Dlg::IDC_ADJUST_COLOR, "Adjust Color", 8, 182, 100, 10},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 122, 198, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 178, 198, 50, 14},
};
constexpr DialogTemplate kTemplate{"Customize Authority", 236, 220, kControls};

} // namespace

// The settings are kept by reference and read again in OnInitDialog, so they must outlive the
// dialog.
CCustomizeAuthorityDlg::CCustomizeAuthorityDlg(const ST_APP_SETTINGS& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    BuildDialogControls(this, kTemplate);
    OnCommand(this, IDC_OPERATION, [this] { EnableOperationItems(Box(IDC_OPERATION)->isChecked()); });
    OnCommand(this, IDC_SELECT_ALL, [this] { CheckOperationItems(true); });
    OnCommand(this, IDC_SELECT_NONE, [this] { CheckOperationItems(false); });
}

QCheckBox* CCustomizeAuthorityDlg::Box(int id) const {
    return ui::FindControl<QCheckBox>(this, id);
}

int CCustomizeAuthorityDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CCustomizeAuthorityDlg::OnInitDialog() {
    Box(IDC_OPERATION)->setChecked((mask_ & kCustomizeOperation) != 0);
    // The two arrays have different lengths and thus different types; the spans give them one type
    // that a braced list can hold.
    for (const auto& items : {std::span<const MaskItem>(kOperationItems), std::span<const MaskItem>(kButtonItems)})
        for (const MaskItem& item : items)
            Box(item.id)->setChecked((mask_ & item.bit) != 0);
    EnableOperationItems(Box(IDC_OPERATION)->isChecked());
    Box(IDC_SCHEDULE)->setVisible(settings_.HLVCtrlSvr != 0);
    Box(IDC_CALIBRATION)->setVisible(settings_.Calibration != 0);
}

// Disabling leaves the ticks alone, so unticking Operation and ticking it again brings the same
// selection back.
void CCustomizeAuthorityDlg::EnableOperationItems(bool enable) {
    for (const MaskItem& item : kOperationItems)
        Box(item.id)->setEnabled(enable);
    for (const int id : {IDC_SELECT_ALL, IDC_SELECT_NONE})
        ui::FindControl<QPushButton>(this, id)->setEnabled(enable);
}

// Operation itself and the boxes of the main window's buttons stay as they are. The two buttons
// that lead here are disabled together with the items.
void CCustomizeAuthorityDlg::CheckOperationItems(bool check) {
    for (const MaskItem& item : kOperationItems)
        Box(item.id)->setChecked(check);
}

void CCustomizeAuthorityDlg::OnOK() {
    // The mask is built from zero, so incoming bits that belong to no box are dropped. With
    // Operation unticked the item bits are left out too: Operation, SCREEN and AUDIO set on entry
    // become none of the three, although the two greyed boxes still show their ticks.
    std::uint16_t mask = 0;
    if (Box(IDC_OPERATION)->isChecked()) {
        mask |= kCustomizeOperation;
        for (const MaskItem& item : kOperationItems)
            if (Box(item.id)->isChecked())
                mask |= item.bit;
    }
    // A hidden box keeps the state that the incoming mask gave it.
    for (const MaskItem& item : kButtonItems)
        if (Box(item.id)->isChecked())
            mask |= item.bit;
    mask_ = mask;
    done(ui::IDOK);
}

// QDialog's own accept would close the dialog without reading the boxes into the mask.
void CCustomizeAuthorityDlg::accept() {
    OnOK();
}

void CCustomizeAuthorityDlg::reject() {
    done(ui::IDCANCEL);
}
