/*
 * Carries one request and its reply over a transport, under a deadline that starts with the frame.
 * Send has to come first, since it resets the transport's exchange flags and clears the line of an
 * older reply; Next then hands out reply lines one at a time and Drain skips what follows. When a
 * cancel interrupts the reading, Owe stores on the transport how that reply ends and how long it
 * may still take. The next Send finds this record and reads the leftovers away through a temporary
 * second frame.
 */
#include "link/common/CExchangeFrame.h"

#include "link/common/CLinkLog.h"
#include "link/common/CNewProtocolTransport.h"
#include "link/common/LineProtocolText.h"
#include "link/common/ReplyText.h"
#include "platform/clock.h"

CExchangeFrame::CExchangeFrame(CLinkTransport& link, CLinkTransport::ReplyEnd end, std::string_view npName)
    : transport(link), end_(end), npName_(npName), budget_(AttemptsFor(link.timeoutSeconds)) {
    StartDeadline();
}

void CExchangeFrame::StartDeadline() {
    deadline_ = platform::GetTickCount() + DeadlineMs(transport.timeoutSeconds, transport.waitTimeout);
    transport.SetDeadline(deadline_);
}

CExchangeFrame::~CExchangeFrame() {
    transport.SetDeadline(0);
    if (linesRead_ > kMaxLoggedLines) {
        try {
            LinkTrace("[Recv] %d more lines not logged.", linesRead_ - kMaxLoggedLines);
        } catch (...) {
        }
    }
}

// Negative settings count as 0. A time-out of 5 with a WAIT time of 20 gives 1000 * (5 + 20) =
// 25000 ms; with a WAIT time of 2 it gives 10000 ms.
std::uint64_t CExchangeFrame::DeadlineMs(int timeoutSeconds, int waitTimeoutSeconds) {
    std::uint64_t timeout = static_cast<std::uint64_t>(std::max(timeoutSeconds, 0));
    std::uint64_t wait = static_cast<std::uint64_t>(std::max(waitTimeoutSeconds, 0));
    return 1000 * (timeout + std::max(timeout, wait));
}

bool CExchangeFrame::Send(std::string_view line) {
    // Cleared before sending, so that a failed send never reports what an earlier exchange met.
    transport.replyReceived = false;
    transport.replyStatus = 0;
    transport.cancelled = false;
    // The reply a cancelled exchange left on the way would be taken for this request's.
    if (transport.owedReply.owed) {
        if (!ReadAwayOwedReply(transport)) {
            Cancelled();
            return false;
        }
        // The temporary frame's destructor has also set the transport's deadline to 0, so this
        // frame has to set its own again.
        StartDeadline(); // the time spent on it is not this exchange's
    }
    transport.BeginExchange();
    WriteLinkLog(kLogTrace, "[Send] ", CleanReplyView(line));
    int size = static_cast<int>(line.size());
    if (transport.Send(line.data(), size) < size) {
        LinkError("Failed to send command.");
        return false;
    }
    return true;
}

CExchangeFrame::Wait CExchangeFrame::Cancelled() {
    transport.cancelled = true;
    LinkTrace("User's cancel.");
    return Wait::Cancelled;
}

CExchangeFrame::Wait CExchangeFrame::Next(std::string& line) {
    transport.replyReceived = false;
    // The flag is read after every line: a peer that keeps sending cannot keep a cancelled exchange going.
    if (linesRead_ > 0 && transport.IsCancelRequested()) {
        // No attempt for the next line has been made yet, so the whole budget is owed. Before the
        // first line this test is skipped, so a reply that is already there is still returned.
        Owe(budget_);
        return Cancelled();
    }
    char buffer[CLinkTransport::kLineSize];
    for (int attempt = 0; attempt < budget_; ++attempt) {
        int arrived = transport.ReadLine(buffer, sizeof buffer, CLinkTransport::kByteWaitMs);
        if (arrived > 0 && !transport.LineStopped()) {
            line = CleanReplyText(buffer);
            if (linesRead_++ < kMaxLoggedLines)
                WriteLinkLog(kLogTrace, "[Recv] ", line);
            transport.replyReceived = true;
            return Wait::Line;
        }
        if (transport.IsCancelRequested()) {
            // The attempt just made is used up: with a budget of 10 and a cancel in the third
            // (attempt 2), 10 - 2 - 1 = 7 are owed.
            Owe(budget_ - attempt - 1);
            return Cancelled();
        }
        if (transport.DeadlinePassed())
            break;
    }
    return Wait::Timeout;
}

void CExchangeFrame::Owe(int attempts) {
    transport.owedReply = {true, end_, npName_, std::max(attempts, 0), deadline_};
}

// Owe(0) leaves no attempts for a reply line, so the later ReadAwayOwedReply goes straight to its
// drain.
void CExchangeFrame::Drain() {
    // What a cancel left unread of the reply may still come.
    if (!transport.noDrain && DrainLines())
        Owe(0);
}

