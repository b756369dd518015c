#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGammaBlocks = 16;
constexpr int kBlockDigits = 128; // 32 values of four digits
constexpr int kColourDigits = kGammaBlocks * kBlockDigits;
constexpr int kGammaAttempts = 5;
constexpr int kPointReplySize = 520;
// Room per point in a list reply: the longest int and its comma.
constexpr int kPointReplyRoom = 12;

bool AllDigits(const std::vector<char>& buffer) {
    return std::all_of(buffer.begin(), buffer.begin() + kColourDigits,
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

int FourDigits(const char* digits) {
    return (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 + (digits[3] - '0');
}

} // namespace

int ReadUserGammaData(CCalibrationData* data, PanelDataArray* monitors, int* failed) {
    if (failed != nullptr) {
        *failed = 0;
    }
    if (data == nullptr || (data->GetRange() != kUserGammaEntries && !data->SetGammaRange(kUserGammaEntries))) {
        return 0;
    }
    static constexpr const char* kQueries[3] = {"UGRR%04d", "UGGR%04d", "UGBR%04d"};
    for (int attempt = 1; attempt <= kGammaAttempts; ++attempt) {
        // One buffer per colour: the 16 replies run together into 2,048 digits.
        std::vector<std::vector<char>> colours(3, std::vector<char>(kColourDigits + 1, '\0'));
        std::vector<ST_MONITOR_COMMAND> records;
        for (int colour = 0; colour < 3; ++colour) {
            for (int block = 1; block <= kGammaBlocks; ++block) {
                char command[16];
                std::snprintf(command, sizeof command, kQueries[colour], block);
                const int offset = kBlockDigits * (block - 1);
                records.push_back(
                    CalibrationTextRecord(command, colours[colour].data() + offset, kColourDigits + 1 - offset));
            }
        }
        if (!RunCalibrationBatch(records, monitors, data->pAllowCancel)) {
            return 0;
        }
        if (std::all_of(colours.begin(), colours.end(), AllDigits)) {
            ST_GAMMA_POINT* table = data->GetGammaTable();
            for (int i = 0; i < kUserGammaEntries; ++i) {
                table[i].R = FourDigits(colours[0].data() + 4 * i);
                table[i].G = FourDigits(colours[1].data() + 4 * i);
                table[i].B = FourDigits(colours[2].data() + 4 * i);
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
