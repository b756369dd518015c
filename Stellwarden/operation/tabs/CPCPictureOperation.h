// The PICTURE tab page of the operation tab control for PC inputs: the PICTURE block of the settings record with
// the colour mode (BMOD) and brightness (VLMP) of the CONTROL block; value rows, latched mode buttons whose enabling
// follows the model, the input kind, the firmware and the colour pattern, analogue gain and offset, the RGB input
// range of the input, AUTO adjustment, RESET, COPY TO USER and the copy picture dialog.
#pragma once

#include "Stellwarden/operation/tabs/CPictureOperation.h"

class CPCPictureOperation : public CPictureOperation {
public:
    static constexpr int IDD = 133;

    // Buttons, lists, check boxes and group boxes of the page (the value and mode rows have their ids in the .cpp).
    enum : int {
        kAutoId = 1090,
        kResetId = 1094,
        kCopyToUserId = 1068,
        kPictureCopyId = 1099,
        kReceiveId = 1089,
        kSendId = 1091,
        kPresetComboId = 1044,
        kPresetCheckId = 1038,
        kPresetLabelId = 1131,
        kPatternComboId = 1098,
        kPatternCheckId = 1084,
        kUserCheckId = 1039,
        kPresetGroupId = 1341,
        kUserGroupId = 1342,
        kPatternGroupId = 1343,
        kColorModeGroupId = 1344,
        kContrastGroupId = 1345,
    };

    // sendFlags: the groups that SendPcPictureCallback sends.
    enum : int {
        kSendColourTemperature = 1,
        kSendWhiteBalance = 2,
        kSendGamma = 4,
    };

    explicit CPCPictureOperation(QWidget* parent = nullptr);

    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    // COLOR MODE, WHITE BALANCE and GAMMA: a choice the page does not offer the model and input becomes STD, the
    // 9000K preset and the STD gamma (the "2.2" gamma where STD is not offered).
    void FitChoicesToOffer() override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;

    int SendFlags() const { return sendFlags_; }

protected:
    bool OnInitDialog() override;

private:
    bool Analogue() const;
    bool WhiteBalanceMode() const;

    void OnModeButton(int rowIndex, int buttonId, int value);
    void OnAuto();

    void UpdateGammaButtons();
    void UpdateColorModeButtons();
    void UpdateModeGroups(bool enable);
    void UpdateWhiteBalance();
    void UpdateLocalDimming();
    void UpdatePowerLimit();
    void UpdatePatternDependents() override;
    void EnableRgbRange(bool enable);
    void UpdateRgbRangeButtons();
    void EnableContrastGroup(bool enable);
    void EnablePresetGroup(bool enable);
    void EnableUserGroup(bool enable);
    void EnableAnalogueRows(bool gain, bool offset);
    // Enables or disables a value row (disabling unticks it) and shows its stored value again.
    void EnableRow(int rowIndex, bool enable);
    int* FieldOfRow(int rowIndex) const;

    int sendFlags_ = 0;
};

// The BMOD read-back: BMOD, then the colour temperature and gamma, the picture values and the USER white balance
// that the colour mode makes adjustable, into the settings record at value; 0 or the first failure's code.
int ReceivePcPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value);
// Sends the gamma, colour temperature and USER white balance of the page at value in the order the monitor's
// current gamma needs; 0 or the first failure's code.
int SendPcPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                          void* value);
// Reads the RGB input range of the page at value where the colour mode and pattern let the monitor report it.
int QueryInputRangeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                            void* value);
