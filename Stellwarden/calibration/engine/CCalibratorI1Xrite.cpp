/*
 * Drives the i1 Display through an owned library object. Construction only probes the connection.
 * Open probes it again, sets the options and calibrates, and Measure then triggers readings until
 * one is usable. Measure takes the three returned floats as x, y and Y, so it depends on the
 * CIExyY option that Open sets.
 */
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"

#include "Stellwarden/calibration/engine/InstrumentMessages.h"
#include "outside/instruments/InstrumentBackends.h"

CCalibratorI1Xrite::CCalibratorI1Xrite() : CCalibratorI1Xrite(instruments::MakeI1Sdk()) {}

CCalibratorI1Xrite::CCalibratorI1Xrite(std::unique_ptr<instruments::I1Sdk> sdk) : sdk_(std::move(sdk)) {
    // The null test comes first, so a missing library leaves available false without a call.
    available = sdk_ && sdk_->CheckConnection() == 0;
}

bool CCalibratorI1Xrite::Open() {
    if (!sdk_ || sdk_->CheckConnection() != 0) {
        ShowInstrumentNotConnected();
        opened = false;
        return false;
    }
    sdk_->SetOption("MeasurementMode", "SingleEmission");
    sdk_->SetOption("Colorimetric.Illumination", "Emission");
    sdk_->SetOption("ColorSpaceDescription.Type", "CIExyY");
    SetMeasurementOptions();
    // The instrument is usable whatever its calibration reported.
    opened = true;
    return true;
}

void CCalibratorI1Xrite::SetMeasurementOptions() {
    sdk_->SetOption("DeviceType", "EyeOneDisplay");
    sdk_->SetOption("ScreenType", "LCD");
    sdk_->SetOption("MeasurementMode", "SingleEmission");
    sdk_->SetOption("Colorimetric.Illumination", "Emission");
    sdk_->SetOption("ColorSpaceDescription.Type", "CIExyY");
    sdk_->Calibrate();
}

int CCalibratorI1Xrite::Measure(double* x, double* y, double* Y) {
    if (sdk_) {
        // A reading with a negative component is taken again, a bounded number of times.
        for (int attempt = 0; attempt < kMaxMeasureAttempts; ++attempt) {
            // A failed trigger ends the loop at once; only negative readings use up the attempts.
            if (sdk_->TriggerMeasurement() != 0)
                break;
            float xyY[3] = {0, 0, 0};
            sdk_->GetMeasurement(xyY, 0);
            *x = xyY[0];
            *y = xyY[1];
            *Y = xyY[2];
            // Zero is accepted, so a black screen passes, while (0.31, 0.33, -0.1) is measured
            // again.
            if (*x >= 0 && *y >= 0 && *Y >= 0)
                return kMeasureOk;
        }
        PrintInstrumentError("I1Error", sdk_->GetOption("LastError"));
    }
    *x = 0;
    *y = 0;
    *Y = 0;
    return kMeasureFailed;
}
