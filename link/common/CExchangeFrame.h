#pragma once
// The steps that every line and NP exchange shares on a transport: preparing the link and sending the
// request, waiting for each reply line attempt by attempt with the cancel test, the wider budget after
// a WAIT, and draining the lines that follow the reply. A frame is one exchange: it sets the exchange's
// deadline on the transport for its lifetime, so that no peer, however much it sends, holds it longer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"

class CExchangeFrame {
public:
    enum class Wait {
        Line,      // a line arrived (replyReceived set)
        Timeout,   // the whole budget, or the exchange's deadline, passed without a line
        Cancelled, // the cancel flag was set (cancelled set)
    };
    // Lines logged as "[Recv] %s" and "[Recv:Skip] %s" per exchange; the rest are counted in one line.
    static constexpr int kMaxLoggedLines = 256;
    static constexpr int kMaxLoggedSkips = 16;
    // What a list, an ID collection or the NEXT lines of one exchange keep at most (the result buffer's size).
    static constexpr std::size_t kMaxCollected = 4096;

    // end and npName tell how the exchange's reply ends (CLinkTransport::ReplyEnd).
    explicit CExchangeFrame(CLinkTransport& transport,
                            CLinkTransport::ReplyEnd end = CLinkTransport::ReplyEnd::FirstLine,
                            std::string_view npName = {});
    ~CExchangeFrame();
    CExchangeFrame(const CExchangeFrame&) = delete;
    CExchangeFrame& operator=(const CExchangeFrame&) = delete;

    // Clears the exchange state (replyReceived, replyStatus, cancelled), reads away a reply the link still owes,
    // prepares the link, logs "[Send] %s" and sends the whole line; false after "Failed to send command." on a
    // short send, or (cancelled set, nothing sent) when the cancel flag stopped the wait for the owed reply.
    bool Send(std::string_view line);
    // Waits for the next line with the current budget of 500 ms attempts; the line is cleaned and logged
    // as "[Recv] %s". The cancel flag is read after every attempt without a line and before waiting again
    // after a line: "User's cancel." is logged when it is set, and the rest of the reply is owed (a later
    // exchange reads it away). A time-out is logged by the caller.
    Wait Next(std::string& line);
    // The budget of each later wait: 2 attempts per second (2 x the time-out to begin with).
    void SetBudgetSeconds(int seconds) { budget_ = AttemptsFor(seconds); }
    // 2 attempts per second; a huge setting is held at the largest count rather than overflowing.
    static int AttemptsFor(int seconds) { return 2 * std::clamp(seconds, 0, std::numeric_limits<int>::max() / 2); }
    int Budget() const { return budget_; }
    // The whole time an exchange may take, its drain included: the time-out for the reply and the longer of
    // the time-out and the WAIT time for one more line, whatever the peer sends meanwhile.
    static std::uint64_t DeadlineMs(int timeoutSeconds, int waitTimeoutSeconds);
    // Unless noDrain: reads and logs "[Recv:Skip] %s" each line that follows within 100 ms per byte, until
    // a wait brings nothing, the deadline passes or the cancel flag is set (the result stays as it was; the
    // lines a cancel left are owed).
    void Drain();
    // When the link owes the reply of a cancelled exchange: reads it away, each line logged "[Recv:Skip] %s",
    // waiting for each next line as long as that exchange would have (its attempts left, the wider budget after
    // a WAIT, never past its deadline, and at most emptyAttemptLimit attempts without a line in all), then drains.
    // False when the cancel flag stopped the wait: the reply is still owed.
    static bool ReadAwayOwedReply(CLinkTransport& transport, int emptyAttemptLimit = std::numeric_limits<int>::max());

    CLinkTransport& transport;

private:
    enum class OwedLine { Wait, More, Last };

    void StartDeadline();
    // Drain without regard to noDrain; true when the cancel flag is set (the drain may have been cut short).
    bool DrainLines();
    Wait Cancelled();
    // The reply's rest is owed, with this many attempts for its next line.
    void Owe(int attempts);
    OwedLine KindOfOwedLine(std::string_view line) const;
    // Waits for the owed reply's lines until its last one came, as the cancelled exchange would have, starting
    // with attempts for the next one; false when the cancel flag stopped the wait (the rest is owed again).
    bool ReadOwedLines(int attempts, int emptyAttemptLimit);

    CLinkTransport::ReplyEnd end_;
    std::string npName_;
    std::uint64_t deadline_ = 0;
    int budget_;
    int linesRead_ = 0;
};

// The lines of a list or of NEXT replies, tab-separated, kept within CExchangeFrame::kMaxCollected characters:
// once a line does not fit, neither it nor any later one is added, so a peer that sends lines without end
// cannot grow the text.
class CollectedLines {
public:
    explicit CollectedLines(std::string& text) : text_(text) {}
    void Add(std::string_view line);

private:
    std::string& text_;
    int count_ = 0;
    bool full_ = false;
};
