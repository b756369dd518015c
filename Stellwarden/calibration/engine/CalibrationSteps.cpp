/*
 * Sorts script keywords into groups by exact, case-sensitive comparison with fixed lists.
 */
#include "Stellwarden/calibration/engine/CalibrationSteps.h"

#include <algorithm>
#include <array>
#include <string_view>

bool IsCheckOrTuningKeyword(const std::string& keyword) {
    static constexpr std::array<std::string_view, 6> kKeywords = {"wbchk",     "lvchk",      "tuna_ug",
                                                                  "tun_lv_ug", "tun_lva_ug", "tun_white_lv_ug"};
    return std::find(kKeywords.begin(), kKeywords.end(), keyword) != kKeywords.end();
}

bool IsStepKeyword(const std::string& keyword) {
    static constexpr std::array<std::string_view, 9> kSettingKeywords = {
        "readwbini_ug",        "mesbaselv_ug",          "setinigain_ug",           "setinigainlv_ug",
        "setinigainlv_ug_l",   "setinigainlv_ug_l_cal", "setinigainlv_tun_lv_cal", "setinigainreflv_ug",
        "setinigainreftuna_ug"};
    // The check and tuning keywords are part of the step keywords, so a new one goes only into the
    // list of IsCheckOrTuningKeyword; adding it to kSettingKeywords alone would leave it out of
    // the narrower group.
    return IsCheckOrTuningKeyword(keyword) ||
           std::find(kSettingKeywords.begin(), kSettingKeywords.end(), keyword) != kSettingKeywords.end();
}
