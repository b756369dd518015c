// CColorPatternDlg: the pattern window of a run with patterns drawn by this PC (template 7103). It covers the
// work area in black and paints the patch the worker asks for in its centre, where the sensor sits on a monitor
// that shows the PC's picture.
#pragma once

#include "Stellwarden/calibration/pages/PatternRunWindow.h"

#include <QRect>
#include <QSize>

class CColorPatternDlg : public PatternRunWindow {
public:
    static constexpr int IDD = 7103;
    // Controls of template 7103 besides those of every pattern window.
    static constexpr int kTitleId = 7262;
    static constexpr int kBannerId = 7270;
    static constexpr int kLogId = 7574;
    static constexpr int kFrameId = 7556;

    CColorPatternDlg(ST_CALIB_JOB* job, const PanelDataArray* monitors, bool measuring, QWidget* parent = nullptr);

    long PatchColor() const { return patchColor_; }
    // The patch's place in the client area.
    QRect PatchRect() const;
    // The log edit's text: the last status text.
    const std::string& LogText() const { return logText_; }

protected:
    void PrepareWindow() override;
    void ShowStatus(const std::string& text) override;
    void ShowColor(long color) override;
    void paintEvent(QPaintEvent* event) override;

private:
    long patchColor_ = 0;
    QSize patchSize_;
    std::string logText_;
};
