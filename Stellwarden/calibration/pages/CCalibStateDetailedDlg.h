// CCalibStateDetailedDlg: the details of one calibration history record (template 1664): its date, measured
// luminances, primaries and white, colour temperature, gamma, backlight and input, the verdict and target of a
// calibration, and the primaries and white on the chromaticity diagram.
#pragma once

#include "Stellwarden/calibration/pages/ST_CALIB_STATE.h"

#include <QDialog>
#include <string>

class CCalibrationData;
class CColorGeometry;

class CCalibStateDetailedDlg : public QDialog {
public:
    static constexpr int IDD = 1664;
    static constexpr int kBrightSettingId = 1666;
    static constexpr int kDateId = 1667;
    static constexpr int kTargetTextId = 1668;
    static constexpr int kDateLabelId = 1669;
    static constexpr int kTargetGroupId = 1770;
    static constexpr int kInputId = 1771;
    static constexpr int kDiagramId = 7252;
    static constexpr int kScaleXId = 7255;
    static constexpr int kScaleYId = 7256;
    static constexpr int kResultId = 7272;
    static constexpr int kWhiteBrightnessId = 7545;
    static constexpr int kRedId = 7546;
    static constexpr int kBlackBrightnessId = 7547;
    static constexpr int kGreenId = 7548;
    static constexpr int kBlueId = 7549;
    static constexpr int kWhiteId = 7550;
    static constexpr int kColorTempId = 7552;
    static constexpr int kGammaId = 7553;
    static constexpr int kResultCommentId = 7554;

    // row and record: the history row and its chosen record (borrowed for the dialog's life).
    CCalibStateDetailedDlg(const ST_CALIB_STATE* row, const CCalibrationData* record, QWidget* parent);

    CColorGeometry& Diagram() const { return *diagram_; }
    // The text of a control by id (labels and edits); empty for none.
    std::string Text(int id) const;

private:
    void OnInitDialog();
    void ShowValues();
    void ShowTarget();
    void ShowNoValues();
    void SetText(int id, const std::string& text);
    void Hide(int id);

    const ST_CALIB_STATE* row_;
    const CCalibrationData* record_;
    CColorGeometry* diagram_ = nullptr;
};
