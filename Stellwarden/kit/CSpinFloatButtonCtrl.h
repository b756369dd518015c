#pragma once
// An up-down control whose buddy edit shows its integer value as a scaled decimal (25 with scale 10 as "2.5"),
// so that monitor values kept as integers are shown and stepped in their natural unit. Users attach it to its
// buddy, call SetFormat with a scale of 1 or more, then SetRange and SetValue.

#include "Stellwarden/kit/UpDownArrows.h"

#include <functional>
#include <string>

class CSpinFloatButtonCtrl : public UpDownArrows {
public:
    explicit CSpinFloatButtonCtrl(QWidget* parent = nullptr);

    // The text form of the value ("%d" and 0 at construction); see ScaledValueText.
    void SetFormat(const std::string& format, int scale);
    const std::string& Format() const { return format_; }
    int Scale() const { return scale_; }

    // Clamps value to the range and writes its text into the buddy.
    void SetValue(int value);
    // The buddy's text read as a scaled integer. A value beyond the range becomes the nearer limit, whose text
    // then replaces the buddy's; a value inside it leaves the text as typed.
    int GetValue();

    // One step of the arrows or keys (delta +1 up, -1 down): the buddy's value plus delta, clamped, written
    // back as text. Returns 0, the up-down notice's result that lets the step go on.
    int OnDeltaPos(int delta);

    // Called after each step of the arrows or keys, once the buddy shows the new value.
    std::function<void()> onStep;

protected:
    void ArrowStep(int delta) override { OnDeltaPos(delta); }

private:
    long long ReadBuddy() const;
    void WriteBuddy(int value);

    std::string format_ = "%d";
    int scale_ = 0;
};
