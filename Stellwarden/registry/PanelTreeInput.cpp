// The monitor tree's mouse and keys, and dragging items: inside the registration tree to move them, out of the
// video wall tree onto the wall preview.
#include "Stellwarden/registry/CPanelTreeCtrl.h"

#include "Stellwarden/registry/PanelTreeDelegate.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/PanelTreeImages.h"
#include "Stellwarden/registry/PanelTreeItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <utility>

namespace {

// Where the cursor sits on the drag image: 16 pixels right of its top-left corner.
const QPoint kDragHotSpot(16, 0);
// The auto-scroll zone: within this distance of an edge, or beyond it.
constexpr int kScrollZone = 10;
// Every 20 pixels further out, the scrolling gets faster.
constexpr int kScrollStep = 20;

QPoint GlobalPos(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

// Width is icon, gap, text and a small reserve: a text of 40 pixels gives 16 + 4 + 40 + 2 = 62.
// The height is the larger of icon and font height, and the icon is centred in it, so at height 20
// it starts at y 2.
QPixmap DragPixmap(QTreeWidgetItem* item, const QFont& font) {
    const QFontMetrics metrics(font);
    const QString text = item->text(0);
    const int height = std::max(kTreeImageSize, metrics.height());
    QPixmap pixmap(kTreeImageSize + 4 + metrics.horizontalAdvance(text) + 2, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    item->icon(0).paint(&painter, QRect(0, (height - kTreeImageSize) / 2, kTreeImageSize, kTreeImageSize));
    painter.setFont(font);
    painter.drawText(QRect(kTreeImageSize + 4, 0, pixmap.width(), height), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pixmap;
}

} // namespace

// ---- Hit tests ----

CPanelTreeCtrl::HitPart CPanelTreeCtrl::HitTest(const QPoint& pos, HTREEITEM* item) const {
    const QModelIndex index = indexAt(pos);
    *item = index.isValid() ? itemFromIndex(index) : nullptr;
    if (!*item) {
        return HitPart::Nowhere;
    }
    // The option is filled just as for painting, so the rectangles the style returns below are
    // those of the item on screen. The cast requires the tree's delegate to be a
    // PanelTreeDelegate.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<const PanelTreeDelegate*>(itemDelegate())->InitOption(&option, index);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (option.features & QStyleOptionViewItem::HasCheckIndicator) {
        if (style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(pos)) {
            return HitPart::CheckBox;
        }
    }
    if (style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this).contains(pos)) {
        return HitPart::Icon;
    }
    // The label is the text itself, not the rest of the row.
    QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The style keeps this margin on both sides of the text. With a margin of 3 and a text of 50
    // pixels the label ends after 56; a narrower text rectangle stays as it is.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    label.setWidth(std::min(label.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
    return label.contains(pos) ? HitPart::Label : HitPart::Elsewhere;
}

// ---- Mouse ----

bool CPanelTreeCtrl::HandleLeftPress(const QPoint& pos) {
    // Returns true when the press should go on to QTreeWidget, and false when it is finished here.
    // The callers keep the opposite in pressHandled_.
    HTREEITEM item = nullptr;
    const HitPart part = HitTest(pos, &item);
    if (part == HitPart::CheckBox) {
        setFocus();
        SelectItem(item);
        // Toggled before the listener is called, so that the listener finds the new check state.
        SetCheck(item, !GetCheck(item));
        if (listener_) {
            listener_->OnItemClick(item, true);
        }
        return false;
    }
    if (mode_ == kModeCalibration) {
        // A label selects its monitor and counts as a check click; nothing else happens on a monitor.
        const bool monitor = IsMonitorItem(item);
        if (part == HitPart::Label) {
            setFocus();
            SelectItem(item);
            if (listener_) {
                listener_->OnItemClick(item, true);
            }
        }
        if (monitor) {
            return false;
        }
    }
    // In this mode a press on a monitor is swallowed: no notification, no selection and no start
    // of a drag.
    if (mode_ == kModeCalibrationHistory && IsMonitorItem(item)) {
        return false;
    }
    if (listener_) {
        listener_->OnItemClick(item, false);
    }
    return true;
}

void CPanelTreeCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // The right button selects the item under the cursor, but not during a drag, where the
        // selection stays on the dragged item.
        if (!dragging_) {
            SelectItem(itemAt(pos));
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // While dragging, the short circuit keeps HandleLeftPress from running. The flag lasts until
    // the release, which must then be kept from QTreeWidget as well, since that never saw the
    // press.
    pressHandled_ = dragging_ || !HandleLeftPress(pos);
    if (pressHandled_) {
        event->accept();
        return;
    }
    // Remembered only for presses that were not finished above, so a press on a check box can't
    // turn into a drag.
    pressItem_ = itemAt(pos);
    pressPos_ = pos;
    QTreeWidget::mousePressEvent(event);
}

void CPanelTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press of a double click as this event instead of a press. It takes
    // the same path, so two quick clicks on a check box toggle it twice.
    pressHandled_ = dragging_ || !HandleLeftPress(event->position().toPoint());
    if (pressHandled_) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    if (listener_ && currentItem()) {
        listener_->OnItemDblClk(currentItem());
    }
}

void CPanelTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // With the button up, no later move may start a drag from the old press.
        pressItem_ = nullptr;
        if (dragging_) {
            EndDrag(GlobalPos(event));
            event->accept();
            return;
        }
        HTREEITEM item = itemAt(event->position().toPoint());
        // The selection follows the release, not just the press. In the history mode a release
        // over anything but a group leaves it as it was.
        if (mode_ != kModeCalibrationHistory || IsGroupItem(item)) {
            SelectItem(item);
        }
        // Reads the flag and resets it in one step, so one handled press swallows one release.
        if (std::exchange(pressHandled_, false)) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CPanelTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        DragMoveTo(GlobalPos(event));
        event->accept();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // With the button held the caret stays; far enough from the press, the item may be dragged.
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both axes: with a start distance of 10, a move by 6 and 4 pixels
    // is enough.
    if (pressItem_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        HTREEITEM item = pressItem_;
        // Cleared before the checks, so a refused drag is not tried again with every further move
        // of the same press.
        pressItem_ = nullptr;
        if ((!listener_ || listener_->CanChangeSelection()) && CanDrag(item)) {
            BeginDrag(item, GlobalPos(event));
        }
    }
    event->accept();
}

// ---- Keys ----

void CPanelTreeCtrl::keyPressEvent(QKeyEvent* event) {
    // The delegate refuses the view's own toggling by key, so the space bar has to be handled here
    // and go through SetCheck.
    if (event->key() == Qt::Key_Space && currentItem()) {
        SetCheck(currentItem(), !GetCheck(currentItem()));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && mode_ == kModeRegistration) {
        DeleteCaretItem(IsCalibrationDataRemovalOffered());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- Drag and drop ----

bool CPanelTreeCtrl::CanDrag(HTREEITEM item) const {
    // The root has no PANEL_DATA and can't be dragged. While registering, items that belong to a
    // wall or an enlarge block stay where they are; on the wall page just enabled monitors may
    // leave the tree.
    const PANEL_DATA* data = GetItemData(item);
    if (!data) {
        return false;
    }
    if (mode_ == kModeRegistration) {
        return !data->enlarged && !data->wallAssigned;
    }
    if (mode_ == kModeVideoWall) {
        return data->kind == kPanelKindMonitor && data->enabled;
    }
    return false;
}

// Decides on the group that would receive the drop, which need not be the item under the cursor.
// DragMoveTo and the scroll timer use the answer for the highlight, EndDrag for the drop itself.
bool CPanelTreeCtrl::CanDrop(HTREEITEM dragged, HTREEITEM item) const {
    const PANEL_DATA* data = GetItemData(dragged);
    HTREEITEM target = GetDropTargetGroup(item);
    if (!data || !target || target == dragged || target == dragged->parent()) {
        return false;
    }
    const bool group = data->kind == kPanelKindGroup;
    // The wall rules look at the group being moved, or at the group a dragged monitor would leave.
    HTREEITEM source = group ? dragged : dragged->parent();
    int allowance = 0;
    const WallContext wall = FindWallContext(source);
    if (wall.holder) {
        // Parts of a wall structure may lie deeper than plain groups: by one level, or by two when
        // the wall has an enlarge group. The enlarge group itself, and monitors directly in it,
        // can't be moved at all.
        const int structureAllowance = wall.enlargeGroup ? 2 : 1;
        if (source == wall.enlargeGroup) {
            return false;
        }
        // A wall group, or a monitor from it, may not go to a target that is part of a wall or
        // already holds one.
        if (source == wall.wallGroup) {
            if (IsWallGroupItem(target) || IsEnlargeGroupItem(target) || FirstEnlargeChildGroup(target) ||
                HoldsWall(target)) {
                return false;
            }
            allowance = structureAllowance;
        } else if (source == wall.holder) {
            allowance = structureAllowance;
            // At most one level is taken off, however many other child groups there are: 2 becomes
            // 1, and 1 becomes 0.
            for (int i = 0; i < source->childCount(); ++i) {
                HTREEITEM child = source->child(i);
                if (IsGroupItem(child) && child != wall.wallGroup) {
                    --allowance; // the holder has another child group besides the wall group
                    break;
                }
            }
        }
    }
    if (target != root_ && FirstEnlargeChildGroup(target)) {
        return false;
    }
    if (IsEnlargeGroupItem(target) && target->parent() != root_) {
        return false;
    }
    if (IsWallGroupItem(target)) {
        return false;
    }
    // The item under the cursor may not be the dragged one or lie below it, or a group would end
    // up inside itself.
    if (item == dragged || IsBelow(item, dragged)) {
        return false;
    }
    if (!group) {
        return true;
    }
    // The whole moved subtree has to fit. With maxGroupDepth_ 5 and allowance 1 the sum must stay
    // below 4: target depth 1 with subgroup depth 2 passes, target depth 2 with the same group is
    // refused.
    return GetItemDepth(target) + GetSubgroupDepth(dragged) < maxGroupDepth_ + allowance - 2;
}

void CPanelTreeCtrl::BeginDrag(HTREEITEM item, const QPoint& globalPos) {
    SelectItem(item);
    dragging_ = true;
    dragItem_ = item;
    delete dragImage_;
    dragImage_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // The image moves along under the cursor, so it must take neither the mouse events nor the
    // activation from the tree.
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->setAttribute(Qt::WA_ShowWithoutActivating);
    dragImage_->setPixmap(DragPixmap(item, font()));
    dragImage_->resize(dragImage_->pixmap().size());
    dragImage_->move(globalPos - kDragHotSpot);
    dragImage_->show();
    scrollTicks_ = 0;
    scrollTimer_.start();
    // Sets cursor shape and highlight at once, without waiting for the next move.
    DragMoveTo(globalPos);
}

void CPanelTreeCtrl::DragMoveTo(const QPoint& globalPos) {
    dragCursor_ = globalPos;
    if (dragImage_) {
        dragImage_->move(globalPos - kDragHotSpot);
    }
    bool allowed = false;
    if (mode_ == kModeRegistration) {
        HTREEITEM item = itemAt(viewport()->mapFromGlobal(globalPos));
        allowed = item && CanDrop(dragItem_, item);
        SetDropHighlight(allowed ? GetDropTargetGroup(item) : nullptr);
    }
    // The listener is asked on every move and in every mode. It can allow a place the tree
    // refuses, but not forbid one the tree allows.
    if (listener_ && listener_->OnDragOver(globalPos)) {
        allowed = true;
    }
    SetDragCursor(allowed);
}

void CPanelTreeCtrl::OnAutoScrollTimer() {
    if (!dragging_ || mode_ != kModeRegistration) {
        return;
    }
    ++scrollTicks_;
    const int y = mapFromGlobal(dragCursor_).y();
    const int top = 0;
    const int bottom = height();
    int distance = 0;
    int action = 0;
    if (y < top + kScrollZone) {
        // The speed follows the distance into the zone. At y 5 it is 5, speed 0, one step every
        // 6th tick; at y -50 it is 60, speed 3, every 3rd tick; from y -90 it is 100 or more, and
        // each tick scrolls.
        distance = top + kScrollZone - y;
        action = QAbstractSlider::SliderSingleStepSub;
    } else if (y > bottom - kScrollZone) {
        distance = y - (bottom - kScrollZone);
        action = QAbstractSlider::SliderSingleStepAdd;
    } else {
        return;
    }
    const int speed = distance / kScrollStep;
    if (speed < 5 && scrollTicks_ % (6 - speed) != 0) {
        return;
    }
    verticalScrollBar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    // The highlight follows the item that scrolled in at that edge.
    const QPoint edge(1, action == QAbstractSlider::SliderSingleStepSub ? 1 : viewport()->height() - 2);
    HTREEITEM item = itemAt(edge);
    SetDropHighlight(item && CanDrop(dragItem_, item) ? GetDropTargetGroup(item) : nullptr);
}

void CPanelTreeCtrl::EndDrag(const QPoint& globalPos) {
    // Image, highlight, timer and cursor are cleared away before the drop, because storing the
    // move can open a message box.
    delete dragImage_;
    dragImage_ = nullptr;
    SetDropHighlight(nullptr);
    scrollTimer_.stop();
    if (overrideCursor_) {
        QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
    }
    HTREEITEM dragged = dragItem_;
    if (mode_ == kModeRegistration && dragged) {
        HTREEITEM item = itemAt(viewport()->mapFromGlobal(globalPos));
        if (item && CanDrop(dragged, item)) {
            // A dropped monitor gets a new item through UpdateMonitor, so dragged must not be used
            // after this call.
            DropItem(dragged, GetDropTargetGroup(item));
        }
    }
    if (listener_) {
        listener_->OnDragDrop(globalPos);
    }
    dragging_ = false;
    dragItem_ = nullptr;
}

void CPanelTreeCtrl::DropItem(HTREEITEM dragged, HTREEITEM target) {
    PANEL_DATA* data = GetItemData(dragged);
    if (!data || dragged->parent() == target) {
        return;
    }
    const int targetNumber = GroupNumberOf(target);
    if (data->kind == kPanelKindMonitor) {
        TOLVEX_PANEL_DATA record;
        data->ToStoreRecord(&record);
        // Only the record gets the new group number; UpdateMonitor stores it and inserts the
        // monitor again under the group of that number.
        record.parentGroup = targetNumber;
        UpdateMonitor(dragged, data, &record);
        return;
    }
    // A wall group takes its wall's layout along: it was kept by the old parent (the holder).
    const bool wallGroup = IsWallGroup(dragged);
    HTREEITEM oldParent = dragged->parent();
    const PANEL_DATA* holder = GetItemData(oldParent);
    // The root has no PANEL_DATA, so the layout of a wall held by the root is in rootGroup_.
    const int portrait = holder ? holder->portrait : rootGroup_.portrait;
    const int rows = holder ? holder->wallRows : rootGroup_.rows;
    const int columns = holder ? holder->wallColumns : rootGroup_.columns;
    TOLVEX_GROUP_DATA record;
    data->ToGroupRecord(&record);
    record.parentGroup = targetNumber;
    // Only a wall group has a layout to carry over, and only after the move itself was stored.
    if (!UpdateGroup(dragged, data, &record, true) || !wallGroup) {
        return;
    }
    if (target == root_) {
        TOLVEX_GROUP_DATA root = rootGroup_;
        root.portrait = portrait;
        root.rows = rows;
        root.columns = columns;
        SetRootGroupData(&root);
        return;
    }
    // A copy of the target's own data with just the layout changed, so that name, number and
    // parent are written back as they were.
    PANEL_DATA layout(*GetItemData(target));
    layout.portrait = portrait;
    layout.wallRows = rows;
    layout.wallColumns = columns;
    UpdateItem(&layout);
}

void CPanelTreeCtrl::SetDropHighlight(HTREEITEM item) {
    // Mouse moves arrive constantly; without a change of group nothing needs repainting.
    if (item == dropHighlight_) {
        return;
    }
    if (dropHighlight_) {
        dropHighlight_->setData(0, PanelTreeDelegate::kDropHighlightRole, QVariant());
    }
    dropHighlight_ = item;
    if (dropHighlight_) {
        dropHighlight_->setData(0, PanelTreeDelegate::kDropHighlightRole, true);
    }
}

void CPanelTreeCtrl::SetDragCursor(bool allowed) {
    const QCursor cursor = PanelTreeDragCursor(allowed);
    // setOverrideCursor pushes onto a stack. The first call of a drag pushes and later ones
    // replace the top, so the single restore in EndDrag is enough.
    if (overrideCursor_) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        overrideCursor_ = true;
    }
}
