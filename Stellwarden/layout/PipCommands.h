#pragma once
// The command texts and records of the PIP/PbyP page, as plain functions of its settings and the monitor's
// model: which terminals a main input needs switched, what Send carries, what a main or sub input change sends,
// and the record callbacks that set and read a monitor's PIP/PbyP windows on the batch worker.

#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/layout/ST_PIP_SETTING.h"

#include <string>
#include <vector>

class CModelCode;

// The terminal-select commands that go with a main input: each text empty when it is not needed.
struct PIP_TERMINAL_COMMANDS {
    std::string hdsl; // HDMI terminal
    std::string slds; // D-SUB slot (the newest models only)
    std::string bnsl; // BNC terminal (with the expansion board)
    std::string dvsl; // DVI terminal (with the expansion board)
};

// For a PC main input the terminals the input does not use go to their AV side, for an AV main input to their PC
// side, except the terminal the input itself is on.
PIP_TERMINAL_COMMANDS TerminalSelectCommands(const CModelCode& model, int mainPosition);

// The check boxes of the page's groups (multi mode) that Send honours.
struct PIP_SEND_ITEMS {
    bool inputMode = false;
    bool soundChange = false;
    bool autoOff = false;
    bool size = false;
    bool position = false;
    bool blend = false;
    bool mainWindowPosition = false;
    bool pbyp2Position = false;
};

// Which family-3 monitors are among the selected ones.
struct PIP_FAMILY3 {
    bool any = false;
    bool all = false;
};

// The Send records of the groups ticked in items (every group with all), written to out unless it is null; the
// count. The input record is a callback record (SendPipCallback) with context as its value.
int BuildPipSendRecords(const ST_PIP_SETTING& setting, const PIP_SEND_ITEMS& items, bool all, PIP_FAMILY3 family3,
                        ST_MONITOR_COMMAND* out, ST_PIP_SETTING* context);

// What a change of the main input sends to one monitor of model (at most twelve records): the window off, the
// input and its terminals, the mode again, then the sub input, sound change and D-SUB variant are read into
// setting->subInput, setting->soundChange and *dsubVariant.
int BuildMainInputRecords(const CModelCode& model, ST_PIP_SETTING* setting, int* dsubVariant, ST_MONITOR_COMMAND* out);

// What a change of the sub input sends, judged by the page's model: the sub input's terminal and slot inside a
// window-off and window-on pair when it needs any, then always the sub input.
std::vector<std::string> SubInputCommands(const CModelCode& pageModel, const ST_PIP_SETTING& setting);

// The two records of a mode change: the terminal selection (callback SendPipInputSelectCallback with context)
// and "MWIN%04d" of mode.
int BuildPipModeRecords(int mode, ST_MONITOR_COMMAND* out, ST_PIP_SETTING* context);

// Record callbacks; value is the page's ST_PIP_SETTING. Each returns the first failure's code, 0 when done.
// Switches the terminals for the main input around a window off.
int SendPipInputSelectCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                               void* value);
// Sets the main input (and in a window mode the sub input) with their terminals and the mode.
int SendPipCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags, void* value);
// Reads the mode, inputs and the values of the mode into the settings, switching the terminals on the way.
int ReceivePipCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                       void* value);

// The INPS value of an input-list position on model, or on a model-less code when the model has none; 0 when
// neither has one.
int PipInpsValue(const CModelCode& model, int position);
// The input-list position of an INPS value and D-SUB variant on model, or on a model-less code; 0 when none.
int PipInputPosition(const CModelCode& model, int inpsValue, int dsubVariant);

// The size range of a model: 1-64 on the newest models, else 1-12.
int PipSizeMaximum(const CModelCode& model);

// The input positions every one of models offers as a PIP/PbyP main input with at least one sub input that all of
// them allow, in the first model's order; a model-less code's when models is empty.
std::vector<int> PipMainInputs(const std::vector<CModelCode>& models);
// The sub input positions every one of models allows beside the main position, in the first model's order.
std::vector<int> PipSubInputs(const std::vector<CModelCode>& models, int mainPosition);
