/*
 * Runs a page of remote-control buttons for the selected monitors. A button reports its press and
 * release to KeyEvent, where the sign of its code chooses the path. Zero or more goes to the first
 * selected monitor through the remote key sender, whose result comes back later in
 * OnRemoteKeyTried; a negative code reads brightness or volume on each selected monitor, moves it
 * by one and logs the outcome. Both paths clear the received flags of the other pages, since a key
 * can change what those pages show. The page itself receives only IDST, which then addresses the
 * remote keys.
 */
#include "Stellwarden/operation/tabs/CIROperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/CErrorMessageBox.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/CIRButton.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "outside/Zelvarin/Zelvarin.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <cstdio>
#include <cstring>

namespace {

using Id = CIROperation;

// One row builds a button, finds it again by id and gives it its code, so a new key needs only a
// new row. Positions are in dialog units.
struct KeyTemplate {
    int id;
    const char* caption;
    int code; // 0 or more: a remote key; negative: a step of -code
    int x, y;
};

// clang-format off
constexpr KeyTemplate kKeys[] = {
    {Id::kSizeKeyId, "SIZE", 1, 20, 24},
    {Id::kModeKeyId, "MODE", 3, 80, 24},
    {Id::kMenuKeyId, "MENU", 6, 140, 24},
    {Id::kMuteKeyId, "MUTE", 7, 200, 24},
    {Id::kUpKeyId, "\u2191", 9, 80, 48},
    {Id::kLeftKeyId, "\u2190", 12, 20, 66},
    {Id::kRightKeyId, "\u2192", 11, 140, 66},
    {Id::kDownKeyId, "\u2193", 10, 80, 84},
    {Id::kDisplayKeyId, "DISPLAY", 13, 200, 66},
    {Id::kBrightUpKeyId, "BRIGHT +", -11, 20, 130},
    {Id::kBrightDownKeyId, "BRIGHT -", -12, 80, 130},
    {Id::kVolumeUpKeyId, "VOL +", -9, 160, 130},
    {Id::kVolumeDownKeyId, "VOL -", -10, 220, 130},
};

constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, kNoControlId, "Remote Control Simulation", 4, 6, 364, 100},
    {ControlKind::GroupBox, kNoControlId, "BRIGHT", 12, 116, 132, 36},
    {ControlKind::GroupBox, kNoControlId, "VOLUME", 152, 116, 132, 36},
    {ControlKind::ReadOnlyText, Id::kLogId, "", 4, 160, 364, 100},
    {ControlKind::Label, kNoControlId,
     "* These buttons are available only when selecting [Single Mode].\n"
     "* These buttons are unusable for a monitor which is connected to LAN.", 4, 266, 364, 20},
};
// clang-format on
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

constexpr int kKeyCx = 56;
constexpr int kKeyCy = 14;

// Kinds of a step and the command they read and set.
constexpr int kVolumeUp = 9;
constexpr int kBrightUp = 11;
constexpr int kBrightDown = 12;

// Volume down is kind 10 and has no constant: whatever is not 11 or 12 gets VOLM here and counts
// as a step down in the callback.
const char* StepCommand(int kind) {
    return kind == kBrightUp || kind == kBrightDown ? "VLMP" : "VOLM";
}

// At most the first count bytes of text, not cutting a character in two.
std::string FirstBytes(const std::string& text, size_t count) {
    if (text.size() <= count)
        return text;
    // text[end] is the first byte left out. While it continues a character, the cut moves back to
    // that character's lead byte: "abcdé" is 6 bytes, so with count 5 the cut falls inside é, end
    // drops to 4 and "abcd" remains.
    size_t end = count;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end);
}

} // namespace

