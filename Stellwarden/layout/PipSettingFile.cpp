/*
 * Moves one settings record to two lines of text and back. A single table of member pointers
 * drives both directions, so writer and reader share one order. Input positions are rebuilt from
 * the stored input values and one shared variant. Loading works on copies: read, derive the
 * positions, clamp, and only then overwrite the caller's record.
 */
#include "Stellwarden/layout/PipSettingFile.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/layout/PipCommands.h"
#include "Stellwarden/layout/PipStrings.h"
#include "Stellwarden/registry/MonitorListFile.h"

#include <algorithm>
#include <string>

namespace {

// The file's pairs in their order: key and field.
struct PIP_FILE_PAIR {
    const char* key;
    int ST_PIP_SETTING::*field;
};

// The D-SUB variant has no field of its own: it is written from the positions and read into a local value.
constexpr const char* kVariantKey = "SLDS";

// The row order is the file format, because the reader goes by place: moving or inserting a row
// would put the values of existing files into the wrong fields.
constexpr PIP_FILE_PAIR kPairs[] = {
    {"MWIN", &ST_PIP_SETTING::mode},          {"INPS", &ST_PIP_SETTING::mainInput},
    {"MWIP", &ST_PIP_SETTING::subInput},      {"MWAD", &ST_PIP_SETTING::soundChange},
    {"MOFF", &ST_PIP_SETTING::autoOff},       {"MPSZ", &ST_PIP_SETTING::size},
    {"MHPS", &ST_PIP_SETTING::hPosition},     {"MVPS", &ST_PIP_SETTING::vPosition},
    {"MWBL", &ST_PIP_SETTING::blend},         {"MWPP", &ST_PIP_SETTING::mainWindowPosition},
    {"MW2P", &ST_PIP_SETTING::pbyp2Position}, {"MWSZ", &ST_PIP_SETTING::sizePreset},
};

// The D-SUB variant of the main position, or of the sub position when the main one has none.
int DsubVariantOf(const ST_PIP_SETTING& setting) {
    // One variant is stored for both inputs, so the sub position is asked only when the main one
    // gives 0.
    const CModelCode modelLess("", 0);
    int variant = 0;
    modelLess.InputIndexToInpsValue(setting.mainIndex, &variant);
    if (variant == 0)
        modelLess.InputIndexToInpsValue(setting.subIndex, &variant);
    return variant;
}

} // namespace

bool WritePipSetting(CCsvFile* file, const ST_PIP_SETTING& setting) {
    file->AppendKeyValue(kPipSettingKey, kPipSettingVersion);
    if (!file->WriteLine())
        return false;
    for (const PIP_FILE_PAIR& pair : kPairs)
        file->AppendKeyValue(pair.key, setting.*pair.field);
    // Must stay last, since the reader takes the variant after the table's pairs.
    file->AppendKeyValue(kVariantKey, DsubVariantOf(setting));
    return file->WriteLine();
}

int ReadPipSetting(CCsvFile* file, ST_PIP_SETTING* setting, const CModelCode& model) {
    std::string field;
    if (!file->ReadLine() || !file->NextField(field) || field != kPipSettingKey)
        return kIdsFileBroken;
    if (file->NextInt(0) != kPipSettingVersion)
        return kIdsFileVersionUnknown;
    if (!file->ReadLine())
        return kIdsFileBroken;
    // Pairs are taken by their place in the line; the keys are not compared.
    ST_PIP_SETTING read = *setting;
    for (const PIP_FILE_PAIR& pair : kPairs) {
        // Steps over the key so that the next field taken is its value.
        file->NextField(field);
        read.*pair.field = file->NextInt(0);
    }
    file->NextField(field);
    const int variant = file->NextInt(0);
    // Both lookups get the same variant. An input that neither model knows ends at position 0
    // while its INPS value is kept.
    read.mainIndex = PipInputPosition(model, read.mainInput, variant);
    read.subIndex = PipInputPosition(model, read.subInput, variant);
    *setting = read;
    return 0;
}

int LoadPipSetting(CCsvFile* file, ST_PIP_SETTING* setting, const CModelCode& model, int sizeMaximum) {
    // The second copy covers a file that reads well but fails the clamp: mode 7 is read without
    // complaint, then refused, and the caller's record stays untouched.
    ST_PIP_SETTING loaded = *setting;
    int result = ReadPipSetting(file, &loaded, model);
    if (result == 0)
        result = ClampPipSetting(&loaded, sizeMaximum);
    if (result == 0)
        *setting = loaded;
    return result;
}

int ClampPipSetting(ST_PIP_SETTING* setting, int sizeMaximum) {
    // The mode is refused, not clamped, as no neighbouring mode could stand in for it.
    // kPipModeNone (-1) is refused too.
    if (setting->mode < kPipModeOff || setting->mode > kPipModePbyP2)
        return kIdsFileBroken;
    setting->soundChange = std::clamp(setting->soundChange, 1, 2);
    setting->autoOff = std::clamp(setting->autoOff, 0, 1);
    // std::clamp needs its low bound not above the high one, hence the inner max. A stored 40
    // becomes 12 with a maximum of 12 and stays 40 with 64.
    setting->size = std::clamp(setting->size, kPipSizeMin, std::max(kPipSizeMin, sizeMaximum));
    setting->hPosition = std::clamp(setting->hPosition, 0, kPipPositionMax);
    setting->vPosition = std::clamp(setting->vPosition, 0, kPipPositionMax);
    setting->blend = std::clamp(setting->blend, 0, kPipBlendMax);
    setting->mainWindowPosition = std::clamp(setting->mainWindowPosition, 0, 1);
    setting->pbyp2Position = std::clamp(setting->pbyp2Position, 0, 2);
    setting->sizePreset = std::clamp(setting->sizePreset, 0, 2);
    return 0;
}
