/*
 * Holds the in-memory side of a calibration record: defaults, emptying, copying, filling from
 * monitor replies and targets, and the final verdict. A table is given its size first, with
 * SetPointCount or SetGammaRange, and its entries are filled afterwards; a new size drops the old
 * entries and makes pointers from GetPoints or GetGammaTable invalid. Judge only turns the three
 * result flags into texts, so it has to run after the flags are set and before the record is
 * written with results.
 */
#include "Stellwarden/calibration/engine/CCalibrationData.h"

#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "platform/number_text.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <new>
#include <stdexcept>

namespace {

constexpr int kIdsOk = 7273; // "OK"
constexpr int kIdsNg = 7274; // "NG"
// The comment of each verdict, indexed by brightness * 4 + white * 2 + gamma (1 = out of range).
constexpr int kJudgeComments[8] = {7126, 7331, 7330, 7328, 7329, 7327, 7326, 7325};

constexpr char kDefaultModelName[] = "QVR-";
constexpr char kDefaultSerial[] = "0";
constexpr double kDefaultBrightnessBlack = 50.0;

// A table of n zeroed entries, or none; false (and none) when memory ran out, which the operator is told.
template <typename Entry> bool ResizeTable(std::vector<Entry>& table, int n) {
    // The old storage is released before the new is requested, so the two never exist together. It
    // also means that the former entries are lost even when the allocation fails.
    table.clear();
    table.shrink_to_fit();
    if (n <= 0) {
        return true;
    }
    try {
        table.resize(static_cast<std::size_t>(n));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    table.clear();
    table.shrink_to_fit();
    ui::MessageBox(nullptr, "Not enough Memory", "Information", ui::MB_OK | ui::MB_ICONERROR);
    return false;
}

} // namespace

void CCalibrationData::SetDefaults() {
    ModelName = kDefaultModelName;
    Serial = kDefaultSerial;
    Type = 0;
    DateText.clear();
    SaveTime = 0;
    UsageTime = 0;
    Bright = BCLM = BCLB = BRAD = VLMP = INPS = 0;
    Points.clear();
    GammaTable.clear();
    // The flags are not in the file and stay as they are.
    const int brightnessState = result.BrightnessState;
    const int whiteOut = result.WhiteOutOfRange;
    const int gammaOut = result.GammaOutOfRange;
    result.Clear();
    // This value makes FormatText leave out the results section until a real brightness has been
    // read or measured.
    result.BrightnessWhite = CCalibrationResult::kNotMeasured;
    result.BrightnessBlack = kDefaultBrightnessBlack;
    result.BrightnessState = brightnessState;
    result.WhiteOutOfRange = whiteOut;
    result.GammaOutOfRange = gammaOut;
    Result.clear();
    ResultComment.clear();
    TargetBrightnessType = TargetBrightness = TargetWhite = 0;
    TargetCIE_WX = TargetCIE_WY = 0;
    TargetColorTemp = TargetGammaType = TargetGamma = 0;
}

void CCalibrationData::Clear() {
    FilePath.clear();
    ModelName.clear();
    Serial.clear();
    DateText.clear();
    Type = UsageTime = Bright = BCLM = BCLB = BRAD = VLMP = 0;
    pAllowCancel = nullptr;
    Points.clear();
    Points.shrink_to_fit();
    GammaTable.clear();
    GammaTable.shrink_to_fit();
    result.Clear();
}

// The pointer belongs to the run that set it and is not carried over, not even when a record is
// copied onto itself.
void CCalibrationData::Copy(const CCalibrationData& other) {
    // Without this test Clear would empty the source before it is copied.
    if (this == &other) {
        pAllowCancel = nullptr;
        return;
    }
    Clear();
    *this = other;
    pAllowCancel = nullptr;
}

void CCalibrationData::SetMonitor(const std::string& model, const std::string& serial, int type) {
    ModelName = model;
    Serial = serial;
    Type = type;
}

bool CCalibrationData::SetPointCount(int n) {
    return ResizeTable(Points, n);
}

bool CCalibrationData::SetGammaRange(int n) {
    return ResizeTable(GammaTable, n);
}

int CCalibrationData::GetPoint(int index, ST_WB_POINT* out) const {
    if (out == nullptr || index < 0 || index >= GetPositionNum()) {
        return 0;
    }
    *out = Points[static_cast<std::size_t>(index)];
    return 1;
}

int CCalibrationData::SetPointValues(int channel, const std::string& reply) {
    // The channel number is the index into this list of members, so the order of the entries is
    // part of the interface.
    int ST_WB_POINT::*const fields[] = {&ST_WB_POINT::Position, &ST_WB_POINT::LevelR, &ST_WB_POINT::LevelG,
                                        &ST_WB_POINT::LevelB};
    if (channel < 0 || channel > 3) {
        return 0;
    }
    std::size_t pos = 0;
    // Field i of the reply goes to point i: "10,20,30" for channel 1 sets LevelR of the first
    // three points. Points beyond the end of the reply keep their values.
    for (std::size_t i = 0; pos < reply.size(); ++i) {
        // For "5,,7" the 5 is stored, pos moves to 2, finds the second comma there and stops, so
        // the 7 is not read.
        if (reply[pos] == ',') {
            return 1; // an empty field ends the list
        }
        const std::size_t comma = reply.find(',', pos);
        const std::size_t end = comma == std::string::npos ? reply.size() : comma;
        // The values stored before the surplus one stay in the points.
        if (i >= Points.size()) {
            return 0;
        }
        Points[i].*fields[channel] = platform::ParseLeadingInt(std::string_view(reply).substr(pos, end - pos));
        pos = comma == std::string::npos ? reply.size() : comma + 1;
    }
    return 1;
}

void CCalibrationData::SetBacklight(int bclm, int bclb, int brad, int vlmp) {
    BCLM = bclm;
    BCLB = bclb;
    BRAD = brad;
    VLMP = vlmp;
}

void CCalibrationData::SetTarget(const CCalibrationTarget& target) {
    TargetBrightnessType = target.Brightness;
    TargetBrightness = target.BrightnessVal;
    TargetWhite = target.White;
    TargetColorTemp = target.ColorTemp;
    TargetCIE_WX = target.CIEX;
    TargetCIE_WY = target.CIEY;
    TargetGamma = target.GAMMA;
    TargetGammaType = target.GAMMAType;
}

void CCalibrationData::StampTime() {
    SaveTime = CalibrationTimeNow();
}

// The flags count as 0 or 1 whatever non-zero value they hold, which keeps the index within 0 to
// 7. With white and gamma out of range the verdict is 0 * 4 + 1 * 2 + 1 = 3: the result is NG and
// the comment is string 7328.
void CCalibrationData::Judge() {
    const int brightness = result.BrightnessState != 0 ? 1 : 0;
    const int white = result.WhiteOutOfRange != 0 ? 1 : 0;
    const int gamma = result.GammaOutOfRange != 0 ? 1 : 0;
    const int verdict = brightness * 4 + white * 2 + gamma;
    Result = ui::LoadResString(verdict == 0 ? kIdsOk : kIdsNg);
    ResultComment = ui::LoadResString(kJudgeComments[verdict]);
}
