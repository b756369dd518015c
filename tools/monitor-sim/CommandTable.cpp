/*
 * Holds the fixed data about numeric codes and answers questions about it. Each row gives a code,
 * its lowest and highest value, its default and its flags. Find looks a row up by code and InRange
 * judges a value against a row, while the group lists name the codes that resets and backups
 * handle together. The data doesn't change after start-up, so returned pointers and references
 * stay valid while the program runs.
 */
#include "tools/monitor-sim/CommandTable.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace sim {

namespace {

using F = CommandSpec::Flags;
// Marks rows whose value is kept per input; the backup format relies on it to tell input lines
// from global ones.
constexpr unsigned kIn = F::PerInput;
// InRange doesn't look at this flag, so a caller that sets values has to test it as well.
constexpr unsigned kRo = F::ReadOnly;
// Rows with this flag carry 0 as both limits, which are placeholders and not a range.
constexpr unsigned kAny = F::AnyInt;

// Plain values. Codes with their own set or query forms live in Commands.cpp.
const std::vector<CommandSpec> kSpecs = {
    {"AADJ", 0, 1, 1, 0},
    {"ACSU", 1, 2, 2, 0},
    {"ADVR", 0, 2, 1, 0},
    {"AHDR", 0, 2, 1, 0},
    {"PBRR", 0, 2, 1, 0},
    {"PDSR", 0, 2, 1, 0},
    {"PDVR", 0, 2, 1, 0},
    {"PHDR", 0, 2, 1, 0},
    {"AINC", 0, 0, 0, kAny},
    {"AIVP", 0, 1, 1, 0},
    {"ALCK", 0, 2, 0, 0},
    {"ALTG", 0, 2, 2, 0},
    {"ANGA", 0, 127, 64, 0},
    {"ANOF", 0, 127, 64, 0},
    {"AOUT", 0, 2, 0, 0},
    {"ASAP", 0, 3, 1, 0},
    {"ASC2", 0, 3, 1, 0},
    {"ASCA", 0, 3, 1, 0},
    {"ASCP", 0, 3, 1, 0},
    {"ASDA", 0, 3, 1, 0},
    {"ASDP", 0, 3, 1, 0},
    {"ASHA", 0, 3, 1, 0},
    {"ASHP", 0, 3, 1, 0},
    {"ASSA", 0, 3, 1, 0},
    {"ASV2", 0, 3, 1, 0},
    {"ASVA", 0, 3, 1, 0},
    {"ATBF", 0, 0, 0, kAny},
    {"ATOF", 0, 1, 0, 0},
    {"AUBL", -10, 10, 0, 0},
    {"AUBS", -10, 10, 0, 0},
    {"AUTR", -10, 10, 0, 0},
    {"AVMD", 1, 7, 7, 0},
    {"BCLM", 0, 1, 0, 0},
    {"BEZH", 0, 100, 0, 0},
    {"BEZV", 0, 100, 0, 0},
    {"BLVL", 0, 127, 30, kIn},
    {"BMOD", 0, 4, 0, kIn},
    {"BNSL", 0, 1, 0, 0},
    {"BOMD", 0, 1, 0, 0},
    {"BRAD", 0, 0, 0, kAny},
    {"BTSC", 0, 1, 0, 0},
    {"BZCB", 0, 1, 0, 0},
    {"BZCL", 0, 1, 0, 0},
    {"BZCO", 0, 1, 0, 0},
    {"BZCR", 0, 1, 0, 0},
    {"BZCT", 0, 1, 0, 0},
    {"BZWB", 0, 100, 0, 0},
    {"BZWL", 0, 100, 0, 0},
    {"BZWR", 0, 100, 0, 0},
    {"BZWT", 0, 100, 0, 0},
    {"CLCK", 0, 1200, 600, kIn},
    {"CMHB", -10, 10, 0, kIn},
    {"CMHC", -10, 10, 0, kIn},
    {"CMHG", -10, 10, 0, kIn},
    {"CMHM", -10, 10, 0, kIn},
    {"CMHR", -10, 10, 0, kIn},
    {"CMHY", -10, 10, 0, kIn},
    {"CMSB", -10, 10, 0, kIn},
    {"CMSC", -10, 10, 0, kIn},
    {"CMSG", -10, 10, 0, kIn},
    {"CMSM", -10, 10, 0, kIn},
    {"CMSR", -10, 10, 0, kIn},
    {"CMSY", -10, 10, 0, kIn},
    {"CMVB", -10, 10, 0, kIn},
    {"CMVC", -10, 10, 0, kIn},
    {"CMVG", -10, 10, 0, kIn},
    {"CMVM", -10, 10, 0, kIn},
    {"CMVR", -10, 10, 0, kIn},
    {"CMVY", -10, 10, 0, kIn},
    {"COLR", 0, 60, 30, kIn},
    {"CONT", 0, 127, 30, kIn},
    {"CRTB", 0, 512, 256, kIn},
    {"CRTG", 0, 512, 256, kIn},
    {"CRTR", 0, 512, 256, kIn},
    {"CSYS", 0, 5, 0, 0},
    {"CTMP", 0, 18, 13, kIn | F::Also99},
    {"DBSP", 0, 1, 0, 0},
    {"DCOT", 0, 2, 0, 0},
    {"DPOT", 0, 0, 0, kAny},
    {"DSTA", 0, 3, 0, kRo},
    {"DTFT", 0, 2, 0, 0},
    {"DVSL", 0, 1, 1, 0},
    {"EMAG", 0, 4, 0, 0},
    {"EMHV", 11, 55, 11, 0},
    {"ENLG", 0, 1, 0, 0},
    {"ENSC", 0, 1, 1, kRo},
    {"EPHV", 11, 55, 11, 0},
    {"EPOS", 0, 31, 0, 0},
    {"EPSH", 0, 0, 0, kAny},
    {"EPSV", 0, 0, 0, kAny},
    {"ERRF", 0, 0, 0, kRo},
    {"FCTL", 0, 4, 0, 0},
    {"FLES", 0, 2, 0, kIn},
    {"FNCM", 0, 1, 0, 0},
    {"GAMM", 0, 6, 6, kIn},
    {"HDAW", 0, 1, 1, 0},
    {"HDRA", 0, 2, 0, 0},
    {"HDSL", 0, 1, 1, 0},
    {"HMDA", 0, 1, 0, 0},
    {"HPCH", 0, 1, 1, 0},
    {"HPCT", 0, 1, 1, 0},
    {"HPOS", -999, 800, 50, kIn | F::AnalogZero},
    {"HRES", 300, 1920, 300, kIn},
    {"HSIZ", 0, 100, 50, kIn},
    {"IAVD", 1, 100, 1, 0},
    {"LANG", 0, 14, 14, 0},
    {"LODI", 0, 3, 3, 0},
    {"LOSD", 0, 2, 0, 0},
    {"MDEL", 0, 0, 0, kRo},
    {"MHPS", 0, 100, 0, 0},
    {"MVPS", 0, 100, 0, 0},
    {"MINT", 5, 990, 10, 0},
    {"MOFF", 0, 1, 0, 0},
    {"MONO", 0, 1, 0, 0},
    {"MPNR", 0, 1, 0, kIn},
    {"MPSZ", 0, 64, 1, 0},
    {"MTIM", 0, 20, 0, 0},
    {"MUTE", 0, 1, 0, 0},
    {"MW2P", 0, 2, 0, 0},
    {"MWAD", 1, 2, 1, 0},
    {"MWBL", 0, 15, 0, 0},
    {"MWIN", 0, 3, 0, 0},
    {"MWIP", 1, 100, 1, 0},
    {"MWPP", 0, 1, 0, 0},
    {"MWSZ", 0, 2, 0, 0},
    {"OFLD", 0, 1, 0, 0},
    {"OFSB", -127, 127, 0, kIn},
    {"OFSG", -127, 127, 0, kIn},
    {"OFSR", -127, 127, 0, kIn},
    {"OFTM", 0, 23, 0, 0},
    {"OFTR", 0, 0, 0, kRo},
    {"OPDD", 0, 30, 30, 0},
    {"OPDL", 1, 31, 0, 0},
    {"OPSD", 0, 99, 0, 0},
    {"OPSL", 1, 100, 31, 0},
    {"OPTB", 0, 1, 0, kRo},
    {"OROT", 0, 1, 0, 0},
    {"PBTN", 0, 1, 0, 0},
    {"PCIP", 0, 2, 0, 0},
    {"PFIL", 0, 3, 0, 0},
    {"PHSE", 0, 63, 31, kIn},
    {"PMAV", 0, 1, 0, 0},
    {"PMNG", 0, 1, 1, 0},
    {"PTDB", 0, 15, 15, 0},
    {"PTDG", 0, 15, 15, 0},
    {"PTDR", 0, 15, 15, 0},
    {"PTDF", 0, 4, 0, F::Also99},
    {"PWOD", 0, 60, 0, 0},
    {"PWSV", 0, 2, 0, 0},
    {"QSAV", 0, 1, 1, 0},
    {"QSPC", 0, 1, 0, 0},
    {"SALT", 0, 2, 0, 0},
    {"SCAN", 0, 2, 0, kIn},
    {"SCSV", 0, 4, 0, 0},
    {"SHRP", 0, 24, 12, kIn},
    {"SLDS", 0, 2, 0, 0},
    {"SPSL", 0, 1, 0, 0},
    {"STBM", 0, 1, 0, 0},
    {"STDR", 0, 1, 0, 0},
    {"TALT", 0, 2, 2, 0},
    {"TDNR", 0, 2, 1, kIn},
    {"TINT", 0, 60, 30, kIn},
    {"TMFT", 0, 1, 0, 0},
    {"UTIM", 0, 0, 0, kRo},
    {"VLMP", 0, 31, 31, kIn},
    {"VOLM", 0, 31, 15, 0},
    {"VPOS", 0, 200, 50, kIn | F::AnalogZero},
    {"VRES", 200, 1200, 200, kIn},
    {"VSIZ", 0, 100, 50, kIn},
    {"WIDE", 1, 9, 1, kIn},
    {"YCSP", 0, 1, 1, kIn},
    {"Z2SP", 0, 1, 0, 0},
};

// Each code here has the per-input flag in the table, and a new one needs it too: a backup writes
// these codes into the lines of the inputs, and a restore refuses such a line if one of its codes
// lacks the flag. The order here is also the order within a backup line.
const std::vector<const char*> kPicture = {"BMOD", "CTMP", "GAMM", "CRTR", "CRTG", "CRTB", "OFSR",
                                           "OFSG", "OFSB", "CONT", "BLVL", "TINT", "COLR", "SHRP",
                                           "VLMP", "WIDE", "FLES", "TDNR", "MPNR", "SCAN"};
// These carry the per-input flag as well, but are kept apart from the picture codes because they
// have their own reset and don't go into a backup.
const std::vector<const char*> kGeometry = {"CLCK", "PHSE", "HPOS", "VPOS", "HSIZ", "VSIZ", "HRES", "VRES"};
// The order matters: CRST picks six neighbouring entries by position. Entries 0 to 5 are the CMH
// codes, 6 to 11 the CMS codes and 12 to 17 the CMV codes, so an entry added or moved would shift
// what each reset covers.
const std::vector<const char*> kCms = {"CMHR", "CMHG", "CMHB", "CMHC", "CMHM", "CMHY", "CMSR", "CMSG", "CMSB",
                                       "CMSC", "CMSM", "CMSY", "CMVR", "CMVG", "CMVB", "CMVC", "CMVM", "CMVY"};
// Must stay in ascending order, because stepping to the next input is a binary search in this
// list: 4 is followed by 6, and 13 wraps round to 1.
const std::vector<int> kInputs = {1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13};

} // namespace

