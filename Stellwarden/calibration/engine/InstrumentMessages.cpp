#include "Stellwarden/calibration/engine/InstrumentMessages.h"

#include "ui/prompt.h"
#include "ui/strings.h"

#include <cstdio>

namespace {

constexpr int kIdsNotConnected = 7603; // "i1 is not connected."
constexpr int kIdsCode = 7655;         // "(CODE=%03d)"
constexpr int kNotConnectedCode = 9;
constexpr char kErrorCaption[] = "Error";

// The text with its one "%03d" filled; the string table's text never reaches printf as a format.
std::string FillCode(std::string text, int code) {
    const std::size_t at = text.find("%03d");
    if (at == std::string::npos)
        return text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", code);
    return text.replace(at, 4, digits);
}

} // namespace

void ShowInstrumentNotConnected() {
    ui::MessageRequest request;
    request.text = FillCode(ui::LoadResString(kIdsNotConnected) + ui::LoadResString(kIdsCode), kNotConnectedCode);
    request.caption = kErrorCaption;
    request.type = ui::MB_OK | ui::MB_TOPMOST;
    ui::Prompt(request);
}

void PrintInstrumentError(const char* prefix, const std::string& text) {
    std::printf("%s %s\n", prefix, text.c_str());
    std::fflush(stdout);
}
