/*
 * Switches one monitor to an input position, by one of two ways chosen from the model name. Each
 * command passes through Query or Send, which first put its text into commandText, so that after a
 * failure the caller finds the command that failed there. The first result other than 0 ends the
 * sequence, apart from the repeated read for an ERR answer.
 */
#include "Stellwarden/layout/WallInputMode.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "platform/clock.h"

namespace {

// The monitor's answer ERR, and how often and how far apart the television type's input is read while it
// gives it.
constexpr int kErrResult = 9;
constexpr int kInputReadTries = 5;
constexpr std::uint32_t kInputReadWaitMs = 1000;

int Query(std::string* commandText, ZLV_HANDLE handle, const char* command, int* value) {
    *commandText = command;
    return QueryNumber(handle, command, value);
}

int Send(std::string* commandText, ZLV_HANDLE handle, const std::string& command) {
    *commandText = command;
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_SET, command, nullptr);
    return DispatchMonitorCommand(handle, &record, 0);
}

// The wanted value comes from the table of the fixed model name "PELMAR", whatever the monitor's
// full name is.
int SwitchBoardInput(std::string* commandText, ZLV_HANDLE handle, int position) {
    const int wanted = CModelCode("PELMAR", 0).InputIndexToInpsValue(position, nullptr);
    int current = 0;
    int result = Query(commandText, handle, "IAVD????", &current);
    // The read above was the first try, so at most four more follow, with four seconds of waiting
    // in all. An ERR that persists is returned and nothing is switched.
    for (int tries = 1; result == kErrResult && tries < kInputReadTries; ++tries) {
        platform::Sleep(kInputReadWaitMs);
        result = Query(commandText, handle, "IAVD????", &current);
    }
    if (result == 0 && current != wanted) {
        result = Send(commandText, handle, FormatInt("IAVD%04d", wanted));
    }
    return result;
}

} // namespace

int SetWallInputModeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value) {
    const int position = *static_cast<const int*>(value);
    if (IsPelmarModelName(modelName)) {
        return SwitchBoardInput(commandText, handle, position);
    }
    int window = 0;
    int result = Query(commandText, handle, "MWIN????", &window);
    if (result != 0) {
        return result;
    }
    // MWIN0000 is sent just when the monitor reports a window mode other than 0.
    if (window != 0 && (result = Send(commandText, handle, "MWIN0000")) != 0) {
        return result;
    }
    const CModelCode model(modelName, optionFlags);
    std::string terminal;
    std::string slot;
    model.GetInputSelectCommands(position, &terminal, &slot);
    if (!slot.empty() && model.IsCommandSupported(slot.c_str(), nullptr) &&
        (result = Send(commandText, handle, slot)) != 0) {
        return result;
    }
    // A terminal the model does not have is left alone: the monitor would refuse the command.
    if (!terminal.empty() && model.IsCommandSupported(terminal.c_str(), nullptr) &&
        (result = Send(commandText, handle, terminal)) != 0) {
        return result;
    }
    int inps = model.InputIndexToInpsValue(position, nullptr);
    // When the model's own table gives 0, the table for an empty model name is asked. If that
    // gives 0 too, no INPS command goes out and the result is still 0.
    if (inps == 0) {
        inps = CModelCode("", 0).InputIndexToInpsValue(position, nullptr);
    }
    if (inps != 0) {
        result = Send(commandText, handle, FormatInt("INPS%04d", inps));
    }
    return result;
}
