/*
 * Runs a monitor function from keyword text: a table pairs each name with a get and a set that
 * call the connection object. A caller first turns the name into an index with ParseKeyword, then
 * passes the index to one of the two dispatchers. A get needs just the connection and, for the raw
 * keywords, the keyword text; a set wraps the value in a SetCall, tests whole-text words such as
 * "next", then parses tokens. The table holds no state of its own: records and failure codes live
 * in the connection, whose FailureCode is read after an operation reports failure.
 */
#include "link/common/KeywordTable.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "link/common/CDisplayConnection.h"
#include "link/common/CLinkLog.h"
#include "platform/file_text.h"
#include "link/common/LineProtocolText.h"
#include "link/common/ReplyText.h"
#include "link/common/TpxTypes.h"

namespace {

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

// A token of a value text longer than this counts as empty.
constexpr size_t kMaxToken = 258;

// One set call: the value text, its parsing and the keyword's failure records.
class SetCall {
public:
    // The value is held as a view, so its text must outlive the call. The failure text starts as
    // the whole value, which is what Invalid would log if no token had been taken.
    SetCall(CDisplayConnection& c, const char* keyword, std::string_view value)
        : connection(c), keyword_(keyword), value_(value), failedFrom_(value) {}

    const std::string_view& Value() const { return value_; }
    // A step or special word: the whole value text, in any case.
    bool Is(std::string_view word) const { return platform::EqualNoCase(value_, word); }

    // The first token: the position of a word of the list (alternatives of one position separated by "|"),
    // else a number that begins with a digit; nothing when it is neither or outside min..max.
    std::optional<int> Number(int min, int max, std::initializer_list<const char*> words = {}) {
        // Text after the first token is not looked at: "5 abc" gives 5.
        size_t position = 0;
        return Parse(NextToken(position), min, max, words);
    }
    // The first token and the one after it, each a number within min..max.
    std::optional<std::pair<int, int>> TwoNumbers(int min, int max) {
        // Both reads share the position, so the second starts where the first stopped. "10, 20"
        // gives 10 and 20, "10,20,30" gives the same, and "10" alone fails because the second
        // token is empty.
        size_t position = 0;
        std::optional<int> first = Parse(NextToken(position), min, max, {});
        if (!first)
            return std::nullopt;
        std::optional<int> second = Parse(NextToken(position), min, max, {});
        if (!second)
            return std::nullopt;
        return std::make_pair(*first, *second);
    }

    // A value not accepted: logged with the text from the token that failed, "ERR" recorded, 6.
    int Invalid() {
        // A view need not end in the null character that %s relies on, hence the copy into a
        // string.
        LinkError("unknown command option - [%s] %s", keyword_, std::string(failedFrom_).c_str());
        connection.RecordResult(keyword_, "ERR");
        return TPX_INVALID_DATA;
    }
    // The code of an operation's result.
    int Result(bool done) const { return done ? TPX_OK : connection.FailureCode(); }

    CDisplayConnection& connection;

private:
    // The next token from position on (leading commas, spaces and tabs skipped); notes where it begins.
    std::string_view NextToken(size_t& position) {
        // A run of separators counts as one, so an empty field cannot be expressed: "10,,20" is
        // two tokens, not three.
        while (position < value_.size() && IsSeparator(value_[position]))
            ++position;
        size_t start = position;
        while (position < value_.size() && !IsSeparator(value_[position]))
            ++position;
        // Noted before parsing and kept up to the end of the value, not of the token: for
        // "10,abc,7" a failure at the second token logs "abc,7".
        failedFrom_ = value_.substr(start);
        std::string_view token = value_.substr(start, position - start);
        // An over-long token becomes empty and so fails in Parse, while the failure text still
        // shows it in full.
        return token.size() > kMaxToken ? std::string_view() : token;
    }

    static std::optional<int> Parse(std::string_view token, int min, int max,
                                    std::initializer_list<const char*> words) {
        // Counts list positions, not alternatives, so words joined by a bar share one value. An
        // empty entry matches nothing, since its inner loop never runs, but it still takes a
        // position.
        int index = 0;
        for (const char* alternatives : words) {
            std::string_view rest(alternatives);
            while (!rest.empty()) {
                size_t bar = rest.find('|');
                // A matched word is judged by the same range as a number, and a match outside it
                // ends the search instead of going on to the digits.
                if (platform::EqualNoCase(token, rest.substr(0, bar)))
                    return index >= min && index <= max ? std::optional<int>(index) : std::nullopt;
                // After the last alternative the rest must become empty to end the loop; npos + 1
                // wraps to 0 and would test the same text again forever.
                rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
            }
            ++index;
        }
        // This test comes before the conversion because LeadingNumber also takes blanks and signs
        // and gives 0 for text without digits: "abc" would pass as 0 and "+5" as 5.
        if (token.empty() || token[0] < '0' || token[0] > '9')
            return std::nullopt;
        // Trailing characters are ignored, so "12abc" is 12. A huge number is clamped to INT_MAX
        // and then fails the maximum.
        int number = LeadingNumber(token);
        return number >= min && number <= max ? std::optional<int>(number) : std::nullopt;
    }

