#pragma once
// The schedule function page of the main window (template 134): PC-side schedules that the companion server carries
// out, and the monitors assigned to them. This is the page's frame as the main window uses it; its controls and
// handlers arrive with the page itself.

#include "Stellwarden/shell/CBaseDialog.h"

class CScheduleDlg : public CBaseDialog {
public:
    static constexpr int IDD = 134;

    explicit CScheduleDlg(QWidget* parent = nullptr);
    ~CScheduleDlg() override;

    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;
};
