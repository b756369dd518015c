/*
 * Composes the text of a communication failure and turns the operator's answer into a result
 * number. SetErrorInfo builds the message from string resources and keeps it with the Skip Monitor
 * permission; DoModal copies both into the controls and runs the box, so SetErrorInfo has to come
 * first. The buttons, accept and reject end the box through done() with one of the result
 * constants, which exec then returns. The display name of a failed command is read from a CSV file
 * whose path override is shared by all boxes and guarded by a mutex.
 */
#include "Stellwarden/dispatch/CErrorMessageBox.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "link/common/TpxTypes.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <mutex>
#include <utility>

namespace {

// String ids of the box's texts.
constexpr int kIdsMonitorName = 149;   // "Monitor Name : %s\r\n"
constexpr int kIdsCommand = 150;       // "Command : %s\r\n"
constexpr int kIdsComBusy = 151;       // open failure, serial
constexpr int kIdsComCannotOpen = 152; // 7, serial
constexpr int kIdsComTimeout = 153;    // 8, serial
constexpr int kIdsErrReturned = 154;   // 9
constexpr int kIdsComOther = 179;      // any other code, serial
constexpr int kIdsCheckList = 232;     // after 154
constexpr int kIdsLocked = 249;        // 10
constexpr int kIdsLanBusy = 263;       // open failure, LAN
constexpr int kIdsLanOther = 264;      // any other code, LAN
constexpr int kIdsLanCannotOpen = 265; // 7, LAN
constexpr int kIdsLanTimeout = 266;    // 8, LAN
constexpr int kIdsNotLan = 278;        // 14, LAN
constexpr int kIdsNotSerial = 279;     // 14, serial
constexpr int kIdsAuthFailed = 280;    // 12
constexpr int kIdsAccessDenied = 281;  // 13
constexpr int kIdsFailToGet = 293;     // "Fail to get %s.\r\n\r\n"
constexpr int kIdsFailToSet = 294;     // "Fail to set %s.\r\n\r\n"
// An open failure because the link's lock cannot be used at all, and why.
constexpr int kIdsLockUnusable = 63302;

// The Skip Command button is never shown; it keeps its place in the template.
constexpr ControlTemplate kControls[] = {
    {ControlKind::ReadOnlyText, CErrorMessageBox::kMessageId, "", 7, 7, 296, 128},
    {ControlKind::PushButton, CErrorMessageBox::kRetryCommandId, "&Retry Command", 115, 142, 60, 14},
    {ControlKind::PushButton, CErrorMessageBox::kSkipCommandId, "&Skip Command", 50, 142, 60, 14},
    {ControlKind::PushButton, CErrorMessageBox::kSkipMonitorId, "Skip &Monitor", 180, 142, 60, 14},
    {ControlKind::PushButton, CErrorMessageBox::kAbortId, "&Abort", 245, 142, 58, 14},
};
constexpr DialogTemplate kTemplate{"Communication Error", 310, 163, kControls};
constexpr char kCommandNameFileName[] = "CommandName.csv";

using ui::FormatResString;

std::mutex commandNameMutex;
std::string commandNameOverride;

} // namespace

std::string LookUpCommandName(const std::string& commandNameFile, const std::string& commandText) {
    CCsvFile file;
    if (!file.Open(true, commandNameFile.c_str()))
        return {};
    // A command is its four-letter keyword plus a parameter, so "RSET0001" is looked up as "RSET".
    // A text shorter than four characters is used whole; substr does not throw from position 0.
    const std::string key = commandText.substr(0, 4);
    while (file.ReadLine()) {
        std::string field;
        file.NextField(field);
        // The field variable is new for each line, so a line without a first field is not compared
        // with the value of the line before.
        if (field != key)
            continue;
        std::string name;
        // The first matching line decides, even when its second field is missing; later lines with
        // the same keyword are not read.
        return file.NextField(name) ? name : std::string();
    }
    return {};
}

void CErrorMessageBox::SetCommandNameFile(const std::string& path) {
    std::lock_guard lock(commandNameMutex);
    commandNameOverride = path;
}

std::string CErrorMessageBox::CommandNameFile() {
    {
        // The block ends the lock before the default path is built. The override is returned as a
        // copy, so a later SetCommandNameFile cannot change it in the caller's hands.
        std::lock_guard lock(commandNameMutex);
        if (!commandNameOverride.empty())
            return commandNameOverride;
    }
    return platform::PathAppend(platform::GetProgramFolder(), kCommandNameFileName);
}

