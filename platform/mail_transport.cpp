#include "platform/mail_transport.h"

#include "platform/file_text.h"
#include "platform/process_output.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::array kSystemSendmailPaths = {"/usr/sbin/sendmail", "/usr/lib/sendmail"};

// 0 when path is a file this process may run; ENOENT or ENOTDIR when nothing is there; else why it cannot be
// run (EISDIR for a folder, EACCES for another kind of file or a missing execute permission, ...).
int RunnableFileError(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return EACCES; // what starting it would give
    }
    return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The body with every line ended by LF, the last one included.
std::string BodyLines(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            out += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += body[i];
        }
    }
    if (out.empty() || out.back() != '\n') {
        out += '\n';
    }
    return out;
}

} // namespace

std::vector<std::string> SendmailCandidates() {
    if (const char* chosen = std::getenv(kSendmailVariable); chosen != nullptr && *chosen != '\0') {
        return {chosen};
    }
    return {kSystemSendmailPaths.begin(), kSystemSendmailPaths.end()};
}

SendmailProgram LocateSendmail() {
    SendmailProgram unusable;
    for (const std::string& path : SendmailCandidates()) {
        // A relative path would depend on the folder the program was started in: it names no program.
        if (path[0] != '/') {
            continue;
        }
        const int error = RunnableFileError(path);
        if (error == 0) {
            return {path, {}};
        }
        if (error != ENOENT && error != ENOTDIR && unusable.path.empty()) {
            unusable = {path, std::strerror(error)};
        }
    }
    return unusable;
}

std::string FindSendmail() {
    const SendmailProgram program = LocateSendmail();
    return program.unusable.empty() ? program.path : std::string();
}

bool IsHeaderSafe(std::string_view text) {
    return !HasControlCharacter(text);
}

bool FormatMailText(const MailMessage& message, std::string* out) {
    if (message.recipient.empty() || !IsHeaderSafe(message.recipient) || !IsHeaderSafe(message.subject)) {
        return false;
    }
    const std::string subject =
        IsAscii(message.subject) ? message.subject : "=?UTF-8?B?" + Base64(message.subject) + "?=";
    *out = "To: " + message.recipient + "\nSubject: " + subject +
           "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n" +
           BodyLines(message.body);
    return true;
}

MailResult SendMail(const MailMessage& message, std::uint32_t timeoutMs) {
    std::string text;
    if (!FormatMailText(message, &text)) {
        return {MailStatus::Refused, 0, {}, {}};
    }
    const SendmailProgram program = LocateSendmail();
    if (program.path.empty()) {
        return {MailStatus::NoTransport, 0, {}, {}};
    }
    if (!program.unusable.empty()) {
        return {MailStatus::NotRunnable, 0, program.path, program.unusable};
    }
    const std::string& sendmail = program.path;
    // -i: a line holding a single dot is text, not the end of the message. "--" ends the options, so that a
    // recipient beginning with "-" is never read as one.
    const ProgramOutput run = RunWithInput(sendmail, {"-i", "--", message.recipient}, text, timeoutMs);
    switch (run.status) {
    case ProgramOutput::Status::NotStarted:
        return {MailStatus::NotStarted, 0, sendmail, {}};
    case ProgramOutput::Status::TimedOut:
        return {MailStatus::TimedOut, 0, sendmail, {}};
    case ProgramOutput::Status::Exited:
        break;
    }
    return run.exitCode == 0 ? MailResult{MailStatus::Sent, 0, sendmail, {}}
                             : MailResult{MailStatus::Failed, run.exitCode, sendmail, {}};
}

} // namespace platform
