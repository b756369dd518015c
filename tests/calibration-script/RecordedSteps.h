// Tuning, checking and final-measurement steps for the engine tests, built on the engine's own primitives:
//   wbchk,g,s,code      returns code (a check that failed with it)
//   lvchk,g,s,code      the same
//   tuna_ug             reads the instrument; 7 when the reading failed, else 0
//   presscancel         the operator presses Cancel at this point of the script
// The final measurement shows white, reads it with its colour temperature and returns the reading's code,
// unless finalCode is set; with cancelAfterFinal it presses Cancel once it has read.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CalibrationSteps.h"

#include <atomic>
#include <optional>
#include <vector>

namespace enginetest {

class RecordedSteps : public CalibrationSteps {
public:
    std::optional<int> Execute(CCalibrationEngine& engine, ST_CALIB_JOB* job, const ScriptLine& line) override {
        const std::string& keyword = line[0];
        if (keyword == "wbchk" || keyword == "lvchk")
            return line.size() > 3 ? ScriptInt(line[3]) : 0;
        if (keyword == "presscancel") {
            pressCancel->store(1);
            return 0;
        }
        if (keyword == "tuna_ug") {
            double x = 0;
            double y = 0;
            double Y = 0;
            const int read = engine.MeasureXyy(job, x, y, Y);
            return read == CCalibrationEngine::kCancelled ? read : (read == 0 ? 0 : 7);
        }
        return std::nullopt;
    }

    int Measure(CCalibrationEngine& engine, ST_CALIB_JOB* job, FinalMeasurement kind) override {
        kinds.push_back(kind);
        int code = engine.ColorPat(255, 255, 255, job);
        double x = 0;
        double y = 0;
        double Y = 0;
        double cct = 0;
        if (code == 0)
            code = engine.MeasureXyzCct(x, y, Y, cct);
        whiteY = Y;
        if (cancelAfterFinal)
            cancelAfterFinal->store(1);
        return finalCode ? *finalCode : code;
    }

    std::vector<FinalMeasurement> kinds;
    std::optional<int> finalCode;
    std::atomic<int>* cancelAfterFinal = nullptr;
    std::atomic<int>* pressCancel = nullptr;
    double whiteY = 0;
};

} // namespace enginetest
