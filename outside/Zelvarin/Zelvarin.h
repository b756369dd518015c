// Zelvarin: the dispatcher between the programs and the link libraries. A link is chosen by its interface name:
// "LAN<host>[:<port>]" goes to Brevmoor (TCP), "COM<n>" to Caskeline (serial); both are loaded on first use from
// the folder that holds libZelvarin.so. Results are the link libraries' TPX_RESULT codes (0 done, 1 other failure,
// 4 invalid handle, 5 unsupported command, 6 invalid data, 7 cannot open, 8 time-out, 9 ERR, 10 LOCKED, 11 user
// cancel, 12 login refused, 13 access denied, 14 UNSELECTED) unless an operation says otherwise. No export throws.
//
// Handles live from a successful open (1, 48 or 52) until operation 2. A handle is used by one thread at a time;
// open and close each handle on the same thread (the link lock it holds belongs to the opening thread).
// The cancel flags are read, never written; another thread may set them at any time (a std::atomic<int> may be
// passed as its address).
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define ZLV_EXPORT __attribute__((visibility("default")))
#else
#define ZLV_EXPORT
#endif

// An open link; opaque.
struct ZlvLink;
typedef ZlvLink* ZLV_HANDLE;

// The size of the reply buffers of operations 37 and 53 and of the link libraries' result texts.
inline constexpr int kZlvReplySize = 4096;

// One LAN monitor found by operation 50: its IPv4 address (a.b.c.d = a<<24 | b<<16 | c<<8 | d) and TCP data port.
// The same 8-byte record as the link library's TPX_LAN_INTERFACE.
struct ZLV_LAN_INTERFACE {
    std::uint32_t ipAddress;
    std::uint32_t tcpPort;
};
static_assert(sizeof(ZLV_LAN_INTERFACE) == 8);

extern "C" {

// Op 1. Opens a link: interface name; flags word (bits 0-7 monitor ID, 8-15 retry count, 16-23 reply time-out in
// seconds, 24-26 serial speed code, 28 no drain, 29 no ID lock, 30 set without checking; 0 fields = from the INI
// file). Nothing is sent yet: the first command connects. NULL when the name is neither LAN nor COM, the link
// library cannot be loaded, or the link lock stayed taken.
ZLV_EXPORT ZLV_HANDLE ZLV_OpenLink(const char* interfaceName, std::uint32_t flags);

// Op 48. As op 1, with the LAN log-in (account and password may be NULL) and a cancel flag (NULL = none) that
// ends the wait for the link lock once it is non-zero.
ZLV_EXPORT ZLV_HANDLE ZLV_OpenLinkEx(const char* interfaceName, const char* account, const char* password,
                                     std::uint32_t flags, const int* cancel);

// Op 52. Opens a link that speaks the NP form when newProtocol is non-zero: monitor ID; reply time-out in
// seconds (0 = from the INI file); retry count (0 = from the INI file; callers pass 0); speed in bit/s (serial;
// 0 = from the INI file; 0 on the LAN); flags word of which only bits 28-30 count (callers pass 0); cancel flag.
ZLV_EXPORT ZLV_HANDLE ZLV_OpenLinkNP(const char* interfaceName, const char* account, const char* password,
                                     int newProtocol, int monitorId, int timeoutSeconds, int retryCount, int baudRate,
                                     std::uint32_t flags, const int* cancel);

// Op 2. Closes the link and forgets the handle: 1 closed, 0 when the handle is not open.
ZLV_EXPORT int ZLV_CloseLink(ZLV_HANDLE handle);

// Op 3. A setting: keyword "command" (any case, "Command" from the connection control library) with the command
// line text ("POWR0001"), or "remocon" with a remote-control key, or any other keyword of the link libraries with
// its value text. reserved1-3: pass 0.
ZLV_EXPORT int ZLV_SendCommand(ZLV_HANDLE handle, const char* keyword, const char* text, int reserved1, int reserved2,
                               int reserved3);

// Op 5. A query of one number: "command:" (any case) + the query ("command:POWR????"). On 0 the number is written
// to *value (when not NULL). A reply that does not begin with a digit or "-" gives 1 and leaves *value alone.
// reserved1-3: pass 0.
ZLV_EXPORT int ZLV_QueryNumber(ZLV_HANDLE handle, const char* query, int* value, int reserved1, int reserved2,
                               int reserved3);

// Op 6. A query of two numbers ("a,b"): as op 5; a reply without a comma gives 1 and writes nothing.
// reserved1-3: pass 0.
ZLV_EXPORT int ZLV_QueryTwoNumbers(ZLV_HANDLE handle, const char* query, int* first, int* second, int reserved1,
                                   int reserved2, int reserved3);

// Op 49. A query of a text: "command:" + the query for one reply line, or "mlcommand:" + the query for several
// lines (tab-separated). The reply (on failure "ERR" or "Cancel") is copied into buffer, at most size - 1
// characters and a terminator; a NULL buffer or a size below 1 receives nothing. When the call ended before the
// monitor was asked (invalid handle, link not opened) the buffer is left as it was.
ZLV_EXPORT int ZLV_QueryText(ZLV_HANDLE handle, const char* query, char* buffer, int size);

// Op 50. Lists the reachable interfaces of a kind: "LAN" runs the UDP discovery on udpPort (0 = 5006) and gives
// an array of ZLV_LAN_INTERFACE; "COM" probes COM1-COM256 and gives an array of int port numbers (udpPort is
// ignored). Result: the number of entries; *list receives the array, or NULL when the count is 0. The array
// belongs to the dispatcher until op 51.
ZLV_EXPORT int ZLV_GetInterfaceList(const char* kind, int udpPort, void** list);

// Op 51. Gives back an array from op 50 (NULL and unknown pointers are ignored).
ZLV_EXPORT void ZLV_ReleaseInterfaceList(const char* kind, void* list);

// Op 53. Collects the monitor IDs of the daisy chain ("IDST???+"): buffer (kZlvReplySize bytes) receives them
// comma-separated ("1,2,5"), or "ERR"/"Cancel" on failure. Not on an NP link (1). reserved1-3: pass 0.
ZLV_EXPORT int ZLV_CollectIds(ZLV_HANDLE handle, char* buffer, int reserved1, int reserved2, int reserved3);

// Op 37. Numbers the daisy chain and collects its IDs ("IDST001+"): the final ID list into buffer
// (kZlvReplySize bytes), as op 53. Called with op 53's buffer when op 53 gave more than one ID.
ZLV_EXPORT int ZLV_SetAndCollectIds(ZLV_HANDLE handle, char* buffer, int reserved1, int reserved2, int reserved3);

// By name. One NP exchange on a link opened with op 52: name and value as sent; the reply's value goes into out
// (at most size - 1 characters, terminated). 1 on a link that does not speak the NP form. before: logged only.
ZLV_EXPORT int ZLV_CommunicateNP(ZLV_HANDLE handle, const char* name, const char* value, char* out, int size,
                                 int before);

} // extern "C"

