// CCalibrationInitTab: the "Sensor setting" tab (template 7148). When it is created it chooses, once, the
// colorimeter the whole program measures with: the first kind that Calibration.ini lists and that is present,
// else the dummy. It owns that instrument (g_pCalibrator) until it is destroyed, and its Execute button
// initialises it.
#pragma once

#include "Stellwarden/calibration/pages/CBaseCalibration.h"

#include <memory>
#include <string>

class CCalibrator;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CCalibrationInitTab : public CBaseCalibration {
public:
    static constexpr int IDD = 7148;
    // Controls of template 7148.
    static constexpr int kMessageId = 7536;
    static constexpr int kExecuteId = 7537;
    static constexpr int kSensorNameId = 7560;
    static constexpr int kDiskPositionCIconId = 1840; // beside texts 7900 and 7902
    static constexpr int kDiskPositionDIconId = 1839; // beside text 7901

    explicit CCalibrationInitTab(QWidget* parent = nullptr);
    // Switches the instrument's light off and deletes it.
    ~CCalibrationInitTab() override;

    // Handler of Execute: initialises (opens) the instrument.
    void OnExecute();

    // The page's texts as the controls show them.
    const std::string& MessageText() const { return message_; }
    const std::string& SensorName() const { return sensorName_; }

protected:
    bool OnInitDialog() override;

private:
    // Probes the kinds and makes the chosen one (or the dummy) the current instrument.
    void ChooseInstrument();
    void SetMessage(int textId);
    void ShowDiskIcons(bool positionC, bool positionD);
    // Writes the members to the controls.
    void UpdateData();

    std::unique_ptr<CCalibrator> instrument_;
    std::string message_;
    std::string sensorName_;
    int matchedIndex_ = -1;
    QPlainTextEdit* messageEdit_ = nullptr;
    QLineEdit* sensorNameEdit_ = nullptr;
    QPushButton* execute_ = nullptr;
    QLabel* diskPositionC_ = nullptr;
    QLabel* diskPositionD_ = nullptr;
};
