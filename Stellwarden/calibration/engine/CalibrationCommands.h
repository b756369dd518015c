// Command records and batches of the calibration reads and writes: every batch is captioned "Communicating",
// opens the monitor's link the ordinary way with the link's own reply time-out, and may be cancelled unless the
// record's allow-cancel flag says otherwise.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <cstdint>
#include <string>
#include <vector>

// String 242 "Communicating", the caption of every calibration batch.
inline constexpr int kIdsCommunicating = 242;

// A text reply buffer that holds any reply line the link delivers (at most 255 characters) and its terminator.
// A reply that fills it may have been cut by the link, and is not taken.
inline constexpr int kCalibrationReplySize = 256;

ST_MONITOR_COMMAND CalibrationSetRecord(const std::string& command);
ST_MONITOR_COMMAND CalibrationNumberRecord(const char* command, int* value);
// The buffer is emptied first.
ST_MONITOR_COMMAND CalibrationTextRecord(const char* command, char* buffer, int size);
// A record that waits milliseconds on the batch's worker before the records after it, sending nothing: a wait the
// runs prescribe before a command goes into that command's batch, so that the windows keep answering under the
// batch's modal progress window (the window's own thread never waits).
ST_MONITOR_COMMAND CalibrationWaitRecord(std::uint32_t milliseconds);

// Runs the records as one batch on the monitors; true when every record succeeded on every monitor.
bool RunCalibrationBatch(std::vector<ST_MONITOR_COMMAND>& records, PanelDataArray* monitors, const bool* allowCancel);
// One setting as a batch of its own.
bool RunCalibrationSetting(const std::string& command, PanelDataArray* monitors, const bool* allowCancel);

// True when the text in buffer (size bytes) reaches its last free character, so that it may have been cut.
bool ReplyFillsBuffer(const char* buffer, int size);

// A value formatted "%04d" keeps its four places only within 0-9999.
inline bool FitsFourDigits(int value) {
    return value >= 0 && value <= 9999;
}
