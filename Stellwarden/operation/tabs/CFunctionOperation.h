// The FUNCTION tab page of the operation tab control: ALL RESET, the adjustment lock and its target, OSD
// display, LED, temperature and status alerts, the power button and controller input (the FUNCTION block of the
// settings record, and STBM of the SETUP block), and a console, revealed by a double click with Shift or Ctrl,
// that sends a typed command to each selected monitor and prints the replies.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <functional>
#include <string>

class COperationDlg;

class CFunctionOperation : public CBaseOperation {
public:
    static constexpr int IDD = 145;

    // Controls of the page.
    enum : int {
        kAllResetId = 1264,
        kLockCheckId = 1265,
        kLockLabelId = 1266,
        kLockOffId = 1267,
        kLockOn1Id = 1268,
        kLockOn2Id = 1277,
        kTargetCheckId = 1298,
        kTargetLabelId = 1290,
        kTargetRemoteId = 1299,
        kTargetButtonsId = 1300,
        kTargetBothId = 1301,
        kOsdCheckId = 1269,
        kOsdLabelId = 1270,
        kOsdOffId = 1271,
        kOsdOnId = 1272,
        kOsdOn1Id = 1302,
        kOsdOn2Id = 1303,
        kLedCheckId = 1273,
        kLedLabelId = 1274,
        kLedOffId = 1275,
        kLedOnId = 1276,
        kTemperatureCheckId = 1279,
        kTemperatureLabelId = 1278,
        kTemperatureOffId = 1280,
        kTemperatureOsdLedId = 1281,
        kTemperatureLedId = 1286,
        kStatusCheckId = 1283,
        kStatusLabelId = 1282,
        kStatusOffId = 1284,
        kStatusOsdLedId = 1285,
        kStatusLedId = 1287,
        kPowerButtonCheckId = 1289,
        kPowerButtonLabelId = 1288,
        kPowerDisplayId = 1292,
        kPowerControllerId = 1291,
        kControllerCheckId = 1294,
        kControllerLabelId = 1293,
        kControllerDsubId = 1295,
        kControllerHdmiId = 1296,
        kControllerDviId = 1297,
        kConsoleEditId = 471,
        kConsoleSendId = 472,
        kConsoleOutputId = 473,
        kSendId = 1262,
        kReceiveId = 1263,
    };
    static constexpr int kSendCaptionId = 236;      // "Sending FUNCTION setting"
    static constexpr int kAllResetQuestionId = 212; // "ALL RESET (except for LAN setting ...) will be executed. ..."
    static constexpr int kConsoleRefusedId = 7391;  // the console's text cannot go out as one command
    static constexpr int kAllResetTimeout = 30;     // seconds a monitor may take to answer its reset
    static constexpr int kConsoleReplySize = 100;   // the reply buffer; the reply is cut to 99 characters

    explicit CFunctionOperation(QWidget* parent = nullptr);

    // The operation dialog that holds the tab control; set before the page is created (may be null).
    void SetOperationDialog(COperationDlg* dialog) { operationDialog_ = dialog; }
    COperationDlg* OperationDialog() const { return operationDialog_; }
    // What brings the operation dialog up to date with the selection after an ALL RESET (its input list
    // rebuilt); the dialog or the host of the tab control gives it.
    void SetSelectionUpdate(std::function<void()> update) { selectionUpdate_ = std::move(update); }

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    void FitChoicesToOffer() override;
    // Every row, CONTROLLER INPUT and ADJUSTMENT LOCK TARGET too whatever POWER BUTTON and ADJUSTMENT LOCK hold.
    int BuildRestoreRecords(ST_MONITOR_COMMAND* out) override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // True when text can go to a monitor as one command: not longer than a record's 255 characters and free of
    // control characters, which would end or split the line on the wire.
    static bool IsSendableConsoleText(const std::string& text);

protected:
    bool OnInitDialog() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum Row : int {
        kLockRow,
        kTargetRow,
        kOsdRow,
        kLedRow,
        kTemperatureRow,
        kStatusRow,
        kPowerButtonRow,
        kControllerRow,
        kRowCount
    };

    // The send records; wholeBlock: the rows that depend on another row go out too.
    int BuildRecords(bool allItems, bool wholeBlock, ST_MONITOR_COMMAND* out);
    bool IsLateModel() const;
    int* RowField(Row row) const;
    void ShowRow(Row row);
    void EnableRow(Row row, bool enabled);
    void EnableTargetRow();
    void EnableControllerRow();
    void OnRowButton(Row row, int buttonId, int buttonValue);
    void ShowConsole(bool shown);
    void AppendOutput(const std::string& text);

    void OnAllReset();
    void OnCommandSend();

    ST_FUNCTION_SETTING* function_ = nullptr;
    ST_SETUP_SETTING* setup_ = nullptr;
    COperationDlg* operationDialog_ = nullptr;
    std::function<void()> selectionUpdate_;
};

// Receive callbacks (value: the FUNCTION block): PBTN, then PCIP; ALCK, then ALTG. The second value is read
// whatever the first holds, each only where the model has it.
int ReceivePowerButtonCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                               void* value);
int ReceiveAdjustmentLockCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                  void* value);
