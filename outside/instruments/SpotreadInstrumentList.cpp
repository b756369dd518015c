/*
 * Runs spotread once per program path in the background and keeps the instrument names it prints.
 * For finds or creates the shared list of a path, and creating one starts the thread that runs
 * Take. Take stores a single result under mutex_ and wakes the callers blocked in Wait, while
 * Current returns whatever is there. The registry lock guards the map of lists; stop_ is what cuts
 * a running listing short.
 */
#include "outside/instruments/SpotreadInstrumentList.h"

#include "outside/instruments/SpotreadReader.h"

#include <map>

namespace instruments {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<SpotreadInstrumentList>> lists;
};

Registry& Lists() {
    static Registry registry; // its end stops a listing still running when the program ends
    return registry;
}

} // namespace

std::shared_ptr<SpotreadInstrumentList> SpotreadInstrumentList::For(const std::string& program,
                                                                    std::uint32_t boundMs) {
    Registry& registry = Lists();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<SpotreadInstrumentList>& list = registry.lists[program];
    if (!list)
        list = std::make_shared<SpotreadInstrumentList>(program, boundMs);
    return list;
}

void SpotreadInstrumentList::StopAll() {
    Registry& registry = Lists();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto& [program, list] : registry.lists)
        list->stop_ = true;
}

void SpotreadInstrumentList::ForgetAll() {
    // Swapped out so that the lists are released after the registry lock: a destructor joins its
    // thread, and that wait must not hold up a call to For.
    std::map<std::string, std::shared_ptr<SpotreadInstrumentList>> forgotten;
    {
        Registry& registry = Lists();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        forgotten.swap(registry.lists);
    }
    for (auto& [program, list] : forgotten)
        list->stop_ = true;
}

SpotreadInstrumentList::SpotreadInstrumentList(std::string program, std::uint32_t boundMs)
    : program_(std::move(program)), boundMs_(boundMs) {
    // Started in the body, when the members that Take uses are already constructed.
    thread_ = std::thread([this] { Take(); });
}

SpotreadInstrumentList::~SpotreadInstrumentList() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void SpotreadInstrumentList::Take() {
    Result result;
    platform::ChildProcess spotread;
    // Asking for the usage makes spotread list the instruments it finds.
    if (!spotread.Start(program_, {"-?"})) {
        result.state = State::NotStarted;
    } else {
        std::string output;
        const auto end = spotread.ReadUntil(output, nullptr, boundMs_, [this] { return stop_.load(); });
        // A listing cut off by the bound or by stop_ is not parsed, so a partial list does not
        // pass for a whole one.
        if (end == platform::ChildProcess::ReadEnd::Ended) {
            result.state = State::Listed;
            result.names = SpotreadReader::ParseInstrumentList(output);
        } else {
            result.state = State::NoAnswer;
        }
        spotread.Stop();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // Each branch above has set a state other than Pending, which is what lets Wait return.
    result_ = std::move(result);
    taken_.notify_all();
}

SpotreadInstrumentList::Result SpotreadInstrumentList::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_.wait(lock, [this] { return result_.state != State::Pending; });
    return result_;
}

SpotreadInstrumentList::Result SpotreadInstrumentList::Current() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

} // namespace instruments
