/*
 * Stores and recalls per-monitor integers in an ini file, with the section choosing the setting
 * and a key built from the monitor number choosing the monitor. The path is asked for again on
 * each access, and nothing is cached here. ReadDcpValue returns what the profile read gives, while
 * ReadDcpSetting puts a range check on top of it for values that go back to a monitor.
 */
#include "Stellwarden/calibration/pages/DcpFile.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDcpFileName[] = "DCP.ini";
constexpr int kLargestSettingValue = 9999;
constexpr int kLargestContrast = 256;

// Compares the text of the section, so a caller may pass its own string instead of the kDcp
// constants.
int LargestValueOf(const char* section) {
    for (const char* contrast : {kDcpRed, kDcpGreen, kDcpBlue}) {
        if (std::strcmp(section, contrast) == 0)
            return kLargestContrast;
    }
    return kLargestSettingValue;
}

} // namespace

std::string DcpFilePath() {
    return platform::PathAppend(PanelTreeApp().GetDataFolder(), kDcpFileName);
}

std::string DcpMonitorKey(int number) {
    char key[32];
    std::snprintf(key, sizeof key, "Monitor%x", static_cast<unsigned>(number));
    return key;
}

int ReadDcpValue(const char* section, int number, int defaultValue) {
    return platform::ReadProfileInt(section, DcpMonitorKey(number), defaultValue, DcpFilePath());
}

int ReadDcpSetting(const char* section, int number) {
    const int value = ReadDcpValue(section, number, kDcpNothingSaved);
    // The limit depends on the section: 300 passes under INPS but is refused under CRTR, where 256
    // is the largest. A missing key reads as -1 and returns here without a log line.
    if (value == kDcpNothingSaved || (value >= 0 && value <= LargestValueOf(section)))
        return value;
    qWarning("%s: [%s] %s=%d is no setting value; it counts as not saved", DcpFilePath().c_str(), section,
             DcpMonitorKey(number).c_str(), value);
    return kDcpNothingSaved;
}

bool WriteDcpValue(const char* section, int number, int value) {
    return platform::WriteProfileString(section, DcpMonitorKey(number), std::to_string(value), DcpFilePath());
}

bool ListMonitorsSwitchedByAdjustColor(const PanelDataArray* monitors, PanelDataArray* unused1,
                                       PanelDataArray* switched, PanelDataArray* unused3) {
    for (PanelDataArray* out : {unused1, switched, unused3}) {
        if (out != nullptr)
            out->clear();
    }
    if (monitors == nullptr || monitors->empty())
        return false;
    for (PANEL_DATA* monitor : *monitors) {
        if (monitor == nullptr || monitor->kind != kPanelKindMonitor)
            continue;
        // The default 0 makes a monitor without an entry count as not switched, and so does a
        // stored value other than 1.
        if (switched != nullptr && ReadDcpValue(kDcpSwitched, monitor->number, 0) == 1)
            switched->push_back(monitor);
    }
    // True says only that there was input; switched may still be empty.
    return true;
}
