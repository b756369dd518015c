#include "Stellwarden/calibration/pages/RgbContrast.h"

#include <algorithm>

namespace {

// The three channels in the order red, green, blue.
std::array<int*, 3> Channels(RGB_CONTRAST& c) {
    return {&c.red, &c.green, &c.blue};
}

} // namespace

RGB_CONTRAST WeakenContrast(const RGB_CONTRAST& current, const RGB_CONTRAST& add) {
    RGB_CONTRAST next{current.red + add.red, current.green + add.green, current.blue + add.blue};
    const std::array<int*, 3> channel = Channels(next);
    // Excess over the top first, channel by channel: the other two drop by it.
    for (int i = 0; i < 3; ++i) {
        const int excess = *channel[i] - kMaxContrast;
        if (excess <= 0)
            continue;
        for (int j = 0; j < 3; ++j) {
            if (j != i)
                *channel[j] -= excess;
        }
        *channel[i] = kMaxContrast;
    }
    // Then a shortfall below 0: the other two rise by it.
    for (int i = 0; i < 3; ++i) {
        const int shortfall = -*channel[i];
        if (shortfall <= 0)
            continue;
        for (int j = 0; j < 3; ++j) {
            if (j != i)
                *channel[j] += shortfall;
        }
        *channel[i] = 0;
    }
    for (int* value : channel)
        *value = std::min(*value, kMaxContrast);
    return next;
}
