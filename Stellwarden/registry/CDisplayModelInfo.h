// CDisplayModelInfo: one calibratable display model of the model table (display.ini): its calibration type,
// point count, brightness limit and the script and adjustment files of its calibration runs. A plain value.
#pragma once

#include <array>
#include <string>

class CDisplayModelInfo {
public:
    static constexpr int kPcGammaSteps = 9;       // 2, 4, 6, 8, 16, 32, 64, 128, 256 steps
    static constexpr int kInternalGammaSteps = 5; // 2, 4, 6, 8, 16 steps

    // A script and the adjustment INI that goes with it.
    struct ScriptPair {
        std::string script;
        std::string adjIni;
    };

    // The values of an entry not filled from the table.
    CDisplayModelInfo() = default;

    const std::string& GetModelName() const { return modelName; }
    // CALIBTYPE when it is 1 (white-balance points) or 2 (user gamma), else 0.
    int GetCalibType() const { return calibType == 1 || calibType == 2 ? calibType : 0; }
    int GetCalibPointNum() const { return calibPointNum; }

    // The script folder beside the program joined with POINTSCRIPTNAME or POINTADJINI.
    std::string GetPointScriptPath() const;
    std::string GetPointAdjIniPath() const;
    // The script folder joined with the script or adjustment INI of a gamma step: the internal pairs (index 0-4)
    // or the PC pairs (index 0-8). Empty for an index outside the entry.
    std::string GetGammaScriptPath(bool internal, int stepIndex) const;
    std::string GetGammaAdjIniPath(bool internal, int stepIndex) const;

    // The fields, named by their keys in the model table.
    std::string modelName;                                     // MODELNAME
    std::string seriesId;                                      // SERIESID
    int connection = 0;                                        // CONNECTION
    int calibType = 0;                                         // CALIBTYPE
    int brightnessMaxValue = 800;                              // BrightnessMaxValue
    int calibPointNum = 0;                                     // CALIBPOINTNUM
    std::string mesScriptName;                                 // MESSCRIPTNAME
    std::string pointScriptName;                               // POINTSCRIPTNAME
    std::string pointAdjIni = "test.ini";                      // POINTADJINI
    std::string gamScriptName;                                 // GAMSCRIPTNAME
    std::string gamAdjIni = "test2.ini";                       // GAMADJINI
    std::string pointScriptNamePc;                             // POINTSCRIPTNAME_PC
    std::string pointAdjIniPc;                                 // POINTADJINI_PC
    std::string pointScriptNameInternal;                       // POINTSCRIPTNAME_INTERNAL
    std::string pointAdjIniInternal;                           // POINTADJINI_INTERNAL
    std::array<ScriptPair, kPcGammaSteps> pcGamma;             // GAMSCRIPTNAME_PC_<n>STEP, GAMADJINI_PC_<n>STEP
    std::array<ScriptPair, kInternalGammaSteps> internalGamma; // ..._INTERNAL_<n>STEP

private:
    const ScriptPair* GammaPair(bool internal, int stepIndex) const;
};
