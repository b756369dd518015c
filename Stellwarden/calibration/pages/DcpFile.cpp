#include "Stellwarden/calibration/pages/DcpFile.h"

#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/shell/CStellwardenApp.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdio>

namespace {

constexpr char kDcpFileName[] = "DCP.ini";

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
        if (switched != nullptr && ReadDcpValue(kDcpSwitched, monitor->number, 0) == 1)
            switched->push_back(monitor);
    }
    return true;
}
