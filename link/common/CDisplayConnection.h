#pragma once
// One handle of a link library: the parameters of one link to one monitor, its transport, the result
// buffer of the current call, and the procedures on which every keyword operation is built: number, two-
// number and text queries, the set with its read-back check, raw commands, the monitor ID lock, ID setting
// and collection, the clock, the NP exchange and the remote-control key. A handle opened for the NP form
// runs the same procedures with the NP exchanges in place of the line exchanges.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"
#include "link/common/CNewProtocolTransport.h"
#include "link/common/CResultBuffer.h"
#include "link/common/CStatusCache.h"
#include "link/common/LineProtocolText.h"
#include "link/common/LinkKind.h"

class CDisplayConnection {
public:
    // How the tries of a procedure ended.
    enum class Tries {
        Done,
        Cancelled,   // the caller's cancel flag stopped an exchange
        HardFailure, // LOCKED or UNSELECTED, not retried
        RetryOver,   // every try failed (or there was none)
        Refused,     // nothing was sent: the request was not acceptable, or there is no link
    };

    explicit CDisplayConnection(LinkKind kind);
    virtual ~CDisplayConnection() = default;
    CDisplayConnection(const CDisplayConnection&) = delete;
    CDisplayConnection& operator=(const CDisplayConnection&) = delete;

    LinkKind Kind() const { return kind_; }

    // Takes over the library's transport; a handle for the NP form (newProtocol) gets its NP transport on
    // it, with monitorId.
    void AttachTransport(std::unique_ptr<CLinkTransport> transport);
    CLinkTransport* Transport() const { return transport_.get(); }
    CNewProtocolTransport* NpTransport() const { return npTransport_.get(); }

    // Before each keyword call: the result buffer emptied, no failure cause kept.
    void BeginCall();
    // Appends value to the result buffer and, when it went in and a key is given, writes key=value into
    // the status cache. With an empty key this is the raw procedures' plain append.
    void RecordResult(std::string_view key, std::string_view value);
    // The TPX_RESULT of the last failed procedure: its own cause when it sent nothing (invalid data,
    // not supported, other), else from the state of its last exchange: cancel 11, no reply line 8, ERR 9,
    // LOCKED 10, UNSELECTED 14, anything else 1.
    int FailureCode() const;
    // The open outcome after a failed LockIdOnce: -5 cancelled, -3 ERR, -2 LOCKED, -6 UNSELECTED, -1 no
    // reply line at all (Brevmoor then runs RecoverFromSilentIdLock), -4 any other reply.
    int IdLockFailureOutcome() const;

    // Number query: "%s????"; the number read (a negative one as 0), or -1. output receives it with its
    // sign. Records the text read, "ERR" or "Cancel" under key.
    int QueryNumber(std::string_view command, std::string_view key, int* output = nullptr);
    // Two numbers separated by a comma, recorded under the two keys.
    bool QueryTwoNumbers(std::string_view command, std::string_view firstKey, std::string_view secondKey,
                         int* first = nullptr, int* second = nullptr);
    // A text value, without trailing spaces and the replying ID; key may be empty (appended only).
    bool QueryText(std::string_view command, std::string_view key, std::string& text);
    // 1 set, 0 the monitor already had the value (nothing sent), -1 failed. Unless skipCheck, and while
    // checkBeforeSet, the value is read first; goOnWhenCheckFails sets it even when that read failed.
    int SetNumber(int value, std::string_view command, std::string_view key, bool skipCheck = false,
                  bool zeroPadded = false, bool goOnWhenCheckFails = false);

    // Raw procedures: they append their value, "ERR" or "Cancel" to the result buffer and write no cache.
    // A text holding a control character is refused and nothing is sent.
    // The text ("command:" prefix skipped) as a set.
    bool SendRawCommand(std::string_view text);
    // The text ("command:" prefix skipped) as a query of one line; one try.
    bool QueryRawCommand(std::string_view text);
    // The text ("mlcommand:" prefix skipped) as a query of a list of lines, appended tab-separated; one try.
    bool QueryMultiLine(std::string_view text);
    // The text ("getstring:" prefix skipped) as a query whose reply line, whatever it says, is the value;
    // appended when record, copied into output when given.
    bool GetString(std::string_view text, bool record, std::string* output = nullptr);

