// The copy picture dialog: copies the current picture values of the monitors it is opened with to another input,
// or to all inputs, of the same monitors. Each monitor's values are read with the ordinary queries and written
// back to that same monitor under the target input's NP names, so that every monitor keeps its own picture.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/operation/tabs/CopyCommand.h"

#include <QDialog>
#include <array>
#include <vector>

class CModelCode;

class CCopyPictureDlg : public QDialog {
public:
    static constexpr int IDD = 1575;
    static constexpr int kInputComboId = 1572;
    static constexpr int kCopyCount = 20;
    // The values copied, in their order.
    static const std::array<const char*, kCopyCount> kCopiedCommands;

    // monitors is borrowed (at least one monitor) and must outlive the dialog.
    explicit CCopyPictureDlg(PanelDataArray* monitors, QWidget* parent = nullptr);

    int DoModal();

    // The input numbers of the target list offered for model, in list order.
    static std::vector<int> TargetInputs(const CModelCode& model);

    void accept() override { OnOK(); }

private:
    void OnInitDialog();
    void OnOK();
    CModelCode FirstMonitorModel() const;
    // Reads every monitor's values, then writes each monitor's values to its own target input. Nothing is
    // written when a read did not reach its monitor (link failure or the operator's abort).
    void CopyToTarget(int target);

    PanelDataArray* monitors_;
};
