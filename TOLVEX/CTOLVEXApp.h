#pragma once
// The library's process-wide state: open tables, show flag, last-error text and the cross-process store lock.

#include <memory>
#include <string>
#include <vector>

class CPanelData;
class CGroupData;
namespace platform {
class NamedLock;
}

class CTOLVEXApp {
public:
    CTOLVEXApp();
    ~CTOLVEXApp();
    CTOLVEXApp(const CTOLVEXApp&) = delete;
    CTOLVEXApp& operator=(const CTOLVEXApp&) = delete;

    // Empties the last-error text, then sets text (NULL or empty: none); a non-empty text is shown in the
    // "TOLVEX Library" box when the show flag is set.
    void SetErrorText(const std::string& text);
    void ClearErrorText() { lastError_.clear(); }
    // prefix, "\n\n", the system's text for errorCode, "\n", file; each part only when given.
    void SetSystemErrorText(const char* prefix, int errorCode, const char* file);
    const std::string& LastErrorText() const { return lastError_; }
    void SetShowFlag(bool show) { show_ = show; }

    // Handle lookup by identity; a failed lookup sets "Invalid panel handle." / "Invalid group handle.".
    CPanelData* IsOpenPanel(void* handle);
    CGroupData* IsOpenGroup(void* handle);

    void AddPanel(std::unique_ptr<CPanelData> table);
    void AddGroup(std::unique_ptr<CGroupData> table);
    // Remove and delete one table; false when the handle is not open.
    bool ClosePanel(void* handle);
    bool CloseGroup(void* handle);
    void CloseAllTables();

    // Deletes the file at path; on failure sets prefix, the system's text for the cause and the path.
    bool DeleteFile(const char* prefix, const char* path);

    void CreateLock();
    void CloseLock();
    void Lock();
    void Unlock();

private:
    std::vector<std::unique_ptr<CPanelData>> panels_;
    std::vector<std::unique_ptr<CGroupData>> groups_;
    bool show_ = true;
    std::string lastError_;
    std::unique_ptr<platform::NamedLock> lock_; // none when it could not be created
};

// The one library state of this process.
CTOLVEXApp& GetTOLVEXApp();