    // The monitor ID lock ("IDLK%4d"; 0 unlocks), key "targetid"; succeeds at once on an NP handle.
    bool LockTargetId(int id);
    // At open: idLockInForce set, then the lock of monitorId when it is not 0 (one try on the LAN).
    bool LockIdOnce();
    // At close: the lock with 0 when monitorId is not 0.
    bool UnlockId();
    // With allMonitors, "IDST%3d+" to the whole chain (1 numbers the chain, 0 clears it); otherwise the ID
    // of the addressed monitor, with the read-back check. Key "setid".
    bool SetId(int id, bool allMonitors);
    // "IDST001+": numbers the chain and collects its IDs (key "checkid"); not on an NP handle.
    bool SetAndCollectIds();
    // "IDST???+": collects the IDs of the chain (key "getid"); not on an NP handle.
    bool CollectIds();
    // Sets the monitor clock to the PC's local time through the raw set; refused when the seconds are 2 or
    // more ("[SetTime] Too late...").
    bool SetTime();

    // The retried NP query behind TPX_CommunicateNP; the reply's value goes into output (at most size - 1
    // characters, terminated). Only on an NP handle.
    bool CommunicateNP(std::string_view name, std::string_view value, char* output, int size, bool before);
    // A remote-control key: an NP request without reply; appends the key text. On a plain handle nothing
    // is sent and the key fails.
    bool SendRemoteKey(std::string_view key);

    // Building blocks of the keyword operations that carry their own line forms: up to retryCount tries
    // of the set (the old-form line, or on an NP handle the name and value, with the handle's no-ID-lock
    // flag when passNoIdLock) or the one-line query (NP: value usually "?"). Cancel and LOCKED/UNSELECTED
    // end the tries; retryOverText is logged after the last failed try.
    Tries TrySet(std::string_view line, std::string_view npName, std::string_view npValue, bool passNoIdLock = true,
                 const char* retryOverText = "Retry Over!");
    Tries TryQuery(std::string_view line, std::string_view npName, std::string_view npValue, std::string& value,
                   bool classify = true, const char* retryOverText = "Retry Over!");
    // Records "Cancel" after a cancel, else "ERR", under key.
    void RecordFailure(std::string_view key, Tries tries);

    // The parameters of the handle.
    CResultBuffer result;
    std::string linkName; // host (LAN) or port name (serial), upper case
    int port = 0;         // TCP port, or the serial speed (0 = from the INI file)
    bool opened = false;  // connected (and logged in)
    bool checkBeforeSet = true;
    int monitorId = 0; // 0 = none
    bool idLockInForce = false;
    int retryCount = 3;
    int timeoutSeconds = 10;
    bool noIdLock = false;
    bool noDrain = false;
    int linesExpected = 1;
    const int* cancelFlag = nullptr;
    bool newProtocol = false;
    std::string account;
    std::string password;

private:
    Tries RunTries(int tries, const char* retryOverText, const std::function<bool(bool& hardFailure)>& exchange);
    // Notes the cause of a failure that sent nothing.
    void FailWithoutSending(int code) { ownFailure_ = code; }
    // The raw query of one line, or of a list of lines.
    bool RawQuery(std::string_view body, bool multiLine);
    // Appends value after the tries succeeded, else "Cancel" or "ERR"; true when they succeeded.
    bool RecordRaw(Tries tries, std::string_view value);
    // Refuses a raw text holding a control character: "ERR" appended (when record), invalid data.
    bool RefuseControlCharacters(std::string_view text, bool record);
    bool CollectIdsWith(std::string_view line, IdRule rule, const char* npRefusal, std::string_view key);

    LinkKind kind_;
    CStatusCache cache_;
    std::unique_ptr<CLinkTransport> transport_;
    std::unique_ptr<CNewProtocolTransport> npTransport_;
    int ownFailure_ = 0;
};
