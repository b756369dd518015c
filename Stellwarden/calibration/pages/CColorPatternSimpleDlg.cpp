/*
 * Shows the progress of a run in a small window whose whole background is the current patch
 * colour. ShowStatus replaces the status text, ShowColor stores the colour and paints at once, and
 * paintEvent fills the client area from the stored value.
 */
#include "Stellwarden/calibration/pages/CColorPatternSimpleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/pages/PatchScreen.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLabel>
#include <QPainter>

namespace {

using Dlg = CColorPatternSimpleDlg;

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kStatusCaptionId, "Status: ", 7, 9, 40, 10},
    {ControlKind::Label, Dlg::kStatusId, "", 50, 9, 177, 20},
    {ControlKind::Label, Dlg::kProgressCaptionId, "Progress:", 7, 33, 40, 10},
    {ControlKind::ProgressBar, Dlg::kProgressId, "", 50, 32, 140, 12},
    {ControlKind::Label, Dlg::kPercentId, "", 195, 33, 32, 10},
    {ControlKind::Label, Dlg::kTitleId, "", 7, 52, 220, 10},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 177, 71, 50, 14},
};
constexpr DialogTemplate kTemplate{"", 234, 92, kControls};

} // namespace

CColorPatternSimpleDlg::CColorPatternSimpleDlg(ST_CALIB_JOB* job, const PanelDataArray* monitors, bool measuring,
                                               QWidget* parent)
    : PatternRunWindow(job, monitors, measuring, kTitleId, parent) {
    BuildDialogControls(this, kTemplate);
}

void CColorPatternSimpleDlg::ShowStatus(const std::string& text) {
    ui::FindControl<QLabel>(this, kStatusId)->setText(ui::ToQString(text));
}

void CColorPatternSimpleDlg::ShowColor(long color) {
    background_ = ColorOfColorRef(color);
    // repaint paints before it returns, where update would only queue the paint for a later pass
    // of the event loop.
    repaint();
}

void CColorPatternSimpleDlg::paintEvent(QPaintEvent*) {
    // background_ is empty until the first ShowColor, and the window keeps its ordinary background
    // until then.
    if (!background_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *background_);
}
