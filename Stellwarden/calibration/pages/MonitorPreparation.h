// The preparation of monitors before a calibration or measurement and their restoration afterwards: every value
// the preparation changes (power, input, enlarge, multi-window, screen motion, option slot, geometry, local
// dimming) is read first into the run's preparation record, and the restoration sends back exactly what was read.
// Every batch runs on the given monitors (one-monitor arrays), captioned "Communicating", without Cancel; the
// model is that of the first monitor.
#pragma once

#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/dispatch/MonitorCommand.h"

// Clears every saved value of state, lets keepEnlarge and inputFixed follow patternSource, and runs the steps;
// after a failure restores what was read (as after a run without a result) and returns false, with *restored
// (when given) telling whether that restoration went through. The state's journal is kept.
bool PrepareMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, bool* restored = nullptr);

// Steps 0-11 in order; false at the first failed batch or refusal, with what was read so far left in state.
bool RunPreparationSteps(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state);

// Step 2: reads the input, chooses the terminal switch for the pattern source and makes the input fit it. False
// when the input cannot be read, cannot carry the pattern, or a batch fails.
bool PrepareInput(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, const bool* allowCancel);

// Sends back every value of state that the preparation read and changed (steps 11 down to 0) in one batch; the
// option slot goes first in a batch of its own. After a run with its result the picture reset stays (and a
// family-7 model-6 calibration leaves the previous input reset and on the user gamma); after a run without one
// the picture values and the backlight mode read before the reset go back too, and so do the clock, phase and
// position of an analogue input. True when everything was sent, or
// there was nothing to send; the state is kept, so that a failed restoration can be tried again.
bool RestoreMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, RunOutcome outcome);

// Record callback (value = int*): sends the record's own "OPTS" setting only when the model has the command and
// the monitor answers "OPTS????", setting *value to 1 when it was sent. Always 0: a monitor without an option
// slot is passed over silently.
int SetOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                          void* value);
// Record callback (value = int*): *value = the monitor's "OPTS????" reply, -1 when the model lacks the command or
// the monitor refuses the query (it has no option slot). Always 0: no error box for a missing slot.
int ReadOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                           void* value);
