/*
 * Drives the ColorMunki through its library: the constructor probes the connection, Open sets
 * emission mode with CIE xyY output and calibrates, and Measure triggers readings until one is
 * usable. The object owns the library wrapper and checks it for null before each use.
 */
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"

#include "Stellwarden/calibration/engine/CCalibrationColormunkiAlarm.h"
#include "Stellwarden/calibration/engine/InstrumentMessages.h"
#include "outside/instruments/InstrumentBackends.h"

using instruments::ColormunkiSdk;

CCalibratorColormunkiXrite::CCalibratorColormunkiXrite()
    : CCalibratorColormunkiXrite(instruments::MakeColormunkiSdk()) {}

// Availability is decided once here; Open checks the connection again but leaves this flag alone.
CCalibratorColormunkiXrite::CCalibratorColormunkiXrite(std::unique_ptr<ColormunkiSdk> sdk) : sdk_(std::move(sdk)) {
    available = sdk_ && sdk_->CheckConnection() == 0;
}

CCalibratorColormunkiXrite::~CCalibratorColormunkiXrite() {
    if (sdk_)
        sdk_->SetOption("Reset", "All");
}

bool CCalibratorColormunkiXrite::Open() {
    if (!sdk_ || sdk_->CheckConnection() != 0) {
        ShowInstrumentNotConnected();
        opened = false;
        return false;
    }
    // A refused first option leaves the earlier state as it was.
    if (sdk_->SetOption("MeasurementMode", "SingleEmission") != 0)
        return false;
    sdk_->SetOption("Colorimetric.Illumination", "Emission");
    sdk_->SetOption("ColorSpaceDescription.Type", "CIExyY");
    sdk_->SetOption("MeasurementMode", "SingleEmission");
    sdk_->SetOption("Colorimetric.Illumination", "Emission");
    sdk_->SetOption("ColorSpaceDescription.Type", "CIExyY");
    // Calibration runs after the options are set, and its result alone decides the opened flag
    // from here on.
    opened = sdk_->Calibrate() == 0;
    return opened;
}

// On failure all three outputs are zero, so a rejected reading never reaches the caller.
int CCalibratorColormunkiXrite::Measure(double* x, double* y, double* Y) {
    if (!sdk_) {
        *x = *y = *Y = 0;
        return kMeasureFailed;
    }
    // Readings while the disk is in place and the trigger works; a negative component is read again, a bounded
    // number of times.
    for (int attempt = 0; attempt < kMaxMeasureAttempts; ++attempt) {
        if (sdk_->GetDeviceState() != ColormunkiSdk::kReadyForEmission || sdk_->TriggerMeasurement() != 0)
            break;
        float xyY[3] = {0, 0, 0};
        sdk_->GetMeasurement(xyY, 0);
        *x = xyY[0];
        *y = xyY[1];
        *Y = xyY[2];
        // A reading with Y = -0.02 is dropped and triggered again; after ten such readings the
        // loop ends and the call fails.
        if (*x >= 0 && *y >= 0 && *Y >= 0)
            return kMeasureOk;
    }
    PrintInstrumentError("MUNKIError", sdk_->GetOption("LastError"));
    *x = 0;
    *y = 0;
    *Y = 0;
    int result = kMeasureFailed;
    // The state is asked again to tell the causes apart: a device not ready shows the alarm and
    // gives -99, while a failed trigger or ten negative readings on a ready device give -1.
    if (sdk_->GetDeviceState() != ColormunkiSdk::kReadyForEmission) {
        CCalibrationColormunkiAlarm::ShowModal();
        result = kMeasureDiskMisplaced;
    }
    return result;
}
