/*
 * Adapts one InstrumentReader to three call-style interfaces that report their results as ints.
 * The i1 and ColorMunki classes hand their calls to a ReaderCallTable, where Trigger takes a
 * reading and keeps it as x, y, Y for CopyMeasurement to hand out later; in the table 0 means
 * success. The Spyder3 class works the other way round: 1 means success, Startup must succeed
 * before SetLED or GetXYZ does anything, and GetXYZ measures and returns its values in one call.
 */
#include "outside/instruments/ReaderSdks.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace instruments {
namespace {

// Thousandths as the Spyder3 library gives them, within the range of an int.
int ToThousandths(double value) {
    // 12.3456 becomes 12345.6 and then 12346. The negated comparisons below also catch a NaN,
    // which compares false with everything and so ends as INT_MIN instead of reaching the cast,
    // where it would be undefined.
    const double scaled = std::round(value * 1000.0);
    if (!(scaled > INT_MIN))
        return INT_MIN;
    if (!(scaled < INT_MAX))
        return INT_MAX;
    return static_cast<int>(scaled);
}

} // namespace

ReaderCallTable::ReaderCallTable(std::shared_ptr<InstrumentReader> reader, InstrumentKind kind)
    : reader_(std::move(reader)), kind_(kind) {}

int ReaderCallTable::CheckConnection() {
    if (reader_ && reader_->IsConnected(kind_))
        return 0;
    lastError_ = "instrument not connected";
    return 1;
}

int ReaderCallTable::SetOption(const char* key, const char* value) {
    if (!key || !value)
        return 1;
    options_[key] = value;
    return 0;
}

int ReaderCallTable::Trigger() {
    if (!reader_) {
        lastError_ = "no instrument";
        return 1;
    }
    const InstrumentReading reading = CheckedReading(reader_->Read(kind_));
    // Set from each reading before the status is judged, so a later reading that is not refused
    // for its position clears the flag.
    sensorMisplaced_ = reading.status == InstrumentReading::Status::SensorPosition;
    if (reading.status != InstrumentReading::Status::Ok) {
        lastError_ = reading.error;
        return 1;
    }
    const double sum = reading.X + reading.Y + reading.Z; // above 0 in a checked reading
    // X 95, Y 100, Z 105 sum to 300 and are kept as x 0.3167, y 0.3333, Y 100. A failed reading
    // has returned above, so last_ still holds the previous good one.
    last_[0] = static_cast<float>(reading.X / sum);
    last_[1] = static_cast<float>(reading.Y / sum);
    last_[2] = static_cast<float>(reading.Y);
    return 0;
}

int ReaderCallTable::CopyMeasurement(float xyY[3]) const {
    if (!xyY)
        return 1;
    std::memcpy(xyY, last_.data(), sizeof(float) * 3);
    return 0;
}

std::string ReaderCallTable::GetOption(const char* key) const {
    if (!key)
        return {};
    // Answered before the options are searched, so an option set under this name cannot be read
    // back.
    if (std::strcmp(key, "LastError") == 0)
        return lastError_;
    const auto it = options_.find(key);
    return it == options_.end() ? std::string() : it->second;
}

ReaderI1Sdk::ReaderI1Sdk(std::shared_ptr<InstrumentReader> reader)
    : table_(std::move(reader), InstrumentKind::I1Display) {}

int ReaderI1Sdk::Calibrate() {
    // The i1 Display needs no calibration of its own; the instrument must still be there.
    return table_.CheckConnection();
}

ReaderColormunkiSdk::ReaderColormunkiSdk(std::shared_ptr<InstrumentReader> reader)
    : table_(std::move(reader), InstrumentKind::Colormunki) {}

int ReaderColormunkiSdk::CheckConnection() {
    table_.ClearSensorState();
    return table_.CheckConnection();
}

int ReaderColormunkiSdk::Calibrate() {
    table_.ClearSensorState();
    return table_.CheckConnection();
}

int ReaderColormunkiSdk::GetDeviceState() {
    return table_.SensorMisplaced() ? kDiskMisplaced : kReadyForEmission;
}

ReaderSpyder3Sdk::ReaderSpyder3Sdk(std::shared_ptr<InstrumentReader> reader) : reader_(std::move(reader)) {}

bool ReaderSpyder3Sdk::IsLoaded() const {
    return reader_ && reader_->IsUsable();
}

int ReaderSpyder3Sdk::Startup(unsigned char workArea[12]) {
    if (!workArea || !IsLoaded())
        return 0;
    std::memset(workArea, 0, 12);
    // Reached only with a reader present, so a true started_ also tells SetLED and GetXYZ that
    // reader_ is not null.
    started_ = reader_->IsConnected(InstrumentKind::Spyder3);
    return started_ ? 1 : 0;
}

int ReaderSpyder3Sdk::Shutdown() {
    started_ = false;
    return 1;
}

int ReaderSpyder3Sdk::SetLED(int mode, int period) {
    return started_ && reader_->SetIndicator(InstrumentKind::Spyder3, mode, period) ? 1 : 0;
}

int ReaderSpyder3Sdk::GetXYZ(std::uint16_t, int* X, int* Y, int* Z) {
    if (!started_ || !X || !Y || !Z)
        return 0;
    const InstrumentReading reading = CheckedReading(reader_->Read(InstrumentKind::Spyder3));
    if (reading.status != InstrumentReading::Status::Ok)
        return 0;
    *X = ToThousandths(reading.X);
    *Y = ToThousandths(reading.Y);
    *Z = ToThousandths(reading.Z);
    return 1;
}

} // namespace instruments
