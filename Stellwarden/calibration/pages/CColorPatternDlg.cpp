/*
 * Lays out a frameless pattern window and answers the hooks of its base class. PrepareWindow takes
 * the whole work area and reads the patch size, ShowStatus writes a text to the status label and
 * the log, and ShowColor stores a colour that the next paint puts on screen. PatchRect works from
 * the current window size, so the patch stays centred whatever size the window has.
 */
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/pages/PatchScreen.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

using Dlg = CColorPatternDlg;

constexpr int kIdsStatus = 7124; // "Status : %s"

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kBannerId, "", 7, 7, 227, 36},
    {ControlKind::Label, Dlg::kTitleId, "", 7, 50, 227, 12},
    {ControlKind::Label, Dlg::kStatusId, "", 7, 66, 227, 24},
    {ControlKind::ProgressBar, Dlg::kProgressId, "", 7, 96, 190, 12},
    {ControlKind::Label, Dlg::kPercentId, "", 201, 97, 33, 10},
    {ControlKind::ReadOnlyText, Dlg::kLogId, "", 7, 114, 227, 70},
    {ControlKind::Label, Dlg::kFrameId, "", 7, 7, 227, 180},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 184, 193, 50, 14},
};
constexpr DialogTemplate kTemplate{"", 241, 214, kControls};

} // namespace

CColorPatternDlg::CColorPatternDlg(ST_CALIB_JOB* job, const PanelDataArray* monitors, bool measuring, QWidget* parent)
    : PatternRunWindow(job, monitors, measuring, kTitleId, parent) {
    BuildDialogControls(this, kTemplate);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The log and the frame stay hidden, but ShowStatus still looks the log up and fills it, so
    // the control must remain in the table.
    ui::FindControlWidget(this, kLogId)->hide();
    ui::FindControlWidget(this, kFrameId)->hide();
    auto* banner = ui::FindControl<QLabel>(this, kBannerId);
    banner->setPixmap(SensorOnScreenPicture(banner->size()));
}

void CColorPatternDlg::PrepareWindow() {
    CoverWorkArea(this);
    // Until this line patchSize_ is a default, invalid QSize, so PatchRect has no real size to
    // centre.
    patchSize_ = ConfiguredPatchSize();
}

QRect CColorPatternDlg::PatchRect() const {
    return CentredPatch(size(), patchSize_);
}

void CColorPatternDlg::ShowStatus(const std::string& text) {
    ui::FindControl<QLabel>(this, kStatusId)->setText(ui::ToQString(ui::FormatResString(kIdsStatus, {text})));
    logText_ = text;
    auto* log = ui::FindControl<QPlainTextEdit>(this, kLogId);
    log->setPlainText(ui::ToQString(logText_));
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CColorPatternDlg::ShowColor(long color) {
    patchColor_ = color;
    update();
}

void CColorPatternDlg::paintEvent(QPaintEvent*) {
    PaintPatchScreen(this, PatchRect(), ColorOfColorRef(patchColor_));
}
