/*
 * Grabs a widget into a PNG file, stopping with an empty path at the first failed step.
 */
#include "ui/testing/widget_png.h"

#include "ui/text.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ui {

std::string SaveWidgetPng(QWidget* widget, const std::string& folder, const std::string& name) {
    // Checked before mkpath, so a refused name such as "a/b" creates no folder.
    if (!widget || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const QString dir = ToQString(folder);
    if (!QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).filePath(ToQString(name) + ".png");
    if (!widget->grab().save(path, "PNG"))
        return {};
    return ToStdString(path);
}

} // namespace ui
