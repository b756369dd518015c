// The "Brightness Sensor" dialog of the SETUP page: switches a monitor's ambient-light sensor (OPTS: off, on, on
// with display) and sets the four levels of its brightness curve, the ambient and screen brightness when it is
// dark (OPSD, OPDD) and when it is light (OPSL, OPDL), keeping each dark value below its light value. It works on
// the sensor fields of the SETUP block, so what it sends or reads is also what the page sends with all items.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <QDialog>
#include <string>
#include <vector>

class CPushButton;
class CUpDownCtrl;
class QLineEdit;
class QSlider;
struct NMUPDOWN;

// The sensor fields as the dialog sees them, from OPTS on.
enum SensorField : int {
    kSensorOpts = 0,
    kSensorOpsd = 1, // ambient brightness when dark
    kSensorOpdd = 2, // screen brightness when dark
    kSensorOpsl = 3, // ambient brightness when light
    kSensorOpdl = 4, // screen brightness when light
    kSensorFitted = 5,
    kSensorReceived = 6,
    kSensorFieldCount = 7
};

// A new value of one level with its dark value kept below its light value, the other level being the stored one:
// a dark value at or above the stored light value becomes light - 1, a light value at or below the stored dark
// value becomes dark + 1. Any other field is returned unchanged.
int ApplyDarkLightRule(SensorField level, int value, const int* values);

class CBrightnessSensorDlg : public QDialog {
public:
    static constexpr int IDD = 449;

    enum : int {
        kSensorLabelId = 433,
        kSensorCheckId = 438,
        kOffId = 434,
        kOnId = 435,
        kOnDisplayId = 437,
        kLevelGroupId = 444,
        kLevelCheckId = 446,
        kDarkAmbientLabelId = 440,
        kDarkAmbientSliderId = 441,
        kDarkAmbientEditId = 442,
        kDarkAmbientSpinId = 445,
        kDarkScreenLabelId = 413,
        kDarkScreenSliderId = 414,
        kDarkScreenEditId = 415,
        kDarkScreenSpinId = 416,
        kLightAmbientLabelId = 418,
        kLightAmbientSliderId = 419,
        kLightAmbientEditId = 420,
        kLightAmbientSpinId = 422,
        kLightScreenLabelId = 423,
        kLightScreenSliderId = 427,
        kLightScreenEditId = 425,
        kLightScreenSpinId = 426,
        kResetId = 409,
        kSendId = 410,
        kReceiveId = 412,
        kCloseId = 2,
    };
    static constexpr int kSendCaptionId = 452;    // "Sending Brightness Sensor setting"
    static constexpr int kReceiveCaptionId = 453; // "Receiving Brightness Sensor setting"

    // values: the SETUP block's OPTS field and the six ints after it (see SensorField). Neither values nor
    // monitors is copied: both must outlive the dialog.
    CBrightnessSensorDlg(bool multiMode, int* values, PanelDataArray* monitors, QWidget* parent = nullptr);

    void SetMultiMode(bool multi);
    void SetInputMode(int inputMode);
    void Refresh();
    bool NeedsReceive() const;
    void SetReceived(bool received);
    // Reads the sensor fields from one of the dialog's monitors (the operator chooses among several).
    void Receive();
    int DoModal();

    // The sensor state buttons: OFF 0, ON 1, ON: DISPLAY 2.
    void OnSensorButton(int state);
    // "Send" (multi mode): sends what the ticked boxes stand for to all the dialog's monitors.
    void OnSend();

    // One level row of the dialog.
    struct Level;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Level* LevelOfEdit(const QObject* edit) const;
    void OnInitDialog();
    void ShowValues();
    void SetValueControls(const Level& level, int value);
    // Sends one level's value; in multi mode ticks the level group's check box instead.
    bool SendLevel(const Level& level, int value);
    // The settings the ticked boxes stand for: "OPTS%04d" for the sensor box, and for the level box, while the
    // sensor is on, the four levels in the order the SETUP page sends them.
    std::vector<std::string> TickedCommands() const;
    int OnSpinDelta(const Level& level, NMUPDOWN* change);
    void OnSliderReleased(const Level& level);
    void OnEditEnter(const Level& level);
    QLineEdit* Edit(int id) const;
    QSlider* Slider(int id) const;
    CUpDownCtrl* UpDown(int id) const;
    CPushButton* Button(int id) const;

    bool multiMode_;
    int* values_;
    PanelDataArray* monitors_;
};

// Record callback: reads OPTS and, while the sensor is on, its four levels into the dialog's values.
int ReceiveBrightnessSensorCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                    void* value);
