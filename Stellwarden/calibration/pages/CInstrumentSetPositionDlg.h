// CInstrumentSetPositionDlg: asks the operator to put the sensor on the monitor before a run with patterns drawn
// by this PC (template 7142). It covers the work area in black with the black patch in its centre, and shows the
// monitor's sensor mark while it is open.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <QRect>
#include <QSize>

class CInstrumentSetPositionDlg : public QDialog {
public:
    static constexpr int IDD = 7142;
    static constexpr int kPictureId = 7269;
    static constexpr int kStartTextId = 7261;
    static constexpr int kGuideId = 7563;
    static constexpr int kHiddenId = 7562;

    // monitors: borrowed for the window's life.
    CInstrumentSetPositionDlg(PanelDataArray* monitors, bool measuring, QWidget* parent = nullptr);
    // Takes the sensor mark off again when the window put it on.
    ~CInstrumentSetPositionDlg() override;

    // IDOK ("Start") or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    void accept() override;
    void reject() override;

    QRect PatchRect() const;
    bool SensorMarkShown() const { return sensorMarkShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelDataArray* monitors_;
    bool measuring_;
    QSize patchSize_;
    bool sensorMarkShown_ = false;
};
