/*
 * Turns a command name and value into one comma-separated request line, sends it and reads reply
 * lines until one settles the outcome. A set and a query each open a CExchangeFrame on the
 * transport and pass it through SendRequest and ReadReply, so one frame spans the whole exchange.
 * Parsing is static and keeps no state. The outcome is spread over the return value, hardFailure,
 * requestRefused and the transport's replyStatus.
 */
#include "link/common/CNewProtocolTransport.h"

#include <vector>

#include "link/common/CExchangeFrame.h"
#include "link/common/CLinkLog.h"
#include "platform/file_text.h"
#include "link/common/LineProtocolText.h"
#include "link/common/ReplyText.h"

namespace {

// The fields of a reply; empty fields are skipped, so consecutive commas count as one.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // start equals the size for an empty line or after a trailing comma; the empty tail is then
    // skipped and the loop ends.
    while (start <= line.size()) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            comma = line.size();
        if (comma > start)
            fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

// Joins the value fields split at escaped commas, then turns each pair of backslashes into one.
std::string ReplyValue(const std::vector<std::string_view>& fields) {
    // Needs at least four fields, which ParseReply checks first. A field ending in a backslash was
    // cut at an escaped comma: for 7,OK,NAME,a\,b,XX the fields "a\" and "b" become "a,b", and XX
    // stays out because "b" ends without a backslash.
    std::string joined(fields[3]);
    for (size_t next = 4; !joined.empty() && joined.back() == '\\' && next < fields.size(); ++next) {
        joined.back() = ',';
        joined.append(fields[next]);
    }
    std::string value;
    for (size_t i = 0; i < joined.size(); ++i) {
        value += joined[i];
        // Skips the second backslash of a pair, so three in a row give two; a single one is kept.
        if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == '\\')
            ++i;
    }
    return value;
}

} // namespace

std::string EscapeNpValue(std::string_view value) {
    std::string doubled;
    for (char c : value) {
        doubled += c;
        if (c == '\\')
            doubled += '\\';
    }
    // Commas come in a second pass: doubling afterwards would also double the backslashes put
    // before them. The value a\b,c becomes a\\b\,c.
    std::string escaped;
    for (char c : doubled) {
        if (c == ',')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool CNewProtocolTransport::BuildRequest(std::string_view name, std::string_view value, bool noIdLock, bool remoteKey,
                                         std::string& line, bool noReply) const {
    line.clear();
    // A comma in the name would shift the fields that follow it; the name is not escaped like the value,
    // because the reply must repeat it as sent.
    if (HasControlCharacter(name) || HasControlCharacter(value) || name.find(',') != std::string_view::npos)
        return false;
    std::string id = noIdLock ? "0" : monitorId == 0 ? "X" : std::to_string(monitorId);
    // Monitor 3, name VOL and value 1,5 with a reply wanted give +3,1,0,VOL,1\,5,XX and CR LF.
    std::string request = "+" + id + "," + (noReply ? "0" : "1") + "," + (remoteKey ? "R" : "0") + "," +
                          std::string(name) + "," + EscapeNpValue(value) + ",XX\r\n";
    // Measured after escaping, so each comma or backslash in the value counts twice.
    if (request.size() > kMaxRequest)
        return false;
    line = std::move(request);
    return true;
}

int CNewProtocolTransport::ParseReply(std::string_view line, std::string_view name, std::string* value) {
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 2)
        return kReplyOther;
    std::string_view status = fields[1];
    // WAIT is accepted from two fields on and without comparing the name; the other statuses need
    // four fields and the request's name, in either case.
    if (status == "WAIT")
        return kReplyWait;
    int result = status == "OK"           ? kReplyOk
                 : status == "ERR"        ? kReplyErr
                 : status == "LOCKED"     ? kReplyLocked
                 : status == "UNSELECTED" ? kReplyUnselected
                 : status == "NEXT"       ? kReplyNext
                                          : kReplyOther;
    if (result == kReplyOther || fields.size() < 4 || !platform::EqualNoCase(fields[2], name))
        return kReplyOther;
    if (value != nullptr)
        *value = ReplyValue(fields);
    return result;
}

bool CNewProtocolTransport::SendRequest(CExchangeFrame& frame, std::string_view name, std::string_view value,
                                        bool noIdLock, bool remoteKey, bool noReply) {
    std::string line;
    // Assigned for every request, so an accepted one clears an earlier refusal.
    requestRefused = !BuildRequest(name, value, noIdLock, remoteKey, line, noReply);
    if (requestRefused) {
        LinkError("Request refused: %s %s", CleanReplyText(name).c_str(), CleanReplyText(value).c_str());
        return false;
    }
    return frame.Send(line);
}

bool CNewProtocolTransport::ExchangeSet(std::string_view name, std::string_view value, bool noIdLock, bool remoteKey,
                                        bool& hardFailure, bool noReply) {
    CExchangeFrame frame(transport, CLinkTransport::ReplyEnd::NpStatus, name);
    // Reset before sending, so a refused or unsent request does not count as a hard failure.
    hardFailure = false;
    if (!SendRequest(frame, name, value, noIdLock, remoteKey, noReply))
        return false;
    return noReply || ReadReply(frame, name, nullptr, false, hardFailure);
}

bool CNewProtocolTransport::ExchangeQuery(std::string_view name, std::string_view value, std::string& output,
                                          bool& hardFailure, bool multiLine) {
    CExchangeFrame frame(transport, CLinkTransport::ReplyEnd::NpStatus, name);
    hardFailure = false;
    // Emptied before sending, so a refused request leaves no old value with the caller.
    output.clear();
    return SendRequest(frame, name, value, false, false, false) &&
           ReadReply(frame, name, &output, multiLine, hardFailure);
}

bool CNewProtocolTransport::ReadReply(CExchangeFrame& frame, std::string_view name, std::string* output, bool multiLine,
                                      bool& hardFailure) {
    bool ok = false;
    std::string ignored;
    // A set passes no output; the collector then gets a local string to refer to.
    CollectedLines nextLines(output != nullptr ? *output : ignored);
    while (true) {
        std::string line;
        CExchangeFrame::Wait wait = frame.Next(line);
        if (wait == CExchangeFrame::Wait::Cancelled)
            return false;
        if (wait == CExchangeFrame::Wait::Timeout) {
            LinkError("Timeout...");
            return false;
        }
        std::string replyValue;
        int result = ParseReply(line, name, &replyValue);
        if (result == kReplyWait) {
            // The WAIT time alone, not the larger of it and the time-out.
            frame.SetBudgetSeconds(transport.waitTimeout);
            continue;
        }
        if (result == kReplyNext && multiLine) {
            nextLines.Add(replyValue);
            continue;
        }
        // In multiLine the OK line only ends the list: its own value is dropped.
        if (result == kReplyOk) {
            if (output != nullptr && !multiLine)
                *output = replyValue;
            ok = true;
        } else {
            // ERR and unrecognised replies fail without being hard. The parse results for ERR,
            // LOCKED and UNSELECTED are the numbers replyStatus uses, so the result is stored as
            // it is.
            hardFailure = result == kReplyLocked || result == kReplyUnselected;
            transport.replyStatus = result;
            LinkError("Received error message - %s", line.c_str());
        }
        break;
    }
    // Reached only after a line that ended the exchange; a cancel or time-out has returned above
    // without draining.
    frame.Drain();
    return ok;
}
