#include "outside/instruments/SpotreadReader.h"

#include "platform/process_output.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

namespace instruments {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::size_t FindNoCase(std::string_view text, std::string_view word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    return FindNoCase(text, word) != std::string_view::npos;
}

// Splits text into lines (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The last non-blank line of the output: spotread's own explanation of a failure.
std::string LastLine(std::string_view output) {
    std::string last;
    for (std::string_view line : Lines(output))
        if (!Trim(line).empty())
            last = std::string(Trim(line));
    return last;
}

bool ParseNumber(std::string_view& text, double* value) {
    text = Trim(text);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    if (ec != std::errc())
        return false;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    if (!text.empty() && text.front() == ',')
        text.remove_prefix(1);
    return true;
}

} // namespace

SpotreadReader::SpotreadReader(std::string program, std::uint32_t listTimeoutMs, std::uint32_t readTimeoutMs)
    : program_(std::move(program)), listTimeoutMs_(listTimeoutMs), readTimeoutMs_(readTimeoutMs) {}

bool SpotreadReader::IsUsable() const {
    struct stat st {};
    return !program_.empty() && program_.front() == '/' && ::stat(program_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(program_.c_str(), X_OK) == 0;
}

std::vector<std::string> SpotreadReader::ParseInstrumentList(std::string_view usage) {
    // The list follows the "-c listno" option as lines "    N = 'port (instrument name)'".
    std::vector<std::string> names;
    bool inList = false;
    for (std::string_view line : Lines(usage)) {
        const std::string_view text = Trim(line);
        if (!inList) {
            inList = text.rfind("-c ", 0) == 0;
            continue;
        }
        int number = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        std::string_view rest(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr));
        rest = Trim(rest);
        if (ec != std::errc() || rest.empty() || rest.front() != '=')
            break; // the next option, or "** No ports found **"
        if (number != static_cast<int>(names.size()) + 1)
            break;
        rest = Trim(rest.substr(1));
        if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'')
            rest = rest.substr(1, rest.size() - 2);
        names.emplace_back(rest);
    }
    return names;
}

bool SpotreadReader::NameMatchesKind(std::string_view name, InstrumentKind kind) {
    switch (kind) {
    case InstrumentKind::I1Display:
        return ContainsNoCase(name, "i1 Display");
    case InstrumentKind::Colormunki: {
        // The spectro with the rotary disk, not the display-only model listed with the i1 Display Pro.
        const std::size_t at = FindNoCase(name, "ColorMunki");
        if (at == std::string_view::npos)
            return false;
        return !ContainsNoCase(name.substr(at), "ColorMunki Display");
    }
    case InstrumentKind::Spyder3:
        return ContainsNoCase(name, "Spyder3");
    }
    return false;
}

InstrumentReading SpotreadReader::ParseReading(std::string_view output) {
    InstrumentReading reading;
    static constexpr std::string_view kResult = "Result is XYZ:";
    for (std::string_view line : Lines(output)) {
        const std::size_t at = line.find(kResult);
        if (at == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(at + kResult.size());
        double xyz[3];
        if (ParseNumber(rest, &xyz[0]) && ParseNumber(rest, &xyz[1]) && ParseNumber(rest, &xyz[2])) {
            reading.status = InstrumentReading::Status::Ok;
            reading.X = xyz[0];
            reading.Y = xyz[1];
            reading.Z = xyz[2];
            return reading;
        }
        reading.error = "unreadable result: " + std::string(Trim(line));
        return reading;
    }
    if (ContainsNoCase(output, "wrong position") || ContainsNoCase(output, "sensor position"))
        reading.status = InstrumentReading::Status::SensorPosition;
    reading.error = LastLine(output);
    if (reading.error.empty())
        reading.error = "no reading";
    return reading;
}

int SpotreadReader::FindPort(InstrumentKind kind, std::string* error) {
    if (!IsUsable()) {
        *error = program_ + " is not installed";
        return 0;
    }
    // Asking for the usage makes spotread list the instruments it finds.
    const platform::ProgramOutput run = platform::RunForOutput(program_, {"-?"}, listTimeoutMs_);
    if (run.status != platform::ProgramOutput::Status::Exited) {
        *error = run.status == platform::ProgramOutput::Status::TimedOut ? "instrument list timed out"
                                                                         : program_ + " could not be started";
        return 0;
    }
    int& port = ports_[static_cast<int>(kind)];
    port = 0;
    const std::vector<std::string> names = ParseInstrumentList(run.output);
    for (std::size_t i = 0; i < names.size() && port == 0; ++i)
        if (NameMatchesKind(names[i], kind))
            port = static_cast<int>(i) + 1;
    if (port == 0)
        *error = "instrument not connected";
    return port;
}

int SpotreadReader::KnownPort(InstrumentKind kind, std::string* error) {
    const int known = ports_[static_cast<int>(kind)];
    return known > 0 ? known : FindPort(kind, error);
}

bool SpotreadReader::IsConnected(InstrumentKind kind) {
    std::string error;
    return FindPort(kind, &error) > 0;
}

InstrumentReading SpotreadReader::Read(InstrumentKind kind) {
    InstrumentReading reading;
    const int port = KnownPort(kind, &reading.error);
    if (port == 0)
        return reading;
    // Emissive (display) mode, x and y shown with Y, one reading and exit.
    const platform::ProgramOutput run =
        platform::RunForOutput(program_, {"-c", std::to_string(port), "-e", "-x", "-O"}, readTimeoutMs_);
    if (run.status != platform::ProgramOutput::Status::Exited) {
        ports_[static_cast<int>(kind)] = 0;
        reading.error = run.status == platform::ProgramOutput::Status::TimedOut ? "reading timed out"
                                                                                : program_ + " could not be started";
        return reading;
    }
    reading = ParseReading(run.output);
    if (reading.status == InstrumentReading::Status::Ok && run.exitCode != 0) {
        reading.status = InstrumentReading::Status::Failed;
        reading.error = "spotread ended with code " + std::to_string(run.exitCode);
    }
    if (reading.status != InstrumentReading::Status::Ok)
        ports_[static_cast<int>(kind)] = 0;
    return reading;
}

} // namespace instruments
