/*
 * Sends a list of command records to a list of monitors while a progress window is up.
 * RunCommandBatch packs the request into a job, shows the window and then reads the worker's exit
 * code and success counts. CommandBatchThreadProc takes the monitors in order, opens a link to
 * each and hands it to a MonitorRun, which sends the records in order and closes the link.
 * Failures are put to the operator on the GUI thread, and the answer decides between retry, skip
 * and abort. The job is shared by both sides, so its counts are read only after the worker has
 * ended.
 */
#include "Stellwarden/dispatch/CommandBatch.h"

#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CErrorMessageBox.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/dispatch/WorkerThread.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"
#include "platform/named_lock.h"
#include "platform/socket.h"
#include "ui/gui_thread.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace {

// The time the caller waits for the worker thread after the progress window has closed.
constexpr int kWorkerEndWaitMs = 1000;
// How long a batch under the [Debug] switch pretends to work.
constexpr int kDebugBatchMs = 100;

bool IsLan(const PANEL_DATA& monitor) {
    return monitor.interfaceType == 1;
}

bool Cancelled(const std::atomic<int>* cancel) {
    return cancel && cancel->load() != 0;
}

// The dispatcher reads the flag as an int in place.
const int* CancelAddress(std::atomic<int>* cancel) {
    return reinterpret_cast<const int*>(cancel);
}

// The operator's answer to a failure, from the error box shown on the GUI thread and owned by owner.
int AskOperator(QWidget* owner, bool openFailure, int code, const PANEL_DATA& monitor, bool allowSkipMonitor,
                const std::string& commandText, const std::string& lockTrouble = {}) {
    // Capturing by reference works because the call hands back the box's answer, so the arguments
    // are still alive while the box is open.
    return ui::CallOnGuiThread([&] {
        CErrorMessageBox box(owner);
        box.SetErrorInfo(openFailure, code, &monitor, allowSkipMonitor, commandText.c_str(), lockTrouble);
        return box.DoModal();
    });
}

// Counts record j as done on one more monitor.
void CountSuccess(const ST_COMMAND_JOB& job, int j) {
    // The counters are absent when the caller did not ask for per-record results.
    if (job.recordSuccesses)
        ++job.recordSuccesses[j];
}

// The meaning of value depends on code: a monitor index, a record index, or the full count once
// that level is finished.
void Notify(const ST_COMMAND_JOB& job, int code, long value) {
    ui::PostWindowMessage(job.progressWindow, WM_WORKER_NOTIFY, static_cast<ui::WPARAM>(code),
                          static_cast<ui::LPARAM>(value));
}

// The commands whose failure leaves the monitor without asking.
bool FailsSilently(const std::string& text) {
    // The match is on the exact text RunRecord left behind. Such a failure still marks the batch
    // as failed and drops the monitor's remaining records, but the next monitor is served.
    return text == "PXCK????" || text == "SRID????" || text == "FACT0104";
}

// Done also covers a monitor that was skipped, which shows only in the failed flag; Abort ends the
// whole batch.
enum class MonitorOutcome { Done, Abort };

// The records of one monitor on its open link (closed on return). failed is set by any failure or skip.
class MonitorRun {
public:
    // Takes over the open handle. The monitor entry at index is dereferenced here, so it must not
    // be null; the thread procedure filters null entries out beforehand.
    MonitorRun(ST_COMMAND_JOB& job, int index, ZLV_HANDLE handle, bool allowSkipMonitor)
        : job_(job), index_(index), monitor_(*(*job.monitors)[static_cast<size_t>(index)]), handle_(handle),
          allowSkipMonitor_(allowSkipMonitor) {}
    ~MonitorRun() { Close(); }
    // A copy would close the same handle a second time.
    MonitorRun(const MonitorRun&) = delete;
    MonitorRun& operator=(const MonitorRun&) = delete;

