/*
 * Keeps the drawn look apart from Qt's own down state: paintEvent takes it from drawnPressed_,
 * which Draw sets. Mouse, enable and owner calls all end in Draw, so a press shows at once and the
 * release falls back to pushed_. The mouse handlers let Qt act first, so on release the owner may
 * already have called SetPushed.
 */
#include "Stellwarden/kit/CPushButton.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

CPushButton::CPushButton(QWidget* parent) : QPushButton(parent) {}

CPushButton::CPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CPushButton::SetPushed(bool pushed) {
    pushed_ = pushed;
    if (isEnabled())
        Draw(pushed_);
}

void CPushButton::Draw(bool pressed) {
    if (drawnPressed_ == pressed)
        return;
    drawnPressed_ = pressed;
    update();
}

void CPushButton::OnLButtonDown() {
    mouseDown_ = true;
    Draw(true);
    setFocus(Qt::MouseFocusReason);
}

void CPushButton::OnLButtonUp() {
    mouseDown_ = false;
    // A click on an unlatched button: the press draws it pressed, the owner's SetPushed(true)
    // during the click keeps it so, and this line changes nothing. Without that call pushed_ is
    // still false and the button is drawn released.
    Draw(pushed_);
}

void CPushButton::OnLButtonDblClk() {
    // Qt's default double-click handling calls mousePressEvent, so OnLButtonDown has just set
    // mouseDown_; it is cleared again here, while the pressed look stays until the release.
    mouseDown_ = false;
    Draw(true);
    setFocus(Qt::MouseFocusReason);
}

void CPushButton::OnEnable(bool enabled) {
    // An unlatched button needs no change of look. A latched one is drawn released while disabled
    // and pressed again once enabled.
    if (!pushed_)
        return;
    if (!enabled) {
        setDefault(false);
        Draw(false);
    } else {
        Draw(true);
    }
}

void CPushButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        OnLButtonDown();
}

void CPushButton::mouseReleaseEvent(QMouseEvent* event) {
    // The default handling sends the click to the owner, which may set the new state meanwhile.
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CPushButton::mouseDoubleClickEvent(QMouseEvent* event) {
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk();
}

void CPushButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        OnEnable(isEnabled());
}

namespace {

bool IsPressKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}

} // namespace

void CPushButton::keyPressEvent(QKeyEvent* event) {
    if (IsPressKey(event)) {
        // Accepting the key without calling the base class keeps Qt from clicking and the event
        // from going on to the dialog. Enter still takes the base class's way.
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CPushButton::keyReleaseEvent(QKeyEvent* event) {
    if (IsPressKey(event)) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void CPushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Both flags are forced, because initStyleOption has filled them from Qt's own button state,
    // which does not know the latch.
    if (drawnPressed_) {
        option.state |= QStyle::State_Sunken;
        option.state &= ~QStyle::State_Raised;
    } else {
        option.state &= ~QStyle::State_Sunken;
        option.state |= QStyle::State_Raised;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

CPushButton* ReplaceWithLatchedButton(QDialog* dialog, int id) {
    auto* latched = new CPushButton(ui::FindControl<QPushButton>(dialog, id)->text(), dialog);
    ReplaceControl(dialog, id, latched);
    return latched;
}
