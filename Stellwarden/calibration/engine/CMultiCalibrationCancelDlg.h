// CMultiCalibrationCancelDlg: "Are you sure to quit?", asked when the operator pressed Cancel during a calibration
// or measurement run; with several monitors it offers to quit all or only this monitor.
#pragma once

#include <QDialog>

class CMultiCalibrationCancelDlg : public QDialog {
public:
    static constexpr int kTemplateId = 1775;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kQuitAllId = 1776;
    static constexpr int kQuitThisId = 1777;

    CMultiCalibrationCancelDlg(int mode, bool severalMonitors, bool allowContinue, QWidget* parent = nullptr);

    // IDOK, IDCANCEL, IDYES ("Quit all") or IDNO ("Quit only this monitor").
    int DoModal();
    void OnInitDialog();

    void accept() override;
    void reject() override;

    int mode;
    bool severalMonitors;
    bool allowContinue;
};
