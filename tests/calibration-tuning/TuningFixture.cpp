/*
 * Puts the simulated monitor off its target on purpose and wires the tuning steps into the engine,
 * so that a test has little more to do than load settings and run script lines. The constructor
 * and WriteAdjustIni share one file name, test.ini: the model's settings point at it and the
 * helper writes it. The log folder chosen here is where LogLines later finds the run's output.
 */
#include "tests/calibration-tuning/TuningFixture.h"

#include "platform/paths.h"

#include <filesystem>
#include <fstream>

namespace enginetest {

const char* const kPanelIniStep0 = "baseR-x=0.640\nbaseR-y=0.330\nbaseG-x=0.300\nbaseG-y=0.600\nbaseB-x=0.150\n"
                                   "baseB-y=0.060\nwp-x=0.3127\nwp-y=0.3290\n";

TuningFixture::TuningFixture(const std::string& model) : EngineFixture(model) {
    engine_.SetSteps(&steps_);
    model_.pointAdjIni = "test.ini";
    sim::DisplayParams params = monitor_.displayParams();
    params.white = {0.3000, 0.3200};
    params.panelGamma = 2.4;
    monitor_.setDisplayParams(params);
    // The preparation of a run puts the backlight under the engine's control.
    monitor_.set("BCLM", 1);
    monitor_.set("BCLB", 31);
    target_.Brightness = 1;
    // The value stands for ten times itself plus 80: (12 + 8) * 10 = 200. Tests use the same scale
    // with -8 for 0 and 52 for 600.
    target_.BrightnessVal = 12; // 200 cd/m2
    target_.White = 1;
    target_.CIEX = 0.3127;
    target_.CIEY = 0.3290;
    target_.GAMMA = 12; // 2.2
    target_.GAMMAType = 0;
    job_.executeMode = 0;
    job_.logMode = 1;
    engine_.Log().SetFolder(folder_ / "log");
    std::filesystem::create_directories(folder_ / "log");
}

void TuningFixture::WriteAdjustIni(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete when a
    // script reads it.
    std::ofstream(programFolder_ + "/CalibrationScript/test.ini", std::ios::binary) << text;
}

std::vector<std::string> TuningFixture::LogLines() {
    std::vector<std::string> lines;
    std::ifstream in(engine_.Log().FilePath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void TuningFixture::CopyInstalledScripts() {
    const std::string installed = platform::GetProgramFolder() + "/CalibrationScript";
    for (const auto& entry : std::filesystem::directory_iterator(installed))
        std::filesystem::copy_file(entry.path(),
                                   programFolder_ + "/CalibrationScript/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace enginetest
