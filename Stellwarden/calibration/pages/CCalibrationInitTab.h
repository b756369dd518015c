// CCalibrationInitTab: the "Sensor setting" tab (template 7148). When it is created it chooses, once, the
// colorimeter the whole program measures with: the first kind that Calibration.ini lists and that is present,
// else the dummy. The listed kinds are probed on a thread of their own (asking an instrument tool may take
// seconds): the page never waits for them, it says that it is looking, and there is no current instrument until
// the choice is made. With no kind listed the dummy is chosen at once. It owns that instrument (g_pCalibrator)
// until it is destroyed, and its Execute button initialises it.
//
// Execute's instrument calls (the connection check of Open, the status light) run on a worker thread while the
// page answers and says that it is initialising; meanwhile Execute is disabled and there is no current instrument,
// so that nobody measures with or asks about an instrument half initialised. The page takes the result on its own
// thread. A page destroyed meanwhile makes a waiting check give up at once and waits for the worker.
#pragma once

#include "Stellwarden/calibration/pages/CBaseCalibration.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CCalibrator;
class RunWorkerThread;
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
    // Switches the instrument's light off and deletes it. The program destroys the page once its main window has
    // closed, so the light's call (bounded by the instrument's back end) keeps no window waiting.
    ~CCalibrationInitTab() override;

    // Handler of Execute: initialises (opens) the instrument; nothing while an initialisation runs.
    void OnExecute();

    // True once the instrument has been chosen.
    bool InstrumentChosen() const { return instrument_ != nullptr; }
    // True while Execute's instrument calls run.
    bool Initialising() const { return initialisation_ != nullptr; }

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
    // Runs Open and, when it succeeded, the light's setting on the worker; again: a re-initialisation.
    void StartInitialisation(bool again);
    // On the page's thread, once the worker's calls are over.
    void TakeInitialisation(bool opened, bool again);
    // Consumes the input queued while Execute was disabled, enables it and writes the page.
    void EndExecute();
    void SetMessage(int textId);
    void ShowDiskIcons(bool positionC, bool positionD);
    // Writes the members to the controls.
    void UpdateData();

    std::shared_ptr<InstrumentChoice> choice_;
    std::thread chooser_;
    QTimer* choiceTimer_ = nullptr;
    std::unique_ptr<CCalibrator> instrument_;
    std::unique_ptr<RunWorkerThread> initialisation_;
    // Set when the page goes while the worker's calls wait: they give up.
    std::atomic<int> stopRequest_{0};
    std::string message_;
    std::string sensorName_;
    int matchedIndex_ = -1;
    QPlainTextEdit* messageEdit_ = nullptr;
    QLineEdit* sensorNameEdit_ = nullptr;
    QPushButton* execute_ = nullptr;
    QLabel* diskPositionC_ = nullptr;
    QLabel* diskPositionD_ = nullptr;
};