bool CExchangeFrame::DrainLines() {
    char buffer[CLinkTransport::kLineSize];
    int skipped = 0;
    while (transport.ReadLine(buffer, sizeof buffer, CLinkTransport::kDrainWaitMs) > 0 && !transport.LineStopped()) {
        if (skipped++ < kMaxLoggedSkips)
            LinkTrace("[Recv:Skip] %s", CleanReplyText(buffer).c_str());
        if (transport.IsCancelRequested())
            break;
    }
    if (skipped > kMaxLoggedSkips)
        LinkTrace("[Recv:Skip] %d more lines not logged.", skipped - kMaxLoggedSkips);
    return transport.IsCancelRequested();
}

CExchangeFrame::OwedLine CExchangeFrame::KindOfOwedLine(std::string_view line) const {
    using End = CLinkTransport::ReplyEnd;
    if (end_ == End::NpStatus) {
        const int result = CNewProtocolTransport::ParseReply(line, npName_);
        return result == CNewProtocolTransport::kReplyWait   ? OwedLine::Wait
               : result == CNewProtocolTransport::kReplyNext ? OwedLine::More
                                                             : OwedLine::Last;
    }
    const ReplyWord word = ClassifyReply(line);
    if (word == ReplyWord::Wait)
        return OwedLine::Wait;
    // A list goes on until a status word; an ID collection also takes "OK" lines for IDs.
    const bool value = word == ReplyWord::Other || (end_ == End::Silence && word == ReplyWord::Ok);
    // With StatusWord, other text is More and "OK" is Last; with Silence both are More and ERR is
    // Last; with FirstLine anything but WAIT is Last.
    return end_ != End::FirstLine && value ? OwedLine::More : OwedLine::Last;
}

bool CExchangeFrame::ReadOwedLines(int attempts, int emptyAttemptLimit) {
    const int afterWait = AttemptsFor(end_ == CLinkTransport::ReplyEnd::NpStatus
                                          ? transport.waitTimeout
                                          : std::max(transport.timeoutSeconds, transport.waitTimeout));
    const int nextLine = AttemptsFor(transport.timeoutSeconds);
    char buffer[CLinkTransport::kLineSize];
    int budget = attempts;
    int skipped = 0;
    int emptyAttempts = 0;
    bool stopped = false;
    // The header has no increment because a line starts the count anew, while emptyAttempts runs
    // on across lines and so limits the whole call.
    for (int attempt = 0; attempt < budget && emptyAttempts < emptyAttemptLimit;) {
        if (transport.ReadLine(buffer, sizeof buffer, CLinkTransport::kByteWaitMs) > 0 && !transport.LineStopped()) {
            const std::string line = CleanReplyText(buffer);
            if (skipped++ < kMaxLoggedSkips)
                LinkTrace("[Recv:Skip] %s", line.c_str());
            const OwedLine kind = KindOfOwedLine(line);
            if (kind == OwedLine::Last)
                break;
            budget = kind == OwedLine::Wait ? afterWait : nextLine;
            attempt = 0;
        } else {
            ++attempt;
            ++emptyAttempts;
        }
        if (transport.IsCancelRequested()) {
            Owe(budget - attempt);
            stopped = true;
            break;
        }
        if (transport.DeadlinePassed())
            break;
    }
    if (skipped > kMaxLoggedSkips)
        LinkTrace("[Recv:Skip] %d more lines not logged.", skipped - kMaxLoggedSkips);
    // True also when the attempts or the time ran out: the reply is then given up and no longer
    // owed.
    return !stopped;
}

bool CExchangeFrame::ReadAwayOwedReply(CLinkTransport& link, int emptyAttemptLimit) {
    if (!link.owedReply.owed)
        return true;
    // Taken out and cleared first, because a cancel in ReadOwedLines writes a new record to the
    // same place.
    CLinkTransport::OwedReply owed = std::move(link.owedReply);
    link.owedReply = {};
    CExchangeFrame frame(link, owed.end, owed.npName);
    // The constructor started a fresh deadline; the cancelled exchange's own one replaces it, here
    // for a renewed Owe and on the transport for the reads.
    frame.deadline_ = owed.until;
    link.SetDeadline(owed.until);
    if (!frame.ReadOwedLines(owed.attempts, emptyAttemptLimit))
        return false;
    // Lines that came meanwhile are read away also once the cancelled exchange's time is over.
    frame.StartDeadline();
    frame.DrainLines();
    return true;
}

void CollectedLines::Add(std::string_view line) {
    std::size_t separator = count_ > 0 ? 1 : 0;
    // The tab counts too: with 4090 characters held, a line of 5 fits (4090 + 1 + 5 = 4096) and
    // one of 6 does not.
    full_ = full_ || text_.size() + separator + line.size() > CExchangeFrame::kMaxCollected;
    if (full_)
        return;
    if (count_++ > 0)
        text_ += '\t';
    text_.append(line);
}
