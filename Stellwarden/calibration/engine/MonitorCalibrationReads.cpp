#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/UserGammaReplies.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGammaAttempts = 5;
constexpr int kPointReplySize = 520;
// Room per point in a list reply: the longest int and its comma.
constexpr int kPointReplyRoom = 12;

} // namespace

int ReadUserGammaData(CCalibrationData* data, PanelDataArray* monitors, int* failed) {
    if (failed != nullptr) {
        *failed = 0;
    }
    if (data == nullptr || (data->GetRange() != kUserGammaEntries && !data->SetGammaRange(kUserGammaEntries))) {
        return 0;
    }
    for (int attempt = 1; attempt <= kGammaAttempts; ++attempt) {
        UserGammaReplies replies({0, 1, 2});
        std::vector<ST_MONITOR_COMMAND> records = replies.Records();
        if (!RunCalibrationBatch(records, monitors, data->pAllowCancel)) {
            return 0;
        }
        if (replies.AllDigits()) {
            ST_GAMMA_POINT* table = data->GetGammaTable();
            for (int i = 0; i < kUserGammaEntries; ++i) {
                table[i].R = replies.Value(0, i);
                table[i].G = replies.Value(1, i);
                table[i].B = replies.Value(2, i);
            }
            return 1;
        }
    }
    if (failed != nullptr) {
        *failed = 1;
    }
    return 0;
}

int ReadWhitePointData(CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr) {
        return 0;
    }
    static constexpr const char* kQueries[4] = {"WBLP????", "WBRP????", "WBGP????", "WBBP????"};
    // Room for every point of the table, so that a model with many points loses none.
    const int size = std::max(kPointReplySize, data->GetPositionNum() * kPointReplyRoom + 1);
    for (int channel = 0; channel < 4; ++channel) {
        std::vector<char> reply(static_cast<std::size_t>(size), '\0');
        std::vector<ST_MONITOR_COMMAND> records{CalibrationTextRecord(kQueries[channel], reply.data(), size)};
        if (!RunCalibrationBatch(records, monitors, data->pAllowCancel)) {
            return 0;
        }
        data->SetPointValues(channel, std::string(reply.data()));
    }
    return 1;
}
