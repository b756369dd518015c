#pragma once
// The texts of the line protocol: the command lines sent (a four-letter command and its parameter, CR LF)
// and the reading of reply lines (status words, the replying monitor's ID, the ID collection lines).

#include <string>
#include <string_view>

#include "platform/clock.h"

// "%s????" CR LF: every read of a value.
std::string QueryLine(std::string_view command);
// A set by the ID lock state: "%s%4d" CR LF while the lock is in force, else "%s%3d+" CR LF. Power on and
// off take this form too ("POWR   1", "POWR  1+").
std::string SetLine(std::string_view command, int value, bool idLockInForce);
// "%s%04d" CR LF, whatever the lock state (the standard-model input and TV selections).
std::string ZeroPaddedSetLine(std::string_view command, int value);
// "IDLK%4d" CR LF, whatever the lock state, also for 0 (unlock).
std::string IdLockLine(int id);
// "MPOS%03d%03d" CR LF: the second PIP position form.
std::string PipPosition2Line(int x, int y);
// "INPE%s" CR LF: the packed input text unchanged.
std::string PackedInputLine(std::string_view text);
// The clock text "DATEyymmddhhmm", with "+" when no ID lock is in force; sent through the raw set.
std::string ClockText(const platform::LocalTime& time, bool idLockInForce);
// The caller's text and CR LF.
std::string RawLine(std::string_view text);
inline constexpr std::string_view kSetAndCollectIdsLine = "IDST001+\r\n";
inline constexpr std::string_view kCollectIdsLine = "IDST???+\r\n";

// True when text holds a byte below space or DEL: such a text must not be put on the wire, where a CR or
// LF would end the command early and start another.
bool HasControlCharacter(std::string_view text);

// What a cleaned reply line says, by its first two letters, case-sensitively.
enum class ReplyWord {
    Other,      // not a status word: a value
    Ok,         // "OK"
    Err,        // "ER"
    Locked,     // "LO"
    Unselected, // "UN"
    Timeout,    // "TI"
    Wait,       // "WA"
};
ReplyWord ClassifyReply(std::string_view line);

// The text up to its first control character (a byte below space, or DEL).
std::string_view CutAtControl(std::string_view text);
// The text without trailing spaces.
std::string_view TrimTrailingSpaces(std::string_view text);
// True when text has more than three characters and ends with a space and three digits: the ID of the
// monitor that replied.
bool EndsWithReplyId(std::string_view text);
// Removes the replying monitor's ID: a reply of more than three characters that ends with a space and three
// digits loses them, and the rest is cut at its first control character and loses trailing spaces ("1 001"
// gives "1"). Other replies are returned as they are.
std::string StripReplyId(std::string_view reply);
// The decimal number at the start of text, with an optional "-" (0 when there is none), like atoi; values
// outside the int range are clamped.
int LeadingNumber(std::string_view text);

// The two ID rules of the ID collection.
enum class IdRule {
    SetAndCollect, // "IDST001+": "ID:nnn", else a line of 4 or more characters ending " ddd", else 0
    Collect,       // "IDST???+": "ID:nnn", else a line of exactly three digits, else 0
};
// The monitor ID that one collection line gives under the rule.
int IdFromCollectLine(std::string_view line, IdRule rule);
