// The three instrument call tables over an instrument reader (spotread or the simulated instrument). Options are
// kept as set; the reader always measures emission as absolute X, Y, Z, which become x, y, Y here.
#pragma once

#include "outside/instruments/ColormunkiSdk.h"
#include "outside/instruments/I1Sdk.h"
#include "outside/instruments/InstrumentReader.h"
#include "outside/instruments/Spyder3Sdk.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace instruments {

// Shared state of the i1 and ColorMunki call tables: options, the last reading as x, y, Y, the last error.
class ReaderCallTable {
public:
    ReaderCallTable(std::shared_ptr<InstrumentReader> reader, InstrumentKind kind);

    int CheckConnection();
    int SetOption(const char* key, const char* value);
    // Takes a reading; 0 on success.
    int Trigger();
    int CopyMeasurement(float xyY[3]) const;
    std::string GetOption(const char* key) const;
    bool SensorMisplaced() const { return sensorMisplaced_; }
    void ClearSensorState() { sensorMisplaced_ = false; }

private:
    std::shared_ptr<InstrumentReader> reader_;
    InstrumentKind kind_;
    std::map<std::string, std::string> options_;
    std::array<float, 3> last_{0, 0, 0};
    std::string lastError_;
    bool sensorMisplaced_ = false;
};

class ReaderI1Sdk : public I1Sdk {
public:
    explicit ReaderI1Sdk(std::shared_ptr<InstrumentReader> reader);
    int CheckConnection() override { return table_.CheckConnection(); }
    int SetOption(const char* key, const char* value) override { return table_.SetOption(key, value); }
    int Calibrate() override;
    int TriggerMeasurement() override { return table_.Trigger(); }
    int GetMeasurement(float xyY[3], int) override { return table_.CopyMeasurement(xyY); }
    std::string GetOption(const char* key) override { return table_.GetOption(key); }

private:
    ReaderCallTable table_;
};

// The device state follows the last reading: a reading refused for the sensor position leaves the disk reported
// as misplaced until the instrument is checked or calibrated again (the operator turns the disk and re-executes).
class ReaderColormunkiSdk : public ColormunkiSdk {
public:
    explicit ReaderColormunkiSdk(std::shared_ptr<InstrumentReader> reader);
    int CheckConnection() override;
    int SetOption(const char* key, const char* value) override { return table_.SetOption(key, value); }
    int Calibrate() override;
    int GetDeviceState() override;
    int TriggerMeasurement() override { return table_.Trigger(); }
    int GetMeasurement(float xyY[3], int) override { return table_.CopyMeasurement(xyY); }
    std::string GetOption(const char* key) override { return table_.GetOption(key); }

private:
    ReaderCallTable table_;
};

class ReaderSpyder3Sdk : public Spyder3Sdk {
public:
    explicit ReaderSpyder3Sdk(std::shared_ptr<InstrumentReader> reader);
    bool IsLoaded() const override;
    int Startup(unsigned char workArea[12]) override;
    int Shutdown() override;
    int SetLED(int mode, int period) override;
    int GetXYZ(std::uint16_t setting, int* X, int* Y, int* Z) override;

private:
    std::shared_ptr<InstrumentReader> reader_;
    bool started_ = false;
};

} // namespace instruments
