/*
 * Brings two kinds of input, the arrow buttons and the Up and Down keys caught by an event filter
 * on the buddy edit, together in one virtual ArrowStep. The range is stored here but not applied
 * to a step; a derived control can use ClampToRange for that.
 */
#include "Stellwarden/kit/UpDownArrows.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <utility>

UpDownArrows::UpDownArrows(QWidget* parent, StepOn stepOn)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    // Without focus of their own the arrows leave the keyboard with the edit while they are
    // clicked.
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (const std::pair<QToolButton*, int>& arrow : {std::pair{up_, 1}, std::pair{down_, -1}}) {
        // A lambda takes the step by copy of a plain variable: clang before 16 cannot capture a structured binding.
        const int delta = arrow.second;
        // Press steps when the button goes down; clicked comes on release, and also on each
        // auto-repeat.
        if (stepOn == StepOn::Press)
            connect(arrow.first, &QToolButton::pressed, this, [this, delta] { ArrowStep(delta); });
        else
            connect(arrow.first, &QToolButton::clicked, this, [this, delta] { ArrowStep(delta); });
    }
}

void UpDownArrows::SetBuddy(QLineEdit* buddy) {
    // The old edit loses the filter first, or its keys would still pass through here. A null buddy
    // just detaches.
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_)
        buddy_->installEventFilter(this);
}

void UpDownArrows::SetRange(int lower, int upper) {
    // The cast wraps: 40000 is kept as -25536.
    lower_ = static_cast<std::int16_t>(lower);
    upper_ = static_cast<std::int16_t>(upper);
}

void UpDownArrows::GetRange(int& lower, int& upper) const {
    lower = lower_;
    upper = upper_;
}

int UpDownArrows::ClampToRange(long long value) const {
    // std::clamp needs low <= high, so a reversed range such as 100 to 0 is put in order first;
    // 150 then gives 100.
    const long long low = std::min(lower_, upper_);
    const long long high = std::max(lower_, upper_);
    return static_cast<int>(std::clamp(value, low, high));
}

void UpDownArrows::ReleaseArrows() {
    up_->setDown(false);
    down_->setDown(false);
}

bool UpDownArrows::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: a buddy being destroyed still sends events, and is no edit any more.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            ArrowStep(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the edit does not act on the key too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownArrows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The down arrow takes the odd pixel: a height of 25 splits into 12 and 13.
    down_->setGeometry(0, half, width(), height() - half);
}
