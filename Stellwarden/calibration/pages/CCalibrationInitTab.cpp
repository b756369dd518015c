#include "Stellwarden/calibration/pages/CCalibrationInitTab.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CCalibratorDummy.h"
#include "Stellwarden/calibration/pages/CalibratorKinds.h"
#include "Stellwarden/calibration/pages/RunWorkerThread.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "outside/instruments/InstrumentReader.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <mutex>

namespace {

using Tab = CCalibrationInitTab;

constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, kNoControlId, "Select Sensor", 7, 7, 340, 36},
    {ControlKind::Label, kNoControlId, "Model Name of Sensor :", 16, 23, 90, 10},
    {ControlKind::Edit, Tab::kSensorNameId, "", 108, 21, 150, 13},
    {ControlKind::GroupBox, kNoControlId, "Format Sensor", 7, 50, 340, 250},
    {ControlKind::ReadOnlyText, Tab::kMessageId, "", 16, 64, 322, 72},
    {ControlKind::Label, Tab::kDiskPositionCIconId, "", 16, 144, 90, 90},
    {ControlKind::Label, Tab::kDiskPositionDIconId, "", 16, 144, 90, 90},
    {ControlKind::PushButton, Tab::kExecuteId, "Execute", 258, 278, 80, 16},
};
constexpr DialogTemplate kTemplate{"", 354, 306, kControls};

// Texts of the page.
constexpr int kIdsRestartAfterConnecting = 7105;
constexpr int kIdsInitialize = 7106;
constexpr int kIdsInitialized = 7108;
constexpr int kIdsInitializeFailed = 7110;
constexpr int kIdsExecute = 7129;
constexpr int kIdsUnconnected = 7134;
constexpr int kIdsKeptInitialized = 7135;
constexpr int kIdsInitializeAgain = 7706;
constexpr int kIdsReinitialized = 7707;
constexpr int kIdsDiskInitialize = 7900;
constexpr int kIdsDiskInitialized = 7901;
constexpr int kIdsDiskInitializeFailed = 7902;
constexpr int kIdsLookingForSensor = 62850;
constexpr int kIdsToolDidNotAnswer = 62851;
constexpr int kIdsInitializing = 62852;

// How often the page looks whether a choice still being made is done.
constexpr int kChoicePollMs = 50;

constexpr char kColormunkiName[] = "Colormunki";

// The light of an initialised instrument: on, blinking once a second.
constexpr int kLedOn = 1;
constexpr int kLedPeriod = 1000;

// The rotary disk seen from above, its pointer at the position (C or D).
QPixmap DiskPicture(QChar position, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disk(4, 4, size - 8, size - 8);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawEllipse(disk);
    const QPointF center = disk.center();
    // C points up, D to the right.
    const QPointF tip =
        position == QChar('C') ? QPointF(center.x(), disk.top() + 6) : QPointF(disk.right() - 6, center.y());
    painter.setPen(QPen(Qt::darkBlue, 4));
    painter.drawLine(center, tip);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size / 4);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(disk, Qt::AlignCenter, QString(position));
    return picture;
}

} // namespace

// The probe of the kinds, shared by the page and its chooser thread.
struct InstrumentChoice {
    std::mutex mutex;
    bool done = false;
    std::unique_ptr<CCalibrator> instrument; // null: no listed kind is present
    int matchedIndex = -1;
    bool toolAnswered = true;
};

CCalibrationInitTab::CCalibrationInitTab(QWidget* parent) : CBaseCalibration(IDD, parent) {
    g_pCalibrator = nullptr;
    BuildDialogControls(this, kTemplate);
    messageEdit_ = ui::FindControl<QPlainTextEdit>(this, kMessageId);
    sensorNameEdit_ = ui::FindControl<QLineEdit>(this, kSensorNameId);
    sensorNameEdit_->setReadOnly(true);
    execute_ = ui::FindControl<QPushButton>(this, kExecuteId);
    diskPositionC_ = ui::FindControl<QLabel>(this, kDiskPositionCIconId);
    diskPositionD_ = ui::FindControl<QLabel>(this, kDiskPositionDIconId);
    const int pictureSize = diskPositionC_->height();
    diskPositionC_->setPixmap(DiskPicture('C', pictureSize));
    diskPositionD_->setPixmap(DiskPicture('D', pictureSize));
    ShowDiskIcons(false, false);
    OnCommand(this, kExecuteId, [this] { OnExecute(); });
}

