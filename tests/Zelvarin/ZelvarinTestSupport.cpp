/*
 * Gives the test process one temporary folder with its settings file, and reads back what the link
 * libraries log there. The first call of Environment::Get builds the folder, points the
 * environment variables at it and writes the ini; this has to come before a library is loaded.
 * LogReader notes the length of a log when it is made and later reads from that point on, so a
 * test sees its own lines although the log files are shared.
 */
#include "tests/Zelvarin/ZelvarinTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zlvtest {

Environment& Environment::Get() {
    static Environment environment;
    return environment;
}

Environment::Environment() {
    std::string pattern = "/tmp/zelvarin-test-XXXXXX";
    // mkdtemp puts the real name in place of the Xs in the string itself, so pattern holds the
    // folder's path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    for (const char* sub : {"locks", "com", "tmp", "data", "log"})
        std::filesystem::create_directories(folder_ / sub);
    ::setenv("STELL_ZELVARIN_INI", IniPath().c_str(), 1);
    ::setenv("STELL_LOCK_DIR", (folder_ / "locks").c_str(), 1);
    ::setenv("STELL_COM_DIR", ComFolder().c_str(), 1);
    ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    WriteIni();
}

Environment::~Environment() {
    // A failed removal is ignored, because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void Environment::WriteIni(const std::map<std::string, std::string>& overrides) const {
    std::map<std::string, std::string> keys = {
        {"Common.Timeout", "1"},     {"Common.Retry", "1"},          {"Common.WaitTimeout", "1"},
        {"Common.OpenTimeout", "1"}, {"LAN.LoginTimeout", "1"},      {"LAN.LogoutTimeout", "1"},
        {"LAN.TLMode", "0"},         {"LAN.Broadcast", "127.0.0.1"}, {"LAN.FindTimeout", "1"},
        {"LAN.FindRetry", "1"},      {"COM.BaudRate", "9600"},       {"Log.Folder", (folder_ / "log").string()},
        {"Log.FolderRelative", "0"}, {"Log.MaxSize", "5"},
    };
    for (const auto& [key, value] : overrides)
        keys[key] = value;
    std::map<std::string, std::string> sections;
    for (const auto& [key, value] : keys) {
        size_t dot = key.find('.');
        // Keys are split at the first dot and grouped by section: "LAN.TLMode" with "0" adds the
        // line TLMode=0 under [LAN].
        sections[key.substr(0, dot)] += key.substr(dot + 1) + "=" + value + "\r\n";
    }
    std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
    for (const auto& [section, lines] : sections)
        out << "[" << section << "]\r\n" << lines;
}

LogReader::LogReader(const char* fileName) : path_(Environment::Get().LogPath(fileName)) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path_, error);
    // A log that does not exist yet is read from its start.
    start_ = error ? 0 : size;
}

std::vector<std::string> LogReader::Lines() const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start_));
    std::ostringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find("\r\n", begin);
        // A last line without its line break is kept; end + 2 then lies past the text and ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        // "yyyy/mm/dd hh:mm:ss: " is 21 characters.
        lines.push_back(line.size() > 21 ? line.substr(21) : line);
        begin = end + 2;
    }
    return lines;
}

bool LogReader::Has(const std::string& line) const {
    for (const std::string& l : Lines()) {
        if (l == line)
            return true;
    }
    return false;
}

std::string LogReader::Text() const {
    std::string text;
    for (const std::string& l : Lines())
        text += l + "\n";
    return text;
}

} // namespace zlvtest
