/*
 * Turns a comma-separated script into a table of fields, and single fields into numbers.
 * ReadScriptFile takes physical lines from LineReader, skips comment lines, splits the others with
 * split_csv_line and checks each result against the table limits before storing it. One line that
 * does not fit empties the table, so a caller gets the whole script or none of it. ScriptInt and
 * ScriptReal report no errors: a field without a number reads as 0.
 */
#include "Stellwarden/calibration/engine/CalibrationScript.h"

#include "platform/shared_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <unistd.h>

int split_csv_line(std::string_view line, std::vector<std::string>& fields) {
    // Drops whatever the caller left in fields; an empty line therefore still gives one empty
    // field and returns 0.
    fields.assign(1, std::string());
    bool quoted = false;
    int separators = 0;
    for (char c : line) {
        if (c == '"') {
            // With a,"b,c",d the inner comma is kept: the fields are a, b,c and d, and the result
            // is 2. An unclosed quote keeps the later commas as text up to the end of the line.
            quoted = !quoted;
        } else if ((c == ',' && !quoted) || c == '\r') {
            // A CR before the LF would add an empty last field here, which is why ReadScriptFile
            // strips it first.
            fields.emplace_back();
            ++separators;
        } else {
            fields.back().push_back(c);
        }
    }
    if (!fields.back().empty() && fields.back().back() == '\n')
        fields.back().pop_back();
    return separators;
}

namespace {

// The limits are inclusive: 20 fields of 99 characters fit, a 21st field or a 100th character does
// not.
bool FitsLineTable(const std::vector<std::string>& fields) {
    if (static_cast<int>(fields.size()) > kScriptMaxFields)
        return false;
    for (const std::string& field : fields) {
        if (static_cast<int>(field.size()) > kScriptMaxFieldLength)
            return false;
    }
    return true;
}

// The physical lines of an open file, read a block at a time; a line is cut after limit bytes, so that a file
// without line ends, or a huge one picked by mistake, costs no more than one line of memory.
class LineReader {
public:
    LineReader(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}

    // The next line without its LF into line; lineFeed tells whether an LF ended it. False at the end (or at
    // a read error, which ends the file as well).
    bool Next(std::string* line, bool* lineFeed) {
        line->clear();
        *lineFeed = false;
        bool any = false;
        // A line may grow to limit_ + 1 bytes, one too many, so that the caller can tell a cut
        // line from one that just fits. The rest of a cut line stays unread and would come back as
        // the next line.
        while (line->size() <= limit_) {
            // At the end of the file, a last line without LF is still returned, while a file that
            // ends in LF gives no extra empty line.
            if (begin_ == end_ && !Fill())
                return any;
            any = true;
            const char* from = buffer_.data() + begin_;
            const std::size_t available = std::min(end_ - begin_, limit_ + 1 - line->size());
            const void* feed = std::memchr(from, '\n', available);
            const std::size_t taken =
                feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - from) : available;
            line->append(from, taken);
            begin_ += taken;
            if (feed) {
                ++begin_;
                *lineFeed = true;
                return true;
            }
        }
        return true; // cut: longer than any line may be
    }

private:
    bool Fill() {
        ssize_t got;
        // A read interrupted by a signal is repeated; another error leaves the buffer empty.
        do {
            got = ::read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        begin_ = 0;
        end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return end_ > 0;
    }

    int fd_;
    std::size_t limit_;
    std::array<char, 65536> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace

ScriptFile ReadScriptFile(const std::string& path) {
    ScriptFile script;
    platform::SharedFile file;
    if (!file.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting,
                   platform::FileShare::DenyWrite))
        return script;
    script.opened = true;
    LineReader reader(file.Fd(), kScriptMaxPhysicalLine + 1); // room for the CR of a CR LF
    int physical = 0;
    std::string line;
    bool lineFeed = false;
    while (reader.Next(&line, &lineFeed)) {
        ++physical;
        // Text mode: CR LF reads as LF.
        if (lineFeed && !line.empty() && line.back() == '\r')
            line.pop_back();
        // Set before the checks, so after a refusal it holds the offending line.
        script.lastPhysicalLine = line;
        if (static_cast<int>(line.size()) > kScriptMaxPhysicalLine) {
            script.oversizedLine = physical;
            break;
        }
        if (line.starts_with("//"))
            continue;
        std::vector<std::string> fields;
        split_csv_line(lineFeed ? line + "\n" : line, fields);
        // Comment lines count in physical but take no room in the table; the 1025th stored line is
        // refused.
        if (!FitsLineTable(fields) || static_cast<int>(script.lines.size()) >= kScriptMaxLines) {
            script.oversizedLine = physical;
            break;
        }
        script.lines.push_back(std::move(fields));
    }
    if (script.oversizedLine != 0)
        script.lines.clear();
    return script;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    return text.substr(i);
}

} // namespace

int ScriptInt(std::string_view field) {
    std::string_view text = SkipBlanks(field);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Clamping at every digit keeps value from overflowing, however long the number. The bound
        // is 2147483648, one above INT_MAX, because its negative is still a valid int.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ScriptReal(std::string_view field) {
    std::string_view text = SkipBlanks(field);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // A number outside the range of double is an error too and gives 0, not a limit as in
    // ScriptInt.
    return error == std::errc() ? value : 0.0;
}
