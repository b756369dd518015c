/*
 * Each fake call appends its text to the shared log and then answers from the script. Queued
 * answers are used up first, one per call, and after that the fallback repeats without end. The
 * order of the log is therefore the order of the calls, and a test that scripts a queue must know
 * how many calls come before the one it aims at.
 */
#include "tests/calibration-engine/FakeSdks.h"

#include <algorithm>
#include <cstring>

namespace calibtest {
namespace {

template <class T> T Next(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    // Copied before the pop, because popping destroys the element that front refers to.
    T value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

int CallLog::Count(const std::string& call) const {
    // Compares whole entries, arguments included, so a bare SetOption would match nothing.
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

int FakeI1Sdk::CheckConnection() {
    log_->calls.push_back("CheckConnection");
    return script_.connection;
}

int FakeI1Sdk::SetOption(const char* key, const char* value) {
    log_->calls.push_back(std::string("SetOption ") + key + "=" + value);
    return Next(script_.optionResults, 0);
}

int FakeI1Sdk::Calibrate() {
    log_->calls.push_back("Calibrate");
    return script_.calibrate;
}

int FakeI1Sdk::TriggerMeasurement() {
    log_->calls.push_back("Trigger");
    return Next(script_.triggers, script_.triggerFallback);
}

int FakeI1Sdk::GetMeasurement(float xyY[3], int reserved) {
    log_->calls.push_back("GetMeasurement " + std::to_string(reserved));
    const std::array<float, 3> reading = Next(script_.readings, script_.readingFallback);
    std::memcpy(xyY, reading.data(), sizeof(float) * 3);
    // Reading succeeds whatever the script holds. Failures are scripted through the trigger, and
    // unusable readings through their values.
    return 0;
}

std::string FakeI1Sdk::GetOption(const char* key) {
    log_->calls.push_back(std::string("GetOption ") + key);
    // The answer is the same for any key, so only the log shows which option was asked for.
    return script_.lastError;
}

int FakeColormunkiSdk::Shared::NextState() {
    log_->calls.push_back("GetDeviceState");
    return Next(script_.states, script_.stateFallback);
}

int FakeColormunkiSdk::GetDeviceState() {
    return i1_.NextState();
}

int FakeSpyder3Sdk::Startup(unsigned char workArea[12]) {
    // A null work area gets a text of its own, so a test expecting Startup fails on it.
    log_->calls.push_back(workArea ? "Startup" : "Startup without work area");
    return Next(script_.startups, script_.startupFallback);
}

int FakeSpyder3Sdk::Shutdown() {
    log_->calls.push_back("Shutdown");
    return 1;
}

int FakeSpyder3Sdk::SetLED(int mode, int period) {
    log_->calls.push_back("SetLED " + std::to_string(mode) + " " + std::to_string(period));
    return script_.led;
}

int FakeSpyder3Sdk::GetXYZ(std::uint16_t setting, int* X, int* Y, int* Z) {
    log_->calls.push_back("GetXYZ " + std::to_string(setting));
    *X = script_.X;
    *Y = script_.Y;
    *Z = script_.Z;
    return script_.getXyz;
}

} // namespace calibtest
