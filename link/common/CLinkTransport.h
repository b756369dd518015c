#pragma once
// What the line and NP exchanges need from a transport, shared by the TCP and serial transports: the
// state of the current exchange, the line primitive, sending, and the lock held on the link.

#include <cstdint>
#include <string>

#include "link/common/CLinkLock.h"
#include "link/common/LinkSettings.h"

class CDisplayConnection;

class CLinkTransport {
public:
    // Login results (a serial link has no login: kLoginOk).
    enum {
        kLoginOk = 0,
        kLoginFailed = 1,  // invalid reply, send error; first dialogue: no answer after the password
        kLoginRefused = 2, // wrong account or password
        kLoginDenied = 3,  // access denied
        kLoginTimeout = 4, // no login or password prompt
    };
    static constexpr int kLineSize = 256;    // a reply line holds at most 255 characters
    static constexpr int kByteWaitMs = 500;  // wait for each byte of a reply line
    static constexpr int kDrainWaitMs = 100; // wait for each byte of a drained line
    // How many kByteWaitMs waits without a line a close gives the rest of a reply that a cancel cut short.
    static constexpr int kCloseReadAwayAttempts = 4;

    explicit CLinkTransport(const LinkSettings& settings);
    virtual ~CLinkTransport() = default;
    CLinkTransport(const CLinkTransport&) = delete;
    CLinkTransport& operator=(const CLinkTransport&) = delete;

    // Reads one line a byte at a time, waiting up to waitMs for each byte, until an LF arrives or size - 1
    // bytes are stored; the LF is dropped and the line terminated. A byte read past a full buffer is kept
    // as the first byte of the next line, so a longer line arrives in pieces and no byte is lost. A wait
    // without a byte ends the line. The number of bytes of this line that arrived (LF included): 0 when
    // none did (time-out, closed or failed link). Before each byte the exchange's deadline and the cancel
    // flag are looked at: the deadline stops the line (LineStopped), so that a peer that trickles or streams
    // bytes holds the caller no longer than it; after a cancel only bytes that are there already are read,
    // and a line that has to wait for more stops.
    int ReadLine(char* buffer, int size, int waitMs);
    // True when the last ReadLine stopped early for the cancel flag or the deadline; its bytes are no line.
    bool LineStopped() const { return lineStopped_; }

    // The end of the current exchange on the tick clock (platform/clock.h); 0 = none.
    void SetDeadline(std::uint64_t tick) { deadline_ = tick; }
    bool DeadlinePassed() const;
    // Sends the whole buffer; the count sent (less on failure).
    virtual int Send(const char* data, int size) = 0;
    // Done before each exchange sends its line: the serial port sets its read time-out and purges
    // both queues; a TCP link does nothing.
    virtual void BeginExchange() {}

    // The life of the link, done by each library's transport.
    // Takes the per-host (TCP) or per-port (serial) lock of the link name; true when held.
    virtual bool AcquireLock(const std::string& linkName) = 0;
    // Connects to the host at the TCP port, or opens the serial port at the speed in port (0 = from the
    // INI file), keeping the no-drain switch and the reply time-out; true when the link is up.
    virtual bool OpenLink(const std::string& linkName, int port, bool noDrain, int timeout) = 0;
    // The TCP login with the account and password: one of the login results; kLoginOk on a serial link.
    virtual int LogIn(const std::string& account, const std::string& password);
    // Logs out and closes the TCP link, or closes the serial port.
    virtual void CloseLink() = 0;
    // After the ID lock of an open got no reply line at all: the TCP link's recovery (it leaves the
    // connection closed); nothing on a serial link. True when the caller's cancel flag ended it.
    virtual bool RecoverFromSilentIdLock(CDisplayConnection& connection);

    bool IsCancelRequested() const { return IsCancelSet(cancelFlag); }
    bool HoldsLock() const { return lock_.IsHeld(); }

    // How the reply of an exchange ends: what tells that the rest of a reply a cancel cut short has come.
    enum class ReplyEnd {
        FirstLine,  // set and value: the first line that is not WAIT
        StatusWord, // list: the first status word that is not WAIT
        Silence,    // ID collection: a status word that is not WAIT, or the whole time-out without a line
        NpStatus,   // NP: the first line that is neither WAIT nor NEXT
    };
    // The reply of an exchange that the cancel flag stopped before its reply had ended. A reply does not name its
    // command: what is still on the way would be read as the reply to the link's next request.
    struct OwedReply {
        bool owed = false;
        ReplyEnd end = ReplyEnd::FirstLine;
        std::string npName;      // the request's name (NpStatus)
        int attempts = 0;        // 500 ms attempts the cancelled wait had left
        std::uint64_t until = 0; // the cancelled exchange's deadline on the tick clock
    };

    // State of the current exchange and the link, read and written by the exchanges.
    const int* cancelFlag = nullptr; // the caller's cancel flag, polled, never written
    bool cancelled = false;          // the current exchange stopped because of the cancel flag
    int waitTimeout = 20;            // seconds after a WAIT reply
    bool replyReceived = false;      // the current exchange read a line while waiting for its expected one
    int replyStatus = 0;             // 0 none or other, 1 ERR, 2 LOCKED, 3 UNSELECTED
    bool noDrain = false;            // no reading of further lines after the reply
    int timeoutSeconds = 10;         // reply time-out
    int openTimeout = 60;            // seconds (tries) to wait for the lock
    OwedReply owedReply;             // read away before the link's next request

protected:
    // Reads one byte, waiting up to waitMs; false when none came.
    virtual bool ReadByte(char& byte, int waitMs) = 0;

    // Takes the lock of this name for the link (openTimeout waits of 1 s, the cancel flag tested before
    // each), logging lockedFormat or cancelledFormat with shownName when it is not taken.
    bool AcquireLinkLock(const std::string& lockName, const char* lockedFormat, const char* cancelledFormat,
                         const std::string& shownName);
    bool ReleaseLinkLock() { return lock_.Release(); }
    // Forgets a byte kept for the next line (the receive queue was purged or the link closed).
    void DropPendingByte() { hasPending_ = false; }

private:
    // Milliseconds left before the deadline (waitMs when there is none), at most waitMs.
    int WaitWithinDeadline(int waitMs) const;

    CLinkLock lock_;
    std::uint64_t deadline_ = 0;
    bool lineStopped_ = false;
    bool hasPending_ = false;
    char pending_ = 0;
};
