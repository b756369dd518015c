// Linnowar: the connection control library. One connection to one monitor for the whole process, made from the
// caller's monitor-tree items through the dispatcher (libZelvarin): connect and check, send a command, read one
// number, two numbers or a text, disconnect; every failure is worded in an "Error Information" box shown through
// the platform's message sink. It also runs the "Connection Setting" dialog that edits Zelvarin.ini.
//
// Results: 1 done, 0 failed. Texts of the A forms are UTF-8 (the system's ANSI), of the W forms wide characters.
// Window arguments are the caller's QWidget* (or NULL). One caller thread at a time uses the library; boxes are
// modal and the call returns once the box is closed. No export throws.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#if defined(__GNUC__)
#define LINWA_EXPORT __attribute__((visibility("default")))
#else
#define LINWA_EXPORT
#endif

extern "C" {

// 1. Remembers the owner of the library's boxes and the default parent of the settings dialog. Returns 1.
LINWA_EXPORT int LINWA_Initialize(void* owner);
// 2. Returns 1.
LINWA_EXPORT int LINWA_Uninitialize();
// 3. Connects to element index of the caller's list (read in place, nothing kept) and checks the link with a
// power query. 0 when a connection is open already ("Already exist connection."), when the list has no such
// element (no box), or when the open or the check failed (an "Error Information" box).
LINWA_EXPORT int LINWA_Connect2(const PanelDataArray* monitors, int index);
// 4. Sets the flags word to *option plus the speed code of *baudRate; the next connect builds its own. Returns 1.
LINWA_EXPORT int LINWA_SetOpenOption(unsigned char* option, int* baudRate);
// 10. LINWA_Connect2 with element 0.
LINWA_EXPORT int LINWA_Connect(const PanelDataArray* monitors);
// 11. Closes the connection when one is open (the name is spelled so). Returns 1.
LINWA_EXPORT int LINWA_Dissconnect();
// 12, 13. A query ("POWR????") for one number into *value.
LINWA_EXPORT int LINWA_GetNumberA(const char* command, int* value);
LINWA_EXPORT int LINWA_GetNumberW(const wchar_t* command, int* value);
// 14, 15. A query for two numbers.
LINWA_EXPORT int LINWA_GetNumber2A(const char* command, int* value1, int* value2);
LINWA_EXPORT int LINWA_GetNumber2W(const wchar_t* command, int* value1, int* value2);
// 16, 17. A query for a text reply into buffer of size characters (at most size - 1 and a terminator). A failed
// "SRID????" or "FACT0104" shows no box.
LINWA_EXPORT int LINWA_GetStringExA(const char* command, char* buffer, int size);
LINWA_EXPORT int LINWA_GetStringExW(const wchar_t* command, wchar_t* buffer, int size);
// 18, 19. A setting command line ("POWR0001").
LINWA_EXPORT int LINWA_SetCommandA(const char* command);
LINWA_EXPORT int LINWA_SetCommandW(const wchar_t* command);
// 20. Runs the modal "Connection Setting" dialog with parent, or with the owner from LINWA_Initialize when parent
// is NULL. Returns 1 whatever the outcome.
LINWA_EXPORT int LINWA_ConnectionSettingDlg(void* parent);

} // extern "C"
