// The colour adjustment page's side of the internal pattern: monitors that generate their test patterns on their
// analogue PC input are switched there before a pattern, with the page's picture values copied onto that input,
// and put back when the pattern goes off. DCP.ini keeps what was changed, so that the way back survives a
// restart of the program and a failed restore can be tried again.
#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/DcpFile.h"
#include "Stellwarden/calibration/pages/DisplayPatternSwitch.h"
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <vector>

namespace {

constexpr int kIdsReceiving = 7826;        // "Receiving Adjust Color setting"
constexpr int kIdsSending = 7827;          // "Sending Adjust Color setting"
constexpr int kIdsPatternOn = 7710;        // "Display Pattern for Monitor%s is ON. ..."
constexpr int kIdsPatternOnAtClose = 7711; // "... Will you close the tool without changing the setting to OFF?"
constexpr int kIdsPatternNotRecorded = 62303; // "The display pattern of Monitor%s could not be recorded, ..."
constexpr int kIdsPatternOffNotRecorded = 62306; // "DCP.ini ... could not record that the display pattern of ..."
constexpr std::size_t kNameNumberLength = 5;

constexpr int kColorModeVivid = 2;
constexpr int kColorModeSrgb = 3;
constexpr int kGammaUser = 4;
constexpr int kWhiteBalanceUser = 99;
constexpr int kSwitched = 1;
constexpr int kNotSwitched = 0;
// What TellAboutSwitchedMonitors gives when it told nothing.
constexpr int kNoneSwitched = -1;

// The settings DCP.ini saves for the way back, in the order they are cleared.
constexpr const char* kSavedSections[] = {kDcpInput, kDcpColorMode, kDcpGamma, kDcpPreset,
                                          kDcpRed,   kDcpGreen,     kDcpBlue};

void AppendContrast(std::vector<ST_MONITOR_COMMAND>* records, int red, int green, int blue) {
    records->push_back(CalibrationSetRecord(SettingText("CRTR", red)));
    records->push_back(CalibrationSetRecord(SettingText("CRTG", green)));
    records->push_back(CalibrationSetRecord(SettingText("CRTB", blue)));
}

std::vector<ST_MONITOR_COMMAND> ContrastReads(int* red, int* green, int* blue) {
    return {CalibrationNumberRecord("CRTR????", red), CalibrationNumberRecord("CRTG????", green),
            CalibrationNumberRecord("CRTB????", blue)};
}

// DCP.ini no longer holds the monitor's saved values and its mark. The input goes first, so that a record cleared
// half-way sends nothing at a later OFF; the mark goes last, so that it never says more than was cleared. False
// at the first value that could not be written.
bool ClearDcpRecord(int number) {
    for (const char* section : kSavedSections) {
        if (!WriteDcpValue(section, number, kDcpNothingSaved))
            return false;
    }
    return WriteDcpValue(kDcpSwitched, number, kNotSwitched);
}

// What the page and the main window go by: DCP.ini marks the monitor switched.
bool CountsAsSwitched(int number) {
    return ReadDcpValue(kDcpSwitched, number, kNotSwitched) == kSwitched;
}

} // namespace

void CAdjustColorDlg::SetDisplayPatternSwitch(std::unique_ptr<DisplayPatternSwitch> patternSwitch) {
    patternSwitch_ = std::move(patternSwitch);
}

// ---- Switching ----

bool CAdjustColorDlg::PrepareDisplayPattern() {
    if (patternSwitch_)
        return patternSwitch_->PrepareDisplayPattern(*this);
    PanelDataArray selected;
    if (tree_->GetSelectedMonitors(&selected) == 0)
        return false;
    for (PANEL_DATA* monitor : selected) {
        // Monitors switched before stay switched and recorded; this one is not recorded.
        if (!SwitchToPatternInput(monitor))
            return false;
    }
    return true;
}

bool CAdjustColorDlg::SwitchToPatternInput(PANEL_DATA* monitor) {
    const CModelCode model = MonitorModel(*monitor);
    const int number = monitor->number;
    if (ReadDcpValue(kDcpSwitched, number, kNotSwitched) == kSwitched)
        return true;
    if (!model.IsFamily7Model6()) {
        if (WriteDcpValue(kDcpSwitched, number, kSwitched))
            return true;
        TellPatternNotRecorded(*monitor);
        return false;
    }
    PanelDataArray one{monitor};
    ADJUST_COLOR_VALUES own = values_;
    if (!PictureValuesOf(&one, &own))
        return false;
    int input = kUnreadInput;
    if (!SwitchToInternalPattern(&input, &one, monitor, &model, nullptr))
        return false;
    // DCP.ini is the only way back to the monitor's input: what it cannot record is undone at once. The copy
    // records the pattern input's own values before it changes them.
    if (!WriteDcpValue(kDcpInput, number, input) || !WriteDcpValue(kDcpSwitched, number, kSwitched) ||
        (input != kDisplayPatternInput && !CopyOntoPatternInput(&one, number, own))) {
        SendPatternEnd(input, &one, monitor, &model, nullptr);
        const bool cleared = ClearDcpRecord(number);
        TellPatternNotRecorded(*monitor);
        if (!cleared && CountsAsSwitched(number))
            TellPatternOffNotRecorded({monitor});
        return false;
    }
    return true;
}

