#pragma once
// The comma-separated command form ("NP") on a library's transport: one request line carries the monitor
// ID, the command name and its value, and the reply repeats the ID and the name with a status word and
// a value. Builds the requests, parses the replies and runs the set and query exchanges.

#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"

class CExchangeFrame;

class CNewProtocolTransport {
public:
    // A request line holds at most this many characters, CR LF included.
    static constexpr std::size_t kMaxRequest = 255;

    // Parse results of a reply.
    enum {
        kReplyOk = -1, // "OK" with the name and a value
        kReplyErr = 1,
        kReplyLocked = 2,
        kReplyUnselected = 3,
        kReplyWait = -2,
        kReplyNext = -3, // one line of a multi-line reply
        kReplyOther = 0, // anything else: another status or name, no value, an empty line
    };

    CNewProtocolTransport(CLinkTransport& link, int monitorId) : transport(link), monitorId(monitorId) {}

    // "+%s,%d,%c,%s,%s,XX" CR LF into line: the ID ("0" with noIdLock, else "X" for monitor ID 0, else the
    // ID), the reply flag (0 with noReply), the mode ("R" for a remote-control key, else "0"), the name and
    // the escaped value. False, with line empty, when the line would pass kMaxRequest characters, the name
    // or value holds a control character, or the name a comma: such a request is refused, not cut.
    bool BuildRequest(std::string_view name, std::string_view value, bool noIdLock, bool remoteKey, std::string& line,
                      bool noReply) const;
    // One of the parse results for a reply to a request named name; value (when given) receives the
    // reply's unescaped value.
    static int ParseReply(std::string_view line, std::string_view name, std::string* value = nullptr);

    // One set; with noReply (remote-control keys) it succeeds once the request is sent. hardFailure is
    // set for LOCKED and UNSELECTED.
    bool ExchangeSet(std::string_view name, std::string_view value, bool noIdLock, bool remoteKey, bool& hardFailure,
                     bool noReply);
    // One query; output receives the value, or in multiLine the values of the NEXT lines, tab-separated.
    bool ExchangeQuery(std::string_view name, std::string_view value, std::string& output, bool& hardFailure,
                       bool multiLine);

    CLinkTransport& transport;
    int monitorId; // 0 = none
    // Set when the last exchange refused its request (see BuildRequest): nothing was sent.
    bool requestRefused = false;

private:
    // Builds and sends the request; false when it was refused or not sent whole.
    bool SendRequest(CExchangeFrame& frame, std::string_view name, std::string_view value, bool noIdLock,
                     bool remoteKey, bool noReply);
    // Reads reply lines until one ends the exchange (WAIT and, in multiLine, NEXT go on), then drains.
    // output (when given) receives the value or the NEXT values.
    bool ReadReply(CExchangeFrame& frame, std::string_view name, std::string* output, bool multiLine,
                   bool& hardFailure);
};

// The value as sent: every backslash doubled, then every comma preceded by a backslash.
std::string EscapeNpValue(std::string_view value);
