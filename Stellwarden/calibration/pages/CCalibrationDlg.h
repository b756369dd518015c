#pragma once
// The calibration function page of the main window (template 345). Its left column selects monitors (single or
// multi mode, the monitor tree and the wall preview) and switches calibration mode, the Display ID and the
// display pattern of the selected monitors, and sets their backlight; its right side is the tab control with the
// calibration, measurement, write and sensor tabs. The page owns what the tabs share (display communication,
// working data, master target, run states), decides after every selection change whether the selection can be
// calibrated, and answers the main window before it changes page or closes.

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/registry/CCalibrationSetting.h"

#include <QRect>
#include <string>

class CCalibrationTabCtrl;
struct ST_CALIB_JOB;
class CEnlargeFrame;
class CModelCode;
class CPanelTreeCtrl;
class CPushButton;
class QComboBox;

class CCalibrationDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 345;
    // Controls of template 345.
    static constexpr int kTreeId = 1277;
    static constexpr int kDisplayPatternOnId = 7182;
    static constexpr int kDisplayPatternOffId = 7183;
    static constexpr int kDisplayIdOnId = 7186;
    static constexpr int kDisplayIdOffId = 7187;
    static constexpr int kBrightnessId = 7188;
    static constexpr int kHistoryId = 7189;
    static constexpr int kCalibrationModeOnId = 7190;
    static constexpr int kCalibrationModeOffId = 7191;
    static constexpr int kSingleModeId = 7311;
    static constexpr int kMultiModeId = 7312;
    static constexpr int kDisplayIdGroupId = 7313;
    static constexpr int kDisplayPatternGroupId = 7314;
    static constexpr int kCalibrationModeGroupId = 7315;
    static constexpr int kBrightnessLabelId = 7316;
    static constexpr int kTabId = 7317;
    static constexpr int kPreviewId = 7654;

    explicit CCalibrationDlg(QWidget* parent = nullptr);
    ~CCalibrationDlg() override;

    // True, after the error box 7710 naming them, when monitors of the tree show the display pattern; the main
    // window then keeps the page (or refuses its dialog). False, silently, otherwise.
    virtual bool WarnIfDisplayPatternOn();
    // At program close: asks 7711 when monitors show the display pattern, then 7703 when monitors are in
    // calibration mode; false at the first No, true otherwise.
    virtual bool ConfirmClose();

    // A preview cell was clicked: its monitor becomes the caret (with selectInTree) and the cell the current one.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;

    // Reloads the tree; the tabs that act on a selection become unavailable.
    void RefreshPage() override;
    // Hides the page and returns it to single mode; always agrees.
    bool CanLeavePage() override;

    // ---- Selection ----
    void SetMultiMode(bool multi);
    void OnSingleMode();
    void OnMultiMode();
    // Enables the left-side switches when something is selected and sets the tabs' guide texts.
    void UpdateControlStates();
    // Decides whether the selection can be calibrated and tells the tabs.
    void UpdateForSelection();
    // Rebuilds the preview for the caret's wall; setRect first gives it the remembered area.
    void UpdateLayoutPreview(bool setRect);
    void OnTabSelChange();

    // ---- Switches ----
    void OnBrightnessChange();
    void OnDisplayIdOn();
    void OnDisplayIdOff();
    // Opens the calibration history on every item of the tree.
    void OnCalibrationHistory();

    // ---- Calibration mode and display pattern ----
    // Sets calibration mode on the selected monitors that are not in it yet (after 7702 or 7701 when some are).
    void OnCalibrationModeOn();
    void OnCalibrationModeOff();
    // Switches the display's own pattern on for each selected monitor in calibration mode (7704 for the others).
    void OnDisplayPatternOn();
    void OnDisplayPatternOff();
    // Reads and stores each monitor's settings in its preset file, then switches them off. True when every
    // monitor was handled or passed over by the operator; false after the first failure.
    bool SetCalibrationModeOn(const PanelDataArray& monitors);
    // Ends the pattern of each monitor and sends back what its preset file holds; the file goes only once that
    // was sent. False for an empty list or when a monitor stays in calibration mode.
    bool SetCalibrationModeOff(const PanelDataArray& monitors);
    // The grey pattern of models other than family 7 model 6; *input = 99 (no input to return to).
    bool StartDisplayPattern(int* input, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                             const bool* allowCancel);
    // Ends the pattern the model's way, returning to the preset file's stored input. With onlyWhenOn, a monitor
    // whose file says the pattern is off gets nothing.
    bool EndDisplayPattern(bool onlyWhenOn, PanelDataArray* monitors, PANEL_DATA* monitor,
                           const std::string* presetPath, const bool* allowCancel);
    bool SendPatternOff(int input, PanelDataArray* monitors, PANEL_DATA* monitor, const bool* allowCancel);
    bool SendWhiteBalanceEnd(int input, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                             const bool* allowCancel);

    // ---- What the tabs use ----
    // The display.ini entry of the selected model.
    const CDisplayModelInfo& GetModelInfo() const { return communication_.GetModelInfo(); }
    // Writes data to the monitors through the communication object; true when it reported success.
    bool WriteCalibration(PanelDataArray* monitors, CCalibrationData* data);
    // Writes the working data to the monitors; on success the working data is cleared.
    bool WriteWorkingData(PanelDataArray* monitors);
    const PanelDataArray& ModelMonitors() const { return modelMonitors_; }
    int CalibrationType() const { return calibrationType_; }
    CCalibrationTarget& MasterTarget() { return masterTarget_; }
    CCalibrationData& WorkingData() { return workingData_; }
    CDisplayCommunication& Communication() { return communication_; }
    CCalibrationSetting& Settings() { return settings_; }
    // What the run's preparation and backlight save read from the monitor, for their restoration.
    ST_PREPARE_STATE& PrepareState() { return prepareState_; }
    ST_BACKLIGHT_STATE& BacklightState() { return backlightState_; }

    // ---- One monitor's run ----
    // Prepares the monitor, lets the operator place the sensor and calibrates it in the pattern window. True when
    // a plausible result was produced: it is then in the calibration tab's result record and the monitor stays
    // prepared for the tab to restore (RestoreAfterResult). Otherwise false, with the monitor put back as it was
    // before the run (the calibration read before it written back); what could not go back is reported, and its
    // run record kept on disk for Calibration Mode OFF or the next selection.
    bool RunCalibration(PanelDataArray* monitors);
    // The same for a measurement, whose result goes to the measurement tab's result record.
    bool RunMeasurement(PanelDataArray* monitors);
    // After the tab saved a run's result: the settings the preparation changed go back (the picture reset and the
    // new calibration stay) and the run's record ends; a failed restoration is reported and its record kept.
    bool RestoreAfterResult(bool measuring, PanelDataArray* monitors);
    // Puts back the selected monitors whose runs did not (their run records on disk) and says so.
    void RestoreUnfinishedRunsOfSelection();

    // ---- State for the owner and tests ----
    bool IsMultiMode() const { return multiMode_; }
    CPanelTreeCtrl& Tree() const { return *tree_; }
    CCalibrationTabCtrl& Tabs() const { return *tabs_; }
    CEnlargeFrame& Preview() const { return *preview_; }
    QComboBox& BrightnessList() const { return *brightness_; }
    int BrightnessLevel() const { return brightnessLevel_; }
    const std::string& TargetModel() const { return targetModel_; }

    // ---- The tree's notifications ----
    void OnItemClick(HTREEITEM item, bool checkClick) override;
    void OnSelChanged() override;
    // The caret moves only in single mode; in multi mode the check boxes select.
    bool CanChangeSelection() override { return !multiMode_; }