    // The index j moves on only after a success or a skipped command, so a retry repeats the same
    // record on a new link. With three records where record 1 fails once and is retried, the order
    // is 0, 1, 1, 2; if it is skipped instead, the order is 0, 1, 2 and failed is set. Records
    // already done are not sent again after a reopen.
    MonitorOutcome Run(bool& failed) {
        for (int j = 0; j < job_.recordCount;) {
            Notify(job_, COMM_NOTIFY_COMMAND, j);
            ST_MONITOR_COMMAND& record = job_.records[j];
            std::string text;
            const int code = RunRecord(record, text);
            if (code == TPX_OK) {
                CountSuccess(job_, j);
                ++j;
                continue;
            }
            // The link is given up before the operator is asked, so it is not held while the box
            // waits. It must also be closed before the reopen below, which overwrites handle_ and
            // would lose the old link.
            Close();
            // A cancel comes back from RunRecord as an ordinary failure code, so it is tested
            // before the box would ask about it.
            if (Cancelled(job_.cancel))
                return MonitorOutcome::Abort;
            if (FailsSilently(text)) {
                failed = true;
                return MonitorOutcome::Done;
            }
            switch (AskOperator(job_.progressWindow, false, code, monitor_, allowSkipMonitor_, text)) {
            case CErrorMessageBox::kRetryCommand: // the same record again
                break;
            case CErrorMessageBox::kSkipCommand:
                failed = true;
                ++j;
                break;
            case CErrorMessageBox::kSkipMonitor:
                failed = true;
                return MonitorOutcome::Done;
            default:
                return MonitorOutcome::Abort;
            }
            // The same open form as the first open, so that NP and remote-key records can succeed again.
            const int reopened = OpenMonitorConnection(&handle_, &monitor_, allowSkipMonitor_, job_.progressWindow,
                                                       job_.cancel, job_.timeoutByte, job_.useNewProtocolOpen);
            if (reopened == kOpenAbort)
                return MonitorOutcome::Abort;
            if (reopened == kOpenSkipMonitor) {
                failed = true;
                return MonitorOutcome::Done;
            }
        }
        return MonitorOutcome::Done;
    }

private:
    // The record's code; text receives the command the error box names.
    int RunRecord(ST_MONITOR_COMMAND& record, std::string& text) {
        // The text is filled in before any return, because Run examines it after a failure.
        text = RecordCommandText(record);
        if (Cancelled(job_.cancel))
            return TPX_USER_CANCEL;
        // Callback records bypass the model rules and the dispatcher. The callback receives the
        // text by pointer, so what it writes there is what the silent-failure test and the error
        // box see. A record without a callback counts as done.
        if (record.type == CMD_CALLBACK) {
            if (!record.callback)
                return TPX_OK;
            return record.callback(&text, handle_, monitor_.modelName.CStr(), monitor_.optionFlags, record.value);
        }
        // The model rules may rewrite the command for this monitor alone: they work on a copy, so that the next
        // monitor of the batch starts again from the caller's text.
        ST_MONITOR_COMMAND forMonitor = record;
        const CModelCode model(monitor_.modelName.CStr(), monitor_.optionFlags);
        // A command the model does not support counts as a success, so a batch over mixed models
        // runs on without a question.
        if (!model.IsCommandSupported(text.c_str(), forMonitor.command))
            return TPX_OK;
        std::string sent;
        const int code = DispatchMonitorCommand(handle_, &forMonitor, index_, &sent);
        // The clock record's time is written back for the caller; a per-monitor record names what it sent.
        if (record.type == CMD_SET_CLOCK)
            std::memcpy(record.command, forMonitor.command, sizeof record.command);
        text = record.type == CMD_SET_PER_MONITOR && !sent.empty() ? sent : RecordCommandText(forMonitor);
        return code;
    }

    // Clearing the handle makes a second call harmless: Run closes after a failure, and the
    // destructor closes again on every way out.
    void Close() {
        if (handle_) {
            ZLV_CloseLink(handle_);
            handle_ = nullptr;
        }
    }

