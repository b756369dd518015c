#pragma once
// Serial ports reached by their "COMn" names: exclusive open, raw 8N1 settings, read and write time-outs, purge.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The port number of a "COMn" name: "COM" (any case) and 1 to 3 digits without a leading zero, 1-256.
std::optional<int> ComPortNumber(std::string_view name);

// The device behind COMn: the link named "COMn" in the folder $STELL_COM_DIR when that variable is set,
// otherwise /dev/ttyS<n-1>.
std::filesystem::path ComDevicePath(int number);

enum class SerialOpenResult {
    Opened,
    NotFound, // no such port (not a COM name, no device, no hardware behind the device node)
    Failed,   // the port exists but cannot be had: in use by another handle or program, no permission, ...
};

// One open serial port. The port is held exclusively (TIOCEXCL and an advisory lock) until Close.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens "COMn" for reading and writing. `error` receives the system error of a failure.
    SerialOpenResult Open(std::string_view comName, int* error = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    int Handle() const { return fd_; }

    // Raw mode, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, at the given speed.
    // False when the speed is not a standard one or the settings cannot be applied.
    bool Configure(int baudRate);

    // Read time-out: perByteMs for each byte asked for plus constantMs in total. Write: likewise.
    void SetTimeouts(int readConstantMs, int readPerByteMs, int writeConstantMs, int writePerByteMs);

    // Reads up to `size` bytes, returning when all came or the read time-out passed; the count read.
    // A port that failed or hung up returns what it has at once.
    int Read(void* buffer, int size);
    // Writes the buffer within the write time-out; the count written.
    int Write(const void* data, int size);

    bool PurgeReceive();
    bool PurgeSend();

private:
    int fd_ = -1;
    int readConstantMs_ = 500;
    int readPerByteMs_ = 1;
    int writeConstantMs_ = 100;
    int writePerByteMs_ = 1;
};

} // namespace platform