protected:
    bool OnInitDialog() override;

private:
    // Notes that the caret's move updated the page, for the click being handled only.
    void MarkSelectionUpdatedByCaret();
    QWidget* Control(int id) const;
    // Enables or disables the eleven switch controls of the left column.
    void EnableSwitches(bool enabled);
    // The guide text of the calibration, measurement and write tabs.
    void SetTabsStatus(int textId);
    // The mode change shared by the mode buttons and CanLeavePage.
    void ChangeMultiMode(bool multi);
    void SetSelectionTabsUnavailable();
    void LoadMasterTarget(const std::string& modelName, bool modelChanged);
    void FillBrightnessList();
    // The positioning window of the preparation's pattern source; IDOK when the operator pressed "Start".
    int PositionSensor(bool measuring, PanelDataArray* monitors);
    // The pattern window of the job's pattern source, which runs the worker; the verdict is in the job.
    void RunPatternWindow(ST_CALIB_JOB* job, PanelDataArray* monitors, bool measuring);
    // Ends the display's own pattern that the run may have left the monitor showing.
    void ResetPatternState(bool measuring, PanelDataArray* monitors, RunOutcome outcome);
    // The run's record on disk before anything is changed; false, after a box saying why, when the run cannot
    // start.
    bool StartRun(bool measuring, PanelDataArray* monitors);
    // The run's record ends: removed when the monitor was restored, kept and reported otherwise.
    void EndRun(bool restored, PanelDataArray* monitors);
    void EndRunWithoutResult(bool restored, bool measuring, PanelDataArray* monitors);

    CCalibrationTabCtrl* tabs_ = nullptr;
    CCalibrationSetting settings_;
    PanelDataArray modelMonitors_;
    CCalibrationData workingData_;
    int calibrationType_ = 0;
    CDisplayCommunication communication_;
    CCalibrationTarget masterTarget_;
    ST_PREPARE_STATE prepareState_;
    ST_BACKLIGHT_STATE backlightState_;
    CalibrationRunRecord runRecord_;
    bool restoringRuns_ = false;
    std::string targetModel_;
    CEnlargeFrame* preview_ = nullptr;
    QRect previewRect_;
    CPanelTreeCtrl* tree_ = nullptr;
    QComboBox* brightness_ = nullptr;
    int brightnessLevel_ = -1;
    int currentCell_ = -1;
    CPushButton* singleButton_ = nullptr;
    CPushButton* multiButton_ = nullptr;
    bool multiMode_ = false;
    // Set while the click that moved the caret is handled, when the move ran the selection update already.
    bool caretUpdatedSelection_ = false;
};
