/*
 * Gives a tab a guide label that SetAvailable shows while the tab is unavailable and hides
 * otherwise. The label is created in OnInitDialog, not in the constructor, so the methods that
 * touch it test for null and may be called earlier. Facts about the selection are not stored: each
 * call asks the page or the monitor tree again.
 */
#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"

#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QResizeEvent>

namespace {
constexpr int kIdsNotSupported = 363;  // "This monitor is not supported in calibration."
constexpr int kIdsSelectMonitor = 183; // "Please select monitor."
// The guide text's place along the top of the page.
constexpr int kStatusMargin = 12;
constexpr int kStatusHeight = 80;
} // namespace

CCalibrationStatusTab::CCalibrationStatusTab(int templateId, QWidget* parent, int statusTextId)
    : CBaseCalibration(templateId, parent), statusTextId_(statusTextId) {}

bool CCalibrationStatusTab::OnInitDialog() {
    status_ = new QLabel(this);
    ui::SetControlId(status_, statusTextId_);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    SetStatusText(kIdsSelectMonitor);
    // A virtual call: in a CCalibrationResultTab it also runs ShowMonitorState(0) on the result
    // area, so such a tab builds its controls beforehand.
    SetAvailable(false);
    return true;
}

void CCalibrationStatusTab::resizeEvent(QResizeEvent* event) {
    CBaseCalibration::resizeEvent(event);
    // A resize can arrive before the label exists. At a page width of 400 the label is 400 - 24 =
    // 376 wide.
    if (status_ != nullptr)
        status_->setGeometry(kStatusMargin, kStatusMargin, width() - 2 * kStatusMargin, kStatusHeight);
}

void CCalibrationStatusTab::SetStatusText(int textId) {
    if (status_ != nullptr)
        status_->setText(ui::LoadResQString(textId));
}

void CCalibrationStatusTab::SetStatusNotSupported() {
    SetStatusText(kIdsNotSupported);
}

std::string CCalibrationStatusTab::StatusText() const {
    return status_ != nullptr ? ui::ToStdString(status_->text()) : std::string();
}

void CCalibrationStatusTab::SetAvailable(bool available) {
    // Set before the label is tested, so IsAvailable is right even without a label.
    available_ = available;
    // Until the tab's own controls exist, the guide text stands for the unavailable tab.
    if (status_ != nullptr)
        status_->setVisible(!available);
}

bool CCalibrationStatusTab::IsMultiMode() const {
    return MonitorTree() != nullptr && MonitorTree()->IsCheckMode();
}

// Climbs through all ancestors, since other widgets may stand between tab and page; the nearest
// page wins.
CCalibrationDlg* CCalibrationStatusTab::Page() const {
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* page = dynamic_cast<CCalibrationDlg*>(ancestor))
            return page;
    }
    return nullptr;
}

PANEL_DATA* CCalibrationStatusTab::ModelMonitor() const {
    const CCalibrationDlg* page = Page();
    if (page == nullptr || page->ModelMonitors().empty())
        return nullptr;
    return page->ModelMonitors().front();
}

int CCalibrationStatusTab::PageCalibrationType() const {
    const CCalibrationDlg* page = Page();
    return page != nullptr ? page->CalibrationType() : 0;
}
