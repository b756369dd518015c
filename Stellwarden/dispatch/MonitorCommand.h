// The command records that pages hand to the batch sender, and the worker's order for one batch.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "outside/Zelvarin/Zelvarin.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

class QWidget;

// What the worker does with a record. 4, 6 and any value above 12 are done without a call.
enum COMMAND_TYPE : int {
    CMD_SET = 0,             // "command" setting with the text
    CMD_GET_NUMBER = 1,      // "command:" + text; the number into the int at value
    CMD_GET_NUMBER2 = 2,     // "command:" + text; two numbers into the two ints at value
    CMD_GET_STRING = 3,      // "command:" + text; the reply into the text buffer at value
    CMD_CALLBACK = 5,        // the record's callback instead of a dispatcher call
    CMD_SKIP = 7,            // left out by the page for this model: nothing sent, done
    CMD_SET_CLOCK = 8,       // "DATE%02d%02d%02d%02d%02d" of the PC's local time, written back and set
    CMD_SET_PER_MONITOR = 9, // the text is a format with one integer, filled from the int array at value
    CMD_GET_MULTILINE = 10,  // "mlcommand:" + text; the reply into the text buffer at value
    CMD_NEW_PROTOCOL = 11,   // "name,value" exchanged in the NP form; the reply into the text buffer at value
    CMD_REMOTE_KEY = 12,     // the remote-control key param
};

// The callback of a CMD_CALLBACK record, on the worker thread: commandText holds the record's command and may be
// replaced with the command that failed; modelName and optionFlags are the monitor's; value is the record's.
// 0 when done, otherwise a TPX_RESULT code. It may use the handle but must not close it.
using CommandCallback = int (*)(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                void* value);

// One command record. Plain memory owned by the page, with everything value points to, until the batch returns.
struct ST_MONITOR_COMMAND {
    int type;          // COMMAND_TYPE
    char command[256]; // zero-terminated: "POWR0001", "POWR????", a format (9) or "name,value" (11)
    void* value;       // reply target, per-monitor int array (9) or the callback's context (5)
    int valueSize;     // bytes of the text buffer at value (3, 10, 11)
    int param;         // remote-control key (12)
    CommandCallback callback;
};

// The record's fields in the page's order; 276 bytes on the 32-bit build.
static_assert(offsetof(ST_MONITOR_COMMAND, type) == 0 && offsetof(ST_MONITOR_COMMAND, command) == 4);
static_assert(sizeof(void*) != 4 ||
              (offsetof(ST_MONITOR_COMMAND, value) == 260 && offsetof(ST_MONITOR_COMMAND, valueSize) == 264 &&
               offsetof(ST_MONITOR_COMMAND, param) == 268 && offsetof(ST_MONITOR_COMMAND, callback) == 272 &&
               sizeof(ST_MONITOR_COMMAND) == 276));

// The record's command text, up to its terminator or the end of the field.
inline std::string RecordCommandText(const ST_MONITOR_COMMAND& record) {
    return std::string(record.command, strnlen(record.command, sizeof record.command));
}

// The worker's order for one batch, built by RunCommandBatch and RunCommandStrings.
struct ST_COMMAND_JOB {
    int recordCount = 0;
    ST_MONITOR_COMMAND* records = nullptr; // run in array order on every monitor
    PanelDataArray* monitors = nullptr;    // visited in array order
    QWidget* progressWindow = nullptr;     // set by CCommunicateDlg before the worker starts
    std::atomic<int>* cancel = nullptr;    // set by CCommunicateDlg to its cancel flag
    int timeoutByte = 0;                   // reply time-out in seconds for the opens; 0 = the link's own
    bool useNewProtocolOpen = false;       // open every monitor's link in the NP form
    int* recordSuccesses = nullptr;        // when given: per record, the monitors it succeeded on (counted up)
};

// The dispatcher reads the cancel flag as an int in place.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
