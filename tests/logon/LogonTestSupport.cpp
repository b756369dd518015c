/*
 * Gives the log-on tests a data folder with known contents and works the dialogs that would
 * otherwise block them. The folder is settled on first use, and the file helpers build their paths
 * from it, encoding or decoding the stored text on the way. A script starts its timer when
 * constructed, so it must exist before the call that opens the modal dialog, whose nested event
 * loop then delivers the ticks. The click and typing helpers look controls up by id and send them
 * input events, also from inside such a script.
 */
#include "LogonTestSupport.h"

#include "Stellwarden/app/PasswordFile.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "TOLVEX/StoredText.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

namespace logontest {

namespace {

constexpr int kPollIntervalMs = 5;
// At 5 ms a poll this is about five seconds of looking for a dialog.
constexpr int kMaxPolls = 1000;

} // namespace

const std::string& DataFolder() {
    // Declared before the folder string because the lambda below needs its path when it runs.
    static platform::test::TempDir home;
    static const std::string folder = [] {
        ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
        return std::string(theApp.GetDataFolder());
    }();
    return folder;
}

std::string PasswordFile() {
    return DataFolder() + "/" + kPasswordFileName;
}

std::string ConfigIni() {
    return DataFolder() + "/" + kConfigIniName;
}

void ResetDataFolder() {
    for (const std::string& path : {PasswordFile(), ConfigIni()}) {
        std::error_code ignored;
        // Errors are ignored here and below because a missing file is a normal starting state.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                     ignored);
        // remove_all rather than remove, as a test may have put a folder in the file's place.
        std::filesystem::remove_all(path, ignored);
    }
}

void WritePasswords(const std::string& administrator, const std::string& normal, const std::string& restricted) {
    std::string content;
    for (const std::string* password : {&administrator, &normal, &restricted}) {
        std::string stored;
        EncodeStoredText(password->c_str(), &stored);
        content += stored + "\r\n";
    }
    WriteFile(PasswordFile(), content);
}

std::vector<std::string> ReadPasswordLines() {
    std::vector<std::string> lines;
    const std::string content = ReadFile(PasswordFile());
    std::size_t start = 0;
    // Content that ends in a line break gives no extra empty line: for "ab\r\n\r\n" the start
    // moves from 0 to 4 to 6, the size, which yields two lines.
    while (start < content.size()) {
        const std::size_t end = content.find("\r\n", start);
        const std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string plain;
        lines.push_back(DecodeStoredText(line.c_str(), &plain) ? plain : "<bad>");
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

std::string ConfigValue(const char* key) {
    return platform::ReadProfileString(kConfigSection, key, "<none>", ConfigIni());
}

void SetConfigValue(const char* key, const std::string& value) {
    // A fatal assertion only leaves this helper, which therefore returns void; the calling test
    // goes on.
    ASSERT_TRUE(platform::WriteProfileString(kConfigSection, key, value, ConfigIni()));
}

ModalScript::ModalScript(std::function<bool(QWidget*)> tryRun, bool mustRun)
    : tryRun_(std::move(tryRun)), mustRun_(mustRun) {
    timer_.setInterval(kPollIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
    if (mustRun_ && !ran_)
        ADD_FAILURE() << "the expected modal dialog never showed";
}

void ModalScript::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && !ran_) {
        // Stopped before the action, which may run an event loop of its own. ran_ is still false
        // at that point, so another tick would start the script a second time.
        timer_.stop();
        ran_ = tryRun_(modal);
        // A dialog of another type: keep looking. Such polls return before the counter and do not
        // use up the limit.
        if (!ran_) {
            timer_.start();
            return;
        }
        // The dialog is used again after the action, so an action may close it but must not delete
        // it.
        if (modal->isVisible()) {
            ADD_FAILURE() << "the script left its dialog open";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(-1);
        }
        return;
    }
    if (++polls_ > kMaxPolls)
        timer_.stop();
}

void ClickButton(QWidget* parent, int id) {
    auto* button = ui::FindControl<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    // A check box takes clicks on its box and label only, so click near its left edge.
    const bool checkBox = qobject_cast<QCheckBox*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, checkBox ? QPoint(6, button->height() / 2) : button->rect().center());
}

void TypeText(QWidget* parent, int id, const std::string& text) {
    auto* edit = ui::FindControl<QLineEdit>(parent, id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->clear();
    // The test library types only ASCII keys; other characters are inserted as an input method would.
    for (const QChar c : ui::ToQString(text)) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

} // namespace logontest
