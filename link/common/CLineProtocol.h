#pragma once
// The four exchanges of the line protocol on a transport: a set answered by status words, a value read,
// a list of lines ended by a status word, and the collection of the monitor IDs along a chain. Each sends
// one command line, reads its reply lines (WAIT, time-out and cancel included), drains, and leaves the
// transport's exchange state (replyReceived, replyStatus, cancelled) for the caller's failure mapping.

#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"
#include "link/common/LineProtocolText.h"

class CLineProtocol {
public:
    explicit CLineProtocol(CLinkTransport& transport) : transport_(transport) {}

    // Reads linesExpected (at least 1) status lines, one more after each WAIT; true when every line was
    // OK or WAIT. hardFailure is set for LOCKED and UNSELECTED, which are not to be retried.
    bool ExchangeSet(std::string_view line, bool& hardFailure, int linesExpected);
    // As the set; a line that is not a status word, or an OK line, is the value (the last one counts;
    // "?" until one arrives). Without classify, every line is the value, status words included.
    bool ExchangeValue(std::string_view line, std::string& value, bool& hardFailure, int linesExpected, bool classify);
    // Reads lines until a status word ends the list: OK succeeds, ERR, LOCKED, TIMEOUT and UNSELECTED
    // fail. Every other line goes into text, tab-separated, in order of arrival.
    bool ExchangeList(std::string_view line, std::string& text, bool& hardFailure);
    // Collects one monitor ID per line under the rule until a wait passes without a line or a status
    // word ends it; text receives the IDs comma-separated. okMark is cleared by ERR. True when text is not
    // empty and okMark is still set.
    bool ExchangeIds(std::string_view line, std::string& text, bool& okMark, IdRule rule);

private:
    CLinkTransport& transport_;
};
