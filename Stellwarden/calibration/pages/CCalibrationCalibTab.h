// CCalibrationCalibTab: the "Calibration" tab (template 7104). Its upper half chooses the test-pattern source and
// the number of grey steps and holds the calibration target (brightness, white point, gamma), which the operator
// sets with sliders, radio buttons and two decimal spin fields, loads from and saves to target files, resets to the
// model's default or takes over from a history row. Its lower half runs the calibration of one monitor or of the
// ticked monitors, shows the result with its verdict and chromaticity diagram or the summary of a run over several
// monitors, saves the result and applies the adjusted values to the monitor's other inputs.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/pages/CCalibrationResultTab.h"
#include "Stellwarden/calibration/pages/ST_CALIB_STATE.h"

#include <array>
#include <optional>
#include <string>

class CCalibrationDlg;
class CModelCode;
class CSpinFloatButtonCtrl;
class QComboBox;
class QLabel;
class QSlider;

class CCalibrationCalibTab : public CCalibrationResultTab {
public:
    static constexpr int IDD = 7104;
    // Controls of the target area.
    static constexpr int kGrayscaleListId = 7180;
    static constexpr int kGrayscaleLabelId = 7181;
    static constexpr int kDefaultId = 7271;
    static constexpr int kBrightnessTextId = 7273;
    static constexpr int kColorTempTextId = 7274;
    static constexpr int kGammaTextId = 7275;
    static constexpr int kPatternGroupId = 7291;
    static constexpr int kBrightnessGroupId = 7292;
    static constexpr int kCieXLabelId = 7293;
    static constexpr int kCieYLabelId = 7294;
    static constexpr int kWhiteGroupId = 7295;
    static constexpr int kGammaGroupId = 7296;
    static constexpr int kTargetGroupId = 7297;
    static constexpr int kSaveId = 7521;
    static constexpr int kLoadId = 7522;
    static constexpr int kMaxBrightnessId = 7523;
    static constexpr int kSetBrightnessId = 7524;
    static constexpr int kBrightnessSliderId = 7525;
    static constexpr int kColorTempSliderId = 7526;
    static constexpr int kColorTempId = 7527;
    static constexpr int kCieId = 7528;
    static constexpr int kCieXEditId = 7529;
    static constexpr int kCieYEditId = 7530;
    static constexpr int kGammaSliderId = 7531;
    static constexpr int kPatternInPcId = 7538;
    static constexpr int kPatternInDisplayId = 7539;
    static constexpr int kSetGammaId = 7557;
    static constexpr int kStandardGammaId = 7558;
    static constexpr int kCieXSpinId = 7564;
    static constexpr int kCieYSpinId = 7565;

    // Controls of the run and result area.
    static constexpr int kStatusId = 7299;
    static constexpr int kRunId = 7185;
    static constexpr int kResultGroupId = 7298;
    static constexpr int kHeadlineId = 7272;
    static constexpr int kCommentId = 7554;
    static constexpr int kBrightnessLabelId = 7284;
    static constexpr int kWhiteBrightnessId = 7545;
    static constexpr int kBlackBrightnessId = 7547;
    static constexpr int kCoordinateLabelId = 7285;
    static constexpr int kRedId = 7546;
    static constexpr int kGreenId = 7548;
    static constexpr int kBlueId = 7549;
    static constexpr int kWhitePointId = 7550;
    static constexpr int kColorTempLabelId = 7675;
    static constexpr int kColorTempResultId = 7552;
    static constexpr int kGammaLabelId = 7287;
    static constexpr int kGammaResultId = 7553;
    static constexpr int kDiagramId = 7252;
    static constexpr int kDiagramYAxisId = 7255;
    static constexpr int kDiagramXAxisId = 7256;
    static constexpr int kSaveResultId = 7542;
    static constexpr int kApplyId = 7543;
    static constexpr int kBackId = 7544;
    static constexpr int kSaveFilesId = CalibrationResultView::kSaveFilesId;
    static constexpr int kFolderId = CalibrationResultView::kFolderId;
    static constexpr int kBrowseId = CalibrationResultView::kBrowseId;
    static constexpr int kSummaryId = CalibrationResultView::kSummaryId;

    // The grey-step counts by index.
    static constexpr std::array<int, 9> kGrayscaleCounts = {2, 4, 6, 8, 16, 32, 64, 128, 256};

