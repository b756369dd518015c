#pragma once
// The "PIP/PbyP" function page of the main window (template 141): the monitors' picture-in-picture and
// picture-by-picture windows (mode, main and sub inputs with their terminals, sound source, automatic off, the
// PIP size, position and blend, the PbyP window positions). In single mode it works on the caret monitor and
// sends each change at once; in multi mode a change ticks its group for Send to the ticked monitors. Receive reads
// a monitor back; Save and Load keep the settings in a PIP setting file. A monitor-grid preview shows the video
// wall that the selection belongs to.

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/layout/PipCommands.h"
#include "Stellwarden/layout/ST_PIP_SETTING.h"

#include <QRect>
#include <string>
#include <vector>

class CCsvFile;
class CEnlargeFrame;
class CModelCode;
class CPanelTreeCtrl;
class CPushButton;
class PipValueItems;
class QComboBox;

class CPipDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 141;

    // Control ids of the page.
    static constexpr int kIdSingleMode = 1003;
    static constexpr int kIdMultiMode = 1004;
    static constexpr int kIdTree = 1277;
    static constexpr int kIdPreview = 7653;
    static constexpr int kIdModeGroup = 1352;
    static constexpr int kIdOff = 1136;
    static constexpr int kIdPip = 1137;
    static constexpr int kIdPbyP = 1138;
    static constexpr int kIdPbyP2 = 1139;
    static constexpr int kIdFileGroup = 1353;
    static constexpr int kIdSave = 1319;
    static constexpr int kIdLoad = 1320;
    static constexpr int kIdInputGroup = 1304;
    static constexpr int kIdInputCheck = 1148;
    static constexpr int kIdMainCombo = 1166;
    static constexpr int kIdSubCombo = 1167;
    static constexpr int kIdMainLabel = 1168;
    static constexpr int kIdSubLabel = 1169;
    static constexpr int kIdSoundCheck = 1140;
    static constexpr int kIdSoundMain = 1141;
    static constexpr int kIdSoundSub = 1142;
    static constexpr int kIdAutoOffCheck = 1144;
    static constexpr int kIdAuto = 1145;
    static constexpr int kIdManual = 1146;
    static constexpr int kIdPipGroup = 1305;
    static constexpr int kIdSizeCheck = 1147;
    static constexpr int kIdSizeSlider = 1151;
    static constexpr int kIdSizeEdit = 1152;
    static constexpr int kIdSizeSpin = 1153;
    static constexpr int kIdSmall = 1161;
    static constexpr int kIdMiddle = 1162;
    static constexpr int kIdLarge = 1163;
    static constexpr int kIdPositionCheck = 1172;
    static constexpr int kIdHLabel = 1308;
    static constexpr int kIdHSlider = 1027;
    static constexpr int kIdHEdit = 1028;
    static constexpr int kIdHSpin = 1029;
    static constexpr int kIdVLabel = 1309;
    static constexpr int kIdVSlider = 1030;
    static constexpr int kIdVEdit = 1031;
    static constexpr int kIdVSpin = 1032;
    static constexpr int kIdBlendCheck = 1150;
    static constexpr int kIdBlendSlider = 1033;
    static constexpr int kIdBlendEdit = 1034;
    static constexpr int kIdBlendSpin = 1035;
    static constexpr int kIdPbyPGroup = 1306;
    static constexpr int kIdMainPosCheck = 1154;
    static constexpr int kIdMainPos1 = 1155;
    static constexpr int kIdMainPos2 = 1156;
    static constexpr int kIdPbyP2Group = 1307;
    static constexpr int kIdPbyP2Check = 1157;
    static constexpr int kIdPbyP2Pos1 = 1158;
    static constexpr int kIdPbyP2Pos2 = 1159;
    static constexpr int kIdPbyP2Pos3 = 1160;
    static constexpr int kIdPbyP2Note = 1473;
    static constexpr int kIdSend = 1332;
    static constexpr int kIdReceive = 1333;
    // The label that stands in single mode where a group's check box stands in multi mode: check box id + this.
    static constexpr int kLabelOfCheck = 20000;

    explicit CPipDlg(QWidget* parent = nullptr);
    ~CPipDlg() override;

    // ---- The main window's calls ----
    // Reloads the tree, disables the controls and renews the preview.
    void RefreshPage() override;
    // Hides the page, restores the default settings, switches to single mode and reloads the tree; agrees.
    bool CanLeavePage() override;

    // ---- The monitor-grid preview ----
    // A click on a cell that shows a monitor: that monitor becomes the caret and the cell current.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;
    // Shows the wall of the tree's current wall number in the preview (taking the placeholder's area first with
    // setRect); the preview is shown only while a cell shows a monitor, the tree taller otherwise.
    void UpdateLayoutPreview(bool setRect);

    // ---- The tree's notifications ----
    void OnItemClick(HTREEITEM item, bool checkToggled) override;
    void OnSelChanged() override;
    // Multi mode keeps the caret: only ticks change.
    bool CanChangeSelection() override;

    // ---- Page state ----
    void SetMultiMode(bool multi);
    void EnableAllControls(bool on);
    // Latches the mode's button (none for -1) and enables the groups the mode uses.
    void SetPipModeButtons(int mode);
    // Shows the settings in every control.
    void RefreshControls();

    // ---- Commands ----
    // Sets the window mode on the selected monitors (in single mode not when it is already set), then in single
    // mode reads the monitor back.
    void SetPipMode(int mode);
    // Multi mode: sends the ticked groups to the ticked monitors.
    void OnSend();
    // Reads the settings from the selected monitor (one chosen by the operator when several are). True when read.
    bool Receive();
    void OnSave();
    void OnLoad();
    // A change of a value: ticks its group's check box in multi mode, else sends text to the caret monitor.
    bool SendPipCommand(int checkId, const std::string& text);

    // ---- The setting file ----
    void WritePipSettingFile(CCsvFile* file);
    // 0, or the string id of the message to show; the settings change only on 0.
    int ReadPipSettingFile(CCsvFile* file);

    CPanelTreeCtrl* Tree() const { return tree_; }
    CEnlargeFrame* Frame() const { return frame_; }
    ST_PIP_SETTING& Settings() { return settings_; }
    bool IsMultiMode() const { return multiMode_; }
    int GetCurrentCell() const { return currentCell_; }
    const std::string& FileName() const { return fileName_; }

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectControls();
    void BindValueItems();
    void SetRanges();
    // The PIP size range of the models in hand; the size is kept inside it.
    void SetSizeRange(int maximum);
    int SelectionSizeMaximum() const;

    PanelDataArray SelectedMonitors() const;
    void ShowSelectMonitorError();
    // The one monitor to act on: the only selected one or the one the operator picks; nullptr after Cancel or
    // without a selection (which is reported).
    PANEL_DATA* ChooseOneMonitor();
    bool ReceiveFrom(PANEL_DATA* monitor);
    // The model shared by the selected monitors, model-less when they differ or none is selected.
    CModelCode PageModel() const;
    // The model between the settings' INPS values and input positions: the first selected monitor's (a selection
    // of several models takes each its own INPS values when sent; a model-less code has none).
    CModelCode ConversionModel() const;
    PIP_FAMILY3 SelectedFamily3() const;
    PIP_SEND_ITEMS TickedItems() const;

    // The models of the selected monitors, each once.
    std::vector<CModelCode> SelectionModels() const;
    void FillMainCombo();
    void FillSubCombo();
    // The main and sub inputs in their combos, the sub combo holding what the main input allows.
    void ShowInputs();
    // The inputs and the sound change as they were before a change that did not go through.
    void TakeBackInputs(const ST_PIP_SETTING& before);
    // After a change the monitor did not take whole: the page reads the monitor back (inputs as before and no
    // mode claimed when that read fails too).
    void ShowMonitorAfterFailedChange(PANEL_DATA* monitor, const ST_PIP_SETTING& before);
    // Selects the entry of position, or the first entry, which then becomes the position with its INPS value.
    void SelectInputEntry(QComboBox* combo, int* position, int* inpsValue);
    void OnMainInputSelected(int index);
    void OnSubInputSelected(int index);
    // True when the monitor took the new input.
    bool SendMainInput(PANEL_DATA* monitor);
    void SendAllSettings();

    void OnModeButton(int mode);
    // A latched button of a row: sends command with buttonValue unless the row already holds it.
    void OnLatchedButton(int checkId, const char* command, int buttonValue, int* field);
    void ShowLatches();

    void Tick(int checkId);
    void ClearChecks();
    void EnableIds(std::initializer_list<int> ids, bool on);
    CPushButton* Latched(int id) const;

    CPanelTreeCtrl* tree_ = nullptr;
    CEnlargeFrame* frame_ = nullptr;
    PipValueItems* values_ = nullptr;
    QComboBox* mainCombo_ = nullptr;
    QComboBox* subCombo_ = nullptr;
    QRect previewArea_;

    ST_PIP_SETTING settings_;
    bool multiMode_ = true;
    bool allEnabled_ = false;
    int currentCell_ = -1;
    int sizeMaximum_ = kPipSizeMax;
    std::string fileName_;
};
