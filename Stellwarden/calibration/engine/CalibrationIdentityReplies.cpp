/*
 * Builds four query records that point into this object's own fields, so the object must stay
 * alive and in place until the replies are in; Whole is then asked before StoreIn copies them.
 */
#include "Stellwarden/calibration/engine/CalibrationIdentityReplies.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"

std::vector<ST_MONITOR_COMMAND> CalibrationIdentityReplies::Records() {
    return {CalibrationTextRecord("INF1????", model.data(), kCalibrationReplySize),
            CalibrationTextRecord("SRNO????", serial.data(), kCalibrationReplySize),
            CalibrationNumberRecord("UTIM????", &usage), CalibrationNumberRecord("BCLB????", &bright)};
}

// A text that fills its buffer counts as cut.
bool CalibrationIdentityReplies::Whole() const {
    return !ReplyFillsBuffer(model.data(), kCalibrationReplySize) &&
           !ReplyFillsBuffer(serial.data(), kCalibrationReplySize);
}

void CalibrationIdentityReplies::StoreIn(CCalibrationData& data) const {
    data.ModelName = model.data();
    data.Serial = serial.data();
    data.UsageTime = usage;
    data.SetBright(bright);
}
