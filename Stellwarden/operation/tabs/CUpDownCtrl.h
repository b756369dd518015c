// An up-down control (two arrows) that steps an integer shown in its buddy edit. Before each step it asks its
// owner through the delta notification, which may change the step or refuse it; the position lives in 16 bits
// as the control's own does, and the buddy's text counts as the current position when it is a number.
#pragma once

#include "Stellwarden/kit/UpDownArrows.h"

#include <QLineEdit>
#include <cstdint>
#include <functional>

// The delta notification: the position before the step and the step the control is about to take.
struct NMUPDOWN {
    int iPos;
    int iDelta;
};

class CUpDownCtrl : public UpDownArrows {
public:
    // Width in pixels the control takes from its buddy's right side.
    static constexpr int kWidth = 16;

    explicit CUpDownCtrl(QWidget* parent = nullptr);

    // Sits at the buddy's right side, taking kWidth of its width; the buddy's Up and Down keys step too.
    void SetBuddy(QLineEdit* buddy);

    // Sets the position (its low 16 bits, clamped to the range) and writes it into the buddy ("%d").
    void SetPos(int position);
    // The buddy's number when its text is one, else the last position set.
    int GetPos() const;

    // Called before each step; a non-zero return refuses it. The handler may change iDelta.
    std::function<int(NMUPDOWN*)> onDeltaPos;

    // One step of an arrow or key: +1 up, -1 down.
    void Step(int delta);

protected:
    void ArrowStep(int delta) override { Step(delta); }
    void changeEvent(QEvent* event) override;

private:
    std::int16_t position_ = 0;
};
