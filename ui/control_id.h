// Numeric control ids on widgets, as dialog templates give them, and finding a control by its id.
#pragma once

#include <QWidget>
#include <optional>

namespace ui {

// Name of the widget property that holds the id.
inline constexpr char kControlIdProperty[] = "ctrlId";

// Gives widget the control id: the property "ctrlId" and the object name in decimal ("1000").
void SetControlId(QWidget* widget, int id);

// The control id of widget, if it has one.
std::optional<int> ControlId(const QWidget* widget);

// The nearest descendant of parent with the id (breadth first, so the parent's own controls come before those
// of widgets inside it). Like a dialog's own item lookup, it does not look inside a nested dialog: a child
// QDialog (a page) is found by its own id, its controls through FindControl on it. nullptr when not found.
QWidget* FindControlWidget(const QWidget* parent, int id);

// FindControlWidget cast to T; nullptr when not found or of another kind.
template <class T = QWidget> T* FindControl(const QWidget* parent, int id) {
    return qobject_cast<T*>(FindControlWidget(parent, id));
}

} // namespace ui
