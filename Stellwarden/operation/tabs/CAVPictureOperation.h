// The PICTURE tab page of the operation tab control for AV inputs: the PICTURE block of the settings record with
// the colour mode (BMOD) and brightness (VLMP) of the CONTROL block; value rows, latched mode buttons whose enabling
// follows the model, the firmware and the colour pattern, the C.M.S. dialogs, RESET, COPY TO USER and the copy
// picture dialog.
#pragma once

#include "Stellwarden/operation/tabs/CPictureOperation.h"

class CAVPictureOperation : public CPictureOperation {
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

    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    // COLOR MODE, GAMMA and WHITE BALANCE: a choice the page does not offer the model and input becomes STD, the
    // "2.2" gamma and the 9000K preset.
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;
    // The page's own Receive reads the C.M.S. blocks too, where the model has them.
    int BuildOwnReceiveRecords(ST_MONITOR_COMMAND* out) override;

protected:
    bool OnInitDialog() override;

private:
    bool Family7Model9OrLater() const;

    void OnModeButton(int rowIndex, int buttonId, int value);
    void OnCms(int mode);

    void UpdateColorModeButtons();
    void UpdateModeGroups(bool enable);
    void UpdateWhiteBalance();
    void UpdateLocalDimming();
    void UpdatePatternDependents() override;
    // RESET clears the C.M.S. blocks too.
    void ResetOtherBlocks() override;
    void EnableRgbRange(bool enable);
    void UpdateRgbRangeButtons();
    void LatchFleshTone();
    void LatchGamma();
};

// Reads BMOD and the values that depend on it (GAMM, CTMP and, for the USER white balance, the gains and offsets)
// into the settings record at value; 0 or the first failure's code.
int ReceiveAvPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value);
