// The serial-port and socket services of the platform layer, below the transports.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "LinkTestSupport.h"
#include "platform/serial_port.h"
#include "platform/socket.h"

namespace {

TEST(SocketService, DottedAddresses) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> address;
    };
    const Case cases[] = {
        {"127.0.0.2", 0x7F000002u},  {"255.255.255.255", 0xFFFFFFFFu}, {"0.0.0.0", 0u},
        {"1.2.3.4", 0x01020304u},    {"256.0.0.1", std::nullopt},      {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt}, {"1.2.3.4 ", std::nullopt},       {"a.b.c.d", std::nullopt},
        {"", std::nullopt},          {"1..2.3", std::nullopt},         {"0001.2.3.4", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseDottedIpv4(c.text), c.address);
    }
    EXPECT_EQ(platform::FormatIpv4(0x7F000A0Bu), "127.0.10.11");
}

// A time-out returns -1 with ETIMEDOUT, while an empty datagram returns 0; callers must keep the
// two apart.
TEST(SocketService, DatagramWaitEndsWithATimeOut) {
    platform::UdpSocket socket;
    ASSERT_TRUE(socket.Open() && socket.Bind(0x7F000001u, 0));
    unsigned char buffer[8];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, 50, nullptr, nullptr), -1);
    EXPECT_EQ(socket.LastError(), ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    platform::UdpSocket sender;
    ASSERT_TRUE(sender.Open() && sender.Bind(0x7F000003u, 0));
    ASSERT_EQ(sender.SendTo(0x7F000001u, socket.LocalPort(), "", 0), 0);
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, 1000, &from, &fromPort), 0) << "an empty datagram";
    EXPECT_EQ(from, 0x7F000003u);
    EXPECT_EQ(fromPort, sender.LocalPort());
}

// A read waits 1 ms per byte asked for plus the constant, and returns what came by then.
TEST(SerialPortService, ReadTimeOutAndPartialReads) {
    // Declared before the terminal and the port, so it is removed after both are gone.
    linktest::TempFolder folder;
    ::setenv("STELL_COM_DIR", folder.Path().c_str(), 1);
    linktest::PseudoTerminal pty(folder.Path(), 9);
    platform::SerialPort port;
    ASSERT_EQ(port.Open("COM9"), platform::SerialOpenResult::Opened);
    ASSERT_TRUE(port.Configure(9600));
    // For 100 bytes the read waits 60 + 100 x 1 = 160 ms, hence the bounds of 155 and 400 ms
    // below.
    port.SetTimeouts(60, 1, 100, 1);
    char buffer[100];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, 100), 0);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(155));
    EXPECT_LT(waited, std::chrono::milliseconds(400));

    pty.Write("abc");
    EXPECT_EQ(port.Read(buffer, 100), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(port.Write("xyz", 3), 3);
    EXPECT_EQ(pty.ReadAvailable(500), "xyz");

    // The port is exclusive even within one process: the second open gets EBUSY until the first is
    // closed. The lower-case name then reaches the same COM9 link.
    platform::SerialPort second;
    int error = 0;
    EXPECT_EQ(second.Open("COM9", &error), platform::SerialOpenResult::Failed);
    EXPECT_EQ(error, EBUSY);
    port.Close();
    EXPECT_EQ(second.Open("com9"), platform::SerialOpenResult::Opened);
}

} // namespace
