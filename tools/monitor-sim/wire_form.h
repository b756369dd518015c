// Request and reply shapes of the command protocol and the parsers of its two line forms.
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One received command line, in either form.
struct Request {
    enum Special { Plain, CollectSet, CollectGet };
    Form form = Form::Old;
    std::string line;  // as received, without CR LF
    std::string code;  // four-letter code ("" for a remote key)
    std::string name;  // the NP name as sent; the code in the old form
    std::string param; // old form: text after the code (a trailing "+" of an unlocked form removed); NP: the value
    bool query = false;
    bool unlocked = false; // old-form "+" forms
    Special special = Plain;
    int input = 0; // NP per-input name: 0 = current input, -1 = every input, n = input n
    bool malformed = false;
    // NP only
    std::string npId = "X";
    bool replyWanted = true;
    bool remoteKey = false;
};

// What one monitor answers, before it is put into a line form.
struct Reply {
    enum Kind { Ok, Value, Err, Locked, Unselected, TimeoutWord, List, IdLine, Silent };
    Kind kind = Ok;
    std::string text;               // value, OK echo (NP) or ID line
    std::vector<std::string> lines; // list data lines
    int waitMs = -1;                // >= 0: WAIT first, the reply after this delay

    static Reply MakeOk(std::string echo = {}) { return {Ok, std::move(echo), {}, -1}; }
    static Reply MakeValue(std::string v) { return {Value, std::move(v), {}, -1}; }
    static Reply MakeErr() { return {Err, {}, {}, -1}; }
    static Reply MakeSilent() { return {Silent, {}, {}, -1}; }
};

Request ParseOldForm(std::string_view line);
Request ParseNp(std::string_view line);

// Blanks trimmed, an optional minus sign and 1-9 digits; nothing else.
std::optional<int> ParseNumber(std::string_view text);

std::string EscapeNpValue(std::string_view value);
std::string UnescapeNpValue(std::string_view value);
// Fields of an NP line split at commas that are not escaped by a backslash; escapes are kept.
std::vector<std::string> SplitNpFields(std::string_view line);

std::string Printf3(int value); // "%03d"
std::string Printf4(int value); // "%04d"

bool IsTextCode(std::string_view code);

} // namespace sim