// The code must match exactly, upper case included. The index is built at the first call and holds
// pointers into kSpecs, which never grows or moves. kSpecs itself is filled during static
// initialisation, so don't call this from the initialiser of a global in another file.
const CommandSpec* CommandTable::Find(std::string_view code) {
    static const std::unordered_map<std::string, const CommandSpec*> index = [] {
        std::unordered_map<std::string, const CommandSpec*> map;
        // If a code had two rows, emplace would keep the first and ignore the second.
        for (const CommandSpec& spec : kSpecs)
            map.emplace(spec.code, &spec);
        return map;
    }();
    // The map's keys are strings, so the view has to be copied into one for the search.
    auto it = index.find(std::string(code));
    return it == index.end() ? nullptr : it->second;
}

const std::vector<CommandSpec>& CommandTable::All() {
    return kSpecs;
}

// Both limits are valid values. For CTMP, with limits 0 and 18 and the extra 99, the values 18 and
// 99 pass and 19 fails.
bool CommandTable::InRange(const CommandSpec& spec, int value) {
    // Has to come before the limits, which are both 0 in these rows and would refuse everything
    // except 0.
    if (spec.flags & F::AnyInt)
        return true;
    if ((spec.flags & F::Also99) && value == 99)
        return true;
    return value >= spec.min && value <= spec.max;
}

const std::vector<const char*>& CommandTable::PictureCodes() {
    return kPicture;
}
const std::vector<const char*>& CommandTable::GeometryCodes() {
    return kGeometry;
}
const std::vector<const char*>& CommandTable::CmsCodes() {
    return kCms;
}
const std::vector<int>& CommandTable::Inputs() {
    return kInputs;
}

} // namespace sim
