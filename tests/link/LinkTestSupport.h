#pragma once
// Shared pieces of the link tests: a private folder per test with its own lock, COM-link, temporary
// and data folders, a Zelvarin.ini, the library log pointed into it, and readers of that log.

#include <filesystem>
#include <string>
#include <vector>

#include "link/common/LinkKind.h"
#include "link/common/LinkSettings.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "support/TempFolder.h"

namespace linktest {

// A folder of its own below /tmp, removed with everything in it at the end. Not below TMPDIR: each
// LinkTestEnvironment points TMPDIR into its own folder, which is gone once the test ends.
class TempFolder : public stelltest::TempFolder {
public:
    TempFolder() : stelltest::TempFolder("link-test", "/tmp") {}
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Sets STELL_LOCK_DIR, STELL_COM_DIR, TMPDIR and XDG_DATA_HOME to folders of its own, writes a
// Zelvarin.ini with short time-outs and logs the library into Brevmoor.log or Caskeline.log there.
class LinkTestEnvironment {
public:
    explicit LinkTestEnvironment(LinkKind kind);
    ~LinkTestEnvironment();

    const TempFolder& Folder() const { return folder_; }
    std::string IniPath() const { return folder_ / "Zelvarin.ini"; }
    std::string LogPath() const;
    std::string ComFolder() const { return folder_ / "com"; }
    std::string LockFolder() const { return folder_ / "locks"; }
    // Replaces Zelvarin.ini with the given text.
    void WriteIni(const std::string& text) const;
    LinkSettings Settings() const { return ReadLinkSettings(kind_, IniPath()); }

    // The log's lines without time stamps ("Trace: text", "ERROR: text").
    std::vector<std::string> LogLines() const;
    bool LogHas(const std::string& line) const;

    static const char* kDefaultIni;

private:
    LinkKind kind_;
    TempFolder folder_;
};

// A pseudo-terminal whose slave is reachable as "COMn" through a link in the COM folder.
class PseudoTerminal {
public:
    PseudoTerminal(const std::string& comFolder, int number);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    int Master() const { return master_; }
    // A descriptor of the slave side, for looking at the port's settings.
    int Keeper() const { return keeper_; }
    const std::string& SlavePath() const { return slavePath_; }
    void Write(const std::string& bytes) const;
    // What arrived at the master within waitMs.
    std::string ReadAvailable(int waitMs) const;

private:
    int master_ = -1;
    int keeper_ = -1; // keeps the slave side alive while the port is closed
    std::string slavePath_;
    std::string link_;
};

// The helper program built beside the tests.
std::string HelperPath();

// Another program that holds a port ("hold-com", COMn) or a host ("hold-lan", host) until it is ended.
class HeldByAnotherProgram {
public:
    HeldByAnotherProgram(const std::string& mode, const std::string& name, const std::string& readyFile);
    ~HeldByAnotherProgram() { End(); }
    void End();

private:
    platform::Process process_;
};

} // namespace linktest
