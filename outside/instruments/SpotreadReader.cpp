/*
 * Takes readings by driving the spotread command line tool and parsing the text it prints. Read
 * makes sure a session for the wanted kind is running, waits for the prompt, sends a key and
 * collects output until a result line or another prompt appears. The port number for a new session
 * comes from the shared SpotreadInstrumentList, matched by instrument name. The session stays open
 * between readings of one kind, with sessionKind_, prompted_ and started_ recording where it
 * stands. A timeout, a cancel or an ended process closes it, and the next Read starts a new one.
 */
#include "outside/instruments/SpotreadReader.h"

#include "outside/instruments/SpotreadInstrumentList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace instruments {
namespace {

// Returns a view into the same characters, so the caller's text must outlive it. The casts matter
// because isspace is undefined for a negative char.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Gives the offset of the first match in text, or npos, ignoring letter case.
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
    // The lines are views into text and copy nothing. "a\r\n\nb\n" gives "a", "" and "b": blank
    // lines are kept, but a final line end adds no empty line.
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
    // Stays empty when the output is blank throughout; ParseReading then supplies its own message.
    std::string last;
    for (std::string_view line : Lines(output))
        if (!Trim(line).empty())
            last = std::string(Trim(line));
    return last;
}

// Takes one number off the front of text together with a comma directly after it, so that calls
// can be chained: "41.2, 35.7" yields 41.2 and leaves " 35.7". On failure only the surrounding
// blanks are gone.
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


// spotread asks for a key before every reading; any key but those of its other commands takes one.
constexpr std::string_view kPrompt = "take a reading";
constexpr std::string_view kPromptStart = "Place instrument on spot";
constexpr std::string_view kReadKey = " ";
constexpr std::string_view kResultLine = "Result is XYZ:";
// How long EndSession waits for spotread to leave by itself before stopping it.
constexpr std::uint32_t kQuitWaitMs = 200;

// What follows the result line (the next prompt, when it came with it).
std::string_view AfterResult(std::string_view output) {
    const std::size_t at = output.find(kResultLine);
    if (at == std::string_view::npos)
        return {};
    // Without a line end the result line is still incomplete, so nothing can follow it yet.
    const std::size_t end = output.find('\n', at);
    return end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
}

// The output up to the line where the prompt for the next reading begins.
std::string_view BeforePrompt(std::string_view output) {
    // npos is the largest value of its type, so the minimum picks the earlier phrase when both are
    // present and the only one when a single phrase is.
    std::size_t at = std::min(FindNoCase(output, kPrompt), FindNoCase(output, kPromptStart));
    if (at == std::string_view::npos)
        return output;
    const std::size_t lineStart = output.rfind('\n', at);
    // A prompt on the very first line leaves nothing before it, and the result is empty.
    return output.substr(0, lineStart == std::string_view::npos ? 0 : lineStart + 1);
}

bool PromptShown(std::string_view output) {
    return FindNoCase(output, kPrompt) != std::string_view::npos;
}

// A reading is answered by a whole result line, or by the prompt for the next one (the reading failed).
bool ReadingAnswered(std::string_view output) {
    // Waiting for the line end keeps a number that arrived in part, such as 35.7 of 35.712, from
    // being parsed as the whole value.
    const std::size_t at = output.find(kResultLine);
    if (at != std::string_view::npos)
        return output.find('\n', at) != std::string_view::npos;
    return PromptShown(output);
}

} // namespace

namespace {

// The failed reading of a session that did not answer, was given up, ended, or explained why it took none.
InstrumentReading SessionFailure(platform::ChildProcess::ReadEnd end, std::string_view output) {
    // The output is ignored in these two cases, since it may stop in the middle of a line.
    if (end == platform::ChildProcess::ReadEnd::TimedOut || end == platform::ChildProcess::ReadEnd::Cancelled) {
        InstrumentReading reading;
        reading.error = end == platform::ChildProcess::ReadEnd::TimedOut ? "reading timed out" : kReadingCancelled;
        return reading;
    }
    InstrumentReading reading = SpotreadReader::ParseReading(output);
    // The end of the process counts as a failure here even when a result line can be read, so the
    // status is turned back and the caller gets no Ok from a dead session.
    if (reading.status == InstrumentReading::Status::Ok) { // a result, and the program ended with it
        reading.status = InstrumentReading::Status::Failed;
        reading.error = "spotread ended";
    }
    return reading;
}

} // namespace

