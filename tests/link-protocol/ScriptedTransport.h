#pragma once
// An in-memory transport for the exchange tests: each request sent is recorded and answered by the next
// scripted reply, a sequence of bytes and of byte waits that end without a byte. Nothing really waits.

#include <deque>
#include <string>
#include <vector>

#include "link/common/CLinkTransport.h"

namespace linktest {

// What arrives after one request: bytes, and waits in which nothing arrives.
class Reply {
public:
    // The text and CR LF.
    Reply& Line(const std::string& text) { return Bytes(text + "\r\n"); }
    Reply& Bytes(const std::string& bytes);
    // count byte waits that end without a byte (each ends one attempt of 500 ms).
    Reply& Silence(int count);

    struct Event {
        bool silence = false;
        char byte = 0;
    };
    std::vector<Event> events;
};

// Reply().Line(a).Line(b)...
Reply Lines(std::initializer_list<std::string> lines);

class ScriptedTransport : public CLinkTransport {
public:
    // Time-out 1 s (two attempts per expected line), WAIT time 3 s (six attempts).
    ScriptedTransport();

    // Answers the next request not yet answered; a request without a script gets silence.
    void Answer(const Reply& reply) { replies_.push_back(reply); }
    // Sets the cancel flag once this many byte waits have ended without a byte.
    void CancelAfterSilentWaits(int count) { cancelAfter_ = count; }

    int Send(const char* data, int size) override;
    void BeginExchange() override { ++exchanges; }
    // The link's life: the lock is taken and the link opened as the switches below say; each call counted.
    bool AcquireLock(const std::string&) override { return lockFree; }
    bool OpenLink(const std::string&, int, bool, int) override {
        ++opens;
        return openWorks;
    }
    void CloseLink() override { ++closes; }
    bool lockFree = true;
    bool openWorks = true;
    int opens = 0;
    int closes = 0;

    // The requests as sent, CR LF included.
    std::vector<std::string> sent;
    int exchanges = 0;
    // Sends return this many bytes fewer than asked.
    int sendShortBy = 0;
    // The wait of every byte read that ended without a byte, in order.
    std::vector<int> silentWaits;
    int SilentWaits(int waitMs) const;
    // Bytes scripted but not read.
    size_t Unread() const { return input_.size(); }

protected:
    bool ReadByte(char& byte, int waitMs) override;

private:
    std::deque<Reply> replies_;
    std::deque<Reply::Event> input_;
    int cancelAfter_ = -1;
    int cancelValue_ = 0;
};

} // namespace linktest
