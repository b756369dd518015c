/*
 * Finds serial ports by trying to open COM1 to COM256 in turn, since only NotFound proves absence.
 */
#include "link/Caskeline/ProbeComPorts.h"

#include <string>

#include "platform/serial_port.h"

std::vector<int> ProbeComPorts() {
    std::vector<int> ports;
    for (int n = 1; n <= 256; ++n) {
        platform::SerialPort port;
        if (port.Open("COM" + std::to_string(n)) != platform::SerialOpenResult::NotFound)
            ports.push_back(n);
    }
    return ports;
}
