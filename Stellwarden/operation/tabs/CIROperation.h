// The RC SIMULATION tab page of the operation tab control: imitates the monitor's infrared remote control. Nine
// keys send remote-control key codes to the selected serial monitor, each press and release over a link of its
// own, in the order they were clicked, on a thread of the page's, so that the page answers while a link waits for
// its port; four keys step the backlight brightness or the volume of every selected monitor by one and log the
// result. It takes no part in sending all values, and the input mode does not change it. Its one receive record
// reads the monitor ID that the key path addresses.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/operation/tabs/CBaseOperation.h"
#include "Stellwarden/operation/tabs/RemoteKeySender.h"

#include <string>

class CIRButton;

// The result of one brightness or volume step, filled by StepBrightVolumeCallback.
struct ST_STEP_RESULT {
    int changed; // 0/1
    int kind;    // 9 VOL+, 10 VOL-, 11 BRIGHT+, 12 BRIGHT-
    int before;  // -1 = not read
    int after;   // -1 = not read
};

// Record callback of a step key: reads VOLM or VLMP, sets it one up or down within 0-31 and fills the result.
// Always 0, so a failed step raises no error box; the page's log reports it.
int StepBrightVolumeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value);

class CIROperation : public CBaseOperation {
public:
    static constexpr int IDD = 7237;

    enum : int {
        kMuteKeyId = 1577,
        kMenuKeyId = 1578,
        kUpKeyId = 1579,
        kDownKeyId = 1580,
        kLeftKeyId = 1581,
        kRightKeyId = 1582,
        kDisplayKeyId = 1583,
        kModeKeyId = 1584,
        kSizeKeyId = 1585,
        kBrightUpKeyId = 1586,
        kBrightDownKeyId = 1587,
        kVolumeUpKeyId = 1588,
        kVolumeDownKeyId = 1589,
        kLogId = 1841,
    };
    static constexpr int kSendCaptionId = 221; // "Sending CONTROL setting"
    static constexpr int kStepLimit = 31;

    explicit CIROperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // A key's press (released false) or release: a remote key to the first selected monitor, or a step of
    // every selected monitor. The last batch's result for a step key, false for a remote key.
    bool KeyEvent(int code, bool released);
    // Puts one remote-control key on its way to the monitor, behind the keys still going, addressed to the ID the
    // page received; key 0 lets go of the key pressed before it and goes only where that press arrived. A link
    // that cannot be opened is told in the communication error box. False without a monitor.
    bool SendRemoteKey(const PANEL_DATA* monitor, int keyParam);
    // The monitor ID a remote key is addressed to.
    int RemoteKeyMonitorId(const PANEL_DATA& monitor) const;

    CIRButton* Key(int id) const;
    std::string LogText() const;

protected:
    bool OnInitDialog() override;

private:
    bool StepKey(int code, PanelDataArray& monitors);
    void AppendLog(const std::string& text);
    void MarkOtherPagesUnread();
    // A remote key was tried: the other pages read their monitor again; a link that could not be opened is put to
    // the operator, whose answer sends the key again or drops it with the keys behind it.
    void OnRemoteKeyTried(const RemoteKeySender::Outcome& outcome);
    // Ends the click of every key still held: a modal window keeps its release from the key.
    void LetGoOfHeldKeys();

    RemoteKeySender remoteKeys_; // last: its thread ends before anything else of the page goes
};
