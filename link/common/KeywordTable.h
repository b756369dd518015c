#pragma once
// The 51 keywords of TPX_SetCommand and TPX_GetCommand: each names a monitor function, whose get and set
// operations of the connection object it runs, with the values its set accepts, its steps ("next", "+",
// "-") and its special words.

#include <string_view>

class CDisplayConnection;

inline constexpr int kKeywordCount = 51;

// The index 0-50 of a keyword (any case), or -1. A text that begins with "command" is 0, one that begins
// with "mlcommand" 44 and one that begins with "getstring" 46, whatever follows.
int ParseKeyword(std::string_view keyword);
// The keyword at an index ("power"), or nullptr.
const char* KeywordName(int index);

// Runs the keyword's get; the raw keywords take their command from the keyword text after the prefix and
// one separator. The TPX_RESULT: 0 done, 5 no get for the keyword, else the failure's code.
int DispatchGetKeyword(int index, std::string_view keywordText, CDisplayConnection& connection);
// Parses the value text and runs the keyword's set. The TPX_RESULT: 0 done, 5 no set for the keyword,
// 6 a value not accepted, else the failure's code.
int DispatchSetKeyword(int index, std::string_view value, CDisplayConnection& connection);
