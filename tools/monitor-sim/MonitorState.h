// Everything one simulated monitor remembers; no locking (the hub's lock guards it).
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <map>
#include <random>
#include <string>
#include <utility>

namespace sim {

struct InputInfo {
    bool signal = false;
    std::string resolution = "1920,1080";
    std::array<int, 3> source{0, 0, 0};
};

struct Pattern {
    enum Kind { None, Cadp, Patc, Patw };
    Kind kind = None;
    int cadp = 9999;
    std::array<int, 3> levels{0, 0, 0};
    int grey = 0;
};

class MonitorState {
public:
    explicit MonitorState(Profile profile);

    bool TvType() const;
    int CurrentInput() const;

    // Value of a plain or generic code; input 0 = the current input for per-input codes.
    int Get(const std::string& code, int input = 0) const;
    void Put(const std::string& code, int value, int input = 0);
    // Range of a plain code for this monitor (TV-type overrides applied); false for unknown codes.
    bool Range(const std::string& code, int& min, int& max) const;
    bool InRange(const std::string& code, int value) const;
    void ResetInputCodes(int input, const std::vector<const char*>& codes);

    InputInfo& Input(int input);
    const InputInfo* FindInput(int input) const;

    // Settings back to their defaults (RSET): values, texts, tables, patterns, modes and the ID.
    void ResetSettings();
    void SetPower(bool on, Clock::time_point now);

    Profile profile;
    MonitorSwitches switches;
    DisplayParams params;
    int id = 0;
    std::map<std::string, int> values;
    std::map<std::pair<int, std::string>, int> perInput;
    std::map<std::string, std::string> texts;
    std::map<int, InputInfo> inputs;
    GammaTable gamma{};
    std::vector<WbPoint> wb;
    Pattern pattern;
    bool factoryMode = false;
    bool wbMode = false;
    bool wbEntry = false;
    bool sensorMark = false;
    bool enlargeOff = false; // "ENLG0000" switched the enlargement off; EMHV then reads a single screen
    int tempInternal = 35;
    int tempExternal = 30;
    std::string clock;
    Clock::time_point warmupUntil{};
    std::vector<RemoteKey> keys;
    int lockedByLink = 0;

    // Settling and noise of readings.
    bool settleKnown = false;
    Xyz settleFrom;
    Xyz settleTarget;
    Clock::time_point settleSince{};
    std::mt19937 noise{1};

private:
    int Default(const std::string& code, int input) const;
};

} // namespace sim
