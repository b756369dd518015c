// The calibration page's "Calibration Mode" and "Display Pattern" switches and the pattern-off sends the runs use.
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/DisplayPatternState.h"
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "Stellwarden/calibration/pages/OwnPatternCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QComboBox>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIdsModeOnForSome = 7701;       // "Calibration mode for Monitor%s has been already ON.\n..."
constexpr int kIdsModeAlreadyOn = 7702;       // "Calibration mode for Monitor%s has been already ON."
constexpr int kIdsModeNotOn = 7704;           // "Calibration mode for Monitor%s is NOT ON. ..."
constexpr int kIdsOperationMode2 = 7708;      // "It is necessary to set "OPERATION MODE" on the monitor%s ..."
constexpr int kIdsPresetNotSaved = 61770;     // "The preset file of Monitor%s could not be saved, ..."
constexpr int kIdsPatternNotRecorded = 62303; // "The display pattern of Monitor%s could not be recorded, ..."
constexpr int kIdsPresetNotDeleted = 62321;   // "The preset file of Monitor%s could not be deleted, so ..."
constexpr std::size_t kNameNumberLength = 5;

// The mode switches run with Cancel disabled, the pattern switches with Cancel allowed.
constexpr bool kNoCancel = false;
constexpr bool kCancelAllowed = true;

// The model code ("MDEL") of monitors that have an operation mode.
constexpr int kModelWithOperationMode = 2;
constexpr int kPowerStandby = 0;
// The "BOMD" calibration mode sets.
constexpr int kBackLightModeOn = 1;

constexpr char kPatternOffCommand[] = "PATC999999";
constexpr char kGreyPatternCommand[] = "PATC151515";
constexpr int kGreyPatternCode = 151515;
constexpr char kWhiteBalanceEndCommand[] = "WBED0000";
constexpr char kFactoryOn[] = "FACT0001";
constexpr char kFactoryOff[] = "FACT0104";

using Records = std::vector<ST_MONITOR_COMMAND>;

int ShowNamed(int textId, std::initializer_list<ui::FormatArg> names, unsigned type, QWidget* owner) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = ui::FormatResString(textId, names);
    request.type = type;
    request.owner = owner;
    return ui::Prompt(request);
}

std::string NameNumber(const PANEL_DATA& monitor) {
    return monitor.name.Str().substr(0, kNameNumberLength);
}

std::string ScheduleCommand(int number, const std::string& entry) {
    char code[8];
    std::snprintf(code, sizeof code, "SC%02d", number);
    return code + entry;
}

// Whether a stored or read value is to be restored: read, and not already the switched-off 0.
bool Restorable(int value) {
    return value != kPresetNotRead && value != 0;
}

// What calibration mode ON reads of one monitor besides its preset values.
struct ModeReads {
    ST_MONITOR_PRESET preset;
    int enlarge = kPresetNotRead;
    int multiWindow = kPresetNotRead;
    int operationMode = kPresetNotRead;
};

// Takes the schedule replies that are whole entries; others are left out of the file and of the switch-off.
void TakeScheduleReplies(const std::array<std::array<char, kCalibrationReplySize>, kPresetScheduleCount>& replies,
                         const PANEL_DATA& monitor, ST_MONITOR_PRESET* preset) {
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        const char* reply = replies[i].data();
        if (reply[0] == '\0')
            continue;
        if (ReplyFillsBuffer(reply, kCalibrationReplySize) || !IsValidScheduleReply(reply)) {
            qWarning("Monitor %s: schedule entry %d replied \"%.40s\", which is no schedule entry; it is left as it is",
                     NameNumber(monitor).c_str(), i + 1, reply);
            continue;
        }
        preset->schedules[i] = reply;
    }
}

