#pragma once
// Customize Authority: the Administrator ticks what a Normal Operator may use; the ticks make the Customize
// mask (bits in AuthoritySettings.h).

#include "Stellwarden/kit/ST_APP_SETTINGS.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;

class CCustomizeAuthorityDlg : public QDialog {
public:
    static constexpr int IDD = 148;
    static constexpr int IDC_OPERATION = 1285;
    static constexpr int IDC_SCREEN = 1138;
    static constexpr int IDC_PICTURE = 1139;
    static constexpr int IDC_AUDIO = 1053;
    static constexpr int IDC_SETUP = 1054;
    static constexpr int IDC_OPTION = 1055;
    static constexpr int IDC_FUNCTION = 1060;
    static constexpr int IDC_MONITOR_SETTING = 1059;
    static constexpr int IDC_SCHEDULE = 1058;
    static constexpr int IDC_VIDEO_WALL = 1056;
    static constexpr int IDC_PIP_PBYP = 1057;
    static constexpr int IDC_MONITOR_CONTROL = 1061;
    static constexpr int IDC_CALIBRATION = 1062;
    static constexpr int IDC_ADJUST_COLOR = 1063;
    static constexpr int IDC_SELECT_ALL = 1286;
    static constexpr int IDC_SELECT_NONE = 1287;

    // settings: the program's switches (HLVCtrlSvr, Calibration) that show the Schedule and Calibration boxes.
    explicit CCustomizeAuthorityDlg(const ST_APP_SETTINGS& settings, QWidget* parent = nullptr);

    // The mask: set before the dialog runs, the operator's choice after IDOK.
    void SetMask(std::uint16_t mask) { mask_ = mask; }
    std::uint16_t GetMask() const { return mask_; }

    // IDOK with the new mask, or IDCANCEL with the mask unchanged.
    int DoModal();

    // OK (and Enter) takes the boxes into the mask; Cancel, Esc and the close box leave it.
    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    void EnableOperationItems(bool enable);
    void CheckOperationItems(bool check);
    void OnOK();
    QCheckBox* Box(int id) const;

    std::uint16_t mask_ = 0;
    const ST_APP_SETTINGS& settings_;
};
