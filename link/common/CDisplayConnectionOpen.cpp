// The life of a handle: its parameters, its transport and lock, the lazy open with login and ID lock,
// the close, and the keyword calls that open the link first.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "link/common/CDisplayConnection.h"
#include "link/common/CLinkLog.h"
#include "link/common/KeywordTable.h"
#include "link/common/TpxTypes.h"

// Turns caller parameters into a usable link and maps the result of opening it to a TPX code. The
// parameters must be loaded first, because CreateTransport locks by linkName and hands on
// cancelFlag. Open then connects, logs in on LAN and takes the ID lock, and Close undoes these
// steps. The keyword calls go through OpenForCall, so the first of them opens the link and later
// ones find it open. The members opened and idLockHeld_ carry the state between these calls and
// decide what Close has to undo.
void CDisplayConnection::LoadTimingSettings(const OpenParameters& p) {
    linkName = p.linkName;
    port = p.port;
    noIdLock = p.noIdLock;
    // Without ID locking the given ID is dropped, so traces and error texts show ID=0.
    monitorId = p.noIdLock ? 0 : p.monitorId;
    checkBeforeSet = p.checkBeforeSet;
    retryCount = p.retryCount;
    linesExpected = p.linesExpected;
    noDrain = p.noDrain;
    timeoutSeconds = p.timeoutSeconds;
    account = p.account != nullptr ? p.account : "";
    password = p.password != nullptr ? p.password : "";
    cancelFlag = p.cancelFlag;
    newProtocol = p.newProtocol;
    // 0 means "from the settings"; a negative count or time-out (TPX_OpenIF takes any int) is taken the same way.
    if (timeoutSeconds <= 0 || retryCount <= 0) {
        // The settings are read only when a value is missing, and each one fills its own gap: a
        // time-out of 5 with a retry count of 0 keeps the 5 and takes only the retry count from
        // the settings.
        std::vector<std::string> rejected;
        LinkSettings settings = ReadLinkSettings(kind_, LinkIniPath(), &rejected);
        for (const std::string& line : rejected)
            LinkError("Zelvarin.ini %s", line.c_str());
        if (timeoutSeconds <= 0)
            timeoutSeconds = settings.timeout;
        if (retryCount <= 0)
            retryCount = settings.retry;
    }
}

bool CDisplayConnection::CreateTransport() {
    // A second call returns false and leaves the existing transport in place.
    if (transport_ || factory_ == nullptr)
        return false;
    std::unique_ptr<CLinkTransport> transport = factory_(ReadLinkSettings(kind_, LinkIniPath()));
    if (!transport)
        return false;
    transport->cancelFlag = cancelFlag;
    // The transport is attached only once it has its lock. On failure the local pointer destroys
    // it and transport_ stays empty, so Open returns 0.
    if (!transport->AcquireLock(linkName))
        return false;
    AttachTransport(std::move(transport));
    return true;
}

void CDisplayConnection::DestroyTransport() {
    npTransport_.reset();
    transport_.reset();
}

namespace {

// The open outcome of a failed LAN login.
int LoginOutcome(int login) {
    // These numbers must match the cases in OpenForCall: -7 becomes TPX_AUTH_FAILED and -8
    // TPX_ACCESS_DENIED. A login time-out shares -1 with a silent ID lock, and any other failure
    // ends as -9.
    switch (login) {
    case CLinkTransport::kLoginRefused:
        return -7;
    case CLinkTransport::kLoginDenied:
        return -8;
    case CLinkTransport::kLoginTimeout:
        return -1;
    default:
        return -9;
    }
}

} // namespace

// Returns 1 when the link is open, including when it already was, 0 when there is no transport or
// no connection, and another code for each later failure.
int CDisplayConnection::Open() {
    if (opened)
        return 1;
    if (!transport_)
        return 0;
    const bool lan = kind_ == LinkKind::Lan;
    // Close forgets the caller's cancel flag; an open after a failed one hands it back.
    transport_->cancelFlag = cancelFlag;
    const char* np = newProtocol ? "::New::" : "";
    // A CR or LF in the login texts would put a line of the caller's choosing on the wire after them.
    if (lan && (HasControlCharacter(account) || HasControlCharacter(password)))
        return kOutcomeInvalidLogin;
    if (lan) {
        LinkTrace("Try to connect %s ...", linkName.c_str());
        bool connected = transport_->OpenLink(linkName, port, noDrain, timeoutSeconds);
        // Tested before the connect result, so a cancelled attempt reports -5 even if the
        // connection failed as well.
        if (IsCancelSet(cancelFlag)) {
            // The socket is closed again, without an ID unlock: nothing was locked.
            if (connected) {
                // Close returns at once while opened is false, so the flag has to be set for the
                // socket to be closed.
                opened = true;
                Close();
            }
            return -5;
        }
        if (!connected)
            return 0;
        LinkTrace("%s%s Connected successfully. (Port=%d, ID=%d, Retry=%d, Timeout=%d, flag=%d,%d,%d).", np,
                  linkName.c_str(), port, monitorId, retryCount, timeoutSeconds, checkBeforeSet ? 1 : 0,
                  noIdLock ? 1 : 0, noDrain ? 1 : 0);
        int login = transport_->LogIn(account, password);
        // Set before the login result is looked at, so that the Close below really closes the
        // link.
        opened = true;
        if (login != CLinkTransport::kLoginOk) {
            Close();
            return LoginOutcome(login);
        }
    } else {
        LinkTrace("Try to open %s ...", linkName.c_str());
        if (!transport_->OpenLink(linkName, port, noDrain, timeoutSeconds))
            return 0;
        if (port != 0)
            LinkTrace("%s%s Opened successfully. (ID=%d, Retry=%d, Timeout=%d, flag=%d,%d,%d, BaudRate=%d).", np,
                      linkName.c_str(), monitorId, retryCount, timeoutSeconds, checkBeforeSet ? 1 : 0, noIdLock ? 1 : 0,
                      noDrain ? 1 : 0, port);
        else
            LinkTrace("%s%s Opened successfully. (ID=%d, Retry=%d, Timeout=%d, flag=%d,%d,%d).", np, linkName.c_str(),
                      monitorId, retryCount, timeoutSeconds, checkBeforeSet ? 1 : 0, noIdLock ? 1 : 0, noDrain ? 1 : 0);
        opened = true;
    }
    if (noIdLock) {
        idLockInForce = false;
        return 1;
    }
    // idLockHeld_ is set only on success; it is what lets Close send the unlock.
    if (LockIdOnce()) {
        idLockHeld_ = true;
        return 1;
    }
    int outcome = IdLockFailureOutcome();
    // A LAN time-out on the ID lock is handed to the transport instead of Close. Only the flag is
    // cleared here, so the next call starts a fresh open. The same time-out on a serial link goes
    // through Close.
    if (outcome == -1 && lan) {
        const bool cancelled = transport_->RecoverFromSilentIdLock(*this);
        opened = false;
        return cancelled ? -5 : -1;
    }
    Close();
    return outcome;
}

