// The modal question (template 1832) before Easy Layout dissolves the wall of the chosen group: Remove, Save (the
// video wall file first) or Cancel.
#pragma once

#include <QDialog>
#include <string>

class CEasyLayoutRemovedDlg : public QDialog {
public:
    static constexpr int IDD = 1832;
    static constexpr int kIdText = 1833;
    static constexpr int kIdsText = 1834; // "... layout settings of the current group [%s] will be removed."
    static constexpr int kIdRemove = 6;
    static constexpr int kIdSave = 7;
    static constexpr int kIdCancel = 2;

    explicit CEasyLayoutRemovedDlg(const std::string& groupName, QWidget* parent = nullptr);

    // kIdRemove, kIdSave or kIdCancel (also for Esc and the close box).
    int DoModal();
};
