// CCalibrationColormunkiAlarm: tells the operator that the ColorMunki's rotary disk is in the wrong position and
// shows the position it must be turned to.
#pragma once

#include <QDialog>

class CCalibrationColormunkiAlarm : public QDialog {
public:
    static constexpr int kTemplateId = 334;
    static constexpr int kPictureId = 336; // the picture of the disk position
    static constexpr int kOkId = 1;
    static constexpr char kCaption[] = "Alarm";
    static constexpr char kText[] = "The position of rotary disk is wrong. \r\nPlease click [Execute] button again "
                                    "after you turn the rotary disk to the position D as below.";

    explicit CCalibrationColormunkiAlarm(QWidget* parent = nullptr);

    // Shows a new alarm modally, without owner, on the GUI thread whichever thread asks, and returns when the
    // operator closed it (the dialog's result; 0 when there is no user interface to show it on).
    static int ShowModal();
};
