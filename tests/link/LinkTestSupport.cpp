/*
 * Builds a private surrounding for link tests: a temporary folder with lock, COM, temporary and
 * data folders in it, environment variables that point there, an INI file, and the library log
 * opened beside it. A test writes settings, runs the library, then compares the log's lines.
 * Serial ports are played by pseudo-terminals linked into the COM folder, and a helper process
 * holds a port or host that the test then finds taken. The environment variables and the log
 * belong to the whole process, so only one environment can be in effect at a time.
 */
#include "LinkTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link/common/CLinkLog.h"
#include "platform/paths.h"

namespace linktest {

// A file that cannot be opened gives an empty string, so LogLines takes a log not yet created as
// one without lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Low counts let a test that runs into a time-out end soon, and the loopback Broadcast keeps
// discovery on this machine.
const char* LinkTestEnvironment::kDefaultIni = "[Common]\r\n"
                                               "Timeout=1\r\n"
                                               "Retry=1\r\n"
                                               "WaitTimeout=1\r\n"
                                               "OpenTimeout=2\r\n"
                                               "[LAN]\r\n"
                                               "LoginTimeout=1\r\n"
                                               "LogoutTimeout=1\r\n"
                                               "TLMode=0\r\n"
                                               "Broadcast=127.0.0.1\r\n"
                                               "FindTimeout=1\r\n"
                                               "FindRetry=1\r\n"
                                               "[COM]\r\n"
                                               "BaudRate=9600\r\n"
                                               "[Log]\r\n"
                                               "MaxSize=1\r\n";

LinkTestEnvironment::LinkTestEnvironment(LinkKind kind) : kind_(kind) {
    for (const char* sub : {"locks", "com", "tmp", "data"})
        std::filesystem::create_directories(folder_ / sub);
    ::setenv("STELL_LOCK_DIR", LockFolder().c_str(), 1);
    ::setenv("STELL_COM_DIR", ComFolder().c_str(), 1);
    ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    WriteIni(kDefaultIni);
    // Opened after the variables are set, so that anything looked up from the environment already
    // lands in the private folder.
    LinkLog().Open(LogPath(), CLinkLog::kMegabyte, LogLockName(kind_));
}

LinkTestEnvironment::~LinkTestEnvironment() {
    // The destructor body runs before folder_ is destroyed, so the log is closed before its folder
    // is removed.
    LinkLog().Close();
}

std::string LinkTestEnvironment::LogPath() const {
    return folder_ / LogFileName(kind_);
}

void LinkTestEnvironment::WriteIni(const std::string& text) const {
    WriteFile(IniPath(), text);
}

std::vector<std::string> LinkTestEnvironment::LogLines() const {
    std::vector<std::string> lines;
    std::string content = ReadFile(LogPath());
    size_t start = 0;
    // "a\r\nb" gives "a" and "b"; a closing "\r\n" adds no empty line, because start then equals
    // the size.
    while (start < content.size()) {
        size_t end = content.find("\r\n", start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        // "yyyy/mm/dd hh:mm:ss: " is 21 characters.
        lines.push_back(line.size() > 21 ? line.substr(21) : line);
        start = end + 2;
    }
    return lines;
}

// Compares the whole line after the time stamp, prefix such as "ERROR: " included; a part of a
// line does not match. The file is read again at every call.
bool LinkTestEnvironment::LogHas(const std::string& line) const {
    for (const std::string& l : LogLines()) {
        if (l == line)
            return true;
    }
    return false;
}

PseudoTerminal::PseudoTerminal(const std::string& comFolder, int number) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    // On Linux a master reports a hang-up once the last slave descriptor is closed; this one
    // prevents that between two opens of the port.
    keeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Without raw mode the terminal would echo what the master writes, translate line ends and
    // hold input back until a line is complete.
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
    // Number 9 gives "COM9" in the folder. A link of that name must not exist yet, or
    // create_symlink throws.
    link_ = comFolder + "/COM" + std::to_string(number);
    std::filesystem::create_symlink(slavePath_, link_);
}

PseudoTerminal::~PseudoTerminal() {
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    if (keeper_ >= 0)
        ::close(keeper_);
    if (master_ >= 0)
        ::close(master_);
}

void PseudoTerminal::Write(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

std::string PseudoTerminal::ReadAvailable(int waitMs) const {
    std::string bytes;
    char buffer[512];
    pollfd p{master_, POLLIN, 0};
    // waitMs counts for the first bytes only; after that, 20 ms of silence end the read.
    // ReadAvailable(500) thus returns empty after 500 ms without data, but soon after the last
    // byte otherwise.
    while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        waitMs = 20;
    }
    return bytes;
}

std::string HelperPath() {
    return platform::PathAppend(platform::GetProgramFolder(), "link_test_helper");
}

HeldByAnotherProgram::HeldByAnotherProgram(const std::string& mode, const std::string& name,
                                           const std::string& readyFile) {
    EXPECT_TRUE(process_.Start(HelperPath(), {mode, name, readyFile}));
    // Waits up to 1000 x 10 ms = 10 s. The helper writes the ready file only after it has its
    // lock, so the file must not exist beforehand, or the wait ends too early.
    for (int i = 0; i < 1000 && !std::filesystem::exists(readyFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(readyFile)) << mode << " " << name;
}

void HeldByAnotherProgram::End() {
    // The check lets a test call End itself and the destructor call it again.
    if (process_.IsRunning())
        process_.Terminate();
}

} // namespace linktest
