#include "link/common/CLinkTransport.h"

#include "link/common/CLinkLog.h"

CLinkTransport::CLinkTransport(const LinkSettings& settings)
    : waitTimeout(settings.waitTimeout), openTimeout(settings.openTimeout) {}

int CLinkTransport::LogIn(const std::string&, const std::string&) {
    return kLoginOk;
}

void CLinkTransport::RecoverFromSilentIdLock(CDisplayConnection&) {}

int CLinkTransport::ReadLine(char* buffer, int size, int waitMs) {
    if (buffer == nullptr || size <= 0)
        return 0;
    int stored = 0;
    int arrived = 0;
    char byte = 0;
    while (true) {
        if (hasPending_) {
            byte = pending_;
            hasPending_ = false;
        } else if (!ReadByte(byte, waitMs)) {
            break;
        }
        if (stored == size - 1 && byte != '\n') {
            // The buffer is full: this byte begins the next line.
            pending_ = byte;
            hasPending_ = true;
            break;
        }
        ++arrived;
        if (byte == '\n')
            break;
        buffer[stored++] = byte;
    }
    buffer[stored] = '\0';
    return arrived;
}

bool CLinkTransport::AcquireLinkLock(const std::string& lockName, const char* lockedFormat, const char* cancelledFormat,
                                     const std::string& shownName) {
    switch (lock_.Acquire(lockName, openTimeout, cancelFlag)) {
    case CLinkLock::Result::Held:
        return true;
    case CLinkLock::Result::Cancelled:
        LinkError(cancelledFormat, shownName.c_str());
        return false;
    case CLinkLock::Result::TimedOut:
        break;
    }
    LinkError(lockedFormat, shownName.c_str());
    return false;
}