// Reads the value, then sets it one higher or lower. It returns 0 on every path, so the outcome is
// told only through the result: before stays -1 when the read fails, and changed is 1 only after a
// set that succeeded.
int StepBrightVolumeCallback(std::string* /*commandText*/, ZLV_HANDLE handle, const char* /*modelName*/,
                             int /*optionFlags*/, void* value) {
    auto* result = static_cast<ST_STEP_RESULT*>(value);
    result->before = -1;
    result->after = -1;
    result->changed = 0;
    const std::string command = StepCommand(result->kind);
    int current = 0;
    ST_MONITOR_COMMAND query{};
    query.type = CMD_GET_NUMBER;
    std::snprintf(query.command, sizeof query.command, "%s????", command.c_str());
    query.value = &current;
    query.valueSize = sizeof current;
    if (DispatchMonitorCommand(handle, &query, 0) != 0)
        return 0;
    result->before = current;
    result->after = current;
    const bool up = result->kind == kVolumeUp || result->kind == kBrightUp;
    const int next = up ? current + 1 : current - 1;
    // At either end nothing is sent, but before already holds the reading, so the log can still
    // show it. Stepping down from 0 gives -1 and stops here.
    if (next > CIROperation::kStepLimit || next < 0)
        return 0;
    ST_MONITOR_COMMAND set{};
    set.type = CMD_SET;
    // The command name is joined to the format first, so VOLM with next 31 goes out as VOLM0031.
    std::snprintf(set.command, sizeof set.command, "%s", FormatInt((command + "%04d").c_str(), next).c_str());
    if (DispatchMonitorCommand(handle, &set, 0) == 0) {
        result->after = next;
        result->changed = 1;
    }
    return 0;
}

CIROperation::CIROperation(QWidget* parent)
    : CBaseOperation(IDD, parent, kIdsReceivingControl),
      remoteKeys_(this, [this](const RemoteKeySender::Outcome& outcome) { OnRemoteKeyTried(outcome); }) {
    BuildDialogControls(this, kTemplate);
    // The keys stand in the same dialog units as the template's group boxes around them.
    for (const KeyTemplate& key : kKeys) {
        // The page must be the direct parent, because the button finds the page to report to by
        // casting its parentWidget.
        auto* button = new CIRButton(QString::fromUtf8(key.caption), this);
        button->setGeometry(DialogUnitsToPixels(this, key.x, key.y, kKeyCx, kKeyCy));
        ui::SetControlId(button, key.id);
    }
}

bool CIROperation::OnInitDialog() {
    SetReceivedFlag(Settings() ? &Settings()->rcReceived : nullptr);
    // Until this runs each button holds code 0, the same value that is sent for a release.
    for (const KeyTemplate& key : kKeys)
        Key(key.id)->SetCode(key.code);
    Refresh();
    return true;
}

// Gives null for an id that is not a key button. Callers use the result unchecked, which holds as
// long as they pass ids from kKeys, for which the constructor made buttons.
CIRButton* CIROperation::Key(int id) const {
    return dynamic_cast<CIRButton*>(ui::FindControlWidget(this, id));
}

std::string CIROperation::LogText() const {
    return ui::ToStdString(ui::FindControl<QPlainTextEdit>(this, kLogId)->toPlainText());
}

// ---- The page contract ----

void CIROperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    const PANEL_DATA* caret = Tree() ? Tree()->GetCaretItemData() : nullptr;
    // No caret monitor counts as allowed. Only the remote keys follow this; the step keys stay
    // enabled in multi mode because StepKey serves each selected monitor in turn.
    const bool allowed = !multi && !(caret && caret->interfaceType == 1);
    for (const KeyTemplate& key : kKeys) {
        if (key.code >= 0)
            Key(key.id)->setEnabled(allowed);
    }
    ui::FindControl<QPlainTextEdit>(this, kLogId)->clear();
}

void CIROperation::SetInputMode(int /*inputMode*/) {}

// With a null out it only reports the count. The record's value points into the settings, so they
// must outlive the batch that fills it.
int CIROperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!Settings())
        return 0;
    if (out) {
        std::memset(out, 0, sizeof *out);
        out->type = CMD_GET_NUMBER;
        std::strcpy(out->command, "IDST????");
        out->value = &Settings()->IDST;
        out->valueSize = sizeof Settings()->IDST;
    }
    return 1;
}

// ---- The keys ----

bool CIROperation::KeyEvent(int code, bool released) {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return false;
    bool result = false;
    if (code >= 0) {
        SendRemoteKey(monitors.front(), released ? 0 : code);
    } else {
        // The press has already done the whole step, so the release of a step key must not do it
        // again.
        if (released)
            return true;
        result = StepKey(code, monitors);
    }
    MarkOtherPagesUnread();
    return result;
}

