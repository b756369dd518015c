/*
 * Fills a calibration result in one call and rounds measurements to the precision their file
 * keeps. Set copies its arguments unchanged, so rounding through AsStored is left to the caller.
 */
#include "Stellwarden/calibration/engine/CCalibrationResult.h"

#include "platform/number_text.h"

// Rounds by a round trip through text: a single-precision 0.65 arrives as about 0.64999998,
// becomes "0.650000" and is parsed back as 0.65.
double AsStored(double value) {
    return platform::ParseLeadingDouble(platform::FormatFixed(value, kStoredDecimals));
}

void CCalibrationResult::Set(double brightnessWhite, double brightnessBlack, double cieRX, double cieRY, double cieGX,
                             double cieGY, double cieBX, double cieBY, double cieWX, double cieWY, int colorTemp,
                             double gamma, int brightnessState, int whiteOutOfRange, int gammaOutOfRange) {
    BrightnessWhite = brightnessWhite;
    BrightnessBlack = brightnessBlack;
    CIE_RX = cieRX;
    CIE_RY = cieRY;
    CIE_GX = cieGX;
    CIE_GY = cieGY;
    CIE_BX = cieBX;
    CIE_BY = cieBY;
    CIE_WX = cieWX;
    CIE_WY = cieWY;
    ColorTemp = colorTemp;
    Gamma = gamma;
    BrightnessState = brightnessState;
    WhiteOutOfRange = whiteOutOfRange;
    GammaOutOfRange = gammaOutOfRange;
}
