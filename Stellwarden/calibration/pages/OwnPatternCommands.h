// The display's own full-screen patterns as each model takes them. Models with colour patterns take "PATCrrggbb"
// (levels 0-15 a channel) and end it with "PATC999999"; the others show greys only, with the white-level pattern
// "PATWnnnn", which the white-balance end "WBED0000" takes off again.
#pragma once

#include "Stellwarden/dispatch/CModelCode.h"

#include <optional>
#include <string>

// The pattern code that ends the pattern, as "PATC%06d" carries it.
inline constexpr int kPatternOffCode = 999999;

bool HasColourPatterns(const CModelCode& model);

// The command that shows the pattern code (red x 10000 + green x 100 + blue, or kPatternOffCode) on a monitor of
// the model; none for a colour the model cannot show.
std::optional<std::string> OwnPatternCommand(const CModelCode& model, int patternCode);
