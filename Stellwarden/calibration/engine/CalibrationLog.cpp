#include "Stellwarden/calibration/engine/CalibrationLog.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/MonitorSearchText.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kIdsCannotOpenLog = 7160; // "Can not open log file."
constexpr int kIdsCode = 7655;          // "(CODE=%03d)"
constexpr int kLogOpenCode = 12;

// The console is opened once in the program's life.
std::atomic<bool> consoleOpened{false};

std::string TimeStamp() {
    const platform::LocalTime now = platform::GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d:%02d:%02d:%02d", now.month, now.day, now.hour, now.minute, now.second);
    return text;
}

// Appends line to the file path in folder, which is opened (made when missing) by the rule of the program's own
// folders, so that no link planted in its place has the log written elsewhere.
bool AppendLine(const std::string& path, const std::string& folderPath, const std::string& line) {
    platform::OwnFolder folder;
    if (!folder.Open(folderPath, true))
        return false;
    const mode_t mode = folder.IsGroupShared() ? 0660 : 0666;
    const std::string name = path.substr(path.rfind('/') + 1);
    const int fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && written;
}

} // namespace

std::string CalibrationLog::Folder() const {
    if (!folder_.empty())
        return folder_;
    // Built here rather than through the application's getter, whose kept text the GUI thread shares.
    return platform::PathAppend(PanelTreeApp().GetDataFolder(),
                                platform::NativeSeparators(ui::LoadResString(kIdsCalibrationLog)));
}

std::string CalibrationLog::FilePath() const {
    const platform::LocalTime now = platform::GetLocalTime();
    char date[32];
    std::snprintf(date, sizeof date, "_log_%4d_%02d_%02d.csv", now.year, now.month, now.day);
    return platform::PathAppend(Folder(), MakeFileNameSafe(modelName_) + date);
}

int CalibrationLog::Write(std::string_view message) {
    if (message.size() > static_cast<std::size_t>(kMaxMessage))
        message = message.substr(0, kMaxMessage);
    const std::string line = TimeStamp() + "," + std::string(message) + "\n";
    if (mode_ == kConsole) {
        if (!consoleOpened.exchange(true))
            std::fputs("Open Console\n", stdout);
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (mode_ != kFile)
        return 0;
    const std::string path = FilePath();
    if (AppendLine(path, Folder(), line))
        return 0;
    ui::MessageRequest box;
    box.text = ui::LoadResString(kIdsCannotOpenLog) + path + ui::FormatResString(kIdsCode, {kLogOpenCode});
    box.type = ui::MB_OK | ui::MB_TOPMOST | ui::MB_ICONWARNING;
    ui::Prompt(box);
    return kCannotOpen;
}

int CalibrationLog::Printf(const char* format, ...) {
    char message[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return Write(message);
}
