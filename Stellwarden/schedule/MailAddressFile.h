#pragma once
// EMailAddress.csv in the data folder: the addresses the companion server mails to, one "address,flags" line
// each (flag bit 0 periodical mail, bit 1 error mail). The mail page reads and rewrites it.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMailFlagPeriodical = 1;
inline constexpr int kMailFlagError = 2;

struct MailAddressEntry {
    std::string address;
    int flags = 0;

    friend bool operator==(const MailAddressEntry&, const MailAddressEntry&) = default;
};

enum class MailAddressCheck {
    Valid,
    Malformed,    // not exactly one at-sign with characters on both sides (an empty address too)
    BadCharacter, // a comma, which would split the file's line, or a control character (C0, DEL or C1), which has
                  // no place in an address and could break the file's line or a mail's header
};

// Whether address can be stored and mailed to.
MailAddressCheck CheckMailAddress(std::string_view address);

// The entries of the file at path; a missing file gives none. A line without any field is skipped; a missing
// flags field reads as 0.
std::vector<MailAddressEntry> LoadMailAddressFile(const std::string& path);
// Rewrites the file with the entries in order; false when it cannot be written (the old file stays).
bool SaveMailAddressFile(const std::string& path, const std::vector<MailAddressEntry>& entries);
