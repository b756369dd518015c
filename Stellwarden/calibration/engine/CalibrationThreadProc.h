// The calibration worker: one calibration or measurement of one monitor over an ST_CALIB_JOB.
#pragma once

struct ST_CALIB_JOB;
class CCalibrationEngine;

// Connects to the job's monitor, runs the model's script (calibration) and the final measurement, and posts
// PATTERN_NOTIFY_FINISHED once at the end. Returns 1 when the connection failed, the run was cancelled or the
// final measurement failed, else 0; the caller reads job->result.
unsigned CalibrationThreadProc(ST_CALIB_JOB* job);
// The same on the given engine.
unsigned CalibrationThreadProc(ST_CALIB_JOB* job, CCalibrationEngine& engine);
