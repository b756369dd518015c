#pragma once
// The nine exports of the link libraries, the same names in libBrevmoor.so (LAN: "LAN<host>[:<port>]") and
// libCaskeline.so (serial: "COM<n>"). The dispatcher loads each library with dlopen and finds these by name.
// Results of TPX_SetCommand, TPX_GetCommand and TPX_CommunicateNP are TPX_RESULT codes (TpxTypes.h). No export
// throws or shows a message; failures go to the library's log.
//
// A handle is used by one thread at a time; open and close it on the same thread (its link lock belongs to the
// opening thread, like a Windows mutex).

#include <cstdint>

#include "link/common/TpxTypes.h"

#if defined(__GNUC__)
#define TPX_EXPORT __attribute__((visibility("default")))
#else
#define TPX_EXPORT
#endif

// An open handle; opaque.
struct TpxLink;
typedef TpxLink* TPX_HANDLE;

// The flags word of TPX_Open and TPX_OpenEx (TPX_OpenIF reads bits 28-30 of its flags only).
inline constexpr std::uint32_t kTpxMonitorIdMask = 0xFFu;      // bits 0-7: monitor ID, 0 = none
inline constexpr int kTpxRetryShift = 8;                       // bits 8-15: retry count, 0 = INI
inline constexpr int kTpxTimeoutShift = 16;                    // bits 16-23: reply time-out in s, 0 = INI
inline constexpr int kTpxSpeedShift = 24;                      // bits 24-26: serial speed code
inline constexpr std::uint32_t kTpxNoDrain = 1u << 28;         // no reading of further lines after a reply
inline constexpr std::uint32_t kTpxNoIdLock = 1u << 29;        // monitor ID 0, no ID lock, unlocked forms
inline constexpr std::uint32_t kTpxSetWithoutCheck = 1u << 30; // sets are sent without reading first

// The output buffer of TPX_GetCommand holds this many characters with the terminator.
inline constexpr int kTpxOutputSize = 4096;
// TPX_GetInterfaceList's UDP port when 0 is given.
inline constexpr int kTpxDefaultSearchPort = 5006;

extern "C" {

// Opens a handle: interface name; flags word. Nothing is sent yet. NULL for a wrong interface prefix or a link
// lock that was not taken.
TPX_EXPORT TPX_HANDLE TPX_Open(const char* interfaceName, std::uint32_t flags);
// As TPX_Open, with the LAN log-in (NULL = empty) and a cancel flag that ends the wait for the link lock.
TPX_EXPORT TPX_HANDLE TPX_OpenEx(const char* interfaceName, const char* account, const char* password,
                                 std::uint32_t flags, const int* cancel);
// As TPX_OpenEx with separate parameters (0 = from the INI file); newProtocol non-zero selects the NP form.
TPX_EXPORT TPX_HANDLE TPX_OpenIF(const char* interfaceName, const char* account, const char* password, int newProtocol,
                                 int monitorId, int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                                 const int* cancel);
// 1 closed (ID unlock, logout, lock released), 0 when the handle is not open.
TPX_EXPORT int TPX_Close(TPX_HANDLE handle);
// A set keyword with its value text; connects first when needed.
TPX_EXPORT int TPX_SetCommand(TPX_HANDLE handle, const char* keyword, const char* value);
// A get keyword; output (kTpxOutputSize characters) receives the values read, comma-separated, or "ERR"/"Cancel".
TPX_EXPORT int TPX_GetCommand(TPX_HANDLE handle, const char* keyword, char* output);
// Brevmoor: UDP discovery on the port (0 = 5006), TPX_LAN_INTERFACE entries. Caskeline: probe of COM1-COM256,
// int port numbers (argument ignored). The count; *list the array, NULL when the count is 0.
TPX_EXPORT int TPX_GetInterfaceList(int argument, void** list);
// Frees an array of TPX_GetInterfaceList; NULL is allowed.
TPX_EXPORT void TPX_ReleaseInterfaceList(void* list);
// One NP exchange on a handle opened with TPX_OpenIF and newProtocol: the reply's value into output (at most
// size - 1 characters, terminated). before is only logged.
TPX_EXPORT int TPX_CommunicateNP(TPX_HANDLE handle, const char* name, const char* value, char* output, int size,
                                 int before);

} // extern "C"

// Function pointer types, for dlsym results.
using TpxOpenFn = decltype(&TPX_Open);
using TpxOpenExFn = decltype(&TPX_OpenEx);
using TpxOpenIFFn = decltype(&TPX_OpenIF);
using TpxCloseFn = decltype(&TPX_Close);
using TpxSetCommandFn = decltype(&TPX_SetCommand);
using TpxGetCommandFn = decltype(&TPX_GetCommand);
using TpxGetInterfaceListFn = decltype(&TPX_GetInterfaceList);
using TpxReleaseInterfaceListFn = decltype(&TPX_ReleaseInterfaceList);
using TpxCommunicateNPFn = decltype(&TPX_CommunicateNP);
