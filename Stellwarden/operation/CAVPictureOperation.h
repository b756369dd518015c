// The PICTURE tab page of the operation tab control for AV inputs: the PICTURE block of the settings record with
// the colour mode (BMOD) and brightness (VLMP) of the CONTROL block; value rows, latched mode buttons whose enabling
// follows the model, the firmware and the colour pattern, the C.M.S. dialogs, RESET, COPY TO USER and the copy
// picture dialog.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CAVPictureOperation : public CBaseOperation {
public:
    static constexpr int IDD = 132;

    // Buttons, lists and group boxes of the page (the value and mode rows have their ids in the .cpp tables).
    enum : int {
        kHueId = 1003,
        kSaturationId = 1004,
        kValueId = 1005,
        kResetId = 1120,
        kCopyToUserId = 1086,
        kPictureCopyId = 1152,
        kReceiveId = 1088,
        kSendId = 1119,
        kPresetComboId = 1109,
        kPresetCheckId = 1108,
        kPresetLabelId = 1129,
        kPatternComboId = 1151,
        kPatternCheckId = 1150,
        kCmsGroupId = 1393,
        kPresetGroupId = 1339,
        kUserGroupId = 1340,
        kColorModeGroupId = 1343,
        kPatternGroupId = 1344,
        kUserCheckId = 1110,
    };

    explicit CAVPictureOperation(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    // The RGB input range command of an input-list position ("PHDR" for 2); nullptr for a position without one.
    static const char* GetRgbRangeCommand(int position);
    // The firmware text's characters 4, 6 and 7 read as a number ("...1.05" gives 105); 0 for an empty text.
    static int GetFirmwareNumber(const char* firmware);
    const char* Firmware() const { return firmware_; }

    // Reads the page's values (and the C.M.S. blocks where the model has them) from one selected monitor.
    void ReceivePictureValues();

protected:
    bool OnInitDialog() override;

private:
    ST_PICTURE_SETTING* Picture() const { return picture_; }
    bool Supports(const char* command) const;
    bool Family7Model9OrLater() const;
    int* RgbRangeField() const;

    void OnModeButton(int rowIndex, int buttonId, int value);
    // A COLOR MODE, GAMMA or WHITE BALANCE button: *field takes value, the mode goes out with the read-back of
    // the values that depend on it, and a mode the monitor did not take leaves *field as it was.
    void SendModeCommand(int checkId, const char* format, int* field, int value);
    void OnPresetSelected(int position);
    void OnPatternSelected(int position);
    void OnCms(int mode);
    void OnReset();
    void OnCopyToUser();
    void OnPictureCopy();

    void UpdateColorModeButtons();
    void UpdateModeGroups(bool enable);
    void UpdateWhiteBalance();
    void UpdateLocalDimming();
    void UpdatePatternDependents();
    void EnableRgbRange(bool enable);
    void UpdateRgbRangeButtons();
    void LatchFleshTone();
    void LatchGamma();
    void EnablePatternGroup(bool enable);

    ST_PICTURE_SETTING* picture_ = nullptr;
    char firmware_[20] = {};
};

// Reads BMOD and the values that depend on it (GAMM, CTMP and, for the USER white balance, the gains and offsets)
// into the settings record at value; 0 or the first failure's code.
int ReceiveAvPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value);
