#include "link/common/CExchangeFrame.h"

#include "link/common/CLinkLog.h"
#include "link/common/ReplyText.h"

CExchangeFrame::CExchangeFrame(CLinkTransport& link) : transport(link), budget_(AttemptsFor(link.timeoutSeconds)) {}

bool CExchangeFrame::Send(std::string_view line) {
    // Cleared before sending, so that a failed send never reports what an earlier exchange met.
    transport.replyReceived = false;
    transport.replyStatus = 0;
    transport.cancelled = false;
    transport.BeginExchange();
    LinkTrace("[Send] %s", CleanReplyText(line).c_str());
    int size = static_cast<int>(line.size());
    if (transport.Send(line.data(), size) < size) {
        LinkError("Failed to send command.");
        return false;
    }
    return true;
}

CExchangeFrame::Wait CExchangeFrame::Next(std::string& line) {
    transport.replyReceived = false;
    char buffer[CLinkTransport::kLineSize];
    for (int attempt = 0; attempt < budget_; ++attempt) {
        if (transport.ReadLine(buffer, sizeof buffer, CLinkTransport::kByteWaitMs) > 0) {
            line = CleanReplyText(buffer);
            LinkTrace("[Recv] %s", line.c_str());
            transport.replyReceived = true;
            return Wait::Line;
        }
        if (transport.IsCancelRequested()) {
            transport.cancelled = true;
            LinkTrace("User's cancel.");
            return Wait::Cancelled;
        }
    }
    return Wait::Timeout;
}

void CExchangeFrame::Drain() {
    if (transport.noDrain)
        return;
    char buffer[CLinkTransport::kLineSize];
    while (transport.ReadLine(buffer, sizeof buffer, CLinkTransport::kDrainWaitMs) > 0)
        LinkTrace("[Recv:Skip] %s", CleanReplyText(buffer).c_str());
}
