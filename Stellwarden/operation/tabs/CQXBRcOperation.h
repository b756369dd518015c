// The single "Operation" tab page for television-type monitors behind the expansion board: screen size (WIDE),
// AV mode, volume, mute, surround, the set-only sleep timer, and the position, clock and phase of the picture.
// It works on the board's own settings record instead of the main one. Position, clock and phase are read only
// by the page's Receive and sent only by its own controls and Send, never by send-all.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <string>

class CQXBRcOperation : public CBaseOperation {
public:
    static constexpr int IDD = 164;

    // Controls of the page.
    enum : int {
        kWideCheckId = 1409,
        kWideLabelId = 1408,
        kWideSideBarId = 1410,
        kWideSStretchId = 1411,
        kWideZoomAvId = 1427,
        kWideStretchAvId = 1425,
        kWideNormalPcId = 1451,
        kWideZoomPcId = 1452,
        kWideStretchPcId = 1426,
        kWideDotByDotId = 1428,
        kWideFullScreenId = 1429,
        kAvModeCheckId = 1405,
        kAvModeLabelId = 1404,
        kAvStandardId = 1406,
        kAvMovieId = 1407,
        kAvGameId = 1420,
        kAvUserId = 1421,
        kAvDynamicFixedId = 1422,
        kAvDynamicId = 1423,
        kAvPcId = 1424,
        kVolumeCheckId = 1443,
        kVolumeLabelId = 1442,
        kVolumeSliderId = 1444,
        kVolumeEditId = 1445,
        kVolumeSpinId = 1446,
        kMuteCheckId = 1448,
        kMuteLabelId = 1447,
        kMuteOnId = 1449,
        kMuteOffId = 1450,
        kSurroundCheckId = 1401,
        kSurroundLabelId = 1400,
        kSurroundOnId = 1403,
        kSurroundOffId = 1402,
        kPositionGroupId = 1440,
        kHPosCheckId = 1414,
        kHPosLabelId = 1413,
        kHPosEditId = 1416,
        kVPosCheckId = 1419,
        kVPosLabelId = 1418,
        kVPosEditId = 1059,
        kClockPhaseGroupId = 1439,
        kClockPhaseCheckId = 1441,
        kClockLabelId = 1067,
        kClockSliderId = 1069,
        kClockEditId = 1070,
        kClockSpinId = 1071,
        kPhaseLabelId = 1072,
        kPhaseSliderId = 1074,
        kPhaseEditId = 1075,
        kPhaseSpinId = 1076,
        kSleepLabelId = 1430,
        kSleepOffId = 1432,
        kSleep30Id = 1433,
        kSleep60Id = 1434,
        kSleep90Id = 1435,
        kSleep120Id = 1436,
        kNoteId = 1471,
        kSendId = 1437,
        kReceiveId = 1438,
    };

    // The latched rows.
    enum Row : int { kWideRow, kAvModeRow, kMuteRow, kSurroundRow, kRowCount };

    static constexpr int kSendCaptionId = 275; // "Sending settings"
    static constexpr int kClockMax = 180;
    static constexpr int kPhaseMax = 40;
    static constexpr int kVolumeMax = 60;
    // The AV mode without surround.
    static constexpr int kAvModeDynamicFixed = 5;
    // What fits the four characters of a position parameter.
    static constexpr int kPositionMin = -999;
    static constexpr int kPositionMax = 9999;

    explicit CQXBRcOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // The tree and the board's record; called instead of Attach, before the page is created.
    virtual void AttachBoardSetting(CPanelTreeCtrl* tree, ST_QXB_SETTING* settings);
    ST_QXB_SETTING* BoardSettings() const { return boardSettings_; }

    // Stores MUTE (1 on, 2 off) and shows it; sends nothing.
    void SetMute(bool on);

    // A value typed for a position: the number when the whole text is one that fits the parameter.
    static bool ParsePosition(const std::string& text, int* value);

    // Enter in a position edit sends the typed position; elsewhere the base's handling.
    void OnOK() override;

    // The value items; a volume change in single mode also shows the sound as unmuted.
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
    int* RowField(Row row) const;
    void ShowRow(Row row);
    void ApplySurroundRow();
    void ShowPositions();
    void OnRowButton(Row row, int buttonValue);
    void OnAvModeButton(int buttonValue);
    void OnSleepTimer(int value);
    void OnPositionEnter(int editId, int checkId, const char* format, int* value);
    void UnmuteAfterVolume(int* value, int before);
    void OnSend();
    void OnReceive();

    ST_QXB_SETTING* boardSettings_ = nullptr;
    // Set while the page's own Send or Receive builds its records: then position, clock and phase go too.
    bool withGeometry_ = false;
};
