#include "platform/serial_port.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct SpeedCode {
    int bitsPerSecond;
    speed_t code;
};

constexpr SpeedCode kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool IsMissingDeviceError(int error) {
    // ENXIO, ENODEV and EIO come from device nodes without hardware behind them.
    return error == ENOENT || error == ENOTDIR || error == ENXIO || error == ENODEV || error == EIO || error == ENOTTY;
}

int MillisecondsUntil(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits for `events` on fd until the deadline; true when ready (also on hang-up or error, which the caller's
// read or write then reports).
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, MillisecondsUntil(deadline));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Moves `size` bytes with `step` (a read or write of the rest) within perByteMs per byte plus constantMs;
// the count moved. Stops early at a hang-up or failure.
template <typename Step> int Transfer(int fd, short events, int perByteMs, int constantMs, int size, Step step) {
    if (fd < 0 || size <= 0)
        return 0;
    auto deadline =
        SteadyClock::now() + std::chrono::milliseconds(static_cast<long long>(perByteMs) * size + constantMs);
    int count = 0;
    while (count < size && WaitFor(fd, events, deadline)) {
        ssize_t n = step(fd, count, static_cast<size_t>(size - count));
        if (n > 0)
            count += static_cast<int>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break; // hang-up or failure
    }
    return count;
}

} // namespace

std::optional<int> ComPortNumber(std::string_view name) {
    if (name.size() < 4 || name.size() > 6)
        return std::nullopt;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M')
        return std::nullopt;
    std::string_view digits = name.substr(3);
    if (digits[0] == '0')
        return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 256)
        return std::nullopt;
    return number;
}

std::filesystem::path ComDevicePath(int number) {
    const std::string folder = EnvironmentFolder("STELL_COM_DIR");
    if (!folder.empty())
        return std::filesystem::path(folder) / ("COM" + std::to_string(number));
    return "/dev/ttyS" + std::to_string(number - 1);
}

SerialPort::~SerialPort() {
    Close();
}

SerialOpenResult SerialPort::Open(std::string_view comName, int* error) {
    Close();
    auto setError = [error](int value) {
        if (error != nullptr)
            *error = value;
    };
    std::optional<int> number = ComPortNumber(comName);
    if (!number) {
        setError(ENOENT);
        return SerialOpenResult::NotFound;
    }
    std::filesystem::path device = ComDevicePath(*number);
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        setError(e);
        return IsMissingDeviceError(e) ? SerialOpenResult::NotFound : SerialOpenResult::Failed;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        setError(ENOTTY);
        return SerialOpenResult::NotFound;
    }
    // TIOCEXCL keeps other opens out, except those of a privileged process; the advisory lock covers those.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        setError(e == EWOULDBLOCK ? EBUSY : e);
        return SerialOpenResult::Failed;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    setError(0);
    return SerialOpenResult::Opened;
}

void SerialPort::Close() {
    if (fd_ < 0)
        return;
    // The exclusive mode outlives this descriptor when another one (the other end's keeper) stays open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

bool SerialPort::Configure(int baudRate) {
    if (fd_ < 0)
        return false;
    const SpeedCode* speed = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                                          [baudRate](const SpeedCode& s) { return s.bitsPerSecond == baudRate; });
    if (speed == std::end(kSpeeds))
        return false;
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed->code) != 0 || ::cfsetospeed(&settings, speed->code) != 0)
        return false;
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0)
        return false;
    // Pseudo-terminals have no modem lines; a failure here changes nothing.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &lines);
    return true;
}

void SerialPort::SetTimeouts(int readConstantMs, int readPerByteMs, int writeConstantMs, int writePerByteMs) {
    readConstantMs_ = std::max(readConstantMs, 0);
    readPerByteMs_ = std::max(readPerByteMs, 0);
    writeConstantMs_ = std::max(writeConstantMs, 0);
    writePerByteMs_ = std::max(writePerByteMs, 0);
}

int SerialPort::Read(void* buffer, int size) {
    return Transfer(fd_, POLLIN, readPerByteMs_, readConstantMs_, size, [buffer](int fd, int done, size_t left) {
        return ::read(fd, static_cast<char*>(buffer) + done, left);
    });
}

int SerialPort::Write(const void* data, int size) {
    return Transfer(fd_, POLLOUT, writePerByteMs_, writeConstantMs_, size, [data](int fd, int done, size_t left) {
        return ::write(fd, static_cast<const char*>(data) + done, left);
    });
}

bool SerialPort::PurgeReceive() {
    return fd_ >= 0 && ::tcflush(fd_, TCIFLUSH) == 0;
}

bool SerialPort::PurgeSend() {
    if (fd_ < 0)
        return false;
    // Only bytes still waiting in our own output queue are discarded. A pseudo-terminal has no such queue: what
    // was written already sits in the peer's input, and flushing would take it away from the peer unread.
    int pending = 0;
    if (::ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending == 0)
        return true;
    return ::tcflush(fd_, TCOFLUSH) == 0;
}

} // namespace platform
