// The calibration log: one line per engine event, to a dated file per model in the calibration log folder, to the
// console, or nowhere, as Calibration.ini MakeLog chooses.
#pragma once

#include <string>
#include <string_view>

class CalibrationLog {
public:
    static constexpr int kOff = 0;
    static constexpr int kFile = 1;
    static constexpr int kConsole = 2;
    static constexpr int kMaxMessage = 398;
    static constexpr int kCannotOpen = 11;

    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    // The model whose runs are logged; names the file.
    void SetModelName(std::string modelName) { modelName_ = std::move(modelName); }
    // The folder of the log files; empty (the default) is the program's calibration log folder.
    void SetFolder(std::string folder) { folder_ = std::move(folder); }

    // Writes one line, the message cut to 398 characters: 0 written or no log; 11 when the file did not open
    // (the line is lost and the operator is warned).
    int Write(std::string_view message);
    // Write with a printf format of the program's own (never a text from a script or a file).
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The file a line written now goes to.
    std::string FilePath() const;

private:
    std::string Folder() const;
    int mode_ = kOff;
    std::string modelName_;
    std::string folder_;
};
