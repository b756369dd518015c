// Saving a widget as a PNG picture, to look at a dialog or page that a test built offscreen.
#pragma once

#include <string>

class QWidget;

namespace ui {

// Renders widget (QWidget::grab) into folder/name.png, creating the folder. Returns the file's path, or the
// empty text when the name has a folder part or the picture could not be written.
std::string SaveWidgetPng(QWidget* widget, const std::string& folder, const std::string& name);

} // namespace ui
