/*
 * Lets the operator pick one entry of a caller's monitor array. The row number in the drop-down
 * list is the array index, and that pairing carries the choice from FillMonitorList to OnOK. Qt's
 * accept and reject are routed through OnOK and OnCancel, so chosen is settled before the dialog
 * ends, and DoModal then turns the result into IDOK or IDCANCEL. The caller sets monitors before
 * the dialog is shown and must leave the array alone until it closes.
 */
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QShowEvent>

namespace {

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Monitor Name :", 7, 9, 57, 8},
    {ControlKind::DropDownList, CSelectMonitorDlg::kMonitorListId, "", 66, 7, 127, 80},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 88, 30, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 143, 30, 50, 14},
};
constexpr DialogTemplate kTemplate{"Select Monitor", 200, 51, kControls};

} // namespace

CSelectMonitorDlg::CSelectMonitorDlg(QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
    monitorList_ = ui::FindControl<QComboBox>(this, kMonitorListId);
}

int CSelectMonitorDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CSelectMonitorDlg::FillMonitorList() {
    monitorList_->clear();
    if (!monitors)
        return;
    // A null entry still gets an empty row; leaving it out would shift the later rows against
    // their array indexes. Choosing that row ends as Cancel.
    for (const PANEL_DATA* monitor : *monitors)
        monitorList_->addItem(monitor ? ui::ToQString(monitor->name.View()) : QString());
    if (monitorList_->count() > 0)
        monitorList_->setCurrentIndex(0);
}

void CSelectMonitorDlg::OnOK() {
    const int index = monitorList_->currentIndex();
    chosen = nullptr;
    if (monitors && index >= 0 && static_cast<size_t>(index) < monitors->size())
        chosen = (*monitors)[static_cast<size_t>(index)];
    // With nothing to choose OK ends as Cancel, so that IDOK always comes with a monitor.
    if (!chosen) {
        QDialog::reject();
        return;
    }
    // The call names the base class because a plain accept() would reach the override below and
    // run OnOK again without end.
    QDialog::accept();
}

void CSelectMonitorDlg::OnCancel() {
    chosen = nullptr;
    QDialog::reject();
}

void CSelectMonitorDlg::accept() {
    OnOK();
}

void CSelectMonitorDlg::reject() {
    OnCancel();
}

void CSelectMonitorDlg::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; refilling then would throw away the operator's selection.
    if (!event->spontaneous())
        FillMonitorList();
    QDialog::showEvent(event);
}
