#include "Stellwarden/calibration/engine/InstrumentMessages.h"

#include "outside/instruments/InstrumentReader.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <cstdio>

namespace {

constexpr int kIdsNotConnected = 7603; // "i1 is not connected."
constexpr int kIdsCode = 7655;         // "(CODE=%03d)"
constexpr int kNotConnectedCode = 9;
constexpr char kErrorCaption[] = "Error";

} // namespace

void ShowInstrumentNotConnected() {
    // A check that gave up because its caller stopped waiting for it has found nothing to tell.
    if (instruments::ReadingCancelRequested())
        return;
    ui::MessageRequest request;
    // The string table's text never reaches printf as a format.
    request.text =
        ui::FillFormat(ui::LoadResString(kIdsNotConnected) + ui::LoadResString(kIdsCode), {kNotConnectedCode});
    request.caption = kErrorCaption;
    request.type = ui::MB_OK | ui::MB_TOPMOST;
    ui::Prompt(request);
}

void PrintInstrumentError(const char* prefix, const std::string& text) {
    std::printf("%s %s\n", prefix, text.c_str());
    std::fflush(stdout);
}
