/*
 * Fills, shows and hides a tab's result area by control id, so that one class serves pages with
 * different controls. hasResult_ and resultComplete_ are both set for a finished result, while a
 * cancelled run sets only the first; the monitor numbers, -1 for none, tell whose it is.
 * ShowSingleResult and ShowCancelled set the flags and then go through ShowMonitorState, which
 * picks the visible part from them. ShowResultForMonitor narrows that to the selected monitor.
 * SetUpControls needs the page's controls to exist already.
 */
#include "Stellwarden/calibration/pages/CalibrationResultView.h"

#include "Stellwarden/calibration/engine/CCalibrationResult.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/ChromaticityScale.h"
#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kIdsSelectFolder = 1848; // "Select a Folder"

// The edit shows line breaks without the carriage returns the texts carry.
QString DisplayText(const std::string& text) {
    // The summary of several monitors joins its parts with "\r\n": "a\r\n\r\nb" is shown as
    // "a\n\nb", so the empty line survives.
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    return ui::ToQString(shown);
}

} // namespace

CalibrationResultView::CalibrationResultView(QDialog* page, const CalibrationResultControls& controls)
    : page_(page), controls_(controls) {}

void CalibrationResultView::SetUpControls() {
    // Each of the eight ids must name a line edit on the page, because the result is used without
    // a test here.
    for (const int id : controls_.texts)
        ui::FindControl<QLineEdit>(page_, id)->setReadOnly(true);
    PlaceChromaticityDiagram(page_, controls_.diagram, controls_.diagramYAxis, controls_.diagramXAxis);
    OnCommand(page_, kSaveFilesId, [this] { EnableFolderControls(); });
    OnCommand(page_, kBrowseId, [this] { BrowseFolder(); });
}

void CalibrationResultView::InitFolderControls(const std::string& folder) {
    ui::FindControl<QAbstractButton>(page_, kSaveFilesId)->setChecked(true);
    SetFolderText(folder);
    // Called directly, so the edit and button are right whether or not setting the box in code
    // runs its command handler.
    EnableFolderControls();
}

QWidget* CalibrationResultView::Control(int id) const {
    // Id 0 stands for a control the tab does not have. The null it gives is tested by the callers,
    // so optional ids such as the headline can stay unset.
    return id != 0 ? ui::FindControlWidget(page_, id) : nullptr;
}

void CalibrationResultView::Show(std::span<const int> ids, bool shown) const {
    for (const int id : ids) {
        if (QWidget* control = Control(id))
            control->setVisible(shown);
    }
}

void CalibrationResultView::EnableButtons(bool enabled) const {
    for (const int id : controls_.resultButtons) {
        if (QWidget* control = Control(id))
            control->setEnabled(enabled);
    }
}

