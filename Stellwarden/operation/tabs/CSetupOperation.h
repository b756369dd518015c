// The SETUP tab page of the operation tab control: the setup settings of the selected monitors (orientation,
// on-screen language, logo screen, operation mode, switching off when not operated, standby mode, option DC
// output, DVI and HDMI hot-plug control, HDMI auto view and RGB input range, screen motion with its two motion
// times, and the power-on delay) as rows of latched buttons and value items, and the door to the brightness
// sensor dialog. It edits the SETUP block of the settings record and reads the PICTURE block's display colour
// pattern (PTDF) and the FUNCTION block's OFLD.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <string>

class CPushButton;

class CSetupOperation : public CBaseOperation {
public:
    static constexpr int IDD = 143;

    // Controls of the page.
    enum : int {
        kMonitorCheckId = 1207,
        kMonitorLabelId = 1062,
        kLandscapeId = 1208,
        kPortraitId = 1209,
        kLanguageCheckId = 1325,
        kLanguageLabelId = 1065,
        kLanguageListId = 1044,
        kLogoCheckId = 402,
        kLogoLabelId = 379,
        kLogoOnId = 403,
        kLogoOffId = 404,
        kOperationModeCheckId = 398,
        kOperationModeLabelId = 378,
        kOperationMode1Id = 396,
        kOperationMode2Id = 397,
        kAutoOffCheckId = 395,
        kAutoOffLabelId = 377,
        kAutoOffOnId = 393,
        kAutoOffOffId = 394,
        kStandbyCheckId = 1241,
        kStandbyLabelId = 1064,
        kStandbyStandardId = 1242,
        kStandbyLowPowerId = 1243,
        kDcOutCheckId = 1259,
        kDcOutLabelId = 1070,
        kDcOutMode1Id = 1260,
        kDcOutMode2Id = 1261,
        kDcOutOffId = 1262,
        kDviHotPlugCheckId = 1256,
        kDviHotPlugLabelId = 1069,
        kDviHotPlugOnId = 1257,
        kDviHotPlugOffId = 1258,
        kHdmiHotPlugCheckId = 1253,
        kHdmiHotPlugLabelId = 1068,
        kHdmiHotPlugOnId = 1254,
        kHdmiHotPlugOffId = 1255,
        kAutoViewCheckId = 1213,
        kAutoViewLabelId = 1063,
        kAutoViewOnId = 1240,
        kAutoViewOffId = 1239,
        kRgbRangeCheckId = 1244,
        kRgbRangeLabelId = 1066,
        kRgbRangeAutoId = 1245,
        kRgbRangeFullId = 1246,
        kRgbRangeLimitedId = 1249,
        kMotionCheckId = 1219,
        kMotionLabelId = 1236,
        kMotionOffId = 1229,
        kMotionPat1Id = 1230,
        kMotionPat2Id = 1231,
        kMotionPat3Id = 1232,
        kMotionPat4Id = 1233,
        kMotionTimeGroupId = 1220,
        kMotionTime1CheckId = 1221,
        kMotionTime1LabelId = 1237,
        kMotionTime1SliderId = 1222,
        kMotionTime1EditId = 1223,
        kMotionTime1SpinId = 1224,
        kMotionTime2CheckId = 1228,
        kMotionTime2LabelId = 1238,
        kMotionTime2SliderId = 1225,
        kMotionTime2EditId = 1226,
        kMotionTime2SpinId = 1227,
        kPowerDelayCheckId = 1576,
        kPowerDelayLabelId = 1235,
        kPowerDelaySliderId = 1214,
        kPowerDelayEditId = 1217,
        kPowerDelaySpinId = 1218,
        // Placeholder rows: kept in step, never shown.
        kFlipCheckId = 1210,
        kFlipLabelId = 1234,
        kFlipStandardId = 1211,
        kFlipMirrorId = 1212,
        kFlipUpsideDownId = 1215,
        kFlipRotateId = 1216,
        kMonauralCheckId = 1250,
        kMonauralLabelId = 1067,
        kMonauralOnId = 1251,
        kMonauralOffId = 1252,
        kSpeakerCheckId = 1263,
        kSpeakerLabelId = 1071,
        kSpeakerInternalId = 1264,
        kSpeakerExternalId = 1265,
        kIdAutoSetId = 399,
        kCopySettingId = 401,
        kBrightnessSensorId = 400,
        kSendId = 1247,
        kReceiveId = 1248,
    };
    static constexpr int kSendCaptionId = 214;       // "Sending SETUP setting"
    static constexpr int kFirstLanguageTextId = 190; // "English", ... "Japanese"
    static constexpr int kEnglishLanguageValue = 14; // what list position 0 stands for

    // The latched rows, in the order the page applies their rules.
    enum Row : int {
        kAutoViewRow,
        kMonitorRow,
        kStandbyRow,
        kFlipRow,
        kMonauralRow,
        kRgbRangeRow,
        kHdmiHotPlugRow,
        kDviHotPlugRow,
        kDcOutRow,
        kSpeakerRow,
        kAutoOffRow,
        kLogoRow,
        kOperationModeRow,
        kRowCount
    };

    explicit CSetupOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // The MOTION TIME 2 item steps by 10 while the pattern is PAT.1, else by 1.
    void OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                          int* value, NMUPDOWN* change, bool forceStep, int step) override;
    void OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                          int* value, bool quantise, int step) override;
    void OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                               int* value, bool quantise, int step) override;
    void OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                            int* value, bool quantise, int step) override;

    // A click on a value button of a row, and on a SCREEN MOTION button.
    void OnRowButton(Row row, int buttonValue);
    void OnMotionButton(int pattern);
    void OnLanguageSelect();
    void OnSend();
    void OnReceive();
    void OnBrightnessSensor();

    // What the page's model and selection allow, as SetInputMode last worked it out.
    bool ScreenMotionAvailable() const { return screenMotionAvailable_; }
    bool OperationModeAvailable() const { return operationModeAvailable_; }
    bool BrightnessSensorAvailable() const { return sensorAvailable_; }

protected:
    bool OnInitDialog() override;

private:
    bool PictureLocked() const;
    bool OffLedOn() const;
    // The first selected monitor's model variant (0 = none of 2 and 3).
    int ModelVariant() const;
    bool Family7Model6Or9Or15() const;

    // The row's field in the block.
    int* RowField(Row row) const;
    void ShowRow(Row row);
    // Enables or disables the row's check box, label and buttons; disabling clears the check box.
    void EnableRow(Row row, bool enabled);
    void EnableRowsOfOperationMode();
    // The SCREEN MOTION row and its motion times, from SCSV.
    void ShowScreenMotion();
    void ApplyPattern(bool timeRowsAllowed);
    void EnableMotionTimes(bool enabled);
    bool MotionEnabled() const;
    void FillLanguages();
    void ShowLanguage();
    CPushButton* Button(int id) const;
    int MotionStep() const;

    ST_SETUP_SETTING* setup_ = nullptr;
    ST_PICTURE_SETTING* picture_ = nullptr;
    ST_FUNCTION_SETTING* function_ = nullptr;
    bool screenMotionAvailable_ = false;
    bool operationModeAvailable_ = false;
    bool sensorAvailable_ = false;
};

// Record callbacks of the page, on the batch worker (context: the whole settings record for the probe, else
// the SETUP block).
int ReceiveSetupProbeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value);
int ReceiveScreenMotionCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                void* value);
int ReceiveOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value);