// Every value calibration mode changes, read before anything of them is changed; a monitor in standby is
// switched on to answer. False when a batch failed.
bool ReadModeValues(PanelDataArray* one, PANEL_DATA& monitor, ModeReads* reads) {
    ST_MONITOR_PRESET& preset = reads->preset;
    Records power{CalibrationNumberRecord("POWR????", &preset.power)};
    if (!RunCalibrationBatch(power, one, &kNoCancel))
        return false;
    if (preset.power == kPowerStandby && !RunCalibrationSetting("POWR0001", one, &kNoCancel))
        return false;
    std::array<std::array<char, kCalibrationReplySize>, kPresetScheduleCount> schedules{};
    Records first{CalibrationNumberRecord("INPS????", &preset.input), CalibrationNumberRecord("ENLG????", &reads->enlarge),
                  CalibrationNumberRecord("MWIN????", &reads->multiWindow)};
    if (monitor.modelCode == kModelWithOperationMode)
        first.push_back(CalibrationNumberRecord("FNCM????", &reads->operationMode));
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        char query[16];
        std::snprintf(query, sizeof query, "SC%02d????", i + 1);
        first.push_back(CalibrationTextRecord(query, schedules[i].data(), kCalibrationReplySize));
    }
    first.push_back(CalibrationNumberRecord("OFLD????", &preset.ofld));
    first.push_back(CalibrationNumberRecord("PWOD????", &preset.pwod));
    first.push_back(CalibrationNumberRecord("DPOT????", &preset.dpot));
    if (!RunCalibrationBatch(first, one, &kNoCancel))
        return false;
    TakeScheduleReplies(schedules, monitor, &preset);

    Records second{CalibrationNumberRecord("PMNG????", &preset.powerMgmt),
                   CalibrationNumberRecord("BOMD????", &preset.bomd), CalibrationNumberRecord("ATBF????", &preset.atbf),
                   CalibrationNumberRecord("AADJ????", &preset.aadj)};
    if (reads->enlarge == 0 && reads->multiWindow == 0)
        second.push_back(CalibrationNumberRecord("AINC????", &preset.ainc));
    second.push_back(CalibrationNumberRecord("PMAV????", &preset.pmav));
    return RunCalibrationBatch(second, one, &kNoCancel);
}

// The records that switch off what calibration mode holds still.
Records SwitchOffRecords(const ModeReads& reads, bool setOperationMode) {
    const ST_MONITOR_PRESET& preset = reads.preset;
    Records records{
        CalibrationSetRecord(preset.input != kPresetNotRead ? SettingText("INPS", preset.input) : "INPS0002"),
        CalibrationSetRecord("PMNG0000"), CalibrationSetRecord("BOMD0001"), CalibrationSetRecord("ATBF0000"),
        CalibrationSetRecord("AADJ0000")};
    if (reads.enlarge == 0 && reads.multiWindow == 0)
        records.push_back(CalibrationSetRecord("AINC0000"));
    if (setOperationMode)
        records.push_back(CalibrationSetRecord("FNCM0001"));
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        const std::string& entry = preset.schedules[i];
        if (!entry.empty() && entry[0] == '1')
            records.push_back(CalibrationSetRecord(ScheduleCommand(i + 1, "0" + entry.substr(1))));
    }
    records.push_back(CalibrationSetRecord("OFLD0000"));
    records.push_back(CalibrationSetRecord("PWOD0000"));
    if (Restorable(preset.dpot))
        records.push_back(CalibrationSetRecord("DPOT0000"));
    records.push_back(CalibrationSetRecord("PMAV0000"));
    return records;
}

