#pragma once
// String ids of the configuration sheet's mail address, periodical mail, monitoring and version pages.

inline constexpr int IDS_COLUMN_TIME = 177;                // "Time"
inline constexpr int IDS_COLUMN_MAIL_ADDRESS = 178;        // "Mail Address"
inline constexpr int IDS_SEND_TEST_MAIL = 182;             // "The test mail to \"%s\" will be sent. "
inline constexpr int IDS_CANNOT_CREATE_MAIL_ADDRESS = 206; // "Cannot create mail address file."
inline constexpr int IDS_COLUMN_PERIODICAL = 251;          // "Periodical"
inline constexpr int IDS_COLUMN_ERROR = 253;               // "Error"
inline constexpr int IDS_MINUTES = 254;                    // "(Min.)"
inline constexpr int IDS_HOURS = 256;                      // "(Hour)"
inline constexpr int IDS_SEND_MAIL_ERROR = 257;            // "Send mail error. (Error code = %d)"
inline constexpr int IDS_TEST_MAIL_SUBJECT = 271;
inline constexpr int IDS_TEST_MAIL_TEXT = 272;
inline constexpr int IDS_TEST_MAIL_SENT = 273;
inline constexpr int IDS_INVALID_MAIL_ADDRESS = 274;     // "Invalid mail address.\r\nPlease re-enter."
inline constexpr int IDS_MAIL_ADDRESS_CHARACTER = 61710; // a comma or a control character in an address
inline constexpr int IDS_CANNOT_SAVE_MONITORING = 61711; // "The monitoring settings cannot be saved.\r\n%s"
inline constexpr int IDS_MAIL_PROGRAM_MISSING = 62600;   // the places the mail program was looked for
inline constexpr int IDS_MAIL_PROGRAM_BROKEN = 62601;    // the mail program that cannot be started
inline constexpr int IDS_MAIL_PROGRAM_TIMED_OUT = 62602; // the mail program that did not end in time

// The mail program that is there but cannot be run, and the system's reason.
inline constexpr int IDS_MAIL_PROGRAM_NOT_RUNNABLE = 63301;
