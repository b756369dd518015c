/*
 * Runs display calls as a chain: a procedure prepares the old-form line together with the NP name
 * and value, TrySet or TryQuery picks the exchange by whether npTransport_ exists, RunTries
 * repeats it, and RecordResult puts the outcome into the result buffer and, under a key, into the
 * cache. The cause of a failure travels beside this path, in ownFailure_ and the transport's reply
 * state, so FailureCode must be asked before another exchange overwrites them. BeginCall empties
 * the buffer between calls. A transport has to be attached first; without one, procedures that
 * need to exchange fail and send nothing.
 */
#include "link/common/CDisplayConnection.h"

#include <algorithm>
#include <cstring>

#include "link/common/CExchangeFrame.h"
#include "link/common/CLineProtocol.h"
#include "link/common/CLinkLog.h"
#include "link/common/ReplyText.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"

namespace {

// The first character alone decides, so "20 x" passes as a number and "OFF" does not.
bool StartsNumber(std::string_view value) {
    return !value.empty() && ((value[0] >= '0' && value[0] <= '9') || value[0] == '-');
}

// The text after a keyword prefix ("command", "mlcommand", "getstring") and its separator: skip characters
// are skipped when the text begins with the prefix, in any case.
std::string_view AfterPrefix(std::string_view text, std::string_view prefix, size_t skip) {
    // The separator is counted, not compared: 8 is "command" plus one character. The min keeps
    // substr in range when the text is the bare word: "command" has 7 characters, so the result is
    // empty instead of an exception.
    return StartsWithNoCase(text, prefix) ? text.substr(std::min(skip, text.size())) : text;
}

// A raw text in the NP form: its first four characters are the name, the rest (up to 255) the value.
std::string_view RawName(std::string_view text) {
    return text.substr(0, 4);
}

// "VOLM  20" gives the name "VOLM" and the value "  20", spaces included. The size test is needed
// because substr(4) throws on a text shorter than four characters.
std::string_view RawValue(std::string_view text) {
    return text.size() > 4 ? text.substr(4, 255) : std::string_view();
}

// A list's text without a replying ID at its end; its lines stay whole.
std::string StripListReplyId(std::string_view text) {
    // The ID takes the last four characters, so only the very end of the list is cut, along with
    // the spaces that stood before the ID.
    return std::string(EndsWithReplyId(text) ? TrimTrailingSpaces(text.substr(0, text.size() - 4)) : text);
}

// Caller text passes through here before it is logged, because it may still hold control
// characters: even the refusal of such a text logs it.
std::string Shown(std::string_view text) {
    return CleanReplyText(text);
}

} // namespace

CDisplayConnection::CDisplayConnection(LinkKind kind, TransportFactory factory)
    : kind_(kind), factory_(factory), cache_(kind) {}

void CDisplayConnection::AttachTransport(std::unique_ptr<CLinkTransport> transport) {
    // The NP transport is built on the old link transport, so it goes first; otherwise it would
    // outlive the object it was given.
    npTransport_.reset();
    transport_ = std::move(transport);
    // newProtocol and monitorId are read here, so both must be set before the transport is
    // attached.
    if (transport_ && newProtocol)
        npTransport_ = std::make_unique<CNewProtocolTransport>(*transport_, monitorId);
}

void CDisplayConnection::BeginCall() {
    result.Clear();
    ownFailure_ = 0;
}

void CDisplayConnection::RecordResult(std::string_view key, std::string_view value) {
    // A value that did not fit the result buffer is kept out of the cache as well, so the two do
    // not disagree.
    if (result.Append(value) && !key.empty())
        cache_.Write(key, value);
}

int CDisplayConnection::FailureCode() const {
    // A procedure that sent nothing left the transport's state as some earlier exchange set it, so
    // its own cause has to win over that state.
    if (ownFailure_ != 0)
        return ownFailure_;
    if (!transport_)
        return TPX_ERROR;
    // Asked before replyReceived, because a cancelled exchange may have no reply either and would
    // then be reported as a time-out.
    if (transport_->cancelled)
        return TPX_USER_CANCEL;
    if (!transport_->replyReceived)
        return TPX_TIMEOUT;
    switch (transport_->replyStatus) {
    case 1:
        return TPX_ERR_RETURNED;
    case 2:
        return TPX_LOCKED;
    case 3:
        return TPX_UNSELECTED;
    default:
        return TPX_ERROR;
    }
}

