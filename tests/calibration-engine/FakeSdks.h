// Instrument call tables whose answers a test scripts and whose calls it reads back in order.
#pragma once

#include "outside/instruments/ColormunkiSdk.h"
#include "outside/instruments/I1Sdk.h"
#include "outside/instruments/Spyder3Sdk.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace calibtest {

// The calls made, as "CheckConnection", "SetOption Key=Value", "Calibrate", "Trigger", "GetMeasurement",
// "GetOption Key", "GetDeviceState"; shared with the test after the SDK moved into its instrument.
struct CallLog {
    std::vector<std::string> calls;
    int Count(const std::string& call) const;
};

// Answers of the i1 and ColorMunki tables: a queue per entry, then the fallback.
struct XriteScript {
    int connection = 0;
    std::deque<int> optionResults{}; // then 0
    int calibrate = 0;
    std::deque<int> triggers{}; // then triggerFallback
    int triggerFallback = 0;
    std::deque<std::array<float, 3>> readings{}; // then readingFallback
    std::array<float, 3> readingFallback{0.3127f, 0.3290f, 120.0f};
    std::deque<int> states{}; // ColorMunki device states, then stateFallback
    int stateFallback = instruments::ColormunkiSdk::kReadyForEmission;
    std::string lastError = "fake failure";
};

class FakeI1Sdk : public instruments::I1Sdk {
public:
    FakeI1Sdk(std::shared_ptr<CallLog> log, XriteScript script) : log_(std::move(log)), script_(std::move(script)) {}
    int CheckConnection() override;
    int SetOption(const char* key, const char* value) override;
    int Calibrate() override;
    int TriggerMeasurement() override;
    int GetMeasurement(float xyY[3], int reserved) override;
    std::string GetOption(const char* key) override;

protected:
    std::shared_ptr<CallLog> log_;
    XriteScript script_;
};

class FakeColormunkiSdk : public instruments::ColormunkiSdk {
public:
    FakeColormunkiSdk(std::shared_ptr<CallLog> log, XriteScript script) : i1_(std::move(log), std::move(script)) {}
    int CheckConnection() override { return i1_.CheckConnection(); }
    int SetOption(const char* key, const char* value) override { return i1_.SetOption(key, value); }
    int Calibrate() override { return i1_.Calibrate(); }
    int GetDeviceState() override;
    int TriggerMeasurement() override { return i1_.TriggerMeasurement(); }
    int GetMeasurement(float xyY[3], int reserved) override { return i1_.GetMeasurement(xyY, reserved); }
    std::string GetOption(const char* key) override { return i1_.GetOption(key); }

private:
    class Shared : public FakeI1Sdk {
    public:
        using FakeI1Sdk::FakeI1Sdk;
        int NextState();
    };
    Shared i1_;
};

struct SpyderScript {
    bool loaded = true;
    std::deque<int> startups{}; // then startupFallback
    int startupFallback = 1;
    int led = 1;
    int getXyz = 1;
    int X = 1000, Y = 1000, Z = 1000;
};

class FakeSpyder3Sdk : public instruments::Spyder3Sdk {
public:
    FakeSpyder3Sdk(std::shared_ptr<CallLog> log, SpyderScript script) : log_(std::move(log)), script_(script) {}
    bool IsLoaded() const override { return script_.loaded; }
    int Startup(unsigned char workArea[12]) override;
    int Shutdown() override;
    int SetLED(int mode, int period) override;
    int GetXYZ(std::uint16_t setting, int* X, int* Y, int* Z) override;

private:
    std::shared_ptr<CallLog> log_;
    SpyderScript script_;
};

} // namespace calibtest
