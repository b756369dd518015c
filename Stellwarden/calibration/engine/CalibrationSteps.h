// The tuning, checking and final-measurement steps that a calibration script calls on top of the engine's own
// keywords (adjustment settings, white-point and luminance tuning, checks and the final measurements). They
// are installed into the engine; a keyword no installed step knows is "not defined" (line code 1).
#pragma once

#include "Stellwarden/calibration/engine/CalibrationScript.h"

#include <optional>

class CCalibrationEngine;
struct ST_CALIB_JOB;

// The final measurement a run ends with.
enum class FinalMeasurement {
    CalibratedPcPatterns,      // mes_DispRGBWK: after a calibration, patterns drawn by this PC
    CalibratedDisplayPatterns, // mes_internalpat_chk: after a calibration, patterns of the display
    PcPatterns,                // mes_dispRGBWK: a measurement, patterns drawn by this PC
    DisplayPatterns,           // mes_internalpat: a measurement, patterns of the display
};

class CalibrationSteps {
public:
    virtual ~CalibrationSteps() = default;
    // A calibration run begins: what the steps keep of a single run is dropped.
    virtual void BeginRun() {}
    // Executes line when its keyword is one of these steps; its line code, or nothing for another keyword.
    virtual std::optional<int> Execute(CCalibrationEngine& engine, ST_CALIB_JOB* job, const ScriptLine& line) = 0;
    // The final measurement of a run: 0 when it succeeded, -99 after an instrument alarm, another code otherwise.
    virtual int Measure(CCalibrationEngine& engine, ST_CALIB_JOB* job, FinalMeasurement kind) = 0;
};

// The keywords the installed steps serve: adjustment settings, start gains, tunings and checks.
bool IsStepKeyword(const std::string& keyword);
// The keywords of the tuning and checking steps: the lines "if" may forgive.
bool IsCheckOrTuningKeyword(const std::string& keyword);
