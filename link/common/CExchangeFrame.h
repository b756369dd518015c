#pragma once
// The steps that every line and NP exchange shares on a transport: preparing the link and sending the
// request, waiting for each reply line attempt by attempt with the cancel test, the wider budget after
// a WAIT, and draining the lines that follow the reply.

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"

class CExchangeFrame {
public:
    enum class Wait {
        Line,      // a line arrived (replyReceived set)
        Timeout,   // the whole budget passed without a line
        Cancelled, // the cancel flag was set after an attempt without a line (cancelled set)
    };

    explicit CExchangeFrame(CLinkTransport& transport);

    // Clears the exchange state (replyReceived, replyStatus, cancelled), prepares the link, logs
    // "[Send] %s" and sends the whole line; false after "Failed to send command." on a short send.
    bool Send(std::string_view line);
    // Waits for the next line with the current budget of 500 ms attempts; the line is cleaned and logged
    // as "[Recv] %s". Logs "User's cancel." when cancelled; a time-out is logged by the caller.
    Wait Next(std::string& line);
    // The budget of each later wait: 2 attempts per second (2 x the time-out to begin with).
    void SetBudgetSeconds(int seconds) { budget_ = AttemptsFor(seconds); }
    // 2 attempts per second; a huge setting is held at the largest count rather than overflowing.
    static int AttemptsFor(int seconds) { return 2 * std::clamp(seconds, 0, std::numeric_limits<int>::max() / 2); }
    int Budget() const { return budget_; }
    // Unless noDrain: reads and logs "[Recv:Skip] %s" each line that follows within 100 ms per byte.
    void Drain();

    CLinkTransport& transport;

private:
    int budget_;
};
