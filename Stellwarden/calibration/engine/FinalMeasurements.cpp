// The final measurements: red, green, blue, white, grey and black shown in turn (by this PC or by the display's own
// patterns), measured and stored in the record; after a calibration the white and grey are judged against the
// target.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationCancel.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "platform/clock.h"
#include "ui/strings.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kIdsExecuting = 355;   // "Executing measurement of %s"
constexpr int kIdsFailToSend = 7601; // "Fail to send command."
constexpr int kReplySize = 260;
constexpr std::uint32_t kPatternWaitMs = 100;
constexpr double kLuminanceSpan = 15;      // cd/m2 either side of the target
constexpr double kWhitePointSpan2 = 9e-6;  // 0.003 squared
constexpr double kWhitePointSlack = 1e-12; // so that exactly 0.003 off stays in range
constexpr double kGammaSpan = 0.1;

enum Colour { kRed, kGreen, kBlue, kWhite, kGrey, kBlack, kColours };

struct ColourPattern {
    int nameId;
    long pcColour;
    const char* command;    // the display's pattern
    const char* newCommand; // on family 7 model 9 or later, when it differs
};

constexpr std::array<ColourPattern, kColours> kPatterns = {{
    {356, PatternColor(255, 0, 0), "PATC150000", nullptr},
    {357, PatternColor(0, 255, 0), "PATC001500", nullptr},
    {358, PatternColor(0, 0, 255), "PATC000015", nullptr},
    {359, PatternColor(255, 255, 255), "PATW0015", "PATC151515"},
    {360, PatternColor(128, 128, 128), "PATW0007", "PATC070707"},
    {361, PatternColor(0, 0, 0), "PATW0000", "PATC000000"},
}};

// One entry: x, y, Y, colour temperature, gamma.
using Entry = std::array<double, 5>;

bool Send(const char* command, std::string* reply = nullptr) {
    std::array<char, kReplySize> buffer{};
    const bool sent = LINWA_GetStringExA(command, buffer.data(), kReplySize) == 1;
    buffer.back() = '\0';
    if (sent && reply)
        *reply = buffer.data();
    return sent;
}

} // namespace

