#pragma once
// The colour adjustment function page of the main window (template 7239): adjusts the colour of monitors side by side.
// This is the page's frame as the main window uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/shell/CBaseDialog.h"

class CAdjustColorDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 7239;

    explicit CAdjustColorDlg(QWidget* parent = nullptr);
    ~CAdjustColorDlg() override;

    // True, after the page told the operator so, when a monitor still shows a pattern the page switched on; the
    // main window then refuses to leave the page. False, silently, otherwise.
    virtual bool WarnIfDisplayPatternOn();
    // At program close: asks about the monitors the page still holds in a pattern or mode of its own; false when
    // the operator answers No, true otherwise (also when nothing needs asking).
    virtual bool ConfirmClose();

    // ---- The monitor-grid preview's calls (the page fills them in with its preview and tree) ----
    // A click on a cell that shows a monitor: that monitor becomes the caret of the page's tree.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;

    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;
};
