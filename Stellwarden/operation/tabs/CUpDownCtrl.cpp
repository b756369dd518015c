#include "Stellwarden/operation/tabs/CUpDownCtrl.h"

#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // A step on the press and on each repeat, as the arrows of an up-down control act.
    connect(up_, &QToolButton::pressed, this, [this] { Step(1); });
    connect(down_, &QToolButton::pressed, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy) {
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (!buddy_)
        return;
    buddy_->installEventFilter(this);
    const QRect place = buddy_->geometry();
    buddy_->setGeometry(place.adjusted(0, 0, -kWidth, 0));
    setGeometry(place.right() - kWidth + 1, place.top(), kWidth, place.height());
}

void CUpDownCtrl::SetRange(int lower, int upper) {
    lower_ = static_cast<std::int16_t>(lower);
    upper_ = static_cast<std::int16_t>(upper);
}

void CUpDownCtrl::GetRange(int& lower, int& upper) const {
    lower = lower_;
    upper = upper_;
}

int CUpDownCtrl::Clamp(int value) const {
    return std::clamp(value, static_cast<int>(std::min(lower_, upper_)), static_cast<int>(std::max(lower_, upper_)));
}

void CUpDownCtrl::SetPos(int position) {
    position_ = static_cast<std::int16_t>(Clamp(static_cast<std::int16_t>(position)));
    if (buddy_)
        buddy_->setText(ui::ToQString(FormatInt("%d", position_)));
}

int CUpDownCtrl::GetPos() const {
    if (buddy_) {
        if (const std::optional<int> typed = ParseWholeInt(ui::ToStdString(buddy_->text())))
            return Clamp(*typed);
    }
    return position_;
}

void CUpDownCtrl::Step(int delta) {
    NMUPDOWN change{GetPos(), delta};
    if (onDeltaPos && onDeltaPos(&change) != 0)
        return;
    if (change.iDelta != 0)
        SetPos(change.iPos + change.iDelta);
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: a buddy being destroyed still sends events, and is no edit any more.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDownCtrl::changeEvent(QEvent* event) {
    // Disabling ends a held arrow's repeat: the arrow is released and steps no more until pressed again.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        up_->setDown(false);
        down_->setDown(false);
    }
    QWidget::changeEvent(event);
}

void CUpDownCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
