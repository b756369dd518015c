/*
 * Reads a table of display models from a profile file into a vector and looks entries up by exact
 * name. Load takes the declared count, sizes the vector and has ReadModel fill one scratch entry
 * per section, which is then copied into its slot. Tables of keys, defaults and member pointers
 * drive the reading, so one loop serves many fields. The scratch entry is not reset between
 * sections or loads, so an empty value falls back on the section read before it, and the sections
 * have to be read in ascending order.
 */
#include "Stellwarden/registry/CDisplayModelList.h"

#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/profile.h"

#include <algorithm>
#include <new>

namespace {

constexpr char kModelSection[] = "ModelSection";
constexpr char kModelNumKey[] = "MODELNUM";
// Texts of the table are read into buffers of this size.
constexpr std::size_t kTextSize = 260;

constexpr char kDefaultScript[] = "script.csv";
constexpr char kDefaultAdjIni[] = "script.ini";
constexpr char kDefaultGammaScript[] = "usergamma.csv";
constexpr char kDefaultGammaAdjIni[] = "usergamma.ini";

// ReadGammaPairs puts the name at index i into pairs[i], so the order here fixes the meaning of
// each slot. A list shorter than the array would end in null pointers, which the key text cannot
// be built from.
constexpr const char* kPcGammaStepNames[CDisplayModelInfo::kPcGammaSteps] = {"2",  "4",  "6",   "8",  "16",
                                                                             "32", "64", "128", "256"};
constexpr const char* kInternalGammaStepNames[CDisplayModelInfo::kInternalGammaSteps] = {"2", "4", "6", "8", "16"};

struct TextKey {
    const char* key;
    const char* defaultValue;
    std::string CDisplayModelInfo::*field;
};

// A new text field takes one more row here; ReadModel walks the table and needs no change.
constexpr TextKey kTextKeys[] = {
    {"MODELNAME", "QVR-", &CDisplayModelInfo::modelName},
    {"SERIESID", "0", &CDisplayModelInfo::seriesId},
    {"MESSCRIPTNAME", kDefaultScript, &CDisplayModelInfo::mesScriptName},
    {"POINTSCRIPTNAME", kDefaultScript, &CDisplayModelInfo::pointScriptName},
    {"POINTADJINI", kDefaultAdjIni, &CDisplayModelInfo::pointAdjIni},
    {"GAMSCRIPTNAME", kDefaultScript, &CDisplayModelInfo::gamScriptName},
    {"GAMADJINI", kDefaultAdjIni, &CDisplayModelInfo::gamAdjIni},
    {"POINTSCRIPTNAME_PC", kDefaultScript, &CDisplayModelInfo::pointScriptNamePc},
    {"POINTADJINI_PC", kDefaultAdjIni, &CDisplayModelInfo::pointAdjIniPc},
    {"POINTSCRIPTNAME_INTERNAL", kDefaultScript, &CDisplayModelInfo::pointScriptNameInternal},
    {"POINTADJINI_INTERNAL", kDefaultAdjIni, &CDisplayModelInfo::pointAdjIniInternal},
};

struct IntKey {
    const char* key;
    const char* defaultValue;
    int CDisplayModelInfo::*field;
};

constexpr IntKey kIntKeys[] = {
    {"CONNECTION", "DISPLAY_CONNECTTYPE_RS232", &CDisplayModelInfo::connection},
    {"CALIBTYPE", "2", &CDisplayModelInfo::calibType},
    {"BrightnessMaxValue", "800", &CDisplayModelInfo::brightnessMaxValue},
    {"CALIBPOINTNUM", "512", &CDisplayModelInfo::calibPointNum},
};

// A present key with an empty value leaves the field as it was.
void ReadText(const std::string& section, const std::string& key, const char* defaultValue, const std::string& path,
              std::string* field) {
    std::string value = platform::ReadProfileString(section, key, defaultValue, path, kTextSize);
    if (!value.empty()) {
        *field = std::move(value);
    }
}

void ReadGammaPairs(const std::string& section, const char* kind, const char* const* stepNames, int count,
                    const std::string& path, CDisplayModelInfo::ScriptPair* pairs) {
    for (int i = 0; i < count; ++i) {
        // For kind "PC" and i = 1 the suffix is "_PC_4STEP", giving the keys
        // GAMSCRIPTNAME_PC_4STEP and GAMADJINI_PC_4STEP.
        const std::string suffix = std::string("_") + kind + "_" + stepNames[i] + "STEP";
        ReadText(section, "GAMSCRIPTNAME" + suffix, kDefaultGammaScript, path, &pairs[i].script);
        ReadText(section, "GAMADJINI" + suffix, kDefaultGammaAdjIni, path, &pairs[i].adjIni);
    }
}

} // namespace

void CDisplayModelList::Load(const char* path) {
    path_ = path ? path : "";
    const std::string count = platform::ReadProfileString(kModelSection, kModelNumKey, "0", path_, kTextSize);
    // An empty value keeps the count of the load before; a missing key reads as "0".
    if (!count.empty()) {
        // 300 becomes 256 and -5 becomes 0, so the cast to size_t below cannot wrap.
        count_ = std::clamp(platform::ParseLeadingInt(count), 0, kMaxModelCount);
    }
    entries_.clear();
    try {
        entries_.resize(static_cast<std::size_t>(count_));
    } catch (const std::bad_alloc&) {
        entries_.clear();
        entries_.shrink_to_fit();
        // Keeps GetCount equal to the size of the vector, which is now empty.
        count_ = 0;
        // Shown through the message sink, which puts the box on the GUI thread for a worker.
        platform::ShowMessage("Information", "Not enough Memory", platform::MessageIcon::Error);
        return;
    }
    for (int n = 1; n <= count_; ++n) {
        ReadModel("Model" + std::to_string(n));
        // Sections count from 1 and slots from 0. The entry is copied, not moved, because the next
        // section may still need its values.
        entries_[static_cast<std::size_t>(n - 1)] = scratch_;
    }
}

void CDisplayModelList::ReadModel(const std::string& section) {
    for (const TextKey& key : kTextKeys) {
        ReadText(section, key.key, key.defaultValue, path_, &(scratch_.*key.field));
    }
    for (const IntKey& key : kIntKeys) {
        const std::string value = platform::ReadProfileString(section, key.key, key.defaultValue, path_, kTextSize);
        if (!value.empty()) {
            scratch_.*key.field = platform::ParseLeadingInt(value);
        }
    }
    ReadGammaPairs(section, "PC", kPcGammaStepNames, CDisplayModelInfo::kPcGammaSteps, path_, scratch_.pcGamma.data());
    ReadGammaPairs(section, "INTERNAL", kInternalGammaStepNames, CDisplayModelInfo::kInternalGammaSteps, path_,
                   scratch_.internalGamma.data());
}

int CDisplayModelList::Find(const char* modelName, CDisplayModelInfo* out) const {
    const std::string_view name = modelName ? modelName : "";
    for (const CDisplayModelInfo& entry : entries_) {
        // With duplicate names the lowest numbered section wins.
        if (entry.modelName == name) {
            if (out) {
                *out = entry;
            }
            return 1;
        }
    }
    // A miss overwrites the caller's entry too, so nothing from an earlier lookup is left in it.
    if (out) {
        *out = CDisplayModelInfo();
    }
    return 0;
}

bool CDisplayModelList::Contains(const char* modelName) const {
    return Find(modelName, nullptr) == 1;
}