// The records that give back what the preset file holds. The backlight mode goes back to any value but the 1 the
// mode set; a monitor that was in standby goes back to it last.
Records RestoreRecords(const ST_MONITOR_PRESET& preset) {
    Records records;
    const auto add = [&](const char* code, int value) {
        if (Restorable(value) && FitsFourDigits(value))
            records.push_back(CalibrationSetRecord(SettingText(code, value)));
    };
    add("PMNG", preset.powerMgmt);
    if (preset.bomd != kBackLightModeOn && preset.bomd != kPresetNotRead && FitsFourDigits(preset.bomd))
        records.push_back(CalibrationSetRecord(SettingText("BOMD", preset.bomd)));
    add("ATBF", preset.atbf);
    add("AADJ", preset.aadj);
    add("AINC", preset.ainc);
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        const std::string& entry = preset.schedules[i];
        if (!entry.empty() && entry[0] == '1')
            records.push_back(CalibrationSetRecord(ScheduleCommand(i + 1, entry)));
    }
    add("OFLD", preset.ofld);
    add("PWOD", preset.pwod);
    add("DPOT", preset.dpot);
    add("PMAV", preset.pmav);
    if (preset.power == kPowerStandby)
        records.push_back(CalibrationSetRecord(SettingText("POWR", kPowerStandby)));
    return records;
}

} // namespace

// ---- Calibration mode ----

void CCalibrationDlg::OnCalibrationModeOn() {
    PanelDataArray selected;
    if (tree_->GetSelectedMonitors(&selected) < 1)
        return;
    PanelDataArray on;
    PanelDataArray off;
    ListMonitorsByCalibrationState(&selected, &on, nullptr, &off);
    std::string onNames;
    std::string offNames;
    JoinMonitorNames(on, &onNames);
    JoinMonitorNames(off, &offNames);
    if (!on.empty() && off.empty()) {
        ShowNamed(kIdsModeAlreadyOn, {onNames}, ui::MB_OK | ui::MB_ICONINFORMATION, this);
        return;
    }
    if (!on.empty())
        ShowNamed(kIdsModeOnForSome, {onNames, offNames}, ui::MB_OK | ui::MB_ICONINFORMATION, this);
    SetCalibrationModeOn(off);
}

bool CCalibrationDlg::SetCalibrationModeOn(const PanelDataArray& monitors) {
    const std::string date = FormatCalibrationTime(CalibrationTimeNow());
    for (PANEL_DATA* monitor : monitors) {
        if (monitor == nullptr)
            continue;
        PanelDataArray one{monitor};
        ModeReads reads;
        if (!ReadModeValues(&one, *monitor, &reads))
            return false;
        bool setOperationMode = false;
        if (reads.operationMode == 0) {
            if (ShowNamed(kIdsOperationMode2, {NameNumber(*monitor)}, ui::MB_YESNO | ui::MB_ICONWARNING, this) !=
                ui::IDYES) {
                // No changes nothing: a monitor switched on to be read goes back to standby.
                if (reads.preset.power == kPowerStandby)
                    RunCalibrationSetting(SettingText("POWR", kPowerStandby), &one, &kNoCancel);
                continue;
            }
            setOperationMode = true;
        }
        // The file is written before anything is switched off, so that OFF can always give the values back.
        const std::string path = CalibrationPresetPath(*monitor);
        platform::CreateDirectoryTree(GetCalibrationDataFolderPath());
        if (!PresetFileExists(path) &&
            !CreatePresetFile(path, monitor->modelName.Str(), monitor->serialNo.Str(), date, reads.preset)) {
            ShowNamed(kIdsPresetNotSaved, {NameNumber(*monitor)}, ui::MB_OK | ui::MB_ICONERROR, this);
            return false;
        }
        Records records = SwitchOffRecords(reads, setOperationMode);
        if (!RunCalibrationBatch(records, &one, &kNoCancel))
            return false;
    }
    return true;
}

void CCalibrationDlg::OnCalibrationModeOff() {
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    SetCalibrationModeOff(selected);
}

