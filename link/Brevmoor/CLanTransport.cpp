/*
 * Carries one monitor session over TCP. Connect opens the socket and clears what the last session
 * left, Login runs one of two prompt dialogues, and Disconnect ends the session; Login does not
 * open the socket itself, so Connect has to come first. Incoming bytes share one buffer: ReadByte
 * fills received_ and hands it out singly, while ReadChunk empties what is left there before it
 * asks the socket. Both dialogues are built from WaitChunk and SendLoginText and end in one of the
 * login results.
 */
#include "link/Brevmoor/CLanTransport.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "link/Brevmoor/LanIdLockRecovery.h"
#include "link/common/CLinkLog.h"
#include "link/common/ReplyText.h"
#include "platform/paths.h"

namespace {

// The chunk as compared: cleaned, then without leading spaces.
std::string_view Compared(const std::string& chunk) {
    // The view points into chunk, so the string must outlive it and stay unchanged meanwhile. "
    // Login:" is compared as "Login:".
    std::string_view view(chunk);
    while (!view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    return view;
}

} // namespace

CLanTransport::CLanTransport() : CLanTransport(ReadLinkSettings(LinkKind::Lan, LinkIniPath())) {}

CLanTransport::CLanTransport(const LinkSettings& settings)
    : CLinkTransport(settings), loginTimeout(settings.loginTimeout), logoutTimeout(settings.logoutTimeout),
      tlMode(settings.tlMode) {}

CLanTransport::~CLanTransport() {
    // Closing here sends no logout; that is left to Disconnect. The socket goes before the lock,
    // so the next holder of the lock does not meet this link still open.
    socket_.Close();
    ReleaseHostLock();
}

bool CLanTransport::AcquireHostLock(const std::string& lockHost) {
    return AcquireLinkLock(platform::MakeGlobalObjectName("ZVC Lan Controller Lock " + lockHost),
                           "%s 's LAN Port is locked", "Opening %s 's LAN Port is canceled", lockHost);
}

bool CLanTransport::ReleaseHostLock() {
    return ReleaseLinkLock();
}

int CLanTransport::Connect(const std::string& toHost, int toPort, bool withoutDrain, int timeout) {
    host = toHost;
    if (toPort != 0)
        port = toPort;
    noDrain = withoutDrain;
    timeoutSeconds = timeout;
    replyReceived = false;
    replyStatus = 0;
    cancelled = false;
    // Old socket and old bytes go before the new connection is made. Otherwise ReadChunk would
    // hand the tail of the former session to Login as its first prompt.
    socket_.Close();
    DropReceived();
    loggedIn = false;

    std::optional<std::uint32_t> address = platform::ParseDottedIpv4(host);
    if (!address) {
        int error = 0;
        address = platform::ResolveHostIpv4(host, &error);
        if (!address) {
            LinkError("Failed to get host by name(%s). - 0x%X", host.c_str(), static_cast<unsigned>(error));
            return -1;
        }
        LinkTrace("%s is %u.%u.%u.%u", host.c_str(), *address >> 24, (*address >> 16) & 0xFF, (*address >> 8) & 0xFF,
                  *address & 0xFF);
    }
    // The connect may block for up to kConnectTimeoutMs, so the kept log lines are written before
    // it.
    FlushLinkLog();
    if (!socket_.Connect(*address, static_cast<std::uint16_t>(port), kConnectTimeoutMs)) {
        LinkError("Cannot connect host \"%s\" Port=%d Err=%d", host.c_str(), port, socket_.LastError());
        return -1;
    }
    LinkTrace("////////// Connect to %s", host.c_str());
    return socket_.Handle();
}

bool CLanTransport::OpenLink(const std::string& linkName, int toPort, bool withoutDrain, int timeout) {
    return Connect(linkName, toPort, withoutDrain, timeout) >= 0;
}

bool CLanTransport::RecoverFromSilentIdLock(CDisplayConnection& connection) {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no transport.
    return ::RecoverFromSilentIdLock(connection, *this);
}

std::unique_ptr<CLinkTransport> CreateLanTransport(const LinkSettings& settings) {
    return std::make_unique<CLanTransport>(settings);
}

int CLanTransport::ReadChunk(char* buffer, int size, int waitMs) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    int n = 0;
    // With 10 bytes received, 3 of them read and a size of 5, this copies min(7, 4) = 4 bytes and
    // leaves 3 for the next read. One place is kept for the terminator, and no wait happens on
    // this path.
    if (receivedRead_ < receivedCount_) {
        // Bytes already received come first, as the socket would have given them.
        n = std::min(receivedCount_ - receivedRead_, size - 1);
        std::memcpy(buffer, received_ + receivedRead_, static_cast<size_t>(n));
        receivedRead_ += n;
    } else if (WaitReadable(waitMs)) {
        n = socket_.Receive(buffer, size - 1);
    }
    // A failed receive gives a negative n; the text is then empty and the caller still gets the
    // negative count.
    buffer[n > 0 ? n : 0] = '\0';
    return n;
}

