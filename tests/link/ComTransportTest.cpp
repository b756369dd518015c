// The serial transport on pseudo-terminals reached as COMn: port names, exclusive open with its tries,
// the port lock, the port settings, line reading, purge and the port probe.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <termios.h>

#include "LinkTestSupport.h"
#include "link/Caskeline/CComTransport.h"
#include "link/Caskeline/ProbeComPorts.h"
#include "platform/process.h"
#include "platform/serial_port.h"

using linktest::LinkTestEnvironment;
using linktest::PseudoTerminal;

namespace {

// Drives the serial transport on pseudo-terminals linked into a folder as COMn, so that opens,
// termios settings and reads are real without any hardware. Most tests share a fixture that joins
// a link environment, which gives the settings and collects the log, with a fake clock, which
// counts the pauses between tries. A test acts through the transport and then checks the result
// from the other side: the terminal, the log or the clock. The pseudo-terminal has to exist before
// the open, because a missing port is not tried again.
TEST(ComPortName, NumbersAndDevices) {
    struct Case {
        const char* name;
        int number; // 0 = not a COM name
    };
    // Numbers 1 to 256 count, in either letter case. The whole text must match: a leading zero, a
    // sign, a blank or anything after the digits makes it no port name, so "COM03" gives 0 and not
    // 3.
    const Case cases[] = {
        {"COM1", 1}, {"com3", 3},  {"COM256", 256}, {"COM257", 0},       {"COM0", 0},    {"COM03", 0}, {"COM1000", 0},
        {"COM", 0},  {"COM1a", 0}, {"COM-1", 0},    {"COM1/../../x", 0}, {"COM../1", 0}, {"LPT1", 0},  {"COM 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<int> number = platform::ComPortNumber(c.name);
        // An empty optional counts as 0, the table's mark for a name that is no port.
        EXPECT_EQ(number.value_or(0), c.number);
    }
    ::unsetenv("STELL_COM_DIR");
    // With the variable unset the device number is one below the port number: COM1 is ttyS0 and
    // COM256 is ttyS255.
    EXPECT_EQ(platform::ComDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::ComDevicePath(256), "/dev/ttyS255");
    ::setenv("STELL_COM_DIR", "/some/links", 1);
    // With the folder set, the port keeps its own number, without the shift by one.
    EXPECT_EQ(platform::ComDevicePath(12), "/some/links/COM12");
}

class ComTransportTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Com};
    // Must stay declared before useClock, which refers to it: members are destroyed in reverse
    // order, so the clock outlives its user.
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};

    // openTimeout is both the number of tries of an open and the seconds of a lock wait, so tests
    // of either pass their own value.
    LinkSettings Settings(int openTimeout = 2) {
        LinkSettings s = env.Settings();
        s.openTimeout = openTimeout;
        return s;
    }
};

// A port that does not exist fails at the first try.
TEST_F(ComTransportTest, MissingPortFailsAtOnce) {
    for (const char* name : {"COM99", "COM0", "COM257", "COM1/../../etc/passwd"}) {
        SCOPED_TRACE(name);
        // Five tries are allowed, so a port that was tried again would show up as sleeps.
        CComTransport transport(Settings(5));
        EXPECT_EQ(transport.OpenPort(name, false, 1, 0), -1);
        EXPECT_EQ(clock.SleepCount(), 0);
        EXPECT_TRUE(env.LogHas(std::string("ERROR: Failed to open COM-Port(") + name + ")."));
    }
}

// A port in use by another handle is tried openTimeout times, one second apart.
TEST_F(ComTransportTest, PortInUseIsTriedOncePerSecond) {
    PseudoTerminal pty(env.ComFolder(), 3);
    CComTransport first(Settings());
    ASSERT_GE(first.OpenPort("COM3", false, 1, 0), 0);
    CComTransport second(Settings(3));
    EXPECT_EQ(second.OpenPort("COM3", false, 1, 0), -1);
    // Pauses lie only between tries: three tries make two pauses of 1000 ms, 2000 ms in all, with
    // none after the last.
    EXPECT_EQ(clock.SleepCount(), 2);
    EXPECT_EQ(clock.SleptMilliseconds(), 2000u);
    EXPECT_TRUE(env.LogHas("ERROR: Failed to open COM-Port(COM3)."));

    first.ClosePort();
    EXPECT_GE(second.OpenPort("COM3", false, 1, 0), 0) << "the closed port is free again";
}

