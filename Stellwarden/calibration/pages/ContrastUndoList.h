#pragma once
// The last states of the white balance gains that Undo and Redo walk on the colour adjustment page: at most ten,
// the first being the reference (the gains at the last selection, save or cancel) until newer states push it out.

#include "Stellwarden/calibration/pages/RgbContrast.h"

#include <array>
#include <cstddef>

class ContrastUndoList {
public:
    static constexpr int kEntries = 10;

    // The list holds reference alone, as entry 0 and the current position.
    void Reset(const RGB_CONTRAST& reference);
    // A new state after the current position: the states Redo could reach are dropped, and past ten entries the
    // oldest one goes.
    void Push(const RGB_CONTRAST& state);
    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < top_; }
    // One step back or forward, when there is one; the state at the new position.
    const RGB_CONTRAST& Undo();
    const RGB_CONTRAST& Redo();

    int Position() const { return position_; }
    int Top() const { return top_; }
    const RGB_CONTRAST& At(int index) const { return entries_[static_cast<std::size_t>(index)]; }

private:
    std::array<RGB_CONTRAST, kEntries> entries_{};
    int position_ = 0;
    int top_ = 0;
};