int CLanTransport::Send(const char* data, int size) {
    int sent = socket_.Send(data, size);
    // Callers see a failed send as 0 bytes sent, never as a negative count.
    return sent < 0 ? 0 : sent;
}

bool CLanTransport::ReadByte(char& byte, int waitMs) {
    // The buffer is refilled only when every byte has been handed out, so unread bytes are not
    // overwritten. A failed receive leaves both counters equal, and the next call asks the socket
    // again.
    if (receivedRead_ == receivedCount_) {
        if (!WaitReadable(waitMs))
            return false;
        int n = socket_.Receive(received_, sizeof received_);
        if (n <= 0)
            return false;
        receivedCount_ = n;
        receivedRead_ = 0;
    }
    byte = received_[receivedRead_++];
    return true;
}

bool CLanTransport::WaitReadable(int waitMs) {
    // A prompt reply does not wait for the log; one that takes longer finds the kept lines written.
    if (LinkLog().HasPending() && waitMs > kLogFlushAfterMs) {
        // The wait is split, not lengthened: 500 ms becomes 20 ms, the writing of the log, then
        // 480 ms. Waits of kLogFlushAfterMs or less are not split.
        if (socket_.WaitReadable(kLogFlushAfterMs))
            return true;
        FlushLinkLog();
        waitMs -= kLogFlushAfterMs;
    }
    return socket_.WaitReadable(waitMs);
}

void CLanTransport::DropReceived() {
    // Equal counters are what marks the buffer as empty; the bytes themselves may stay.
    receivedCount_ = 0;
    receivedRead_ = 0;
    DropPendingByte();
    // A reply still on its way goes to the closed connection, never to another.
    owedReply = {};
}

bool CLanTransport::WaitChunk(std::string& chunk, bool skipEmpty) {
    char buffer[kLineSize];
    // Reads that bring nothing and chunks passed over both use up a turn, so a stream of empty
    // chunks cannot prolong the wait. A loginTimeout of 3 allows 6 reads of up to kByteWaitMs
    // each.
    for (int read = 0; read < 2 * loginTimeout; ++read) {
        if (ReadChunk(buffer, sizeof buffer, kByteWaitMs) <= 0)
            continue;
        chunk = CleanReplyText(buffer);
        LinkTrace("[Auth-Recv] %s", chunk.c_str());
        if (skipEmpty && chunk.empty())
            continue;
        return true;
    }
    return false;
}

bool CLanTransport::SendLoginText(const std::string& text, const char* what) {
    // The trace gets the label, not the text, which keeps the password out of this log line.
    LinkTrace("[Auth-Send] %s", what);
    std::string line = text + "\r\n";
    int size = static_cast<int>(line.size());
    // A partial send counts as a failure too, since the monitor would get a cut line.
    if (socket_.Send(line.data(), size) != size) {
        LinkError("[Auth-Send] Send Error (Error code = %d", socket_.LastError());
        return false;
    }
    return true;
}

int CLanTransport::LoggedIn() {
    LinkTrace("[Auth] Logged in");
    loggedIn = true;
    return kLoginOk;
}

