/*
 * Keeps a tab bar and a list of page kinds in step by index: AddTab appends to both and
 * RemoveAllTabs empties both, so a tab's position finds its kind. A change of the current tab
 * reaches the derived class through the bar's signal unless that signal is blocked. Each resize
 * runs LayOut again, and PageArea reads the frame that LayOut placed.
 */
#include "Stellwarden/kit/TabHost.h"

#include "ui/strings.h"
#include "ui/text.h"

#include <QFrame>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

// The margin between the display area's frame and the pages.
constexpr int kDisplayMargin = 2;

} // namespace

TabHost::TabHost(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)), displayArea_(new QFrame(this)) {
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    displayArea_->setFrameShape(QFrame::StyledPanel);
    connect(tabBar_, &QTabBar::currentChanged, this, [this] { OnTabChosen(); });
}

TabHost::~TabHost() {
    // The host that OnTabChosen belongs to is gone: nothing the bar does while it is taken down reaches it.
    disconnect(tabBar_, nullptr, this, nullptr);
}

int TabHost::GetCurSel() const {
    return tabBar_->currentIndex();
}

void TabHost::SetCurSel(int index) {
    // The block lasts until the function returns and then restores the previous state, so it also
    // nests inside a caller's own block.
    const QSignalBlocker quiet(tabBar_);
    tabBar_->setCurrentIndex(index);
}

int TabHost::GetItemCount() const {
    return tabBar_->count();
}

std::string TabHost::GetItemText(int index) const {
    return ui::ToStdString(tabBar_->tabText(index));
}

int TabHost::GetItemKind(int index) const {
    if (index < 0 || index >= static_cast<int>(pageKinds_.size()))
        return -1;
    return pageKinds_[static_cast<std::size_t>(index)];
}

void TabHost::RemoveAllTabs() {
    pageKinds_.clear();
    // Removing the current tab makes the bar select another and signal it, hence the caller's
    // block.
    while (tabBar_->count() > 0)
        tabBar_->removeTab(0);
}

void TabHost::AddTab(int labelId, int kind) {
    // The first tab added to an empty bar becomes current at once, which signals as well.
    tabBar_->addTab(ui::LoadResQString(labelId));
    pageKinds_.push_back(kind);
}

void TabHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TabHost::LayOut() {
    const int tabHeight = tabBar_->sizeHint().height();
    tabBar_->setGeometry(0, 0, width(), tabHeight);
    displayArea_->setGeometry(0, tabHeight, width(), height() - tabHeight);
}

QRect TabHost::PageArea() const {
    return displayArea_->geometry().adjusted(kDisplayMargin, kDisplayMargin, -kDisplayMargin, -kDisplayMargin);
}
