/*
 * Turns monitors of the tree into what the calibration page needs: names for messages, preset
 * paths, state lists, model codes and Display ID commands. The preset path ties these together,
 * since a monitor counts as in calibration mode while a file exists at that path. Nothing is
 * cached, so sorting looks at the disk on each call. The model lookup instead fills a
 * communication object that the caller owns.
 */
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"

#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

namespace {

constexpr int kIdsModelNotFound = 7125; // "Can not find the information of selected monitor for calibration."
constexpr std::size_t kNameNumberLength = 5;

constexpr char kDisplayIdPrefix[] = "TXDP1:\"";
constexpr char kDisplayIdSuffix[] = "\",2:\"\"";

} // namespace

std::string JoinMonitorNames(const PanelDataArray& monitors, std::string* out) {
    // Names run together without a separator: "[001]Left" and "[002]Right" give "[001][002]". A
    // name shorter than five characters is taken whole.
    out->clear();
    for (const PANEL_DATA* monitor : monitors) {
        if (monitor != nullptr)
            out->append(monitor->name.Str().substr(0, kNameNumberLength));
    }
    return *out;
}

void TellMonitorsError(int textId, const PanelDataArray& monitors, QWidget* owner) {
    if (monitors.empty())
        return;
    std::string names;
    ui::MessageRequest request;
    request.textId = textId;
    request.text = ui::FormatResString(textId, {JoinMonitorNames(monitors, &names)});
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = owner;
    ui::Prompt(request);
}

// Only model name and serial number enter the path, so two tree entries that agree in both share
// one preset file and thus one calibration state.
std::string CalibrationPresetPath(const PANEL_DATA& monitor) {
    const std::string name =
        CalibrationFileStem(monitor.modelName.Str(), monitor.serialNo.Str()) + CalibrationPresetSuffix();
    return platform::PathAppend(GetCalibrationDataFolderPath(), name);
}

bool ListMonitorsByCalibrationState(const PanelDataArray* monitors, PanelDataArray* modeOn, PanelDataArray* patternOn,
                                    PanelDataArray* modeOff) {
    // Emptied before the input is checked, so a false return leaves no old entries behind. An
    // output must therefore not be the input array, which would be emptied before it is read.
    for (PanelDataArray* out : {modeOn, patternOn, modeOff}) {
        if (out != nullptr)
            out->clear();
    }
    if (monitors == nullptr || monitors->empty())
        return false;
    for (PANEL_DATA* monitor : *monitors) {
        if (monitor == nullptr || monitor->kind != kPanelKindMonitor)
            continue;
        const std::string preset = CalibrationPresetPath(*monitor);
        if (!PresetFileExists(preset)) {
            if (modeOff != nullptr)
                modeOff->push_back(monitor);
            continue;
        }
        // A monitor whose pattern is on lands in both modeOn and patternOn, so the two lists
        // overlap.
        if (modeOn != nullptr)
            modeOn->push_back(monitor);
        if (patternOn != nullptr && IsPresetPatternOn(preset))
            patternOn->push_back(monitor);
    }
    // True tells that there was input, even when all of it was passed over and the lists stayed
    // empty.
    return true;
}

CModelCode MonitorModel(const PANEL_DATA& monitor) {
    return CModelCode(monitor.modelName.CStr(), monitor.optionFlags);
}

bool GetMonitorModelInfo(PanelDataArray* modelMonitors, CDisplayCommunication* communication,
                         CCalibrationSetting* settings, int* calibrationType) {
    if (modelMonitors == nullptr || modelMonitors->empty() || modelMonitors->front() == nullptr)
        return false;
    // Set before the lookup, so the communication object keeps these monitors even when the model
    // is not found. The whole array is handed over, but only its first monitor decides the model.
    communication->SetMonitor(modelMonitors);
    CDisplayModelList models;
    models.Load(settings->GetDisplayIniPath().c_str());
    CDisplayModelInfo entry;
    if (!models.Find(modelMonitors->front()->modelName.CStr(), &entry)) {
        ui::MessageBox(kIdsModelNotFound, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    // A CALIBTYPE other than 1 or 2 counts as not calibrated, as the transfer itself judges it.
    *calibrationType = entry.GetCalibType();
    // The entry is moved away here, so the calibration type has to be read from it first.
    communication->SetModel(std::move(entry));
    return true;
}

std::string DisplayIdText(const std::string& name) {
    const std::size_t bracket = name.find(']');
    if (bracket == std::string::npos)
        return {};
    // A quote would end the quoted text early; control characters never go on the wire.
    std::string text;
    for (const char c : name.substr(0, bracket + 1)) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
        // being dropped where char is signed.
        if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            text += c;
    }
    // The whole command, with its closing quotes, has to fit a record's command text.
    const std::size_t room =
        sizeof(ST_MONITOR_COMMAND::command) - 1 - (sizeof kDisplayIdPrefix - 1) - (sizeof kDisplayIdSuffix - 1);
    // The prefix takes 7 characters, the suffix 6 and the terminator 1, so the text gets the
    // buffer size less 14.
    if (text.size() > room)
        text.resize(room);
    return text;
}

// A name without "]" gives an empty text, and the command then equals kDisplayIdOffCommand.
std::string DisplayIdOnCommand(const std::string& name) {
    return kDisplayIdPrefix + DisplayIdText(name) + kDisplayIdSuffix;
}
