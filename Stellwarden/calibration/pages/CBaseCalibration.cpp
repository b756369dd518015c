/*
 * Turns a dialog into an embedded tab page that Enter and Esc cannot close. Create reparents it as
 * a plain widget, lets OnInitDialog build the controls, then hooks each of them to eventFilter.
 * Keys on a control end there, and keys on the page itself end in keyPressEvent.
 */
#include "Stellwarden/calibration/pages/CBaseCalibration.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool IsEnterOrEsc(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

CBaseCalibration::CBaseCalibration(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

CBaseCalibration::~CBaseCalibration() = default;

bool CBaseCalibration::Create(QWidget* parent) {
    setParent(parent, Qt::Widget);
    hide();
    const bool created = OnInitDialog();
    // This must follow OnInitDialog: findChildren sees the widgets existing now, at every depth,
    // so a control added later would not be filtered.
    for (QWidget* child : findChildren<QWidget*>()) {
        // A button never takes Enter as a click of its own.
        if (auto* button = qobject_cast<QPushButton*>(child))
            button->setAutoDefault(false);
        child->installEventFilter(this);
    }
    return created;
}

bool CBaseCalibration::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnterOrEsc(event)) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CBaseCalibration::keyPressEvent(QKeyEvent* event) {
    if (IsEnterOrEsc(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBaseCalibration::contextMenuEvent(QContextMenuEvent* event) {
    event->ignore();
}