bool CCalibrationDlg::SetCalibrationModeOff(const PanelDataArray& monitors) {
    if (monitors.empty())
        return false;
    // A run that did not put its monitor back is undone first: its record holds what the monitor had before it. A
    // monitor in a live run of another program is left to that run.
    PanelDataArray inRun;
    // The monitors whose pattern the restoration ended without the preset file recording it: OFF ends it again
    // below and tells once what is still not recorded.
    PanelDataArray endedByRestore;
    bool allOff = RestoreUnfinishedRuns(monitors, this, &inRun, &endedByRestore);
    if (!inRun.empty()) {
        std::string names;
        JoinMonitorNames(inRun, &names);
        ShowNamed(kIdsLeftInRun, {names}, ui::MB_OK | ui::MB_ICONWARNING, this);
    }
    PanelDataArray patternOffUnrecorded;
    PanelDataArray stillOn;
    for (PANEL_DATA* monitor : monitors) {
        if (monitor == nullptr || std::find(inRun.begin(), inRun.end(), monitor) != inRun.end())
            continue;
        PanelDataArray one{monitor};
        const std::string path = CalibrationPresetPath(*monitor);
        const bool patternOn = PresetFileExists(path) && IsPresetPatternOn(path);
        const bool patternEnded = EndDisplayPattern(true, &one, monitor, &path, &kNoCancel) && patternOn;
        // A pattern end the file cannot record is recorded by the file's deletion below, or told.
        if (patternEnded)
            ClearPresetPattern(path);
        if (!PresetFileExists(path))
            continue;
        Records records = RestoreRecords(ReadPresetFile(path));
        // The file is the only record of what to give back: it goes only once that was sent. A failed batch is told
        // by its own box, a file that stays after it was sent here.
        if (!records.empty() && !RunCalibrationBatch(records, &one, &kNoCancel)) {
            allOff = false;
        } else if (!DeletePresetFile(path)) {
            allOff = false;
            stillOn.push_back(monitor);
        }
        const bool ended =
            patternEnded || std::find(endedByRestore.begin(), endedByRestore.end(), monitor) != endedByRestore.end();
        if (ended && PresetFileExists(path) && IsPresetPatternOn(path))
            patternOffUnrecorded.push_back(monitor);
    }
    TellMonitorsError(kIdsPresetNotDeleted, stillOn, this);
    TellPatternOffNotRecorded(patternOffUnrecorded, this);
    return allOff;
}

void CCalibrationDlg::RestoreUnfinishedRunsOfSelection() {
    // The batches of a restoration let the tree report selections of their own.
    if (restoringRuns_)
        return;
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    restoringRuns_ = true;
    RestoreUnfinishedRuns(selected, this);
    restoringRuns_ = false;
}

// ---- Display pattern ----

void CCalibrationDlg::OnDisplayPatternOn() {
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    for (PANEL_DATA* monitor : selected) {
        const std::string path = CalibrationPresetPath(*monitor);
        if (!PresetFileExists(path)) {
            ShowNamed(kIdsModeNotOn, {NameNumber(*monitor)}, ui::MB_OK | ui::MB_ICONWARNING, this);
            continue;
        }
        PanelDataArray one{monitor};
        const CModelCode model = MonitorModel(*monitor);
        int input = kPresetNotRead;
        const bool started = model.IsFamily7Model6()
                                 ? SwitchToInternalPattern(&input, &one, monitor, &model, &kCancelAllowed)
                                 : StartDisplayPattern(&input, &one, monitor, &model, &kCancelAllowed);
        if (!started)
            break;
        if (!MarkPresetPatternOn(path, input)) {
            // Unrecorded, the pattern would outlive every way back: it ends at once, on the input a first ON
            // stored when there is one, and the switch goes no further.
            const int stored = ReadPresetPatternInput(path);
            const int back = stored != kPresetNotRead ? stored : input;
            if (model.IsFamily7Model6())
                SendWhiteBalanceEnd(back, &one, monitor, &model, &kNoCancel);
            else
                SendPatternOff(back, &one, monitor, &kNoCancel);
            ShowNamed(kIdsPatternNotRecorded, {NameNumber(*monitor)}, ui::MB_OK | ui::MB_ICONERROR, this);
            break;
        }
    }
    // The pattern may have changed the backlight: a chosen level goes out again.
    OnBrightnessChange();
}

