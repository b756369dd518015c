/*
 * Keeps one process-wide list of colorimeter kinds behind a mutex and hands out copies of it. An
 * empty list means the built-in kinds, which are built afresh for each request, so a caller's copy
 * is unaffected by a later change.
 */
#include "Stellwarden/calibration/pages/CalibratorKinds.h"

#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "outside/instruments/InstrumentBackends.h"

#include <mutex>

namespace {

std::mutex& KindsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<CalibratorKind>& SetKinds() {
    static std::vector<CalibratorKind> kinds;
    return kinds;
}

} // namespace

std::vector<CalibratorKind> DefaultCalibratorKinds() {
    return {
        {"Spyder3", [] { return std::unique_ptr<CCalibrator>(new CCalibratorSpyder3); }},
        {"I1", [] { return std::unique_ptr<CCalibrator>(new CCalibratorI1Xrite); }},
        {"Colormunki", [] { return std::unique_ptr<CCalibrator>(new CCalibratorColormunkiXrite); }},
    };
}

std::vector<CalibratorKind> CurrentCalibratorKinds() {
    const std::lock_guard<std::mutex> lock(KindsMutex());
    return SetKinds().empty() ? DefaultCalibratorKinds() : SetKinds();
}

void SetCalibratorKinds(std::vector<CalibratorKind> kinds) {
    const std::lock_guard<std::mutex> lock(KindsMutex());
    SetKinds() = std::move(kinds);
}

// The lock is held only for the look at the list and is released before the tool is asked: that
// call can wait, and would otherwise hold up anyone reading or setting the kinds.
bool CalibratorToolAnswered() {
    {
        const std::lock_guard<std::mutex> lock(KindsMutex());
        if (!SetKinds().empty())
            return true;
    }
    return instruments::InstrumentToolAnswered();
}

void StopCalibratorQueries() {
    instruments::StopInstrumentQueries();
}
