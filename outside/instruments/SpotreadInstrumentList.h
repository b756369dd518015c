// The instruments spotread finds, asked once per start of this program: the list is taken on a thread of its own
// with a short bound, so that nobody waits for a tool that does not answer longer than that, and the window that
// shows the instrument never waits at all. Every reader of one spotread program shares the one list.
#pragma once

#include "platform/child_process.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace instruments {

class SpotreadInstrumentList {
public:
    // spotread lists its instruments at once; a listing that takes longer is stuck (on a device that never
    // answers, for example).
    static constexpr std::uint32_t kBoundMs = 5000;

    enum class State {
        Pending,    // the list is being taken
        Listed,     // names holds the instruments (possibly none)
        NoAnswer,   // spotread did not finish its list in time
        NotStarted, // spotread could not be run
    };
    struct Result {
        State state = State::Pending;
        std::vector<std::string> names;
    };

    // The list of the program, started now when this program has not asked for it yet. A later call keeps the
    // first call's bound.
    static std::shared_ptr<SpotreadInstrumentList> For(const std::string& program, std::uint32_t boundMs = kBoundMs);
    // Stops every list still being taken (they count as not answered): the program is ending.
    static void StopAll();
    // Forgets every list, stopping those still taken: the next For starts afresh, as in a new start (tests).
    static void ForgetAll();

    SpotreadInstrumentList(std::string program, std::uint32_t boundMs);
    ~SpotreadInstrumentList();
    SpotreadInstrumentList(const SpotreadInstrumentList&) = delete;
    SpotreadInstrumentList& operator=(const SpotreadInstrumentList&) = delete;

    // The list, waiting until it is taken (at most the bound).
    Result Wait();
    // The list as it stands, without waiting.
    Result Current();

private:
    void Take();

    std::string program_;
    std::uint32_t boundMs_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable taken_;
    Result result_;
    std::thread thread_;
};

} // namespace instruments
