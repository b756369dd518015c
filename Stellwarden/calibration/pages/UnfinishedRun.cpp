/*
 * Puts a monitor back from the record an earlier run left on disk, and starts the record of a new
 * run only once that has succeeded. The record's named lock is tried first, so a run still going
 * is left alone. The record is then read, the settings and the display pattern go back, and the
 * record is removed last, so a failure at any step leaves it for another try. The batch form does
 * this for each monitor and gathers the outcomes into a few message boxes.
 */
#include "Stellwarden/calibration/pages/UnfinishedRun.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/DisplayPatternState.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "platform/named_lock.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QtGlobal>
#include <sys/stat.h>

namespace {

// The list type holds non-const pointers, so the const is cast away merely to build a list of one.
std::string NameOf(const PANEL_DATA& monitor) {
    std::string name;
    return JoinMonitorNames(PanelDataArray{const_cast<PANEL_DATA*>(&monitor)}, &name);
}

// lstat looks at the name itself without following a link, so a link whose target is gone still
// counts as present and goes on to the load.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The calibration from before the run back into the monitor: true when there is none to write (a measurement, or
// a record whose calibration was lost) or it was written.
bool WriteBackCalibration(const PANEL_DATA& monitor, int calibType, PanelDataArray* one) {
    const std::string path = CalibrationRunRecord::CalibrationPath(monitor);
    // No calibration file counts as success, because a false here would keep the run record and
    // have the undo repeated at each later attempt. A file that is present but cannot be loaded
    // does return false.
    if (!FileExists(path)) {
        qWarning("The run record of %s holds no calibration from before the run", monitor.name.CStr());
        return true;
    }
    CCalibrationData calibration;
    if (calibration.Load(path) != 1) {
        qWarning("The calibration from before the run %s cannot be read", path.c_str());
        return false;
    }
    return WriteCalibrationRecord(calibType, &calibration, one);
}

// False when something did not go back. *patternOffUnrecorded is set when the display pattern ended but the preset
// file could not record it.
bool PutBack(PANEL_DATA* monitor, ST_RUN_RECORD& record, bool* patternOffUnrecorded) {
    // The restore functions work on lists of monitors, so this one is wrapped in a list of its
    // own.
    PanelDataArray one{monitor};
    const RunOutcome outcome = record.result ? RunOutcome::WithResult : RunOutcome::WithoutResult;
    bool back = false;
    if (record.result) {
        back = RestoreMonitors(record.measuring, &one, &record.prepare, outcome);
    } else {
        // The calibration write is handed over as a callback, so UndoRun decides whether and when
        // it happens. A measuring run passes an empty function instead, having no calibration to
        // write.
        const auto writeBack = [&] { return WriteBackCalibration(*monitor, record.calibType, &one); };
        back = UndoRun(record.measuring, record.measuring ? std::function<bool()>() : writeBack, &one,
                       &record.prepare, &record.backlight);
    }
    // A display pattern the operator had on ends with the run, as after a run that was not cut short. One that did
    // not end leaves the monitor not put back (the preset file keeps it on, with its input).
    switch (ResetDisplayPatternState(record.measuring, &one, monitor, &kPreparationNoCancel, outcome)) {
    case PatternReset::NotSent:
        return false;
    case PatternReset::NotRecorded:
        *patternOffUnrecorded = true;
        // The pattern itself did end, so the result still depends on the settings alone; the flag
        // carries the rest to the caller.
        break;
    case PatternReset::NotOn:
    case PatternReset::Ended:
        break;
    }
    return back;
}

} // namespace

UnfinishedRun RestoreUnfinishedRun(PANEL_DATA* monitor, bool* patternOffUnrecorded) {
    // Stands in for an omitted out-parameter, so the code below can write through the pointer
    // without testing it.
    bool unrecorded = false;
    if (patternOffUnrecorded == nullptr)
        patternOffUnrecorded = &unrecorded;
    *patternOffUnrecorded = false;
    if (monitor == nullptr || !CalibrationRunRecord::Exists(*monitor))
        return UnfinishedRun::None;
    // The record's lock tells a live run (of this or another program) from one that ended without putting back.
    platform::NamedLock lock(CalibrationRunRecord::LockName(*monitor), platform::NamedLock::Ownership::Handle);
    // The lock object lives until the function returns, so the lock covers reading, restoring and
    // removing the record. A lock that could not be created is reported like one that is held:
    // nothing is touched.
    if (!lock.IsValid() || !lock.TryAcquire())
        return UnfinishedRun::InUse;
    ST_RUN_RECORD record;
    // An unreadable record stops here before anything is sent, since PutBack would otherwise work
    // from default values.
    if (!CalibrationRunRecord::Read(*monitor, &record) || !PutBack(monitor, record, patternOffUnrecorded))
        return UnfinishedRun::NotRestored;
    // If the record cannot be deleted the monitor counts as not restored, even though its settings
    // went back, because the next call will find the record and restore again.
    return CalibrationRunRecord::Remove(*monitor) ? UnfinishedRun::Restored : UnfinishedRun::NotRestored;
}

