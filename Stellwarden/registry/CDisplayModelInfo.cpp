/*
 * Turns the file names of a display model entry into full paths in the calibration script folder,
 * choosing gamma files by table and step index.
 */
#include "Stellwarden/registry/CDisplayModelInfo.h"

#include "Stellwarden/registry/CCalibrationSetting.h"
#include "platform/paths.h"

namespace {

std::string InScriptFolder(const std::string& name) {
    // A fresh settings object suffices, as its constructor sets the script folder without reading
    // Calibration.ini.
    return platform::PathAppend(CCalibrationSetting().GetScriptFolder(), name);
}

} // namespace

std::string CDisplayModelInfo::GetPointScriptPath() const {
    return InScriptFolder(pointScriptName);
}

std::string CDisplayModelInfo::GetPointAdjIniPath() const {
    return InScriptFolder(pointAdjIni);
}

std::string CDisplayModelInfo::GetGammaScriptPath(bool internal, int stepIndex) const {
    const ScriptPair* pair = GammaPair(internal, stepIndex);
    // An empty result means the index was out of range, not that the entry lacks a name.
    return pair ? InScriptFolder(pair->script) : std::string();
}

std::string CDisplayModelInfo::GetGammaAdjIniPath(bool internal, int stepIndex) const {
    const ScriptPair* pair = GammaPair(internal, stepIndex);
    return pair ? InScriptFolder(pair->adjIni) : std::string();
}

const CDisplayModelInfo::ScriptPair* CDisplayModelInfo::GammaPair(bool internal, int stepIndex) const {
    if (internal) {
        // Each table has its own limit: index 5 is null for internal gamma but valid for PC gamma.
        return stepIndex >= 0 && stepIndex < kInternalGammaSteps ? &internalGamma[stepIndex] : nullptr;
    }
    return stepIndex >= 0 && stepIndex < kPcGammaSteps ? &pcGamma[stepIndex] : nullptr;
}