    const char* keyword_;
    std::string_view value_;
    std::string_view failedFrom_;
};

using Connection = CDisplayConnection;
using Get = bool (*)(Connection&, std::string_view keywordText);
using Set = int (*)(SetCall&);

// A set of one number with its words; the operation takes the number.
template <typename Operation>
int SetNumberValue(SetCall& s, int min, int max, Operation operation, std::initializer_list<const char*> words = {}) {
    // A word and a number both arrive here as an int, and the operation runs only for an accepted
    // one. A refused value goes to Invalid without the operation being called.
    std::optional<int> value = s.Number(min, max, words);
    return value ? s.Result(operation(s.connection, *value)) : s.Invalid();
}

// A step: the current value read with the get operation (recorded), the next one set without the check.
int Step(SetCall& s, int (Connection::*get)(), bool (Connection::*set)(int, bool), int (*next)(int)) {
    // A negative reading is a failed get; the set is then skipped and the connection's failure
    // code returned. The value from next goes to the set past Number and its limits, so next has
    // to keep it in range.
    int current = (s.connection.*get)();
    if (current < 0)
        return s.Result(false);
    return s.Result((s.connection.*set)(next(current), true));
}

// "+" and "-" of a level 0-31: a level at its end is left as it is, and that succeeds.
int LevelStep(SetCall& s, int (Connection::*get)(), bool (Connection::*set)(int, bool), const char* what) {
    // Whatever is not "+" counts as "-", so callers must test for both signs before coming here.
    const bool up = s.Is("+");
    int current = (s.connection.*get)();
    if (current < 0)
        return s.Result(false);
    // At 31 the step up ends without a set, while 30 still goes to 31. A caller repeating "+" sees
    // success at the end, not an error.
    if (up && current > 30) {
        LinkTrace("Not increased the %s because of max value.", what);
        return TPX_OK;
    }
    if (!up && current <= 0) {
        LinkTrace("Not decreased the %s because of min value.", what);
        return TPX_OK;
    }
    return s.Result((s.connection.*set)(up ? current + 1 : current - 1, true));
}

// The PIP window one corner on: (0, 0), (100, 0), (100, 100), (0, 100), and back to (0, 0).
std::pair<int, int> NextCorner(int x, int y) {
    // The new x comes from the old y and the new y from the old x. From (100, 0), y below 50 gives
    // x 100 and x at 50 or more gives y 100, so (100, 100). A window between corners is judged by
    // halves: (30, 70) goes to (0, 0).
    return {y >= 50 ? 0 : 100, x >= 50 ? 100 : 0};
}

int PipCornerStep(SetCall& s) {
    int x = 0;
    int y = 0;
    // The position read is also handed to the set beside the new one; the set in PipCornerStep2
    // takes no old position. The early return must stay ahead of NextCorner, or a failed get would
    // step from the initial zeros or a partial reading.
    if (!s.connection.GetPipPosition(&x, &y))
        return s.Result(false);
    auto [nextX, nextY] = NextCorner(x, y);
    return s.Result(s.connection.SetPipPosition(nextX, nextY, true, x, y));
}

int PipCornerStep2(SetCall& s) {
    int x = 0;
    int y = 0;
    if (!s.connection.GetPipPosition2(&x, &y))
        return s.Result(false);
    auto [nextX, nextY] = NextCorner(x, y);
    return s.Result(s.connection.SetPipPosition2(nextX, nextY, true));
}

// Shared by "pipinput" and "subinput", so a change to the range applies to both.
int SubInput(SetCall& s) {
    return SetNumberValue(s, 1, 100, [](Connection& c, int v) { return c.SetSubInput(v); });
}

// One row of the table. Its position is the keyword's index, and ParseKeyword returns 0, 44 and 46
// as plain numbers, so inserting or moving rows ahead of those means changing the numbers too. Too
// few rows would leave null names for the search to compare; too many do not compile.
struct Keyword {
    const char* name;
    Get get; // nullptr: not supported
    Set set; // nullptr: not supported
};

// clang-format off
const Keyword kKeywords[kKeywordCount] = {
    {"command",
     [](Connection& c, std::string_view text) { return c.QueryRawCommand(text); },
     [](SetCall& s) { return s.Result(s.connection.SendRawCommand(s.Value())); }},
    {"power",
     [](Connection& c, std::string_view) { return c.GetPower() >= 0; },
     [](SetCall& s) {
         // The step word must be the whole value, while Number skips leading separators. So " on"
         // is accepted as 1, but " next" is no step and is refused as a value.
         if (s.Is("next"))
             return s.Result(s.connection.SetPower(1, true));
         return SetNumberValue(s, 0, 1, [](Connection& c, int v) { return c.SetPower(v); }, {"off", "on"});
     }},
    {"input",
     [](Connection& c, std::string_view) { return c.GetInput() >= 0; },
     [](SetCall& s) {
         // This lambda reads no current input first, unlike the keywords that go through Step;
         // working out the next one is left to the connection.
         if (s.Is("next"))
             return s.Result(s.connection.SetInput(0, true));
         return SetNumberValue(s, 0, 100, [](Connection& c, int v) { return c.SetInput(v); });
     }},
    {"multi",
     [](Connection& c, std::string_view) { return c.GetMultiMode() >= 0; },
     [](SetCall& s) {
         // Every mode but 1 goes to 1, so a PBP mode (2 or 3) changes to PIP rather than to off; 1
         // goes to 0.
         if (s.Is("pipnext"))
             return Step(s, &Connection::GetMultiMode, &Connection::SetMultiMode,
                         [](int v) { return v == 1 ? 0 : 1; });
         // Off and PIP both enter the cycle at 2; then 2 gives 3 and 3 gives 0.
         if (s.Is("pbpnext"))
             return Step(s, &Connection::GetMultiMode, &Connection::SetMultiMode,
                         [](int v) { return v == 2 ? 3 : v == 3 ? 0 : 2; });
         return SetNumberValue(s, 0, 3, [](Connection& c, int v) { return c.SetMultiMode(v); },
                               {"off", "pip", "pbp", "pbp2"});
     }},
    {"pipsize",
     [](Connection& c, std::string_view) { return c.GetPipSize() >= 0; },
     [](SetCall& s) {
         // Steps downwards and wraps: 2 (large), 1 (medium), 0 (small), then 2 again.
         if (s.Is("next"))
             return Step(s, &Connection::GetPipSize, &Connection::SetPipSize,
                         [](int v) { return v - 1 < 0 ? 2 : v - 1; });
         return SetNumberValue(s, 0, 2, [](Connection& c, int v) { return c.SetPipSize(v); },
                               {"small", "medium", "large"});
     }},
    {"pippos",
     [](Connection& c, std::string_view) { return c.GetPipPosition(); },
     [](SetCall& s) {
         if (s.Is("next"))
             return PipCornerStep(s);
         auto xy = s.TwoNumbers(0, 100);
         return xy ? s.Result(s.connection.SetPipPosition(xy->first, xy->second)) : s.Invalid();
     }},
    {"pipinput", [](Connection& c, std::string_view) { return c.GetSubInput() >= 0; }, SubInput},
    {"pipblend",
     [](Connection& c, std::string_view) { return c.GetPipBlend() >= 0; },
     [](SetCall& s) {
         // The step has three stops although a number may be up to 15: 0 to 2 goes to 3, 3 to 5
         // goes to 6, and 6 or more goes back to 0. A level of 4 set by number thus steps to 6.
         if (s.Is("next"))
             return Step(s, &Connection::GetPipBlend, &Connection::SetPipBlend,
                         [](int v) { return v <= 2 ? 3 : v <= 5 ? 6 : 0; });
         return SetNumberValue(s, 0, 15, [](Connection& c, int v) { return c.SetPipBlend(v); });
     }},
    {"sound",
     [](Connection& c, std::string_view) { return c.GetSoundSource() >= 0; },
     [](SetCall& s) {
         if (s.Is("next"))
             return Step(s, &Connection::GetSoundSource, &Connection::SetSoundSource,
                         [](int v) { return v == 1 ? 2 : 1; });
         // The empty first entry fills position 0, which the minimum of 1 excludes, so that "pc"
         // and "main" fall on 1 and "av" and "sub" on 2.
         return SetNumberValue(s, 1, 2, [](Connection& c, int v) { return c.SetSoundSource(v); },
                               {"", "pc|main", "av|sub"});
     }},
    {"mainpos",
     [](Connection& c, std::string_view) { return c.GetMainPosition() >= 0; },
     [](SetCall& s) {
         if (s.Is("next"))
             return Step(s, &Connection::GetMainPosition, &Connection::SetMainPosition,
                         [](int v) { return v + 1 > 1 ? 0 : v + 1; });
         return SetNumberValue(s, 0, 1, [](Connection& c, int v) { return c.SetMainPosition(v); },
                               {"left", "right"});
     }},
    {"pbp2pos",
     [](Connection& c, std::string_view) { return c.GetPbp2Position() >= 0; },
     [](SetCall& s) {
         // Runs 0, 1, 2 and back to 0, which is top, center, bottom in the words below.
         if (s.Is("next"))
             return Step(s, &Connection::GetPbp2Position, &Connection::SetPbp2Position,
                         [](int v) { return v + 1 > 2 ? 0 : v + 1; });
         return SetNumberValue(s, 0, 2, [](Connection& c, int v) { return c.SetPbp2Position(v); },
                               {"top", "center", "bottom"});
     }},
    {"model", [](Connection& c, std::string_view) { return c.GetModelName(); }, nullptr},
    {"version", [](Connection& c, std::string_view) { return c.GetFirmwareVersion(); }, nullptr},
    {"serial", [](Connection& c, std::string_view) { return c.GetSerialNumber(); }, nullptr},
    {"targetid", nullptr,
     [](SetCall& s) {
         // "clear" and "0" end in the same call.
         if (s.Is("clear"))
             return s.Result(s.connection.LockTargetId(0));
         return SetNumberValue(s, 0, 255, [](Connection& c, int v) { return c.LockTargetId(v); });
     }},
    {"suboff",
     [](Connection& c, std::string_view) { return c.GetSubAutoOff() >= 0; },
     [](SetCall& s) {
         return SetNumberValue(s, 0, 1, [](Connection& c, int v) { return c.SetSubAutoOff(v); },
                               {"manual", "auto"});
     }},
    {"brightmode",
     [](Connection& c, std::string_view) { return c.GetBrightMode() >= 0; },
     [](SetCall& s) {
         // A word's place in the list is the value passed on: "vivid" and "2" both give 2, so
         // reordering the list changes what the words set.
         return SetNumberValue(s, 0, 3, [](Connection& c, int v) { return c.SetBrightMode(v); },
                               {"normal", "office", "vivid", "srgb"});
     }},
    {"bright",
     [](Connection& c, std::string_view) { return c.GetBrightness() >= 0; },
     [](SetCall& s) {
         // The sign must be the whole text. "+5" falls through to the number parse, which refuses
         // it for not beginning with a digit, so a step is one level at a time.
         if (s.Is("+") || s.Is("-"))
             return LevelStep(s, &Connection::GetBrightness, &Connection::SetBrightness, "brightness");
         return SetNumberValue(s, 0, 31, [](Connection& c, int v) { return c.SetBrightness(v); });
     }},
    {"volume",
     [](Connection& c, std::string_view) { return c.GetVolume() >= 0; },
     [](SetCall& s) {
         if (s.Is("+") || s.Is("-"))
             return LevelStep(s, &Connection::GetVolume, &Connection::SetVolume, "volume");
         return SetNumberValue(s, 0, 31, [](Connection& c, int v) { return c.SetVolume(v); });
     }},
    {"mute",
     [](Connection& c, std::string_view) { return c.GetMute() >= 0; },
     [](SetCall& s) {
         return SetNumberValue(s, 0, 1, [](Connection& c, int v) { return c.SetMute(v); }, {"off", "on"});
     }},
    {"standbycause",
     [](Connection& c, std::string_view) { return c.GetStandbyCause() >= 0; },
     [](SetCall& s) { return s.Result(s.connection.ClearStandbyCause()); }},
    {"setid",
     [](Connection& c, std::string_view) { return c.GetId() >= 0; },
     [](SetCall& s) {
         // "clear" and "0" both pass 0 but differ in the second argument: the words pass true, a
         // number passes false.
         if (s.Is("auto"))
             return s.Result(s.connection.SetId(1, true));
         if (s.Is("clear"))
             return s.Result(s.connection.SetId(0, true));
         return SetNumberValue(s, 0, 255, [](Connection& c, int v) { return c.SetId(v, false); });
     }},
    {"checkid", [](Connection& c, std::string_view) { return c.SetAndCollectIds(); }, nullptr},
    {"allreset", nullptr, [](SetCall& s) { return s.Result(s.connection.ExecuteAllReset()); }},
    {"temperature", [](Connection& c, std::string_view) { return c.GetTemperature(); }, nullptr},
    {"fan", [](Connection& c, std::string_view) { return c.GetFanStatus() >= 0; }, nullptr},
    {"usagetime", [](Connection& c, std::string_view) { return c.GetUsageTime() >= 0; }, nullptr},
    {"resolution", [](Connection& c, std::string_view) { return c.GetResolution(); }, nullptr},
    {"offtimer",
     [](Connection& c, std::string_view) { return c.GetOffTimer() >= 0; },
     [](SetCall& s) {
         // "off" is another spelling of 0, which the number range also admits.
         if (s.Is("off"))
             return s.Result(s.connection.SetOffTimer(0));
         return SetNumberValue(s, 0, 23, [](Connection& c, int v) { return c.SetOffTimer(v); });
     }},
    {"bezel",
     [](Connection& c, std::string_view) { return c.GetBezel(); },
     [](SetCall& s) {
         auto size = s.TwoNumbers(0, 100);
         return size ? s.Result(s.connection.SetBezel(size->first, size->second)) : s.Invalid();
     }},
    {"enlarge",
     [](Connection& c, std::string_view) { return c.GetEnlarge() >= 0; },
     [](SetCall& s) {
         // The digit in a word is not its value: "x2" is position 1, while the plain number 2
         // selects the position of "x3".
         return SetNumberValue(s, 0, 4, [](Connection& c, int v) { return c.SetEnlarge(v); },
                               {"off", "x2", "x3", "x4", "x5"});
     }},
    {"elpos",
     [](Connection& c, std::string_view) { return c.GetEnlargePosition() >= 0; },
     [](SetCall& s) {
         return SetNumberValue(s, 0, 31, [](Connection& c, int v) { return c.SetEnlargePosition(v); });
     }},
    {"powondelay",
     [](Connection& c, std::string_view) { return c.GetPowerOnDelay() >= 0; },
     [](SetCall& s) {
         if (s.Is("off"))
             return s.Result(s.connection.SetPowerOnDelay(0));
         return SetNumberValue(s, 0, 60, [](Connection& c, int v) { return c.SetPowerOnDelay(v); });
     }},
    {"pippos2",
     [](Connection& c, std::string_view) { return c.GetPipPosition2(); },
     [](SetCall& s) {
         if (s.Is("next"))
             return PipCornerStep2(s);
         auto xy = s.TwoNumbers(0, 100);
         return xy ? s.Result(s.connection.SetPipPosition2(xy->first, xy->second)) : s.Invalid();
     }},
    {"osdrotate",
     [](Connection& c, std::string_view) { return c.GetOsdRotate() >= 0; },
     [](SetCall& s) {
         return SetNumberValue(s, 0, 1, [](Connection& c, int v) { return c.SetOsdRotate(v); }, {"off", "on"});
     }},
    {"videores", [](Connection& c, std::string_view) { return c.GetVideoResolution(); }, nullptr},
    {"tempstatus", [](Connection& c, std::string_view) { return c.GetTemperatureStatus() >= 0; }, nullptr},
    {"status", [](Connection& c, std::string_view) { return c.GetStatus(); }, nullptr},
    {"subinput", [](Connection& c, std::string_view) { return c.GetSubInput() >= 0; }, SubInput},
    {"whitebalance5",
     [](Connection& c, std::string_view) { return c.GetWhiteBalance() >= 0; },
     [](SetCall& s) {
         // Here "user" is 6, the top of the range; under "whitebalance15" it is 99. Both keywords
         // use the same get and set of the connection, so they differ only in the values they
         // accept.
         if (s.Is("thru"))
             return s.Result(s.connection.SetWhiteBalance(0));
         if (s.Is("user"))
             return s.Result(s.connection.SetWhiteBalance(6));
         return SetNumberValue(s, 0, 6, [](Connection& c, int v) { return c.SetWhiteBalance(v); });
     }},
    {"whitebalance15",
     [](Connection& c, std::string_view) { return c.GetWhiteBalance() >= 0; },
     [](SetCall& s) {
         if (s.Is("thru"))
             return s.Result(s.connection.SetWhiteBalance(0));
         if (s.Is("user"))
             return s.Result(s.connection.SetWhiteBalance(99));
         // Number checks one unbroken range, so it admits 0 to 99 and the gap is cut out
         // afterwards: 15 and 99 pass, while 20 is refused in the same way as text that is no
         // number.
         std::optional<int> value = s.Number(0, 99);
         if (!value || (*value > 15 && *value != 99))
             return s.Invalid();
         return s.Result(s.connection.SetWhiteBalance(*value));
     }},
    {"gamma",
     [](Connection& c, std::string_view) { return c.GetGamma() >= 0; },
     [](SetCall& s) { return SetNumberValue(s, 0, 2, [](Connection& c, int v) { return c.SetGamma(v); }); }},
    {"timetooff", [](Connection& c, std::string_view) { return c.GetTimeToOff() >= 0; }, nullptr},
    {"packedinput", nullptr, [](SetCall& s) { return s.Result(s.connection.SetPackedInput(s.Value())); }},
    {"mlcommand",
     [](Connection& c, std::string_view text) { return c.QueryMultiLine(text); },
     [](SetCall& s) { return s.Result(s.connection.QueryMultiLine(s.Value())); }},
    {"stdinput", nullptr,
     [](SetCall& s) {
         // Tested before the parse, which would refuse "tv1" for not beginning with a digit. The
         // word has an operation of its own that takes no number.
         if (s.Is("tv1"))
             return s.Result(s.connection.SetStandardTv());
         return SetNumberValue(s, 1, 100, [](Connection& c, int v) { return c.SetStandardInput(v); });
     }},
    {"getstring",
     [](Connection& c, std::string_view text) { return c.GetString(text, true); },
     [](SetCall& s) { return s.Result(s.connection.GetString(s.Value(), true)); }},
    {"time", nullptr, [](SetCall& s) { return s.Result(s.connection.SetTime()); }},
    {"getid", [](Connection& c, std::string_view) { return c.CollectIds(); }, nullptr},
    {"pipsize2",
     [](Connection& c, std::string_view) { return c.GetPipSize2() >= 0; },
     [](SetCall& s) { return SetNumberValue(s, 0, 64, [](Connection& c, int v) { return c.SetPipSize2(v); }); }},
    {"remocon", nullptr, [](SetCall& s) { return s.Result(s.connection.SendRemoteKey(s.Value())); }},
};
// clang-format on

int Unsupported(int index, CDisplayConnection& connection) {
    // The table is read without a range check here; both dispatchers check the index before they
    // call this.
    LinkError("unsupport command - %s", kKeywords[index].name);
    connection.RecordResult(kKeywords[index].name, "ERR");
    return TPX_UNSUPPORTED_COMMAND;
}

} // namespace

