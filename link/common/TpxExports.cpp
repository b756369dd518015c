// The nine exports of both link libraries: the list of open handles, opening by interface name and flags word,
// the lazy connect with its outcomes, the keyword calls, the NP exchange and the interface lists.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "link/common/CDisplayConnection.h"
#include "link/common/CLinkLog.h"
#include "link/common/InterfaceName.h"
#include "link/common/LinkSettings.h"
#include "link/common/TPX.h"
#include "link/common/TpxLibrary.h"

namespace {

// A list of pointers that several threads may add to and take from; a pointer is only ever compared, never
// followed, until it is found in the list.
template <class T> class PointerList {
public:
    void Add(T* item) {
        std::lock_guard<std::mutex> guard(mutex_);
        items_.push_back(item);
    }
    // The item when it is in the list, else nullptr.
    T* Find(const void* pointer) const {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = std::find(items_.begin(), items_.end(), pointer);
        return it == items_.end() ? nullptr : *it;
    }
    // Takes the item out; nullptr when it was not there.
    T* Remove(const void* pointer) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = std::find(items_.begin(), items_.end(), pointer);
        if (it == items_.end())
            return nullptr;
        T* item = *it;
        items_.erase(it);
        return item;
    }

private:
    mutable std::mutex mutex_;
    std::vector<T*> items_;
};

// The open handles in the order of opening. Callers keep to one thread per handle; the lock only keeps the list
// itself whole when several threads open and close their own handles.
PointerList<CDisplayConnection>& Handles() {
    static PointerList<CDisplayConnection> list;
    return list;
}

// The arrays handed out by TPX_GetInterfaceList and not yet released.
PointerList<void>& HandedOutLists() {
    static PointerList<void> lists;
    return lists;
}

// The library's log, chosen from the [Log] settings when the library is loaded and closed when it is unloaded.
class LibraryLog {
public:
    LibraryLog() {
        try {
            LinkLog().Load(TpxLibraryKind(), ReadLogSettings(LinkIniPath()));
        } catch (...) {
            LinkLog().Close(); // no log rather than no library
        }
    }
    ~LibraryLog() { LinkLog().Close(); }
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;
};
const LibraryLog libraryLog;

bool Lan() {
    return TpxLibraryKind() == LinkKind::Lan;
}

std::string TextOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// Serial speed in bit/s of flags bits 24-26; 0 (from the INI file) for codes 0-3.
int SpeedOfCode(std::uint32_t flags) {
    switch ((flags >> kTpxSpeedShift) & 7u) {
    case 4:
        return 9600;
    case 5:
        return 19200;
    case 6:
        return 38400;
    case 7:
        return 115200;
    default:
        return 0;
    }
}

// What an open stores in its connection, from the flags word or from TPX_OpenIF's separate arguments.
struct OpenParameters {
    const char* logPrefix; // "[Open]" or "[OpenIF]"
    int monitorId;
    int retryCount;     // 0 = INI
    int timeoutSeconds; // 0 = INI
    int speed;          // serial bit/s, 0 = INI
    std::uint32_t flags;
    const char* account;
    const char* password;
    const int* cancel;
    bool newProtocol;
};

OpenParameters FromFlagsWord(std::uint32_t flags, const char* account, const char* password, const int* cancel) {
    return {"[Open]",
            static_cast<int>(flags & kTpxMonitorIdMask),
            static_cast<int>((flags >> kTpxRetryShift) & 0xFFu),
            static_cast<int>((flags >> kTpxTimeoutShift) & 0xFFu),
            SpeedOfCode(flags),
            flags,
            account,
            password,
            cancel,
            false};
}

