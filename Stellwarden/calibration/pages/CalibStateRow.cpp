/*
 * Loads the newest calibration, measurement and write records of one monitor, condenses them into
 * one row, and orders and prints such rows. BuildCalibStateRow is the only place here that loads
 * records; comparing and printing work from the finished row alone. The record saved last supplies
 * the values, while the two date columns each come from a pair of records. A row without any
 * record carries hasData 0 and the marker brightness 9999, which HasBrightness checks and
 * CalibStateColumnText turns into dashes.
 */
#include "Stellwarden/calibration/pages/CalibStateRow.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kManualGammaType = 4;
// Doubles as the exclusive upper limit in HasBrightness, so a loaded record with 9999 or more also
// counts as having no brightness.
constexpr double kNoBrightness = 9999;

std::string DataFilePath(int type, const std::string& model, const std::string& serial, int generation) {
    return GetCalibrationDataFolderPath() + "/" + CalibrationDataFileName(type, model, serial, generation);
}

// The record of a file, when it exists and reads to its end.
std::optional<CCalibrationData> LoadRecord(const std::string& path) {
    CCalibrationData record;
    // Any return other than 1 drops the record, so a half-read one never reaches a row.
    if (record.Load(path) != 1)
        return std::nullopt;
    return record;
}

// The first generation of the write history that is not a manual gamma file; none when a generation is missing,
// does not load, or all three are manual gamma files.
std::optional<CCalibrationData> LoadWriteRecord(const std::string& model, const std::string& serial) {
    // Loading comes before the type check, so a gap ends the search: with generation 1 a manual
    // gamma file and generation 2 missing, the result is none, whatever generation 3 holds.
    for (int generation = 1; generation <= kCalibrationGenerations; ++generation) {
        const std::string path = DataFilePath(kCalibrationTypeWritten, model, serial, generation);
        std::optional<CCalibrationData> record = LoadRecord(path);
        if (!record)
            return std::nullopt;
        if (!IsManualGammaFile(path))
            return record;
    }
    return std::nullopt;
}

// The later of two records by save time: the first on equal times, the one that exists, nullptr for neither.
const CCalibrationData* Later(const std::optional<CCalibrationData>& a, const std::optional<CCalibrationData>& b) {
    // The result points into the arguments, so the optionals must outlive it.
    if (a && b)
        return a->SaveTime >= b->SaveTime ? &*a : &*b;
    return a ? &*a : b ? &*b : nullptr;
}

// Takes an earlier result as its first argument, so that three records can be chained; on equal
// times that earlier result wins.
const CCalibrationData* Later(const CCalibrationData* a, const std::optional<CCalibrationData>& b) {
    if (a && b)
        return a->SaveTime >= b->SaveTime ? a : &*b;
    return a ? a : b ? &*b : nullptr;
}

// 0 stands for no record, so in ascending order such a row goes before rows with a positive time.
std::int64_t TimeOf(const CCalibrationData* record) {
    return record ? record->SaveTime : 0;
}