void CAdjustColorDlg::TellPatternOffNotRecorded(const PanelDataArray& monitors) {
    TellMonitorsError(kIdsPatternOffNotRecorded, monitors, this);
}

void CAdjustColorDlg::TellPatternNotRecorded(const PANEL_DATA& monitor) {
    ui::MessageRequest request;
    request.textId = kIdsPatternNotRecorded;
    request.text = ui::FormatResString(kIdsPatternNotRecorded, {monitor.name.Str().substr(0, kNameNumberLength)});
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = this;
    ui::Prompt(request);
}

bool CAdjustColorDlg::PictureValuesOf(PanelDataArray* monitors, ADJUST_COLOR_VALUES* values) {
    // In single mode the page's values are those of the one selected monitor; in multi mode they may belong to
    // another monitor, and a failed read left none, so each monitor's own are read while it is still on its own
    // input.
    if (!multiMode_ && HoldsPictureValues(*values))
        return true;
    std::vector<ST_MONITOR_COMMAND> reads{CalibrationNumberRecord("BMOD????", &values->BMOD),
                                          CalibrationNumberRecord("GAMM????", &values->GAMM),
                                          CalibrationNumberRecord("CTMP????", &values->CTMP)};
    const std::vector<ST_MONITOR_COMMAND> contrast = ContrastReads(&values->CRTR, &values->CRTG, &values->CRTB);
    reads.insert(reads.end(), contrast.begin(), contrast.end());
    return RunRecords(&reads, monitors, kIdsReceiving);
}

bool CAdjustColorDlg::CopyOntoPatternInput(PanelDataArray* monitors, int number, const ADJUST_COLOR_VALUES& values) {
    int preset = kDcpNothingSaved;
    int gamma = kDcpNothingSaved;
    int mode = kDcpNothingSaved;
    std::vector<ST_MONITOR_COMMAND> reads{CalibrationNumberRecord("CTMP????", &preset),
                                          CalibrationNumberRecord("GAMM????", &gamma),
                                          CalibrationNumberRecord("BMOD????", &mode)};
    bool saved = RunRecords(&reads, monitors, kIdsReceiving);
    if (!WriteDcpValue(kDcpPreset, number, preset) || !WriteDcpValue(kDcpGamma, number, gamma) ||
        !WriteDcpValue(kDcpColorMode, number, mode))
        return false;
    if (saved && mode != kColorModeSrgb && preset == kWhiteBalanceUser) {
        int gains[3] = {kDcpNothingSaved, kDcpNothingSaved, kDcpNothingSaved};
        std::vector<ST_MONITOR_COMMAND> contrast = ContrastReads(&gains[0], &gains[1], &gains[2]);
        saved = RunRecords(&contrast, monitors, kIdsReceiving);
        if (!WriteDcpValue(kDcpRed, number, gains[0]) || !WriteDcpValue(kDcpGreen, number, gains[1]) ||
            !WriteDcpValue(kDcpBlue, number, gains[2]))
            return false;
    }
    // What could not be read could not be put back: the pattern input then keeps its own values.
    if (!saved)
        return true;
    std::vector<ST_MONITOR_COMMAND> records{CalibrationSetRecord(SettingText("BMOD", values.BMOD))};
    if (values.BMOD != kColorModeVivid && values.BMOD != kColorModeSrgb)
        records.push_back(CalibrationSetRecord(SettingText("GAMM", values.GAMM)));
    if (values.BMOD != kColorModeSrgb && (values.BMOD == kColorModeVivid || values.GAMM != kGammaUser)) {
        records.push_back(CalibrationSetRecord(SettingText("CTMP", values.CTMP)));
        if (values.CTMP == kWhiteBalanceUser)
            AppendContrast(&records, values.CRTR, values.CRTG, values.CRTB);
    }
    RunRecords(&records, monitors, kIdsSending);
    return true;
}

// ---- The way back ----

void CAdjustColorDlg::RestoreDisplayPatternMonitors() {
    if (patternSwitch_)
        return patternSwitch_->RestoreDisplayPatternMonitors(*this);
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    PanelDataArray unrecorded;
    for (PANEL_DATA* monitor : selected) {
        PanelDataArray one{monitor};
        const std::string presetPath = CalibrationPresetPath(*monitor);
        // This and the remaining monitors stay marked switched.
        if (!ClosePresetPattern(&one, monitor, &presetPath, nullptr))
            break;
        if (!RestorePreviousInput(&one, monitor) && CountsAsSwitched(monitor->number))
            unrecorded.push_back(monitor);
    }
    TellPatternOffNotRecorded(unrecorded);
}

