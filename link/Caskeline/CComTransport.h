#pragma once
// The serial link of one Caskeline handle: the per-port lock, opening the port exclusively with retries,
// 8N1 at the chosen speed, the read and write time-outs, the purge before each exchange and the
// byte-wise line reading.

#include <memory>
#include <string>

#include "link/common/CLinkTransport.h"
#include "platform/serial_port.h"

class CComTransport : public CLinkTransport {
public:
    static constexpr int kWriteConstantMs = 100;

    // Reads [Common] and [COM] of Zelvarin.ini beside the program.
    CComTransport();
    explicit CComTransport(const LinkSettings& settings);
    ~CComTransport() override;

    // Takes the lock of the port ("Global\ZVC Com Controller Lock " and the name in upper case).
    bool AcquirePortLock(const std::string& portName);
    bool ReleasePortLock();

    // Opens and sets up the port: speed (when not 0) replaces baudRate; up to openTimeout tries one
    // second apart, none more once the port is known to be missing or the cancel flag is set. The port
    // descriptor, or -1.
    int OpenPort(const std::string& portName, bool noDrain, int timeout, int speed);
    // Closes the port; true when closed.
    bool ClosePort();
    bool IsOpen() const { return port_.IsOpen(); }

    // Read time-out: 1 ms per byte plus the given constant; write: 1 ms per byte plus 100 ms.
    bool SetReadTimeout(int milliseconds);
    // Writes the whole buffer; the count written.
    int Write(const char* data, int size);
    // One line with the read time-out in force for each byte.
    using CLinkTransport::ReadLine;
    int ReadLine(char* buffer, int size) { return ReadLine(buffer, size, readConstantMs_); }
    bool PurgeReceive();
    bool PurgeSend();

    int Send(const char* data, int size) override { return Write(data, size); }

    // The link's life for the connection object: the port lock, OpenPort with the speed in port, ClosePort.
    bool AcquireLock(const std::string& linkName) override { return AcquirePortLock(linkName); }
    bool OpenLink(const std::string& linkName, int port, bool noDrain, int timeout) override {
        return OpenPort(linkName, noDrain, timeout, port) >= 0;
    }
    // The port has no connection to end: a reply still owed would reach whoever opens it next, so it is read
    // away first.
    void CloseLink() override;
    // Read time-out of 500 ms, receive then send queue purged.
    void BeginExchange() override;

    int baudRate = 9600;

protected:
    // Waits up to waitMs (the read time-out is set to it first when it differs).
    bool ReadByte(char& byte, int waitMs) override;

private:
    platform::SerialPort port_;
    int readConstantMs_ = kByteWaitMs;
};

// A Caskeline handle's transport, with the settings read from Zelvarin.ini when the handle is created.
std::unique_ptr<CLinkTransport> CreateComTransport(const LinkSettings& settings);
