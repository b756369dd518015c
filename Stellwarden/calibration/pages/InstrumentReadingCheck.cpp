/*
 * Compares a run's chromaticities and white with fixed limits and returns only a verdict; the
 * error box is a separate call.
 */
#include "Stellwarden/calibration/pages/InstrumentReadingCheck.h"

#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

namespace {

// The regions are open: a value on a bound fails.
bool PrimariesPlausible(const CCalibrationResult& r) {
    // Red x and green y have no upper limit, blue no lower one: red (0.64, 0.33), green (0.30,
    // 0.60), blue (0.15, 0.06) passes.
    return r.CIE_RX > 0.4 && r.CIE_RY > 0.2 && r.CIE_RY < 0.5 && r.CIE_GX > 0.1 && r.CIE_GX < 0.4 && r.CIE_GY > 0.5 &&
           r.CIE_BX < 0.3 && r.CIE_BY < 0.15;
}

} // namespace

bool CheckInstrumentReading(bool patternInDisplay, const CCalibrationData* data, const PanelDataArray* monitors) {
    if (data == nullptr)
        return false;
    const CCalibrationResult& result = data->GetResult();
    // With the PC pattern the || stops early, so monitors is not used.
    const bool primariesMeasured = !patternInDisplay || FirstMonitorModel(monitors).IsCommandSupported("PATC", nullptr);
    if (primariesMeasured && !PrimariesPlausible(result))
        return false;
    // Where the primaries were not measured, the white alone decides.
    return result.BrightnessWhite > kLeastPlausibleWhite;
}

void ShowMeasurementError(QWidget* owner) {
    ui::Prompt({kIdsMeasurementError, {}, {}, ui::MB_OK, owner});
}
