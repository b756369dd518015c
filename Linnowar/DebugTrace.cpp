#include "Linnowar/DebugTrace.h"

#include <cerrno>
#include <unistd.h>

void DebugTrace(std::string_view text) {
    // One write per trace, so that traces of other threads and processes on the same channel do not mix.
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
