#pragma once
// The "PIP/PbyP" function page of the main window (template 141): PIP and PbyP windows of the monitors. This is the
// page's frame as the main window uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/shell/CBaseDialog.h"

class CPipDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 141;

    explicit CPipDlg(QWidget* parent = nullptr);
    ~CPipDlg() override;

    // ---- The monitor-grid preview's calls (the page fills them in with its preview and tree) ----
    // A click on a cell that shows a monitor: that monitor becomes the caret of the page's tree.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;

    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;
};
