/*
 * Reads white-balance points in one batch and writes them as a strict sequence of single commands.
 * Write owns the entry to factory mode and the way out of both modes, while SendPoints does the
 * steps between and reports through wbEntered whether white-balance mode must be left. The count
 * given to SetPointCount limits both the check and the sending; while it is 0, every write is
 * refused.
 */
#include "Stellwarden/calibration/engine/CPointCalibration.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationIdentityReplies.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The four point lists in the order positions, red, green and blue levels (the channels of SetPointValues).
constexpr const char* kListQueries[4] = {"WBLP????", "WBRP????", "WBGP????", "WBBP????"};

std::string Command(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PointCommand(const char* code, int point, int value) {
    char text[32];
    // Only the value is padded: code "WBRP", point 2 and value 85 give "WBRP20085".
    std::snprintf(text, sizeof text, "%s%d%04d", code, point, value);
    return text;
}

bool PointFits(const ST_WB_POINT& point) {
    return FitsFourDigits(point.Position) && FitsFourDigits(point.LevelR) && FitsFourDigits(point.LevelG) &&
           FitsFourDigits(point.LevelB);
}

} // namespace

int CPointCalibration::Read(CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr) {
        return 0;
    }
    CalibrationIdentityReplies identity;
    std::vector<ST_MONITOR_COMMAND> records = identity.Records();
    std::array<std::array<char, kCalibrationReplySize>, 4> lists{}; // each held whole
    for (int channel = 0; channel < 4; ++channel) {
        // The records point into lists, so these buffers must stay in place until the batch has
        // run.
        records.push_back(CalibrationTextRecord(kListQueries[channel], lists[channel].data(), kCalibrationReplySize));
    }
    // A reply that fills its buffer may have lost its end, so one such list rejects the whole read
    // before anything is stored.
    if (!RunCalibrationBatch(records, monitors, data->pAllowCancel) || !identity.Whole() ||
        std::any_of(lists.begin(), lists.end(),
                    [](const auto& list) { return ReplyFillsBuffer(list.data(), kCalibrationReplySize); })) {
        return 0;
    }
    identity.StoreIn(*data);
    for (int channel = 0; channel < 4; ++channel) {
        data->SetPointValues(channel, lists[channel].data()); // a longer list fills the points it has room for
    }
    return 1;
}

bool CPointCalibration::CanWrite(const CCalibrationData& data) const {
    // The count is compared with the record first, because the scan below runs over pointCount
    // entries; a model with 5 points and a record with 3 is refused here.
    if (pointCount < 1 || data.GetPositionNum() < pointCount || !FitsFourDigits(data.GetBright())) {
        return false;
    }
    return std::all_of(data.GetPoints(), data.GetPoints() + pointCount, PointFits);
}

int CPointCalibration::Write(CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr || !CanWrite(*data)) {
        return 0;
    }
    const bool* allowCancel = data->pAllowCancel;
    // Factory mode is asked for first; from here on the monitor is always let out of it again.
    bool done = RunCalibrationSetting("FACT0001", monitors, allowCancel);
    bool wbEntered = false;
    // Nothing is sent from SendPoints when the request for factory mode failed.
    done = done && SendPoints(*data, monitors, &wbEntered);
    if (wbEntered) {
        // The command stands left of the &&, so it is sent even when done is already false, and an
        // earlier failure is still kept.
        done = RunCalibrationSetting("WBED0000", monitors, allowCancel) && done;
    }
    done = RunCalibrationSetting("FACT0104", monitors, allowCancel) && done;
    return done ? 1 : 0;
}

bool CPointCalibration::SendPoints(const CCalibrationData& data, PanelDataArray* monitors, bool* wbEntered) const {
    const bool* allowCancel = data.pAllowCancel;
    const auto send = [&](const std::string& command) { return RunCalibrationSetting(command, monitors, allowCancel); };
    if (!send(Command("BCLB%04d", data.GetBright()))) {
        return false;
    }
    *wbEntered = true;
    // The flag is already set, so a failed "WBST0001" is also followed by "WBED0000".
    if (!send("WBST0001") || !send("WBLS0000")) {
        return false;
    }
    const ST_WB_POINT* points = data.GetPoints();
    // Commands number the points from 1 and the array from 0. All positions go out before the
    // first level.
    for (int n = 1; n <= pointCount; ++n) {
        if (!send(PointCommand("WBLP", n, points[n - 1].Position))) {
            return false;
        }
    }
    // The monitor answers 1 when it took the positions.
    int entryEnded = 0;
    std::vector<ST_MONITOR_COMMAND> end{CalibrationNumberRecord("WBLE0000", &entryEnded)};
    // A batch that succeeds is not enough: entryEnded starts at 0, so an answer that never arrives
    // counts as a refusal.
    if (!RunCalibrationBatch(end, monitors, allowCancel) || entryEnded != 1) {
        return false;
    }
    for (int n = 1; n <= pointCount; ++n) {
        const ST_WB_POINT& point = points[n - 1];
        // The || chain stops at the first failed colour, and the levels after it are not sent.
        if (!send(PointCommand("WBRP", n, point.LevelR)) || !send(PointCommand("WBGP", n, point.LevelG)) ||
            !send(PointCommand("WBBP", n, point.LevelB))) {
            return false;
        }
    }
    return true;
}
