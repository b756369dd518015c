// Saving one calibration data file into a monitor's history: the new file is written beside its name first, the
// older generations move up to make room, and the file takes its name, read-only, only when all of that worked.
// Until then every step is undone when the save ends, so a failure leaves the history as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Moves a history up one generation (the oldest aside, second to third, first to second). Undone when the object
// ends uncommitted; Commit deletes the oldest generation for good.
class CalibrationHistoryRotation {
public:
    CalibrationHistoryRotation(std::string folder, int type, const std::string& model, const std::string& serial);
    ~CalibrationHistoryRotation();
    CalibrationHistoryRotation(const CalibrationHistoryRotation&) = delete;
    CalibrationHistoryRotation& operator=(const CalibrationHistoryRotation&) = delete;

    // Makes the first generation's name free (nothing to do for type 0). False on the first step that failed,
    // with nothing changed.
    bool Rotate();
    // Keeps the rotation and deletes the generation that fell out of the history.
    void Commit();
    // The path of the new file: the first generation, or the current-data file.
    const std::string& NewFilePath() const { return newFilePath_; }
    // What failed: the path and the system's reason.
    const std::string& ErrorText() const { return errorText_; }

private:
    bool Fail(const std::string& path, int error);
    void Undo();

    std::string folder_;
    std::vector<std::string> generations_; // paths of generation 1..3; empty for type 0
    std::string newFilePath_;
    std::vector<std::pair<std::string, std::string>> moves_; // renames done, from -> to
    std::string asidePath_;                                  // where the oldest generation waits to be deleted
    std::string errorText_;
    bool committed_ = false;
};

// A new file written under a temporary name in its folder, read-only from the start; removed unless published.
class StagedCalibrationFile {
public:
    StagedCalibrationFile() = default;
    ~StagedCalibrationFile();
    StagedCalibrationFile(const StagedCalibrationFile&) = delete;
    StagedCalibrationFile& operator=(const StagedCalibrationFile&) = delete;

    // Writes content in full to a new file beside path (synced to disk).
    bool Write(const std::string& path, const std::string& content);
    // Gives the written file its name; false when a file of that name exists or the rename failed.
    bool Publish();
    const std::string& ErrorText() const { return errorText_; }

private:
    bool Fail(const std::string& path, int error);

    std::string tempPath_;
    std::string path_;
    std::string errorText_;
};