// Op number -> exported function, for the callers that keep the operation numbers.
struct ZelvarinOperation {
    int number; // 0 for ZLV_CommunicateNP, which has no number
    const char* functionName;
};

// clang-format off
inline constexpr ZelvarinOperation kZelvarinOperations[] = {
    {1,  "ZLV_OpenLink"},             // interface; flags -> handle
    {2,  "ZLV_CloseLink"},            // handle -> 1 closed
    {3,  "ZLV_SendCommand"},          // handle; "command"/"remocon"; text; 0; 0; 0 -> code
    {5,  "ZLV_QueryNumber"},          // handle; "command:" + query; int*; 0; 0; 0 -> code
    {6,  "ZLV_QueryTwoNumbers"},      // handle; "command:" + query; int*; int*; 0; 0; 0 -> code
    {37, "ZLV_SetAndCollectIds"},     // handle; buffer; 0; 0; 0 -> code
    {48, "ZLV_OpenLinkEx"},           // interface; account; password; flags; cancel -> handle
    {49, "ZLV_QueryText"},            // handle; "command:"/"mlcommand:" + query; buffer; size -> code
    {50, "ZLV_GetInterfaceList"},     // "LAN"; UDP port; void** -> count
    {51, "ZLV_ReleaseInterfaceList"}, // "LAN"; list
    {52, "ZLV_OpenLinkNP"},           // interface; account; password; 1; ID; time-out s; 0; bit/s; 0; cancel
    {53, "ZLV_CollectIds"},           // handle; buffer; 0; 0; 0 -> code
    {0,  "ZLV_CommunicateNP"},        // handle; name; value; out; size; before -> code
};
// clang-format on

// The exported name of an op number, or nullptr.
constexpr const char* ZelvarinFunctionName(int number) {
    for (const ZelvarinOperation& op : kZelvarinOperations) {
        if (op.number == number && number != 0) {
            return op.functionName;
        }
    }
    return nullptr;
}

// Function pointer types, one per operation.
using ZlvOpenLinkFn = decltype(&ZLV_OpenLink);
using ZlvOpenLinkExFn = decltype(&ZLV_OpenLinkEx);
using ZlvOpenLinkNPFn = decltype(&ZLV_OpenLinkNP);
using ZlvCloseLinkFn = decltype(&ZLV_CloseLink);
using ZlvSendCommandFn = decltype(&ZLV_SendCommand);
using ZlvQueryNumberFn = decltype(&ZLV_QueryNumber);
using ZlvQueryTwoNumbersFn = decltype(&ZLV_QueryTwoNumbers);
using ZlvQueryTextFn = decltype(&ZLV_QueryText);
using ZlvGetInterfaceListFn = decltype(&ZLV_GetInterfaceList);
using ZlvReleaseInterfaceListFn = decltype(&ZLV_ReleaseInterfaceList);
using ZlvCollectIdsFn = decltype(&ZLV_CollectIds);
using ZlvSetAndCollectIdsFn = decltype(&ZLV_SetAndCollectIds);
using ZlvCommunicateNPFn = decltype(&ZLV_CommunicateNP);
