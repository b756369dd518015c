/*
 * Turns the backend setting into a reader and wraps that reader in the call table of each
 * instrument kind. The setting is read from the environment at every call and a new reader is made
 * each time, so a changed setting reaches only readers made afterwards. A setting that cannot be
 * used still gives a reader object, so callers get no null pointer to test for.
 */
#include "outside/instruments/InstrumentBackends.h"

#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SimulatedReader.h"
#include "outside/instruments/SpotreadInstrumentList.h"
#include "outside/instruments/SpotreadReader.h"
#include "platform/socket.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace instruments {
namespace {

constexpr std::string_view kSpotreadPrefix = "spotread:";
constexpr std::string_view kSimulatedPrefix = "simulated:";

std::shared_ptr<InstrumentReader> MakeSimulatedReader(std::string_view addressAndPort) {
    const std::size_t colon = addressAndPort.rfind(':');
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (colon != std::string_view::npos) {
        address = platform::ParseDottedIpv4(addressAndPort.substr(0, colon)).value_or(0);
        const std::string_view portText = addressAndPort.substr(colon + 1);
        const auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be a number: "70x" parses as 70 but stops early, and "70000" does
        // not fit 16 bits, so both give port 0.
        if (ec != std::errc() || ptr != portText.data() + portText.size())
            port = 0;
    }
    // An address that is not on loopback, or no port, leaves the reader unusable.
    return std::make_shared<SimulatedReader>(address, port);
}

} // namespace

std::shared_ptr<InstrumentReader> MakeInstrumentReader(const char* setting) {
    // A string_view must not be built from a null pointer, so an unset variable becomes empty
    // text.
    const std::string_view text = setting ? setting : "";
    if (text.empty())
        return std::make_shared<SpotreadReader>();
    // Prefixes match in exact case. "spotread:" with nothing after it passes an empty path, just
    // as an unknown setting does, and not the default constructor used for an empty setting.
    if (text.substr(0, kSpotreadPrefix.size()) == kSpotreadPrefix)
        return std::make_shared<SpotreadReader>(std::string(text.substr(kSpotreadPrefix.size())));
    if (text.substr(0, kSimulatedPrefix.size()) == kSimulatedPrefix)
        return MakeSimulatedReader(text.substr(kSimulatedPrefix.size()));
    // An unknown setting never falls back to another instrument: no path, no instrument.
    return std::make_shared<SpotreadReader>(std::string());
}

std::shared_ptr<InstrumentReader> MakeInstrumentReader() {
    return MakeInstrumentReader(std::getenv(kBackendSetting));
}

bool InstrumentToolAnswered() {
    // Asks a temporary reader; one that does not override ToolAnswered counts as having answered.
    return MakeInstrumentReader()->ToolAnswered();
}

void StopInstrumentQueries() {
    SpotreadInstrumentList::StopAll();
}

std::unique_ptr<I1Sdk> MakeI1Sdk() {
    return std::make_unique<ReaderI1Sdk>(MakeInstrumentReader());
}

std::unique_ptr<ColormunkiSdk> MakeColormunkiSdk() {
    return std::make_unique<ReaderColormunkiSdk>(MakeInstrumentReader());
}

std::unique_ptr<Spyder3Sdk> MakeSpyder3Sdk() {
    return std::make_unique<ReaderSpyder3Sdk>(MakeInstrumentReader());
}

} // namespace instruments
