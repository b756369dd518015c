// The configuration file, the shipped demo configuration and the monitor-sim program itself.
#include "sim_client.h"
#include "temp_dir.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/Config.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Builds sim::Hub objects from configuration text through sim::Config::LoadText, then checks them
// twice over: by their accessors, and by real TCP and serial clients talking to what was
// configured. LoadText returns false and fills an error string on bad input, so the tests assert
// its result before touching the hub. The Program tests go through the executable instead: they
// write a file, start the process, and judge it by its output, its sockets and its exit status.
// Port=0 stands in most of these configurations, so the real port has to be read back from the
// hub, the colorimeter or the printed text.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string and no error, so a caller that needs the
// content must check for that itself.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Config, BuildsEndpointsMonitorsFaultsAndDiscovery) {
    simtest::TempDir dir;
    // Monitor a names Lan:wall and Serial:desk before their sections appear, so the loader must
    // accept references to endpoints that come further down the text.
    std::string text = "[Hub]\n"
                       "DiscoveryBind=127.0.0.1\n"
                       "DiscoveryPort=0\n"
                       "DiscoveryDuplicate=1\n"
                       "[Fault:1]\n"
                       "Code=POWR\n"
                       "Dir=query\n"
                       "Fault=value\n"
                       "Text=7\n"
                       "Count=-1\n"
                       "[Monitor:a]\n"
                       "Endpoint=Lan:wall, Serial:desk\n"
                       "Id=4\n"
                       "Model=QVR-3917  ; a comment\n"
                       "BclbMax=100\n"
                       "Set.VLMP=20\n"
                       "Set.CONT@9=44\n"
                       "Signal.2=0\n"
                       "ReplyIdSuffix=1\n"
                       "PanelGamma=2.4\n"
                       "[Lan:wall]\n"
                       "Address=127.0.0.2\n"
                       "Port=0\n"
                       "Login=mode0\n"
                       "Account=admin\n"
                       "ChainReplies=all\n"
                       "[Serial:desk]\n"
                       "Com=COM5\n"
                       "LinkDir=" +
                       dir.path().string() + "\n";
    sim::Hub hub;
    std::string error;
    ASSERT_TRUE(sim::Config::LoadText(hub, text, error)) << error;
    sim::Endpoint* wall = hub.endpoint("Lan:wall");
    sim::Endpoint* desk = hub.endpoint("Serial:desk");
    sim::Monitor* a = hub.monitor("a");
    // Stops the test when a lookup gives null, because the checks below dereference all three
    // pointers.
    ASSERT_TRUE(wall && desk && a);
    EXPECT_EQ(wall->options().login.mode, sim::Login::Mode0);
    EXPECT_EQ(wall->options().login.account, "admin");
    EXPECT_EQ(wall->options().chainReplies, sim::ChainReplies::All);
    EXPECT_EQ(a->id(), 4);
    EXPECT_EQ(a->profile().bclbMax, 100);
    EXPECT_EQ(a->get("VLMP"), 20);
    // Set.CONT@9=44 carries a parameter after the @, and the value is read back under that same
    // parameter; Set.VLMP=20 has none.
    EXPECT_EQ(a->get("CONT", 9), 44);
    EXPECT_DOUBLE_EQ(a->displayParams().panelGamma, 2.4);
    ASSERT_EQ(a->endpoints().size(), 2u);
    EXPECT_EQ(a->endpoints()[0], wall); // listed order: the first endpoint is the monitor's own
    EXPECT_TRUE(hub.discoverySwitches().duplicate);
    // The text asks for port 0, so a positive number shows that the hub reports the port it really
    // got.
    EXPECT_GT(hub.discoveryPort(), 0);
    ASSERT_EQ(hub.faults().size(), 1u);

    // The serial side is reached through an entry in LinkDir that bears the Com name, here COM5 in
    // the temporary folder.
    simtest::SerialClient port(dir.path() / "COM5");
    port.Purge();
    EXPECT_EQ(port.Ask("POWR????"), "7 004"); // the fault's text with the reply-ID suffix
}

