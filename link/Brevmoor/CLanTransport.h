#pragma once
// The TCP link of one Brevmoor handle to one monitor: the per-host lock, connect by address or host
// name, the two telnet-like login dialogues, the reading primitives, logout and close.

#include <memory>
#include <string>

#include "link/common/CLinkTransport.h"
#include "link/common/InterfaceName.h"
#include "platform/socket.h"

class CLanTransport : public CLinkTransport {
public:
    static constexpr int kConnectTimeoutMs = 21000; // what the system gives a blocking connect
    static constexpr int kLogFlushAfterMs = 20;

    // Reads [Common] and [LAN] of Zelvarin.ini beside the program.
    CLanTransport();
    explicit CLanTransport(const LinkSettings& settings);
    ~CLanTransport() override;

    // Takes the lock of the host ("Global\ZVC Lan Controller Lock " and the host), shared by all its
    // ports; true when held.
    bool AcquireHostLock(const std::string& host);
    // Releases the lock; true when there was none or the release worked.
    bool ReleaseHostLock();

    // Keeps host (and port when not 0), noDrain and the time-out, clears the exchange state and
    // connects; the socket, or -1.
    int Connect(const std::string& host, int port, bool noDrain, int timeout);
    // The login dialogue chosen by tlMode; one of the login results.
    int Login(const std::string& account, const std::string& password);
    // Logs out (first dialogue, when logged in) and closes; always true.
    bool Disconnect();
    bool IsConnected() const { return socket_.IsOpen(); }

    // One wait of up to waitMs, then whatever one receive brings (up to size - 1 bytes), terminated;
    // the count, 0 or less when nothing came.
    int ReadChunk(char* buffer, int size, int waitMs);
    int Send(const char* data, int size) override;

    // The link's life for the connection object: the host lock, Connect, Login, Disconnect and the
    // recovery of RecoverFromSilentIdLock (LanIdLockRecovery.h).
    bool AcquireLock(const std::string& linkName) override { return AcquireHostLock(linkName); }
    bool OpenLink(const std::string& linkName, int port, bool noDrain, int timeout) override;
    int LogIn(const std::string& account, const std::string& password) override { return Login(account, password); }
    void CloseLink() override { Disconnect(); }
    bool RecoverFromSilentIdLock(CDisplayConnection& connection) override;

    bool loggedIn = false;
    int loginTimeout = 1;
    int logoutTimeout = 1;
    int tlMode = 0;
    std::string host;
    int port = kDefaultLanPort;

protected:
    bool ReadByte(char& byte, int waitMs) override;

private:
    // Waits up to 2 x loginTimeout chunk reads for a chunk; the cleaned chunk (logged), or false when
    // none came. With skipEmpty, chunks that are empty after cleaning are passed over.
    bool WaitChunk(std::string& chunk, bool skipEmpty);
    bool SendLoginText(const std::string& text, const char* what);
    // Sends the account, waits for the password prompt and sends the password: kLoginOk when it was sent.
    int SendAccountAndPassword(const std::string& account, const std::string& password);
    int InvalidReply(const std::string& chunk);
    int LoginFirstDialogue(const std::string& account, const std::string& password);
    int LoginSecondDialogue(const std::string& account, const std::string& password);
    int LoggedIn();

    // Waits up to waitMs until the socket can be read; the log's kept lines are written once nothing came
    // within kLogFlushAfterMs.
    bool WaitReadable(int waitMs);
    // Forgets the bytes received and not yet read, and any reply still owed (the link was closed or made anew).
    void DropReceived();

    platform::TcpSocket socket_;
    // What one receive brought beyond the byte asked for: handed out by the next reads before the socket is
    // asked again, so that a reply line costs one wait and one receive, not one of each per byte.
    char received_[kLineSize] = {};
    int receivedCount_ = 0;
    int receivedRead_ = 0;
};

// A Brevmoor handle's transport, with the settings read from Zelvarin.ini when the handle is created.
std::unique_ptr<CLinkTransport> CreateLanTransport(const LinkSettings& settings);
