/*
 * Reads Calibration.ini in the program's folder into members that plain getters return. The
 * constructor fixes the paths and Load fills in the rest, so the numeric getters give 0 until a
 * Load has run. GetDisplayIniPath and GetInstrumentName run Load themselves and therefore follow
 * later edits of the INI, refreshing every other loaded value as they do so.
 */
#include "Stellwarden/registry/CCalibrationSetting.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/strings.h"

#include <algorithm>
#include <new>

namespace {

// String ids of the file, its sections, keys and defaults.
constexpr int kIdsScriptFolder = 314;   // "\CalibrationScript"
constexpr int kIdsIniName = 316;        // "Calibration.ini"
constexpr int kIdsAppSection = 317;     // "AppSection"
constexpr int kIdsDisplayIniKey = 318;  // "DISPLAYINI"
constexpr int kIdsDisplayIniName = 319; // "display.ini"
constexpr int kIdsInstSection = 320;    // "InstrumentSection"
constexpr int kIdsPatHeightKey = 321;   // "PATHEIGHT"
constexpr int kIdsPatWidthKey = 322;    // "PATWIDTH"
constexpr int kIdsPatSize = 323;        // "100"
constexpr int kIdsInstNumKey = 324;     // "InstNum"
constexpr int kIdsInstNum = 325;        // "0"
constexpr int kIdsInstKey = 326;        // "Inst"
constexpr int kIdsInstName = 327;       // " "
constexpr int kIdsMakeLogKey = 343;     // "MakeLog"
constexpr int kIdsMakeLog = 344;        // "0"
constexpr int kIdsExecuteModeKey = 364; // "CalibrationExecuteMode"
constexpr int kIdsExecuteMode = 365;    // "1"

constexpr std::size_t kTextSize = 260;
// One above kMaxInstrumentCount, so no loaded list reaches this index.
constexpr int kNoInstrumentIndex = 256;
constexpr char kNoInstrument[] = "No Available";
constexpr char kAbsentMarker[] = "\x01";

} // namespace

CCalibrationSetting::CCalibrationSetting() {
    CStellwardenApp& app = PanelTreeApp();
    programFolder_ = app.ProgramFolder();
    iniPath_ = platform::PathAppend(programFolder_, ui::LoadResString(kIdsIniName));
    scriptFolder_ =
        platform::PathAppend(programFolder_, platform::NativeSeparators(ui::LoadResString(kIdsScriptFolder)));
    // Built here rather than through the application's getter, whose kept text the GUI thread shares: the
    // search constructs this object on its worker thread.
    calibrationDataFolder_ =
        platform::PathAppend(app.GetDataFolder(), platform::NativeSeparators(ui::LoadResString(kIdsCalibrationData)));
}

// Defaults are string resources too, so a missing key passes through the same number parsing as a
// present one: without PATHEIGHT, "100" becomes 100.
std::string CCalibrationSetting::ReadText(int sectionId, int keyId, int defaultId) const {
    return platform::ReadProfileString(ui::LoadResString(sectionId), ui::LoadResString(keyId),
                                       ui::LoadResString(defaultId), iniPath_, kTextSize);
}

// On both ways out instNum_ equals the size of instrumentNames_, which GetInstrumentName relies on
// for its bounds check.
void CCalibrationSetting::Load() {
    // DISPLAYINI is joined to the program's folder; when the key is missing, the path ends in
    // display.ini there.
    displayIniPath_ =
        platform::PathAppend(programFolder_, ReadText(kIdsAppSection, kIdsDisplayIniKey, kIdsDisplayIniName));
    patHeight_ = platform::ParseLeadingInt(ReadText(kIdsAppSection, kIdsPatHeightKey, kIdsPatSize));
    patWidth_ = platform::ParseLeadingInt(ReadText(kIdsAppSection, kIdsPatWidthKey, kIdsPatSize));
    makeLog_ = platform::ParseLeadingInt(ReadText(kIdsAppSection, kIdsMakeLogKey, kIdsMakeLog));
    calibrationExecuteMode_ = platform::ParseLeadingInt(ReadText(kIdsAppSection, kIdsExecuteModeKey, kIdsExecuteMode));

    // An InstNum of 300 becomes 255 and -3 becomes 0. The lower bound also matters for the cast to
    // size_t below, which would turn a negative count into a huge one.
    instNum_ = std::clamp(platform::ParseLeadingInt(ReadText(kIdsInstSection, kIdsInstNumKey, kIdsInstNum)), 0,
                          kMaxInstrumentCount);
    // Emptying the list first keeps names of an earlier load from surviving in it.
    instrumentNames_.clear();
    try {
        instrumentNames_.resize(static_cast<std::size_t>(instNum_));
    } catch (const std::bad_alloc&) {
        // Count and list are reset together so that no index passes the check in
        // GetInstrumentName. The paths and numbers read above keep their new values.
        instrumentNames_.clear();
        instNum_ = 0;
        platform::ShowMessage("Information", "Not enough Memory", platform::MessageIcon::Error);
        return;
    }
    const std::string section = ui::LoadResString(kIdsInstSection);
    const std::string keyStem = ui::LoadResString(kIdsInstKey);
    const std::string defaultName = ui::LoadResString(kIdsInstName);
    // Keys count from 1 and elements from 0: with InstNum at 2, Inst1 fills element 0 and Inst2
    // element 1.
    for (int i = 0; i < instNum_; ++i) {
        // The default is the blank itself, which the profile reader would trim from a default: ask with a
        // marker no file holds and put the blank in its place.
        std::string name =
            platform::ReadProfileString(section, keyStem + std::to_string(i + 1), kAbsentMarker, iniPath_, kTextSize);
        instrumentNames_[static_cast<std::size_t>(i)] = name == kAbsentMarker ? defaultName : std::move(name);
    }
}

std::string CCalibrationSetting::GetDisplayIniPath() {
    instrumentNames_.clear();
    Load();
    return displayIniPath_;
}

// Returns a copy, because the next load clears the list the name comes from.
std::string CCalibrationSetting::GetInstrumentName(int index) {
    instrumentNames_.clear();
    Load();
    // The check follows the load since InstNum may have changed in the INI: index 3 with a count
    // of 2 gives "No Available".
    if (index < 1 || index > instNum_ || index == kNoInstrumentIndex) {
        return kNoInstrument;
    }
    return instrumentNames_[static_cast<std::size_t>(index - 1)];
}
