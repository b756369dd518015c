/*
 * Draws one cell of the monitor grid and turns left-button presses and releases on it into calls
 * to the owner. The setters only record state and call update(), so the picture is made later, in
 * paintEvent, from whatever the fields then hold. A press takes the cell number from the control
 * id, while a release asks the frame which cell lies under the pointer. After Detach no mouse
 * event reaches the owner.
 */
#include "Stellwarden/layout/CEnlargeChildWnd.h"

#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/layout/EnlargeLayout.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QMouseEvent>
#include <QPainter>

CEnlargeChildWnd::CEnlargeChildWnd(int index, CEnlargeOwner* owner, int ownerKind, QWidget* parent)
    : QWidget(parent), index_(index), owner_(owner), ownerKind_(ownerKind) {
    setWindowTitle(QString::number(index + 1));
    // Ids start at 1 because Detach uses 0 for a cell that has left the grid: cell 0 has id 1.
    ui::SetControlId(this, index + 1);
}

void CEnlargeChildWnd::SetMonitor(int monitorNumber, const char* name) {
    assigned_ = true;
    monitorNumber_ = monitorNumber;
    text_ = name ? name : "";
    update();
}

void CEnlargeChildWnd::Clear() {
    assigned_ = false;
    colorMode_ = 0;
    colorIndex_ = -1;
    monitorNumber_ = 0;
    text_.clear();
    update();
}

void CEnlargeChildWnd::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

void CEnlargeChildWnd::SetColor(int colorMode, int colorIndex) {
    colorMode_ = colorMode;
    colorIndex_ = colorIndex;
    update();
}

void CEnlargeChildWnd::Detach() {
    owner_ = nullptr;
    ui::SetControlId(this, 0);
    hide();
}

QRect CEnlargeChildWnd::TextRect() const {
    return rect().adjusted(1, 1, -1, -1);
}

QString CEnlargeChildWnd::DisplayText() const {
    return fontMetrics().elidedText(ui::ToQString(text_), Qt::ElideRight, TextRect().width());
}

void CEnlargeChildWnd::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const ENLARGE_COLOR fill = EnlargeCellColor(selected_, assigned_, colorMode_, colorIndex_);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(fill.red, fill.green, fill.blue));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the -1 the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!assigned_)
        return;
    painter.setPen(Qt::black);
    painter.drawText(TextRect(), Qt::AlignCenter | Qt::TextSingleLine, DisplayText());
}

void CEnlargeChildWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        return;
    if (event->button() == Qt::LeftButton && owner_) {
        // Taken before the owner is called, because a rebuild during BeginBlockMark can set the id
        // to 0 and owner_ to null.
        const int cell = ui::ControlId(this).value_or(0) - 1;
        if (ownerKind_ == kEnlargeOwnerVideoWall) {
            owner_->BeginBlockMark(cell);
            // The owner may have rebuilt the grid, and this cell left it.
            if (owner_)
                owner_->SelectLayoutCell(cell, true, true);
        } else if (assigned_) {
            owner_->SelectLayoutCell(cell, true, true);
        }
    }
    QWidget::mousePressEvent(event);
}

void CEnlargeChildWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        return;
    // The release comes to the cell that took the press wherever the pointer is: the block ends at the cell
    // under the pointer.
    if (event->button() == Qt::LeftButton && owner_ && ownerKind_ == kEnlargeOwnerVideoWall)
        owner_->EndBlockMark(CellUnderPointer(event->globalPosition().toPoint()));
    QWidget::mouseReleaseEvent(event);
}

int CEnlargeChildWnd::CellUnderPointer(const QPoint& globalPoint) const {
    const QWidget* viewport = parentWidget();
    const auto* frame = viewport ? dynamic_cast<const CEnlargeFrame*>(viewport->parentWidget()) : nullptr;
    // Without a frame above the viewport there is no grid to search, so only this cell itself can
    // be hit.
    if (!frame)
        return rect().contains(mapFromGlobal(globalPoint)) ? index_ : -1;
    return frame->CellAt(globalPoint);
}
