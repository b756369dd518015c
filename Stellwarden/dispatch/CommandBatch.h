// The batch command sender: runs command records on monitors on a worker thread under the progress window,
// opening each monitor's link through the dispatcher, leaving out what its model does not support, and asking
// the operator after a failure.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Runs the records on every monitor under the modal progress window captioned by string titleStringId. Cancel
// works unless allowCancel points to false. timeoutByte: reply time-out in seconds for the opens (0 = the link's
// own). useNewProtocolOpen: every link is opened in the NP form. False at once, without a window, when there is
// no monitor; true only when every record succeeded on every monitor. Call on the GUI thread.
bool RunCommandBatch(int recordCount, ST_MONITOR_COMMAND* records, PanelDataArray* monitors, int titleStringId,
                     int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen);
// The same, telling which records succeeded: (*done)[j] is true when record j succeeded on every monitor of the
// batch (a record that a monitor's model leaves out, and every record of a dummy monitor, counts as done; a
// record after an abort or on a skipped monitor does not).
bool RunCommandBatch(int recordCount, ST_MONITOR_COMMAND* records, PanelDataArray* monitors, int titleStringId,
                     int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen, std::vector<bool>* done);

// Runs work on a worker thread under the modal progress window captioned by string titleStringId, without Cancel,
// so that the window's thread answers while it runs and nothing else can be started meanwhile. False when no
// worker could be started (work did not run) or work threw. Call on the GUI thread.
bool RunUnderProgressWindow(const std::function<void()>& work, int titleStringId);

// RunCommandBatch with one CMD_SET record per text (cut to 255 characters). False at once when there is no
// command or no monitor.
bool RunCommandStrings(const std::vector<std::string>* commands, PanelDataArray* monitors, int titleStringId,
                       int timeoutByte, const bool* allowCancel, bool useNewProtocolOpen);

// Results of OpenMonitorConnection.
inline constexpr int kOpenDone = 0;
inline constexpr int kOpenSkipMonitor = 2;
inline constexpr int kOpenAbort = 3;

// Opens the monitor's link, asking the operator (CErrorMessageBox owned by owner) after each failed attempt:
// kOpenDone with *out set, kOpenSkipMonitor or kOpenAbort (also when the cancel flag is set).
int OpenMonitorConnection(ZLV_HANDLE* out, const PANEL_DATA* monitor, bool allowSkipMonitor, QWidget* owner,
                          std::atomic<int>* cancel, int timeoutByte, bool useNewProtocolOpen);
// One attempt of OpenMonitorConnection, asking no one: the handle, or nullptr. A caller that sees the cancel flag
// set afterwards closes a handle that did come back.
ZLV_HANDLE TryOpenMonitorConnection(const PANEL_DATA& monitor, std::atomic<int>* cancel, int timeoutByte,
                                    bool useNewProtocolOpen);
// The communication error box for a link of the monitor that could not be opened, owned by owner; lockTrouble
// (from LockFolderTrouble) names the lock folder when it stood in the way. The box's result (CErrorMessageBox).
// From any thread; a worker waits for the GUI thread's answer.
int AskAfterFailedOpen(QWidget* owner, const PANEL_DATA& monitor, bool allowSkipMonitor,
                       const std::string& lockTrouble);
// Why no link lock could be had, when it is the lock folder (a guard another process keeps, a folder that cannot
// be used) rather than another program on the link; empty otherwise. It may wait for the folder's guard: not on
// the GUI thread.
std::string LockFolderTrouble();

// The monitor's interface name: "LAN%d.%d.%d.%d:%d" of a LAN monitor, else "COM%d".
std::string MonitorInterfaceName(const PANEL_DATA& monitor);
// The open flags word: monitor ID (0 for a LAN monitor with a MAC address while CommunicateNP is on), the
// time-out byte in bits 16-23 and the serial speed code in bits 24-26.
std::uint32_t MonitorOpenFlags(const PANEL_DATA& monitor, int timeoutByte);

// Runs one record on an open link: the dispatcher's code, 0 when done. Types 4, 6, 7 and above 12 return 0
// without a call; no model check is made here.
int DispatchMonitorCommand(ZLV_HANDLE handle, ST_MONITOR_COMMAND* record, int monitorIndex);
// The same; *sentText (when given) receives the command as sent for CMD_SET_PER_MONITOR.
int DispatchMonitorCommand(ZLV_HANDLE handle, ST_MONITOR_COMMAND* record, int monitorIndex, std::string* sentText);

// The worker routine of a batch; posts WM_WORKER_NOTIFY to the job's progress window. 0 when every record
// succeeded on every monitor, 1 when anything failed, was skipped or was aborted.
int CommandBatchThreadProc(ST_COMMAND_JOB* job);
