#pragma once
// What the two schedule entry dialogs share: the power-on and power-off times in 5-minute steps, the control
// choice (which of the two switches the entry makes), the optional input change at power on from the list of
// one of the two model families, and the refusal of an input that does not fit the schedule.

#include "Linnowar/DialogControlTable.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QComboBox;

// The fields both entry records begin with.
struct ScheduleEntryTimes {
    int onEnabled = 1;
    int onHour = 0;
    int onMinute = 0;
    int offEnabled = 1;
    int offHour = 0;
    int offMinute = 0;
    int input = 0;
};

class CScheduleEntryDlg : public QDialog {
public:
    static constexpr int IDC_BOTH = 1310;     // "Both power on and off."
    static constexpr int IDC_ON_ONLY = 1311;  // "Power on only."
    static constexpr int IDC_OFF_ONLY = 1312; // "Power off only."
    static constexpr int IDC_NEITHER = 1313;  // "Neither power on nor off." (selected days only)
    static constexpr int IDC_ON_GROUP = 1464; // "Power on"
    static constexpr int IDC_ON_TIME_LABEL = 1193;
    static constexpr int IDC_ON_HOUR = 1167;
    static constexpr int IDC_ON_COLON = 1314;
    static constexpr int IDC_ON_MINUTE = 1316;
    static constexpr int IDC_INPUT_GROUP = 1304;
    static constexpr int IDC_CHANGE_INPUT = 1148; // "Change Input"
    static constexpr int IDC_MODEL_LABEL = 1472;
    static constexpr int IDC_MAIN_FAMILY = 1468; // "QVR-Series"
    static constexpr int IDC_TV_FAMILY = 1469;   // "QXB-4471"
    static constexpr int IDC_INPUT_LABEL = 1173;
    static constexpr int IDC_INPUT = 1317;
    static constexpr int IDC_OFF_GROUP = 1463; // "Power off"
    static constexpr int IDC_OFF_TIME_LABEL = 1194;
    static constexpr int IDC_OFF_HOUR = 1169;
    static constexpr int IDC_OFF_COLON = 1315;
    static constexpr int IDC_OFF_MINUTE = 1168;

    // IDOK or IDCANCEL; the record is read from the controls before OK ends the dialog.
    int DoModal();

    // Enter runs OK's checks; the dialog ends only when they pass.
    void accept() override;

    // A dialog's own rows (which end at top), then the shared controls below them and OK and Cancel.
    static std::vector<ControlTemplate> SharedRows(std::vector<ControlTemplate> ownRows, int top, bool withNeither);

protected:
    // entryFamily: input family of the schedule's other entries; monitorFamily: that of its monitors.
    CScheduleEntryDlg(int entryFamily, int monitorFamily, QWidget* parent);

    // Builds the controls and connects the shared ones.
    void Build(const char* caption, const std::vector<ControlTemplate>& rows, int cx, int cy);

    // Start: time combos, input area and control choice from times.
    void ShowTimes(const ScheduleEntryTimes& times);
    // Reads the controls into times.
    void ReadTimes(ScheduleEntryTimes* times) const;
    // Shows the family message that refuses input and returns false; true when it fits.
    bool CheckInputFamily(int input);
    // Applies the enabling rules of the shared controls, then the dialog's own (ApplyOwnEnabling).
    void ApplyEnabling();

    virtual void OnInitDialog() = 0;
    virtual bool OnOK() = 0;
    virtual void ApplyOwnEnabling() {}

    QWidget* Control(int id) const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);

private:
    void FillInputList(bool tvFamily);
    bool ShowsTvList() const;
    void OnFamilyRadio(bool tvFamily);
    void SelectTime(int hourId, int minuteId, int hour, int minute);

    int entryFamily_;
    int monitorFamily_;
    QButtonGroup* controlGroup_ = nullptr;
    QButtonGroup* familyGroup_ = nullptr;
    QComboBox* inputList_ = nullptr;
};
