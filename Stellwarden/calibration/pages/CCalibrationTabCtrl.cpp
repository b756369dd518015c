#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"

#include "ui/strings.h"
#include "ui/text.h"

#include <QFrame>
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

// The margin between the display area's frame and the pages.
constexpr int kDisplayMargin = 2;

} // namespace

CCalibrationTabCtrl::CCalibrationTabCtrl(QWidget* parent)
    : QWidget(parent), tabBar_(new QTabBar(this)), displayArea_(new QFrame(this)) {
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    displayArea_->setFrameShape(QFrame::StyledPanel);
    connect(tabBar_, &QTabBar::currentChanged, this, [this] {
        if (onSelChange)
            onSelChange();
    });
}

CCalibrationTabCtrl::~CCalibrationTabCtrl() = default;

void CCalibrationTabCtrl::Init(CPanelTreeCtrl* tree, CDisplayCommunication* communication) {
    // The tab texture of the page backgrounds is the style's own: nothing to switch on here.
    BuildTabs();
    for (CBaseCalibration* page :
         {static_cast<CBaseCalibration*>(&calibrationTab_), static_cast<CBaseCalibration*>(&measurementTab_),
          static_cast<CBaseCalibration*>(&writeTab_)}) {
        page->SetMonitorTree(tree);
        page->SetDisplayCommunication(communication);
        page->Create(this);
    }
    sensorTab_.Create(this);
    LayOut();
    const QPoint origin = displayArea_->geometry().topLeft() + QPoint(kDisplayMargin, kDisplayMargin);
    const QSize size = displayArea_->size() - QSize(2 * kDisplayMargin, 2 * kDisplayMargin);
    for (CBaseCalibration* page :
         {static_cast<CBaseCalibration*>(&calibrationTab_), static_cast<CBaseCalibration*>(&measurementTab_),
          static_cast<CBaseCalibration*>(&writeTab_), static_cast<CBaseCalibration*>(&sensorTab_)}) {
        page->move(origin);
        page->resize(size);
        page->raise();
    }
    ShowPage(kCalibrationTab);
}

void CCalibrationTabCtrl::BuildTabs() {
    const QSignalBlocker quiet(tabBar_);
    pageKinds_.clear();
    while (tabBar_->count() > 0)
        tabBar_->removeTab(0);
    for (const auto& tab : kTabs) {
        tabBar_->addTab(ui::LoadResQString(tab.captionId));
        pageKinds_.push_back(tab.kind);
    }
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
    if (tabPosition < 0 || tabPosition >= static_cast<int>(pageKinds_.size()))
        tabPosition = 0;
    const int kind = pageKinds_.empty() ? kKindCalibration : pageKinds_[static_cast<std::size_t>(tabPosition)];
    QWidget* page = &PageOfKind(kind);
    if (shownPage_ != nullptr && shownPage_ != page)
        shownPage_->hide();
    page->show();
    page->setFocus();
    shownPage_ = page;
    shownKind_ = kind;
}

int CCalibrationTabCtrl::GetCurSel() const {
    return tabBar_->currentIndex();
}

void CCalibrationTabCtrl::SetCurSel(int index) {
    const QSignalBlocker quiet(tabBar_);
    tabBar_->setCurrentIndex(index);
}

int CCalibrationTabCtrl::GetItemCount() const {
    return tabBar_->count();
}

std::string CCalibrationTabCtrl::GetItemText(int index) const {
    return ui::ToStdString(tabBar_->tabText(index));
}

void CCalibrationTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CCalibrationTabCtrl::LayOut() {
    const int tabHeight = tabBar_->sizeHint().height();
    tabBar_->setGeometry(0, 0, width(), tabHeight);
    displayArea_->setGeometry(0, tabHeight, width(), height() - tabHeight);
}
