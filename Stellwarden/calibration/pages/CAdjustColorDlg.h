#pragma once
// The colour adjustment function page of the main window (template 7239): the operator evens out the white of
// monitors by eye. The left column selects monitors (single or multi mode, the tree and the wall preview), sets
// their backlight and shows test patterns on them; the right side edits the user white balance (the RGB gains) of
// the one selected monitor, with weaken buttons, undo and redo, and saving or cancelling the changes.

#include "Stellwarden/calibration/pages/ContrastUndoList.h"
#include "Stellwarden/calibration/pages/RgbContrast.h"
#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/layout/CEnlargeOwner.h"

#include <QRect>
#include <memory>
#include <string>
#include <vector>

class CEnlargeFrame;
class CModelCode;
class CPanelTreeCtrl;
class CPushButton;
class CUpDownCtrl;
class DisplayPatternSwitch;
class QComboBox;
class QLineEdit;
class QSlider;
struct NMUPDOWN;

// What the page last read from or sent to the selected monitor.
struct ADJUST_COLOR_VALUES {
    int VLMP = 31; // Bright
    int CTMP = 0;  // white balance preset (99 = USER)
    int CRTR = 256;
    int CRTG = 256;
    int CRTB = 256;
    int GAMM = 0;
    int BMOD = 0; // colour mode (3 = sRGB)
    int INPS = 0;
};

// A value of the block that the selected monitor did not give: shown as an empty field, never sent.
inline constexpr int kValueNotRead = -1;

// A value block of which nothing was read.
inline ADJUST_COLOR_VALUES UnreadValues() {
    return {kValueNotRead, kValueNotRead, kValueNotRead, kValueNotRead,
            kValueNotRead, kValueNotRead, kValueNotRead, kValueNotRead};
}

// Whether the block holds every picture value a copy onto another input sends.
inline bool HoldsPictureValues(const ADJUST_COLOR_VALUES& values) {
    for (const int value : {values.CTMP, values.CRTR, values.CRTG, values.CRTB, values.GAMM, values.BMOD}) {
        if (value == kValueNotRead)
            return false;
    }
    return true;
}

class CAdjustColorDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 7239;

    // Controls of template 7239.
    static constexpr int kSingleModeId = 1003;
    static constexpr int kMultiModeId = 1004;
    static constexpr int kTreeId = 1277;
    static constexpr int kPreviewId = 1590;
    static constexpr int kBrightLabelId = 1060;
    static constexpr int kBrightSliderId = 1050;
    static constexpr int kBrightEditId = 1051;
    static constexpr int kBrightSpinId = 1052;
    static constexpr int kPatternGroupId = 1604;
    static constexpr int kPatternOffId = 1067;
    static constexpr int kPatternWhiteId = 1068;
    static constexpr int kPatternUserId = 1070;
    static constexpr int kPatternGrayId = 1082;
    static constexpr int kPatternRedId = 1071;
    static constexpr int kPatternGreenId = 1073;
    static constexpr int kPatternBlueId = 1072;
    static constexpr int kLevelRedLabelId = 1597;
    static constexpr int kLevelGreenLabelId = 1598;
    static constexpr int kLevelBlueLabelId = 1599;
    static constexpr int kLevelRedSliderId = 1591;
    static constexpr int kLevelGreenSliderId = 1592;
    static constexpr int kLevelBlueSliderId = 1593;
    static constexpr int kLevelRedEditId = 1594;
    static constexpr int kLevelGreenEditId = 1595;
    static constexpr int kLevelBlueEditId = 1596;
    static constexpr int kLevelRedSpinId = 1602;
    static constexpr int kLevelGreenSpinId = 1601;
    static constexpr int kLevelBlueSpinId = 1600;
    static constexpr int kMessageId = 1619;
    static constexpr int kWhiteBalanceGroupId = 1611;
    static constexpr int kIconId = 1620;
    static constexpr int kGuideTextId = 1618;
    static constexpr int kTipsTextId = 1621;
    static constexpr int kConfirmTextId = 1843;
    static constexpr int kWeakenRedId = 1066;
    static constexpr int kWeakenMagentaId = 1074;
    static constexpr int kWeakenBlueId = 1075;
    static constexpr int kWeakenCyanId = 1077;
    static constexpr int kWeakenGreenId = 1076;
    static constexpr int kWeakenYellowId = 1069;
    static constexpr int kLevelLabelId = 1616;
    static constexpr int kLevelComboId = 1617;
    static constexpr int kUndoId = 1078;
    static constexpr int kRedoId = 1080;
    static constexpr int kContrastGroupId = 1605;
    static constexpr int kContrastRedLabelId = 1614;
    static constexpr int kContrastGreenLabelId = 1613;
    static constexpr int kContrastBlueLabelId = 1612;
    static constexpr int kContrastRedEditId = 1024;
    static constexpr int kContrastGreenEditId = 1606;
    static constexpr int kContrastBlueEditId = 1607;
    static constexpr int kContrastRedSpinId = 1025;
    static constexpr int kContrastGreenSpinId = 1610;
    static constexpr int kContrastBlueSpinId = 1609;
    static constexpr int kContrastRedSliderId = 1026;
    static constexpr int kContrastGreenSliderId = 1608;
    static constexpr int kContrastBlueSliderId = 1053;
    static constexpr int kVerboseId = 1454;
    static constexpr int kSaveChangesId = 1079;
    static constexpr int kCancelChangesId = 1081;

    // The last pattern button.
    enum PatternKind : int {
        kPatternOff = 0,
        kPatternWhite,
        kPatternRed,
        kPatternGreen,
        kPatternBlue,
        kPatternGray,
        kPatternUser
    };

    explicit CAdjustColorDlg(QWidget* parent = nullptr);
    ~CAdjustColorDlg() override;

    // Replaces the page's own switching of monitors to their pattern input (kept in DCP.ini).
    void SetDisplayPatternSwitch(std::unique_ptr<DisplayPatternSwitch> patternSwitch);

    // True, after the page told the operator so, when DCP.ini marks a monitor of the tree switched to its
    // pattern input; the main window then refuses to leave the page. False, silently, otherwise.
    virtual bool WarnIfDisplayPatternOn();
    // At program close: asks about the monitors DCP.ini marks switched; false when the operator answers No, true
    // otherwise (also when nothing needs asking).
    virtual bool ConfirmClose();

    // ---- Page host ----
    void RefreshPage() override;
    // With unsaved white balance changes (and Verbose Mode on) the operator decides first; then the page hides,
    // forgets the monitor's values, returns to single mode with nothing selected and agrees.
    bool CanLeavePage() override;

    // ---- Tree and preview ----
    void OnItemClick(HTREEITEM item, bool checkClick) override;
    void OnSelChanged() override;
    // A click on a preview cell: the monitor shown there (the root for an empty cell) becomes the tree's caret.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;
    // Rebuilds the preview for the wall of the caret; setRect first gives it the page's preview area.
    void UpdateLayoutPreview(bool setRect);

    // ---- Sending ----
    // One setting to the selected monitors under "Sending Adjust Color setting"; the batch's result. No monitor:
    // "Please select monitor." and false. While GRAY is the pattern, a pattern colour becomes its red level on all
    // three channels; a pattern colour goes to each monitor as its model shows it.
    bool SendPageCommand(const std::string& command);
    // The pattern colour code as "PATC%06d"; the code is remembered first.
    bool SendPatternColor(int code);
    // The pattern code to each monitor as its model shows it, one batch per command; stops at a failed batch.
    bool SendOwnPatterns(int code, const PanelDataArray& monitors);
    // Whether every selected monitor shows colour patterns; greys every monitor shows.
    bool SelectionHasColourPatterns() const;
    // Before a pattern other than OFF: switches every selected monitor that shows its patterns only on its
    // internal pattern input, copying the page's picture values onto that input, and marks each selected monitor
    // in DCP.ini. False when nothing is selected or a switch failed; the page then sends no colour.
    virtual bool PrepareDisplayPattern();
    // Pattern OFF, before the pattern-off colour: ends the internal pattern of every selected monitor and puts
    // back what the switch changed, carrying the adjusted gains over to the monitor's own input.
    virtual void RestoreDisplayPatternMonitors();
    // The first restore step: the input kept in the monitor's calibration preset file, and the end of the
    // internal pattern on models that have one. The preset file is only read.
    static bool ClosePresetPattern(PanelDataArray* monitors, PANEL_DATA* monitor, const std::string* presetPath,
                                   const bool* allowCancel);
    // "WBED0000", then the input unless it is unknown (99) or the pattern input itself, as one batch.
    static bool SendPatternEnd(int input, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                               const bool* allowCancel);

    // ---- White balance ----
    // The monitor must have its white balance preset USER (and a colour mode and gamma that allow it): the page
    // reads its settings and offers to switch them. True when the gains can be adjusted. A failed read empties
    // the value block and says so on the message label.
    bool EnsureWhiteBalanceUser(PanelDataArray* monitors);
    // "VLMP????", and with withContrast the three gains, into the values; false (and those values not read)
    // when the read failed.
    bool ReadAdjustValues(PanelDataArray* monitors, bool withContrast);
    // The button of the colour that the monitor's white shows too much of raises the gains it lacks by the
    // adjustment level (each add is 0 or 1 times the level).
    void WeakenColor(int addRed, int addGreen, int addBlue);
    void OnUndo();
    void OnRedo();
    void OnSaveChanges();
    void OnCancelChanges();
    // Sends the reference gains back; true when every channel that differed was sent.
    bool RevertChanges();
    // Yes keeps the unsaved gains, No sends the reference back; both true. Cancel: false.
    bool ConfirmUnsavedChanges();

    // ---- Modes and patterns ----
    void OnSingleMode();
    void OnMultiMode();
    void OnPatternButton(PatternKind kind);

    // ---- State the tests and the pattern switch read ----
    const ADJUST_COLOR_VALUES& Values() const { return values_; }
    RGB_CONTRAST Contrast() const { return {values_.CRTR, values_.CRTG, values_.CRTB}; }
    const RGB_CONTRAST& Reference() const { return reference_; }
    const ContrastUndoList& UndoList() const { return undo_; }
    bool IsMultiMode() const { return multiMode_; }
    bool IsUnsaved() const { return unsaved_; }
    bool IsGreyLinked() const { return greyLink_; }
    int PatternKindShown() const { return patternKind_; }
    int PatternCode() const { return patternCode_; }
    int LevelIndex() const { return levelIndex_; }
    int CurrentCell() const { return currentCell_; }
    CPanelTreeCtrl& Tree() const { return *tree_; }
    CEnlargeFrame& Preview() const { return *preview_; }

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TrioKind { Bright, Level, Contrast };
    // One value trio: edit, up-down control and slider showing *value.
    struct VALUE_TRIO {
        TrioKind kind;
        int editId;
        int spinId;
        int sliderId;
        const char* format;
        int* value;
    };

    void InitControls();
    void BindTrio(const VALUE_TRIO& trio);
    const VALUE_TRIO* TrioOfEdit(const QObject* edit) const;
    // Enter in a value edit.
    void OnOK();

    // ---- Value trio handlers ----
    void OnValueSliderTrack(const VALUE_TRIO& trio);
    void OnValueSliderReleased(const VALUE_TRIO& trio);
    void OnValueSpinDelta(const VALUE_TRIO& trio, NMUPDOWN* change);
    void OnValueEditEnter(const VALUE_TRIO& trio);
    void OnValueEditKillFocus(const VALUE_TRIO& trio);
    // Stores the new value and sends it; a failure puts the previous value back into the value and the trio.
    bool SendTrioValue(const VALUE_TRIO& trio, int newValue);
    void SetValueControls(int editId, int spinId, int sliderId, int value);

    // ---- Showing ----
    void ShowWhiteBalanceControls(bool show);
    void EnableBrightAndPattern(bool enable);
    void EnablePatternLevelControls(bool enable);
    void ShowBright();
    // The level trios as the pattern kind allows them; resetLevels starts them at the kind's levels.
    void ShowPatternControls(bool resetLevels);
    void ShowContrast();
    void SetMessage(const std::string& text);
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void EnableUndoButtons(bool undo, bool redo, bool saveAndCancel);

    // ---- White balance ----
    void PushUndo();
    // Sends each channel of target that differs from the current gains, each its own batch; the gains follow only
    // the channels that were sent. True when every one was.
    bool SendContrastChannels(const RGB_CONTRAST& target);
    bool AskUnsavedIfNeeded();
    int Ask(int textId, unsigned type, const std::string& monitorName = {});
    bool RunRecords(std::vector<ST_MONITOR_COMMAND>* records, PanelDataArray* monitors, int captionId);

    // ---- Internal pattern input ----
    // Switches a family-7 model-6 monitor to its pattern input and records it in DCP.ini (other models are only
    // recorded). False when the switch failed, or when DCP.ini could not record it: the switch is then undone and
    // the operator told.
    bool SwitchToPatternInput(PANEL_DATA* monitor);
    // Box 62303: the switch of the monitor could not be recorded and was undone.
    void TellPatternNotRecorded(const PANEL_DATA& monitor);
    // Box 62306 naming the monitors (none: no box): DCP.ini could not record that their pattern is off, so they
    // still count as switched.
    void TellPatternOffNotRecorded(const PanelDataArray& monitors);
    // The picture values the monitor's own input has: the page's in single mode, read from it in multi mode.
    bool PictureValuesOf(PanelDataArray* monitors, ADJUST_COLOR_VALUES* values);
    // Saves the pattern input's values in DCP.ini and gives it the monitor's own; false when DCP.ini could not
    // save them (nothing is copied then).
    bool CopyOntoPatternInput(PanelDataArray* monitors, int number, const ADJUST_COLOR_VALUES& values);
    // Sends back what the switch changed and clears the monitor's DCP.ini record; a failed batch keeps the record
    // for a later OFF. False only when DCP.ini could not record what was done.
    bool RestorePreviousInput(PanelDataArray* monitors, PANEL_DATA* monitor);
    PanelDataArray SwitchedTreeMonitors() const;
    // The message textId about the switched monitors of the tree: the answer, or -1 when none is switched.
    int TellAboutSwitchedMonitors(int textId, unsigned type);
    void RememberCaret();

    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    QSlider* Slider(int id) const;
    CUpDownCtrl* UpDown(int id) const;

    CPushButton* multiButton_ = nullptr;
    CPushButton* singleButton_ = nullptr;
    QComboBox* levelCombo_ = nullptr;
    CPanelTreeCtrl* tree_ = nullptr;
    CEnlargeFrame* preview_ = nullptr;
    QRect previewArea_;
    QRect treePlace_;
    bool multiMode_ = true;
    bool verbose_ = true;
    int levelIndex_ = 0;
    ADJUST_COLOR_VALUES values_;
    int patternKind_ = kPatternOff;
    int levels_[3] = {15, 15, 15};
    int patternCode_ = 151515;
    int currentCell_ = -1;
    bool greyLink_ = false;
    RGB_CONTRAST reference_;
    ContrastUndoList undo_;
    bool unsaved_ = false;
    // False once a read of the selected monitor failed, so that its failure is said once.
    bool settingsRead_ = true;
    // The caret to return to when the operator cancels the unsaved-changes question (kept by number and kind, as
    // the tree's items are replaced when it reloads).
    bool hasRemembered_ = false;
    int rememberedNumber_ = 0;
    bool rememberedGroup_ = false;
    std::vector<VALUE_TRIO> trios_;
    std::unique_ptr<DisplayPatternSwitch> patternSwitch_;
};