bool CAdjustColorDlg::RestorePreviousInput(PanelDataArray* monitors, PANEL_DATA* monitor) {
    const int number = monitor->number;
    // An input that cannot be sent counts as not saved: the monitor is no longer held, so that OFF completes.
    const int input = ReadDcpSetting(kDcpInput, number);
    if (input < 0 || input == kDisplayPatternInput || !MonitorModel(*monitor).IsFamily7Model6())
        return WriteDcpValue(kDcpSwitched, number, kNotSwitched);
    // The saved values belong to the pattern input and go out on the input the monitor shows: a monitor no longer
    // on it (an earlier way back that DCP.ini could not record) would have its own input overwritten, so it gets
    // none of them and the record goes.
    int shown = kUnreadInput;
    std::vector<ST_MONITOR_COMMAND> where{CalibrationNumberRecord("INPS????", &shown)};
    if (!RunRecords(&where, monitors, kIdsReceiving))
        return true;
    if (shown != kDisplayPatternInput)
        return ClearDcpRecord(number);
    // The gains adjusted on the pattern input go to the monitor's own input: the page's in single mode, each
    // monitor's own in multi mode.
    RGB_CONTRAST gains = Contrast();
    if (multiMode_ || !HoldsPictureValues(values_)) {
        std::vector<ST_MONITOR_COMMAND> reads = ContrastReads(&gains.red, &gains.green, &gains.blue);
        if (!RunRecords(&reads, monitors, kIdsReceiving))
            return true;
    }
    const auto saved = [number](const char* section) { return ReadDcpSetting(section, number); };
    const int mode = saved(kDcpColorMode);
    const int gamma = saved(kDcpGamma);
    const int preset = saved(kDcpPreset);
    const int red = saved(kDcpRed);
    const int green = saved(kDcpGreen);
    const int blue = saved(kDcpBlue);
    std::vector<ST_MONITOR_COMMAND> records;
    if (mode >= 0)
        records.push_back(CalibrationSetRecord(SettingText("BMOD", mode)));
    if (gamma >= 0 && mode == 0)
        records.push_back(CalibrationSetRecord(SettingText("GAMM", gamma)));
    if (preset >= 0 && mode != kColorModeSrgb && (mode == kColorModeVivid || gamma != kGammaUser)) {
        records.push_back(CalibrationSetRecord(SettingText("CTMP", preset)));
        if (red >= 0 && green >= 0 && blue >= 0)
            AppendContrast(&records, red, green, blue);
    }
    records.push_back(CalibrationSetRecord(SettingText("INPS", input)));
    AppendContrast(&records, gains.red, gains.green, gains.blue);
    // A failed batch keeps the monitor marked switched with its saved values, so that a later OFF tries again.
    if (!RunRecords(&records, monitors, kIdsSending))
        return true;
    return ClearDcpRecord(number);
}

bool CAdjustColorDlg::ClosePresetPattern(PanelDataArray* monitors, PANEL_DATA* monitor, const std::string* presetPath,
                                         const bool* allowCancel) {
    int input = kUnreadInput;
    if (presetPath != nullptr && TreePathExists(*presetPath))
        input = ReadPresetPatternInput(*presetPath);
    const CModelCode model = MonitorModel(*monitor);
    if (!model.IsFamily7Model6())
        return true;
    return SendPatternEnd(input, monitors, monitor, &model, allowCancel);
}

bool CAdjustColorDlg::SendPatternEnd(int input, PanelDataArray* monitors, PANEL_DATA* /*monitor*/,
                                     const CModelCode* /*model*/, const bool* allowCancel) {
    std::vector<ST_MONITOR_COMMAND> records{CalibrationSetRecord("WBED0000")};
    if (input != kUnreadInput && input != kDisplayPatternInput)
        records.push_back(CalibrationSetRecord(SettingText("INPS", input)));
    return RunCalibrationBatch(records, monitors, allowCancel);
}

// ---- Questions of the main window ----

PanelDataArray CAdjustColorDlg::SwitchedTreeMonitors() const {
    PanelDataArray items;
    tree_->GetAllItems(&items);
    PanelDataArray switched;
    ListMonitorsSwitchedByAdjustColor(&items, nullptr, &switched, nullptr);
    return switched;
}

int CAdjustColorDlg::TellAboutSwitchedMonitors(int textId, unsigned type) {
    std::string names;
    if (JoinMonitorNames(SwitchedTreeMonitors(), &names).empty())
        return kNoneSwitched;
    ui::MessageRequest request;
    request.textId = textId;
    request.text = ui::FormatResString(textId, {names});
    request.type = type;
    request.owner = this;
    return ui::Prompt(request);
}

bool CAdjustColorDlg::WarnIfDisplayPatternOn() {
    return TellAboutSwitchedMonitors(kIdsPatternOn, ui::MB_OK | ui::MB_ICONERROR) != kNoneSwitched;
}

bool CAdjustColorDlg::ConfirmClose() {
    const int answer =
        TellAboutSwitchedMonitors(kIdsPatternOnAtClose, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    return answer == kNoneSwitched || answer == ui::IDYES;
}
