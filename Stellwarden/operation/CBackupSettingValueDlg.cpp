/*
 * Asks in a modal dialog how much a backup takes and keeps the answer in choice. Showing the
 * dialog puts choice and the list back to ALL, and only OK writes the selected entry, so after
 * Cancel choice stays at ALL and the result of DoModal has to be looked at first.
 */
#include "Stellwarden/operation/CBackupSettingValueDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QComboBox>
#include <QShowEvent>

namespace {

constexpr int kIdsAll = 463;         // "ALL"
constexpr int kIdsPictureOnly = 464; // "\"PICTURE\" ONLY"

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Backup Setting Value Target :", 7, 9, 108, 8},
    {ControlKind::DropDownList, CBackupSettingValueDlg::kTargetListId, "", 117, 7, 96, 60},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 108, 28, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 163, 28, 50, 14},
};
constexpr DialogTemplate kTemplate{"Backup Setting Value", 220, 49, kControls};

} // namespace

CBackupSettingValueDlg::CBackupSettingValueDlg(QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
    targetList_ = ui::FindControl<QComboBox>(this, kTargetListId);
}

int CBackupSettingValueDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CBackupSettingValueDlg::OnInitDialog() {
    choice = kChoiceAll;
    targetList_->clear();
    targetList_->addItem(ui::LoadResQString(kIdsAll));
    targetList_->addItem(ui::LoadResQString(kIdsPictureOnly));
    targetList_->setCurrentIndex(0);
}

void CBackupSettingValueDlg::OnOK() {
    // Any position other than the second, even -1 for no selection, counts as ALL.
    choice = targetList_->currentIndex() == kChoicePictureOnly ? kChoicePictureOnly : kChoiceAll;
    QDialog::accept();
}

void CBackupSettingValueDlg::accept() {
    OnOK();
}

void CBackupSettingValueDlg::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; they must not reset what the operator has selected.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}