// Reads the transport's state only, not ownFailure_, so it is meaningful right after a lock that
// was really exchanged. A status of 1 to 3 decides first; for any other status, replyReceived
// separates a strange reply (-4) from silence (-1).
int CDisplayConnection::IdLockFailureOutcome() const {
    if (!transport_)
        return -4;
    if (transport_->cancelled)
        return -5;
    switch (transport_->replyStatus) {
    case 1:
        return -3;
    case 2:
        return -2;
    case 3:
        return -6;
    default:
        return transport_->replyReceived ? -4 : -1;
    }
}

// The exchange returns true when it succeeded and sets hardFailure when another try would be
// pointless. With three tries that all go unanswered, the result is RetryOver with ownFailure_ at
// 0, so FailureCode reads the transport and gives TPX_TIMEOUT.
CDisplayConnection::Tries CDisplayConnection::RunTries(int tries, const char* retryOverText,
                                                       const std::function<bool(bool& hardFailure)>& exchange) {
    if (!transport_) {
        FailWithoutSending(TPX_ERROR);
        return Tries::Refused;
    }
    // Without a single try nothing is sent: no earlier exchange's state may speak for this one.
    FailWithoutSending(TPX_ERROR);
    for (int attempt = 0; attempt < tries; ++attempt) {
        // From here on something may be sent, so the cause noted above is withdrawn and the
        // transport's state counts.
        ownFailure_ = 0;
        bool hardFailure = false;
        if (exchange(hardFailure))
            return Tries::Done;
        // The NP transport did not accept the request itself; the same request would be refused on
        // each further try, so the loop ends here.
        if (npTransport_ && npTransport_->requestRefused) {
            FailWithoutSending(TPX_INVALID_DATA);
            return Tries::Refused;
        }
        if (transport_->cancelled)
            return Tries::Cancelled;
        if (hardFailure)
            return Tries::HardFailure;
    }
    // Reached only when the tries ran out; a cancel, a hard failure and a refusal return earlier
    // and do not log this text.
    if (retryOverText != nullptr)
        LinkError("%s", retryOverText);
    return Tries::RetryOver;
}

CDisplayConnection::Tries CDisplayConnection::TrySet(std::string_view line, std::string_view npName,
                                                     std::string_view npValue, bool passNoIdLock,
                                                     const char* retryOverText) {
    return RunTries(retryCount, retryOverText, [&](bool& hardFailure) {
        // The choice is made inside each try, and both forms report through the same hardFailure
        // flag, so RunTries needs no knowledge of the protocol. The no-ID-lock flag matters to the
        // NP form only.
        if (npTransport_)
            return npTransport_->ExchangeSet(npName, npValue, passNoIdLock && noIdLock, false, hardFailure, false);
        return CLineProtocol(*transport_).ExchangeSet(line, hardFailure, linesExpected);
    });
}

// value is filled by the exchange and should be used only after Done. classify is passed to the
// line form alone; GetString turns it off to take the reply line as it is.
CDisplayConnection::Tries CDisplayConnection::TryQuery(std::string_view line, std::string_view npName,
                                                       std::string_view npValue, std::string& value, bool classify,
                                                       const char* retryOverText) {
    return RunTries(retryCount, retryOverText, [&](bool& hardFailure) {
        if (npTransport_)
            return npTransport_->ExchangeQuery(npName, npValue, value, hardFailure, false);
        return CLineProtocol(*transport_).ExchangeValue(line, value, hardFailure, linesExpected, classify);
    });
}

// Hard failures, refusals and exhausted tries all become "ERR"; FailureCode tells them apart. With
// a key, the text also goes to the cache in place of a reading.
void CDisplayConnection::RecordFailure(std::string_view key, Tries tries) {
    RecordResult(key, tries == Tries::Cancelled ? "Cancel" : "ERR");
}

int CDisplayConnection::QueryNumber(std::string_view command, std::string_view key, int* output) {
    std::string value;
    Tries tries = TryQuery(QueryLine(command), command, "?", value, true, "Get Status: Retry Over!");
    if (tries != Tries::Done) {
        RecordFailure(key, tries);
        return -1;
    }
    // The exchange itself succeeded here, so an unexpected reply is not tried again; it is
    // recorded as "ERR" at once.
    if (!StartsNumber(value)) {
        LinkError("Received unexpected reply(%s).", value.c_str());
        RecordResult(key, "ERR");
        return -1;
    }
    std::string text = StripReplyId(CutAtControl(value));
    int number = LeadingNumber(text);
    RecordResult(key, text);
    if (output != nullptr)
        *output = number;
    // -1 is reserved for failure, so a negative reading is returned as 0 and only output carries
    // the sign: "-5" returns 0 and stores -5. Callers that compare values must use output.
    return std::max(number, 0);
}

