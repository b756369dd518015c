/*
 * A fixed array holds the states in a straight line: Push writes after position_ and pulls top_
 * down to it, which puts the states beyond out of Redo's reach without erasing them.
 */
#include "Stellwarden/calibration/pages/ContrastUndoList.h"

#include <algorithm>

void ContrastUndoList::Reset(const RGB_CONTRAST& reference) {
    entries_[0] = reference;
    position_ = 0;
    top_ = 0;
}

void ContrastUndoList::Push(const RGB_CONTRAST& state) {
    // At position_ 9 the list is full: the rotation brings the oldest entry to slot 9, where the
    // new state overwrites it, and position_ stays 9.
    if (position_ + 1 >= kEntries)
        std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());
    else
        ++position_;
    entries_[static_cast<std::size_t>(position_)] = state;
    top_ = position_;
}

const RGB_CONTRAST& ContrastUndoList::Undo() {
    if (CanUndo())
        --position_;
    return At(position_);
}

const RGB_CONTRAST& ContrastUndoList::Redo() {
    if (CanRedo())
        ++position_;
    return At(position_);
}