void CCalibrationDlg::OnDisplayPatternOff() {
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    PanelDataArray unrecorded;
    for (PANEL_DATA* monitor : selected) {
        PanelDataArray one{monitor};
        const std::string path = CalibrationPresetPath(*monitor);
        if (!EndDisplayPattern(false, &one, monitor, &path, &kCancelAllowed))
            break;
        // A file that still says the pattern is on keeps its input, so that a later OFF ends it the same way.
        if (PresetFileExists(path) && !ClearPresetPattern(path) && IsPresetPatternOn(path))
            unrecorded.push_back(monitor);
    }
    TellPatternOffNotRecorded(unrecorded, this);
}

bool CCalibrationDlg::StartDisplayPattern(int* input, PanelDataArray* monitors, PANEL_DATA* /*monitor*/,
                                          const CModelCode* model, const bool* allowCancel) {
    if (input != nullptr)
        *input = kPresetNotRead;
    if (!RunCalibrationSetting(kPatternOffCommand, monitors, allowCancel))
        return false;
    const bool factoryMode = model == nullptr || !model->IsFamily7Model6OrLater();
    Records records;
    if (factoryMode)
        records.push_back(CalibrationSetRecord(kFactoryOn));
    // A model without colour patterns shows the same white with its white-level pattern.
    records.push_back(CalibrationSetRecord(model ? *OwnPatternCommand(*model, kGreyPatternCode) : kGreyPatternCommand));
    if (factoryMode)
        records.push_back(CalibrationSetRecord(kFactoryOff));
    return RunCalibrationBatch(records, monitors, allowCancel);
}

bool CCalibrationDlg::EndDisplayPattern(bool onlyWhenOn, PanelDataArray* monitors, PANEL_DATA* monitor,
                                        const std::string* presetPath, const bool* allowCancel) {
    if (monitor == nullptr)
        return false;
    int input = kPresetNotRead;
    if (presetPath != nullptr && PresetFileExists(*presetPath)) {
        if (onlyWhenOn && !IsPresetPatternOn(*presetPath))
            return true;
        input = ReadPresetPatternInput(*presetPath);
    }
    const CModelCode model = MonitorModel(*monitor);
    if (model.IsFamily7Model6())
        return SendWhiteBalanceEnd(input, monitors, monitor, &model, allowCancel);
    return SendPatternOff(input, monitors, monitor, allowCancel);
}

bool CCalibrationDlg::SendPatternOff(int input, PanelDataArray* monitors, PANEL_DATA* monitor,
                                     const bool* allowCancel) {
    Records records{CalibrationSetRecord(monitor ? *OwnPatternCommand(MonitorModel(*monitor), kPatternOffCode)
                                                 : std::string(kPatternOffCommand))};
    if (IsInputToReturnTo(input))
        records.push_back(CalibrationSetRecord(SettingText("INPS", input)));
    brightnessLevel_ = brightness_->currentIndex() - 1;
    return RunCalibrationBatch(records, monitors, allowCancel);
}

bool CCalibrationDlg::SendWhiteBalanceEnd(int input, PanelDataArray* monitors, PANEL_DATA* /*monitor*/,
                                          const CModelCode* /*model*/, const bool* allowCancel) {
    Records records{CalibrationSetRecord(kWhiteBalanceEndCommand)};
    if (IsInputToReturnTo(input))
        records.push_back(CalibrationSetRecord(SettingText("INPS", input)));
    brightnessLevel_ = brightness_->currentIndex() - 1;
    if (brightnessLevel_ >= 0)
        records.push_back(CalibrationSetRecord(SettingText("VLMP", brightnessLevel_)));
    return RunCalibrationBatch(records, monitors, allowCancel);
}