bool CDisplayConnection::QueryTwoNumbers(std::string_view command, std::string_view firstKey,
                                         std::string_view secondKey, int* first, int* second) {
    std::string value;
    Tries tries = TryQuery(QueryLine(command), command, "?", value, true, "Get Status: Retry Over!");
    if (tries == Tries::Done && !StartsNumber(value)) {
        LinkError("Received unexpected reply(%s).", value.c_str());
        // Turns a non-numeric reply into a failure so that the branch below records "ERR" under
        // both keys.
        tries = Tries::RetryOver;
    }
    if (tries != Tries::Done) {
        RecordFailure(firstKey, tries);
        RecordFailure(secondKey, tries);
        return false;
    }
    std::string text = StripReplyId(CutAtControl(value));
    // "1920,1080" is split into "1920" and "1080". A lone "25" still reaches *first as 25, but
    // second stays untouched, both keys get "ERR" and the result is false.
    size_t comma = text.find(',');
    if (comma == std::string::npos) {
        LinkError("It may be one parameter only(%s).", text.c_str());
        if (first != nullptr)
            *first = LeadingNumber(text);
        RecordResult(firstKey, "ERR");
        RecordResult(secondKey, "ERR");
        return false;
    }
    std::string firstText = text.substr(0, comma);
    std::string secondText = text.substr(comma + 1);
    RecordResult(firstKey, firstText);
    RecordResult(secondKey, secondText);
    if (first != nullptr)
        *first = LeadingNumber(firstText);
    if (second != nullptr)
        *second = LeadingNumber(secondText);
    return true;
}

bool CDisplayConnection::QueryText(std::string_view command, std::string_view key, std::string& text) {
    std::string value;
    Tries tries = TryQuery(QueryLine(command), command, "?", value);
    if (tries != Tries::Done) {
        RecordFailure(key, tries);
        return false;
    }
    // Trailing spaces are removed before the ID is looked for, since it is recognised at the end
    // of the text.
    text = StripReplyId(TrimTrailingSpaces(CutAtControl(value)));
    RecordResult(key, text);
    return true;
}

// The check records its reading too, so with 10 on the monitor and 20 wanted, the result buffer
// receives "10" and then "20". When 20 is already there, only the reading is recorded and 0 is
// returned.
int CDisplayConnection::SetNumber(int value, std::string_view command, std::string_view key, bool skipCheck,
                                  bool zeroPadded, bool goOnWhenCheckFails) {
    if (!skipCheck && checkBeforeSet) {
        LinkTrace("Get to check...");
        int current = 0;
        // The failed check has recorded "ERR" or "Cancel" already, so returning -1 needs no
        // further record.
        if (QueryNumber(command, key, &current) < 0) {
            if (!goOnWhenCheckFails)
                return -1;
        } else if (current == value) {
            return 0;
        }
    }
    // Padding and the ID lock shape only the old-form line; the NP form and the record get the
    // plain number from to_string.
    std::string line = zeroPadded ? ZeroPaddedSetLine(command, value) : SetLine(command, value, idLockInForce);
    return SetRecorded(line, command, std::to_string(value), key) ? 1 : -1;
}

bool CDisplayConnection::SetRecorded(std::string_view line, std::string_view npName, std::string_view value,
                                     std::string_view key) {
    Tries tries = TrySet(line, npName, value);
    if (tries != Tries::Done) {
        RecordFailure(key, tries);
        return false;
    }
    RecordResult(key, value);
    return true;
}

bool CDisplayConnection::RefuseControlCharacters(std::string_view text, bool record) {
    if (!HasControlCharacter(text))
        return false;
    LinkError("Command refused: it holds a control character(%s).", Shown(text).c_str());
    if (record)
        RecordResult({}, "ERR");
    // Noted as this call's own cause, so that FailureCode does not report the state of an earlier
    // exchange.
    FailWithoutSending(TPX_INVALID_DATA);
    return true;
}

bool CDisplayConnection::SendRawCommand(std::string_view text) {
    std::string_view body = AfterPrefix(text, "command", 8);
    LinkTrace("RawCommand[Set]: %s", Shown(body).c_str());
    // Four characters are needed for a name, so "INP" is refused while "INP1" goes on. This length
    // test also covers the empty text.
    if (body.size() <= 3) {
        RecordResult({}, "ERR");
        FailWithoutSending(TPX_INVALID_DATA);
        return false;
    }
    if (RefuseControlCharacters(body, true))
        return false;
    // On success the whole body is appended, name included, not just the value part.
    return RecordRaw(TrySet(RawLine(body), RawName(body), RawValue(body)), body);
}

