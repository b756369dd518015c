/*
 * A deque of edits is split by position_: those before it are in effect, and those from it onwards
 * can be redone.
 */
#include "Stellwarden/calibration/pages/GammaEditHistory.h"

void GammaEditHistory::Clear() {
    edits_.clear();
    position_ = 0;
}

void GammaEditHistory::Append(const GammaCurveBlock& before, const GammaCurveBlock& after, int channel) {
    // Cutting first matters: after one Undo in a full list nine edits remain, so the new one fits
    // without losing the oldest.
    edits_.resize(static_cast<std::size_t>(position_));
    if (Count() >= kLimit)
        edits_.pop_front();
    edits_.push_back(GammaEdit{before, after, channel});
    position_ = Count();
}

const GammaEdit* GammaEditHistory::Undo() {
    if (!CanUndo())
        return nullptr;
    --position_;
    return &edits_[static_cast<std::size_t>(position_)];
}

const GammaEdit* GammaEditHistory::Redo() {
    if (!CanRedo())
        return nullptr;
    // Returns the edit at the old position, whose after curves the caller needs, then counts it as
    // in effect.
    return &edits_[static_cast<std::size_t>(position_++)];
}