// The prefixes are tested first because these keywords carry further text behind the name, which
// the exact comparison in the loop would reject. Other names must match in full: "powers" gives
// -1.
int ParseKeyword(std::string_view keyword) {
    if (StartsWithNoCase(keyword, "command"))
        return 0;
    if (StartsWithNoCase(keyword, "mlcommand"))
        return 44;
    if (StartsWithNoCase(keyword, "getstring"))
        return 46;
    for (int i = 0; i < kKeywordCount; ++i) {
        if (platform::EqualNoCase(keyword, kKeywords[i].name))
            return i;
    }
    return -1;
}

const char* KeywordName(int index) {
    return index >= 0 && index < kKeywordCount ? kKeywords[index].name : nullptr;
}

// An index out of range, such as the -1 of an unknown keyword, returns the unsupported code
// without a log line or a record, as there is no name to put in them. A known keyword without a
// get leaves both.
int DispatchGetKeyword(int index, std::string_view keywordText, CDisplayConnection& connection) {
    if (index < 0 || index >= kKeywordCount)
        return TPX_UNSUPPORTED_COMMAND;
    if (kKeywords[index].get == nullptr)
        return Unsupported(index, connection);
    // The get runs first and FailureCode is called only when it returns false, so the code is read
    // after the operation it describes.
    return kKeywords[index].get(connection, keywordText) ? TPX_OK : connection.FailureCode();
}

int DispatchSetKeyword(int index, std::string_view value, CDisplayConnection& connection) {
    if (index < 0 || index >= kKeywordCount)
        return TPX_UNSUPPORTED_COMMAND;
    if (kKeywords[index].set == nullptr)
        return Unsupported(index, connection);
    // Made for one call; the table's spelling of the name goes into the log and the "ERR" record,
    // whatever case the caller used.
    SetCall call(connection, kKeywords[index].name, value);
    return kKeywords[index].set(call);
}
