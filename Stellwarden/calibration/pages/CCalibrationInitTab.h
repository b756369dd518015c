// CCalibrationInitTab: the "Sensor setting" tab (template 7148). When it is created it chooses, once, the
// colorimeter the whole program measures with: the first kind that Calibration.ini lists and that is present,
// else the dummy. The listed kinds are probed on a thread of their own (asking an instrument tool may take
// seconds): the page never waits for them, it says that it is looking, and there is no current instrument until
// the choice is made. With no kind listed the dummy is chosen at once. It owns that instrument (g_pCalibrator)
// until it is destroyed, and its Execute button initialises it.
#pragma once

#include "Stellwarden/calibration/pages/CBaseCalibration.h"

#include <memory>
#include <string>
#include <thread>

class CCalibrator;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
struct InstrumentChoice;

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

    // True once the instrument has been chosen (g_pCalibrator set).
    bool InstrumentChosen() const { return instrument_ != nullptr; }

    // The page's texts as the controls show them.
    const std::string& MessageText() const { return message_; }
    const std::string& SensorName() const { return sensorName_; }

protected:
    bool OnInitDialog() override;

private:
    // Starts probing the listed kinds on the chooser thread; true when there was nothing to probe and the choice
    // has been taken.
    bool StartChoice();
    // Once the probe is done: makes the chosen kind (or the dummy) the current instrument and fills the page.
    void TakeChoice();
    void ShowChosenInstrument(bool toolAnswered);
    void SetMessage(int textId);
    void ShowDiskIcons(bool positionC, bool positionD);
    // Writes the members to the controls.
    void UpdateData();

    std::shared_ptr<InstrumentChoice> choice_;
    std::thread chooser_;
    QTimer* choiceTimer_ = nullptr;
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
