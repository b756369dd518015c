// CalibrationCopyDlg: "Apply settings to other input mode" (template 300). After a calibration it puts one fixed
// set of picture values (colour mode, USER white balance with unity gains and no offsets, USER gamma, contrast,
// black level, tint and colour, and FLES on AV inputs) on the monitors' other inputs: every other input, or the
// ticked ones. "Send" writes them at once, one batch per target input, in the NP per-input form ("BMOD*3*,0").
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <vector>

class CModelCode;
class QKeyEvent;

class CalibrationCopyDlg : public QDialog {
public:
    static constexpr int IDD = 300;
    static constexpr int kTextId = 1575;
    static constexpr int kCopyAllId = 1573;
    static constexpr int kCopySelectedId = 1574;
    static constexpr int kFirstInputCheckId = 1454; // 1454-1464, one per input, in the order of the input table
    static constexpr int kInputCheckCount = 11;
    static constexpr int kSendId = 1066;
    static constexpr int kCloseId = 1067;
    // What DoModal returns after "Close".
    static constexpr int kClosed = -1;

    // Copy mode: 0 every other input, 1 the ticked inputs.
    static constexpr int kCopyAll = 0;
    static constexpr int kCopySelected = 1;

    // monitors: borrowed for the dialog's life; the first one's model decides which inputs exist.
    // currentInputPosition: input-list position (1-13) of the input that was calibrated, -1 for none.
    CalibrationCopyDlg(PanelDataArray* monitors, int currentInputPosition, QWidget* parent = nullptr);

    // Runs the dialog modally: kClosed after "Close", IDOK after Enter, IDCANCEL after Esc.
    int DoModal();

    void OnInitDialog();
    void OnCopyAll();
    void OnCopySelected();
    void EnableInputChecks(bool enable);
    void OnSend();

    void accept() override;
    void reject() override;

    // The INPS value of an input-list position, -1 when the position is no copy target.
    static int InpsOfPosition(int position);
    // The INPS values the values go to, ascending: every other input (copy mode 0) or the ticked ones (tickedInps),
    // less those the model lacks and the current one (-1: none).
    static std::vector<int> TargetInputs(const CModelCode& model, int copyMode, const std::vector<int>& tickedInps,
                                         int currentInps);

    int CopyMode() const { return copyMode_; }
    int CurrentInps() const { return currentInps_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CModelCode FirstMonitorModel() const;
    void ReadCopyMode();
    std::vector<int> TickedInputs() const;
    void SendToInput(int inps);

    PanelDataArray* monitors_;
    int currentInput_;
    int copyMode_ = kCopyAll;
    int currentInps_ = -1;
};
