// Shared pieces of the log-on tests: a data folder of the test process's own, the two files in it, and scripts
// that work a modal dialog once it shows.
#pragma once

#include "tests/platform/test_support.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace logontest {

using platform::test::ReadFile;
using platform::test::WriteFile;

// The data folder: below a temporary common application-data folder set before the program first asks for it,
// so that every test of the process uses the same one (the program keeps it for the run).
const std::string& DataFolder();
std::string PasswordFile();
std::string ConfigIni();
// Removes both files, and gives back write access to them, before each test.
void ResetDataFolder();

// A password file of three lines holding the stored forms of the texts.
void WritePasswords(const std::string& administrator, const std::string& normal, const std::string& restricted);
// The plain texts of a password file's lines (a line that does not decode gives "<bad>").
std::vector<std::string> ReadPasswordLines();

// [Config] key of HLVCtrl.ini as text, "<none>" when missing.
std::string ConfigValue(const char* key);
void SetConfigValue(const char* key, const std::string& value);

// Polls for a modal dialog of type T and, once it shows, runs the action on it. A dialog the action leaves open
// fails the test and is closed, so that no test hangs. When the object goes, polling stops; a script that never
// ran fails the test unless mustRun is false.
class ModalScript {
public:
    template <class T> static std::unique_ptr<ModalScript> On(std::function<void(T&)> action, bool mustRun = true) {
        return std::unique_ptr<ModalScript>(new ModalScript(
            [action](QWidget* widget) {
                auto* dialog = dynamic_cast<T*>(widget);
                if (dialog)
                    action(*dialog);
                return dialog != nullptr;
            },
            mustRun));
    }
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool Ran() const { return ran_; }

private:
    ModalScript(std::function<bool(QWidget*)> tryRun, bool mustRun);
    void Poll();

    std::function<bool(QWidget*)> tryRun_;
    bool mustRun_;
    bool ran_ = false;
    int polls_ = 0;
    QTimer timer_;
};

template <class T> std::unique_ptr<ModalScript> OnModal(std::function<void(T&)> action, bool mustRun = true) {
    return ModalScript::On<T>(std::move(action), mustRun);
}

// Clicks the push button with the id in widget (a real mouse click).
void ClickButton(QWidget* parent, int id);
// Replaces the text of the edit with the id, as typed.
void TypeText(QWidget* parent, int id, const std::string& text);

} // namespace logontest
