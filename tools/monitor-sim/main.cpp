// monitor-sim: starts the simulated monitors a configuration file lists and serves them until SIGINT or SIGTERM.
#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/Config.h"
#include "tools/monitor-sim/Hub.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

// There is no default case, so a compiler can warn when a new kind is added; the final "?" covers
// values outside the enum.
const char* KindName(sim::LineKind kind) {
    switch (kind) {
    case sim::LineKind::Old:
        return "old";
    case sim::LineKind::Np:
        return "np";
    case sim::LineKind::Login:
        return "login";
    case sim::LineKind::Logout:
        return "logout";
    case sim::LineKind::Discovery:
        return "discovery";
    case sim::LineKind::Event:
        return "event";
    }
    return "?";
}

const char* LoginName(sim::Login::Mode mode) {
    return mode == sim::Login::Mode0 ? "mode0" : mode == sim::Login::Mode1 ? "mode1" : "none";
}

// Exit code 2 marks a wrong command line, as opposed to 1 for a log or configuration file that
// cannot be used.
int Usage() {
    std::fprintf(stderr, "usage: monitor-sim --config FILE [--log FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string configPath, logPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails the i + 1 test and ends in Usage(). When an
        // option is repeated, the last value wins.
        if (arg == "--config" && i + 1 < argc)
            configPath = argv[++i];
        else if (arg == "--log" && i + 1 < argc)
            logPath = argv[++i];
        else
            return Usage();
    }
    if (configPath.empty())
        return Usage();

    // Block the stop signals before the hub's thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them. Unblocked, a stop signal would by
    // default end the process without running the hub's destructor.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the hub so that it is destroyed after it: the sink below keeps a reference
    // to this pointer and runs on the hub's thread.
    std::unique_ptr<std::ofstream> logFile;
    if (!logPath.empty()) {
        // Append mode keeps the lines of earlier runs.
        logFile = std::make_unique<std::ofstream>(logPath, std::ios::app);
        if (!*logFile) {
            std::fprintf(stderr, "monitor-sim: cannot write %s\n", logPath.c_str());
            return 1;
        }
    }

    sim::Hub hub;
    if (logFile) {
        auto start = sim::Clock::now();
        // Installed before the configuration is loaded, so traffic on the first endpoints is
        // already logged. Times are milliseconds since start; a line recorded 1.5 seconds later
        // begins with 1500.
        hub.setLogSink([&logFile, start](const sim::LogLine& line) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(line.time - start).count();
            *logFile << ms << " " << (line.endpoint.empty() ? "-" : line.endpoint) << " #" << line.link << " "
                     << (line.direction == sim::Direction::Received ? "<" : ">") << " " << KindName(line.kind) << " "
                     << line.text << "\n";
            // Flushed per line so that the log can be followed while the simulator runs and
            // survives a hard kill.
            logFile->flush();
        });
    }
    std::string error;
    if (!sim::Config::LoadFile(hub, configPath, error)) {
        std::fprintf(stderr, "monitor-sim: %s\n", error.c_str());
        return 1;
    }

    // Runs after loading because the ports come from the live endpoints; a reader learns here
    // which port was picked when a free one was requested.
    for (sim::Endpoint* ep : hub.endpoints()) {
        std::string monitors;
        for (sim::Monitor* m : ep->chain())
            monitors += " " + m->name() + "(ID " + std::to_string(m->id()) + ")";
        if (ep->transport() == sim::Transport::Lan)
            std::printf("%s listening on %s:%d as %s, login %s, monitors:%s\n", ep->name().c_str(),
                        ep->address().c_str(), ep->port(), ep->interfaceName().c_str(),
                        LoginName(ep->options().login.mode), monitors.c_str());
        else
            std::printf("%s on %s as %s (link %s), monitors:%s\n", ep->name().c_str(), ep->slavePath().c_str(),
                        ep->comName().c_str(), ep->linkPath().c_str(), monitors.c_str());
    }
    for (sim::ColorimeterPort* colorimeter : hub.colorimeters())
        std::printf("Colorimeter on %s:%d (instrument setting %s)\n", colorimeter->address().c_str(),
                    colorimeter->port(), colorimeter->setting().c_str());
    // The port is 0 while the responder is off.
    if (hub.discoveryPort() > 0)
        std::printf("Discovery on %s:%d\n", hub.discoveryAddress().c_str(), hub.discoveryPort());
    // Printed once everything configured is up, so a script can wait for this line. The flush
    // matters because stdout is fully buffered when it goes to a pipe.
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here while the hub's thread does the serving. A stop signal that
    // arrived during startup stayed pending and makes this return at once.
    sigwait(&stopSignals, &signal);
    std::printf("stopping on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    // Leaving by return runs the hub's destructor, which closes the sockets and removes the COM
    // links; the log file goes after it.
    return 0;
}
