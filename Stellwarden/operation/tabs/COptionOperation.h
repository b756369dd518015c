// The OPTION tab page of the operation tab control: the option settings of the selected monitors (date and time
// formats, self adjust, power management, audio level and output, HDMI audio or the current input's audio
// select, ZOOM2 special setting, scan mode, colour system and fan speed) as rows of latched buttons, the
// monitor clock set from the computer's clock, and the set-only input signal resolution. It edits the OPTION
// block of the settings record and reads the PICTURE block's display colour pattern (PTDF), which locks the
// picture-related rows while it is on.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <string>

class COptionOperation : public CBaseOperation {
public:
    static constexpr int IDD = 131;

    // Controls of the page.
    enum : int {
        kClockId = 1236,
        kDateTimeGroupId = 1331,
        kDateCheckId = 1256,
        kDateLabelId = 1328,
        kDateYmdId = 1274,
        kDateMdyId = 7197,
        kDateDmyId = 1275,
        kTimeCheckId = 1276,
        kTimeLabelId = 1071,
        kTime12Id = 1292,
        kTime24Id = 1293,
        kSelfAdjustCheckId = 1247,
        kSelfAdjustLabelId = 1061,
        kSelfAdjustOnId = 1249,
        kSelfAdjustOffId = 1248,
        kPowerCheckId = 1250,
        kPowerLabelId = 1062,
        kPowerOnId = 1252,
        kPowerOffId = 1251,
        kAudioLevelCheckId = 1277,
        kAudioLevelLabelId = 1327,
        kAudioLevelHalfId = 1278,
        kAudioLevelOneId = 1279,
        kAudioOutputCheckId = 1244,
        kAudioOutputLabelId = 1326,
        kVariable1Id = 1245,
        kVariable2Id = 7196,
        kFixedId = 1246,
        kHdmiAudioCheckId = 1262,
        kHdmiAudioLabelId = 1063,
        kHdmiDigitalId = 1263,
        kHdmiAnalogId = 1264,
        kAudioSelectCheckId = 1287,
        kAudioSelectLabelId = 1070,
        kAudioHdmiId = 1288,
        kAudioStereoMiniId = 1289,
        kAudioRca1Id = 1290,
        kAudioRca2Id = 1291,
        kZoom2CheckId = 1284,
        kZoom2LabelId = 1069,
        kZoom2OnId = 1285,
        kZoom2OffId = 1286,
        kScanCheckId = 1268,
        kScanLabelId = 1064,
        kScanMode1Id = 1269,
        kScanMode2Id = 1270,
        kScanMode3Id = 1271,
        kColorSystemCheckId = 1242,
        kColorSystemLabelId = 1241,
        kColorSystemListId = 1243,
        kFanCheckId = 405,
        kFanLabelId = 376,
        kFanAutoId = 402,
        kFan1Id = 403,
        kFan2Id = 406,
        kFan3Id = 407,
        kFan4Id = 408,
        kInputSignalGroupId = 1330,
        kLines480LabelId = 1065,
        kPx480AutoId = 1272,
        kPx640x480Id = 1254,
        kPx848x480Id = 1255,
        kLines768LabelId = 1066,
        kPx768AutoId = 1273,
        kPx1024x768Id = 1257,
        kPx1280x768Id = 1258,
        kPx1360x768Id = 1259,
        kPx1366x768Id = 1475,
        kLines1050LabelId = 1067,
        kPx1400x1050Id = 1266,
        kPx1680x1050Id = 1267,
        kSendId = 1260,
        kReceiveId = 1261,
        // Rows the page keeps in step but never shows.
        kQuickShootCheckId = 1237,
        kQuickShootLabelId = 1240,
        kQuickShootOnId = 1239,
        kQuickShootOffId = 1238,
        kDoubleSpeedCheckId = 1281,
        kDoubleSpeedLabelId = 1280,
        kDoubleSpeedOnId = 1282,
        kDoubleSpeedOffId = 1283,
        kOffTimerCheckId = 1265,
        kOffTimerLabelId = 1068,
        kOffTimerListId = 1253,
    };
    static constexpr int kFirstColorSystemTextId = 184; // "AUTO", "PAL", "PAL-60", "SECAM", "NTSC3.58", "NTSC4.43"
    static constexpr int kColorSystemCount = 6;
    static constexpr int kSettingTimeCaptionId = 227; // "Setting time"
    static constexpr int kSendCaptionId = 228;        // "Sending OPTION setting"

    explicit COptionOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // The audio select command of an input-list position ("ASDP" for 1, ...); false, text untouched, for a
    // position without one.
    static bool GetAudioSelectCommand(int inputMode, std::string* command);

    // The page's own buttons.
    void OnSetClock();
    void OnInputSignal(int value);
    void OnSend();
    void OnReceive();

    // The latched rows, in the order the page enables them.
    enum Row : int {
        kAudioOutputRow,
        kAudioLevelRow,
        kZoom2Row,
        kPowerRow,
        kSelfAdjustRow,
        kScanRow,
        kFanRow,
        kDateRow,
        kTimeRow,
        kHdmiAudioRow,
        kAudioSelectRow,
        kQuickShootRow,
        kDoubleSpeedRow,
        kRowCount
    };
    // A click on a value button of a row.
    void OnRowButton(Row row, int buttonValue);

protected:
    bool OnInitDialog() override;

private:
    bool PictureLocked() const;
    bool IsPcInput() const;
    bool IsPcAnalogInput() const;
    bool IsVideoInput() const;
    // The COLOR SYSTEM row exists for this model and setting.
    bool ColorSystemShown() const;
    // POWER MANAGEMENT works on PMAV (AV inputs of models that have it) instead of PMNG.
    bool UsesPmav() const;
    // The current input's audio select command and whether the model takes it.
    bool AudioSelectSupported() const;

    // The row's field in the record (null for the audio row of an input without an entry) and its command.
    int* RowField(Row row) const;
    std::string RowCommand(Row row) const;
    // Pushes the one button of the row that stands for its stored value.
    void ShowRow(Row row);
    void ShowAllRows();
    // Enables or disables the row's check box, label and buttons; disabling clears the check box.
    void EnableRow(Row row, bool enabled);
    void EnableInputSignalButtons();
    void EnableAudioSelect();
    void OnColorSystemSelect();

    ST_OPTION_SETTING* option_ = nullptr;
    ST_PICTURE_SETTING* picture_ = nullptr;
};
