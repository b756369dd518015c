#include "Stellwarden/registry/StoreTransaction.h"

#include "Stellwarden/registry/PanelTreeFiles.h"

StoreTransaction::StoreTransaction(StoreTable table, std::string path, MissingTable missing)
    : table_(table), path_(std::move(path)) {
    // The lock is held already (lock_ is built first), so no other program adds or removes the file between the
    // test and the open.
    fileMissing_ = !PathExists(path_);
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