TEST(Config, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[Lan:x]\nAddress=192.168.1.10\n", "config:1: refusing non-loopback address"},
        {"[Lan:x]\nPort=0\n", "config:1: [Lan:x] needs Address="},
        {"[Lan:x]\nAddress=127.0.0.2\nPort=0\nColour=blue\n", "config:4: unknown key or value: Colour=blue"},
        {"[Lan:x]\nAddress=127.0.0.2\nPort=0\nLogin=mode7\n", "config:4: unknown key or value"},
        {"[Screen:x]\n", "config:1: unknown section"},
        {"Address=1\n", "config:1: key outside a section"},
        {"[Monitor:m]\nEndpoint=Lan:none\n", "config:2: no endpoint named Lan:none"},
        {"[Fault:1]\nFault=err\nDir=sideways\n", "config:1: Dir must be"},
        {"[Fault:1]\nCode=VOLM\n", "config:1: [Fault:1] needs Fault="},
        {"[Hub]\nDiscoveryBind=0.0.0.0\nDiscoveryPort=0\n", "config:1: refusing non-loopback address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets its own hub, so nothing a failed load may have set up reaches the next
        // case.
        sim::Hub hub;
        std::string error;
        EXPECT_FALSE(sim::Config::LoadText(hub, c.text, error));
        // rfind with position 0 matches at the start of the string only, so the table may leave
        // off the tail of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(Config, ColorimeterReadsTheMonitorItStandsBefore) {
    const std::string base = "[Lan:a]\nAddress=127.0.0.1\nPort=0\n[Monitor:front]\nEndpoint=Lan:a\n";
    sim::Hub hub;
    std::string error;
    ASSERT_TRUE(sim::Config::LoadText(hub, base + "[Colorimeter:c]\nMonitor=front\nPort=0\nfailNext=1\n", error))
        << error;
    ASSERT_EQ(hub.colorimeters().size(), 1u);
    sim::ColorimeterPort& colorimeter = *hub.colorimeters()[0];
    EXPECT_EQ(colorimeter.setting(), "simulated:127.0.0.1:" + std::to_string(colorimeter.port()));
    sim::Monitor& front = *hub.monitor("front");
    // The white reading below needs the monitor switched on, a signal on input 1 and a full white
    // source on that same input.
    front.setPower(true);
    front.setSignal(1, true);
    front.setPcSource(1, 255, 255, 255);
    {
        simtest::TcpClient client("127.0.0.1", colorimeter.port());
        // failNext=1 covers one measurement: this READ uses it up, and the READ of the next client
        // succeeds.
        EXPECT_EQ(client.Ask("READ"), "ERR measurement failed");
    }
    simtest::TcpClient client("127.0.0.1", colorimeter.port());
    const std::optional<std::string> reply = client.Ask("READ");
    ASSERT_TRUE(reply);
    double X = 0, Y = 0, Z = 0;
    ASSERT_EQ(std::sscanf(reply->c_str(), "OK %lf %lf %lf", &X, &Y, &Z), 3) << *reply;
    EXPECT_NEAR(Y, front.display().reading.Y, 1e-6);
    // The reply carries X, Y and Z, so the chromaticity is worked out here as x = X / (X + Y + Z);
    // 0.3127 is the x of the D65 white point.
    EXPECT_NEAR(X / (X + Y + Z), 0.3127, 1e-3);

    struct Bad {
        const char* section;
        const char* message;
    } bad[] = {
        {"[Colorimeter:c]\nPort=0\n", "needs Monitor="},
        {"[Colorimeter:c]\nMonitor=back\n", "no monitor named back"},
        {"[Colorimeter:c]\nMonitor=front\nAddress=10.1.1.1\n", "non-loopback"},
        {"[Colorimeter:c]\nMonitor=front\nGlow=1\n", "unknown key"},
    };
    for (const Bad& b : bad) {
        sim::Hub other;
        std::string message;
        EXPECT_FALSE(sim::Config::LoadText(other, base + b.section, message)) << b.section;
        EXPECT_NE(message.find(b.message), std::string::npos) << message;
    }
}

// A silent colorimeter takes every request and answers none, holding each until the client gives up; switched back,
// it answers again.
TEST(Config, ASilentColorimeterHoldsEveryRequestUntilTheClientGivesUp) {
    const std::string base = "[Lan:a]\nAddress=127.0.0.1\nPort=0\n[Monitor:front]\nEndpoint=Lan:a\n";
    sim::Hub hub;
    std::string error;
    ASSERT_TRUE(sim::Config::LoadText(hub, base + "[Colorimeter:c]\nMonitor=front\nPort=0\nsilent=1\n", error))
        << error;
    sim::ColorimeterPort& colorimeter = *hub.colorimeters()[0];
    for (const char* request : {"PING", "LED 1 1000", "READ"}) {
        SCOPED_TRACE(request);
        simtest::TcpClient client("127.0.0.1", colorimeter.port());
        // Ask gives up after 200 ms without a reply. The zero wait that follows then shows the
        // link still open, which tells a held request from a dropped connection.
        EXPECT_FALSE(client.Ask(request, 200));
        EXPECT_FALSE(client.WaitClosed(0)) << "the request is held, not refused";
    }
    // The three clients of the loop are gone by now, yet their requests still count: held() is a
    // running total here, not the number of open links.
    EXPECT_EQ(colorimeter.held(), 3);
    // No LED entry and no read are recorded, so a held request is counted but not carried out.
    EXPECT_TRUE(colorimeter.leds().empty());
    EXPECT_EQ(colorimeter.reads(), 0);

    ASSERT_TRUE(colorimeter.setSwitch("silent", "0"));
    simtest::TcpClient client("127.0.0.1", colorimeter.port());
    EXPECT_EQ(client.Ask("PING"), "OK");
    // This switch is refused when its value is "on", although "0" was accepted just before.
    EXPECT_FALSE(colorimeter.setSwitch("silent", "on"));
}

TEST(Config, ShippedDemoConfigurationLoads) {
    simtest::TempDir dir;
    std::string text = ReadFile(MONITOR_SIM_DEMO_CONF);
    ASSERT_FALSE(text.empty());
    // The same file on free ports, so that the test never meets a running demo.
    text = std::regex_replace(text, std::regex("Port=\\d+"), "Port=0");
    text += "\n[Serial:desk]\nLinkDir=" + dir.path().string() + "\n";
    // A second [Serial:desk] section would be a new endpoint; put the folder into the first instead.
    text = std::regex_replace(text, std::regex("\\[Serial:desk\\]\\nLinkDir=.*\\n$"), "");
    // The new key goes directly after Com=COM3, which keeps it inside the section that sets that
    // port and puts the link into the temporary folder.
    text = std::regex_replace(text, std::regex("Com=COM3"), "Com=COM3\nLinkDir=" + dir.path().string());
    sim::Hub hub;
    std::string error;
    ASSERT_TRUE(sim::Config::LoadText(hub, text, error)) << error;
    int lan = 0;
    for (sim::Endpoint* ep : hub.endpoints()) {
        if (ep->transport() == sim::Transport::Lan) {
            ++lan;
            EXPECT_EQ(ep->address().rfind("127.0.0.", 0), 0u);
        } else {
            EXPECT_EQ(ep->chain().size(), 3u);
        }
    }
    EXPECT_GE(lan, 2);
    // The pattern Port=\d+ also matches the end of a DiscoveryPort= key, so discovery runs on a
    // free port too and its number must be read from the hub.
    EXPECT_GT(hub.discoveryPort(), 0);
    EXPECT_EQ(hub.discoveryAddress().rfind("127.", 0), 0u);
}

// Starts the program with a configuration, reads what it prints, talks to it, stops it with SIGTERM.
TEST(Program, ServesTheConfigurationAndStopsOnSigterm) {
    simtest::TempDir dir;
    std::string configPath = (dir.path() / "sim.conf").string();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the program starts.
    std::ofstream(configPath) << "[Lan:one]\nAddress=127.0.0.2\nPort=0\n"
                                 "[Serial:chain]\nCom=COM4\nLinkDir="
                              << dir.path().string()
                              << "\n[Monitor:a]\nEndpoint=Lan:one\n"
                                 "[Monitor:b]\nEndpoint=Serial:chain\nId=1\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe. The read end is closed in the
    // child, as only the test reads from it.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = MONITOR_SIM_PROGRAM;
    std::string logPath = (dir.path() / "sim.log").string();
    // posix_spawn takes an array of char* closed by a null pointer. The entries point into
    // program, configPath and logPath, so those strings must stay alive and unchanged until the
    // call returns.
    char* argv[] = {program.data(),    const_cast<char*>("--config"),
                    configPath.data(), const_cast<char*>("--log"),
                    logPath.data(),    nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number directly, with 0 for success, so errno is not consulted.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has given up its own write end by now. If it kept it, the read loop after the
    // program's exit would wait for an end of file that cannot come.
    FILE* stream = ::fdopen(out[0], "r");
    std::string printed;
    char line[512];
    // Blocks until the program prints "ready", or until the pipe ends because the program exited
    // early. In that case the text gathered so far appears in the failure message below.
    while (std::fgets(line, sizeof line, stream)) {
        printed += line;
        if (std::string(line) == "ready\n")
            break;
    }
    std::smatch match;
    // The configuration asked for port 0, so the number to connect to is known only from this
    // printed line.
    ASSERT_TRUE(std::regex_search(printed, match, std::regex("listening on 127\\.0\\.0\\.2:(\\d+)"))) << printed;
    int port = std::stoi(match[1]);
    EXPECT_NE(printed.find("as COM4"), std::string::npos) << printed;

    simtest::TcpClient client("127.0.0.2", port);
    EXPECT_EQ(client.Ask("VOLM????"), "15");
    simtest::SerialClient serial(dir.path() / "COM4");
    serial.Purge();
    EXPECT_EQ(serial.Ask("IDLK   1"), "OK");

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WIFEXITED is false for a process that the signal itself killed, so this proves that the
    // program handles SIGTERM and ends by its own exit.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string rest;
    // Reads to the end of the pipe, which the child's exit has closed. The exact comparison below
    // also shows that nothing else was printed after "ready".
    while (std::fgets(line, sizeof line, stream))
        rest += line;
    std::fclose(stream);
    EXPECT_EQ(rest, "stopping on SIGTERM\n");
    // symlink_status does not follow the link. A plain exists() on the path would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "COM4")));
    std::string log = ReadFile(logPath);
    EXPECT_NE(log.find("Lan:one #"), std::string::npos);
    EXPECT_NE(log.find("< old VOLM????"), std::string::npos) << log;
}

TEST(Program, RefusesABadConfiguration) {
    simtest::TempDir dir;
    std::string configPath = (dir.path() / "bad.conf").string();
    std::ofstream(configPath) << "[Lan:x]\nAddress=10.0.0.1\n";
    // The shell passes on the program's exit status, and its error text is discarded to keep the
    // test output quiet.
    std::string command = std::string(MONITOR_SIM_PROGRAM) + " --config " + configPath + " 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    // The exact value matters: a shell that cannot find the program reports 127, which is also not
    // zero.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
