/*
 * Keeps a 16-bit position in step with the number shown in the buddy edit. A step takes its start
 * from GetPos, so a typed number counts, offers the change to onDeltaPos, and stores the outcome
 * through SetPos, which also rewrites the edit.
 */
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"

#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/text.h"

#include <QEvent>
#include <QLineEdit>

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : UpDownArrows(parent, StepOn::Press) {}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy) {
    UpDownArrows::SetBuddy(buddy);
    if (!buddy)
        return;
    const QRect place = buddy->geometry();
    buddy->setGeometry(place.adjusted(0, 0, -kWidth, 0));
    // QRect::right() is left + width - 1, hence the + 1: an edit 100 wide at x 0 keeps 0-83 and
    // the arrows start at 84.
    setGeometry(place.right() - kWidth + 1, place.top(), kWidth, place.height());
}

void CUpDownCtrl::SetPos(int position) {
    // The inner cast wraps before the clamp: 40000 becomes -25536 and is clamped from there.
    position_ = static_cast<std::int16_t>(ClampToRange(static_cast<std::int16_t>(position)));
    if (QLineEdit* buddy = GetBuddy())
        buddy->setText(ui::ToQString(FormatInt("%d", position_)));
}

int CUpDownCtrl::GetPos() const {
    if (const QLineEdit* buddy = GetBuddy()) {
        if (const std::optional<int> typed = ParseWholeInt(ui::ToStdString(buddy->text())))
            return ClampToRange(*typed);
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

void CUpDownCtrl::changeEvent(QEvent* event) {
    // Disabling ends a held arrow's repeat: the arrow is released and steps no more until pressed again.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        ReleaseArrows();
    QWidget::changeEvent(event);
}