    ST_COMMAND_JOB& job_;
    int index_;
    const PANEL_DATA& monitor_;
    // Null from a failed record until a reopen succeeds, as OpenMonitorConnection clears it first.
    ZLV_HANDLE handle_;
    bool allowSkipMonitor_;
};

} // namespace

std::string MonitorInterfaceName(const PANEL_DATA& monitor) {
    if (IsLan(monitor))
        return "LAN" + platform::FormatIpv4(monitor.ipAddress) + ":" + std::to_string(monitor.dataPort);
    return "COM" + std::to_string(monitor.comPort);
}

// Packs the monitor id into bits 0-7, the time-out into bits 16-23 and a speed code into the bits
// from 24 up. Id 1, time-out 5 and 38400 baud give 1 | 0x50000 | 0x6000000 = 0x06050001. A rate
// not listed in the switch gets speed code 4.
std::uint32_t MonitorOpenFlags(const PANEL_DATA& monitor, int timeoutByte) {
    std::uint32_t id = static_cast<std::uint32_t>(monitor.monitorId) & 0xFFu;
    // A LAN monitor with a stored MAC address is opened with id 0 while CommunicateNP is on; its
    // own id is left out of the flags.
    if (IsLan(monitor) && !monitor.macAddress.Empty() && theAppSettings.CommunicateNP != 0)
        id = 0;
    std::uint32_t speed = 4;
    switch (monitor.baudRate) {
    case 19200:
        speed = 5;
        break;
    case 38400:
        speed = 6;
        break;
    case 115200:
        speed = 7;
        break;
    default:
        break;
    }
    return id | ((static_cast<std::uint32_t>(timeoutByte) & 0xFFu) << 16) | (speed << 24);
}

std::string LockFolderTrouble() {
    std::string trouble;
    platform::CheckLockFolder(&trouble);
    return trouble;
}

ZLV_HANDLE TryOpenMonitorConnection(const PANEL_DATA& monitor, std::atomic<int>* cancel, int timeoutByte,
                                    bool useNewProtocolOpen) {
    const bool lan = IsLan(monitor);
    const std::string name = MonitorInterfaceName(monitor);
    const char* user = lan ? monitor.userName.CStr() : nullptr;
    const char* password = lan ? monitor.password.CStr() : nullptr;
    // The NP form is used when the job demands it, or when CommunicateNP is off and the monitor
    // has a non-zero id. It receives the id unmasked and as a separate argument, while the other
    // form gets only the low eight bits inside the flags.
    const bool npOpen = useNewProtocolOpen || (theAppSettings.CommunicateNP == 0 && monitor.monitorId != 0);
    // The NP open takes its time-out in seconds.
    return npOpen ? ZLV_OpenLinkNP(name.c_str(), user, password, 1, monitor.monitorId, timeoutByte, 0,
                                   lan ? 0 : monitor.baudRate, 0, CancelAddress(cancel))
                  : ZLV_OpenLinkEx(name.c_str(), user, password, MonitorOpenFlags(monitor, timeoutByte),
                                   CancelAddress(cancel));
}

int AskAfterFailedOpen(QWidget* owner, const PANEL_DATA& monitor, bool allowSkipMonitor,
                       const std::string& lockTrouble) {
    return AskOperator(owner, true, TPX_CANNOT_OPEN, monitor, allowSkipMonitor, {}, lockTrouble);
}

