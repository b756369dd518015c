// CCalibrationSetting: the program-wide calibration settings of Calibration.ini beside the program: which model
// table to use, the pattern size, the instruments, logging and the execution mode of the calibration pages.
#pragma once

#include <string>
#include <vector>

class CCalibrationSetting {
public:
    // The most instrument entries read; a larger InstNum is cut to it, a negative one counts as none.
    static constexpr int kMaxInstrumentCount = 255;

    // Sets the paths from the program's folder and the data folder; reads nothing.
    CCalibrationSetting();

    // Reads Calibration.ini; missing keys take their defaults.
    void Load();

    const std::string& GetScriptFolder() const { return scriptFolder_; }
    // Loads again, then the model table's path: the program's folder joined with DISPLAYINI.
    std::string GetDisplayIniPath();
    // Loads again, then the name of instrument index (from 1); "No Available" for an index below 1, above
    // InstNum, or 256.
    std::string GetInstrumentName(int index);

    const std::string& GetIniPath() const { return iniPath_; }
    const std::string& GetProgramFolder() const { return programFolder_; }
    const std::string& GetCalibrationDataFolder() const { return calibrationDataFolder_; }
    int GetPatternHeight() const { return patHeight_; }
    int GetPatternWidth() const { return patWidth_; }
    int GetInstrumentCount() const { return instNum_; }
    int GetMakeLog() const { return makeLog_; }
    int GetCalibrationExecuteMode() const { return calibrationExecuteMode_; }

private:
    std::string ReadText(int sectionId, int keyId, int defaultId) const;

    std::string iniPath_;
    std::string programFolder_;
    std::string scriptFolder_;
    std::string displayIniPath_;
    std::string calibrationDataFolder_;
    int patHeight_ = 0;
    int patWidth_ = 0;
    int instNum_ = 0;
    std::vector<std::string> instrumentNames_;
    int makeLog_ = 0;
    int calibrationExecuteMode_ = 0;
};
