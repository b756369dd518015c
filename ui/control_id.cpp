/*
 * Tags widgets with a numeric id held in a dynamic property and finds them again by searching the
 * widget tree.
 */
#include "ui/control_id.h"

#include <QDialog>
#include <QVariant>
#include <deque>

namespace ui {

void SetControlId(QWidget* widget, int id) {
    widget->setProperty(kControlIdProperty, id);
    widget->setObjectName(QString::number(id));
}

std::optional<int> ControlId(const QWidget* widget) {
    const QVariant value = widget->property(kControlIdProperty);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

// Searches level by level, so the match nearest to parent wins; parent itself is not tested.
QWidget* FindControlWidget(const QWidget* parent, int id) {
    if (!parent)
        return nullptr;
    std::deque<const QWidget*> pending{parent};
    while (!pending.empty()) {
        const QWidget* widget = pending.front();
        pending.pop_front();
        for (QObject* object : widget->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child)
                continue;
            if (ControlId(child) == id)
                return child;
            // A nested dialog can match by its own id, but its contents are not searched, so ids
            // may repeat inside it.
            if (!qobject_cast<QDialog*>(child))
                pending.push_back(child);
        }
    }
    return nullptr;
}

} // namespace ui
