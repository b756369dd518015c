#include "Stellwarden/registry/StoreTransaction.h"

#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/fault_point.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

StoreLock::StoreLock() {
    TOLVEX_Lock();
    std::string failedPath;
    // A pair that cannot be finished here is reported at the next start (FinishStoreTables there says which).
    FinishStoreTables(GetPanelTreeFiles(), &failedPath);
}

StoreTransaction::StoreTransaction(StoreTable table, std::string path, MissingTable missing)
    : table_(table), path_(std::move(path)) {
    // The lock is held already (lock_ is built first), so no other program adds or removes the file between the
    // test and the open.
    fileMissing_ = !TreePathExists(path_);
    if (fileMissing_ && missing == MissingTable::LeaveClosed) {
        return;
    }
    const char* file = fileMissing_ ? nullptr : path_.c_str();
    handle_ = table_ == StoreTable::Panels ? TOLVEX_OpenPanel(file) : TOLVEX_OpenGroup(file);
}

StoreTransaction::~StoreTransaction() {
    End();
}

bool StoreTransaction::Save() {
    if (!handle_) {
        return false;
    }
    return (table_ == StoreTable::Panels ? TOLVEX_SavePanel(handle_, path_.c_str())
                                         : TOLVEX_SaveGroup(handle_, path_.c_str())) != 0;
}

bool StoreTransaction::DeleteRecord(int number) {
    if (!handle_) {
        return false;
    }
    if (table_ == StoreTable::Panels) {
        const int index = TOLVEX_FindPanelData(handle_, number, nullptr);
        return index < 0 || TOLVEX_DeletePanelData(handle_, index) != 0;
    }
    const int index = TOLVEX_FindGroupData(handle_, number, nullptr);
    return index < 0 || TOLVEX_DeleteGroupData(handle_, index) != 0;
}

void StoreTransaction::End() {
    if (handle_) {
        if (table_ == StoreTable::Panels) {
            TOLVEX_ClosePanel(handle_);
        } else {
            TOLVEX_CloseGroup(handle_);
        }
        handle_ = nullptr;
    }
    lock_.Release();
}

bool DeleteStoredRecord(StoreTable table, const std::string& path, int number) {
    StoreTransaction transaction(table, path, MissingTable::LeaveClosed);
    return transaction.FileMissing() || (transaction.DeleteRecord(number) && transaction.Save());
}

namespace {

constexpr int kIdsTablesNotFinished = 62550;

// The current text of a table file; empty when there is none. False when it exists but cannot be read.
bool ReadTable(const std::string& path, bool* existed, std::string* content) {
    content->clear();
    *existed = TreePathExists(path);
    return !*existed || platform::ReadSharedFile(path, *content);
}

// Puts a table back as it was: its old text, or no file.
void PutBack(const std::string& path, bool existed, const std::string& content) {
    if (existed) {
        platform::WriteFileAtomic(path, content);
    } else {
        ::unlink(path.c_str());
    }
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Hidden names beside the tables that no save of a single file uses: where each new table of a pair waits, and
// the mark that both are complete.
std::string StagedPath(const std::string& table) {
    return platform::HiddenPathBeside(table, ".next");
}

std::string PairMarkPath(const PanelTreeFiles& files) {
    std::string folder = files.panels;
    platform::RemoveFileName(folder);
    return platform::HiddenPathBeside(platform::PathAppend(folder, "Tables"), ".next");
}

bool StageTable(platform::AtomicFile& file, const std::string& path, std::string_view content) {
    return file.Open(path) && file.Write(content) && file.Stage(StagedPath(path));
}

} // namespace

bool ReadStoreTables(const PanelTreeFiles& files, StoreTablesBefore* before, std::string* failedPath) {
    if (!ReadTable(files.panels, &before->panelsExisted, &before->panels)) {
        *failedPath = files.panels;
        return false;
    }
    if (!ReadTable(files.groups, &before->groupsExisted, &before->groups)) {
        *failedPath = files.groups;
        return false;
    }
    return true;
}

bool ReplaceStoreTables(const PanelTreeFiles& files, const StoreTablesBefore& before, std::string_view panels,
                        std::string_view groups, std::string* failedPath) {
    const std::string mark = PairMarkPath(files);
    platform::AtomicFile panelsFile;
    platform::AtomicFile groupsFile;
    if (!StageTable(panelsFile, files.panels, panels)) {
        *failedPath = files.panels;
        return false;
    }
    if (!StageTable(groupsFile, files.groups, groups)) {
        *failedPath = files.groups;
        return false;
    }
    // From the mark on the pair is one step: a crash now is finished, not dropped, by the next lock holder.
    if (!platform::WriteFileAtomic(mark, {})) {
        *failedPath = files.panels;
        return false;
    }
    platform::FaultPoint("store-tables-marked");
    if (!panelsFile.Commit()) {
        ::unlink(mark.c_str()); // before the staged tables go, so that no half pair is ever marked complete
        *failedPath = files.panels;
        return false;
    }
    platform::FaultPoint("store-tables-between-renames");
    if (!groupsFile.Commit()) {
        PutBack(files.panels, before.panelsExisted, before.panels);
        ::unlink(mark.c_str());
        *failedPath = files.groups;
        return false;
    }
    ::unlink(mark.c_str());
    return true;
}

bool FinishStoreTables(const PanelTreeFiles& files, std::string* failedPath, std::string* reason) {
    const std::string mark = PairMarkPath(files);
    // Every save of a table makes its temporary file under the store lock, which the caller holds.
    for (const std::string* path : {&files.panels, &files.groups, &mark}) {
        platform::RemoveSaveLeftovers(*path);
    }
    if (!Exists(mark)) {
        // Killed before both were complete: the old pair stands.
        ::unlink(StagedPath(files.panels).c_str());
        ::unlink(StagedPath(files.groups).c_str());
        return true;
    }
    for (const std::string* table : {&files.panels, &files.groups}) {
        const std::string staged = StagedPath(*table);
        // A staged table that is gone took its name before the interruption.
        if (Exists(staged) && ::rename(staged.c_str(), table->c_str()) != 0) {
            *failedPath = *table;
            if (reason != nullptr) {
                *reason = std::strerror(errno);
            }
            return false;
        }
    }
    ::unlink(mark.c_str());
    return true;
}

void FinishStoreTablesAtStart(const PanelTreeFiles& files) {
    TOLVEX_Lock();
    std::string failedPath;
    std::string reason;
    const bool finished = FinishStoreTables(files, &failedPath, &reason);
    TOLVEX_Unlock();
    if (!finished) {
        ui::MessageBox(ui::LoadResString(kIdsTablesNotFinished) + "\n\n" + failedPath + "\n" + reason,
                       ui::MB_OK | ui::MB_ICONERROR);
    }
}
