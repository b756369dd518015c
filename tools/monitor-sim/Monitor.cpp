/*
 * Puts a lock around one MonitorState. The public methods defined here take the mutex of the
 * shared Core, work on state_ and hand results back by value, so callers never hold references
 * into guarded data. Setters whose change the display model must follow end in Changed(), which
 * passes the state and the current time to DisplayModel while the lock is still held. Fault rules
 * go into the core's common list instead of the monitor's own state.
 */
#include "tools/monitor-sim/Monitor.h"

#include "tools/monitor-sim/Core.h"
#include "tools/monitor-sim/DisplayModel.h"
#include "tools/monitor-sim/text_values.h"

namespace sim {

// The id is assigned in the body because the MonitorState constructor runs ResetSettings(), which
// sets it to 0.
Monitor::Monitor(Core& core, std::string name, const Profile& profile, int id)
    : core_(core), name_(std::move(name)), state_(profile) {
    state_.id = id;
}

// Takes no lock itself. Call it after the last field is written, since Track sees the state
// exactly as it stands at that moment.
void Monitor::Changed() {
    DisplayModel::Track(state_, Clock::now());
}

int Monitor::id() const {
    std::lock_guard lock(core_.mutex);
    return state_.id;
}

void Monitor::setId(int id) {
    std::lock_guard lock(core_.mutex);
    state_.id = id;
}

Profile Monitor::profile() const {
    std::lock_guard lock(core_.mutex);
    return state_.profile;
}

// A code that was never set yields its default for this monitor, which is 0 for a code the command
// table and the profile do not cover.
int Monitor::get(std::string_view code, int input) const {
    std::lock_guard lock(core_.mutex);
    return state_.Get(std::string(code), input);
}

// The value is stored without a range check, so a test can plant one that InRange() would reject.
// Setting POWR this way skips the warm-up and the lock release that setPower() performs.
void Monitor::set(std::string_view code, int value, int input) {
    std::lock_guard lock(core_.mutex);
    state_.Put(std::string(code), value, input);
    Changed();
}

std::string Monitor::text(std::string_view code) const {
    std::lock_guard lock(core_.mutex);
    // The clock lives outside the texts map, so ResetSettings(), which clears that map, leaves it
    // alone.
    if (code == "DATE")
        return state_.clock;
    auto it = state_.texts.find(std::string(code));
    return it == state_.texts.end() ? std::string() : it->second;
}

MonitorSwitches Monitor::switches() const {
    std::lock_guard lock(core_.mutex);
    return state_.switches;
}

void Monitor::setSwitches(const MonitorSwitches& switches) {
    std::lock_guard lock(core_.mutex);
    state_.switches = switches;
}

// The name is lowered before the comparisons, so a new switch needs an all-lower-case literal
// here. False can mean an unknown name or a refused value; callers cannot tell the two apart.
bool Monitor::setSwitch(std::string_view name, std::string_view value) {
    std::lock_guard lock(core_.mutex);
    MonitorSwitches& s = state_.switches;
    std::string key = Lower(name);
    auto flag = [&](bool& field) { return AssignBool(field, value); };
    auto number = [&](int& field) { return AssignInt(field, value); };
    if (key == "replyidsuffix")
        return flag(s.replyIdSuffix);
    if (key == "idreplyvariant")
        return flag(s.idReplyVariant);
    if (key == "standbystrict")
        return flag(s.standbyStrict);
    if (key == "powr2")
        return flag(s.powr2);
    if (key == "verifychecksum")
        return flag(s.verifyChecksum);
    if (key == "controllocked")
        return flag(s.controlLocked);
    if (key == "discoverable")
        return flag(s.discoverable);
    if (key == "warmupms")
        return number(s.warmupMs);
    if (key == "waitms")
        return number(s.waitMs);
    if (key == "discoveryport")
        return number(s.discoveryPort);
    // Code lists replace the previous list as a whole and report success for whatever was passed.
    if (key == "warmupcodes") {
        s.warmupCodes = ParseCodeList(value);
        return true;
    }
    if (key == "waitcodes") {
        s.waitCodes = ParseCodeList(value);
        return true;
    }
    if (key == "unknowncommand") {
        // Checked before the assignment, so a word other than "err" or "store" leaves the switch
        // as it was.
        std::string v = Lower(TrimBlanks(value));
        if (v != "err" && v != "store")
            return false;
        s.unknownIsErr = v == "err";
        return true;
    }
    if (key == "controlinterface") {
        std::string v = Lower(TrimBlanks(value));
        if (v == "any")
            s.controlInterface = ControlInterface::Any;
        else if (v == "lan")
            s.controlInterface = ControlInterface::Lan;
        else if (v == "serial")
            s.controlInterface = ControlInterface::Serial;
        else
            return false;
        return true;
    }
    if (key == "discoveryextrabytes") {
        // Parsed into a temporary first: a value that does not parse returns false and keeps the
        // earlier bytes.
        std::optional<std::string> bytes = ParseHexBytes(value);
        if (bytes)
            s.discoveryExtraBytes = *bytes;
        return bytes.has_value();
    }
    return false;
}

void Monitor::setPower(bool on) {
    std::lock_guard lock(core_.mutex);
    // Must be read before SetPower() overwrites POWR. ID locks are released only on the step from
    // off to on; switching on a monitor that is already on keeps them.
    bool wasOn = state_.Get("POWR") != 0;
    state_.SetPower(on, Clock::now());
    if (on && !wasOn)
        core_.ReleaseLocks(*this);
    Changed();
}

void Monitor::setTempStatus(int dsta) {
    std::lock_guard lock(core_.mutex);
    state_.Put("DSTA", dsta);
    Changed();
}

void Monitor::setTemperatures(int internal, int external) {
    std::lock_guard lock(core_.mutex);
    state_.tempInternal = internal;
    state_.tempExternal = external;
}

void Monitor::setStandbyCause(int cause) {
    std::lock_guard lock(core_.mutex);
    state_.Put("STCA", cause);
}

void Monitor::setSignal(int input, bool present, std::string resolution) {
    std::lock_guard lock(core_.mutex);
    // Input() creates an entry for a number it does not know, and 0 is not translated to the
    // current input here as it is in get() and set().
    InputInfo& in = state_.Input(input);
    in.signal = present;
    in.resolution = std::move(resolution);
    Changed();
}

void Monitor::setPcSource(int input, int r, int g, int b) {
    std::lock_guard lock(core_.mutex);
    state_.Input(input).source = {r, g, b};
    Changed();
}

GammaTable Monitor::userGamma() const {
    std::lock_guard lock(core_.mutex);
    return state_.gamma;
}

void Monitor::setUserGamma(const GammaTable& table) {
    std::lock_guard lock(core_.mutex);
    state_.gamma = table;
    Changed();
}

std::vector<WbPoint> Monitor::wbPoints() const {
    std::lock_guard lock(core_.mutex);
    return state_.wb;
}

std::vector<RemoteKey> Monitor::remoteKeys() const {
    std::lock_guard lock(core_.mutex);
    return state_.keys;
}

bool Monitor::idLocked() const {
    std::lock_guard lock(core_.mutex);
    // Holds the number of the locking link; 0 means no link holds the lock.
    return state_.lockedByLink != 0;
}

DisplayParams Monitor::displayParams() const {
    std::lock_guard lock(core_.mutex);
    return state_.params;
}

void Monitor::setDisplayParams(const DisplayParams& params) {
    std::lock_guard lock(core_.mutex);
    state_.params = params;
    // Reseeding restarts the noise sequence, so the same seed gives the same random numbers again.
    // The settling data is marked unknown before Changed() runs, so the model does not start from
    // colours remembered under the old parameters.
    state_.noise.seed(params.seed);
    state_.settleKnown = false;
    Changed();
}

DisplayState Monitor::display() const {
    std::lock_guard lock(core_.mutex);
    return DisplayModel::Snapshot(state_);
}

// Unlike display(), this is not const: Measure gets the writable state and the current time.
Reading Monitor::measure() {
    std::lock_guard lock(core_.mutex);
    return DisplayModel::Measure(state_, Clock::now());
}

void Monitor::addFault(FaultRule rule) {
    std::lock_guard lock(core_.mutex);
    // Whatever monitor name and counts the caller filled in are overwritten, so the rule is tied
    // to this monitor and starts counting from zero.
    rule.monitor = name_;
    rule.seen = rule.applied = 0;
    core_.faults.push_back(std::move(rule));
}

std::vector<Endpoint*> Monitor::endpoints() const {
    std::lock_guard lock(core_.mutex);
    return endpoints_;
}

} // namespace sim
