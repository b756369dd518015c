#pragma once
// Sending a plain-text mail through the system's sendmail interface, which every mail transfer agent provides:
// found by its full path, started without a shell with the recipient as an argument, the message on its standard
// input. Header fields are checked so that no field can add a header line of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The environment variable that names the sendmail program to use instead of the system's (an absolute path).
inline constexpr char kSendmailVariable[] = "STELL_SENDMAIL";

// A mail to one recipient, without originator (the transport sets the sender from the user) or attachment.
struct MailMessage {
    std::string recipient; // the address
    std::string subject;
    std::string body; // lines ended by LF, CR LF or CR
};

enum class MailStatus {
    Sent,        // the transport took the message (exit code 0)
    NoTransport, // no sendmail program was found
    NotRunnable, // a program is there but cannot be run (not a file, no execute permission): reason says why
    NotStarted,  // the program was found but could not be started
    Failed,      // the transport refused the message: code holds its exit status
    TimedOut,    // the transport did not end in time and was stopped
    Refused,     // a header field holds a line break or another control character; nothing was started
};

struct MailResult {
    MailStatus status = MailStatus::NoTransport;
    int code = 0;        // Failed: the transport's exit status (128 + signal when killed by a signal)
    std::string program; // the sendmail program that was run (NotRunnable: found); empty for NoTransport, Refused
    std::string reason;  // NotRunnable: the system's reason
};

// The sendmail program found: its path, and for one that is there but cannot be run the system's reason.
struct SendmailProgram {
    std::string path;     // empty when none is there
    std::string unusable; // empty for a program that can be run
};

// Where FindSendmail looks, in order: the text of $STELL_SENDMAIL when it is set and not empty, else
// /usr/sbin/sendmail and /usr/lib/sendmail.
std::vector<std::string> SendmailCandidates();

// The sendmail program: the path in $STELL_SENDMAIL when it is set and not empty (a relative path means none),
// else the first of /usr/sbin/sendmail and /usr/lib/sendmail that is an executable file. Empty when none.
std::string FindSendmail();
// As FindSendmail; when no candidate can be run, the first that is there all the same (a folder, a file without
// execute permission, one behind a folder that cannot be searched) with the reason it cannot be run.
SendmailProgram LocateSendmail();

// True when text can stand in a header field: no control character (below 0x20, DEL or a C1 control) at all.
bool IsHeaderSafe(std::string_view text);

// The message as the transport reads it: To, Subject and the MIME fields for UTF-8 text, a blank line and the
// body, every line ended by LF. A subject outside ASCII is sent as an encoded word. False, out unchanged, when
// the recipient is empty or the recipient or subject is not header-safe.
bool FormatMailText(const MailMessage& message, std::string* out);

// Sends the message through LocateSendmail()'s program, waiting up to timeoutMs real milliseconds for the
// transport.
MailResult SendMail(const MailMessage& message, std::uint32_t timeoutMs);

} // namespace platform
