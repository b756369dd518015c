// Base of the AV and PC picture pages: the PICTURE block they edit and the firmware text read with it, the RGB
// input range field of the input, the white-balance preset and colour pattern lists, the mode buttons' send with
// read-back, the mode switch of the captions, and the RESET, COPY TO USER, copy picture, Send and Receive buttons.
// What differs between the two pages (their rows, rules and read-back) stays in each page.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <span>

struct ModeButtonRow;

class CPictureOperation : public CBaseOperation {
public:
    // The controls both pages have, each under its own ids, and the page's BMOD read-back.
    struct SharedControls {
        int presetComboId;
        int presetCheckId;
        int patternGroupId;
        int patternComboId;
        int patternCheckId;
        int resetId;
        int copyToUserId;
        int pictureCopyId;
        int receiveId;
        int sendId;
        // The labels of single mode and the check boxes of multi mode.
        std::span<const int> singleModeLabels;
        std::span<const int> multiModeChecks;
        // Reads BMOD and what follows from it into the settings record given as its value.
        CommandCallback modeReadBack;
    };

    CPictureOperation(int templateId, const SharedControls& controls, QWidget* parent, int readButtonId);

    void SetMultiMode(bool multi) override;

    // The RGB input range command of an input-list position ("PDVR" for 1); nullptr for a position without one.
    static const char* GetRgbRangeCommand(int position);
    // The firmware text's characters 4, 6 and 7 read as a number ("VER 1.05" gives 105); 0 for an empty text.
    static int GetFirmwareNumber(const char* firmware);
    const char* Firmware() const { return firmware_; }
    // The RGB input range field of the current input-list position; null without a record.
    int* RgbRangeField() const;

    // Reads the page's values from one selected monitor (chosen by the operator when there are several).
    void ReceivePictureValues();

protected:
    // Takes the PICTURE block of the attached record; the page's OnInitDialog calls it first.
    void TakePictureBlock();
    // Connects the preset list and the RESET, COPY TO USER, copy picture, Send and Receive buttons.
    void ConnectSharedControls();

    // A COLOR MODE, GAMMA or WHITE BALANCE button: *field takes value, the mode goes out with the read-back of
    // the values that depend on it, and a mode the monitor did not take leaves *field as it was.
    void SendModeCommand(int checkId, const char* format, int* field, int value);
    void OnPresetSelected(int position);
    void OnPatternSelected(int position);
    // Enables the colour pattern group and shows the stored pattern; disabling unticks it.
    void EnablePatternGroup(bool enable);
    // Enables what the colour pattern locks and shows its values.
    virtual void UpdatePatternDependents() = 0;
    // After RESET has put the model's default PICTURE block in place: the page's other blocks that the reset
    // clears on the monitor.
    virtual void ResetOtherBlocks() {}

    // Whether the white-balance preset list offers the colour temperature (1-18) to this model.
    bool IsPresetListed(int ctmp) const;
    // Fits *field as FitModeRowToOffer does and shows the page again when it changed, so that the rows that follow
    // from it (gamma and white balance from the colour mode) are judged by what the page then offers.
    void FitModeRow(const ModeButtonRow& row, bool valueOffered, int* field, int fallback);

    ST_PICTURE_SETTING* picture_ = nullptr;
    char firmware_[20] = {};

private:
    void OnReset();
    void OnCopyToUser();
    void OnPictureCopy();

    SharedControls controls_;
};
