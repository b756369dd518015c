// Shared pieces of the picture tests: monitors of a chosen model and option flags on their own loopback
// addresses, and the lines each one received in the NP form.
#pragma once

#include "tests/operation/OperationTestSupport.h"

#include <string>
#include <vector>

class PictureTest : public OperationPageTest {
protected:
    // LAN monitors [001], [002], ... of model with the option flags (bit 0: expansion board); a monitor whose
    // number is in unreachable is stored with a port where nothing listens.
    void AddPictureMonitors(int count, const char* modelName, int optionFlags,
                            const std::vector<int>& unreachable = {});
    // The received lines of the monitor that are NP requests, as "name=value".
    std::vector<std::string> NpReceived(int monitorIndex) const;
};
