#pragma once
// The "PIP/PbyP" function page of the main window (template 141): PIP and PbyP windows of the monitors. This is the
// page's frame as the main window uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/shell/CBaseDialog.h"

class CPipDlg : public CBaseDialog {
public:
    static constexpr int IDD = 141;

    explicit CPipDlg(QWidget* parent = nullptr);
    ~CPipDlg() override;

    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;
};
