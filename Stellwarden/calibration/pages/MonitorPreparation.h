// The preparation of monitors before a calibration or measurement and their restoration afterwards: every value
// the preparation changes (power, input, enlarge, multi-window, screen motion, option slot, geometry, local
// dimming) is read first into the run's preparation record, and the restoration sends back exactly what was read.
// Every batch runs on the given monitors (one-monitor arrays), captioned "Communicating", without Cancel; the
// model is that of the first monitor.
#pragma once

#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/dispatch/MonitorCommand.h"

// Clears every saved value of state, lets keepEnlarge and inputFixed follow patternSource, and runs the steps;
// after a failure restores what was read and returns false.
bool PrepareMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state);

// Steps 0-11 in order; false at the first failed batch or refusal, with what was read so far left in state.
bool RunPreparationSteps(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state);

// Step 2: reads the input, chooses the terminal switch for the pattern source and makes the input fit it. False
// when the input cannot be read, cannot carry the pattern, or a batch fails.
bool PrepareInput(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, const bool* allowCancel);

// Sends back every value of state that the preparation read and changed (steps 11 down to 0) in one batch; the
// option slot goes first in a batch of its own. True when everything was sent, or there was nothing to send.
bool RestoreMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state);

// Record callback (value = int*): sends the record's own "OPTS" setting only when the model has the command and
// the monitor answers "OPTS????", setting *value to 1 when it was sent. Always 0: a monitor without an option
// slot is passed over silently.
int SetOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                          void* value);
