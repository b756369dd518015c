// CSelectMonitorDlg: the modal "Select Monitor" chooser that asks which one of several selected monitors an
// action reads from.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>

class QComboBox;

class CSelectMonitorDlg : public QDialog {
public:
    static constexpr int kTemplateId = 158;
    static constexpr int kMonitorListId = 1044;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    explicit CSelectMonitorDlg(QWidget* parent = nullptr);

    // In: the caller's monitors, listed in array order; neither changed nor kept.
    const PanelDataArray* monitors = nullptr;
    // Out: the monitor chosen with OK, NULL after Cancel.
    PANEL_DATA* chosen = nullptr;

    // Runs the dialog modally: IDOK with chosen set, or IDCANCEL with chosen NULL.
    int DoModal();

    // Lists the name of every monitor and selects the first; done each time the dialog is shown.
    void FillMonitorList();
    void OnOK();
    void OnCancel();

    // OK, Enter, Cancel, Esc and the close box end through OnOK and OnCancel.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* monitorList_;
};
