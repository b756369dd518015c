/*
 * Builds the four exchanges from one pattern: a local CExchangeFrame sends the request, the reply
 * lines are sorted by ClassifyReply, and a drain ends the exchange. They differ in what ends the
 * reading: a count of lines, a status word, or a wait that brings nothing. A line classified as
 * WAIT widens the frame's budget and the reading goes on. A failed send, a cancel, or a time-out
 * where a line was still expected returns at once, without the drain.
 */
#include "link/common/CLineProtocol.h"

#include <algorithm>
#include <vector>

#include "link/common/CExchangeFrame.h"
#include "link/common/CLinkLog.h"

namespace {

// Logs a failing status word (or an unknown reply) and keeps it in replyStatus; true for the hard
// failures LOCKED and UNSELECTED.
bool NoteFailure(CLinkTransport& transport, ReplyWord word, const std::string& line) {
    // An unknown reply leaves replyStatus as it was: 0 after Send, or what an earlier line of the
    // same exchange set. TIMEOUT sets it back to 0.
    switch (word) {
    case ReplyWord::Err:
        transport.replyStatus = 1;
        LinkError("Received ERROR reply(%s).", line.c_str());
        return false;
    case ReplyWord::Locked:
        transport.replyStatus = 2;
        LinkError("Received LOCKED reply(%s).", line.c_str());
        return true;
    case ReplyWord::Unselected:
        transport.replyStatus = 3;
        LinkError("Received UNSELECTED reply(%s).", line.c_str());
        return true;
    case ReplyWord::Timeout:
        transport.replyStatus = 0;
        LinkError("Received TIMEOUT reply(%s).", line.c_str());
        return false;
    default:
        LinkError("Received unknown reply(%s).", line.c_str());
        return false;
    }
}

// "255," at most per ID: what fits into the result buffer.
constexpr std::size_t kMaxIds = CExchangeFrame::kMaxCollected / 4;

// The wider budget holds for the rest of the exchange, not just for the next line, while the
// deadline stays put. With a time-out of 5 and a WAIT time of 20 it grows from 10 attempts to 40.
void WidenForWait(CExchangeFrame& frame) {
    frame.SetBudgetSeconds(std::max(frame.transport.timeoutSeconds, frame.transport.waitTimeout));
}

// Waits for the next expected line; false, with "Timeout..." logged after a wait without a line, when
// the exchange has to stop.
bool NextExpected(CExchangeFrame& frame, std::string& line, bool& hardFailure) {
    switch (frame.Next(line)) {
    case CExchangeFrame::Wait::Line:
        return true;
    case CExchangeFrame::Wait::Timeout:
        hardFailure = false;
        LinkError("Timeout...");
        return false;
    case CExchangeFrame::Wait::Cancelled:
        break;
    }
    return false;
}

// The set and value exchanges: linesExpected lines, one more per WAIT; value receives the value lines
// when given.
bool ExchangeLines(CLinkTransport& transport, std::string_view request, std::string* value, bool& hardFailure,
                   int linesExpected, bool classify) {
    CExchangeFrame frame(transport);
    hardFailure = false;
    if (value != nullptr)
        *value = "?";
    if (!frame.Send(request))
        return false;
    bool ok = true;
    int expected = std::max(linesExpected, 1);
    // With linesExpected 2 and the replies WAIT, OK, OK, expected grows to 3 and the third line
    // ends the loop.
    for (int received = 0; received < expected; ++received) {
        std::string line;
        if (!NextExpected(frame, line, hardFailure))
            return false;
        // Here a WAIT is the value too: it neither adds a line nor widens the budget.
        if (value != nullptr && !classify) {
            *value = line;
            continue;
        }
        ReplyWord word = ClassifyReply(line);
        if (word == ReplyWord::Wait) {
            WidenForWait(frame);
            ++expected;
        } else if (word == ReplyWord::Ok) {
            if (value != nullptr)
                *value = line;
        } else if (word == ReplyWord::Other && value != nullptr) {
            *value = line;
        } else {
            // A failure does not stop the loop: the remaining expected lines are still read, so
            // that they are not left for the next exchange. Plain text lands here in a set, which
            // has no value to fill.
            if (NoteFailure(transport, word, line))
                hardFailure = true;
            ok = false;
        }
    }
    frame.Drain();
    return ok;
}

} // namespace

bool CLineProtocol::ExchangeSet(std::string_view line, bool& hardFailure, int linesExpected) {
    return ExchangeLines(transport_, line, nullptr, hardFailure, linesExpected, true);
}

bool CLineProtocol::ExchangeValue(std::string_view line, std::string& value, bool& hardFailure, int linesExpected,
                                  bool classify) {
    return ExchangeLines(transport_, line, &value, hardFailure, linesExpected, classify);
}

bool CLineProtocol::ExchangeList(std::string_view line, std::string& text, bool& hardFailure) {
    CExchangeFrame frame(transport_, CLinkTransport::ReplyEnd::StatusWord);
    hardFailure = false;
    text.clear();
    if (!frame.Send(line))
        return false;
    bool ok = false;
    CollectedLines collected(text);
    while (true) {
        std::string reply;
        if (!NextExpected(frame, reply, hardFailure))
            return false;
        ReplyWord word = ClassifyReply(reply);
        if (word == ReplyWord::Other) {
            collected.Add(reply);
            continue;
        }
        if (word == ReplyWord::Wait) {
            WidenForWait(frame);
            continue;
        }
        if (word == ReplyWord::Ok)
            ok = true;
        else
            hardFailure = NoteFailure(transport_, word, reply);
        break;
    }
    frame.Drain();
    return ok;
}

bool CLineProtocol::ExchangeIds(std::string_view line, std::string& text, bool& okMark, IdRule rule) {
    CExchangeFrame frame(transport_, CLinkTransport::ReplyEnd::Silence);
    text.clear();
    okMark = true;
    if (!frame.Send(line))
        return false;
    std::vector<int> ids;
    while (true) {
        std::string reply;
        // Called directly rather than through NextExpected, because here a time-out is the normal
        // end and not an error to log.
        CExchangeFrame::Wait wait = frame.Next(reply);
        if (wait == CExchangeFrame::Wait::Cancelled)
            return false;
        if (wait == CExchangeFrame::Wait::Timeout)
            break; // the chain has answered
        ReplyWord word = ClassifyReply(reply);
        if (word == ReplyWord::Wait) {
            WidenForWait(frame);
            continue;
        }
        if (word == ReplyWord::Err || word == ReplyWord::Locked || word == ReplyWord::Unselected ||
            word == ReplyWord::Timeout) {
            NoteFailure(transport_, word, reply);
            // Only ERR makes the result fail; after LOCKED, UNSELECTED or TIMEOUT the IDs already
            // read still count as success.
            if (word == ReplyWord::Err)
                okMark = false;
            break;
        }
        // Under "IDST001+" an "OK 001" line is an ID too.
        int id = IdFromCollectLine(reply, rule);
        // For the IDs 1, 2, 1 the Collect rule keeps all three, and another rule gives "1,2".
        bool kept = rule == IdRule::Collect || std::find(ids.begin(), ids.end(), id) == ids.end();
        // Past 1024 IDs (4096 / 4) lines are still read to the end but no longer kept.
        if (kept && ids.size() < kMaxIds)
            ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(ids[i]);
    frame.Drain();
    return !text.empty() && okMark;
}