// Repeats the open until it succeeds, the operator gives up or the batch is cancelled. *out is
// non-null only with kOpenDone, and the caller then owns the link. The monitor pointer must not be
// null.
int OpenMonitorConnection(ZLV_HANDLE* out, const PANEL_DATA* monitor, bool allowSkipMonitor, QWidget* owner,
                          std::atomic<int>* cancel, int timeoutByte, bool useNewProtocolOpen) {
    *out = nullptr;
    for (;;) {
        ZLV_HANDLE handle = TryOpenMonitorConnection(*monitor, cancel, timeoutByte, useNewProtocolOpen);
        // Cancel is checked before the handle, since it may be set while the open is under way; a
        // link that was opened all the same is closed here because the caller receives none.
        if (Cancelled(cancel)) {
            if (handle)
                ZLV_CloseLink(handle);
            return kOpenAbort;
        }
        if (handle) {
            *out = handle;
            return kOpenDone;
        }
        switch (AskAfterFailedOpen(owner, *monitor, allowSkipMonitor, LockFolderTrouble())) {
        case CErrorMessageBox::kRetryCommand:
            continue;
        // No command has been sent at this stage, so skipping the command and skipping the monitor
        // come to the same thing.
        case CErrorMessageBox::kSkipCommand:
        case CErrorMessageBox::kSkipMonitor:
            return kOpenSkipMonitor;
        default:
            return kOpenAbort;
        }
    }
}

// Returns 0 only when no failure was skipped or passed over silently and nothing was aborted;
// RunCommandBatch turns that into its own result. A record that succeeds on a retry leaves no
// trace in it.
int CommandBatchThreadProc(ST_COMMAND_JOB* job) {
    // Under this switch no link is opened, yet each record is counted once per monitor, so the
    // caller sees a complete success.
    if (theAppSettings.Debug != 0) {
        for (int j = 0; job->records && j < job->recordCount; ++j)
            for (size_t i = 0; job->monitors && i < job->monitors->size(); ++i)
                CountSuccess(*job, j);
        platform::Sleep(kDebugBatchMs);
        Notify(*job, COMM_NOTIFY_DONE, 0);
        return 0;
    }
    // Without records the loop below still opens and closes a link to each real monitor, so an
    // unreachable one is still reported.
    if (!job->records)
        job->recordCount = 0;
    const int monitorCount = job->monitors ? static_cast<int>(job->monitors->size()) : 0;
    // With a single monitor there is no next one to go on to, so the choice is not offered.
    const bool allowSkipMonitor = monitorCount > 1;
    bool failed = false;
    for (int i = 0; i < monitorCount; ++i) {
        Notify(*job, COMM_NOTIFY_MONITOR, i);
        const PANEL_DATA* monitor = (*job->monitors)[static_cast<size_t>(i)];
        // A monitor registered as a dummy stands for no device: nothing is sent to it.
        if (!monitor || IsDummyModelName(monitor->name.CStr())) {
            // These entries must be counted too, because a record is reported as done only when
            // its count equals the full number of monitors.
            for (int j = 0; j < job->recordCount; ++j)
                CountSuccess(*job, j);
            // The record count, one past the last index, marks this monitor's share as finished
            // although nothing was sent.
            Notify(*job, COMM_NOTIFY_COMMAND, job->recordCount);
            continue;
        }
        ZLV_HANDLE handle = nullptr;
        const int opened = OpenMonitorConnection(&handle, monitor, allowSkipMonitor, job->progressWindow, job->cancel,
                                                 job->timeoutByte, job->useNewProtocolOpen);
        if (opened == kOpenAbort) {
            Notify(*job, COMM_NOTIFY_ABORTED, 0);
            return 1;
        }
        if (opened == kOpenSkipMonitor) {
            failed = true;
            Notify(*job, COMM_NOTIFY_COMMAND, job->recordCount);
            continue;
        }
        MonitorOutcome outcome;
        {
            // The inner block ends the run's life here, so the link is closed before the progress
            // messages and before the next monitor is opened.
            MonitorRun run(*job, i, handle, allowSkipMonitor);
            outcome = run.Run(failed);
        }
        // Later monitors are not attempted, but the successes counted so far stay in the job.
        if (outcome == MonitorOutcome::Abort) {
            Notify(*job, COMM_NOTIFY_ABORTED, 0);
            return 1;
        }
        Notify(*job, COMM_NOTIFY_COMMAND, job->recordCount);
    }
    Notify(*job, COMM_NOTIFY_MONITOR, monitorCount);
    // This is posted even when something was skipped; only the exit code tells the difference.
    Notify(*job, COMM_NOTIFY_DONE, 0);
    return failed ? 1 : 0;
}

