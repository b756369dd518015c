// The dispatcher's operations: each finds the link library of the interface or handle and hands the call to its
// TPX_ export, turning the reply texts into the numbers and buffers the caller gave.

#include "outside/Zelvarin/Zelvarin.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "outside/Zelvarin/LinkLibrary.h"

static_assert(sizeof(ZLV_LAN_INTERFACE) == sizeof(TPX_LAN_INTERFACE));
static_assert(kZlvReplySize == kTpxOutputSize);

// One open link: the library that made it and that library's handle.
struct ZlvLink {
    LinkLibrary* library;
    TPX_HANDLE handle;
};

namespace {

// The open links and the interface lists handed out, so that a stale or foreign pointer is never followed.
class Registry {
public:
    ZLV_HANDLE Add(LinkLibrary* library, TPX_HANDLE handle) {
        if (handle == nullptr)
            return nullptr;
        auto* link = new ZlvLink{library, handle};
        std::lock_guard<std::mutex> guard(mutex_);
        links_.insert(link);
        return link;
    }
    // The link of a handle that is open, or nullptr.
    const ZlvLink* Find(ZLV_HANDLE handle) const {
        std::lock_guard<std::mutex> guard(mutex_);
        return links_.count(handle) != 0 ? handle : nullptr;
    }
    // Takes the handle out; the caller deletes the link. nullptr when it was not open.
    ZlvLink* Remove(ZLV_HANDLE handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        return links_.erase(handle) != 0 ? handle : nullptr;
    }

