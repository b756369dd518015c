#pragma once
// The modal "Monitor Control" dialog (template 139) in which the operator registers the monitors of a site. This is
// the dialog's frame as the main window runs it; its controls and handlers arrive with the registration dialog itself.

#include "Stellwarden/registry/CPanelTreeListner.h"

#include <QDialog>

class CMonitorAccountDlg : public QDialog, public CPanelTreeListner {
public:
    static constexpr int IDD = 139;

    explicit CMonitorAccountDlg(QWidget* parent = nullptr);
    ~CMonitorAccountDlg() override;

    // Runs the dialog; the result is not used.
    int DoModal();
};
