// The undo history of the manual gamma editor: the last ten applied edits, each with the four curves before and
// after it and the channel edited, and the number of them currently in effect.
#pragma once

#include "Stellwarden/calibration/engine/GammaCurveFit.h"

#include <deque>

struct GammaEdit {
    GammaCurveBlock before{};
    GammaCurveBlock after{};
    int channel = 0;
};

class GammaEditHistory {
public:
    static constexpr int kLimit = 10;

    void Clear();
    // Records an applied edit: the undone edits after the current position go, and the oldest when ten are kept.
    void Append(const GammaCurveBlock& before, const GammaCurveBlock& after, int channel);

    int Count() const { return static_cast<int>(edits_.size()); }
    // The number of edits in effect, 0..Count.
    int Position() const { return position_; }
    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < Count(); }
    // The edit taken back or put in effect again; null when there is none.
    const GammaEdit* Undo();
    const GammaEdit* Redo();

private:
    std::deque<GammaEdit> edits_;
    int position_ = 0;
};
