// The on-disk record of a calibration or measurement run on one monitor, kept beside its preset file: what the
// preparation and the backlight save read before they changed the monitor, whether the display's own patterns
// may be on, whether the run produced its result, and (in a file of its own) the calibration read before the
// run. It is written before the run changes anything and kept until the monitor has been restored, so that a run
// the program did not finish (a crash, a kill, a power loss) or whose restoration failed can still be undone.
// While a run is live, its process holds the record's lock. The files are looked for, written and removed in the
// calibration data folder reached by the rule of the program's own folders (platform::OwnFolder), never through a
// symbolic link planted in its place.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "platform/named_lock.h"

#include <string>

class CCalibrationData;

// What a record on disk says about its run.
struct ST_RUN_RECORD {
    bool measuring = false;
    bool result = false; // the run produced its result: its calibration stays in the monitor
    // The form of the calibration kept beside the record (CALIBTYPE 1 points, 2 user gamma); 0 when the record
    // names none.
    int calibType = 0;
    ST_PREPARE_STATE prepare;
    ST_BACKLIGHT_STATE backlight;
};

class CalibrationRunRecord : public RunJournal {
public:
    CalibrationRunRecord() = default;
    // Releases the lock of a live record; its files stay.
    ~CalibrationRunRecord() override;
    CalibrationRunRecord(const CalibrationRunRecord&) = delete;
    CalibrationRunRecord& operator=(const CalibrationRunRecord&) = delete;

    // The record's files of a monitor, in the calibration data folder.
    static std::string RecordPath(const PANEL_DATA& monitor);
    static std::string CalibrationPath(const PANEL_DATA& monitor);
    static bool Exists(const PANEL_DATA& monitor);
    // The name of the lock a live run holds on the monitor's record.
    static std::string LockName(const PANEL_DATA& monitor);

    // Starts the record of a run on the monitor: takes its lock, writes the calibration read before the run (when
    // given, in the form calibType of the monitor's model) and a record of nothing read yet, and becomes the
    // journal of the two states (the backlight state is cleared; the preparation clears its own). False, with
    // nothing written and the lock released, when the lock is held elsewhere or a file could not be written.
    bool Begin(const PANEL_DATA& monitor, bool measuring, const CCalibrationData* calibration, int calibType,
               ST_PREPARE_STATE* prepare, ST_BACKLIGHT_STATE* backlight);
    bool IsActive() const { return prepare_ != nullptr; }
    // Writes the two states as they stand now.
    bool Keep() override;
    // A Keep of this run failed (the change it came before was then not made).
    bool KeepFailed() const { return keepFailed_; }
    // The run produced its result: a restoration now leaves the new calibration and the picture reset, and the
    // calibration from before the run is no longer needed.
    bool MarkResult();
    // The run is over. With restored, the record and its calibration file go; otherwise they stay for another
    // try. The lock is released and the states no longer journal to it.
    void End(bool restored);

    // Reads a monitor's record: false when there is none or it cannot be read whole.
    static bool Read(const PANEL_DATA& monitor, ST_RUN_RECORD* record);
    // Removes the monitor's record and calibration file; true when both are gone.
    static bool Remove(const PANEL_DATA& monitor);

private:
    bool WriteRecord() const;

    std::string recordPath_;
    std::string calibrationPath_;
    bool measuring_ = false;
    bool result_ = false;
    int calibType_ = 0;
    bool keepFailed_ = false;
    ST_PREPARE_STATE* prepare_ = nullptr;
    ST_BACKLIGHT_STATE* backlight_ = nullptr;
    platform::NamedLock lock_;
};
