#pragma once
// A second process that keeps the lock folder's guard, as a stopped or hostile process of any user would, until
// the test lets it go.

#include "support/ForkedChild.h"

#include <fcntl.h>
#include <sys/file.h>

#include <string>

namespace stelltest {

class HeldLockGuard {
public:
    // Takes the guard at guardPath (the lock folder's ".guard") in a child process; Held() tells whether it has it.
    explicit HeldLockGuard(const std::string& guardPath)
        : holder_([guardPath](const ChildChannel& channel) {
              const int fd = ::open(guardPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
              if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                  return 1;
              }
              channel.Say("held");
              channel.Hear(); // until the test lets go
              return 0;
          }) {
        held_ = holder_.ReadLine() == "held";
    }
    ~HeldLockGuard() { Release(); }
    HeldLockGuard(const HeldLockGuard&) = delete;
    HeldLockGuard& operator=(const HeldLockGuard&) = delete;

    bool Held() const { return held_; }
    // Lets the guard go; true when the child had it and ended cleanly.
    bool Release() {
        if (!released_) {
            released_ = true;
            holder_.Send("done");
            ok_ = holder_.Wait() == 0;
        }
        return held_ && ok_;
    }

private:
    ForkedChild holder_;
    bool held_ = false;
    bool released_ = false;
    bool ok_ = false;
};

} // namespace stelltest