bool CDisplayConnection::QueryRawCommand(std::string_view text) {
    return RawQuery(AfterPrefix(text, "command", 8), false);
}

bool CDisplayConnection::QueryMultiLine(std::string_view text) {
    return RawQuery(AfterPrefix(text, "mlcommand", 10), true);
}

bool CDisplayConnection::RefuseEmptyCommand(std::string_view body, bool record) {
    if (!body.empty())
        return false;
    LinkError("Command refused: it is empty.");
    if (record)
        RecordResult({}, "ERR");
    FailWithoutSending(TPX_INVALID_DATA);
    return true;
}

bool CDisplayConnection::RawQuery(std::string_view body, bool multiLine) {
    LinkTrace("RawCommand[Get]: %s", Shown(body).c_str());
    if (RefuseEmptyCommand(body, true) || RefuseControlCharacters(body, true))
        return false;
    std::string value;
    // One try whatever retryCount says, and no retry text: a raw query is not repeated.
    Tries tries = RunTries(1, nullptr, [&](bool& hardFailure) {
        if (npTransport_)
            return npTransport_->ExchangeQuery(RawName(body), RawValue(body), value, hardFailure, multiLine);
        CLineProtocol line(*transport_);
        return multiLine ? line.ExchangeList(RawLine(body), value, hardFailure)
                         : line.ExchangeValue(RawLine(body), value, hardFailure, 1, true);
    });
    // A list is not cut at its first control character, because its lines must all survive; a
    // single line is.
    return RecordRaw(tries, multiLine ? StripListReplyId(value) : StripReplyId(CutAtControl(value)));
}

bool CDisplayConnection::RecordRaw(Tries tries, std::string_view value) {
    RecordResult({}, tries == Tries::Done ? value : tries == Tries::Cancelled ? "Cancel" : "ERR");
    return tries == Tries::Done;
}

// With record off the result buffer is left alone, and the caller learns the outcome from the
// return value and output. Output is written only after success, so it keeps its old content
// otherwise.
bool CDisplayConnection::GetString(std::string_view text, bool record, std::string* output) {
    std::string_view body = AfterPrefix(text, "getstring", 10);
    LinkTrace("GetString[Get]: %s", Shown(body).c_str());
    if (RefuseEmptyCommand(body, record) || RefuseControlCharacters(body, record))
        return false;
    std::string value;
    Tries tries = TryQuery(RawLine(body), RawName(body), RawValue(body), value, false);
    std::string shown = StripReplyId(value);
    if (tries == Tries::Done && output != nullptr)
        *output = shown;
    return record ? RecordRaw(tries, shown) : tries == Tries::Done;
}

// An NP handle needs no lock line, since its transport was given the monitor ID when it was
// attached.
bool CDisplayConnection::LockTargetId(int id) {
    if (newProtocol)
        return true;
    LinkTrace("Set target ID (lock) - %d.", id);
    return SetRecorded(IdLockLine(id), "IDLK", std::to_string(id), "targetid");
}

bool CDisplayConnection::LockIdOnce() {
    // Set even when there is no ID to lock or the lock then fails, because it selects the form of
    // the set lines that SetLine builds.
    idLockInForce = true;
    if (monitorId == 0)
        return true;
    // Brevmoor tries this one lock once: a silent monitor would otherwise hold the open for every try.
    int configured = retryCount;
    if (kind_ == LinkKind::Lan)
        retryCount = 1;
    bool locked = LockTargetId(monitorId);
    // Put back whether or not the lock succeeded, so later calls use the configured number of
    // tries.
    retryCount = configured;
    return locked;
}

bool CDisplayConnection::UnlockId() {
    if (monitorId == 0 || newProtocol)
        return true;
    // The unlock's reply must not be the rest of a reply a cancel cut short, but a monitor that never ends that
    // reply must not hold up the close either: the unlock gives it the close's short read-away, not its whole wait.
    if (transport_)
        CExchangeFrame::ReadAwayOwedReply(*transport_, CLinkTransport::kCloseReadAwayAttempts);
    return LockTargetId(0);
}

bool CDisplayConnection::SetId(int id, bool allMonitors) {
    if (allMonitors) {
        LinkTrace(id != 0 ? "Set ID automatically." : "Clear ID for all displays.");
        bool lockInForce = idLockInForce;
        // Switched off for this one line, so that SetLine builds the form for the whole chain, and
        // restored before the result is judged so that a failure cannot leave it off.
        idLockInForce = false;
        // The check is skipped, so SetNumber can return only 1 or -1 here.
        int set = SetNumber(id, "IDST", "setid", true);
        idLockInForce = lockInForce;
        if (set != 1)
            return false;
        // Written after the number that SetNumber recorded, so "auto" is the later entry for the
        // key.
        RecordResult("setid", "auto");
        return true;
    }
    LinkTrace("Set ID - %d.", id);
    int set = SetNumber(id, "IDST", "setid");
    if (set == 0)
        LinkTrace("Already the ID is set.");
    // 0 counts as success: the monitor had the ID already.
    return set >= 0;
}

