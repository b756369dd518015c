// The LINWA_ exports: each runs the library's one CLinnowarApp over the real dispatcher and lets no exception out.
#include "Linnowar/Linnowar.h"

#include "Linnowar/CLinnowarApp.h"
#include "Linnowar/WideText.h"

#include <cstdlib>
#include <vector>

namespace {

CLinnowarApp& TheApp() {
    static CLinnowarApp app(RealZelvarinDispatcher());
    return app;
}

// A connection still open when the process ends is closed before the dispatcher and the link libraries tear
// down their state: their function-local statics were made during the first connect, after this library's, so
// they would go first. Registered after a connect, the handler runs before them.
void CloseAtExit() {
    TheApp().CloseAtUnload();
}

bool Connected(bool connected) {
    if (connected) {
        static const bool registered = std::atexit(CloseAtExit) == 0;
        (void)registered;
    }
    return connected;
}

// Runs call and gives its result as 1 or 0; 0 when it throws.
template <class Call> int Export(Call call) noexcept {
    try {
        return call() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" {

int LINWA_Initialize(void* owner) {
    return Export([&] {
        TheApp().Initialize(owner);
        return true;
    });
}

int LINWA_Uninitialize() {
    return 1;
}

int LINWA_Connect2(const PanelDataArray* monitors, int index) {
    return Export([&] { return Connected(TheApp().ConnectMonitorAt(monitors, index)); });
}

int LINWA_SetOpenOption(unsigned char* option, int* baudRate) {
    Export([&] {
        TheApp().SetOpenOption(option, baudRate);
        return true;
    });
    return 1;
}

int LINWA_Connect(const PanelDataArray* monitors) {
    return Export([&] { return Connected(TheApp().ConnectMonitor(monitors)); });
}

int LINWA_Dissconnect() {
    Export([&] {
        TheApp().DisconnectMonitor();
        return true;
    });
    return 1;
}

int LINWA_GetNumberA(const char* command, int* value) {
    return Export([&] { return TheApp().QueryMonitorNumber(command, value); });
}

int LINWA_GetNumberW(const wchar_t* command, int* value) {
    return Export([&] { return TheApp().QueryMonitorNumber(WideToAnsi(command).c_str(), value); });
}

int LINWA_GetNumber2A(const char* command, int* value1, int* value2) {
    return Export([&] { return TheApp().QueryMonitorNumber2(command, value1, value2); });
}

int LINWA_GetNumber2W(const wchar_t* command, int* value1, int* value2) {
    return Export([&] { return TheApp().QueryMonitorNumber2(WideToAnsi(command).c_str(), value1, value2); });
}

int LINWA_GetStringExA(const char* command, char* buffer, int size) {
    return Export([&] { return TheApp().QueryMonitorString(command, buffer, size); });
}

int LINWA_GetStringExW(const wchar_t* command, wchar_t* buffer, int size) {
    return Export([&] {
        // The A steps get a narrow buffer of the same size that starts empty; the reply is converted after.
        std::vector<char> narrow(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        const bool done = TheApp().QueryMonitorString(WideToAnsi(command).c_str(), narrow.data(), size);
        CopyAnsiToWide(narrow.data(), buffer, size);
        return done;
    });
}

int LINWA_SetCommandA(const char* command) {
    return Export([&] { return TheApp().SendMonitorCommand(command); });
}

int LINWA_SetCommandW(const wchar_t* command) {
    return Export([&] { return TheApp().SendMonitorCommand(WideToAnsi(command).c_str()); });
}

int LINWA_ConnectionSettingDlg(void* parent) {
    Export([&] {
        TheApp().RunConnectionSettingDlg(parent);
        return true;
    });
    return 1;
}

} // extern "C"
