#include "Stellwarden/operation/tabs/ValueSlider.h"

#include <QSlider>

void ConnectValueSlider(QObject* context, QSlider* slider, std::function<void()> track, std::function<void()> release) {
    QObject::connect(slider, &QSlider::sliderMoved, context, track);
    QObject::connect(slider, &QSlider::sliderReleased, context, release);
    // Moves while the thumb is held are the drag, committed on release.
    QObject::connect(slider, &QSlider::actionTriggered, context, [slider, release] {
        if (!slider->isSliderDown())
            release();
    });
}
