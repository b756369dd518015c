/*
 * Reads the Spyder3 as integer XYZ and converts it to xyY. Construction and Open both start the
 * library with the same work area, and the library calls count as successful only when they return
 * 1.
 */
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"

#include "outside/instruments/InstrumentBackends.h"

CCalibratorSpyder3::CCalibratorSpyder3() : CCalibratorSpyder3(instruments::MakeSpyder3Sdk()) {}

CCalibratorSpyder3::CCalibratorSpyder3(std::unique_ptr<instruments::Spyder3Sdk> sdk) : sdk_(std::move(sdk)) {
    // A library without its entries counts as missing.
    available = sdk_ && sdk_->IsLoaded() && sdk_->Startup(workArea_) == 1;
}

bool CCalibratorSpyder3::Open() {
    if (!sdk_ || !sdk_->IsLoaded()) {
        opened = false;
        return false;
    }
    // The constructor has already started the library, so it is shut down before the second start.
    sdk_->Shutdown();
    opened = sdk_->Startup(workArea_) == 1;
    return opened;
}

int CCalibratorSpyder3::Measure(double* x, double* y, double* Y) {
    int X = 0, Yi = 0, Z = 0;
    if (!sdk_ || !sdk_->IsLoaded() || sdk_->GetXYZ(measurementSetting_, &X, &Yi, &Z) != 1) {
        *x = *y = *Y = 0;
        return kMeasureSpyderFailed;
    }
    // Thousandths to units in real arithmetic; a reading without light has no chromaticity and fails.
    const double Xd = X / 1000.0;
    const double Yd = Yi / 1000.0;
    const double Zd = Z / 1000.0;
    // X 950, Yi 1000 and Z 1050 give a sum of 3.0, hence x 0.3167, y 0.3333 and Y 1.0.
    const double sum = Xd + Yd + Zd;
    if (!(sum > 0)) {
        *x = *y = *Y = 0;
        return kMeasureSpyderFailed;
    }
    *Y = Yd;
    *x = Xd / sum;
    *y = Yd / sum;
    return kMeasureOk;
}

bool CCalibratorSpyder3::SetLED(int mode, int period) {
    return sdk_ && sdk_->IsLoaded() && sdk_->SetLED(mode, period) == 1;
}
