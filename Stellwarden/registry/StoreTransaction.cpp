#include "Stellwarden/registry/StoreTransaction.h"

#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/shared_file.h"

#include <unistd.h>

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
    if (!platform::WriteFileAtomic(files.panels, panels)) {
        *failedPath = files.panels;
        return false;
    }
    if (!platform::WriteFileAtomic(files.groups, groups)) {
        PutBack(files.panels, before.panelsExisted, before.panels);
        *failedPath = files.groups;
        return false;
    }
    return true;
}
