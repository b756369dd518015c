/*
 * Gives each test an application object over a temporary data folder, and writes and inspects
 * monitors' preset files. SetUp registers the application and TearDown withdraws it. The preset
 * helpers take a panel index and share PresetPath, so they agree on the file.
 */
#include "ModeTestSupport.h"

#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace modetest {

void ModeTest::SetUp() {
    PreparationTest::SetUp();
    settings.Folder = folder.File("data");
    settings.FolderRelative = 0;
    std::filesystem::create_directories(folder.File("program"));
    app = std::make_unique<CStellwardenApp>(settings, folder.File("program"));
    ASSERT_EQ(folder.File("data"), app->GetDataFolder());
    SetPanelTreeApp(app.get());
}

void ModeTest::TearDown() {
    // Withdrawn first, while app still owns a live object; the fixture destroys it later.
    SetPanelTreeApp(nullptr);
    PreparationTest::TearDown();
}

sim::Monitor& ModeTest::AddLanMonitor(const char* model) {
    sim::Monitor& monitor = AddMonitor(preptest::Transport::Lan, model);
    PANEL_DATA& panel = monitors[monitors.Array()->size() - 1];
    // The size already counts the new panel, so the one at index 0 gets "SN1".
    panel.serialNo = "SN" + std::to_string(monitors.Array()->size());
    return monitor;
}

std::string ModeTest::PresetPath(std::size_t index) {
    return CalibrationPresetPath(Panel(index));
}

void ModeTest::WritePreset(std::size_t index, const std::string& text) {
    const std::string path = PresetPath(index);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the file turns read-only.
    std::ofstream(path, std::ios::binary) << text;
    platform::SetReadOnly(path, true);
}

std::string ModeTest::ReadPreset(std::size_t index) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(PresetPath(index), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ModeTest::PresetIsReadOnly(std::size_t index) {
    return platform::IsReadOnly(PresetPath(index));
}

} // namespace modetest