template <class T> int Sign(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// The format must consume exactly one double; text beyond 63 characters is cut.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

bool IsManualGammaFile(const std::string& path) {
    // atoi stops at the first character that is no digit, so the fallback text gives -5 and does
    // not match type 4.
    const std::string type = platform::ReadProfileString("CalibrationSection", "Type", "-5A5A", path);
    return std::atoi(type.c_str()) == kManualGammaType;
}

// The row is never null and holds name, serial and model even without data; out is left untouched
// when no record is found.
std::unique_ptr<ST_CALIB_STATE> BuildCalibStateRow(const std::string& name, const std::string& serial,
                                                   const std::string& model, CCalibrationData* out) {
    auto row = std::make_unique<ST_CALIB_STATE>();
    row->name = name;
    row->serial = serial;
    row->model = model;
    const std::optional<CCalibrationData> calibration =
        LoadRecord(DataFilePath(kCalibrationTypeCalibration, model, serial, 1));
    const std::optional<CCalibrationData> measurement =
        LoadRecord(DataFilePath(kCalibrationTypeMeasurement, model, serial, 1));
    const std::optional<CCalibrationData> written = LoadWriteRecord(model, serial);

    // With calibration saved at 100, measurement at 200 and write at 150, measured becomes 200,
    // calibrated 150, and the measurement supplies the values. A calibration counts towards both
    // dates.
    row->measured = TimeOf(Later(calibration, measurement));
    row->calibrated = TimeOf(Later(calibration, written));
    const CCalibrationData* chosen = Later(Later(calibration, measurement), written);
    if (chosen == nullptr) {
        row->hasData = 0;
        row->brightness = kNoBrightness;
        return row;
    }
    const CCalibrationResult& result = chosen->GetResult();
    row->hasData = 1;
    row->brightness = result.BrightnessWhite;
    row->colorTemp = result.ColorTemp;
    row->whiteX = result.CIE_WX;
    row->whiteY = result.CIE_WY;
    row->gamma = result.Gamma;
    row->result = chosen->Result;
    row->brightSetting = chosen->VLMP;
    // The runs store the input-list position of the monitor's input as INPS.
    LoadInputLabel(chosen->INPS, &row->input);
    // chosen points into a local optional that ends with this function, so the caller needs a
    // copy.
    if (out != nullptr)
        out->Copy(*chosen);
    return row;
}

bool HasBrightness(const ST_CALIB_STATE& row) {
    return row.hasData != 0 && row.brightness < kNoBrightness;
}

// The result is -1, 0 or 1 in ascending order; a descending list has to swap or negate it.
int CompareCalibStateRows(const ST_CALIB_STATE* row1, const ST_CALIB_STATE* row2, int column) {
    if (row2 == nullptr)
        return -1;
    if (row1 == nullptr)
        return 1;
    switch (column) {
    case kColumnName:
        // strcmp orders by bytes, so upper and lower case differ; Sign reduces its result to -1, 0
        // or 1.
        return Sign(std::strcmp(row1->name.c_str(), row2->name.c_str()), 0);
    case kColumnSerial:
        return Sign(std::strcmp(row1->serial.c_str(), row2->serial.c_str()), 0);
    case kColumnModel:
        return Sign(std::strcmp(row1->model.c_str(), row2->model.c_str()), 0);
    case kColumnResult:
        return Sign(std::strcmp(row1->result.c_str(), row2->result.c_str()), 0);
    case kColumnInput:
        return Sign(std::strcmp(row1->input.c_str(), row2->input.c_str()), 0);
    case kColumnMeasured:
        return Sign(row1->measured, row2->measured);
    case kColumnCalibrated:
        return Sign(row1->calibrated, row2->calibrated);
    case kColumnBrightness:
        // The raw values are compared, so rows without a record, at 9999, go after those with a
        // valid brightness.
        return Sign(row1->brightness, row2->brightness);
    case kColumnWhiteX:
        return Sign(row1->whiteX, row2->whiteX);
    case kColumnWhiteY:
        return Sign(row1->whiteY, row2->whiteY);
    case kColumnGamma:
        return Sign(row1->gamma, row2->gamma);
    case kColumnColorTemp:
        return Sign(row1->colorTemp, row2->colorTemp);
    case kColumnBrightSetting:
        return Sign(row1->brightSetting, row2->brightSetting);
    default:
        return 0;
    }
}

std::string CalibStateColumnText(const ST_CALIB_STATE& row, int column) {
    // These columns need no brightness, so they are answered before the check below that blanks
    // the others.
    switch (column) {
    case kColumnName:
        return row.name;
    case kColumnSerial:
        return row.serial;
    case kColumnModel:
        return row.model;
    case kColumnMeasured:
        return FormatCalibrationTime(row.measured);
    case kColumnCalibrated:
        return FormatCalibrationTime(row.calibrated);
    default:
        break;
    }
    // Text columns stay empty and number columns show dashes. This also hides the values of a
    // loaded record whose brightness is 9999 or more.
    if (!HasBrightness(row))
        return column == kColumnResult || column == kColumnInput ? std::string() : std::string("---");
    switch (column) {
    case kColumnResult:
        return row.result;
    case kColumnBrightness:
        return Printf("%.02f", row.brightness);
    case kColumnColorTemp:
        return std::to_string(row.colorTemp);
    case kColumnWhiteX:
        return Printf("%.04f", row.whiteX);
    case kColumnWhiteY:
        return Printf("%.04f", row.whiteY);
    case kColumnGamma:
        return Printf("%.02f", row.gamma);
    case kColumnBrightSetting:
        return std::to_string(row.brightSetting);
    case kColumnInput:
        return row.input;
    default:
        return {};
    }
}
