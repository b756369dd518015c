// Sending the video wall to its monitors: the wall records of each monitor, the checks that precede the
// monitors of an executed enlarge block, the clearing of monitors that left the wall, and the ID indication.
// Every batch runs under the progress window; the questions go through the prompt service, owned by owner.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/layout/WallRecords.h"

class QWidget;

// String ids of the wall batches' progress captions.
inline constexpr int kIdsSendingWall = 240;  // "Sending Video Wall setting"
inline constexpr int kIdsClearingWall = 241; // "Clearing Video Wall setting"
inline constexpr int kIdsCommunicating = 242;

// Results of PrecheckEnlargeMonitor.
inline constexpr int kPrecheckSend = 0;
inline constexpr int kPrecheckSkip = 1;
inline constexpr int kPrecheckStop = 2;

// Builds the monitor's seventeen wall records and sends them to it in one batch; true when all went out.
bool SendWallRecords(PANEL_DATA* monitor, const WALL_LAYOUT& layout);

// The clearing records to every monitor in one batch.
bool SendClearRecords(PanelDataArray* monitors, bool portrait);

// Whether the monitors of executed blocks may take their records: their input modes are read and compared, and
// the operator is asked where they differ or the models are mixed. False for no monitor at all.
bool CheckEnlargeInputs(PanelDataArray* monitors, QWidget* owner);

// Whether one monitor of an executed block takes its records now (kPrecheckSend), is left out (kPrecheckSkip),
// or the block monitors stop (kPrecheckStop): its power state and its PIP/PbyP state are read, and the operator
// is asked how to go on; next is the block monitor after it, or nullptr.
int PrecheckEnlargeMonitor(PANEL_DATA* monitor, PANEL_DATA* next, QWidget* owner);

// Send's run over the ticked monitors of the wall (dummies left out): the monitors of executed blocks after
// their checks, then the others. Monitors no longer on the wall are added to clearList (when given). False when
// the run ended early: a check failed, the operator stopped, or a monitor's batch failed.
bool SendWallMonitors(const PanelDataArray& ticked, const WALL_LAYOUT& layout, QWidget* owner,
                      PanelDataArray* clearList);

// The ID indication ("ON" when on) to every monitor that is not a dummy, one batch each; stops at the first
// failed batch. False when a batch failed.
bool SendIdIndication(const PanelDataArray& monitors, bool on);

// "EPSH%04d" (horizontal) or "EPSV%04d" of value to the monitor; false when it was not sent.
bool SendPositionShift(PANEL_DATA* monitor, bool horizontal, int value);