    explicit CCalibrationCalibTab(QWidget* parent = nullptr);

    // ---- What the calibration page tells the tab ----
    // As the result tab's, and a pattern source the multi mode changes offers its own grey steps.
    void ShowMonitorState(int state) override;
    // Shows or hides every control of the target area.
    void ShowTargetArea(bool shown);

    // ---- The run and its result ----
    // "Run calibration": the selected monitor, or in multi mode every ticked one.
    void OnRunCalibration();
    // What a single run leaves: its result shown, saved as the monitor's calibration file and the monitor
    // restored; or, when it produced none, the cancelled comment.
    void TakeSingleRunResult(bool produced);
    // The summary a run over several monitors left; "Apply" only when it calibrated a monitor.
    void ShowMultiRunResult(bool quitAll, const std::string& logText);
    // The result record's values, verdict and diagram.
    void ShowCalibrationResult();
    void OnSaveResult();
    void OnApplyToOtherInputs();
    void OnBackToPreviousSetting();
    // The monitors the last run over several monitors calibrated.
    PanelDataArray& CalibratedList() { return calibratedList_; }

    // ---- The target ----
    // The target as the controls set it.
    const CCalibrationTarget& GetTarget();
    // True for "Pattern in this display".
    bool IsPatternInDisplay() const;
    // The chosen grey-step count's index (0-8) into kGrayscaleCounts.
    int GetGrayscaleIndex();
    // Rebuilds the grey-step list for the page's model and the pattern source; selects 6.
    void FillGrayscaleCounts();
    // Takes over the page's default target; resetBrightness also sets the brightness slider for the model.
    void ApplyDefaultTarget(bool resetBrightness);
    // The white of a history row as the target: its brightness, its CIE x and y and a standard gamma.
    void SetTargetFromHistory(const ST_CALIB_STATE& row);
    // The brightness text without its unit and the texts of the x and y edits.
    void GetTargetTexts(std::string* brightness, std::string* x, std::string* y) const;

    // ---- Handlers ----
    void OnLoadSetting();
    void OnSaveSetting();
    void OnBackToDefault() { ApplyDefaultTarget(true); }
    // The target from the controls, and back.
    void UpdateTargetFromControls();
    void ApplyTargetToControls();
    // Enables the sliders, labels and edits that the three type choices leave in use.
    void EnableTargetControls();

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildResultArea();
    void InitResultArea();
    void RunSingleCalibration();
    void RunMultiCalibration();
    QWidget* Control(int id) const;
    QSlider* Slider(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool checked);

    void OnSliderMoved(int id);
    void OnColorTempChosen();
    void OnPatternSourceChosen();
    void OnGrayscaleChosen();
    // Stores an x or y spin's value in the target as the edit loses the focus.
    void StoreChromaticity(int editId);
    void ShowBrightnessText();
    void ShowColorTempText();
    void ShowGammaText();
    // The chromaticity of the colour-temperature slider's preset into the x and y edits.
    void ShowPresetChromaticity();
    // The folder of the operator's target files, created when missing; the file name offered for the model.
    std::string UserTargetFolder() const;
    std::string OfferedFileName(const std::string& folder, const std::string& modelName) const;
    // The folder made, then, while a monitor can be calibrated (*monitor, else null), the open or save dialog
    // over that folder; nothing without such a monitor or when the dialog was cancelled.
    std::optional<std::string> ChooseTargetFile(bool save, const PANEL_DATA** monitor);
    // The checks of a chosen target file; false after the box that names what is wrong.
    bool AcceptTargetFile(CCalibrationTarget* loaded, int readResult, const std::string& fileName,
                          const PANEL_DATA& monitor);

    CCalibrationTarget target_;
    PanelDataArray calibratedList_;
    // The list position of each grey-step count; -1 where the count is not offered.
    std::array<int, kGrayscaleCounts.size()> grayscalePositions_{};
    int grayscaleIndex_ = 2;
    CSpinFloatButtonCtrl* spinX_ = nullptr;
    CSpinFloatButtonCtrl* spinY_ = nullptr;
    QComboBox* grayscaleList_ = nullptr;
    // Set while code moves the sliders, whose moves then leave the texts and edits to the code.
    bool settingControls_ = false;
};
