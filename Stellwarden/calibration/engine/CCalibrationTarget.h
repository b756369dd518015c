// CCalibrationTarget: what a calibration aims at (white luminance, white point, gamma) and its .ctg file.
#pragma once

#include <optional>
#include <string>

class CCalibrationTarget {
public:
    static constexpr const char* kSection = "TargetSection";

    // Read results: 0 = every key present, else the number of the first key found missing.
    static constexpr int kReadOk = 0;
    static constexpr int kMissingBrightness = 1;
    static constexpr int kMissingBrightnessVal = 2;
    static constexpr int kMissingWhite = 3;
    static constexpr int kMissingColorTemp = 4;
    static constexpr int kMissingCIEX = 5;
    static constexpr int kMissingCIEY = 6;
    static constexpr int kMissingGAMMA = 7;
    static constexpr int kMissingGAMMAType = 8;

    // "80" + 10 cd/m2 per BrightnessVal step, by value.
    std::string GetBrightnessText() const;
    // "1.0" ... "2.8", nullptr for a GAMMA index outside 0-18.
    const char* GetGammaText() const;

    // Writes the nine keys to the file at the target's path; false when the file could not be written (the old
    // file then stays as it was).
    bool Write();
    // Takes path as the target's path, then writes.
    bool SaveAs(const std::string& path);
    int Read();
    // Takes path as the target's path, then reads.
    int Load(const std::string& path);
    // Takes path as the target's path and reads every key the file holds, leaving the fields of missing keys as
    // they are. Returns the missing keys, bit n - 1 for the key of read result n.
    unsigned LoadPresentKeys(const std::string& path);

    const std::string& Path() const { return path; }

    std::string Name;
    int Brightness = 0;    // 0 = "Max value", 1 = "Set target value[cd/m2]"
    int BrightnessVal = 0; // luminance step: 80 + 10 x BrightnessVal cd/m2
    int White = 0;         // 0 = colour temperature preset, 1 = CIE value
    int ColorTemp = 0;     // preset index 0-18
    double CIEX = 0;       // white target, CIE 1931 x
    double CIEY = 0;       // white target, CIE 1931 y
    int GAMMA = 0;         // gamma = 1.0 + 0.1 x GAMMA
    int GAMMAType = 0;     // 0 = "Set gamma value", 1 = "Standard value"

private:
    std::optional<int> ReadIntKey(const char* key) const;
    std::optional<double> ReadDecimalKey(const char* key) const;

    std::string path;
};
