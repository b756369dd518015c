/*
 * Moves a backlight value and a user-gamma table between a record and the monitors. Read stores
 * the identity replies first and then fetches the table blocks. Write checks the whole record
 * before it sends anything, sets the backlight with separate commands and sends the table as one
 * batch. Both ways of writing a table end in WriteTable and differ only in whether the user gamma
 * is selected.
 */
#include "Stellwarden/calibration/engine/CGammaCalibration.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationIdentityReplies.h"
#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"
#include "Stellwarden/dispatch/UserGammaBlocks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

int CGammaCalibration::Read(CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr) {
        return 0;
    }
    CalibrationIdentityReplies identity;
    std::vector<ST_MONITOR_COMMAND> records = identity.Records();
    // Replies go into the record only after the batch has succeeded and none of them may have been
    // cut.
    if (!RunCalibrationBatch(records, monitors, data->pAllowCancel) || !identity.Whole()) {
        return 0;
    }
    identity.StoreIn(*data);
    // The identity is already stored here, so a 0 from the block read can leave new identity
    // values in the record.
    return ReadGammaBlocks(data, monitors, nullptr);
}

int CGammaCalibration::ReadGammaBlocks(CCalibrationData* data, PanelDataArray* monitors, int* failed) {
    return ReadUserGammaData(data, monitors, failed);
}

bool CGammaCalibration::TableFits(const CCalibrationData& data) {
    // The size is checked before the scan, which walks kUserGammaEntries entries without looking
    // at the range again.
    if (data.GetRange() != kUserGammaEntries) {
        return false;
    }
    const ST_GAMMA_POINT* table = data.GetGammaTable();
    return std::all_of(table, table + kUserGammaEntries, [](const ST_GAMMA_POINT& entry) {
        return IsUserGammaValue(entry.R) && IsUserGammaValue(entry.G) && IsUserGammaValue(entry.B);
    });
}

bool CGammaCalibration::CanWrite(const CCalibrationData& data) {
    return FitsFourDigits(data.GetBright()) && TableFits(data);
}

int CGammaCalibration::Write(CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr || !CanWrite(*data)) {
        return 0;
    }
    const bool manualBacklight = RunCalibrationSetting("BCLM0001", monitors, data->pAllowCancel);
    char bright[16];
    // A backlight of 80 becomes "BCLB0080"; CanWrite has already ruled out values that need more
    // digits.
    std::snprintf(bright, sizeof bright, "BCLB%04d", data->GetBright());
    const bool backlightSet = RunCalibrationSetting(bright, monitors, data->pAllowCancel);
    if (!manualBacklight || !backlightSet) {
        return 0;
    }
    return WriteGammaBlocks(data, monitors);
}

int CGammaCalibration::WriteGammaBlocks(CCalibrationData* data, PanelDataArray* monitors) {
    return WriteTable(data, monitors, true);
}

int CGammaCalibration::WriteTableAlone(CCalibrationData* data, PanelDataArray* monitors) {
    return WriteTable(data, monitors, false);
}

int CGammaCalibration::WriteTable(CCalibrationData* data, PanelDataArray* monitors, bool selectUserGamma) {
    if (data == nullptr || !TableFits(*data)) {
        return 0;
    }
    // Member pointers let one loop serve the three colours: colour 1 reads G of each entry.
    int ST_GAMMA_POINT::*const fields[3] = {&ST_GAMMA_POINT::R, &ST_GAMMA_POINT::G, &ST_GAMMA_POINT::B};
    const ST_GAMMA_POINT* table = data->GetGammaTable();
    std::vector<ST_MONITOR_COMMAND> records;
    for (int colour = 0; colour < 3; ++colour) {
        for (const std::string& text : UserGammaColourWrites(colour, [&](int i) { return table[i].*fields[colour]; })) {
            records.push_back(CalibrationSetRecord(text));
        }
    }
    if (selectUserGamma) {
        records.push_back(CalibrationSetRecord("GAMM0004")); // select the user gamma
    }
    // The store command goes last, so it follows the blocks and any gamma selection in the batch.
    records.push_back(CalibrationSetRecord("UGSV0000")); // store it in the monitor
    return RunCalibrationBatch(records, monitors, data->pAllowCancel) ? 1 : 0;
}
