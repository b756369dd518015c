#pragma once
// The user white balance of a monitor as the colour adjustment page edits it: the red, green and blue gains
// (CRTR, CRTG, CRTB; 256 is unity), and how weakening one colour moves them.

#include <array>

struct RGB_CONTRAST {
    int red = 256;
    int green = 256;
    int blue = 256;

    bool operator==(const RGB_CONTRAST&) const = default;
};

// The highest gain a channel takes.
inline constexpr int kMaxContrast = 256;

// The gains after adding add to current: a channel pushed past 256 gives its excess back by lowering the other
// two, one driven below 0 takes its shortfall from them (red, then green, then blue each time), and whatever
// still passes 256 stops there.
RGB_CONTRAST WeakenContrast(const RGB_CONTRAST& current, const RGB_CONTRAST& add);
