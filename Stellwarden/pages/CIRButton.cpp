#include "Stellwarden/pages/CIRButton.h"

#include "Stellwarden/pages/CIROperation.h"

#include <QMouseEvent>
#include <QPointer>

CIRButton::CIRButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

CIROperation* CIRButton::Page() const {
    return dynamic_cast<CIROperation*>(parentWidget());
}

void CIRButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    grabMouse();
    if (CIROperation* page = Page())
        page->KeyEvent(code_, false);
}

void CIRButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // The page may show a message box; the button may be gone when it returns.
    QPointer<CIRButton> self(this);
    if (CIROperation* page = Page())
        page->KeyEvent(code_, true);
    if (self)
        releaseMouse();
}

void CIRButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The default would treat the second click as a press; it only draws the button here.
    QPushButton::mousePressEvent(event);
}
