#pragma once
// A simulated monitor link reached through the dispatcher: a LAN endpoint on a loopback address (login dialogue
// 0, empty account) or a pseudo-terminal opened as COM7, the log of the library behind it, and the fake clock
// that makes the link locks' and the recovery's waits instant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tools/monitor-sim/Hub.h"

namespace zlvtest {

enum class Library { Brevmoor, Caskeline };

inline std::string LibraryName(const ::testing::TestParamInfo<Library>& info) {
    return info.param == Library::Brevmoor ? "Brevmoor" : "Caskeline";
}

class DispatcherFixture {
public:
    static constexpr const char* kAddress = "127.0.9.1";
    static constexpr const char* kComName = "COM7";

    explicit DispatcherFixture(Library library)
        : library_(library), env_(Environment::Get()),
          log(library == Library::Brevmoor ? "Brevmoor.log" : "Caskeline.log") {
        env_.WriteIni();
        if (Lan())
            endpoint = &hub.addLan(kAddress, 0, sim::Login::With(sim::Login::Mode0));
        else
            endpoint = &hub.addSerial(kComName, env_.ComFolder());
    }

    bool Lan() const { return library_ == Library::Brevmoor; }
    std::string Interface() const {
        return Lan() ? "LAN" + std::string(kAddress) + ":" + std::to_string(endpoint->port()) : kComName;
    }
    // How the library's log lines name the link: "(host:port)" or "(COMn)".
    std::string Where() const {
        return Lan() ? std::string(kAddress) + ":" + std::to_string(endpoint->port()) : kComName;
    }

    sim::Monitor& AddMonitor(int id = 0) { return hub.addMonitor(*endpoint, {}, id); }

    static sim::FaultRule Fault(const std::string& code, const std::string& dir, const std::string& fault,
                                int count = 1) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = dir;
        rule.fault = fault;
        rule.count = count;
        return rule;
    }

    std::vector<std::string> Received() const { return hub.received(*endpoint); }

private:
    Library library_;
    Environment& env_;

public:
    platform::FakeClock clock{platform::LocalTime{2009, 5, 1, 12, 0, 0, 0, 5}};
    platform::ScopedClock useClock{clock};
    LogReader log;
    sim::Hub hub;
    sim::Endpoint* endpoint = nullptr;
};

// The fixture run once for each library.
class DispatcherTest : public ::testing::TestWithParam<Library>, public DispatcherFixture {
protected:
    DispatcherTest() : DispatcherFixture(GetParam()) {}
};

} // namespace zlvtest
