#include "Stellwarden/calibration/pages/AdjustmentPatternRun.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <vector>

namespace {

constexpr std::uint32_t kPatternShownMs = 1500;
// How long the program may take to close its window before it is ended.
constexpr std::uint32_t kCloseWaitMs = 1000;

// The close request makes the program close its window and end; one that has not ended within the close time is
// ended. It is reaped either way.
void CloseOrEnd(platform::Process& program) {
    if (program.RequestClose() && program.Wait(kCloseWaitMs) == platform::Process::WaitResult::Exited)
        return;
    program.Terminate();
}

} // namespace

std::string AdjustmentPatternProgramPath() {
    // Never looked for elsewhere: the program beside this one, whatever the current folder holds.
    return platform::ResolveProgramPath(platform::PathAppend(platform::GetProgramFolder(), "plinthor.exe"));
}

bool RunUnderAdjustmentPattern(const std::string& command, PanelDataArray* monitors, const bool* allowCancel,
                               const std::string& program) {
    platform::Process pattern;
    pattern.Start(program, {});
    // The pattern's time before and after the command are records of the command's batch: the second one is
    // reached only when the batch goes on after the command.
    std::vector<ST_MONITOR_COMMAND> records{CalibrationWaitRecord(kPatternShownMs), CalibrationSetRecord(command),
                                            CalibrationWaitRecord(kPatternShownMs)};
    const bool sent = RunCalibrationBatch(records, monitors, allowCancel);
    CloseAdjustmentPattern(pattern);
    return sent;
}

void CloseAdjustmentPattern(platform::Process& program) {
    if (program.Id() <= 0)
        return;
    // The program's time to close runs on a worker under the progress window, so that the windows answer
    // meanwhile; without a worker it is ended at once.
    if (!RunUnderProgressWindow([&program] { CloseOrEnd(program); }, kIdsCommunicating))
        program.Terminate();
}
