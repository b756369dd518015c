#include "Stellwarden/dispatch/CSelectMonitorDlg.h"

#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CSelectMonitorDlg::CSelectMonitorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Monitor"));

    auto* label = new QLabel(QStringLiteral("Monitor Name :"), this);
    monitorList_ = new QComboBox(this);
    monitorList_->setEditable(false);
    monitorList_->setMinimumContentsLength(24);
    monitorList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui::SetControlId(monitorList_, kMonitorListId);
    label->setBuddy(monitorList_);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ui::SetControlId(ok, kOkId);
    ui::SetControlId(cancel, kCancelId);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectMonitorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectMonitorDlg::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(monitorList_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

int CSelectMonitorDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CSelectMonitorDlg::FillMonitorList() {
    monitorList_->clear();
    if (!monitors)
        return;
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
    if (!event->spontaneous())
        FillMonitorList();
    QDialog::showEvent(event);
}
