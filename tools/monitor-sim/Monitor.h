// One simulated monitor: its state table, switches and display; every method is thread-safe.
#pragma once

#include "tools/monitor-sim/MonitorState.h"
#include "tools/monitor-sim/sim_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Core;
class Endpoint;

class Monitor {
public:
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    const std::string& name() const { return name_; }
    int id() const;
    void setId(int id);
    Profile profile() const;

    // Plain values; input 0 = the current input for per-input codes.
    int get(std::string_view code, int input = 0) const;
    void set(std::string_view code, int value, int input = 0);
    // Texts set by the client: SC01-SC08, INPE, TXDP, and "DATE" (the clock).
    std::string text(std::string_view code) const;

    MonitorSwitches switches() const;
    void setSwitches(const MonitorSwitches& switches);
    // String form of the switches (config file): replyIdSuffix, idReplyVariant, standbyStrict, powr2,
    // verifyChecksum, unknownCommand (ERR|store), controlLocked, controlInterface (any|lan|serial), warmupMs,
    // warmupCodes, waitCodes, waitMs, discoverable, discoveryPort, discoveryExtraBytes (hex). False when unknown.
    bool setSwitch(std::string_view name, std::string_view value);

    void setPower(bool on);
    void setTempStatus(int dsta);
    void setTemperatures(int internal, int external);
    void setStandbyCause(int cause);
    void setSignal(int input, bool present, std::string resolution = "1920,1080");
    void setPcSource(int input, int r, int g, int b);

    GammaTable userGamma() const;
    void setUserGamma(const GammaTable& table);
    std::vector<WbPoint> wbPoints() const;
    std::vector<RemoteKey> remoteKeys() const;
    bool idLocked() const; // held by some link's ID lock

    DisplayParams displayParams() const;
    void setDisplayParams(const DisplayParams& params);
    DisplayState display() const;
    // A colorimeter reading of what the display shows now, with settling and noise.
    Reading measure();

    // Adds a fault rule that matches this monitor only.
    void addFault(FaultRule rule);
    std::vector<Endpoint*> endpoints() const;

private:
    friend class Core;
    friend class Dispatcher;
    friend class Hub;
    Monitor(Core& core, std::string name, const Profile& profile, int id);
    void Changed(); // called with the lock held after a change of state

    Core& core_;
    std::string name_;
    MonitorState state_;
    std::vector<Endpoint*> endpoints_;
};

} // namespace sim