SpotreadReader::SpotreadReader(std::string program, std::uint32_t listTimeoutMs, std::uint32_t readTimeoutMs,
                               std::uint32_t sessionStartTimeoutMs)
    : program_(std::move(program)), listTimeoutMs_(listTimeoutMs), readTimeoutMs_(readTimeoutMs),
      sessionStartTimeoutMs_(sessionStartTimeoutMs) {}

// Wants an absolute path to a regular file that may be executed. The file type is checked as well
// because directories can carry the execute permission too.
bool SpotreadReader::IsUsable() const {
    struct stat st {};
    return !program_.empty() && program_.front() == '/' && ::stat(program_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(program_.c_str(), X_OK) == 0;
}

std::vector<std::string> SpotreadReader::ParseInstrumentList(std::string_view usage) {
    // The list follows the "-c listno" option as lines "    N = 'port (instrument name)'".
    std::vector<std::string> names;
    // Turns true on the "-c " line itself, which is skipped; entries are expected from the line
    // after it.
    bool inList = false;
    for (std::string_view line : Lines(usage)) {
        const std::string_view text = Trim(line);
        if (!inList) {
            inList = text.rfind("-c ", 0) == 0;
            continue;
        }
        int number = 0;
        // "2 = 'usb (Spyder3)'" gives number 2 and, once the equals sign and the quotes are off,
        // the name "usb (Spyder3)". When no number is found ptr stays at the start of the line.
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        std::string_view rest(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr));
        rest = Trim(rest);
        if (ec != std::errc() || rest.empty() || rest.front() != '=')
            break; // the next option, or "** No ports found **"
        // Entries must count 1, 2, 3 without a gap, because FindPort works out the port number
        // from a name's place in the vector.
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
        // A plain substring test, so longer names such as "i1 Display Pro" match as well.
        return ContainsNoCase(name, "i1 Display");
    case InstrumentKind::Colormunki: {
        // The spectro with the rotary disk, not the display-only model listed with the i1 Display Pro.
        const std::size_t at = FindNoCase(name, "ColorMunki");
        if (at == std::string_view::npos)
            return false;
        // Looks from the first "ColorMunki" onwards, so "i1 DisplayPro, ColorMunki Display" is
        // refused here although it matches I1Display above.
        return !ContainsNoCase(name.substr(at), "ColorMunki Display");
    }
    case InstrumentKind::Spyder3:
        return ContainsNoCase(name, "Spyder3");
    }
    return false;
}

