// CCalibrationData: one monitor's calibration at one moment (monitor, time, backlight and input, white-balance
// points or user-gamma table, measured results with their verdict, the target aimed at) and its text file.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationResult.h"

#include <cstdint>
#include <string>
#include <vector>

class CCalibrationTarget;

// One white-balance adjustment point.
struct ST_WB_POINT {
    int Position = 0; // input level of the point
    int LevelR = 0;
    int LevelG = 0;
    int LevelB = 0;
};

// One entry of the user-gamma table: 10-bit output levels.
struct ST_GAMMA_POINT {
    int R = 0;
    int G = 0;
    int B = 0;
};

class CCalibrationData {
public:
    // The most points and gamma entries a file may hold; a larger count makes the file unreadable.
    static constexpr int kMaxPointCount = 512;
    static constexpr int kMaxGammaRange = 512;

    CCalibrationData() = default;

    // The values of a record that has not been read: "QVR-", "0", BrightnessWhite 9999, BrightnessBlack 50 and
    // zero for the rest of what the file holds (flags, path and pAllowCancel unchanged).
    void SetDefaults();
    // Empties the monitor, counts, tables and result; keeps SaveTime, INPS, Result, ResultComment and the targets.
    void Clear();
    // Clear, then every field and both tables of other; pAllowCancel stays null.
    void Copy(const CCalibrationData& other);

    void SetMonitor(const std::string& model, const std::string& serial, int type);
    // A table of n zeroed entries (none for n <= 0). False, with no table, when memory ran out (the operator
    // was told).
    bool SetPointCount(int n);
    bool SetGammaRange(int n);
    int GetPositionNum() const { return static_cast<int>(Points.size()); }
    int GetRange() const { return static_cast<int>(GammaTable.size()); }
    // The entries; index 0-based. GetPoint copies into out: 0 for a null out or an index outside the table.
    int GetPoint(int index, ST_WB_POINT* out) const;
    ST_WB_POINT* GetPoints() { return Points.data(); }
    const ST_WB_POINT* GetPoints() const { return Points.data(); }
    ST_GAMMA_POINT* GetGammaTable() { return GammaTable.data(); }
    const ST_GAMMA_POINT* GetGammaTable() const { return GammaTable.data(); }
    // Stores a monitor's comma-separated reply in one field of the points (channel 0 Position, 1-3 LevelR/G/B):
    // 0 when the reply held more numbers than there are points, else 1.
    int SetPointValues(int channel, const std::string& reply);

    void SetBright(int value) { Bright = value; }
    int GetBright() const { return Bright; }
    // A negative usage time is stored as 0.
    void SetUsageTime(int hours) { UsageTime = hours < 0 ? 0 : hours; }
    void SetInputMode(int input) { INPS = input; }
    void SetBacklight(int bclm, int bclb, int brad, int vlmp);
    void SetTarget(const CCalibrationTarget& target);
    CCalibrationResult& GetResult() { return result; }
    const CCalibrationResult& GetResult() const { return result; }
    // SaveTime = now.
    void StampTime();
    // Result and ResultComment from the three result flags.
    void Judge();

    // Reads the file at FilePath: 1 when read to its end; 0 when it did not open, memory ran out or a count
    // exceeds its limit (the tables are then absent).
    int Read();
    // FilePath = path (it stays so); the result of Read when a file is there, else 0.
    int Load(const std::string& path);
    // Writes the file at FilePath in one piece: false, with the old file (if any) left whole, when it could not be
    // written or is read-only.
    bool Write(bool withResults);
    // Write to path; FilePath keeps its value.
    bool SaveAs(const std::string& path, bool withResults);
    // SaveAs to a file the operator picked in a file dialog: saved where the symbolic links he chose lead.
    bool SavePickedAs(const std::string& path, bool withResults);
    // The file's text as Write writes it.
    std::string FormatText(bool withResults) const;

    std::string FilePath;
    std::string ModelName;
    std::string Serial;
    int Type = 0;         // 0 current data, 1 calibration, 2 measurement, 3 written, 4 manual gamma (5 preset file)
    std::string DateText; // "Date" as it stood in the file
    std::int64_t SaveTime = 0; // seconds since 1970; 0 = none
    int UsageTime = 0;
    const bool* pAllowCancel = nullptr; // the batch runs' allow-cancel argument; null = Cancel allowed
    int Bright = 0;
    int BCLM = 0;
    int BCLB = 0;
    int BRAD = 0;
    int VLMP = 0;
    int INPS = 0;
    std::string Result;        // "OK" or "NG"
    std::string ResultComment; // may hold line breaks
    int TargetBrightnessType = 0;
    int TargetBrightness = 0;
    int TargetWhite = 0;
    double TargetCIE_WX = 0;
    double TargetCIE_WY = 0;
    int TargetColorTemp = 0;
    int TargetGammaType = 0;
    int TargetGamma = 0;

private:
    enum class Section { None, Calibration, PointAdjust, UserGamma, Results };
    // One key of the current section in the given pass (1 or 2); false ends the read (memory ran out or a count
    // beyond its limit).
    bool ReadKey(Section section, int pass, const std::string& key, const std::string& value);
    void ReadCalibrationKey(const std::string& key, const std::string& value);
    void ReadResultsKey(const std::string& key, const std::string& value);
    bool ReadCount(int pass, const std::string& value, bool points);
    void ReadPointEntry(const std::string& key, const std::string& value);
    void ReadGammaEntry(const std::string& key, const std::string& value);

    std::vector<ST_WB_POINT> Points;        // PositionNum entries
    std::vector<ST_GAMMA_POINT> GammaTable; // Range entries
    CCalibrationResult result;
};
