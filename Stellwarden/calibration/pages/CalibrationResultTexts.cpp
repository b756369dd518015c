/*
 * Builds the strings the tabs show for a result or for a run over several monitors, keeping no
 * state of its own. Number texts come from string-table templates filled from a list of doubles,
 * so the values must stand in the order of the template's placeholders. PrimariesUnknown yields
 * the flag that makes FormatResultTexts load the dash texts as they are, without filling in
 * numbers.
 */
#include "Stellwarden/calibration/pages/CalibrationResultTexts.h"

#include "Stellwarden/calibration/engine/CCalibrationResult.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "ui/strings.h"

namespace {

constexpr int kIdsWhite = 7111;        // "White  : %3.1f cd/m2"
constexpr int kIdsBlack = 7113;        // "Black  : %3.1f cd/m2"
constexpr int kIdsRed = 7114;          // "Red    : ( %.4f, %.4f )"
constexpr int kIdsGreen = 7115;        // "Green  : ( %.4f, %.4f )"
constexpr int kIdsBlue = 7116;         // "Blue   : ( %.4f, %.4f )"
constexpr int kIdsWhitePoint = 7117;   // "White  : ( %.4f, %.4f )"
constexpr int kIdsColorTemp = 7119;    // "%d K"
constexpr int kIdsGamma = 7153;        // "%.2f"
constexpr int kIdsRedUnknown = 7266;   // "Red     :( ---, --- )"
constexpr int kIdsGreenUnknown = 7267; // "Green   :( ---, --- )"
constexpr int kIdsBlueUnknown = 7268;  // "Blue    :( ---, --- )"

std::string Filled(int textId, std::initializer_list<double> values) {
    return FormatNumbers(ui::LoadResString(textId), values);
}

} // namespace

CalibrationResultTexts FormatResultTexts(const CCalibrationResult& result, bool primariesUnknown) {
    CalibrationResultTexts texts;
    texts.white = Filled(kIdsWhite, {result.BrightnessWhite});
    texts.black = Filled(kIdsBlack, {result.BrightnessBlack});
    if (primariesUnknown) {
        texts.red = ui::LoadResString(kIdsRedUnknown);
        texts.green = ui::LoadResString(kIdsGreenUnknown);
        texts.blue = ui::LoadResString(kIdsBlueUnknown);
    } else {
        texts.red = Filled(kIdsRed, {result.CIE_RX, result.CIE_RY});
        texts.green = Filled(kIdsGreen, {result.CIE_GX, result.CIE_GY});
        texts.blue = Filled(kIdsBlue, {result.CIE_BX, result.CIE_BY});
    }
    texts.whitePoint = Filled(kIdsWhitePoint, {result.CIE_WX, result.CIE_WY});
    // The braces form a list of doubles, where an integer variable would be a narrowing conversion
    // that does not compile; hence the explicit cast.
    texts.colorTemp = Filled(kIdsColorTemp, {static_cast<double>(result.ColorTemp)});
    texts.gamma = Filled(kIdsGamma, {result.Gamma});
    return texts;
}

bool PrimariesUnknown(bool patternInDisplay, const PANEL_DATA& monitor) {
    // With the PC's pattern the model does not matter, so no model code is built.
    if (!patternInDisplay)
        return false;
    const CModelCode model(monitor.modelName.CStr(), monitor.optionFlags);
    return !model.IsCommandSupported("PATC", nullptr);
}

std::string MultiRunSummary(bool quitAll, const std::string& logText, int headId, int tailId) {
    if (quitAll)
        return logText;
    // A log "A" gives the head, a line break, "A", an empty line and the tail.
    return ui::LoadResString(headId) + "\r\n" + logText + "\r\n\r\n" + ui::LoadResString(tailId);
}