// The first result line decides, whether it can be read or not, and later lines are not looked at.
// Without one, the whole output is searched for a position complaint and its last non-blank line
// becomes the error.
InstrumentReading SpotreadReader::ParseReading(std::string_view output) {
    InstrumentReading reading;
    static constexpr std::string_view kResult = "Result is XYZ:";
    for (std::string_view line : Lines(output)) {
        const std::size_t at = line.find(kResult);
        if (at == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(at + kResult.size());
        double xyz[3];
        // Each call moves rest past its number, so the order of the three gives X, Y and Z. Text
        // after the third number is ignored.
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

// Returns the number to pass to spotread's -c option, counted from 1, or 0 with error set. It may
// block until the shared list is taken. As that list is kept, an instrument plugged in afterwards
// is not found until the list is forgotten.
int SpotreadReader::FindPort(InstrumentKind kind, std::string* error) {
    if (!IsUsable()) {
        *error = program_ + " is not installed";
        return 0;
    }
    const SpotreadInstrumentList::Result list = SpotreadInstrumentList::For(program_, listTimeoutMs_)->Wait();
    if (list.state != SpotreadInstrumentList::State::Listed) {
        *error = list.state == SpotreadInstrumentList::State::NoAnswer ? "instrument list timed out"
                                                                       : program_ + " could not be started";
        return 0;
    }
    // The first matching name wins when two instruments of one kind are listed; index 0 is port 1.
    for (std::size_t i = 0; i < list.names.size(); ++i)
        if (NameMatchesKind(list.names[i], kind))
            return static_cast<int>(i) + 1;
    *error = "instrument not connected";
    return 0;
}

// Judges by the shared list alone and leaves a running session untouched.
bool SpotreadReader::IsConnected(InstrumentKind kind) {
    std::string error;
    return FindPort(kind, &error) > 0;
}

// False only when the listing ran and did not finish. A program that is not usable or could not be
// started counts as answered, and for an unusable one no listing is begun.
bool SpotreadReader::ToolAnswered() {
    return !IsUsable() ||
           SpotreadInstrumentList::For(program_, listTimeoutMs_)->Wait().state != SpotreadInstrumentList::State::NoAnswer;
}

SpotreadReader::~SpotreadReader() {
    EndSession();
}

// Can be called with no session running; it then just resets the state. Clearing started_ gives
// the first reading of the next session the session start bound again.
void SpotreadReader::EndSession() {
    if (session_.Running()) {
        // Asked to quit first; whatever still runs is stopped.
        session_.Write("q");
        // Whatever spotread still prints is read and thrown away; the call serves to give it time
        // to end.
        std::string rest;
        session_.ReadUntil(rest, nullptr, kQuitWaitMs);
    }
    session_.Stop();
    sessionKind_ = -1;
    prompted_ = false;
    started_ = false;
}

// Keeps the running session when it is of the same kind, otherwise ends it and starts one on the
// port of the new kind. On false, reading.error says why and no session is running.
bool SpotreadReader::EnsureSession(InstrumentKind kind, InstrumentReading& reading) {
    if (sessionKind_ == static_cast<int>(kind) && session_.Running())
        return true;
    EndSession();
    const int port = FindPort(kind, &reading.error);
    if (port == 0)
        return false;
    // Emissive (display) mode, x and y shown with Y; a reading for every key until it is told to quit.
    if (!session_.Start(program_, {"-c", std::to_string(port), "-e", "-x"})) {
        reading.error = program_ + " could not be started";
        return false;
    }
    // Recorded only after a successful start, so a failed one leaves -1 and the next reading tries
    // again.
    sessionKind_ = static_cast<int>(kind);
    return true;
}

InstrumentReading SpotreadReader::Read(InstrumentKind kind) {
    // Held for the whole reading: the session and its flags serve one caller at a time, and a
    // second Read waits here. The cancel request is looked at after that wait, before a process is
    // started for nothing.
    const std::lock_guard<std::mutex> lock(mutex_);
    InstrumentReading reading;
    if (ReadingCancelRequested()) {
        reading.error = kReadingCancelled;
        return reading;
    }
    if (!EnsureSession(kind, reading))
        return reading;
    // One bound for the whole reading, the wait for the session's first prompt included.
    using Clock = std::chrono::steady_clock;
    // started_ turns true only once the session has answered a key. If the prompt takes 3 s of a
    // 20 s bound, the answer has 17 s left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(started_ ? readTimeoutMs_ : sessionStartTimeoutMs_);
    const auto left = [deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Held at 0 because a negative rest would wrap in the unsigned type: -5 would become a
        // wait of 4294967295 - 4 ms.
        return static_cast<std::uint32_t>(std::max<std::int64_t>(ms, 0));
    };
    const auto cancelled = [] { return ReadingCancelRequested(); };
    std::string output;
    using End = platform::ChildProcess::ReadEnd;
    // Skipped when the previous output already contained this prompt; it has been read and would
    // not come a second time.
    if (!prompted_) {
        const End end = session_.ReadUntil(output, PromptShown, left(), cancelled);
        if (end != End::Done) {
            reading = SessionFailure(end, output);
            EndSession();
            return reading;
        }
    }
    // The prompt just read has to go, or ReadingAnswered would take it for the answer to the key.
    // The key also uses up the prompt, so prompted_ is reset before it is sent.
    output.clear();
    prompted_ = false;
    if (!session_.Write(kReadKey)) {
        EndSession();
        reading.error = "spotread ended";
        return reading;
    }
    const End end = session_.ReadUntil(output, ReadingAnswered, left(), cancelled);
    // The session is closed after a timeout or cancel too, so that a late answer to this key
    // cannot be taken for the next reading.
    if (end != End::Done) {
        reading = SessionFailure(end, output);
        EndSession();
        return reading;
    }
    // Set for a refused reading as well, since spotread has shown that it responds.
    started_ = true;
    if (output.find(kResultLine) == std::string::npos)
        return ParseReading(BeforePrompt(output)); // spotread's explanation, not its prompt
    prompted_ = PromptShown(AfterResult(output));
    return ParseReading(output);
}

} // namespace instruments
