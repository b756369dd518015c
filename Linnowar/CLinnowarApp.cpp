/*
 * Keeps at most one open link to a monitor and passes commands and queries over it through the
 * dispatcher. ConnectMonitorAt builds the interface name and flags, opens the link and tests it
 * with a power query; until it succeeds, the send and query methods return false without a box.
 * Dispatcher codes other than 0 count as failures and end in ShowErrorInformation, except for a
 * few quiet queries. DisconnectMonitor and CloseAtUnload give the handle back and clear
 * connection_, which is what lets the next connect proceed.
 */
#include "Linnowar/CLinnowarApp.h"

#include "Linnowar/CConnectionSettingDlg.h"
#include "Linnowar/DebugTrace.h"
#include "Linnowar/LinnowarStrings.h"
#include "platform/message_sink.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "ui/gui_thread.h"
#include "ui/strings.h"

#include <QApplication>

#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr char kCheckQuery[] = "command:POWR????";
constexpr char kQueryPrefix[] = "Command:";
constexpr char kSetKeyword[] = "Command";
// Queries whose failure the callers expect: they show no box.
constexpr std::string_view kQuietQueries[] = {"Command:SRID????", "Command:FACT0104"};

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string CutLogin(const PanelText& text) {
    return std::string(text.View().substr(0, CLinnowarApp::kMaxLoginLength));
}

void TraceCommand(const std::string& command) {
    DebugTrace("Send Command : " + command + "\n");
}

} // namespace

std::string CLinnowarApp::DefaultEnvIniPath() {
    return platform::PathAppend(platform::GetProgramFolder(), "HLVCtrlEnv.ini");
}

// The dispatcher is held by reference and must outlive this object, because the destructor may
// still close a link through it.
CLinnowarApp::CLinnowarApp(ZelvarinDispatcher& dispatcher, std::string envIniPath)
    : dispatcher_(dispatcher), envIniPath_(std::move(envIniPath)) {}

CLinnowarApp::~CLinnowarApp() {
    CloseAtUnload();
}

void CLinnowarApp::CloseAtUnload() {
    // The handle is cleared as it is passed on, so a later call, such as the destructor's, finds
    // nothing to close.
    if (connection_)
        dispatcher_.CloseLink(std::exchange(connection_, nullptr));
}

std::uint32_t CLinnowarApp::BaudRateCode(int baudRate) {
    switch (baudRate) {
    case 19200:
        return 5;
    case 38400:
        return 6;
    case 115200:
        return 7;
    default:
        return 4;
    }
}

int CLinnowarApp::ReadCommunicateNPSetting() const {
    return platform::ReadProfileInt("Communication", "CommunicateNP", 0, envIniPath_);
}

bool CLinnowarApp::ConnectMonitorAt(const PanelDataArray* monitors, int index) {
    if (connection_) {
        platform::ShowMessage({.caption = ui::LoadResString(kIdsLinnowarTitle),
                               .text = ui::LoadResString(kIdsAlreadyExistConnection),
                               .icon = platform::MessageIcon::Warning,
                               .owner = owner_});
        return false;
    }
    // The sign is tested before the cast, because a negative index would become a huge unsigned
    // one. A null element counts as no monitor.
    if (!monitors || index < 0 || static_cast<std::size_t>(index) >= monitors->size() || !(*monitors)[index])
        return false;
    const PANEL_DATA& monitor = *(*monitors)[static_cast<std::size_t>(index)];

    const bool lan = monitor.interfaceType == 1;
    const std::string interfaceName =
        lan ? "LAN" + platform::FormatIpv4(monitor.ipAddress) + ":" + std::to_string(monitor.dataPort)
            : "COM" + std::to_string(monitor.comPort);
    const bool newProtocolChosen = ReadCommunicateNPSetting() != 0;
    // The flags word takes just the low byte of the id: 258 becomes 2. OpenLinkNP below gets the
    // whole monitorId instead.
    std::uint32_t id = static_cast<std::uint32_t>(monitor.monitorId) & 0xFFu;
    if (lan && !monitor.macAddress.Empty() && newProtocolChosen)
        id = 0;
    // The low byte holds the id and the speed code starts at bit 24: id 3 at 38400 gives
    // 0x06000003.
    flags_ = id | BaudRateCode(monitor.baudRate) << 24;
    if (lan) {
        userName_ = CutLogin(monitor.userName);
        password_ = CutLogin(monitor.password);
    }
    const char* user = lan ? userName_.c_str() : nullptr;
    const char* password = lan ? password_.c_str() : nullptr;

    // OpenLinkNP takes id and speed as separate arguments, while OpenLinkEx gets them packed in
    // flags_. A monitorId of 0 takes the second way whatever the setting.
    if (monitor.monitorId != 0 && !newProtocolChosen)
        connection_ = dispatcher_.OpenLinkNP(interfaceName.c_str(), user, password, 1, monitor.monitorId, 0, 0,
                                             lan ? 0 : monitor.baudRate, 0, nullptr);
    else
        connection_ = dispatcher_.OpenLinkEx(interfaceName.c_str(), user, password, flags_, nullptr);

    if (lan)
        DebugTrace("Open Lan Port : IP(" + platform::FormatIpv4(monitor.ipAddress) + ") Port(" +
                   std::to_string(monitor.dataPort) + ") UserName(" + userName_ + "\n");
    else
        DebugTrace("Open Serial Port : " + interfaceName + "\n");

    if (!connection_) {
        std::string text = ui::LoadResString(kIdsCannotOpenPort);
        // A lock folder that cannot be used is named, not left for the operator to take for a busy port.
        if (std::string trouble; !platform::CheckLockFolder(&trouble)) {
            text += "\n" + trouble;
        }
        ShowErrorInformation(text, 0);
        return false;
    }
    // An open link does not prove that a monitor answers, so the query's code decides and the
    // power value is dropped.
    int power = 0;
    const int code = dispatcher_.QueryNumber(connection_, kCheckQuery, &power);
    if (code == 0)
        return true;
    // The link is closed before the box appears, so a failed check leaves no handle and the next
    // attempt is not refused.
    DisconnectMonitor();
    ShowErrorInformation(ui::LoadResString(kIdsCannotConnect), code);
    return false;
}

