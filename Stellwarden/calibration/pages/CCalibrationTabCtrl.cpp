/*
 * Keeps four pages stacked on one display area with a single one visible. Init builds the tabs,
 * creates the pages, gives them the same rectangle and shows the first. ShowPage turns a tab
 * position into the kind stored with that tab, and the kind into a page member. Choosing a tab
 * only calls onSelChange, so the page changes when the callback's owner calls ShowPage.
 */
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace {

// The tabs in their order: caption and page kind.
constexpr struct {
    int captionId;
    int kind;
} kTabs[] = {
    {300, CCalibrationTabCtrl::kKindCalibration}, // "Calibration"
    {301, CCalibrationTabCtrl::kKindMeasurement}, // "Measurement"
    {303, CCalibrationTabCtrl::kKindWrite},       // "Write data"
    {302, CCalibrationTabCtrl::kKindSensor},      // "Sensor setting"
};

} // namespace

CCalibrationTabCtrl::CCalibrationTabCtrl(QWidget* parent) : TabHost(parent) {}

void CCalibrationTabCtrl::OnTabChosen() {
    if (onSelChange)
        onSelChange();
}

void CCalibrationTabCtrl::Init(CPanelTreeCtrl* tree, CDisplayCommunication* communication) {
    // The tab texture of the page backgrounds is the style's own: nothing to switch on here.
    BuildTabs();
    for (CBaseCalibration* page :
         {static_cast<CBaseCalibration*>(&calibrationTab_), static_cast<CBaseCalibration*>(&measurementTab_),
          static_cast<CBaseCalibration*>(&writeTab_)}) {
        // Tree and communication object are handed over before Create, so code that runs during
        // creation can already use them; the sensor page receives neither.
        page->SetMonitorTree(tree);
        page->SetDisplayCommunication(communication);
        page->Create(this);
    }
    sensorTab_.Create(this);
    LayOut();
    const QRect area = PageArea();
    for (CBaseCalibration* page :
         {static_cast<CBaseCalibration*>(&calibrationTab_), static_cast<CBaseCalibration*>(&measurementTab_),
          static_cast<CBaseCalibration*>(&writeTab_), static_cast<CBaseCalibration*>(&sensorTab_)}) {
        page->move(area.topLeft());
        page->resize(area.size());
        page->raise();
    }
    ShowPage(kCalibrationTab);
}

void CCalibrationTabCtrl::BuildTabs() {
    // Signals of the tab bar stay blocked until return, so emptying and refilling it is not taken
    // for an operator's choice.
    const QSignalBlocker quiet(TabBar());
    RemoveAllTabs();
    for (const auto& tab : kTabs)
        AddTab(tab.captionId, tab.kind);
}

CBaseCalibration& CCalibrationTabCtrl::PageOfKind(int kind) {
    switch (kind) {
    case kKindMeasurement:
        return measurementTab_;
    case kKindWrite:
        return writeTab_;
    case kKindSensor:
        return sensorTab_;
    default:
        return calibrationTab_;
    }
}

void CCalibrationTabCtrl::ShowPage(int tabPosition) {
    if (tabPosition < 0 || tabPosition >= GetItemCount())
        tabPosition = 0;
    // Without tabs there is no item to ask for its kind, so the calibration page stands in.
    const int kind = GetItemCount() == 0 ? kKindCalibration : GetItemKind(tabPosition);
    QWidget* page = &PageOfKind(kind);
    if (shownPage_ != nullptr && shownPage_ != page)
        shownPage_->hide();
    page->show();
    page->setFocus();
    shownPage_ = page;
    shownKind_ = kind;
}