TPX_HANDLE OpenHandle(const char* interfaceName, const OpenParameters& p) {
    std::string name = TextOf(interfaceName);
    bool valid = false;
    std::string linkName;
    int portOrSpeed = 0;
    if (Lan()) {
        if (std::optional<LanInterface> lan = ParseLanInterface(name)) {
            valid = true;
            linkName = lan->host;
            portOrSpeed = lan->port;
        }
    } else if (std::optional<std::string> com = ParseComInterface(name)) {
        valid = true;
        linkName = *com;
        portOrSpeed = p.speed;
    }
    if (!valid) {
        LinkError("%s Invalid Interface(%s)", p.logPrefix, name.c_str());
        return nullptr;
    }
    auto connection = std::make_unique<CDisplayConnection>(TpxLibraryKind(), TpxTransportFactory());
    CDisplayConnection::OpenParameters parameters;
    parameters.linkName = linkName;
    parameters.port = portOrSpeed;
    parameters.monitorId = p.monitorId;
    parameters.checkBeforeSet = (p.flags & kTpxSetWithoutCheck) == 0;
    parameters.flagBit31 = (p.flags & (1u << 31)) != 0;
    parameters.noIdLock = (p.flags & kTpxNoIdLock) != 0;
    parameters.retryCount = p.retryCount;
    parameters.linesExpected = 1;
    parameters.noDrain = (p.flags & kTpxNoDrain) != 0;
    parameters.timeoutSeconds = p.timeoutSeconds;
    parameters.account = p.account;
    parameters.password = p.password;
    parameters.cancelFlag = p.cancel;
    parameters.newProtocol = p.newProtocol;
    connection->LoadTimingSettings(parameters);
    if (!connection->CreateTransport())
        return nullptr;
    CDisplayConnection* handle = connection.release();
    Handles().Add(handle);
    return reinterpret_cast<TPX_HANDLE>(handle);
}

// Connects an NP handle's link when it is not open yet: TPX_OK, or the code of the failed open after its log line
// ("[NewP]" has its own texts, and every login failure counts as "cannot open").
int OpenForNpCall(CDisplayConnection& c) {
    int outcome = c.Open();
    if (outcome == 1)
        return TPX_OK;
    std::string where = "(" + (Lan() ? c.linkName + ":" + std::to_string(c.port) : c.linkName) + ")";
    switch (outcome) {
    case CDisplayConnection::kOutcomeInvalidLogin:
        LinkError("[NewP] Account or password refused: it holds a control character.");
        return TPX_INVALID_DATA;
    case -6:
        LinkError("[NewP] Serial Unselected %s", where.c_str());
        return TPX_UNSELECTED;
    case -5:
        LinkTrace("[NewP] User cancel to Open.");
        return TPX_USER_CANCEL;
    case -4:
    case -3:
        LinkError("[NewP] Open error %s", where.c_str());
        return TPX_ERROR;
    case -2:
        LinkError("[NewP] Serial Locked %s", where.c_str());
        return TPX_LOCKED;
    case -1:
        LinkError("[NewP] Cannot open because of timeout %s", where.c_str());
        return TPX_TIMEOUT;
    default:
        LinkError("[NewP] Cannot open %s", where.c_str());
        return TPX_CANNOT_OPEN;
    }
}

// The connection of a handle in the list; otherwise "<prefix> Invalid Handle!" is logged and nullptr returned.
CDisplayConnection* FindOrLog(TPX_HANDLE handle, const char* prefix) {
    CDisplayConnection* c = Handles().Find(handle);
    if (c == nullptr)
        LinkError("%s Invalid Handle!", prefix);
    return c;
}

// Runs an export's body; an exception never leaves the library, it gives the failure result instead.
// Its log lines are written together when it ends, or before it waits.
template <class Result, class Body> Result Guarded(Result onFailure, Body&& body) {
    try {
        CLinkLog::Batch logBatch;
        return body();
    } catch (...) {
        return onFailure;
    }
}

} // namespace

