// CCalibrationMeasureTab: the "Measurement" tab (template 7145). It measures the selected monitor, or every ticked
// monitor of the multi mode, without adjusting it: it checks calibration mode and the display pattern, asks whether
// the picture settings are reset first, makes sure the monitor has its current-data file, runs the measurement,
// shows brightness, chromaticities, colour temperature and gamma with a chromaticity diagram, keeps the
// measurement file and restores the monitor. The result can be saved to a file of the operator's choice.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"
#include "Stellwarden/registry/PANEL_DATA.h"

class CCalibrationDlg;
class CColorGeometry;

class CCalibrationMeasureTab : public CCalibrationStatusTab {
public:
    static constexpr int IDD = 7145;
    // Controls of template 7145.
    static constexpr int kSaveFilesId = 1622;
    static constexpr int kFolderId = 1633;
    static constexpr int kBrowseId = 1644;
    static constexpr int kSummaryId = 1665;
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
    static constexpr int kScaleYId = 7257;
    static constexpr int kScaleXId = 7258;
    static constexpr int kBrightnessLabelId = 7288;
    static constexpr int kCoordinateLabelId = 7289;
    static constexpr int kGammaLabelId = 7290;
    static constexpr int kPatternGroupId = 7300;
    static constexpr int kPatternLabelId = 7301;
    static constexpr int kResultGroupId = 7302;
    static constexpr int kStatusId = 7303;
    static constexpr int kPatternInPcId = 7538;
    static constexpr int kPatternInDisplayId = 7539;
    static constexpr int kColorTempLabelId = 7674;

    explicit CCalibrationMeasureTab(QWidget* parent = nullptr);

    // ---- What the calibration page tells the tab ----
    // The monitors chosen now; a shown single result stays only for the monitor it belongs to.
    virtual void SetSelectedMonitors(const PanelDataArray& monitors);
    const PanelDataArray& SelectedMonitors() const { return monitors_; }
    // Available: the page shows its controls (state 1); else only the guide text.
    void SetAvailable(bool available) override;
    // "Run Measurement" is enabled exactly while the page has a monitor that can be measured.
    virtual void EnableRunButton();
    // State 1: the selection can be measured; any other state shows the guide text alone.
    void ShowMonitorState(int state);
    // The single result shows only when monitors is exactly the monitor last measured alone.
    void ShowResultForMonitor(const PanelDataArray& monitors);
    // Forgets the shown result and hides the result controls.
    void ClearResult();

    // ---- What the run reads and fills ----
    // True for "Pattern in this display", as the radios stand.
    bool IsPatternInDisplay() const;
    // The record of the last measurement.
    CCalibrationData& ResultRecord() { return result_; }

    // ---- Handlers ----
    void OnRunMeasurement();
    void OnSaveResult();
    void OnSaveFilesClicked();
    void OnBrowseFolder();

    // ---- State for tests ----
    bool HasResult() const { return hasResult_; }
    int LastMeasuredNumber() const { return lastMeasured_; }

protected:
    bool OnInitDialog() override;

private:
    QWidget* Control(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool checked);
    void SetText(int id, const std::string& text);
    void ShowControls(std::initializer_list<int> ids, bool shown);
    // The box of string textId with its "%s" filled with names.
    void ShowNamedBox(int textId, const std::string& names, unsigned type);
    // The calibration page the tab belongs to; nullptr while it stands alone.
    CCalibrationDlg* Page() const;
    bool IsMultiMode() const;
    // The radios into the pattern source, and back.
    void ReadPatternSource();
    void WritePatternSource();

    // Single mode: the checks, the question and the current-data file before the run; false when the command
    // ends there without having touched the monitor.
    bool PrepareSingleMeasurement(PanelDataArray* monitors);
    void RunSingleMeasurement();
    // The result of a single measurement on screen.
    void ShowSingleResult();

    CCalibrationData result_;
    int patternSource_ = 1;
    bool hasResult_ = false;
    int lastMeasured_ = -1;
    // What the result record's batches point at while they run: Cancel is not offered.
    bool allowCancel_ = false;
    CColorGeometry* diagram_ = nullptr;
    PanelDataArray monitors_;
};
