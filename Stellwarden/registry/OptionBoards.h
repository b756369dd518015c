// What a monitor reports of its option boards, read by one rule wherever a monitor is identified (the monitor
// search and "Get Monitor's Information"): boards are optional, so a query the monitor refuses ends nothing and
// leaves what the record holds of that board.
#pragma once

#include <functional>

class CModelCode;

// How the boards are asked over the caller's link: a number query ("OPTB????") and a setting ("OPTS0001"),
// each giving the link's result code (0 done).
struct OptionBoardLink {
    std::function<int(const char* query, int* value)> queryNumber;
    std::function<int(const char* command)> send;
};

inline constexpr int kOptionFlagExpansionBoard = 0x1; // bit 0: an expansion board is fitted
inline constexpr int kOptionFlagOptionSlot = 0x2;     // bit 1: the option slot took its setting back

// Family 7: "OPTB????" answered sets bit 0 of optionFlags when non-zero and clears it when zero. Family 7 models
// 6, 9 and 15: "OPTS????" answered is sent back as "OPTS%04d"; accepted sets bit 1, refused clears it. A query
// that fails leaves its bit as it was.
void ReadOptionBoards(const CModelCode& model, const OptionBoardLink& link, int* optionFlags);
