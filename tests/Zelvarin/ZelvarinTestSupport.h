#pragma once
// Shared pieces of the dispatcher tests. The link libraries choose their log when they are loaded, so one
// folder serves the whole test process: the settings file (STELL_ZELVARIN_INI), the logs, the lock, COM-link and
// temporary folders are set up once, before the first dispatcher call, and each test reads the log lines written
// since it began.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "outside/Zelvarin/Zelvarin.h"

namespace zlvtest {

// The folder of the test process and what lives in it.
class Environment {
public:
    // Creates the folder and sets the environment on first use.
    static Environment& Get();
    ~Environment();

    const std::filesystem::path& Folder() const { return folder_; }
    std::string IniPath() const { return (folder_ / "Zelvarin.ini").string(); }
    std::string ComFolder() const { return (folder_ / "com").string(); }
    std::string LogPath(const char* fileName) const { return (folder_ / "log" / fileName).string(); }

    // Zelvarin.ini: short time-outs, loopback broadcast, logs into this folder; each override ("LAN.TLMode" -> "1")
    // replaces or adds one key.
    void WriteIni(const std::map<std::string, std::string>& overrides = {}) const;

private:
    Environment();
    std::filesystem::path folder_;
};

// The lines ("Trace: text", "ERROR: text") that a library log received since the reader was made.
class LogReader {
public:
    explicit LogReader(const char* fileName); // "Brevmoor.log" or "Caskeline.log"
    std::vector<std::string> Lines() const;
    bool Has(const std::string& line) const;
    // A readable dump for failure messages.
    std::string Text() const;

private:
    std::string path_;
    std::uintmax_t start_ = 0;
};

// A dispatcher handle closed at the end of the scope (on the thread that opened it).
class Link {
public:
    Link() = default;
    explicit Link(ZLV_HANDLE handle) : handle_(handle) {}
    ~Link() { Close(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    Link& operator=(ZLV_HANDLE handle) {
        Close();
        handle_ = handle;
        return *this;
    }
    ZLV_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    int Close() {
        int closed = handle_ != nullptr ? ZLV_CloseLink(handle_) : 0;
        handle_ = nullptr;
        return closed;
    }

private:
    ZLV_HANDLE handle_ = nullptr;
};

// Flags word fields.
constexpr std::uint32_t FlagsWord(int monitorId, int retry = 0, int timeout = 0, std::uint32_t bits = 0) {
    return static_cast<std::uint32_t>(monitorId) | static_cast<std::uint32_t>(retry) << 8 |
           static_cast<std::uint32_t>(timeout) << 16 | bits;
}

} // namespace zlvtest
