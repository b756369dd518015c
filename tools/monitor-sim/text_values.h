// Parsing of switch and configuration values given as text.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

std::string Lower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);
// 1/0, true/false, yes/no, on/off.
std::optional<bool> ParseBool(std::string_view text);
// A signed decimal integer, blanks around it allowed.
std::optional<int> ParseInt(std::string_view text);
// Pieces between separators, in order, blanks around each trimmed ("a; b;" -> "a", "b", "").
std::vector<std::string> Split(std::string_view text, char separator);
// Parse a value into a field; false (field unchanged) when the text does not parse.
bool AssignBool(bool& field, std::string_view text);
bool AssignInt(int& field, std::string_view text);
// "IAVD,POWR" -> {"IAVD", "POWR"}; blanks ignored; empty text gives an empty set.
std::set<std::string> ParseCodeList(std::string_view text);
// Backslash escapes \r \n \t \\ and \xNN turned into their bytes; other text unchanged.
std::string UnescapeC(std::string_view text);
// "27 18" or "2718" -> the two bytes; nullopt when not hexadecimal pairs.
std::optional<std::string> ParseHexBytes(std::string_view text);

} // namespace sim
