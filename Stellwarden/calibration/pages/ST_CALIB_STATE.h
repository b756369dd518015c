// One row of the calibration history: a monitor and the newest record found among its calibration data files.
#pragma once

#include <cstdint>
#include <string>

struct ST_CALIB_STATE {
    int hasData = 0; // 1 when a record was found
    std::string name;
    std::string serial;
    std::string model;
    std::int64_t measured = 0;   // save time of the newest calibration or measurement; 0 = none
    std::int64_t calibrated = 0; // save time of the newest calibration or write; 0 = none
    double brightness = 9999;    // white luminance of the record, cd/m2; 9999 = none
    int colorTemp = 0;           // K
    double whiteX = 0;
    double whiteY = 0;
    double gamma = 0;
    int maxBrightness = 800; // the model's BrightnessMaxValue, cd/m2
    std::string result;      // "OK" or "NG"
    int brightSetting = 0;   // backlight setting of the record
    std::string input;       // label of the record's input
};
