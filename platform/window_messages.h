#pragma once
// Window messages between processes: a window of a registered class receives the messages posted to its
// class through a Unix datagram socket named after the class in the runtime folder. Posting to a class
// that has no live window does nothing, as posting to a window that FindWindow did not find.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The folder of the window-message sockets: $STELL_RUNTIME_DIR (created when missing), else the folder
// "stellwarden-windows" in $XDG_RUNTIME_DIR, else /tmp/stellwarden-windows-<uid>; the default folders
// are created 0700 and used only when they are real folders of our own user. Empty when unusable.
std::string GetRuntimeFolder();

// The socket of a class: the runtime folder and the class name escaped like a lock name (platform/
// named_lock.h) with ".sock" appended. Empty when the name is empty, the folder unusable or the path
// too long for a socket address.
std::string WindowClassSocketPath(std::string_view className);

// Registers a window class in this process; true when it is registered now or was already. False for an
// empty name or one holding a zero byte.
bool RegisterWindowClass(std::string_view className);
bool IsWindowClassRegistered(std::string_view className);

// Asks the running instance's window to restore itself when minimised and to come to the front; both
// parameters 0. Private to the receiving window's class (WM_USER range).
inline constexpr std::uint32_t kWmRestoreAndActivate = 0x7FF0;

// One message as it arrives.
struct WindowMessage {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

// True when a live window of the class (in any process of the runtime folder) receives messages.
bool FindWindowClass(std::string_view className);

// Posts the message to the window of the class and returns at once. True when it was queued; false, and
// nothing happens, when no window of the class exists or its queue is full.
bool PostClassMessage(std::string_view className, std::uint32_t message, std::uint64_t wParam = 0,
                      std::int64_t lParam = 0);

// The receiving end of one window: while open it owns the class's socket. A socket left by a process that
// ended is taken over; a live one of another window is not.
class WindowClassReceiver {
public:
    WindowClassReceiver() = default;
    ~WindowClassReceiver();
    WindowClassReceiver(WindowClassReceiver&& other) noexcept;
    WindowClassReceiver& operator=(WindowClassReceiver&& other) noexcept;
    WindowClassReceiver(const WindowClassReceiver&) = delete;
    WindowClassReceiver& operator=(const WindowClassReceiver&) = delete;

    // Creates the socket of className, which must be registered in this process. False when it is not,
    // when another live window has the class or when the socket cannot be made.
    bool Open(std::string_view className);
    // Removes the socket; messages still queued are lost.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The socket's descriptor, readable while messages are queued (for poll or a socket notifier).
    int Fd() const { return fd_; }
    const std::string& ClassName() const { return className_; }

    // Takes the next message without waiting; false when none is queued. Datagrams that are not window
    // messages are dropped.
    bool Receive(WindowMessage& out);
    // Waits up to timeoutMs real milliseconds for the next message.
    bool Wait(std::uint32_t timeoutMs, WindowMessage& out);

private:
    int fd_ = -1;
    int ownerFd_ = -1;
    std::string className_;
    std::string socketPath_;
    std::uint64_t socketDev_ = 0;
    std::uint64_t socketIno_ = 0;
};

} // namespace platform
