// CCalibrationResult: what a calibration or measurement measured on a monitor (white and black luminance,
// primaries and white chromaticity, colour temperature, gamma) and whether each aim was missed.
#pragma once

// Decimals a calibration file keeps of each measured value.
constexpr int kStoredDecimals = 6;
// value as a calibration file keeps it. A run's result holds its measurements so, and so shows the number its
// file shows later (an instrument's single-precision 0.65 would otherwise read 0.6 on the one and 0.7 on the other).
double AsStored(double value);

class CCalibrationResult {
public:
    // BrightnessWhite of a result that was never measured.
    static constexpr double kNotMeasured = 9999.0;

    CCalibrationResult() = default;

    // Zeroes every value and the three flags.
    void Clear() { *this = CCalibrationResult(); }
    // The twelve values and the three flags, in the order of the fields.
    void Set(double brightnessWhite, double brightnessBlack, double cieRX, double cieRY, double cieGX, double cieGY,
             double cieBX, double cieBY, double cieWX, double cieWY, int colorTemp, double gamma, int brightnessState,
             int whiteOutOfRange, int gammaOutOfRange);

    void SetBrightnessState(int state) { BrightnessState = state; }
    void SetWhiteOutOfRange() { WhiteOutOfRange = 1; }
    void SetGammaOutOfRange() { GammaOutOfRange = 1; }
    void ClearBrightnessState() { BrightnessState = 0; }
    void ClearWhiteOutOfRange() { WhiteOutOfRange = 0; }
    void ClearGammaOutOfRange() { GammaOutOfRange = 0; }
    int GetBrightnessState() const { return BrightnessState; }
    int GetWhiteOutOfRange() const { return WhiteOutOfRange; }
    int GetGammaOutOfRange() const { return GammaOutOfRange; }

    double BrightnessWhite = 0; // cd/m2; kNotMeasured = not measured
    double BrightnessBlack = 0; // cd/m2
    double CIE_RX = 0;
    double CIE_RY = 0;
    double CIE_GX = 0;
    double CIE_GY = 0;
    double CIE_BX = 0;
    double CIE_BY = 0;
    double CIE_WX = 0;
    double CIE_WY = 0;
    int ColorTemp = 0; // K
    double Gamma = 0;
    // Not stored in files.
    int BrightnessState = 0; // 0 = white luminance within 15 cd/m2 of the target
    int WhiteOutOfRange = 0; // 1 = white more than 0.003 off the target
    int GammaOutOfRange = 0; // 1 = gamma more than 0.1 off the target
};
