// Simulated monitors with a data folder of the test's own, so that their preset files land in a temporary
// calibration data folder.
#pragma once

#include "Stellwarden/kit/CStellwardenApp.h"
#include "tests/calibration-prepare/PreparationTestSupport.h"
#include "tests/platform/test_support.h"

#include <memory>
#include <string>

namespace modetest {

class ModeTest : public preptest::PreparationTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A LAN monitor of model with the serial number "SN<n>" (n from 1).
    sim::Monitor& AddLanMonitor(const char* model);
    std::string PresetPath(std::size_t index = 0);
    // Writes text as the monitor's preset file and makes it read-only, as the program leaves it.
    void WritePreset(std::size_t index, const std::string& text);
    std::string ReadPreset(std::size_t index = 0);
    bool PresetIsReadOnly(std::size_t index = 0);

    platform::test::TempDir folder;
    ST_APP_SETTINGS settings;
    std::unique_ptr<CStellwardenApp> app;
};

} // namespace modetest
