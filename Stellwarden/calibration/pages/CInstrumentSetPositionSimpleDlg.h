// CInstrumentSetPositionSimpleDlg: the small prompt to put the sensor on the monitor before a run with the
// monitor's own patterns (template 7141). It sends nothing itself.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>

class CInstrumentSetPositionSimpleDlg : public QDialog {
public:
    static constexpr int IDD = 7141;
    static constexpr int kStartTextId = 7283;

    CInstrumentSetPositionSimpleDlg(PanelDataArray* monitors, bool measuring, QWidget* parent = nullptr);

    // IDOK ("Start") or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    void accept() override;
    void reject() override;

private:
    [[maybe_unused]] PanelDataArray* monitors_; // what the run is for; the prompt itself sends nothing
    bool measuring_;
};
