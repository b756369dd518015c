// Texts of the string table by numeric id, and the optional resource library that replaces them.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

// A value for a "%d" (int) or "%s" (text) conversion of FillFormat.
using FormatArg = std::variant<int, std::string>;

// How FillFormat treats "%%".
enum class PercentPairs {
    Collapse, // "%%" is one "%", as in every string-table text
    Keep,     // "%%" stays as it stands: only "%s" and "%d" mean anything
};

// format with its "%s", "%d" and "%0<width>d" (zero-padded, width up to 99) conversions filled from args in order.
// The text is never handed to printf: a
// conversion whose argument is missing or of the other kind, and any other conversion, stays as it stands; an
// inserted value is never read as a format.
std::string FillFormat(std::string_view format, std::initializer_list<FormatArg> args,
                       PercentPairs pairs = PercentPairs::Collapse);

// FillFormat of the text of string id.
std::string FormatResString(int id, std::initializer_list<FormatArg> args);

// The text of string id as UTF-8; the empty text when there is no such string. While a resource library is
// loaded it is the only source of texts (as the program's own resources are not consulted then). Any thread.
std::string LoadResString(int id);

// LoadResString converted for a widget.
QString LoadResQString(int id);

// Loads the resource library fileName from folder (the program's folder) and makes it the source of all texts.
// fileName must be a bare file name: no folder part, "." or ".."; a Windows name "x.dll" means "libx.so".
// False, and the built-in texts stay, when the name is refused, the library does not load or lacks
// StellResourceString. A library loaded before is freed first.
bool LoadResourceLibrary(const std::string& folder, const std::string& fileName);

// Frees the resource library, if any; the built-in texts serve again.
void FreeResourceLibrary();

bool IsResourceLibraryLoaded();

// The path LoadResourceLibrary would load for fileName, or the empty text when the name is refused.
std::string ResourceLibraryPath(const std::string& folder, const std::string& fileName);

} // namespace ui
