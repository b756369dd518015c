// CCalibrationMeasureTab: the "Measurement" tab (template 7145). It measures the selected monitor, or every ticked
// monitor of the multi mode, without adjusting it: it checks calibration mode and the display pattern, asks whether
// the picture settings are reset first, makes sure the monitor has its current-data file, runs the measurement,
// shows brightness, chromaticities, colour temperature and gamma with a chromaticity diagram, keeps the
// measurement file and restores the monitor. The result can be saved to a file of the operator's choice.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationResultTab.h"

class CCalibrationDlg;

class CCalibrationMeasureTab : public CCalibrationResultTab {
public:
    static constexpr int IDD = 7145;
    // Controls of template 7145.
    static constexpr int kSaveFilesId = CalibrationResultView::kSaveFilesId;
    static constexpr int kFolderId = CalibrationResultView::kFolderId;
    static constexpr int kBrowseId = CalibrationResultView::kBrowseId;
    static constexpr int kSummaryId = CalibrationResultView::kSummaryId;
    static constexpr int kSaveResultId = 7170;
    static constexpr int kRunId = 7171;
    static constexpr int kWhiteBrightnessId = 7172;
    static constexpr int kBlackBrightnessId = 7173;
    static constexpr int kRedId = 7174;
    static constexpr int kGreenId = 7175;
    static constexpr int kBlueId = 7176;
    static constexpr int kWhiteId = 7177;
    static constexpr int kColorTempId = 7178;
    static constexpr int kGammaId = 7179;
    static constexpr int kDiagramId = 7253;
    static constexpr int kDiagramYAxisId = 7257;
    static constexpr int kDiagramXAxisId = 7258;
    static constexpr int kBrightnessLabelId = 7288;
    static constexpr int kCoordinateLabelId = 7289;
    static constexpr int kGammaLabelId = 7290;
    static constexpr int kPatternGroupId = 7300;
    static constexpr int kPatternLabelId = 7301;
    static constexpr int kResultGroupId = 7302;
    static constexpr int kStatusId = 7303;
    static constexpr int kPatternInPcId = CalibrationResultView::kPatternInPcId;
    static constexpr int kPatternInDisplayId = CalibrationResultView::kPatternInDisplayId;
    static constexpr int kColorTempLabelId = 7674;

    explicit CCalibrationMeasureTab(QWidget* parent = nullptr);

    // ---- What the run reads ----
    // True for "Pattern in this display", as the radios stand.
    bool IsPatternInDisplay() const;

    // ---- Handlers ----
    void OnRunMeasurement();
    void OnSaveResult();

protected:
    bool OnInitDialog() override;

private:
    QWidget* Control(int id) const;

    // Whether the picture settings are reset before the measurement: false when the operator cancelled.
    bool AskPictureReset(bool* resetPicture);
    void RunSingleMeasurement();
    // Every ticked monitor in the progress window of a run over several monitors; the run's log as the summary.
    void RunMultiMeasurement();
    // After a single run: the result shown and kept in the measurement file, the monitor restored; or the box
    // that says the run ended without a result.
    void TakeSingleRunResult(bool produced, PanelDataArray* monitors);
    // The result of a single measurement on screen.
    void ShowMeasurementResult();
};
