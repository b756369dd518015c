/*
 * Picks the number of a new monitor and builds the name of a found one. The panel overload
 * collects the stored numbers and leaves the choice to the vector overload, which takes the number
 * after the highest and looks for a gap only when that exceeds the last number; 0 means none is
 * given.
 */
#include "Stellwarden/registry/MonitorNumbering.h"

#include "Linnowar/PANEL_DATA.h"
#include "platform/socket.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

int NextMonitorNumber(TOLVEX_HPANEL panel) {
    const int count = TOLVEX_GetPanelCount(panel);
    std::vector<int> numbers;
    // A negative count would turn into a huge size in the cast.
    numbers.reserve(static_cast<size_t>(std::max(count, 0)));
    TOLVEX_PANEL_DATA record;
    for (int index = 0; index < count; ++index) {
        if (TOLVEX_GetPanelData(panel, index, &record)) {
            numbers.push_back(record.number);
        }
    }
    // A record the store could not hand out still takes a place.
    return count >= kLastMonitorNumber ? 0 : NextMonitorNumber(numbers);
}

int NextMonitorNumber(const std::vector<int>& numbers) {
    if (numbers.size() >= static_cast<size_t>(kLastMonitorNumber)) {
        return 0;
    }
    std::vector<bool> used(kLastMonitorNumber + 1, false);
    std::uint64_t highest = 0;
    for (const int value : numbers) {
        // Widened before the + 1, so that the highest unsigned value cannot wrap round to 0.
        const std::uint64_t number = static_cast<std::uint32_t>(value);
        // A stored -1 counts as 4294967295, so {1, 2, -1} has no number after its highest and the
        // gap search returns 3.
        highest = std::max(highest, number);
        if (number >= 1 && number <= kLastMonitorNumber) {
            used[number] = true;
        }
    }
    if (highest + 1 <= kLastMonitorNumber) {
        return static_cast<int>(highest + 1);
    }
    for (int number = 1; number <= kLastMonitorNumber; ++number) {
        if (!used[number]) {
            return number;
        }
    }
    return 0;
}

std::string MonitorNumberTag(int number) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%03d]", number);
    return tag;
}

std::string FoundMonitorName(int number, const PANEL_DATA& monitor) {
    std::string name =
        MonitorNumberTag(number) + (monitor.interfaceType == 1 ? " " + platform::FormatIpv4(monitor.ipAddress)
                                                               : " COM" + std::to_string(monitor.comPort));
    // ID 0 adds nothing; number 7 on COM port 3 with ID 2 gives "[007] COM3 ID2".
    if (monitor.monitorId != 0) {
        name += " ID" + std::to_string(monitor.monitorId);
    }
    return name;
}