int CLanTransport::Login(const std::string& account, const std::string& password) {
    return tlMode == 0 ? LoginFirstDialogue(account, password) : LoginSecondDialogue(account, password);
}

int CLanTransport::InvalidReply(const std::string& chunk) {
    LinkError("[Auth] Invalid Reply - %s", chunk.c_str());
    return kLoginFailed;
}

// kLoginOk here says only that the password went out. The verdict is left to the caller, because
// the two dialogues announce it differently.
int CLanTransport::SendAccountAndPassword(const std::string& account, const std::string& password) {
    if (!SendLoginText(account, "Account"))
        return kLoginFailed;
    std::string chunk;
    if (!WaitChunk(chunk, false)) {
        LinkError("[Auth] Timeout to login...");
        return kLoginTimeout;
    }
    if (!StartsWithNoCase(Compared(chunk), "Password:"))
        return InvalidReply(chunk);
    return SendLoginText(password, "Password") ? kLoginOk : kLoginFailed;
}

int CLanTransport::LoginFirstDialogue(const std::string& account, const std::string& password) {
    std::string chunk;
    if (!WaitChunk(chunk, false)) {
        LinkError("[Auth] Timeout to login...");
        return kLoginTimeout;
    }
    if (StartsWithNoCase(Compared(chunk), "Your")) {
        LinkError("[Auth] Access denied.");
        return kLoginDenied;
    }
    if (!StartsWithNoCase(Compared(chunk), "Login:"))
        return InvalidReply(chunk);
    if (int result = SendAccountAndPassword(account, password); result != kLoginOk)
        return result;
    // In this dialogue success must be stated with "OK", so silence after the password is a
    // failure, reported as kLoginFailed and not as kLoginTimeout.
    if (!WaitChunk(chunk, false)) {
        LinkError("[Auth] Timeout to login...");
        return kLoginFailed;
    }
    if (StartsWithNoCase(Compared(chunk), "OK"))
        return LoggedIn();
    // Compared without the colon, so a repeated "Login:" prompt and a text such as "Login
    // incorrect" both count as a refusal.
    if (StartsWithNoCase(Compared(chunk), "Login")) {
        LinkError("[Auth] Login incorrect");
        return kLoginRefused;
    }
    return InvalidReply(chunk);
}

int CLanTransport::LoginSecondDialogue(const std::string& account, const std::string& password) {
    std::string chunk;
    if (!WaitChunk(chunk, false)) {
        // A monitor that asks for nothing is accepted only if no account and no password were
        // given; with either one set, the missing prompt is a refusal.
        if (account.empty() && password.empty())
            return LoggedIn();
        LinkError("[Auth] Account or Password is set, though Login message does not come.");
        return kLoginRefused;
    }
    if (!StartsWithNoCase(Compared(chunk), "Login:")) {
        LinkError("[Auth] Access denied.");
        return kLoginDenied;
    }
    if (int result = SendAccountAndPassword(account, password); result != kLoginOk)
        return result;
    // Silence after the password means success; only a non-empty chunk is an answer.
    if (!WaitChunk(chunk, true))
        return LoggedIn();
    if (StartsWithNoCase(Compared(chunk), "User")) {
        LinkError("[Auth] Login incorrect");
        return kLoginRefused;
    }
    return InvalidReply(chunk);
}

bool CLanTransport::Disconnect() {
    // Only the first dialogue has a logout: one byte 0x03, then a wait that ends with the first
    // bytes received or after 2 x logoutTimeout reads. The link is closed either way, so the
    // result of the send is not needed.
    if (tlMode == 0 && loggedIn && socket_.IsOpen()) {
        const char interrupt = 0x03;
        socket_.Send(&interrupt, 1);
        char buffer[kLineSize];
        for (int read = 0; read < 2 * logoutTimeout; ++read) {
            if (ReadChunk(buffer, sizeof buffer, kByteWaitMs) > 0)
                break;
        }
    }
    // With this cleared, a second Disconnect skips the logout and just closes again.
    loggedIn = false;
    socket_.Close();
    DropReceived();
    LinkTrace("Disconnect //////////");
    return true;
}
