// Message texts of the monitor list export and import.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class QWidget;

// text with its "%s" and "%d" placeholders replaced, in order, by values (never used as a format, so a value
// holding "%" is shown as it is). Placeholders beyond the values stay.
std::string FillTextPlaceholders(std::string text, std::initializer_list<std::string_view> values);

// An error box (OK, error icon) with text, which comes from string textId.
void ShowMonitorListError(QWidget* owner, int textId, const std::string& text);

// The error box of a file that cannot be opened or written: string 199 "Cannot open file.\r\n%s" with the path.
void ShowCannotOpenFile(QWidget* owner, const std::string& path);

// The part of path after its last "/".
std::string FileNameOf(const std::string& path);
