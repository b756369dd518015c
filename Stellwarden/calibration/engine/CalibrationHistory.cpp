#include "Stellwarden/calibration/engine/CalibrationHistory.h"

#include "Stellwarden/calibration/engine/CalibrationFileNames.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::string Describe(const std::string& path, int error) {
    return path + "\n" + std::strerror(error);
}

// A hidden name beside path that no calibration name pattern ("*.ini") matches; the file is created empty.
int CreateTemporaryBeside(const std::string& path, std::string* tempPath) {
    std::string folder = path;
    std::string name = path;
    if (platform::RemoveFileName(folder)) {
        name = path.substr(folder.size() + (folder == "/" ? 0 : 1));
    } else {
        folder.clear();
    }
    std::string pattern = platform::PathAppend(folder, "." + name + ".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        *tempPath = pattern;
    }
    return fd;
}

// Renames from to to unless to exists already.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename: a second link fails just as well on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

bool Exists(const std::string& path, struct stat* info) {
    return ::lstat(path.c_str(), info) == 0;
}

} // namespace

CalibrationHistoryRotation::CalibrationHistoryRotation(std::string folder, int type, const std::string& model,
                                                       const std::string& serial)
    : folder_(std::move(folder)) {
    if (type == kCalibrationTypeCurrent) {
        newFilePath_ = platform::PathAppend(folder_, CalibrationDataFileName(type, model, serial));
        return;
    }
    for (int generation = 1; generation <= kCalibrationGenerations; ++generation) {
        const std::string name = CalibrationDataFileName(type, model, serial, generation);
        if (!name.empty()) {
            generations_.push_back(platform::PathAppend(folder_, name));
        }
    }
    if (!generations_.empty()) {
        newFilePath_ = generations_.front();
    }
}

CalibrationHistoryRotation::~CalibrationHistoryRotation() {
    if (!committed_) {
        Undo();
    }
}

bool CalibrationHistoryRotation::Fail(const std::string& path, int error) {
    errorText_ = Describe(path, error);
    Undo();
    return false;
}

bool CalibrationHistoryRotation::Rotate() {
    if (newFilePath_.empty()) {
        return Fail(platform::PathAppend(folder_, "?"), EINVAL);
    }
    // A folder in the way can neither be deleted nor be a generation: refuse before anything moves.
    for (const std::string& path : generations_) {
        struct stat info {};
        if (Exists(path, &info) && S_ISDIR(info.st_mode)) {
            return Fail(path, EISDIR);
        }
    }
    if (generations_.empty()) {
        return true;
    }
    struct stat info {};
    const std::string& oldest = generations_.back();
    if (Exists(oldest, &info)) {
        // Moved aside over an empty placeholder of our own, so that it can come back if a later step fails.
        std::string aside;
        const int fd = CreateTemporaryBeside(oldest, &aside);
        if (fd < 0) {
            return Fail(oldest, errno);
        }
        ::close(fd);
        if (::rename(oldest.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            ::unlink(aside.c_str());
            return Fail(oldest, error);
        }
        asidePath_ = aside;
    }
    for (std::size_t i = generations_.size() - 1; i > 0; --i) {
        const std::string& from = generations_[i - 1];
        const std::string& to = generations_[i];
        if (!Exists(from, &info)) {
            continue;
        }
        if (const int error = RenameNoReplace(from, to); error != 0) {
            return Fail(from, error);
        }
        moves_.emplace_back(from, to);
    }
    return true;
}

void CalibrationHistoryRotation::Commit() {
    committed_ = true;
    moves_.clear();
    if (!asidePath_.empty()) {
        platform::SetReadOnly(asidePath_, false);
        ::unlink(asidePath_.c_str());
        asidePath_.clear();
    }
}

void CalibrationHistoryRotation::Undo() {
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
        RenameNoReplace(move->second, move->first);
    }
    moves_.clear();
    if (!asidePath_.empty()) {
        RenameNoReplace(asidePath_, generations_.back());
        asidePath_.clear();
    }
}

StagedCalibrationFile::~StagedCalibrationFile() {
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
    }
}

bool StagedCalibrationFile::Fail(const std::string& path, int error) {
    errorText_ = Describe(path, error);
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    return false;
}

bool StagedCalibrationFile::Write(const std::string& path, const std::string& content) {
    path_ = path;
    const int fd = CreateTemporaryBeside(path, &tempPath_);
    if (fd < 0) {
        return Fail(path, errno);
    }
    std::string folder = path;
    platform::RemoveFileName(folder);
    const mode_t mode = platform::NewFileModeIn(folder).value_or(0666 & ~platform::CurrentUmask());
    std::size_t done = 0;
    int error = 0;
    while (done < content.size() && error == 0) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno != EINTR) {
            error = errno;
        } else if (written == 0) {
            error = EIO;
        } else if (written > 0) {
            done += static_cast<std::size_t>(written);
        }
    }
    // Saved files are read-only: the file never has a writable moment under its name.
    if (error == 0 && (::fchmod(fd, mode & ~kWriteBits) != 0 || ::fsync(fd) != 0)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 || Fail(path, error);
}

bool StagedCalibrationFile::Publish() {
    if (tempPath_.empty()) {
        return Fail(path_, EBADF);
    }
    if (const int error = RenameNoReplace(tempPath_, path_); error != 0) {
        return Fail(path_, error);
    }
    tempPath_.clear();
    return true;
}
