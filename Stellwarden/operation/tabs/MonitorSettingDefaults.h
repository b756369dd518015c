// The defaults of the settings records for a model and input, and marking the page blocks as read.
#pragma once

#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"

class CModelCode;

// What the defaults depend on, taken from the selection's model and input.
struct SettingDefaultsModel {
    int family = 0;
    int modelNumber = 0;
    bool family4OrLater = false;
    bool family5OrLater = false;
    bool family7OrLater = false;
    bool analogPcInput = false; // the input-list position is an analogue PC input
};

// The facts of model for the input-list position inputMode.
SettingDefaultsModel DefaultsModelOf(const CModelCode& model, int inputMode);

// The SCREEN block of the model and input kind, received flag 0.
void LoadScreenDefaults(const SettingDefaultsModel& model, ST_SCREEN_SETTING* screen);

// Fills both records with the defaults of the model; every received flag becomes 0. language is the program's
// Language setting, used for family 4 or later.
void LoadMonitorSettingDefaults(const SettingDefaultsModel& model, int language, ST_MONITOR_SETTING* settings,
                                ST_QXB_SETTING* boardSettings);

// Selects the model (name and option flags) in model, then loads the defaults for it and the input.
void ResetMonitorSettings(CModelCode* model, const char* modelName, int modelFlags, int inputMode, int language,
                          ST_MONITOR_SETTING* settings, ST_QXB_SETTING* boardSettings);

// Sets the received flags of the CONTROL, SCREEN, PICTURE, AUDIO, the three colour management, SETUP, OPTION and
// FUNCTION blocks to received; the brightness sensor and RC SIMULATION flags stay as they are.
void MarkAllReceived(ST_MONITOR_SETTING* settings, int received);