void CLinnowarApp::DisconnectMonitor() {
    if (!connection_)
        return;
    DebugTrace("Port dissconeect.\n");
    flags_ = 0;
    dispatcher_.CloseLink(connection_);
    connection_ = nullptr;
}

bool CLinnowarApp::SendMonitorCommand(const char* command) {
    if (!connection_)
        return false;
    const std::string text = Text(command);
    const int code = dispatcher_.SendCommand(connection_, kSetKeyword, text.c_str());
    TraceCommand(text);
    return Succeeded(code, kIdsCommandError);
}

bool CLinnowarApp::QueryMonitorNumber(const char* command, int* value) {
    if (!connection_)
        return false;
    const std::string text = Text(command);
    // The query starts from the caller's number, so if nothing is written to it the caller's value
    // stays. A null value is allowed: the reply then goes to the trace alone.
    int number = value ? *value : 0;
    const int code = dispatcher_.QueryNumber(connection_, (kQueryPrefix + text).c_str(), &number);
    if (value)
        *value = number;
    TraceCommand(text);
    DebugTrace("Number : " + std::to_string(number) + "\n");
    return Succeeded(code, kIdsCommandError);
}

bool CLinnowarApp::QueryMonitorNumber2(const char* command, int* value1, int* value2) {
    if (!connection_)
        return false;
    const std::string text = Text(command);
    int first = value1 ? *value1 : 0;
    int second = value2 ? *value2 : 0;
    const int code = dispatcher_.QueryTwoNumbers(connection_, (kQueryPrefix + text).c_str(), &first, &second);
    if (value1)
        *value1 = first;
    if (value2)
        *value2 = second;
    TraceCommand(text);
    DebugTrace("Number : " + std::to_string(first) + ", " + std::to_string(second) + "\n");
    return Succeeded(code, kIdsCommandError);
}

bool CLinnowarApp::QueryMonitorString(const char* command, char* buffer, int size) {
    if (!connection_)
        return false;
    const std::string text = Text(command);
    const std::string query = kQueryPrefix + text;
    const int code = dispatcher_.QueryText(connection_, query.c_str(), buffer, size);
    TraceCommand(text);
    // The buffer may hold no terminator when nothing was copied into it.
    const std::string_view reply = buffer && size > 0
                                       ? std::string_view(buffer, ::strnlen(buffer, static_cast<std::size_t>(size)))
                                       : std::string_view();
    DebugTrace("Return Data : " + std::string(reply) + "\n");
    if (code == 0)
        return true;
    // The whole query is compared, prefix and case included. A quiet query still returns false, so
    // the caller learns of the failure.
    for (std::string_view quiet : kQuietQueries) {
        if (query == quiet)
            return false;
    }
    ShowErrorInformation(ui::LoadResString(kIdsCommandError), code);
    return false;
}

void CLinnowarApp::RunConnectionSettingDlg(void* parent) const {
    if (!QApplication::instance())
        return;
    QWidget* owner = static_cast<QWidget*>(parent ? parent : owner_);
    // owner is captured by value and the dialog lives wholly inside the call. Its result is
    // ignored, and connection_ is not touched when the settings change.
    ui::CallOnGuiThread([owner] {
        CConnectionSettingDlg dialog(owner);
        dialog.DoModal();
    });
}

void CLinnowarApp::SetOpenOption(const unsigned char* option, const int* baudRate) {
    // Null pointers count as 0, so two of them give 0x04000000; option 2 with 115200 gives
    // 0x07000002.
    flags_ = static_cast<std::uint32_t>(option ? *option : 0) | BaudRateCode(baudRate ? *baudRate : 0) << 24;
}

bool CLinnowarApp::Succeeded(int code, int textId) const {
    if (code == 0)
        return true;
    ShowErrorInformation(ui::LoadResString(textId), code);
    return false;
}

void CLinnowarApp::ShowErrorInformation(const std::string& text, int code) const {
    std::string message;
    // Reason texts must have consecutive ids in the order of the codes: the code two above
    // kFirstReasonCode loads kIdsFirstReason + 2. Codes outside the range add no reason line.
    if (code >= kFirstReasonCode && code <= kLastReasonCode)
        message = ui::LoadResString(kIdsFirstReason + code - kFirstReasonCode) + "\n";
    message += text;
    platform::ShowMessage({.caption = ui::LoadResString(kIdsErrorInformation),
                           .text = message,
                           .icon = platform::MessageIcon::Warning,
                           .buttons = platform::MessageButtons::Ok,
                           .owner = owner_});
}
