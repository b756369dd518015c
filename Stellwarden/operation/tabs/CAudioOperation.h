// The AUDIO tab page of the operation tab control: treble, bass and balance of the selected monitors, a reset of
// the monitors' audio settings, and the page's own Send and Receive. It edits the AUDIO block of the settings
// record and, when it reads a monitor, the record's PIP-active flag: with a PIP/PbyP window on, the page reads no
// audio values and all its controls are disabled.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <string>

class CAudioOperation : public CBaseOperation {
public:
    static constexpr int IDD = 142;

    // Controls of the page.
    enum : int {
        kPageTextId = 455,
        kTrebleLabelId = 1173,
        kTrebleCheckId = 1174,
        kTrebleSliderId = 1065,
        kTrebleEditId = 1066,
        kTrebleSpinId = 1067,
        kBassLabelId = 1176,
        kBassCheckId = 1177,
        kBassSliderId = 1178,
        kBassEditId = 1179,
        kBassSpinId = 1180,
        kBalanceLabelId = 1181,
        kBalanceCheckId = 1182,
        kBalanceSliderId = 1183,
        kBalanceEditId = 1184,
        kBalanceSpinId = 1055,
        kResetId = 1185,
        kSendId = 1186,
        kReceiveId = 1187,
    };
    static constexpr int kSendCaptionId = 238; // "Sending AUDIO setting"
    static constexpr char kResetCommand[] = "ARST0003";

    explicit CAudioOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // The page's buttons.
    void OnReset();
    void OnSend();
    void OnReceive();

protected:
    bool OnInitDialog() override;

private:
    // Whether the record says a PIP/PbyP window is on (the page is then locked).
    bool PipActive() const;

    ST_AUDIO_SETTING* audio_ = nullptr;
};

// The page's receive callback, on the batch worker's open link: the PIP state ("MWIN????"; a monitor that
// cannot answer counts as having no window), then, without a window, AUTR, AUBS and AUBL. value is the
// ST_MONITOR_SETTING. The first failed audio query's code, else 0.
int ReceiveAudioCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                         void* value);
