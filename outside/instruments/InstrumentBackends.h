// Which back end the colorimeter kinds reach their instruments through. By default the real instruments through
// spotread; the setting STELL_INSTRUMENTS (environment) chooses otherwise, for the tests and the demo:
//   "spotread:/absolute/path"      spotread (or a stand-in) at that path
//   "simulated:127.0.0.1:PORT"     the monitor simulator's colorimeter port (loopback addresses only)
// A setting that cannot be used gives a back end that finds no instrument.
#pragma once

#include "outside/instruments/ColormunkiSdk.h"
#include "outside/instruments/I1Sdk.h"
#include "outside/instruments/InstrumentReader.h"
#include "outside/instruments/Spyder3Sdk.h"

#include <memory>
#include <string_view>

namespace instruments {

inline constexpr const char* kBackendSetting = "STELL_INSTRUMENTS";

// The reader a setting's text names (nullptr or empty: spotread at its installed path).
std::shared_ptr<InstrumentReader> MakeInstrumentReader(const char* setting);
// The reader of the current setting.
std::shared_ptr<InstrumentReader> MakeInstrumentReader();

// False when the instrument tool of the current setting did not answer when asked for its instruments.
bool InstrumentToolAnswered();
// Stops asking the instrument tools for their instruments (the program is ending); unanswered questions fail.
void StopInstrumentQueries();

std::unique_ptr<I1Sdk> MakeI1Sdk();
std::unique_ptr<ColormunkiSdk> MakeColormunkiSdk();
std::unique_ptr<Spyder3Sdk> MakeSpyder3Sdk();

} // namespace instruments