bool CIROperation::StepKey(int code, PanelDataArray& monitors) {
    auto* log = ui::FindControl<QPlainTextEdit>(this, kLogId);
    log->clear();
    for (const KeyTemplate& key : kKeys) {
        if (key.code == code)
            AppendLog(std::string(key.caption) + "\r\n");
    }
    const bool allowCancel = true;
    bool result = false;
    for (PANEL_DATA* monitor : monitors) {
        // The kind is the code without its sign, -12 becoming 12. Before starts at -1, so a batch
        // that never reaches the callback is logged as NG.
        ST_STEP_RESULT step{0, -code, -1, -1};
        ST_MONITOR_COMMAND record{};
        record.type = CMD_CALLBACK;
        // The callback ignores this text and takes its command from the kind, so VOLM stands here
        // for brightness steps too.
        std::strcpy(record.command, "VOLM????");
        record.callback = StepBrightVolumeCallback;
        record.value = &step;
        // One batch for each monitor lets its line be logged before the next monitor is tried.
        PanelDataArray one{monitor};
        result = RunCommandBatch(1, &record, &one, kSendCaptionId, 0, &allowCancel, false);
        const std::string name = FirstBytes(monitor->name.CStr(), 5);
        // A step from 30 that worked reads "Room1 30 --> 31", a failed read "Room1 NG", and a
        // value at its limit or a failed set "Room1 30".
        char line[64];
        if (step.changed)
            std::snprintf(line, sizeof line, "%s %02d --> %02d\r\n", name.c_str(), step.before, step.after);
        else if (step.before == -1)
            std::snprintf(line, sizeof line, "%s NG\r\n", name.c_str());
        else
            std::snprintf(line, sizeof line, "%s %02d\r\n", name.c_str(), step.before);
        AppendLog(line);
    }
    return result;
}

void CIROperation::AppendLog(const std::string& text) {
    auto* log = ui::FindControl<QPlainTextEdit>(this, kLogId);
    // Text goes in at the edit's own cursor, which a click in the log can move. Going to the end
    // first also drops a selection, which the insertion would otherwise replace.
    QTextCursor cursor = log->textCursor();
    cursor.movePosition(QTextCursor::End);
    log->setTextCursor(cursor);
    log->ensureCursorVisible();
    // The edit keeps line ends as its own paragraphs; the log's texts end in CR LF.
    QString added = QString::fromUtf8(text.c_str());
    added.remove(QLatin1Char('\r'));
    log->insertPlainText(added);
}

// The page's own flag is not in the list, so a key press does not make IDST count as unread.
void CIROperation::MarkOtherPagesUnread() {
    ST_MONITOR_SETTING* settings = Settings();
    if (!settings)
        return;
    for (int* received : {&settings->control.received, &settings->screen.received, &settings->picture.received,
                          &settings->cmsHue.received, &settings->cmsSaturation.received, &settings->cmsValue.received,
                          &settings->audio.received, &settings->setup.received, &settings->option.received,
                          &settings->function.received, &settings->setup.sensorReceived})
        *received = 0;
}

int CIROperation::RemoteKeyMonitorId(const PANEL_DATA& monitor) const {
    // Without a received ID the key goes to the registered one: ID 0 would reach every monitor of a chain.
    const int received = Settings() ? Settings()->IDST : 0;
    // A received 5 wins over a registered 2; a received 0 leaves 2.
    return received > 0 ? received : monitor.monitorId;
}

bool CIROperation::SendRemoteKey(const PANEL_DATA* monitor, int keyParam) {
    if (!monitor)
        return false;
    // The ID is replaced in a copy, so the registered monitor keeps its own monitorId.
    PANEL_DATA target = *monitor;
    target.monitorId = RemoteKeyMonitorId(*monitor);
    remoteKeys_.Send(target, keyParam);
    // True means only that the key was handed to the sender; whether it went through is known in
    // OnRemoteKeyTried.
    return true;
}

void CIROperation::OnRemoteKeyTried(const RemoteKeySender::Outcome& outcome) {
    // Also after the key: a page read while the key was on its way shows the monitor as it was before it.
    MarkOtherPagesUnread();
    if (!outcome.linkFailed)
        return;
    // This must come before the message box, which would swallow the release of a key still held.
    // Letting go reports it through KeyEvent, so the 0 is handed to the sender before Resume.
    LetGoOfHeldKeys();
    const bool allowSkipMonitor = false;
    const int answer = AskAfterFailedOpen(this, outcome.monitor, allowSkipMonitor, outcome.lockTrouble);
    // Any answer other than retry resumes the sender with false.
    remoteKeys_.Resume(answer == CErrorMessageBox::kRetryCommand);
}

void CIROperation::LetGoOfHeldKeys() {
    for (const KeyTemplate& key : kKeys)
        Key(key.id)->LetGo();
}
