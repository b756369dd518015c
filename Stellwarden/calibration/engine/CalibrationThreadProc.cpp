/*
 * Carries one job from connecting to the monitor to disconnecting. CalibrationThreadProc connects,
 * then hands the job to CalibratePass or MeasurePass, which leave their outcome in job->result and
 * the return value in exitCode. A pass that fails posts the finished notice itself and returns
 * false; the caller posts it only after a pass that returns true, so a run gives one such notice.
 * The device queries rely on the connection made at the start.
 */
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/CalibrationSteps.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "outside/instruments/InstrumentReader.h"
#include "ui/prompt.h"

#include <array>

namespace {

constexpr int kIdsSensorDefect = 7650; // "Sensor respondency defect"
constexpr int kReplySize = 260;
constexpr int kProgressBeforeFinal = 90;
constexpr int kInstrumentAlarm = -99;

void SetLed(int mode, int period) {
    if (g_pCalibrator)
        g_pCalibrator->SetLED(mode, period);
}

// On failure reply keeps its old content.
bool Query(const char* command, std::string& reply) {
    std::array<char, kReplySize> buffer{};
    if (LINWA_GetStringExA(command, buffer.data(), kReplySize) != 1)
        return false;
    // Ends the text inside the buffer even when the reply fills it.
    buffer.back() = '\0';
    reply = buffer.data();
    return true;
}

// Leaves the white-balance adjustment entry; true when every command went through, so the points can be read.
bool EndWhiteBalanceEntry() {
    std::string reply;
    if (!Query("WBST0000", reply) || !Query("WBLE????", reply))
        return false;
    // WBLE0000 is sent only if the query before it answered "1"; the first command that fails
    // skips the rest.
    if (reply == "1" && !Query("WBLE0000", reply))
        return false;
    return Query("WBED0000", reply);
}

void ReadPoints(ST_CALIB_JOB* job, bool readable) {
    if (!job->pData)
        return;
    // The count is set even when the points cannot be read, and is 0 without model information.
    job->pData->SetPointCount(job->pModelInfo ? job->pModelInfo->GetCalibPointNum() : 0);
    if (!readable)
        return;
    static constexpr std::array<const char*, 4> kQueries = {"WBLP????", "WBRP????", "WBGP????", "WBBP????"};
    for (int channel = 0; channel < 4; ++channel) {
        std::string reply;
        // The position in kQueries is the channel number, so the order matters. A failed query
        // skips its own channel only.
        if (Query(kQueries[static_cast<std::size_t>(channel)], reply))
            job->pData->SetPointValues(channel, reply);
    }
}

int FinalMeasurementOf(CCalibrationEngine& engine, ST_CALIB_JOB* job, FinalMeasurement kind) {
    CalibrationSteps* steps = engine.Steps();
    // Without installed steps the measurement counts as failed; as -1 is not the alarm code,
    // MeasurePass then shows its message.
    return steps ? steps->Measure(engine, job, kind) : -1;
}

// The pass of a calibration: true when it succeeded; else false after its notice, with the worker's return value.
bool CalibratePass(ST_CALIB_JOB* job, CCalibrationEngine& engine, unsigned& exitCode) {
    // Done before the script runs, but its outcome is needed only afterwards, when ReadPoints
    // fetches the points of a successful run.
    const bool pointsReadable = EndWhiteBalanceEntry();
    const int code = engine.RunCalibration(job);
    job->result = code;
    if (code != 0) {
        std::string ignored;
        Query("WBED0000", ignored);
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        // A failed script still gives 0 here; its code is found only in job->result.
        exitCode = 0;
        return false;
    }
    ReadPoints(job, pointsReadable);
    engine.ShowProgress(job, kProgressBeforeFinal);
    const int measured = FinalMeasurementOf(engine, job,
                                            job->patternSource == 0 ? FinalMeasurement::CalibratedPcPatterns
                                                                    : FinalMeasurement::CalibratedDisplayPatterns);
    // Both values are needed: CTuningSteps::FinalMeasure returns 0 after a cancel and marks it
    // only in job->result.
    if (measured == 0 && job->result == 0)
        return true;
    job->result = 1;
    PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
    exitCode = 1;
    return false;
}

// Unlike CalibratePass, this does not set job->result at the start, so a value other than 0 left
// from before fails the pass.
bool MeasurePass(ST_CALIB_JOB* job, CCalibrationEngine& engine, unsigned& exitCode) {
    const int measured = FinalMeasurementOf(
        engine, job, job->patternSource == 0 ? FinalMeasurement::PcPatterns : FinalMeasurement::DisplayPatterns);
    if (measured == 0 && job->result == 0)
        return true;
    job->result = 1;
    PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
    // No message after an instrument alarm, nor after a cancel, where measured is 0.
    if (measured != 0 && measured != kInstrumentAlarm) {
        ui::MessageRequest box;
        box.textId = kIdsSensorDefect;
        ui::Prompt(box);
    }
    exitCode = 1;
    return false;
}

} // namespace

unsigned CalibrationThreadProc(ST_CALIB_JOB* job) {
    return CalibrationThreadProc(job, TheCalibrationEngine());
}

unsigned CalibrationThreadProc(ST_CALIB_JOB* job, CCalibrationEngine& engine) {
    // Returns before the LED is changed, and with no connection to close.
    if (!job->pMonitors || job->pMonitors->empty() || LINWA_Connect(job->pMonitors) != 1) {
        job->result = -1;
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        return 1;
    }
    SetLed(2, 0);
    unsigned exitCode = 0;
    // A cancel that came before the start skips both passes.
    if (job->pCancelRequest && job->pCancelRequest->load() != 0) {
        job->result = 1;
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        exitCode = 1;
    } else {
        // A reading that waits for the instrument gives way to Cancel at once.
        const instruments::ScopedReadingCancel readingCancel(job->pCancelRequest);
        // Mode 0 calibrates, any other value only measures.
        if (job->mode == 0 ? CalibratePass(job, engine, exitCode) : MeasurePass(job, engine, exitCode)) {
            // The pass ended with a good final measurement: the run is done, even when Cancel came after its
            // last check.
            PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        }
    }
    // Reached after success, failure and cancel alike, so a connection once made is closed and the
    // LED set again.
    LINWA_Dissconnect();
    SetLed(1, 1000);
    return exitCode;
}
