/*
 * Asks for the option boards through the caller's two functions and changes only the flag bits
 * whose query was answered.
 */
#include "Stellwarden/registry/OptionBoards.h"

#include "Stellwarden/dispatch/CModelCode.h"

#include <cstdio>

namespace {

int WithBit(int flags, int bit, bool set) {
    return set ? (flags | bit) : (flags & ~bit);
}

} // namespace

void ReadOptionBoards(const CModelCode& model, const OptionBoardLink& link, int* optionFlags) {
    int value = 0;
    if (model.IsFamily7() && link.queryNumber("OPTB????", &value) == 0) {
        *optionFlags = WithBit(*optionFlags, kOptionFlagExpansionBoard, value != 0);
    }
    if (model.IsFamily7Model6Or9Or15() && link.queryNumber("OPTS????", &value) == 0) {
        // Sixteen bytes hold "OPTS", the longest 32-bit number with its sign (11 characters) and
        // the final zero.
        char command[16];
        std::snprintf(command, sizeof command, "OPTS%04d", value);
        *optionFlags = WithBit(*optionFlags, kOptionFlagOptionSlot, link.send(command) == 0);
    }
}
