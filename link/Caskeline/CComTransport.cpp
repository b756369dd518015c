#include "link/Caskeline/CComTransport.h"

#include "link/common/CExchangeFrame.h"
#include "link/common/CLinkLog.h"
#include "link/common/InterfaceName.h"
#include "platform/clock.h"
#include "platform/paths.h"

CComTransport::CComTransport() : CComTransport(ReadLinkSettings(LinkKind::Com, LinkIniPath())) {}

CComTransport::CComTransport(const LinkSettings& settings) : CLinkTransport(settings), baudRate(settings.baudRate) {
    timeoutSeconds = 0;
}

CComTransport::~CComTransport() {
    ClosePort();
    ReleasePortLock();
}

bool CComTransport::AcquirePortLock(const std::string& portName) {
    return AcquireLinkLock(platform::MakeGlobalObjectName("ZVC Com Controller Lock " + ToUpperAscii(portName)),
                           "%s Port is locked", "Opening %s Port is canceled", portName);
}

bool CComTransport::ReleasePortLock() {
    return ReleaseLinkLock();
}

int CComTransport::OpenPort(const std::string& portName, bool withoutDrain, int timeout, int speed) {
    if (speed != 0)
        baudRate = speed;
    port_.Close();
    const int tries = openTimeout > 0 ? openTimeout : 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        platform::SerialOpenResult result = port_.Open(portName);
        if (result == platform::SerialOpenResult::NotFound)
            break;
        if (result == platform::SerialOpenResult::Failed) {
            // The caller that cancelled no longer waits for the port: the tries end here.
            if (IsCancelRequested())
                break;
            if (attempt + 1 < tries) {
                FlushLinkLog();
                platform::Sleep(1000);
            }
            continue;
        }
        if (!port_.Configure(baudRate)) {
            LinkError("SetCommState error! ");
            port_.Close();
            return -1;
        }
        SetReadTimeout(kByteWaitMs);
        noDrain = withoutDrain;
        timeoutSeconds = timeout;
        replyReceived = false;
        replyStatus = 0;
        cancelled = false;
        return port_.Handle();
    }
    LinkError("Failed to open COM-Port(%s).", portName.c_str());
    return -1;
}

bool CComTransport::ClosePort() {
    DropPendingByte();
    port_.Close();
    return true;
}

void CComTransport::CloseLink() {
    // The reply a cancel cut short would reach the port's next user, even another program; it is read away first,
    // but for two seconds at most, so that a Cancel on a monitor that never answers still ends the link promptly
    // (what comes later is purged before the port's next exchange).
    CExchangeFrame::ReadAwayOwedReply(*this, kCloseReadAwayAttempts);
    ClosePort();
}

bool CComTransport::SetReadTimeout(int milliseconds) {
    readConstantMs_ = milliseconds;
    port_.SetTimeouts(milliseconds, 1, kWriteConstantMs, 1);
    return true;
}

int CComTransport::Write(const char* data, int size) {
    return port_.Write(data, size);
}

bool CComTransport::PurgeReceive() {
    DropPendingByte();
    return port_.PurgeReceive();
}

bool CComTransport::PurgeSend() {
    return port_.PurgeSend();
}

void CComTransport::BeginExchange() {
    SetReadTimeout(kByteWaitMs);
    PurgeReceive();
    PurgeSend();
}

bool CComTransport::ReadByte(char& byte, int waitMs) {
    FlushLinkLog(); // a serial read may wait for its whole time-out
    if (waitMs != readConstantMs_)
        SetReadTimeout(waitMs);
    return port_.Read(&byte, 1) == 1;
}

std::unique_ptr<CLinkTransport> CreateComTransport(const LinkSettings& settings) {
    return std::make_unique<CComTransport>(settings);
}
