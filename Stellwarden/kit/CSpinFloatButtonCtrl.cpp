#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"

#include "Stellwarden/kit/ScaledDecimal.h"
#include "ui/text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

CSpinFloatButtonCtrl::CSpinFloatButtonCtrl(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
    connect(down_, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
}

void CSpinFloatButtonCtrl::SetBuddy(QLineEdit* buddy) {
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_)
        buddy_->installEventFilter(this);
}

void CSpinFloatButtonCtrl::SetRange(int lower, int upper) {
    lower_ = static_cast<std::int16_t>(lower);
    upper_ = static_cast<std::int16_t>(upper);
}

void CSpinFloatButtonCtrl::GetRange(int& lower, int& upper) const {
    lower = lower_;
    upper = upper_;
}

void CSpinFloatButtonCtrl::SetFormat(const std::string& format, int scale) {
    format_ = format;
    scale_ = scale;
}

int CSpinFloatButtonCtrl::Clamp(long long value) const {
    const long long low = std::min(lower_, upper_);
    const long long high = std::max(lower_, upper_);
    return static_cast<int>(std::clamp(value, low, high));
}

long long CSpinFloatButtonCtrl::ReadBuddy() const {
    return buddy_ ? ReadScaledValue(ui::ToStdString(buddy_->text()), scale_) : 0;
}

void CSpinFloatButtonCtrl::WriteBuddy(int value) {
    if (buddy_)
        buddy_->setText(ui::ToQString(ScaledValueText(format_, scale_, value)));
}

void CSpinFloatButtonCtrl::SetValue(int value) {
    WriteBuddy(Clamp(value));
}

int CSpinFloatButtonCtrl::GetValue() {
    const long long read = ReadBuddy();
    const int value = Clamp(read);
    if (value != read)
        WriteBuddy(value);
    return value;
}

int CSpinFloatButtonCtrl::OnDeltaPos(int delta) {
    WriteBuddy(Clamp(ReadBuddy() + delta));
    if (onStep)
        onStep();
    return 0;
}

bool CSpinFloatButtonCtrl::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: a buddy being destroyed still sends events, and is no edit any more.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            OnDeltaPos(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CSpinFloatButtonCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
