/*
 * Keeps settings sparsely: the maps hold what was written, and a read that finds nothing falls
 * back to Default(), which consults the profile, the TV-type overrides and the command table in
 * that order. Resetting is therefore mostly a matter of clearing maps. Flags in the command table
 * decide whether a code is stored once or per input. Ranges can be queried, but Put() does not
 * enforce them.
 */
#include "tools/monitor-sim/MonitorState.h"

#include "tools/monitor-sim/CommandTable.h"
#include "tools/monitor-sim/user_gamma.h"

#include <climits>

namespace sim {

namespace {

// A row replaces the range of its code and, when def is 0 or more, the default too. VOLM becomes 0
// to 60 with default 20, while CLCK gets 0 to 180 and keeps the common default.
struct TvOverride {
    const char* code;
    int min, max, def;
};

// Ranges and defaults that differ on the TV-type family (def -1: the common default).
const TvOverride kTvOverrides[] = {
    {"VOLM", 0, 60, 20},
    {"MUTE", 1, 2, 2},
    {"WIDE", 1, 9, 4},
    {"CLCK", 0, 180, -1},
    {"PHSE", 0, 40, -1},
    {"OFTM", 0, 4, -1},
    {"HPOS", INT_MIN, INT_MAX, -1},
};

const TvOverride* FindTv(const std::string& code) {
    for (const TvOverride& o : kTvOverrides)
        if (code == o.code)
            return &o;
    return nullptr;
}

// Selects the inputs on which codes flagged AnalogZero default to 0 instead of the table's value.
bool IsAnalogPc(int input) {
    return input == 2 || input == 6;
}

} // namespace

// Power is set last because ResetSettings() carries over the current POWR, which at this point is
// merely the default.
MonitorState::MonitorState(Profile p) : profile(std::move(p)) {
    for (int input : CommandTable::Inputs())
        inputs[input].signal = input == 1 || input == 2 || input == 6 || input == 10;
    ResetSettings();
    values["POWR"] = 1;
}

bool MonitorState::TvType() const {
    return profile.tvType || profile.model == "PELMAR";
}

int MonitorState::CurrentInput() const {
    return Get("INPS");
}

// The order matters: profile values win over the table, and a TV-type default wins over the analog
// zero. Codes without a table entry end at 0.
int MonitorState::Default(const std::string& code, int input) const {
    if (code == "BCLB")
        return profile.bclbMax;
    if (code == "INPS")
        return 1;
    if (code == "MDEL")
        return profile.modelCode;
    if (code == "OPTB")
        return profile.optionBoard;
    if (code == "UTIM")
        return profile.usageHours;
    if (code == "ENSC")
        return profile.screenMotion;
    const CommandSpec* spec = CommandTable::Find(code);
    if (!spec)
        return 0;
    if (TvType())
        if (const TvOverride* o = FindTv(code); o && o->def >= 0)
            return o->def;
    if ((spec->flags & CommandSpec::AnalogZero) && IsAnalogPc(input))
        return 0;
    return spec->def;
}

// For codes that are not per-input the input argument is ignored. With INPS at 2, a per-input code
// asked for with input 0 is looked up under {2, code}. CurrentInput() calls back into Get(), so
// INPS itself must not be flagged PerInput.
int MonitorState::Get(const std::string& code, int input) const {
    const CommandSpec* spec = CommandTable::Find(code);
    if (spec && (spec->flags & CommandSpec::PerInput)) {
        if (input == 0)
            input = CurrentInput();
        auto it = perInput.find({input, code});
        return it == perInput.end() ? Default(code, input) : it->second;
    }
    auto it = values.find(code);
    return it == values.end() ? Default(code, 0) : it->second;
}

void MonitorState::Put(const std::string& code, int value, int input) {
    const CommandSpec* spec = CommandTable::Find(code);
    if (spec && (spec->flags & CommandSpec::PerInput)) {
        // Resolved at the time of writing, so the value stays with that input after a later input
        // change.
        if (input == 0)
            input = CurrentInput();
        perInput[{input, code}] = value;
        return;
    }
    values[code] = value;
}

bool MonitorState::Range(const std::string& code, int& min, int& max) const {
    const CommandSpec* spec = CommandTable::Find(code);
    if (!spec)
        return false;
    min = spec->min;
    max = spec->max;
    if (spec->flags & CommandSpec::AnyInt) {
        min = INT_MIN;
        max = INT_MAX;
    }
    // Applied after AnyInt, so an override also limits a code that otherwise takes any integer. On
    // false, min and max are left untouched.
    if (TvType())
        if (const TvOverride* o = FindTv(code)) {
            min = o->min;
            max = o->max;
        }
    return true;
}

// Unknown codes accept any value, and Also99 admits 99 even when it lies outside the range.
bool MonitorState::InRange(const std::string& code, int value) const {
    const CommandSpec* spec = CommandTable::Find(code);
    if (!spec)
        return true;
    if ((spec->flags & CommandSpec::Also99) && value == 99)
        return true;
    int min = 0, max = 0;
    Range(code, min, max);
    return value >= min && value <= max;
}

void MonitorState::ResetInputCodes(int input, const std::vector<const char*>& codes) {
    // Erasing is enough, as the next Get() falls back to the default. Input 0 is taken literally
    // here.
    for (const char* code : codes)
        perInput.erase({input, code});
}

InputInfo& MonitorState::Input(int input) {
    return inputs[input];
}

const InputInfo* MonitorState::FindInput(int input) const {
    auto it = inputs.find(input);
    return it == inputs.end() ? nullptr : &it->second;
}

void MonitorState::ResetSettings() {
    // Saved across the clear so that a reset does not change the power state. Input signals,
    // switches, clock, keys and the ID lock are not touched, but INPS is dropped, which returns
    // the monitor to input 1.
    int power = Get("POWR");
    values.clear();
    perInput.clear();
    texts.clear();
    values["POWR"] = power;
    for (auto& channel : gamma)
        channel = IdentityGamma();
    wb = DefaultWbPoints(profile.wbPoints);
    pattern = {};
    factoryMode = wbMode = wbEntry = sensorMark = enlargeOff = false;
    id = 0;
}

void MonitorState::SetPower(bool on, Clock::time_point now) {
    bool wasOn = Get("POWR") != 0;
    values["POWR"] = on ? 1 : 0;
    // TV-type monitors use 1 and 2 for MUTE, so 0 would be outside their range.
    if (!on)
        values["MUTE"] = TvType() ? 2 : 0;
    // Warm-up starts only on the step from off to on. With warmupMs at 5000 it ends five seconds
    // after now, and a repeated power-on does not extend it.
    if (on && !wasOn)
        warmupUntil = now + std::chrono::milliseconds(switches.warmupMs);
}

} // namespace sim