TEST_F(ComTransportTest, PortSettings) {
    PseudoTerminal pty(env.ComFolder(), 4);
    LinkSettings settings = Settings();
    settings.baudRate = 19200;
    CComTransport transport(settings);
    // A speed of 0 leaves the configured 19200 in force.
    ASSERT_GE(transport.OpenPort("COM4", true, 7, 0), 0);
    termios t{};
    // The settings belong to the terminal and not to one descriptor, so the keeper's descriptor
    // shows what the transport applied.
    ASSERT_EQ(::tcgetattr(pty.Keeper(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // No parity, one stop bit (CSTOPB would mean two) and no hardware flow control.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw mode";
    EXPECT_TRUE(transport.noDrain);
    EXPECT_EQ(transport.timeoutSeconds, 7);
    transport.ClosePort();

    ASSERT_GE(transport.OpenPort("COM4", false, 1, 38400), 0);
    ASSERT_EQ(::tcgetattr(pty.Keeper(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B38400) << "the open's speed replaces [COM] BaudRate";
    EXPECT_EQ(transport.baudRate, 38400);
}

TEST_F(ComTransportTest, SettingsThatCannotBeAppliedFailWithoutFurtherTries) {
    PseudoTerminal pty(env.ComFolder(), 4);
    CComTransport transport(Settings(5));
    // 12345 is no termios speed. The device itself opens, so this failure comes from the settings,
    // and trying again could not cure it.
    EXPECT_EQ(transport.OpenPort("COM4", false, 1, 12345), -1);
    EXPECT_EQ(clock.SleepCount(), 0);
    EXPECT_TRUE(env.LogHas("ERROR: SetCommState error! "));
    EXPECT_FALSE(env.LogHas("ERROR: Failed to open COM-Port(COM4)."));
}

TEST_F(ComTransportTest, ReadsLinesByteByByte) {
    PseudoTerminal pty(env.ComFolder(), 5);
    CComTransport transport(Settings());
    ASSERT_GE(transport.OpenPort("COM5", false, 1, 0), 0);
    char line[CLinkTransport::kLineSize];

    pty.Write("OK\r\nnext");
    // The count includes the LF but the buffer does not hold it: "OK\r\n" is 4 bytes and leaves
    // "OK\r". The CR stays in the text.
    EXPECT_EQ(transport.ReadLine(line, sizeof line), 4);
    EXPECT_STREQ(line, "OK\r");

    EXPECT_EQ(transport.ReadLine(line, sizeof line, 100), 4) << "a line without LF ends at the wait";
    EXPECT_STREQ(line, "next");

    // A line longer than 255 characters is cut there and the rest, from the 256th byte on, is the next
    // line: no byte is lost. A line of exactly 255 characters keeps its LF and leaves no empty line.
    pty.Write(std::string(255, 'a') + "b" + std::string(44, 'c') + "\n");
    EXPECT_EQ(transport.ReadLine(line, sizeof line), 255);
    EXPECT_EQ(std::string(line), std::string(255, 'a'));
    // The rest is "b", 44 times "c" and the LF, which makes 46.
    EXPECT_EQ(transport.ReadLine(line, sizeof line), 46);
    EXPECT_EQ(std::string(line), "b" + std::string(44, 'c'));
    pty.Write(std::string(255, 'd') + "\nnext\n");
    EXPECT_EQ(transport.ReadLine(line, sizeof line), 256);
    EXPECT_EQ(std::string(line), std::string(255, 'd'));
    // Four letters and the LF. An empty line left over from the full line before would come here
    // instead.
    EXPECT_EQ(transport.ReadLine(line, sizeof line), 5);
    EXPECT_STREQ(line, "next");

    auto start = std::chrono::steady_clock::now();
    // On a silent port the result is 0 and the buffer becomes an empty string, so the text of the
    // previous read does not linger.
    EXPECT_EQ(transport.ReadLine(line, sizeof line, 50), 0);
    EXPECT_STREQ(line, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST_F(ComTransportTest, ExchangeStartsWithEmptyQueuesAndSendsWholeLines) {
    PseudoTerminal pty(env.ComFolder(), 6);
    CComTransport transport(Settings());
    ASSERT_GE(transport.OpenPort("COM6", false, 1, 0), 0);
    pty.Write("late reply\n");
    // Gives the late line time to reach the input queue. If it arrived after BeginExchange, it
    // would be read as the reply to the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    transport.BeginExchange();
    std::string request = "POWR????\r\n";
    EXPECT_EQ(transport.Send(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    EXPECT_EQ(pty.ReadAvailable(1000), request);
    pty.Write("1\n");
    char line[CLinkTransport::kLineSize];
    EXPECT_EQ(transport.ReadLine(line, sizeof line, CLinkTransport::kByteWaitMs), 2);
    EXPECT_STREQ(line, "1");
}

// The probe lists ports that open and ports in use, not missing ones.
TEST_F(ComTransportTest, ProbeListsPresentAndBusyPorts) {
    PseudoTerminal free1(env.ComFolder(), 1);
    PseudoTerminal busy3(env.ComFolder(), 3);
    PseudoTerminal free200(env.ComFolder(), 200);
    // A link that leads nowhere: the name is there but no device is.
    std::filesystem::create_symlink(env.Folder() / "nothing", env.ComFolder() + "/COM5");
    linktest::WriteFile(env.Folder() / "plain", "not a port");
    // This link leads to an ordinary file, which exists but is no terminal, so COM7 must be left
    // out as well.
    std::filesystem::create_symlink(env.Folder() / "plain", env.ComFolder() + "/COM7");
    CComTransport holder(Settings());
    ASSERT_GE(holder.OpenPort("COM3", false, 1, 0), 0);
    EXPECT_EQ(ProbeComPorts(), (std::vector<int>{1, 3, 200}));

    CComTransport reopened(Settings());
    EXPECT_GE(reopened.OpenPort("COM1", false, 1, 0), 0) << "the probe leaves the ports free";
}

// COM3 held by another program: the open waits openTimeout seconds for the lock, then gives up.
TEST_F(ComTransportTest, PortLockedByAnotherProcess) {
    PseudoTerminal pty(env.ComFolder(), 3);
    linktest::HeldByAnotherProgram other("hold-com", "COM3", env.Folder() / "ready");
    CComTransport transport(Settings(2));
    std::uint64_t before = clock.TickCount();
    EXPECT_FALSE(transport.AcquirePortLock("COM3"));
    // The wait is measured on the fixture's clock. The upper bound shows that it ends before a
    // third second is over.
    EXPECT_GE(clock.TickCount() - before, 2000u);
    EXPECT_LT(clock.TickCount() - before, 3000u);
    EXPECT_TRUE(env.LogHas("ERROR: COM3 Port is locked"));
    EXPECT_FALSE(transport.HoldsLock());
    EXPECT_TRUE(transport.AcquirePortLock("COM4")) << "another port has its own lock";

    other.End();
    CComTransport later(Settings(2));
    EXPECT_TRUE(later.AcquirePortLock("com3")) << "the lock of an ended program is free";
    EXPECT_GE(later.OpenPort("COM3", false, 1, 0), 0);
}

TEST_F(ComTransportTest, CancelledLockWait) {
    // Lives until after the join, so the lock cannot become free while the other thread asks for
    // it.
    CComTransport holder(Settings());
    ASSERT_TRUE(holder.AcquirePortLock("COM3"));
    int cancel = 0;
    std::thread other([&] {
        CComTransport transport(Settings(60));
        // Set before the lock is asked for, so the wait ends early, whatever the timing of the
        // threads. Without the flag it could last 60 seconds.
        cancel = 1;
        transport.cancelFlag = &cancel;
        EXPECT_FALSE(transport.AcquirePortLock("COM3"));
    });
    other.join();
    EXPECT_TRUE(env.LogHas("ERROR: Opening COM3 Port is canceled"));
    EXPECT_FALSE(env.LogHas("ERROR: COM3 Port is locked"));
    EXPECT_LT(clock.TickCount(), 1000u);
}

} // namespace