bool RestoreUnfinishedRuns(const PanelDataArray& monitors, QWidget* owner, PanelDataArray* inUse,
                           PanelDataArray* patternOffUnrecorded) {
    PanelDataArray restored;
    PanelDataArray left;
    PanelDataArray unrecorded;
    bool anyInUse = false;
    for (PANEL_DATA* monitor : monitors) {
        if (monitor == nullptr || monitor->kind != kPanelKindMonitor)
            continue;
        bool patternUnrecorded = false;
        const UnfinishedRun outcome = RestoreUnfinishedRun(monitor, &patternUnrecorded);
        // Independent of the outcome below: a monitor can be listed as restored and also here,
        // since an unrecorded pattern end does not make PutBack fail.
        if (patternUnrecorded)
            (patternOffUnrecorded != nullptr ? *patternOffUnrecorded : unrecorded).push_back(monitor);
        switch (outcome) {
        case UnfinishedRun::Restored:
            restored.push_back(monitor);
            break;
        case UnfinishedRun::NotRestored:
            left.push_back(monitor);
            break;
        case UnfinishedRun::InUse:
            // Its own run puts it back.
            anyInUse = true;
            if (inUse != nullptr)
                inUse->push_back(monitor);
            break;
        case UnfinishedRun::None:
            break;
        }
    }
    // One box names all monitors of a list, so restoring five monitors shows one message and not
    // five.
    const auto tell = [owner](int textId, const PanelDataArray& named, unsigned icon) {
        std::string names;
        JoinMonitorNames(named, &names);
        ui::MessageRequest request;
        request.textId = textId;
        request.text = ui::FormatResString(textId, {names});
        request.type = ui::MB_OK | icon;
        request.owner = owner;
        ui::Prompt(request);
    };
    if (!restored.empty())
        tell(kIdsPutBack, restored, ui::MB_ICONINFORMATION);
    if (!left.empty())
        tell(kIdsStillPrepared, left, ui::MB_ICONWARNING);
    TellPatternOffNotRecorded(unrecorded, owner);
    // With one monitor restored and another in a live run, left is empty but anyInUse is set, so
    // the result is false.
    return left.empty() && !anyInUse;
}

std::string StillPreparedText(const PANEL_DATA& monitor) {
    return ui::FormatResString(kIdsStillPrepared, {NameOf(monitor)});
}

RunStart StartRunRecord(CalibrationRunRecord* record, PANEL_DATA* monitor, bool measuring,
                        const CCalibrationData* calibration, int calibType, ST_PREPARE_STATE* prepare,
                        ST_BACKLIGHT_STATE* backlight) {
    // Must come before Begin, which would otherwise record the leftover settings of the earlier
    // run as the monitor's own. No flag is passed, so an unrecorded pattern end is not reported
    // from here.
    switch (RestoreUnfinishedRun(monitor)) {
    case UnfinishedRun::InUse:
        return RunStart::InUse;
    case UnfinishedRun::NotRestored:
        return RunStart::NotRestored;
    case UnfinishedRun::None:
    case UnfinishedRun::Restored:
        break;
    }
    if (!record->Begin(*monitor, measuring, calibration, calibType, prepare, backlight))
        return RunStart::NotWritten;
    return RunStart::Started;
}

// Gives 0 for a started run, which RunStartText turns into an empty text without looking up a
// string.
int RunStartTextId(RunStart start) {
    switch (start) {
    case RunStart::Started:
        return 0;
    case RunStart::InUse:
        return kIdsRunInUse;
    case RunStart::NotRestored:
        return kIdsStillPrepared;
    case RunStart::NotWritten:
        return kIdsRecordNotWritten;
    }
    return 0;
}

std::string RunStartText(RunStart start, const PANEL_DATA& monitor) {
    const int id = RunStartTextId(start);
    return id == 0 ? std::string() : ui::FormatResString(id, {NameOf(monitor)});
}
