#pragma once
// The "Operation" function page of the main window (template 130): the operator selects monitors, switches
// them on and off, changes their input and works through the operation tabs. This is the page's frame as the
// main window uses it; the page's controls and handlers arrive with the operation dialog itself.

#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/shell/CBaseDialog.h"

#include <cstdint>

class COperationDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 130;

    explicit COperationDlg(QWidget* parent = nullptr);
    ~COperationDlg() override;

    // What the operator may use on the page (the Customize bits); every bit is set unless the main window
    // gives a Normal Operator's mask before the page is created.
    std::uint16_t AuthorityMask() const { return authorityMask_; }
    void SetAuthorityMask(std::uint16_t mask) { authorityMask_ = mask; }

    // The main window lays itself out in its simple form: the page takes its restricted form, with or without
    // input-mode changes.
    virtual void ShowSimpleLayout(bool inputModeAllowed);

    // ---- The monitor-grid preview's calls (the page fills them in with its preview and tree) ----
    // A click on a cell that shows a monitor: that monitor becomes the caret of the page's tree.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;

    void RefreshPage() override;
    // Hides the page and always agrees.
    bool CanLeavePage() override;

private:
    std::uint16_t authorityMask_ = 0xFFFF;
};
