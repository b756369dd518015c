// One monitor value copied to another input in the NP form, and the two batch callbacks that read it with the
// ordinary query and write it with the per-input NP name ("CONT*9*" = 30).
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>

// One value to copy; the context of a CMD_CALLBACK record.
struct ST_COPY_COMMAND {
    int result = 0;      // the dispatcher's result of the last exchange for this value (0 = success)
    int value = 0;       // the value read from the monitor
    std::string command; // the query first, then the copy command
};

// The input number that stands for every input in a copy command.
inline constexpr int kCopyToAllInputs = 255;

// "CONT*9*,30" for one input, "CONT*ALL*,30" for kCopyToAllInputs.
std::string CopyCommandText(const char* command, int inputNumber, int value);

// Runs the context's query as a 4-byte CMD_GET_NUMBER into its value and keeps the result there; always 0, so that
// a refused value neither stops the batch nor raises its error box.
int QueryPictureValueCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* context);
// Runs the context's command text as a CMD_NEW_PROTOCOL record without keeping the reply; the result goes into the
// context; always 0.
int SendNewProtocolCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                            void* context);

// A CMD_CALLBACK record of callback with the context and parameter.
ST_MONITOR_COMMAND MakeCopyRecord(CommandCallback callback, ST_COPY_COMMAND* context, int param);
