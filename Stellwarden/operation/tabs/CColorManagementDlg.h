#pragma once
// The colour management (C.M.S.) dialog: edits the six colour values (red, green, blue, cyan, magenta, yellow) of
// one block, hue, saturation or value, of the settings record and sends them to the monitors it was opened with.
// Like an operation page, single mode sends every change at once and multi mode only ticks the colour for Send;
// it reads the values from one monitor and resets the mode on the monitors.

#include "Stellwarden/operation/tabs/CBaseOperation.h"
#include "Stellwarden/operation/tabs/CmsRecords.h"

class CColorManagementDlg : public CBaseOperation {
public:
    static constexpr int IDD = 162;
    // Controls of the six colour rows: label (single mode), check box (multi mode), slider, edit and up-down.
    enum : int {
        kRedLabelId = 1382,
        kRedCheckId = 1381,
        kRedSliderId = 1363,
        kRedEditId = 1020,
        kRedSpinId = 1364,
        kGreenLabelId = 1386,
        kGreenCheckId = 1383,
        kGreenSliderId = 1367,
        kGreenEditId = 1022,
        kGreenSpinId = 1368,
        kBlueLabelId = 1389,
        kBlueCheckId = 1390,
        kBlueSliderId = 1371,
        kBlueEditId = 1024,
        kBlueSpinId = 1372,
        kCyanLabelId = 1388,
        kCyanCheckId = 1387,
        kCyanSliderId = 1369,
        kCyanEditId = 1023,
        kCyanSpinId = 1370,
        kMagentaLabelId = 1391,
        kMagentaCheckId = 1392,
        kMagentaSliderId = 1373,
        kMagentaEditId = 1025,
        kMagentaSpinId = 1374,
        kYellowLabelId = 1384,
        kYellowCheckId = 1385,
        kYellowSliderId = 1365,
        kYellowEditId = 1021,
        kYellowSpinId = 1366,
        kResetId = 1377,
        kSendId = 1376,
        kReceiveId = 1375,
        kCloseId = 2,
    };

    // mode 0 hue, 1 saturation, 2 value; block is that mode's block of the settings record, edited in place;
    // monitors are those selected when the dialog was opened. Both are borrowed and must outlive the dialog.
    CColorManagementDlg(bool multiMode, int mode, ST_CMS_SETTING* block, PanelDataArray* monitors,
                        QWidget* parent = nullptr);

    // Runs the dialog modally; Close ends it.
    int DoModal();

    int Mode() const { return mode_; }
    // Reads the mode's six values from the one monitor (chosen by the operator when there are several; Cancel
    // reads nothing); the block is marked received whatever the result.
    void ReceiveValues();
    // CMD_SET records of the ticked colours (all six with allItems) in colour order; out null counts only.
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    // Multi mode: ticks checkId (when not 0) and agrees. Single mode: the command to the dialog's monitors; true
    // when it succeeded on every one.
    bool SendCommandString(int checkId, const char* command);
    bool SendCommandString(int checkId, const char* command, int captionId) override;
    // Every row shows its value of the block; multi mode then unticks the six check boxes.
    void RefreshControls();

    void OnSend();
    void OnReceive();
    void OnReset();

    // Enter sends the value typed into a colour's edit and is swallowed: it never closes the dialog or presses
    // a button. Esc ends the dialog as Close does.
    void OnOK() override;
    void OnCancel() override;

private:
    void InitDialog();

    int mode_;
    ST_CMS_SETTING* block_;
    PanelDataArray* monitors_;
};
