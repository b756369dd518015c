#include "Linnowar/CIniManaged.h"

#include "link/common/LinkSettings.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr char kConnectionSetting[] = "ConnectionSetting";
constexpr char kCommon[] = "Common";
constexpr char kLan[] = "LAN";
constexpr char kCom[] = "COM";
// Texts are read into a buffer of this many characters, the terminator included.
constexpr std::size_t kTextSize = 260;

// The timing keys of a section; fallback is the [Common] record whose values a missing [LAN] or [COM] key takes.
template <class Timing, class Visit>
void VisitTiming(const char* section, Timing& timing, const CIniManaged::Timing* fallback, Visit& visit) {
    visit(section, "Retry", timing.retry, fallback ? &fallback->retry : nullptr);
    visit(section, "Timeout", timing.timeout, fallback ? &fallback->timeout : nullptr);
    visit(section, "WaitTimeout", timing.waitTimeout, fallback ? &fallback->waitTimeout : nullptr);
    visit(section, "OpenTimeout", timing.openTimeout, fallback ? &fallback->openTimeout : nullptr);
}

// Every text key after UsePort in the file's order: visit(section, key, field, fallback or nullptr).
template <class Ini, class Visit> void VisitTextKeys(Ini& ini, Visit visit) {
    visit(kConnectionSetting, "PortName", ini.portName, nullptr);
    visit(kConnectionSetting, "IP_Addr", ini.ipAddress, nullptr);
    visit(kConnectionSetting, "Lan_Port", ini.lanPort, nullptr);
    for (int n = 1; n <= CIniManaged::kNumberedKeys; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const std::string suffix = "_" + std::to_string(n);
        visit(kConnectionSetting, "SpecialCmdAtStart" + suffix, ini.specialCmdAtStart[i], nullptr);
        visit(kConnectionSetting, "ReplyAtStart" + suffix, ini.replyAtStart[i], nullptr);
        visit(kConnectionSetting, "SpecialCmdAtEnd" + suffix, ini.specialCmdAtEnd[i], nullptr);
        visit(kConnectionSetting, "ReplyAtEnd" + suffix, ini.replyAtEnd[i], nullptr);
    }
    VisitTiming(kCommon, ini.common, nullptr, visit);
    VisitTiming(kLan, ini.lan, &ini.common, visit);
    visit(kLan, "FindTimeout", ini.findTimeout, nullptr);
    visit(kLan, "FindRetry", ini.findRetry, nullptr);
    visit(kLan, "Broadcast", ini.broadcast, nullptr);
    visit(kLan, "LoginTimeout", ini.loginTimeout, nullptr);
    visit(kLan, "LogoutTimeout", ini.logoutTimeout, nullptr);
    visit(kLan, "TLMode", ini.tlMode, nullptr);
    VisitTiming(kCom, ini.com, &ini.common, visit);
    visit(kCom, "BaudRate", ini.baudRate, nullptr);
}

} // namespace

CIniManaged::CIniManaged() : iniPath_(LinkIniPath()), folder_(iniPath_) {
    platform::RemoveFileName(folder_);
}

void CIniManaged::Load() {
    usePort = platform::ReadProfileInt(kConnectionSetting, "UsePort", usePort ? 1 : 0, iniPath_) != 0;
    // A missing [LAN] or [COM] timing key starts from [Common] as read (read before them), so that writing it
    // back never changes what the link libraries use.
    VisitTextKeys(
        *this, [this](const char* section, const std::string& key, std::string& field, const std::string* fallback) {
            field = platform::ReadProfileString(section, key, fallback ? *fallback : field, iniPath_, kTextSize);
        });
}

void CIniManaged::Save() const {
    // Write failures are not reported: the dialog has nothing to say about them.
    platform::WriteProfileString(kConnectionSetting, "UsePort", usePort ? "1" : "0", iniPath_);
    VisitTextKeys(*this, [this](const char* section, const std::string& key, const std::string& field,
                                const std::string*) { platform::WriteProfileString(section, key, field, iniPath_); });
}
