#include "link/common/CLinkTransport.h"

#include <algorithm>

#include "link/common/CLinkLog.h"
#include "platform/clock.h"

CLinkTransport::CLinkTransport(const LinkSettings& settings)
    : waitTimeout(settings.waitTimeout), openTimeout(settings.openTimeout) {}

int CLinkTransport::LogIn(const std::string&, const std::string&) {
    return kLoginOk;
}

bool CLinkTransport::RecoverFromSilentIdLock(CDisplayConnection&) {
    return false;
}

bool CLinkTransport::DeadlinePassed() const {
    return deadline_ != 0 && platform::GetTickCount() >= deadline_;
}

int CLinkTransport::WaitWithinDeadline(int waitMs) const {
    if (deadline_ == 0)
        return waitMs;
    std::uint64_t now = platform::GetTickCount();
    std::uint64_t left = now < deadline_ ? deadline_ - now : 0;
    return static_cast<int>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(std::max(waitMs, 0))));
}

int CLinkTransport::ReadLine(char* buffer, int size, int waitMs) {
    lineStopped_ = false;
    if (buffer == nullptr || size <= 0)
        return 0;
    int stored = 0;
    int arrived = 0;
    char byte = 0;
    while (true) {
        if (DeadlinePassed()) {
            lineStopped_ = true;
            break;
        }
        // After a cancel, only what has arrived already is read: no more waiting.
        bool cancel = IsCancelRequested();
        if (hasPending_) {
            byte = pending_;
            hasPending_ = false;
        } else if (!ReadByte(byte, cancel ? 0 : WaitWithinDeadline(waitMs))) {
            // A wait cut short by the deadline, or one during which a cancel came, ends no line.
            lineStopped_ = cancel || IsCancelRequested() || DeadlinePassed();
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
    FlushLinkLog();
    switch (lock_.Acquire(lockName, openTimeout, cancelFlag)) {
    case CLinkLock::Result::Held:
        return true;
    case CLinkLock::Result::Cancelled:
        LinkError(cancelledFormat, shownName.c_str());
        return false;
    case CLinkLock::Result::Unusable:
        // Not another program on the link: the lock folder or its guard, named as the lock names it.
        LinkError("%s", lock_.ErrorText().c_str());
        return false;
    case CLinkLock::Result::TimedOut:
        break;
    }
    LinkError(lockedFormat, shownName.c_str());
    return false;
}
