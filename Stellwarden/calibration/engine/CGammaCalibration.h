// CGammaCalibration: a monitor's user-gamma table of 512 entries per colour. Read takes the monitor's identity,
// usage time and backlight, then the 48 blocks; Write sets the backlight, then sends the 48 blocks, selects the
// user gamma and stores it in the monitor.
#pragma once

#include "Stellwarden/calibration/engine/CReadWriteCalibration.h"

class CGammaCalibration : public CReadWriteCalibration {
public:
    // 1 on success; 0 when a batch failed, an identity reply may have been cut, or the blocks kept holding
    // non-digits (the record keeps what was stored before).
    int Read(CCalibrationData* data, PanelDataArray* monitors) override;
    // 1 on success. A record that cannot be sent whole (see CanWrite) is refused with nothing sent. "BCLB" is
    // sent even when "BCLM0001" failed; the blocks only when both succeeded.
    int Write(CCalibrationData* data, PanelDataArray* monitors) override;

    // The 48 block queries, repeated up to five times while a reply is not all digits (then *failed = 1 when
    // given). Non-zero on success.
    int ReadGammaBlocks(CCalibrationData* data, PanelDataArray* monitors, int* failed);
    // The 48 blocks, "GAMM0004" and "UGSV0000" in one batch; 1 on success, 0 (nothing sent) for a table that
    // cannot be sent whole.
    int WriteGammaBlocks(CCalibrationData* data, PanelDataArray* monitors);
    // The 48 blocks and "UGSV0000" in one batch, selecting no gamma: a table put back on a monitor whose gamma
    // choice goes back by itself. 1 on success, 0 (nothing sent) for a table that cannot be sent whole.
    static int WriteTableAlone(CCalibrationData* data, PanelDataArray* monitors);

    // Whether Write can send the record: a table of all 512 entries, every value 0-1023, and a backlight that
    // fits four digits.
    static bool CanWrite(const CCalibrationData& data);

private:
    static bool TableFits(const CCalibrationData& data);
    static int WriteTable(CCalibrationData* data, PanelDataArray* monitors, bool selectUserGamma);
};
