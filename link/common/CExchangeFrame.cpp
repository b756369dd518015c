#include "link/common/CExchangeFrame.h"

#include "link/common/CLinkLog.h"
#include "link/common/ReplyText.h"
#include "platform/clock.h"

CExchangeFrame::CExchangeFrame(CLinkTransport& link) : transport(link), budget_(AttemptsFor(link.timeoutSeconds)) {
    transport.SetDeadline(platform::GetTickCount() + DeadlineMs(link.timeoutSeconds, link.waitTimeout));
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
    if (linesRead_ > 0 && transport.IsCancelRequested())
        return Cancelled();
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
        if (transport.IsCancelRequested())
            return Cancelled();
        if (transport.DeadlinePassed())
            break;
    }
    return Wait::Timeout;
}

void CExchangeFrame::Drain() {
    if (transport.noDrain)
        return;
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
}

void CollectedLines::Add(std::string_view line) {
    std::size_t separator = count_ > 0 ? 1 : 0;
    full_ = full_ || text_.size() + separator + line.size() > CExchangeFrame::kMaxCollected;
    if (full_)
        return;
    if (count_++ > 0)
        text_ += '\t';
    text_.append(line);
}