    void AddList(void* list, LinkLibrary* library) {
        std::lock_guard<std::mutex> guard(mutex_);
        lists_[list] = library;
    }
    LinkLibrary* RemoveList(void* list) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = lists_.find(list);
        if (it == lists_.end())
            return nullptr;
        LinkLibrary* library = it->second;
        lists_.erase(it);
        return library;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_set<ZLV_HANDLE> links_;
    std::unordered_map<void*, LinkLibrary*> lists_;
};

Registry& Links() {
    static Registry registry;
    return registry;
}

// The number at the start of a reply ("12", "-5"): nullopt unless it begins with a digit or "-" followed by a
// digit, or when it does not fit an int.
std::optional<int> ReplyNumber(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

// Runs an operation's body; an exception never leaves the dispatcher, it gives the failure result instead.
template <class Result, class Body> Result Guarded(Result onFailure, Body&& body) {
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

// Runs an operation on the link of an open handle: TPX_INVALID_HANDLE for any other handle.
template <class Body> int OnLink(ZLV_HANDLE handle, Body&& body) {
    return Guarded<int>(TPX_ERROR, [&]() -> int {
        const ZlvLink* link = Links().Find(handle);
        return link == nullptr ? TPX_INVALID_HANDLE : body(*link);
    });
}

// Opens a link with the library of the interface name; the dispatcher's handle, or nullptr.
template <class Open> ZLV_HANDLE OpenWith(const char* interfaceName, Open&& open) {
    return Guarded<ZLV_HANDLE>(nullptr, [&]() -> ZLV_HANDLE {
        LinkLibrary* library = LibraryForInterface(interfaceName);
        return library != nullptr ? Links().Add(library, open(*library)) : nullptr;
    });
}

// The library's get of a query whose reply is read here, in a buffer of the library's size.
int GetReply(const ZlvLink& link, const char* query, char (&reply)[kZlvReplySize]) {
    reply[0] = '\0';
    return link.library->getCommand(link.handle, query, reply);
}

// The library's get of an ID list into the caller's buffer of kZlvReplySize bytes (or nowhere).
int GetIds(const ZlvLink& link, const char* keyword, char* buffer) {
    char scratch[kZlvReplySize];
    return link.library->getCommand(link.handle, keyword, buffer != nullptr ? buffer : scratch);
}

} // namespace

extern "C" {

ZLV_HANDLE ZLV_OpenLink(const char* interfaceName, std::uint32_t flags) {
    return OpenWith(interfaceName, [&](LinkLibrary& library) { return library.open(interfaceName, flags); });
}

ZLV_HANDLE ZLV_OpenLinkEx(const char* interfaceName, const char* account, const char* password, std::uint32_t flags,
                          const int* cancel) {
    return OpenWith(interfaceName, [&](LinkLibrary& library) {
        return library.openEx(interfaceName, account, password, flags, cancel);
    });
}

ZLV_HANDLE ZLV_OpenLinkNP(const char* interfaceName, const char* account, const char* password, int newProtocol,
                          int monitorId, int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                          const int* cancel) {
    return OpenWith(interfaceName, [&](LinkLibrary& library) {
        return library.openIF(interfaceName, account, password, newProtocol, monitorId, timeoutSeconds, retryCount,
                              baudRate, flags, cancel);
    });
}

int ZLV_CloseLink(ZLV_HANDLE handle) {
    return Guarded(0, [&] {
        ZlvLink* link = Links().Remove(handle);
        if (link == nullptr)
            return 0;
        int closed = link->library->close(link->handle);
        delete link;
        return closed;
    });
}

int ZLV_SendCommand(ZLV_HANDLE handle, const char* keyword, const char* text, int, int, int) {
    return OnLink(handle, [&](const ZlvLink& link) { return link.library->setCommand(link.handle, keyword, text); });
}

int ZLV_QueryNumber(ZLV_HANDLE handle, const char* query, int* value, int, int, int) {
    return OnLink(handle, [&](const ZlvLink& link) -> int {
        char reply[kZlvReplySize];
        if (int code = GetReply(link, query, reply); code != TPX_OK)
            return code;
        std::optional<int> number = ReplyNumber(reply);
        if (!number)
            return TPX_ERROR;
        if (value != nullptr)
            *value = *number;
        return TPX_OK;
    });
}

int ZLV_QueryTwoNumbers(ZLV_HANDLE handle, const char* query, int* first, int* second, int, int, int) {
    return OnLink(handle, [&](const ZlvLink& link) -> int {
        char reply[kZlvReplySize];
        if (int code = GetReply(link, query, reply); code != TPX_OK)
            return code;
        std::string_view text(reply);
        size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            return TPX_ERROR;
        std::optional<int> a = ReplyNumber(text.substr(0, comma));
        std::optional<int> b = ReplyNumber(text.substr(comma + 1));
        if (!a || !b)
            return TPX_ERROR;
        if (first != nullptr)
            *first = *a;
        if (second != nullptr)
            *second = *b;
        return TPX_OK;
    });
}

int ZLV_QueryText(ZLV_HANDLE handle, const char* query, char* buffer, int size) {
    return OnLink(handle, [&](const ZlvLink& link) -> int {
        if (buffer != nullptr && size >= kZlvReplySize)
            return link.library->getCommand(link.handle, query, buffer);
        // A smaller buffer gets the reply through one of the library's size. The library writes its output only
        // when the monitor was asked; a reply buffer without any terminator shows that it left it alone.
        char reply[kZlvReplySize];
        std::memset(reply, 0xFF, sizeof reply);
        int code = link.library->getCommand(link.handle, query, reply);
        const void* end = std::memchr(reply, '\0', sizeof reply);
        if (buffer != nullptr && size >= 1 && end != nullptr) {
            size_t length =
                std::min(static_cast<size_t>(static_cast<const char*>(end) - reply), static_cast<size_t>(size - 1));
            std::memcpy(buffer, reply, length);
            buffer[length] = '\0';
        }
        return code;
    });
}

int ZLV_GetInterfaceList(const char* kind, int udpPort, void** list) {
    return Guarded(0, [&] {
        if (list == nullptr)
            return 0;
        *list = nullptr;
        LinkLibrary* library = LibraryForInterface(kind);
        if (library == nullptr)
            return 0;
        void* array = nullptr;
        int count = library->getInterfaceList(udpPort, &array);
        if (count <= 0 || array == nullptr) {
            library->releaseInterfaceList(array);
            return 0;
        }
        Links().AddList(array, library);
        *list = array;
        return count;
    });
}

void ZLV_ReleaseInterfaceList(const char*, void* list) {
    Guarded(0, [&] {
        if (list == nullptr)
            return 0;
        if (LinkLibrary* library = Links().RemoveList(list))
            library->releaseInterfaceList(list);
        return 0;
    });
}

int ZLV_CollectIds(ZLV_HANDLE handle, char* buffer, int, int, int) {
    return OnLink(handle, [&](const ZlvLink& link) { return GetIds(link, "getid", buffer); });
}

int ZLV_SetAndCollectIds(ZLV_HANDLE handle, char* buffer, int, int, int) {
    return OnLink(handle, [&](const ZlvLink& link) { return GetIds(link, "checkid", buffer); });
}

int ZLV_CommunicateNP(ZLV_HANDLE handle, const char* name, const char* value, char* out, int size, int before) {
    return OnLink(handle, [&](const ZlvLink& link) {
        return link.library->communicateNP(link.handle, name, value, out, size, before);
    });
}

} // extern "C"