int CTuningSteps::FinalMeasure(FinalMeasurement kind) {
    const bool calibration =
        kind == FinalMeasurement::CalibratedPcPatterns || kind == FinalMeasurement::CalibratedDisplayPatterns;
    const bool display =
        kind == FinalMeasurement::CalibratedDisplayPatterns || kind == FinalMeasurement::DisplayPatterns;
    const char* tag = kind == FinalMeasurement::CalibratedPcPatterns ? "[mes_DispRGBWK]"
                      : kind == FinalMeasurement::PcPatterns         ? "[mes_dispRGBWK]"
                                                                     : "[mes_internalpat]";
    engine_->Log().SetMode(job_->logMode);
    const std::string modelName = job_->pModelInfo ? job_->pModelInfo->GetModelName() : std::string();
    engine_->Log().SetModelName(modelName);
    const CModelCode code(modelName.c_str(), 0);
    const bool newPatterns = code.IsFamily7Model9OrLater();
    const bool factory = display && !code.IsFamily7Model6Or9Or15();
    CCalibrationResult* result = job_->pData ? &job_->pData->GetResult() : nullptr;
    const CCalibrationTarget* target = job_->pTarget;

    if (factory)
        Send("FACT0001");
    // Every way out of the display's patterns ends them, and leaves the factory mode it entered (best effort).
    auto endPatterns = [&] {
        if (!display)
            return;
        Send(newPatterns ? "PATC999999" : "WBED0000");
        if (factory)
            Send("FACT0104");
    };
    const int first = display && !code.IsCommandSupported("PATC", nullptr) ? kWhite : kRed;
    if (kind == FinalMeasurement::CalibratedPcPatterns && result) {
        result->ClearBrightnessState();
        result->ClearWhiteOutOfRange();
        result->ClearGammaOutOfRange();
    }
    const int progressStep = calibration ? 0 : (first == kRed ? 15 : 30);

    std::array<Entry, kColours> entries{};
    for (int colour = first; colour < kColours; ++colour) {
        if (display && CheckCalibrationCancel(job_, true) != 0) {
            PostPatternNotify(job_, PATTERN_NOTIFY_ABORTED);
            job_->result = 1;
            break;
        }
        const ColourPattern& pattern = kPatterns[static_cast<std::size_t>(colour)];
        PostPatternStatus(job_, ui::FormatResString(kIdsExecuting, {ui::LoadResString(pattern.nameId)}));
        if (display)
            Send(newPatterns && pattern.newCommand ? pattern.newCommand : pattern.command);
        else
            PostPatternNotify(job_, PATTERN_NOTIFY_COLOR, pattern.pcColour);
        platform::Sleep(kPatternWaitMs);
        engine_->ShowProgress(job_, calibration ? 90 : progressStep * (colour - first + 1));

        Entry& entry = entries[static_cast<std::size_t>(colour)];
        // Only white keeps its colour temperature.
        const int read = engine_->MeasureXyzCct(entry[0], entry[1], entry[2], entry[3], colour == kWhite);
        if (read == CCalibrationEngine::kCancelled) {
            // The reading gave way to Cancel. The display's patterns ask at the top of the loop (going on takes
            // this colour again); a run on the PC's patterns ends as one cancelled after its last check.
            if (display) {
                --colour;
                continue;
            }
            job_->result = 1;
            break;
        }
        entry[4] = -1;
        // The record keeps each value as its file will: one number, whichever shows it.
        for (std::size_t i = 0; i < 3; ++i)
            entry[i] = AsStored(entry[i]);
        // A grey or white without light has no gamma: the measurement fails as a failed reading would.
        const bool noGamma = colour == kGrey && !(entry[2] > 0 && entries[kWhite][2] > 0);
        if (read != 0 || noGamma) {
            endPatterns();
            return !calibration && read == -99 ? -99 : -1;
        }
        if (colour == kGrey)
            entry[4] = AsStored(std::log(entry[2] / entries[kWhite][2]) / std::log(128.0 / 255.0));
        engine_->Log().Printf("%s,color_data[color][0],%lf,color_data[color][1],%lf,color_data[color][2],%lf,"
                              "color_data[color][3],%lf,color_data[color][4],%lf",
                              tag, entry[0], entry[1], entry[2], entry[3], entry[4]);
        if (!result)
            continue;
        switch (colour) {
        case kRed:
            result->CIE_RX = entry[0];
            result->CIE_RY = entry[1];
            break;
        case kGreen:
            result->CIE_GX = entry[0];
            result->CIE_GY = entry[1];
            break;
        case kBlue:
            result->CIE_BX = entry[0];
            result->CIE_BY = entry[1];
            break;
        case kWhite:
            result->CIE_WX = entry[0];
            result->CIE_WY = entry[1];
            result->BrightnessWhite = entry[2];
            result->ColorTemp = static_cast<int>(entry[3]);
            if (calibration && target)
                JudgeWhite(*result, *target, entry[2], display ? 6 : 3, modelName);
            break;
        case kGrey:
            result->Gamma = entry[4];
            if (calibration && target && target->GAMMAType != 1 && target->GetGammaText() &&
                std::fabs(entry[4] - std::strtod(target->GetGammaText(), nullptr)) > kGammaSpan)
                result->SetGammaOutOfRange();
            break;
        case kBlack:
            result->BrightnessBlack = entry[2];
            break;
        default:
            break;
        }
    }
    endPatterns();
    if (!calibration)
        ReadBacklight(display ? 6 : 150);
    // Whatever the gamma target, a tone curve that is not the one the run measured misses it.
    else if (result && job_->result == 0 && !ToneCurveKept())
        result->SetGammaOutOfRange();
    return 0;
}

bool CTuningSteps::ReadBacklight(int failCode, std::string* reply) {
    std::string answer;
    if (!Send("BCLB????", &answer)) {
        CodeBox(kIdsFailToSend, failCode);
        return false;
    }
    // A failed query keeps the record's Bright; a reply is taken as the backlight value.
    if (job_->pData)
        job_->pData->SetBright(ScriptInt(answer));
    if (reply)
        *reply = answer;
    return true;
}

void CTuningSteps::JudgeWhite(CCalibrationResult& result, const CCalibrationTarget& target, double white, int failCode,
                              const std::string& modelName) {
    if (target.Brightness == 0) {
        result.SetBrightnessState(0);
    } else {
        const double aim = std::strtod(target.GetBrightnessText().c_str(), nullptr);
        if (std::fabs(white - aim) <= kLuminanceSpan) {
            result.SetBrightnessState(0);
        } else {
            result.SetBrightnessState(1);
            std::string reply;
            // Without an answer the backlight's limits are unknown: the state stays 1.
            if (ReadBacklight(failCode, &reply)) {
                if (white > aim && reply == "0")
                    result.SetBrightnessState(3);
                if (white < aim && (reply == "31" || (modelName == "QVR-3917" && reply == "100")))
                    result.SetBrightnessState(2);
            }
        }
    }
    const double dx = result.CIE_WX - target.CIEX;
    const double dy = result.CIE_WY - target.CIEY;
    if (dx * dx + dy * dy > kWhitePointSpan2 + kWhitePointSlack)
        result.SetWhiteOutOfRange();
}
