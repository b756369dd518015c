/*
 * Passes small messages between processes over Unix datagram sockets, with one socket path for
 * each class name. PostClassMessage packs a message into a fixed packet and sends it to that path;
 * WindowClassReceiver binds the path, and its Receive checks and unpacks what arrives. Both sides
 * get the path from WindowClassSocketPath, so they meet only when they use the same runtime
 * folder. The set of registered classes belongs to the process and is guarded by a mutex; a class
 * must be registered there before Open accepts it, while senders need no registration.
 */
#include "platform/window_messages.h"

#include "platform/named_lock.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// A datagram: magic, message, wParam, lParam, little-endian.
constexpr std::uint32_t kMagic = 0x314D5753; // "SWM1"
// The fields start at offsets 0, 4, 8 and 16, 24 bytes in all; PostClassMessage and Receive must
// agree on them.
constexpr std::size_t kPacketSize = 4 + 4 + 8 + 8;

std::mutex g_classesMutex;
// The transparent comparator lets find take a string_view without building a string.
std::set<std::string, std::less<>> g_classes;

// Writes the lowest byte first whatever the machine's byte order: 0x1234 in two bytes becomes 34
// 12.
void PutLe(unsigned char* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Starts from the last byte, the highest one, so 34 12 gives 0x1234 again.
std::uint64_t GetLe(const unsigned char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

// A folder of our own user that no one else can have prepared for us.
bool IsOwnFolder(const std::string& folder) {
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte. An empty path is how WindowClassSocketPath
    // reports failure, so it stops here.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int NewDatagramSocket() {
    return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

// A datagram socket connected to the class's window, or -1 when it has none: connecting succeeds only
// while someone is bound to the address.
int ConnectToClass(std::string_view className) {
    sockaddr_un address{};
    if (!FillAddress(WindowClassSocketPath(className), address)) {
        return -1;
    }
    const int fd = NewDatagramSocket();
    // A socket file whose process has ended still exists, but connecting to it is refused, so it
    // counts as no window.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string GetRuntimeFolder() {
    if (const std::string overridden = EnvironmentFolder("STELL_RUNTIME_DIR"); !overridden.empty()) {
        // The override is final: when it cannot be created the result is empty, with no fall back
        // to the default folders.
        return CreateDirectoryTree(overridden, 0700) ? overridden : std::string();
    }
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored. The user id in the /tmp name keeps the folders of
    // different users apart.
    const std::string folder = runtimeDir != nullptr && *runtimeDir == '/'
                                   ? PathAppend(runtimeDir, "stellwarden-windows")
                                   : "/tmp/stellwarden-windows-" + std::to_string(::geteuid());
    // In a shared folder someone else could have put a folder or link of that name there first.
    if (!CreateDirectoryTree(folder, 0700) || !IsOwnFolder(folder)) {
        return {};
    }
    return folder;
}

std::string WindowClassSocketPath(std::string_view className) {
    if (className.empty()) {
        return {};
    }
    const std::string folder = GetRuntimeFolder();
    if (folder.empty()) {
        return {};
    }
    std::string path = PathAppend(folder, LockFileName(className) + ".sock");
    // The owner file beside the socket is the longer name and must fit as well.
    if (path.size() + 5 >= sizeof(sockaddr_un::sun_path)) {
        return {};
    }
    return path;
}

bool RegisterWindowClass(std::string_view className) {
    if (className.empty() || className.find('\0') != std::string_view::npos) {
        return false;
    }
    std::lock_guard lock(g_classesMutex);
    // Adding a name that is already there changes nothing, so registering twice is harmless.
    g_classes.emplace(className);
    return true;
}

bool IsWindowClassRegistered(std::string_view className) {
    std::lock_guard lock(g_classesMutex);
    return g_classes.find(className) != g_classes.end();
}

// Connecting is the whole test and sends nothing. The window can vanish right after, so
// PostClassMessage makes its own connection instead of relying on this answer.
bool FindWindowClass(std::string_view className) {
    const int fd = ConnectToClass(className);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool PostClassMessage(std::string_view className, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
    const int fd = ConnectToClass(className);
    if (fd < 0) {
        return false;
    }
    unsigned char packet[kPacketSize];
    PutLe(packet, kMagic, 4);
    PutLe(packet + 4, message, 4);
    PutLe(packet + 8, wParam, 8);
    // The cast keeps the bit pattern, so -1 travels as eight FF bytes and Receive turns it back
    // into -1.
    PutLe(packet + 16, static_cast<std::uint64_t>(lParam), 8);
    ssize_t sent = -1;
    do {
        // With MSG_DONTWAIT a full queue gives an error at once instead of holding up the sender.
        sent = ::send(fd, packet, sizeof packet, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof packet);
}

WindowClassReceiver::~WindowClassReceiver() {
    Close();
}

// The default member values make this an empty receiver first, so the Close inside the assignment
// finds nothing to release.
WindowClassReceiver::WindowClassReceiver(WindowClassReceiver&& other) noexcept {
    *this = std::move(other);
}

WindowClassReceiver& WindowClassReceiver::operator=(WindowClassReceiver&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        ownerFd_ = other.ownerFd_;
        className_ = std::move(other.className_);
        socketPath_ = std::move(other.socketPath_);
        socketDev_ = other.socketDev_;
        socketIno_ = other.socketIno_;
        // Clearing both descriptors hands over ownership: the Close of the moved-from object then
        // neither unlinks the socket nor drops the lock.
        other.fd_ = -1;
        other.ownerFd_ = -1;
    }
    return *this;
}

// Takes the owner lock first, then replaces the socket file and binds. The order matters:
// unlinking before holding the lock could remove the socket of a live window.
bool WindowClassReceiver::Open(std::string_view className) {
    Close();
    if (!IsWindowClassRegistered(className)) {
        return false;
    }
    const std::string path = WindowClassSocketPath(className);
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return false;
    }
    // The owner file's lock says which window has the class; it goes with its process, so a socket left
    // behind by a process that ended is stale and may be replaced. The owner file itself stays, so that
    // every process locks the same file.
    const std::string ownerPath = path + ".own";
    ownerFd_ = ::open(ownerPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB makes a taken class fail at once. The lock belongs to this particular open of the
    // file, so a second receiver in the same process is refused too.
    if (ownerFd_ < 0 || ::flock(ownerFd_, LOCK_EX | LOCK_NB) != 0) {
        Close();
        return false;
    }
    ::unlink(path.c_str());
    // The old file had to go first, because bind fails on a path that exists.
    fd_ = NewDatagramSocket();
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    struct stat st {};
    // socketPath_ is not set yet, so Close would leave the new file behind; that is why the
    // failure branch unlinks it itself.
    if (::chmod(path.c_str(), 0600) != 0 || ::stat(path.c_str(), &st) != 0) {
        ::unlink(path.c_str());
        Close();
        return false;
    }
    className_ = std::string(className);
    socketPath_ = path;
    // Device and inode identify this very file, so Close can tell it from another one later made
    // under the same path.
    socketDev_ = st.st_dev;
    socketIno_ = st.st_ino;
    return true;
}

void WindowClassReceiver::Close() {
    if (fd_ >= 0) {
        // Remove the socket only while it is still ours (the owner lock is still held here).
        struct stat st {};
        if (!socketPath_.empty() && ::stat(socketPath_.c_str(), &st) == 0 && st.st_dev == socketDev_ &&
            st.st_ino == socketIno_) {
            ::unlink(socketPath_.c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }
    // Closing the descriptor gives up the lock. It comes last, so that no other process can bind
    // the path while this one is still removing its socket.
    if (ownerFd_ >= 0) {
        ::close(ownerFd_);
        ownerFd_ = -1;
    }
    className_.clear();
    socketPath_.clear();
    socketDev_ = 0;
    socketIno_ = 0;
}

bool WindowClassReceiver::Receive(WindowMessage& out) {
    while (fd_ >= 0) {
        // The spare byte exposes oversized datagrams: recv cuts them to the buffer, so a longer
        // one shows up as 25 bytes and fails the size test instead of passing as 24.
        unsigned char packet[kPacketSize + 1];
        const ssize_t got = ::recv(fd_, packet, sizeof packet, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got != static_cast<ssize_t>(kPacketSize) || GetLe(packet, 4) != kMagic) {
            // Goes on to the next datagram, so a foreign one does not hide a valid message queued
            // behind it.
            continue;
        }
        out.message = static_cast<std::uint32_t>(GetLe(packet + 4, 4));
        out.wParam = GetLe(packet + 8, 8);
        out.lParam = static_cast<std::int64_t>(GetLe(packet + 16, 8));
        return true;
    }
    return false;
}

bool WindowClassReceiver::Wait(std::uint32_t timeoutMs, WindowMessage& out) {
    // A fixed deadline keeps signals and dropped datagrams from lengthening the wait, since each
    // round polls just for what is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        // Receiving before looking at the clock means that a time-out of 0 still picks up a queued
        // message.
        if (Receive(out)) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd_, POLLIN, 0};
        // poll takes an int, while timeoutMs can reach 4294967295; a longer wait is capped at
        // 0x7FFFFFFF and the loop carries on with the rest.
        if (::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 0x7FFFFFFF))) < 0 &&
            errno != EINTR) {
            return false;
        }
    }
    return false;
}

} // namespace platform
