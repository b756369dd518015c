// One read of a monitor's user-gamma blocks for some of its colours: the 16 block queries of each colour, the
// buffers their replies run together in (2,048 digits per colour), and the check and conversion of what came back.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <vector>

class UserGammaReplies {
public:
    // colours: 0 red, 1 green, 2 blue, in the order they are queried.
    explicit UserGammaReplies(std::vector<int> colours);

    // The 16 text queries ("UGRR%04d", "UGGR%04d", "UGBR%04d") of each colour in order, their buffers emptied.
    // The records point into this object.
    std::vector<ST_MONITOR_COMMAND> Records();

    // Whether every reply character of every colour is a decimal digit.
    bool AllDigits() const;
    // Whether, in addition, every value is at most 1023.
    bool AllValues() const;
    // Entry index (0-511) of the colour at position slot of the list given; only after AllDigits.
    int Value(int slot, int index) const;

private:
    std::vector<int> colours_;
    std::vector<std::vector<char>> buffers_;
};
