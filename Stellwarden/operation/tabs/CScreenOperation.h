// The SCREEN tab page of the operation tab control: clock, phase, position, size and resolution (the SCREEN block of
// the settings record), AUTO adjustment and RESET. Send all, receive all, the setting file and the tab control's
// automatic read leave it out (its page records are none); its own Send and Receive buttons build their records.
// While the monitor shows a colour pattern (PTDF of the PICTURE block not 0) its groups, AUTO and RESET are off.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <initializer_list>

class CScreenOperation : public CBaseOperation {
public:
    static constexpr int IDD = 140;

    enum : int {
        kAutoId = 1188,
        kResetId = 1204,
        kReceiveId = 1206,
        kSendId = 1205,
        kMultiNoteId = 1356,
        kSingleNoteId = 1357,
        kClockPhaseCheckId = 1208,
        kHPosCheckId = 1193,
        kVPosCheckId = 1194,
        kHSizeCheckId = 1209,
        kVSizeCheckId = 1219,
        kResolutionCheckId = 1210,
    };

    explicit CScreenOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;

    // The records of the page's Send (the ticked items) and Receive; out null only counts.
    int BuildScreenSendRecords(ST_MONITOR_COMMAND* out);
    int BuildScreenReceiveRecords(ST_MONITOR_COMMAND* out);
    // Reads the SCREEN values from one selected monitor (chosen by the operator when there are several).
    void ReceiveScreenValues();

protected:
    bool OnInitDialog() override;

private:
    bool AnaloguePc() const;
    bool PatternShown() const;
    void EnableClockPhase(bool enable);
    void EnablePosition(bool enable);
    void EnableSize(bool enable);
    void EnableResolution(bool enable);
    void EnableGroup(std::initializer_list<int> rows, std::initializer_list<int> others, bool enable);
    void LoadScreenDefaults();
    void OnSend();
    void OnAdjust(const char* command, int captionId);

    ST_SCREEN_SETTING* screen_ = nullptr;
    ST_PICTURE_SETTING* picture_ = nullptr;
};

// Reads H-POS and V-POS into the SCREEN block at value on family 5 and later models; 0 without an exchange on
// others, else the first failure's code.
int ReceiveScreenPositionCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                  void* value);
