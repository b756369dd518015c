#include "Stellwarden/operation/tabs/CIRButton.h"

#include "Stellwarden/operation/tabs/CIROperation.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

CIRButton::CIRButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

CIROperation* CIRButton::Page() const {
    return dynamic_cast<CIROperation*>(parentWidget());
}

// The release reaches this button through Qt's own hold of the pressed widget, wherever the pointer goes. An
// explicit grab would outlive a modal window that swallows the release and take every later click.
void CIRButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    QPointer<CIRButton> self(this);
    if (CIROperation* page = Page())
        page->KeyEvent(code_, false);
    // A modal window shown for the press (a step's progress window, a message) keeps a release made while it is
    // up from every window beneath it: the click ends here then.
    if (self && pressed_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        EndClick();
}

void CIRButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    EndClick();
}

void CIRButton::LetGo() {
    if (pressed_)
        EndClick();
}

void CIRButton::EndClick() {
    pressed_ = false;
    setDown(false);
    if (CIROperation* page = Page())
        page->KeyEvent(code_, true);
}

void CIRButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The default would treat the second click as a press; it only draws the button here.
    QPushButton::mousePressEvent(event);
}