CErrorMessageBox::CErrorMessageBox(QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
    messageEdit_ = ui::FindControl<QPlainTextEdit>(this, kMessageId);
    skipCommand_ = ui::FindControl<QPushButton>(this, kSkipCommandId);
    skipMonitor_ = ui::FindControl<QPushButton>(this, kSkipMonitorId);
    // The edit gets the focus when the box opens and would receive Enter itself, so its key events
    // have to pass through eventFilter first.
    messageEdit_->installEventFilter(this);
    // Each button ends the box directly with its own result. The init-capture is needed because a
    // lambda cannot capture a structured binding plainly before C++20.
    for (const auto& [id, result] : {std::pair{kRetryCommandId, kRetryCommand}, std::pair{kSkipCommandId, kSkipCommand},
                                     std::pair{kSkipMonitorId, kSkipMonitor}, std::pair{kAbortId, kAbort}})
        OnCommand(this, id, [this, result = result] { done(result); });
}

void CErrorMessageBox::SetErrorInfo(bool openFailure, int code, const PANEL_DATA* monitor, bool allowSkipMonitor,
                                    const char* commandText, const std::string& lockTrouble) {
    // Stored before the monitor check, so the permission holds even for a null monitor, which
    // leaves the message empty.
    allowSkipMonitor_ = allowSkipMonitor;
    message_.clear();
    if (!monitor)
        return;
    const bool lan = monitor->interfaceType == 1;
    const std::uint32_t ip = monitor->ipAddress;
    // The first number of the address sits in the highest byte: 0x01020304 is shown as 1, 2, 3, 4.
    const int a = static_cast<int>((ip >> 24) & 0xFFu);
    const int b = static_cast<int>((ip >> 16) & 0xFFu);
    const int c = static_cast<int>((ip >> 8) & 0xFFu);
    const int d = static_cast<int>(ip & 0xFFu);
    const int port = monitor->dataPort;
    const int com = monitor->comPort;

    message_ = FormatResString(kIdsMonitorName, {monitor->name.Str()});
    // An open failure ends here with the monitor name and the reason; code and commandText play no
    // part in it.
    if (openFailure) {
        if (!lockTrouble.empty()) {
            message_ += FormatResString(kIdsLockUnusable, {lockTrouble});
        } else {
            message_ += lan ? FormatResString(kIdsLanBusy, {a, b, c, d}) : FormatResString(kIdsComBusy, {com});
        }
        return;
    }

    // A std::string must not be built from a null pointer, so a missing command becomes empty
    // text.
    const std::string command = commandText ? commandText : "";
    message_ += FormatResString(kIdsCommand, {command});
    const std::string displayName = LookUpCommandName(CommandNameFile(), command);
    if (!displayName.empty()) {
        const bool query = command.size() > 4 && command[4] == '?';
        message_ = FormatResString(query ? kIdsFailToGet : kIdsFailToSet, {displayName}) + message_;
    }

    switch (code) {
    case TPX_CANNOT_OPEN:
        message_ +=
            lan ? FormatResString(kIdsLanCannotOpen, {a, b, c, d, port}) : FormatResString(kIdsComCannotOpen, {com});
        break;
    case TPX_TIMEOUT:
        message_ += lan ? FormatResString(kIdsLanTimeout, {a, b, c, d, port}) : FormatResString(kIdsComTimeout, {com});
        break;
    case TPX_ERR_RETURNED:
        message_ += ui::LoadResString(kIdsErrReturned) + ui::LoadResString(kIdsCheckList);
        break;
    case TPX_LOCKED:
        message_ += ui::LoadResString(kIdsLocked);
        break;
    case TPX_AUTH_FAILED:
        message_ += ui::LoadResString(kIdsAuthFailed);
        break;
    case TPX_ACCESS_DENIED:
        message_ += ui::LoadResString(kIdsAccessDenied);
        break;
    case TPX_UNSELECTED:
        message_ += ui::LoadResString(lan ? kIdsNotLan : kIdsNotSerial);
        break;
    default:
        message_ += lan ? FormatResString(kIdsLanOther, {a, b, c, d, port}) : FormatResString(kIdsComOther, {com});
        break;
    }
}

int CErrorMessageBox::DoModal() {
    OnInitDialog();
    return exec();
}

void CErrorMessageBox::OnInitDialog() {
    skipMonitor_->setEnabled(allowSkipMonitor_);
    skipCommand_->hide();
    // The edit shows line breaks as LF.
    QString text = ui::ToQString(message_);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messageEdit_->setPlainText(text);
    messageEdit_->setFocus();
}

// The Skip Command button is hidden, so the Enter key is the operator's way to this result.
void CErrorMessageBox::accept() {
    done(kSkipCommand);
}

// QDialog's own reject would end with 0, which is kRetryCommand here, so Esc would repeat the
// command instead of skipping the monitor.
void CErrorMessageBox::reject() {
    done(kSkipMonitor);
}

namespace {

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Enter while no button has the focus (a focused button takes it itself) is the dialog's OK command.
void CErrorMessageBox::keyPressEvent(QKeyEvent* event) {
    // Returning here keeps QDialog from clicking its default button on Enter. Other keys go on to
    // it, and it turns Esc into reject.
    if (IsEnterKey(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CErrorMessageBox::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, which is valid for key events only. Returning true keeps
    // the key from the edit.
    if (watched == messageEdit_ && event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event))) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
