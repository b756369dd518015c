#include "Stellwarden/calibration/engine/CalibrationSteps.h"

#include <algorithm>
#include <array>
#include <string_view>

bool IsCheckOrTuningKeyword(const std::string& keyword) {
    static constexpr std::array<std::string_view, 6> kKeywords = {"wbchk",     "lvchk",      "tuna_ug",
                                                                  "tun_lv_ug", "tun_lva_ug", "tun_white_lv_ug"};
    return std::find(kKeywords.begin(), kKeywords.end(), keyword) != kKeywords.end();
}
