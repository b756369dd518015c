/*
 * Turns a script line's code into a message, a shown CODE and the next action by searching one
 * constant table, whose last entry answers for codes not listed.
 */
#include "Stellwarden/calibration/engine/CalibrationLineCodes.h"

#include <array>

namespace {

struct Entry {
    int lineCode;
    LineCodeRule rule;
};

// The size is written out, so a new rule needs it raised and must stand before the placeholder.
// Code 36 shows message 7627 with CODE 41 and still goes on, while 99 stops silently.
constexpr std::array<Entry, 27> kRules{{
    {0, {0, 0, LineCodeAction::NextLine}},         {-2, {7610, 24, LineCodeAction::Stop}},
    {1, {7611, 25, LineCodeAction::Stop}},         {2, {7612, 26, LineCodeAction::Stop}},
    {-1, {7613, 27, LineCodeAction::Stop}},        {3, {7614, 28, LineCodeAction::Stop}},
    {4, {7615, 29, LineCodeAction::StopWithNote}}, {5, {7616, 30, LineCodeAction::Stop}},
    {6, {0, 0, LineCodeAction::NoteTimeout}},      {7, {7617, 31, LineCodeAction::StopOutOfRange}},
    {8, {7618, 32, LineCodeAction::Stop}},         {9, {7619, 33, LineCodeAction::StopWithNote}},
    {10, {7620, 34, LineCodeAction::Stop}},        {11, {7621, 35, LineCodeAction::Stop}},
    {12, {7622, 36, LineCodeAction::Stop}},        {13, {7623, 37, LineCodeAction::Stop}},
    {20, {7624, 38, LineCodeAction::Stop}},        {21, {7625, 39, LineCodeAction::Stop}},
    {22, {7626, 40, LineCodeAction::Stop}},        {36, {7627, 41, LineCodeAction::NextLine}},
    {37, {7628, 42, LineCodeAction::Stop}},        {38, {7629, 43, LineCodeAction::Stop}},
    {39, {7630, 44, LineCodeAction::Stop}},        {40, {7631, 45, LineCodeAction::Stop}},
    {50, {0, 0, LineCodeAction::Cancelled}},       {99, {0, 0, LineCodeAction::Stop}},
    {0, {0, 0, LineCodeAction::NextLine}}, // placeholder for any other code
}};

} // namespace

LineCodeRule LookUpLineCode(int lineCode) {
    // The bound leaves out the placeholder, which is reached only through back(); code 0 matches
    // the first entry.
    for (std::size_t i = 0; i + 1 < kRules.size(); ++i) {
        if (kRules[i].lineCode == lineCode)
            return kRules[i].rule;
    }
    return kRules.back().rule;
}
