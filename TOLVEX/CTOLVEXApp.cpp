/*
 * Holds the library's shared state: the open panel and group tables, the last error text and the
 * lock shared with other programs. A handle is the address of a table owned here; it is looked up
 * in the list before use and ends when its table is closed. Failures go through SetErrorText,
 * which stores the text and may show it. Lock and Unlock take effect only after CreateLock has
 * succeeded.
 */
#include "TOLVEX/CTOLVEXApp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

#include "TOLVEX/CGroupData.h"
#include "TOLVEX/CPanelData.h"
#include "platform/message_sink.h"
#include "platform/named_lock.h"

namespace {

constexpr const char* kLockName = "Global\\Larkspan TOLVEX Lock";
constexpr const char* kBoxCaption = "TOLVEX Library";

template <typename Table> Table* FindTable(const std::vector<std::unique_ptr<Table>>& tables, const void* handle) {
    // Only addresses are compared and the handle is never dereferenced, so a stale or foreign one
    // simply gives no match.
    for (const auto& table : tables) {
        if (table.get() == handle) {
            return table.get();
        }
    }
    return nullptr;
}

template <typename Table> bool EraseTable(std::vector<std::unique_ptr<Table>>& tables, const void* handle) {
    const auto found =
        std::find_if(tables.begin(), tables.end(), [handle](const auto& table) { return table.get() == handle; });
    if (found == tables.end()) {
        return false;
    }
    // This destroys the table, so pointers that IsOpenPanel or IsOpenGroup gave out for it must
    // not be used afterwards.
    tables.erase(found);
    return true;
}

} // namespace

CTOLVEXApp::CTOLVEXApp() = default;
CTOLVEXApp::~CTOLVEXApp() = default;

CTOLVEXApp& GetTOLVEXApp() {
    static CTOLVEXApp app;
    return app;
}

void CTOLVEXApp::SetErrorText(const std::string& text) {
    lastError_ = text;
    // The text is stored even when boxes are switched off; an empty text clears the last error
    // without a box.
    if (show_ && !lastError_.empty()) {
        platform::MessageRequest box;
        box.caption = kBoxCaption;
        box.text = lastError_;
        box.icon = platform::MessageIcon::Warning;
        box.buttons = platform::MessageButtons::Ok;
        box.topMost = true;
        platform::ShowMessage(box);
    }
}

void CTOLVEXApp::SetSystemErrorText(const char* prefix, int errorCode, const char* file) {
    // With all parts given, the text is the prefix, a blank line, the system's message and the
    // file on a line of its own.
    std::string text;
    if (prefix) {
        text.append(prefix).append("\n\n");
    }
    if (errorCode != 0) {
        text.append(std::system_category().message(errorCode));
    }
    if (file) {
        text.append("\n").append(file);
    }
    SetErrorText(text);
}

CPanelData* CTOLVEXApp::IsOpenPanel(void* handle) {
    CPanelData* table = FindTable(panels_, handle);
    if (!table) {
        SetErrorText("Invalid panel handle.");
    }
    return table;
}

CGroupData* CTOLVEXApp::IsOpenGroup(void* handle) {
    CGroupData* table = FindTable(groups_, handle);
    if (!table) {
        SetErrorText("Invalid group handle.");
    }
    return table;
}

void CTOLVEXApp::Add(std::unique_ptr<CPanelData> table) {
    panels_.push_back(std::move(table));
}

void CTOLVEXApp::Add(std::unique_ptr<CGroupData> table) {
    groups_.push_back(std::move(table));
}

bool CTOLVEXApp::ClosePanel(void* handle) {
    // An unknown handle gives false without an error text, unlike IsOpenPanel.
    return EraseTable(panels_, handle);
}

bool CTOLVEXApp::CloseGroup(void* handle) {
    return EraseTable(groups_, handle);
}

void CTOLVEXApp::CloseAllTables() {
    panels_.clear();
    groups_.clear();
}

bool CTOLVEXApp::DeleteFile(const char* prefix, const char* path) {
    // A null path becomes an empty one, for which unlink fails, so it is reported like other
    // failures.
    const char* file = path ? path : "";
    if (::unlink(file) == 0) {
        return true;
    }
    SetSystemErrorText(prefix, errno, file);
    return false;
}

void CTOLVEXApp::CreateLock() {
    // A second call keeps only the newest handle.
    auto lock = std::make_unique<platform::NamedLock>(kLockName);
    if (!lock->IsValid()) {
        // Without the lock other programs could change the tables at the same time: say so.
        lock_ = nullptr;
        SetErrorText(lock->ErrorText());
        return;
    }
    lock_ = std::move(lock);
}

void CTOLVEXApp::CloseLock() {
    lock_.reset();
}

void CTOLVEXApp::Lock() {
    if (lock_) {
        // The wait has no time limit, so each Lock needs its Unlock or other users of the name may
        // wait forever.
        lock_->Acquire(platform::NamedLock::kInfinite);
    }
}

void CTOLVEXApp::Unlock() {
    if (lock_) {
        lock_->Release();
    }
}