CCalibrationInitTab::~CCalibrationInitTab() {
    if (chooser_.joinable()) {
        // The program is ending while the kinds are still probed: nobody waits for the tool any more.
        bool done = false;
        {
            const std::lock_guard<std::mutex> lock(choice_->mutex);
            done = choice_->done;
        }
        if (!done)
            StopCalibratorQueries();
        chooser_.join();
    }
    if (initialisation_) {
        // The page goes while the instrument is initialised: a waiting call gives up at once, and a box the
        // instrument asks for meanwhile is still answered.
        stopRequest_.store(1);
        initialisation_->Join(true);
        initialisation_.reset();
    }
    // The light goes off also when the abandoned initialisation had opened the instrument.
    if (instrument_ && instrument_->IsAvailable() && instrument_->IsOpened())
        instrument_->SetLED(0, 0);
    if (g_pCalibrator == instrument_.get())
        g_pCalibrator = nullptr;
    instrument_.reset();
}

bool CCalibrationInitTab::OnInitDialog() {
    execute_->setText(ui::LoadResQString(kIdsExecute));
    if (StartChoice())
        return true;
    // The page never waits for the probe: it says that it is looking until the choice has been made.
    SetMessage(kIdsLookingForSensor);
    execute_->setEnabled(false);
    UpdateData();
    choiceTimer_ = new QTimer(this);
    choiceTimer_->setInterval(kChoicePollMs);
    QObject::connect(choiceTimer_, &QTimer::timeout, this, [this] {
        {
            const std::lock_guard<std::mutex> lock(choice_->mutex);
            if (!choice_->done)
                return;
        }
        choiceTimer_->stop();
        TakeChoice();
    });
    choiceTimer_->start();
    return true;
}

bool CCalibrationInitTab::StartChoice() {
    CCalibrationSetting settings;
    settings.Load();
    const int count = settings.GetInstrumentCount();
    // Only a kind the settings list is made: making one probes for its device.
    std::vector<std::pair<CalibratorKind, int>> listed;
    for (const CalibratorKind& kind : CurrentCalibratorKinds()) {
        int matched = -1;
        for (int i = 1; i <= count; ++i) {
            if (settings.GetInstrumentName(i) == kind.name)
                matched = i;
        }
        if (matched >= 0)
            listed.emplace_back(kind, matched);
    }
    choice_ = std::make_shared<InstrumentChoice>();
    if (listed.empty()) {
        // Nothing to probe: the dummy, at once.
        choice_->done = true;
        TakeChoice();
        return true;
    }
    chooser_ = std::thread([choice = choice_, listed = std::move(listed)] {
        std::unique_ptr<CCalibrator> chosen;
        int matchedIndex = -1;
        for (const auto& [kind, matched] : listed) {
            std::unique_ptr<CCalibrator> candidate = kind.make();
            if (candidate && candidate->IsAvailable()) {
                chosen = std::move(candidate);
                matchedIndex = matched;
                break;
            }
        }
        // Only a tool that was asked can have failed to answer.
        const bool answered = chosen || CalibratorToolAnswered();
        const std::lock_guard<std::mutex> lock(choice->mutex);
        choice->instrument = std::move(chosen);
        choice->matchedIndex = matchedIndex;
        choice->toolAnswered = answered;
        choice->done = true;
    });
    return false;
}

void CCalibrationInitTab::TakeChoice() {
    if (instrument_)
        return;
    if (chooser_.joinable())
        chooser_.join();
    instrument_ = std::move(choice_->instrument);
    matchedIndex_ = choice_->matchedIndex;
    if (!instrument_)
        instrument_ = std::make_unique<CCalibratorDummy>();
    g_pCalibrator = instrument_.get();
    ShowChosenInstrument(choice_->toolAnswered);
}