bool RunCommandBatch(int recordCount, ST_MONITOR_COMMAND* records, PanelDataArray* monitors, int titleStringId,
                     int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen) {
    return RunCommandBatch(recordCount, records, monitors, titleStringId, timeoutByte, allowCancel, useNewProtocolOpen,
                           nullptr);
}

// Fills done with one flag per record, true when that record succeeded on every monitor. The flags
// are reset before the early return, so a call without monitors still leaves a vector of the right
// size, all false. A negative count or missing records are treated as zero records.
bool RunCommandBatch(int recordCount, ST_MONITOR_COMMAND* records, PanelDataArray* monitors, int titleStringId,
                     int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen, std::vector<bool>* done) {
    const int count = records ? std::max(recordCount, 0) : 0;
    if (done)
        done->assign(static_cast<size_t>(count), false);
    if (!monitors || monitors->empty())
        return false;
    std::vector<int> successes(static_cast<size_t>(count), 0);
    ST_COMMAND_JOB job;
    job.recordCount = count;
    job.recordSuccesses = done ? successes.data() : nullptr;
    job.records = records;
    job.monitors = monitors;
    job.timeoutByte = timeoutByte;
    job.useNewProtocolOpen = useNewProtocolOpen;
    // A null allowCancel means that cancelling is allowed; only a pointer to false removes it.
    const int mode = allowCancel && !*allowCancel ? CCommunicateDlg::kModeBatchNoCancel : CCommunicateDlg::kModeBatch;
    CCommunicateDlg window(mode, &job, titleStringId, QApplication::activeWindow());
    window.DoModal();
    WorkerThread* worker = window.GetThreadHandle();
    // The counts are read only once the worker has ended.
    const bool ended = worker && worker->WaitFor(kWorkerEndWaitMs);
    if (done && ended) {
        const int monitorCount = static_cast<int>(monitors->size());
        // With three monitors a record needs a count of 3; one skipped on a single monitor stops
        // at 2 and stays false. Individual flags can therefore be true although the function
        // returns false.
        for (int j = 0; j < count; ++j)
            (*done)[static_cast<size_t>(j)] = successes[static_cast<size_t>(j)] == monitorCount;
    }
    return ended && worker->ExitCode() == 0;
}

bool RunUnderProgressWindow(const std::function<void()>& work, int titleStringId) {
    // The work itself has no result, so the routine reports 0 once it returns. True from this
    // function therefore says that the work ran to its end, not that it achieved anything.
    std::function<int()> routine = [&work] {
        work();
        return 0;
    };
    CCommunicateDlg window(CCommunicateDlg::kModeWork, &routine, titleStringId, QApplication::activeWindow());
    window.DoModal();
    WorkerThread* worker = window.GetThreadHandle();
    return worker && worker->WaitFor(kWorkerEndWaitMs) && worker->ExitCode() == 0;
}

// Turns each text into a plain set record and runs them as one batch. An empty or missing list of
// commands or monitors gives false without showing a window.
bool RunCommandStrings(const std::vector<std::string>* commands, PanelDataArray* monitors, int titleStringId,
                       int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen) {
    if (!commands || commands->empty() || !monitors || monitors->empty())
        return false;
    std::vector<ST_MONITOR_COMMAND> records(commands->size());
    for (size_t i = 0; i < commands->size(); ++i) {
        ST_MONITOR_COMMAND& record = records[i];
        // Zeroing the record first also supplies the terminator: at most one byte less than the
        // command buffer is copied, so the last byte stays 0. A longer text is cut to fit.
        std::memset(&record, 0, sizeof record);
        record.type = CMD_SET;
        const std::string& text = (*commands)[i];
        const size_t length = std::min(text.size(), sizeof record.command - 1);
        std::memcpy(record.command, text.data(), length);
    }
    return RunCommandBatch(static_cast<int>(records.size()), records.data(), monitors, titleStringId, timeoutByte,
                           allowCancel, useNewProtocolOpen);
}
