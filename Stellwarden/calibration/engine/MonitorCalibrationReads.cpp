#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/UserGammaReplies.h"

#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kGammaAttempts = 5;
constexpr int kPointReplySize = 520;
// Room per point in a list reply: the longest int and its comma.
constexpr int kPointReplyRoom = 12;
constexpr int kIdsPointsCut = 62701; // "The white balance points read from the monitor%s are incomplete: ..."

// The values of a point list as the record takes them: up to the end or the first empty field.
int CountListValues(std::string_view reply) {
    int count = 0;
    for (std::size_t pos = 0; pos < reply.size() && reply[pos] != ',';) {
        ++count;
        const std::size_t comma = reply.find(',', pos);
        pos = comma == std::string_view::npos ? reply.size() : comma + 1;
    }
    return count;
}

std::string NameNumber(const PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty() || monitors->front() == nullptr)
        return {};
    const std::string name = monitors->front()->name.Str();
    const std::size_t end = name.find(']');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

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
        const std::string list(reply.data());
        // A list cut short would save zeroed points as if the monitor held them.
        const int count = CountListValues(list);
        if (count < data->GetPositionNum()) {
            qWarning("%s: %d of %d white balance points", kQueries[channel], count, data->GetPositionNum());
            ui::MessageRequest request;
            request.textId = kIdsPointsCut;
            request.text = ui::FormatResString(
                kIdsPointsCut, {NameNumber(monitors), std::to_string(count), std::to_string(data->GetPositionNum())});
            request.type = ui::MB_OK | ui::MB_ICONERROR;
            ui::Prompt(request);
            return 0;
        }
        data->SetPointValues(channel, list);
    }
    return 1;
}
