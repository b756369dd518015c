// The CONTROL tab page of the operation tab control: screen size, colour mode, backlight, volume and mute of the
// selected monitors (the CONTROL block of the settings record) and the two information-display commands. The
// size row is locked while a video-wall enlargement is active or the display colour pattern (PTDF) is on.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

class CPushButton;

class CRCOperation : public CBaseOperation {
public:
    static constexpr int IDD = 144;

    // Controls of the page.
    enum : int {
        kSizeCheckId = 1045,
        kColorModeCheckId = 1046,
        kBrightCheckId = 1047,
        kVolumeCheckId = 1048,
        kMuteCheckId = 1049,
        kSizeLabelId = 1058,
        kColorModeLabelId = 1059,
        kBrightLabelId = 1060,
        kVolumeLabelId = 1061,
        kMuteLabelId = 1062,
        kWideId = 1019,
        kZoom1Id = 1024,
        kZoom2Id = 1025,
        kNormalId = 1026,
        kDotByDotId = 1027,
        kStdId = 1028,
        kVividId = 1029,
        kSrgbId = 1030,
        kHighIlluminanceId = 1031,
        kBrightSliderId = 1050,
        kBrightEditId = 1051,
        kBrightSpinId = 1052,
        kVolumeSliderId = 1053,
        kVolumeEditId = 1054,
        kVolumeSpinId = 1175,
        kMuteOffId = 1056,
        kMuteOnId = 1057,
        kSendId = 1063,
        kReceiveId = 1064,
        kInfoDisplay1Id = 1065,
        kInfoDisplay2Id = 1066,
        kInfoDisplayOffId = 1067,
        kInfoDisplayLabelId = 1845,
    };
    static constexpr int kSendCaptionId = 221;        // "Sending CONTROL setting"
    static constexpr int kInfoDisplayCaptionId = 225; // "Sending PICTURE setting"
    static constexpr int kMaxLevel = 31;              // BRIGHT and VOLUME run from 0 to 31

    explicit CRCOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // Stores MUTE (1 on, 0 off) and shows it; sends nothing.
    void SetMute(bool on);

    // The value trios' handlers: the base's, then in single mode a changed volume shows the monitor unmuted.
    void OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                          int* value, NMUPDOWN* change, bool forceStep, int step) override;
    void OnValueEditKillFocus(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                              int* value) override;
    void OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                          int* value, bool quantise, int step) override;
    void OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                               int* value, bool quantise, int step) override;
    void OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                            int* value, bool quantise, int step) override;

protected:
    bool OnInitDialog() override;

private:
    enum Row : int { kSizeRow, kColorModeRow, kMuteRow, kRowCount };

    bool IsPcInput() const;
    bool SizeRowAllowed() const;
    // The WIDE code a size button sends on the current input kind.
    int SizeValue(int buttonId) const;
    int* RowField(Row row) const;
    const char* RowCommand(Row row) const;
    int RowButtonValue(Row row, int buttonId) const;
    CPushButton* Latched(int id) const;
    void ShowRow(Row row);
    void OnRowButton(Row row, int buttonId);
    // After a value event: a volume changed in single mode unmutes the monitor's display.
    void AfterValueEvent(const int* value, int volumeBefore);
    void OnInfoDisplay(const char* command);

    ST_CONTROL_SETTING* control_ = nullptr;
    ST_PICTURE_SETTING* picture_ = nullptr;
};

// Receive callback of the size record (value: the whole settings record): reads EMHV for the video-wall
// enlargement flag, PTDF, and WIDE only while no enlargement is active.
int ReceiveRcCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags, void* value);