void CCalibrationInitTab::ShowChosenInstrument(bool toolAnswered) {
    if (instrument_->GetName() == CCalibratorDummy().GetName()) {
        SetMessage(toolAnswered ? kIdsRestartAfterConnecting : kIdsToolDidNotAnswer);
        execute_->setEnabled(false);
        sensorName_ = ui::LoadResString(kIdsUnconnected);
    } else {
        sensorName_ = instrument_->GetName();
        execute_->setEnabled(true);
        if (sensorName_ == kColormunkiName) {
            SetMessage(kIdsDiskInitialize);
            ShowDiskIcons(true, false);
        } else {
            SetMessage(kIdsInitialize);
        }
    }
    UpdateData();
}

void CCalibrationInitTab::OnExecute() {
    if (!instrument_ || initialisation_)
        return; // still looking for the sensor, or initialising it
    execute_->setEnabled(false);
    if (!instrument_->IsAvailable()) {
        SetMessage(kIdsRestartAfterConnecting);
        UpdateData();
        return;
    }
    bool again = false;
    if (instrument_->IsOpened()) {
        if (ui::MessageBox(kIdsInitializeAgain, ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2, this) !=
            ui::IDYES) {
            SetMessage(kIdsKeptInitialized);
            EndExecute();
            return;
        }
        again = true;
    }
    StartInitialisation(again);
}

void CCalibrationInitTab::StartInitialisation(bool again) {
    // Until the result is taken nobody measures with, or asks about, an instrument half initialised.
    g_pCalibrator = nullptr;
    SetMessage(kIdsInitializing);
    UpdateData();
    stopRequest_.store(0);
    CCalibrator* instrument = instrument_.get();
    const auto initialise = [this, instrument] {
        const instruments::ScopedReadingCancel stop(&stopRequest_);
        const bool opened = instrument->Open();
        if (opened)
            instrument->SetLED(kLedOn, kLedPeriod);
        return opened;
    };
    // The page outlives the worker: its destructor waits for it.
    const auto report = [this, again](bool opened) {
        QMetaObject::invokeMethod(
            this, [this, opened, again] { TakeInitialisation(opened, again); }, Qt::QueuedConnection);
    };
    auto worker = std::make_unique<RunWorkerThread>();
    if (!worker->Start([initialise, report] { report(initialise()); }, [report] { report(false); })) {
        // No thread to be had: the calls run here, as they must run somewhere.
        TakeInitialisation(initialise(), again);
        return;
    }
    initialisation_ = std::move(worker);
}

void CCalibrationInitTab::TakeInitialisation(bool opened, bool again) {
    if (initialisation_)
        initialisation_->Join(false);
    initialisation_.reset();
    g_pCalibrator = instrument_.get();
    const bool colormunki = instrument_->GetName() == kColormunkiName;
    if (!opened) {
        if (colormunki) {
            SetMessage(kIdsDiskInitializeFailed);
            ShowDiskIcons(true, false);
        } else {
            SetMessage(kIdsInitializeFailed);
        }
    } else {
        if (again)
            ui::MessageBox(kIdsReinitialized, ui::MB_OK | ui::MB_ICONINFORMATION, this);
        if (colormunki) {
            SetMessage(kIdsDiskInitialized);
            ShowDiskIcons(false, true);
        } else {
            SetMessage(kIdsInitialized);
        }
    }
    EndExecute();
}

void CCalibrationInitTab::EndExecute() {
    // Clicks made while the button was disabled are consumed here, not taken as another Execute.
    QCoreApplication::processEvents();
    execute_->setEnabled(true);
    UpdateData();
}

void CCalibrationInitTab::SetMessage(int textId) {
    message_ = ui::LoadResString(textId);
}

void CCalibrationInitTab::ShowDiskIcons(bool positionC, bool positionD) {
    diskPositionC_->setVisible(positionC);
    diskPositionD_->setVisible(positionD);
}

void CCalibrationInitTab::UpdateData() {
    // The texts end their lines with CR LF; the edit wants bare line feeds.
    messageEdit_->setPlainText(ui::ToQString(message_).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    sensorNameEdit_->setText(ui::ToQString(sensorName_));
}