extern "C" {

TPX_HANDLE TPX_Open(const char* interfaceName, std::uint32_t flags) {
    return Guarded<TPX_HANDLE>(
        nullptr, [&] { return OpenHandle(interfaceName, FromFlagsWord(flags, nullptr, nullptr, nullptr)); });
}

TPX_HANDLE TPX_OpenEx(const char* interfaceName, const char* account, const char* password, std::uint32_t flags,
                      const int* cancel) {
    return Guarded<TPX_HANDLE>(
        nullptr, [&] { return OpenHandle(interfaceName, FromFlagsWord(flags, account, password, cancel)); });
}

TPX_HANDLE TPX_OpenIF(const char* interfaceName, const char* account, const char* password, int newProtocol,
                      int monitorId, int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                      const int* cancel) {
    return Guarded<TPX_HANDLE>(nullptr, [&] {
        constexpr std::uint32_t kOwnBits = kTpxNoDrain | kTpxNoIdLock | kTpxSetWithoutCheck;
        OpenParameters p{"[OpenIF]",       monitorId, retryCount, timeoutSeconds, baudRate,
                         flags & kOwnBits, account,   password,   cancel,         newProtocol != 0};
        return OpenHandle(interfaceName, p);
    });
}

int TPX_Close(TPX_HANDLE handle) {
    return Guarded(0, [&] {
        CDisplayConnection* c = Handles().Remove(handle);
        if (c == nullptr) {
            LinkError("[Close] Invalid Handle!");
            return 0;
        }
        std::unique_ptr<CDisplayConnection> owned(c);
        owned->Close();
        owned->DestroyTransport();
        return 1;
    });
}

int TPX_SetCommand(TPX_HANDLE handle, const char* keyword, const char* value) {
    return Guarded<int>(TPX_ERROR, [&]() -> int {
        CDisplayConnection* c = FindOrLog(handle, "[Set]");
        return c == nullptr ? TPX_INVALID_HANDLE : c->SetByKeyword(TextOf(keyword), TextOf(value));
    });
}

int TPX_GetCommand(TPX_HANDLE handle, const char* keyword, char* output) {
    return Guarded<int>(TPX_ERROR, [&]() -> int {
        CDisplayConnection* c = FindOrLog(handle, "[Get]");
        return c == nullptr ? TPX_INVALID_HANDLE : c->GetByKeyword(TextOf(keyword), output, kTpxOutputSize);
    });
}

int TPX_CommunicateNP(TPX_HANDLE handle, const char* name, const char* value, char* output, int size, int before) {
    return Guarded<int>(TPX_ERROR, [&]() -> int {
        CDisplayConnection* c = FindOrLog(handle, "[NewP]");
        if (c == nullptr)
            return TPX_INVALID_HANDLE;
        if (!c->newProtocol) {
            LinkError("[NewP] Opened old protocol...");
            return TPX_ERROR;
        }
        if (int code = OpenForNpCall(*c); code != TPX_OK)
            return code;
        c->BeginCall();
        return c->CommunicateNP(TextOf(name), TextOf(value), output, size, before != 0) ? TPX_OK : c->FailureCode();
    });
}

int TPX_GetInterfaceList(int argument, void** list) {
    return Guarded(0, [&] {
        if (list != nullptr)
            *list = nullptr;
        ReachableInterfaces found = ListReachableInterfaces(argument);
        // The count, the size and the source all come from the one list this library hands out.
        const bool lan = Lan();
        const void* entries = lan ? static_cast<const void*>(found.monitors.data()) : found.ports.data();
        const std::size_t entryCount = lan ? found.monitors.size() : found.ports.size();
        const std::size_t bytes = entryCount * (lan ? sizeof(TPX_LAN_INTERFACE) : sizeof(int));
        int count = static_cast<int>(entryCount);
        if (count > 0 && list != nullptr) {
            void* array = std::malloc(bytes);
            if (array == nullptr) {
                count = 0;
            } else {
                std::memcpy(array, entries, bytes);
                HandedOutLists().Add(array);
                *list = array;
            }
        }
        LinkTrace("[GetIF] Found %d interfaces.", count);
        return count;
    });
}

void TPX_ReleaseInterfaceList(void* list) {
    Guarded(0, [&] {
        if (list != nullptr && HandedOutLists().Remove(list) != nullptr)
            std::free(list);
        LinkTrace("[ReleaseIF] released.");
        return 0;
    });
}

} // extern "C"