void CalibrationResultView::SetText(int id, const std::string& text) const {
    // The casts give null for a null pointer or another class, so a missing control is skipped and
    // the first matching kind takes the text.
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(ui::ToQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(ui::ToQString(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(DisplayText(text));
}

// The summary's text is not emptied here; the callers get it hidden instead.
void CalibrationResultView::EmptyTexts() const {
    for (const int id : controls_.texts)
        SetText(id, std::string());
    SetText(controls_.headline, std::string());
    SetText(controls_.comment, std::string());
    if (auto* diagram = dynamic_cast<CColorGeometry*>(Control(controls_.diagram)))
        diagram->Clear();
}

void CalibrationResultView::ShowMonitorState(int state, bool multi) {
    const bool works = state == 1;
    if (QWidget* status = Control(controls_.status))
        status->setVisible(!works);
    Show(controls_.pageControls, works);

    auto* patternInPc = qobject_cast<QAbstractButton*>(Control(kPatternInPcId));
    auto* patternInDisplay = qobject_cast<QAbstractButton*>(Control(kPatternInDisplayId));
    // Going back to a single monitor enables the PC radio again but leaves the display radio
    // ticked, as the earlier choice is not remembered.
    const bool multiRun = works && multi;
    // A run over several monitors shows its pattern on the displays themselves.
    if (multiRun && patternInDisplay != nullptr)
        patternInDisplay->setChecked(true);
    if (patternInPc != nullptr)
        patternInPc->setEnabled(!multiRun);
    // The span points into this temporary list, which lives until the call returns, so Show must
    // not keep it.
    Show(std::initializer_list<int>{kSaveFilesId, kFolderId, kBrowseId}, multiRun);

    QWidget* summary = Control(kSummaryId);
    // Both result parts are hidden first, so that each way out below has to show only what applies
    // and nothing of the previous mode stays.
    Show(controls_.singleResult, false);
    if (summary != nullptr)
        summary->setVisible(false);
    if (!works || !hasResult_)
        return;
    // Example: a run cancelled on monitor 2 leaves only hasResult_ set. In single mode with
    // monitor 3 selected the controls stay hidden, and with monitor 2 selected they appear. In
    // multi mode the same flags skip this branch and reach the comment below.
    if (resultComplete_ || !multi) {
        if (multi) {
            if (summary != nullptr)
                summary->setVisible(true);
        } else {
            // A cancelled run's comment is shown for its own monitor only.
            Show(controls_.singleResult, resultComplete_ || selectedNumber_ == cancelledNumber_);
        }
        return;
    }
    // A cancelled single run seen in multi mode: its comment once, then nothing.
    if (QWidget* comment = Control(controls_.comment))
        comment->setVisible(true);
    // With the flag cleared, the next call leaves at the early return above and does not show the
    // comment again.
    hasResult_ = false;
    resultComplete_ = false;
}

// A finished result belongs to the monitor set through SetLastMonitorNumber, which
// ShowSingleResult does not do itself. With that number at 2, selecting monitor 3 hides the result
// and disables the buttons, and selecting 2 again brings both back. Without any result the
// visibility of the single-run controls is left as it is.
void CalibrationResultView::ShowResultForMonitor(const PanelDataArray& monitors) {
    selectedNumber_ = monitors.size() == 1 && monitors.front() != nullptr ? monitors.front()->number : -1;
    // -1 means "no owner" in one number and "none or several selected" in the other; the test for
    // >= 0 keeps the two from matching.
    const bool ours = lastNumber_ >= 0 && selectedNumber_ == lastNumber_;
    if (ours || (hasResult_ && resultComplete_))
        Show(controls_.singleResult, ours);
    else if (hasResult_)
        Show(controls_.singleResult, cancelledNumber_ >= 0 && selectedNumber_ == cancelledNumber_);
    EnableButtons(ours);
    if (QWidget* summary = Control(kSummaryId))
        summary->setVisible(false);
}

// selectedNumber_ is kept, because dropping a result does not change the selection.
void CalibrationResultView::ClearResult() {
    hasResult_ = false;
    resultComplete_ = false;
    lastNumber_ = -1;
    cancelledNumber_ = -1;
    EmptyTexts();
    Show(controls_.singleResult, false);
    if (QWidget* summary = Control(kSummaryId))
        summary->setVisible(false);
    EnableButtons(false);
}

void CalibrationResultView::ShowSingleResult(const CalibrationResultTexts& texts, const CCalibrationResult& result,
                                             bool multi) {
    // The order must be that of the ids in CalibrationResultControls::texts, since the loop pairs
    // the two by index.
    const std::string* values[] = {&texts.white, &texts.black,      &texts.red,       &texts.green,
                                   &texts.blue,  &texts.whitePoint, &texts.colorTemp, &texts.gamma};
    for (std::size_t i = 0; i < controls_.texts.size(); ++i)
        SetText(controls_.texts[i], *values[i]);
    if (auto* diagram = dynamic_cast<CColorGeometry*>(Control(controls_.diagram))) {
        diagram->Clear();
        diagram->SetPoints(result);
    }
    EnableButtons(true);
    // The flags have to be set before ShowMonitorState, which would otherwise leave the result
    // hidden.
    hasResult_ = true;
    resultComplete_ = true;
    ShowMonitorState(1, multi);
}

void CalibrationResultView::ShowVerdict(const std::string& headline, const std::string& comment) {
    SetText(controls_.headline, headline);
    SetText(controls_.comment, comment);
}

void CalibrationResultView::ShowCancelled(int commentId, bool multi, int number) {
    // The failed run's comment must not stand beside an earlier run's values.
    EmptyTexts();
    EnableButtons(false);
    hasResult_ = true;
    resultComplete_ = false;
    cancelledNumber_ = number;
    // In single mode this compares cancelledNumber_ with the selection, so the number is set
    // first. In multi mode it shows the comment control and clears hasResult_ at once, so
    // HasResult() is false on return.
    ShowMonitorState(1, multi);
    SetText(controls_.comment, ui::LoadResString(commentId));
    // The earlier values are gone. If their monitor stayed the owner, selecting it would show
    // empty texts with enabled buttons.
    lastNumber_ = -1;
}

void CalibrationResultView::ShowSummary(const std::string& text) {
    SetText(kSummaryId, text);
    if (QWidget* summary = Control(kSummaryId))
        summary->setVisible(true);
    // With both flags set, a later ShowMonitorState in multi mode shows the summary again after
    // hiding it.
    hasResult_ = true;
    resultComplete_ = true;
}

void CalibrationResultView::EnableFolderControls() {
    const bool ticked = SaveFilesTicked();
    for (const int id : {kFolderId, kBrowseId}) {
        if (QWidget* control = Control(id))
            control->setEnabled(ticked);
    }
}

bool CalibrationResultView::SaveFilesTicked() const {
    auto* check = qobject_cast<QAbstractButton*>(Control(kSaveFilesId));
    // A page without the check box counts as not ticked.
    return check != nullptr && check->isChecked();
}

std::string CalibrationResultView::FolderText() const {
    auto* edit = qobject_cast<QLineEdit*>(Control(kFolderId));
    return edit != nullptr ? ui::ToStdString(edit->text()) : std::string();
}

void CalibrationResultView::SetFolderText(const std::string& folder) {
    SetText(kFolderId, folder);
}

void CalibrationResultView::BrowseFolder() {
    ui::FolderRequest request;
    request.titleId = kIdsSelectFolder;
    request.folder = FolderText();
    request.owner = page_->window();
    // A cancelled dialog or an empty answer leaves the edit's folder as it was.
    if (const std::optional<std::string> chosen = ui::PromptFolder(request); chosen && !chosen->empty())
        SetFolderText(*chosen);
}
