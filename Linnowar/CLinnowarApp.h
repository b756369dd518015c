#pragma once
// The connection control library's state: one connection to one monitor for the whole process, the owner of
// its message boxes, the open flags and the LAN log-in of the last connect. It connects to a monitor taken from
// the caller's tree items, sends commands, reads numbers and texts through the dispatcher, and words every
// failure in an "Error Information" box shown through the platform's message sink.

#include "Linnowar/PANEL_DATA.h"
#include "Linnowar/ZelvarinDispatcher.h"

#include <cstdint>
#include <string>

class CLinnowarApp {
public:
    // The LAN log-in is carried up to this many characters.
    static constexpr std::size_t kMaxLoginLength = 8;

    // HLVCtrlEnv.ini beside the library, where the connect reads [Communication] CommunicateNP.
    static std::string DefaultEnvIniPath();

    explicit CLinnowarApp(ZelvarinDispatcher& dispatcher, std::string envIniPath = DefaultEnvIniPath());
    // Closes a connection that is still open.
    ~CLinnowarApp();
    CLinnowarApp(const CLinnowarApp&) = delete;
    CLinnowarApp& operator=(const CLinnowarApp&) = delete;

    // Remembers the owner of the boxes and the default parent of the settings dialog (a QWidget*).
    void Initialize(void* owner) { owner_ = owner; }

    // Connects to element 0, or to element index, of the caller's list, and checks that the monitor answers the
    // power query. False when a connection is already open (with a box), when there is no such element, or when
    // the open or the check failed (with a box).
    bool ConnectMonitor(const PanelDataArray* monitors) { return ConnectMonitorAt(monitors, 0); }
    bool ConnectMonitorAt(const PanelDataArray* monitors, int index);
    // Closes the connection when one is open.
    void DisconnectMonitor();
    // Closes a connection still open when the library goes (no trace).
    void CloseAtUnload();

    // A setting command line ("POWR0001").
    bool SendMonitorCommand(const char* command);
    // A query ("POWR????") for one number, for two numbers, or for a text reply into buffer of size bytes.
    bool QueryMonitorNumber(const char* command, int* value);
    bool QueryMonitorNumber2(const char* command, int* value1, int* value2);
    bool QueryMonitorString(const char* command, char* buffer, int size);

    // Sets the flags word to *option plus the speed code of *baudRate; the next connect builds its own.
    void SetOpenOption(const unsigned char* option, const int* baudRate);

    // Runs the modal Connection Setting dialog with parent, or with the owner when parent is NULL (on the GUI
    // thread; nothing is shown in a process without a Qt application).
    void RunConnectionSettingDlg(void* parent) const;

    // [Communication] CommunicateNP of HLVCtrlEnv.ini, read anew each time.
    int ReadCommunicateNPSetting() const;

    // The reason for code (when there is one) and a line end, then text, in an "Error Information" box.
    void ShowErrorInformation(const std::string& text, int code) const;

    // The speed code of bits 24-26 of the flags word: 5 for 19200, 6 for 38400, 7 for 115200, 4 otherwise.
    static std::uint32_t BaudRateCode(int baudRate);

    bool IsConnected() const { return connection_ != nullptr; }
    void* Owner() const { return owner_; }
    std::uint32_t FlagsWord() const { return flags_; }
    const std::string& UserName() const { return userName_; }
    const std::string& Password() const { return password_; }

private:
    // Shows the box for code with textId, unless code is 0; true for code 0.
    bool Succeeded(int code, int textId) const;

    ZelvarinDispatcher& dispatcher_;
    std::string envIniPath_;
    ZelvarinDispatcher::Handle connection_ = nullptr;
    void* owner_ = nullptr;
    std::uint32_t flags_ = 0;
    std::string userName_;
    std::string password_;
};
