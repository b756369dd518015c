// Fills the "%d" and "%f" conversions (with their flags, width and precision, "%lf" included) of a text of the
// program's string table with numbers; "%%" is one "%". Nothing else in the text is read as a conversion, so a
// text of any origin is safe to fill.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::string FormatNumbers(std::string_view format, std::initializer_list<double> values);