// Keeps its own loop instead of RunTries, because ID collection has a different rule for giving
// up: the okMark flag and the collected IDs decide, not hardFailure.
bool CDisplayConnection::CollectIdsWith(std::string_view line, IdRule rule, const char* npRefusal,
                                        std::string_view key) {
    if (npTransport_ || !transport_) {
        if (npTransport_)
            LinkError("%s", npRefusal);
        RecordResult(key, "ERR");
        FailWithoutSending(npTransport_ ? TPX_UNSUPPORTED_COMMAND : TPX_ERROR);
        return false;
    }
    FailWithoutSending(TPX_ERROR);
    for (int attempt = 0; attempt < retryCount; ++attempt) {
        ownFailure_ = 0;
        // Fresh for each try, so IDs gathered by a failed try are not mixed into the next one.
        std::string ids;
        bool okMark = true;
        if (CLineProtocol(*transport_).ExchangeIds(line, ids, okMark, rule)) {
            RecordResult(key, ids);
            return true;
        }
        if (transport_->cancelled) {
            RecordResult(key, "Cancel");
            return false;
        }
        // Nothing was collected and the mark was not cleared, so the loop stops without another
        // try. With some IDs, or the mark cleared, it goes on.
        if (okMark && ids.empty()) {
            RecordResult(key, "ERR");
            return false;
        }
    }
    LinkError("Retry Over!");
    RecordResult(key, "ERR");
    return false;
}

bool CDisplayConnection::SetAndCollectIds() {
    LinkTrace("Set & Collect ID connecting");
    return CollectIdsWith(kSetAndCollectIdsLine, IdRule::SetAndCollect, "New protocol is not support Collect ID.",
                          "checkid");
}

bool CDisplayConnection::CollectIds() {
    LinkTrace("Get ID connecting");
    return CollectIdsWith(kCollectIdsLine, IdRule::Collect, "New protocol is not support Get ID.", "getid");
}

bool CDisplayConnection::SetTime() {
    LinkTrace("Set Current Time...");
    platform::LocalTime now = platform::GetLocalTime();
    // Seconds 0 and 1 are accepted: at 12:30:01 the clock is sent, at 12:30:02 the call is refused
    // before anything goes out.
    if (now.second >= 2) {
        LinkError("[SetTime] Too late...");
        RecordResult({}, "ERR");
        FailWithoutSending(TPX_ERROR);
        return false;
    }
    return SendRawCommand(ClockText(now, idLockInForce));
}

// Leaves the result buffer and the cache alone; the reply reaches the caller through output only.
// before affects just the trace line.
bool CDisplayConnection::CommunicateNP(std::string_view name, std::string_view value, char* output, int size,
                                       bool before) {
    if (!npTransport_) {
        FailWithoutSending(TPX_ERROR);
        return false;
    }
    LinkTrace("[NewP]:(before=%d) %s %s", before ? 1 : 0, Shown(name).c_str(), Shown(value).c_str());
    std::string reply;
    Tries tries = RunTries(retryCount, "Retry Over!", [&](bool& hardFailure) {
        return npTransport_->ExchangeQuery(name, value, reply, hardFailure, false);
    });
    if (tries != Tries::Done)
        return false;
    if (output != nullptr && size > 0) {
        // One place is kept for the terminator: with size 5, the reply "12345678" becomes "1234".
        // A longer reply is shortened and still counts as success.
        size_t copied = std::min(reply.size(), static_cast<size_t>(size - 1));
        std::memcpy(output, reply.data(), copied);
        output[copied] = '\0';
    }
    return true;
}

bool CDisplayConnection::SendRemoteKey(std::string_view key) {
    LinkTrace("Remocon: %s", Shown(key).c_str());
    if (!npTransport_) {
        RecordResult({}, "ERR");
        FailWithoutSending(TPX_UNSUPPORTED_COMMAND);
        return false;
    }
    Tries tries = RunTries(retryCount, "Retry Over!", [&](bool& hardFailure) {
        // The name is empty and the key travels as the value. As no reply is awaited, success does
        // not show that the monitor acted on the key.
        return npTransport_->ExchangeSet({}, key, noIdLock, true, hardFailure, true);
    });
    return RecordRaw(tries, key);
}
