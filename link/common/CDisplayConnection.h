#pragma once
// One handle of a link library: the parameters of one link to one monitor, its transport, the result
// buffer of the current call, the lazy open and the close of the link, one operation per monitor function
// and the procedures on which they are built: number, two-number and text queries, the set with its
// read-back check, raw commands, the monitor ID lock, ID setting and collection, the clock, the NP exchange
// and the remote-control key. A handle opened for the NP form runs the same procedures with the NP
// exchanges in place of the line exchanges. Both libraries build it from this source; the library hands
// in the factory of its transport.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/common/CLinkTransport.h"
#include "link/common/CNewProtocolTransport.h"
#include "link/common/CResultBuffer.h"
#include "link/common/CStatusCache.h"
#include "link/common/LineProtocolText.h"
#include "link/common/LinkKind.h"

class ModelDataLibrary;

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

    // The library's transport, made with the settings read from Zelvarin.ini.
    using TransportFactory = std::unique_ptr<CLinkTransport> (*)(const LinkSettings& settings);

    // What an open export hands to LoadTimingSettings.
    struct OpenParameters {
        std::string linkName; // host (LAN) or port name (serial), upper case
        int port = 0;         // TCP port, or the serial speed in bit/s (0 = from the INI file)
        int monitorId = 0;
        bool checkBeforeSet = true;
        bool flagBit31 = false; // kept for no use
        bool noIdLock = false;
        int retryCount = 0; // 0 = from the INI file
        int linesExpected = 1;
        bool noDrain = false;
        int timeoutSeconds = 0;         // 0 = from the INI file
        const char* account = nullptr;  // NULL = empty
        const char* password = nullptr; // NULL = empty
        const int* cancelFlag = nullptr;
        bool newProtocol = false;
    };

    // Without a factory the handle cannot create a transport (AttachTransport is the way in then).
    explicit CDisplayConnection(LinkKind kind, TransportFactory factory = nullptr);
    virtual ~CDisplayConnection() = default;
    CDisplayConnection(const CDisplayConnection&) = delete;
    CDisplayConnection& operator=(const CDisplayConnection&) = delete;

    LinkKind Kind() const { return kind_; }

    // ---- The handle's life ----

    // Stores the parameters; the monitor ID becomes 0 with noIdLock; a time-out or retry count of 0 is read
    // from Zelvarin.ini ([Common], then [LAN] or [COM]).
    void LoadTimingSettings(const OpenParameters& parameters);
    // Makes the transport (with the NP transport when newProtocol), hands it the cancel pointer and takes
    // the per-host or per-port lock of linkName. False, with no transport, when one exists already, there is
    // no factory, or the lock was not taken.
    bool CreateTransport();
    // Releases the lock and deletes the transport.
    void DestroyTransport();
    // Connects (LAN: and logs in) and locks the monitor ID, unless the link is open already. The outcome:
    // 1 open; 0 cannot open; -1 time-out (login, or no reply to the ID lock); -2 LOCKED, -3 ERR, -6
    // UNSELECTED, -4 any other reply to the ID lock; -5 cancelled (also during the LAN recovery after an ID lock
    // without reply); LAN login -7 refused, -8 access
    // denied, -9 other failure; kOutcomeInvalidLogin when the account or password holds a control character
    // (nothing is connected or sent). A failed open leaves the link closed.
    int Open();
    static constexpr int kOutcomeInvalidLogin = -10;
    // Unlocks the ID (only when the open's ID lock succeeded), logs out and closes the link when it is
    // open; always true.
    bool Close();

    // ---- The keyword calls behind TPX_SetCommand and TPX_GetCommand ----

    // Opens the link when it is not open (an outcome other than open is logged with prefix, "[Set]" or
    // "[Get]", and returned as its TPX_RESULT), looks the keyword up (unknown: logged, 5), empties the
    // result buffer and runs the keyword's set with the value text. The TPX_RESULT.
    int SetByKeyword(std::string_view keyword, std::string_view value);
    // The same for the keyword's get; once it ran, whatever its result, the result buffer goes into output
    // (at most size - 1 characters and the terminator, one trailing comma removed). Output is untouched
    // when the link did not open or the keyword is unknown.
    int GetByKeyword(std::string_view keyword, char* output, std::size_t size = CResultBuffer::kSize);
    // TPX_OK when the link is open or opens now; otherwise the outcome's log line (with prefix) and code.
    int OpenForCall(const char* prefix);

    // The model-data library asked by the status read (the program's libQuadrelle.so unless set; tests).
    void UseModelData(ModelDataLibrary* library) { modelData_ = library; }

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
    // A text holding a control character, or an empty one, is refused and nothing is sent.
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
    // At close: the lock with 0 when monitorId is not 0, after at most the close's short read-away of a reply a
    // cancel cut short.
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

    // ---- Operations, one per monitor function ----
    // Gets record what they read under their key and return the number (a negative reading as 0), or -1
    // when the query failed; the two-number gets return true or false. Sets with a check read the value
    // first while checkBeforeSet (unless skipCheck: the steps), send nothing when it is already set, and
    // return true when the monitor has the value afterwards.

    // "INF1", key "model"; buffer (when given) receives the name, at most size - 1 characters.
    bool GetModelName(char* buffer = nullptr, int size = 0);
    bool GetFirmwareVersion(); // "FMVR", appended only
    bool GetSerialNumber();    // "SRNO", key "serial"
    bool ClearStandbyCause();  // "STCA" with 0
    int GetStandbyCause();
    bool ExecuteAllReset(); // "RSET" with 0
    // Power on (1) or off (0): "POWR   %d" with the ID lock in force, else "POWR  %d+". The state is read
    // first while checkBeforeSet or in toggle mode, which switches it the other way.
    bool SetPower(int value, bool toggle = false);
    int GetPower();
    bool SetInput(int input, bool skipCheck = false);
    int GetInput();
    bool SetStandardInput(int input); // "IAVD%04d"
    bool SetStandardTv();             // "ITVD0000"
    bool SetMultiMode(int mode, bool skipCheck = false);
    int GetMultiMode();
    bool SetPipSize(int size, bool skipCheck = false);
    int GetPipSize();
    bool SetPipSize2(int size);
    int GetPipSize2();
    // x with "MHPS", then y with "MVPS". In next mode (a step from fromX, fromY) a coordinate that the step
    // leaves unchanged is not sent.
    bool SetPipPosition(int x, int y, bool next = false, int fromX = 0, int fromY = 0);
    bool GetPipPosition(int* x = nullptr, int* y = nullptr);
    // "MPOS%03d%03d", checked outside next mode.
    bool SetPipPosition2(int x, int y, bool next = false);
    bool GetPipPosition2(int* x = nullptr, int* y = nullptr);
    bool SetPipBlend(int blend, bool skipCheck = false);
    int GetPipBlend();
    bool SetSubInput(int input);
    int GetSubInput();
    bool SetSoundSource(int source, bool skipCheck = false);
    int GetSoundSource();
    bool SetMainPosition(int position, bool skipCheck = false);
    int GetMainPosition();
    bool SetPbp2Position(int position, bool skipCheck = false);
    int GetPbp2Position();
    bool SetSubAutoOff(int mode); // 1 auto, 0 manual
    int GetSubAutoOff();          // non-zero gives 1
    bool SetBrightMode(int mode);
    int GetBrightMode();
    bool SetBrightness(int brightness, bool skipCheck = false);
    int GetBrightness();
    bool SetVolume(int volume, bool skipCheck = false);
    int GetVolume();
    bool SetMute(int mute); // 1 on, 0 off
    int GetMute();          // non-zero gives 1
    bool GetTemperature(int* internal = nullptr, int* external = nullptr);
    int GetTemperatureStatus();
    int GetFanStatus();
    int GetUsageTime();
    bool GetResolution(int* width = nullptr, int* height = nullptr);
    bool GetVideoResolution();
    bool SetOffTimer(int hours);
    int GetOffTimer();
    int GetTimeToOff();
    // Width with "BEZH", then height with "BEZV", each with its own check.
    bool SetBezel(int width, int height);
    bool GetBezel(int* width = nullptr, int* height = nullptr);
    bool SetEnlarge(int magnification);
    int GetEnlarge();
    bool SetEnlargePosition(int position);
    int GetEnlargePosition();
    bool SetPowerOnDelay(int seconds);
    int GetPowerOnDelay();
    bool SetOsdRotate(int rotate); // 1 on, 0 off
    int GetOsdRotate();            // non-zero gives 1
    bool SetWhiteBalance(int balance);
    int GetWhiteBalance();
    bool SetGamma(int gamma);
    int GetGamma();
    // "INPE" and the text unchanged; on success its characters are recorded under the keys they set.
    // A text holding a control character is refused (invalid data) and nothing is sent.
    bool SetPackedInput(std::string_view text);
    // Model, power, input, resolution ("signal") and hardware check ("hard"); succeeds once the model
    // name and the power state were read.
    bool GetStatus();
    int GetId(); // "IDST", key "setid"

    // The hardware-check reply's word (four hexadecimal digits after leading spaces) judged with the masks of
    // the model class: "PowerErr", "BacklightErr", "FanErr", "TempSensorErr", "TemperatureErr" or "OK";
    // nothing when the reply is not such a word.
    static std::optional<std::string> DecodeHardwareCheck(std::string_view reply, int modelClass);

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
    // TrySet, then the value recorded under key, or "Cancel" or "ERR" after a failure; true when set.
    bool SetRecorded(std::string_view line, std::string_view npName, std::string_view value, std::string_view key);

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
    // A number setting with its log texts: firstLine takes the value (%d); unchangedLine may be null.
    struct Setting {
        const char* command;
        const char* key;
        const char* firstLine;
        const char* unchangedLine;
    };
    // Logs the first line, then SetNumber; logs the unchanged line when the value was there already.
    bool SetChecked(const Setting& setting, int value, bool skipCheck = false, bool boolean = false);
    // The number query with its trace line (%d) on success.
    int ReadNumber(const char* command, const char* key, const char* traceFormat);
    // The number query of an on/off value: any non-zero reading is 1; the trace line by the result.
    int ReadOnOff(const char* command, const char* key, const char* onLine, const char* offLine);
    // The two-number query with its trace line (%d twice) on success.
    bool ReadTwoNumbers(const char* command, const char* firstKey, const char* secondKey, const char* traceFormat,
                        int* first, int* second);
    // Two number queries (x and y, width and height); failureLine is logged when either fails.
    bool ReadNumberPair(const char* firstCommand, const char* firstKey, const char* secondCommand,
                        const char* secondKey, const char* traceFormat, const char* failureLine, int* first,
                        int* second);
    // The text query with its trace line (%s) on success.
    bool ReadText(const char* command, const char* key, const char* traceFormat, std::string* text = nullptr);
    // The model class for the status read: 0 when the model-data library does not know the model or is missing.
    int StatusModelClass(const std::string& modelName);

    Tries RunTries(int tries, const char* retryOverText, const std::function<bool(bool& hardFailure)>& exchange);
    // Notes the cause of a failure that sent nothing.
    void FailWithoutSending(int code) { ownFailure_ = code; }
    // The raw query of one line, or of a list of lines.
    bool RawQuery(std::string_view body, bool multiLine);
    // Appends value after the tries succeeded, else "Cancel" or "ERR"; true when they succeeded.
    bool RecordRaw(Tries tries, std::string_view value);
    // Refuses a raw text holding a control character: "ERR" appended (when record), invalid data.
    bool RefuseControlCharacters(std::string_view text, bool record);
    // Refuses an empty raw text, which would go out as a bare line: "ERR" appended (when record), invalid data.
    bool RefuseEmptyCommand(std::string_view text, bool record);
    bool CollectIdsWith(std::string_view line, IdRule rule, const char* npRefusal, std::string_view key);

    LinkKind kind_;
    TransportFactory factory_ = nullptr;
    ModelDataLibrary* modelData_ = nullptr;
    bool idLockHeld_ = false; // the open's ID lock succeeded: Close unlocks
    CStatusCache cache_;
    std::unique_ptr<CLinkTransport> transport_;
    std::unique_ptr<CNewProtocolTransport> npTransport_;
    int ownFailure_ = 0;
};
