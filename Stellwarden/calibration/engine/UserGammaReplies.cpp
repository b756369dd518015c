/*
 * Reads user-gamma tables back as text. Records empties the buffers and returns one query per
 * block, each pointing at its own place in them; once the replies are in, the checks and Value
 * work on the digits there. The object must therefore outlive the records it returned.
 */
#include "Stellwarden/calibration/engine/UserGammaReplies.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/dispatch/UserGammaBlocks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr int kBlockDigits = kUserGammaBlockValues * 4;
constexpr int kColourDigits = kUserGammaBlocks * kBlockDigits;
constexpr int kColourValues = kUserGammaBlocks * kUserGammaBlockValues;

} // namespace

// colours_ is declared before buffers_, so it is already filled when its size is taken here. The
// extra character leaves room for a terminator after the digits.
UserGammaReplies::UserGammaReplies(std::vector<int> colours)
    : colours_(std::move(colours)), buffers_(colours_.size(), std::vector<char>(kColourDigits + 1, '\0')) {}

std::vector<ST_MONITOR_COMMAND> UserGammaReplies::Records() {
    static constexpr const char* kQueries[3] = {"UGRR%04d", "UGGR%04d", "UGBR%04d"};
    std::vector<ST_MONITOR_COMMAND> records;
    for (std::size_t slot = 0; slot < colours_.size(); ++slot) {
        const int colour = std::clamp(colours_[slot], 0, 2);
        std::vector<char>& buffer = buffers_[slot];
        // Without this, digits of an earlier read could make an unanswered block pass AllDigits.
        std::fill(buffer.begin(), buffer.end(), '\0');
        for (int block = 1; block <= kUserGammaBlocks; ++block) {
            char command[16];
            std::snprintf(command, sizeof command, kQueries[colour], block);
            // Each reply lands at its block's place, so that the 16 replies run together.
            const int offset = kBlockDigits * (block - 1);
            // The last argument is what remains of the buffer from this block on: 2,049 characters
            // for block 1, 129 for block 16.
            records.push_back(CalibrationTextRecord(command, buffer.data() + offset, kColourDigits + 1 - offset));
        }
    }
    return records;
}

bool UserGammaReplies::AllDigits() const {
    return std::all_of(buffers_.begin(), buffers_.end(), [](const std::vector<char>& buffer) {
        return std::all_of(buffer.begin(), buffer.begin() + kColourDigits,
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    });
}

bool UserGammaReplies::AllValues() const {
    // Value does plain arithmetic on characters, so its result means something only for digits.
    if (!AllDigits())
        return false;
    for (std::size_t slot = 0; slot < buffers_.size(); ++slot) {
        for (int i = 0; i < kColourValues; ++i) {
            if (!IsUserGammaValue(Value(static_cast<int>(slot), i)))
                return false;
        }
    }
    return true;
}

int UserGammaReplies::Value(int slot, int index) const {
    const char* digits = buffers_[static_cast<std::size_t>(slot)].data() + 4 * index;
    // Index 2 reads characters 8 to 11; "0512" there gives 512.
    return (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 + (digits[3] - '0');
}
