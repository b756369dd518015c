#pragma once
// The slider of a value item (slider, edit and up-down control showing one number): which of its moves show the
// number only and which commit it.

#include <functional>

class QObject;
class QSlider;

// While the thumb is dragged, track runs on each move; release runs when the thumb is let go and on every
// keyboard, wheel or page move. Both stop with context.
void ConnectValueSlider(QObject* context, QSlider* slider, std::function<void()> track, std::function<void()> release);
