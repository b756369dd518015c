// CBackupSettingValueDlg: the modal "Backup Setting Value" question of what a monitor backup takes, all settings
// or the picture settings only.
#pragma once

#include <QDialog>

class QComboBox;

class CBackupSettingValueDlg : public QDialog {
public:
    static constexpr int IDD = 1573;
    static constexpr int kTargetListId = 1572;
    // The choices, in list order.
    static constexpr int kChoiceAll = 0;
    static constexpr int kChoicePictureOnly = 1;

    explicit CBackupSettingValueDlg(QWidget* parent = nullptr);

    // Out: the list's selection after OK.
    int choice = kChoiceAll;

    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

    // OK and Enter end through OnOK, Cancel, Esc and the close box through reject.
    void accept() override;
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The choice is ALL again and the list holds "ALL" and "\"PICTURE\" ONLY", the first selected.
    void OnInitDialog();

    QComboBox* targetList_;
};
