// The "Manual adjustment for gamma value" dialog (template 7236): shapes a monitor's user-gamma curves by hand.
// In "Whole" mode each colour's curve is scaled to a percentage of full output; in "Part" mode points of a selected
// stretch of one curve are dragged in the curve view. Applied drags can be undone and redone; the curves are read
// from the monitor, sent to it, reset to the identity curves on it, and saved to a data file.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/GammaCurveFit.h"
#include "Stellwarden/calibration/pages/GammaEditHistory.h"
#include "Stellwarden/calibration/pages/GammaView.h"

#include <QDialog>
#include <array>

class CCalibrationData;
class CSpinFloatButtonCtrl;

class CGammaCorrectionDlg : public QDialog, public GammaViewOwner {
public:
    static constexpr int IDD = 7236;

    enum : int {
        kUndoId = 7220,
        kRedoId = 7221,
        kSettingGroupId = 7229,
        kResetTransmitId = 7230,
        kTransmitId = 7231,
        kReceiveId = 7232,
        kViewId = 7233,
        kInputReadoutId = 7234,
        kOutputReadoutId = 7235,
        kSaveFilesId = 7241,
        kCloseId = 7242,
        kWholeId = 7800,
        kPartId = 7801,
        kRedId = 7802,     // then green, blue, white
        kRedEditId = 7806, // edit and up-down pairs of red, green, blue, white: 7806/7807 .. 7812/7813
        kOutputAxisId = 1477,
        kInputAxisId = 1478,
    };
    static constexpr int kIdsFailToGetUserGamma = 7814;
    static constexpr int kIdsDiscardQuestion = 7246;

    enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kWhite = 3 };
    enum EditMode { kWhole = 0, kPart = 1 };

    // record: prepared by the opener (monitor, Type 4, and a loaded file's contents when FilePath is set); it gets a
    // 512-entry gamma table. dataValid: whether "Transmit" starts enabled. record and monitors must outlive the
    // dialog.
    CGammaCorrectionDlg(bool dataValid, CCalibrationData* record, PanelDataArray* monitors, QWidget* parent = nullptr);
    int DoModal();

    // Sends the curves of channel (3: red, green and blue) as user-gamma blocks, then selects and stores the user
    // gamma; true when the batch succeeded.
    static bool TransmitGammaTable(const GammaCurveBlock& tables, PanelDataArray* monitors, int channel,
                                   const bool* allowCancel);
    // Reads the curves of channel (3: all three colours). After a batch that ran *invalid is set; only when every
    // reply is digits and every value at most 1023 do they become those colours' tables, *invalid is cleared and
    // the result is true. A failed batch returns false and leaves *invalid as it was.
    static bool ReceiveGammaTable(GammaCurveBlock& tables, PanelDataArray* monitors, int channel,
                                  const bool* allowCancel, bool* invalid);

    const GammaCurveBlock& WorkTables() const { return work_; }
    double Percent(int channel) const { return percent_[static_cast<std::size_t>(channel)]; }
    int CurrentChannel() const { return channel_; }
    const GammaEditHistory& History() const { return history_; }
    bool IsModified() const { return modified_; }
    GammaView* View() const { return view_; }

    // GammaViewOwner
    bool IsPartMode() const override { return editMode_ == kPart; }
    void CurveDragFinished() override { ApplyCurve(); }
    void CurveDragAbandoned() override;
    void ShowAxisPictures(bool shown) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc and the framework's cancel close nothing.
    void reject() override {}

private:
    void BuildControls();
    void OnInitDialog();
    CSpinFloatButtonCtrl* Spin(int channel) const;

    void EnableColorEdits();
    void OnPercentChanged(int channel);
    void ApplyPercentValues(bool syncAll);
    void UpdateEndValues();
    void OnEditWhole();
    void OnEditPart();
    void OnChannel(int channel);
    void SetChannelControls();
    void ApplyCurve();
    void UndoRedo(bool undo);
    void UpdateUndoRedoButtons();
    void RefreshView();
    void ShowView(bool reset);
    void SetDataValid();

    void OnReceive();
    void OnTransmit();
    void OnResetTransmit();
    void OnSaveFiles();
    // True when the dialog may close, after asking about unsaved changes.
    bool ConfirmClose();
    void OnClose();

    // The red, green and blue work tables into the record.
    void StoreWorkInRecord();
    void Enable(int id, bool enabled);

    CCalibrationData* record_;
    PanelDataArray* monitors_;
    GammaView* view_ = nullptr;

    GammaCurveBlock work_{};
    GammaCurveBlock base_{};
    GammaCurveBlock prev_{};
    GammaCurve viewTable_{};
    GammaCurve viewBackup_{};
    std::array<double, kGammaChannels> percent_{};
    GammaEditHistory history_;
    int channel_ = kRed;
    int editMode_ = kWhole;
    bool modified_ = false;
    bool dataValid_;
};