bool CDisplayConnection::Close() {
    if (!opened)
        return true;
    if (transport_) {
        // Cleared before UnlockId, so that the cancel flag which may have led here is not in the
        // transport's hands during the unlock.
        transport_->cancelFlag = nullptr;
        // Only our own lock is undone: after a failed lock the ID may be another link's.
        if (idLockHeld_)
            UnlockId();
        transport_->CloseLink();
    }
    idLockHeld_ = false;
    LinkTrace(kind_ == LinkKind::Lan ? "LAN Closed" : "COM port Closed");
    opened = false;
    return true;
}

int CDisplayConnection::OpenForCall(const char* prefix) {
    int outcome = Open();
    if (outcome == 1)
        return TPX_OK;
    const bool lan = kind_ == LinkKind::Lan;
    // For LAN this gives "wall:4001", for example, and with the ID "wall:4001, ID=3"; a serial
    // link shows its name alone.
    std::string where = lan ? linkName + ":" + std::to_string(port) : linkName;
    std::string whereWithId = where + ", ID=" + std::to_string(monitorId);
    switch (outcome) {
    case kOutcomeInvalidLogin:
        LinkError("%s Account or password refused: it holds a control character.", prefix);
        return TPX_INVALID_DATA;
    case -9:
        LinkError("%s Cannot login ...", prefix);
        return TPX_ERROR;
    case -8:
        LinkError("%s Access is denied.", prefix);
        return TPX_ACCESS_DENIED;
    case -7:
        LinkError("%s Authentification Error.", prefix);
        return TPX_AUTH_FAILED;
    case -6:
        LinkError("%s Serial Unselected (%s)", prefix, where.c_str());
        return TPX_UNSELECTED;
    case -5:
        // A cancel is the caller's own wish, so it is traced and not logged as an error.
        LinkTrace("%s User cancel to Open.", prefix);
        return TPX_USER_CANCEL;
    case -4:
        LinkError("%s Cannot Lock ID (%s)", prefix, whereWithId.c_str());
        return TPX_ERROR;
    case -3:
        LinkError("%s Error Returned. Cannot Lock ID (%s)", prefix, whereWithId.c_str());
        return TPX_ERR_RETURNED;
    case -2:
        LinkError("%s Serial Locked (%s)", prefix, where.c_str());
        return TPX_LOCKED;
    case -1:
        LinkError("%s Cannot open because of timeout (%s)", prefix, where.c_str());
        return TPX_TIMEOUT;
    // Outcome 0 ends here.
    default:
        LinkError("%s Cannot open (%s)", prefix, where.c_str());
        return TPX_CANNOT_OPEN;
    }
}

int CDisplayConnection::SetByKeyword(std::string_view keyword, std::string_view value) {
    // The link is opened before the keyword is checked, so even an unknown keyword can cause a
    // connect and login.
    if (int code = OpenForCall("[Set]"); code != TPX_OK)
        return code;
    int index = ParseKeyword(keyword);
    if (index < 0) {
        LinkError("[Set] Invalid Command(%s", std::string(keyword).c_str());
        return TPX_UNSUPPORTED_COMMAND;
    }
    BeginCall();
    return DispatchSetKeyword(index, value, *this);
}

int CDisplayConnection::GetByKeyword(std::string_view keyword, char* output, std::size_t size) {
    if (int code = OpenForCall("[Get]"); code != TPX_OK)
        return code;
    int index = ParseKeyword(keyword);
    if (index < 0) {
        LinkError("[Get] Invalid Command(%s)", std::string(keyword).c_str());
        return TPX_UNSUPPORTED_COMMAND;
    }
    BeginCall();
    int code = DispatchGetKeyword(index, keyword, *this);
    // The output is filled even when the read failed, but the early returns above leave it
    // untouched. The copy includes the terminator, so it relies on Output returning fewer
    // characters than the limit it is given.
    if (output != nullptr && size > 0) {
        std::string text = result.Output(std::min(size, CResultBuffer::kSize));
        std::memcpy(output, text.c_str(), text.size() + 1);
    }
    return code;
}
