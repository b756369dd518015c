/*
 * Builds, places and scrolls the cells of the wall preview. CreateCells takes the grid's size and
 * orientation, and LayoutCells combines them with the rectangle from SetLayoutRect into the
 * frame's geometry, the cell size and the scroll ranges, so the rectangle should be set first.
 * PlaceCells then moves the cells, after a layout as well as on scrolling. Calls for a single cell
 * look it up through Cell, which gives nullptr outside the grid. During a drag the frame only
 * tells the owner page which cell is meant, and the owner moves the highlight through
 * SetCurrentCell.
 */
#include "Stellwarden/layout/CEnlargeFrame.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeOwner.h"

#include <QScrollBar>
#include <QStyle>
#include <algorithm>

CEnlargeFrame::CEnlargeFrame(QWidget* ownerPage) : QAbstractScrollArea(ownerPage) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CEnlargeFrame::~CEnlargeFrame() {
    // The cells are children of the viewport, so those still waiting for deleteLater are destroyed
    // together with it.
    DeleteCells();
}

// The result is nullptr when the parent widget is not a CEnlargeOwner. The drag methods check for
// that.
CEnlargeOwner* CEnlargeFrame::Owner() const {
    return dynamic_cast<CEnlargeOwner*>(parentWidget());
}

// ---- Cells ----

void CEnlargeFrame::CreateCells(int columns, int rows, bool portrait, int ownerKind) {
    // A size of zero or less in either direction gives an empty grid instead of a negative count.
    const int count = columns > 0 && rows > 0 ? columns * rows : 0;
    // The same number of cells for the same owner are emptied, not made anew: the owner rebuilds the grid from a
    // press on a cell, and that cell must still be there to take the release.
    const bool reuse = count == static_cast<int>(cells_.size()) && ownerKind == ownerKind_;
    // Only the number of cells matters here. A 3 x 2 grid that becomes 2 x 3 still has 6 cells and
    // keeps them, and LayoutCells moves them to their new places by index.
    if (reuse) {
        for (CEnlargeChildWnd* cell : cells_) {
            cell->Clear();
            cell->SetSelected(false);
        }
    } else {
        DeleteCells();
    }
    columns_ = columns;
    rows_ = rows;
    portrait_ = portrait;
    ownerKind_ = ownerKind;
    nonWallOwner_ = ownerKind != kEnlargeOwnerVideoWall;
    CEnlargeOwner* owner = Owner();
    cells_.reserve(static_cast<size_t>(count));
    // Reused cells already fill the vector, so the loop then makes none. After DeleteCells it
    // starts at 0.
    for (int i = static_cast<int>(cells_.size()); i < count; ++i) {
        auto* cell = new CEnlargeChildWnd(i, owner, ownerKind, viewport());
        cell->show();
        cells_.push_back(cell);
    }
    LayoutCells();
    // If the grid has shrunk below currentCell_, this call changes nothing: with current cell 5
    // and 4 cells, the 5 is kept and no cell is highlighted.
    SetCurrentCell(currentCell_);
}

void CEnlargeFrame::DeleteCells() {
    // A cell may be the one whose click made the owner rebuild the grid: it is deleted once its event is done.
    for (CEnlargeChildWnd* cell : cells_) {
        cell->Detach();
        cell->deleteLater();
    }
    cells_.clear();
}

CEnlargeChildWnd* CEnlargeFrame::Cell(int cell) const {
    return InGrid(cell) ? cells_[static_cast<size_t>(cell)] : nullptr;
}

void CEnlargeFrame::SetLayoutRect(const ENLARGE_RECT& area) {
    layoutRect_ = area;
}

void CEnlargeFrame::SetPortrait(bool portrait) {
    // Skipping an unchanged orientation also keeps the scroll position, which LayoutCells would
    // set back to 0.
    if (portrait == portrait_)
        return;
    portrait_ = portrait;
    LayoutCells();
}

int CEnlargeFrame::GetGridSize(int* rows, int* columns) const {
    if (rows)
        *rows = rows_;
    if (columns)
        *columns = columns_;
    return rows_ * columns_;
}

void CEnlargeFrame::SetCellMonitor(int cell, int monitorNumber, const char* name) {
    if (CEnlargeChildWnd* target = Cell(cell); target && name)
        target->SetMonitor(monitorNumber, name);
}

bool CEnlargeFrame::ClearCell(int cell, int* monitorNumber) {
    CEnlargeChildWnd* target = Cell(cell);
    if (!target || !target->IsAssigned())
        return false;
    // The number has to be read before Clear empties the cell.
    const int number = target->MonitorNumber();
    target->Clear();
    if (monitorNumber)
        *monitorNumber = number;
    return true;
}

bool CEnlargeFrame::GetCellMonitor(int cell, int* monitorNumber) const {
    const CEnlargeChildWnd* target = Cell(cell);
    if (!target)
        return false;
    // The number is written for an empty cell too, so the caller must go by the return value.
    if (monitorNumber)
        *monitorNumber = target->MonitorNumber();
    return target->IsAssigned();
}

int CEnlargeFrame::CountAssignedCells() const {
    return static_cast<int>(
        std::count_if(cells_.begin(), cells_.end(), [](const CEnlargeChildWnd* cell) { return cell->IsAssigned(); }));
}

void CEnlargeFrame::SetCellColor(int cell, int colorMode, int colorIndex) {
    if (CEnlargeChildWnd* target = Cell(cell))
        target->SetColor(colorMode, colorIndex);
}

int CEnlargeFrame::GetCellColorMode(int cell) const {
    const CEnlargeChildWnd* target = Cell(cell);
    return target ? target->ColorMode() : 0;
}

void CEnlargeFrame::SetCurrentCell(int cell) {
    if (cell >= static_cast<int>(cells_.size()))
        return;
    // The negative index is stored as given, and the highlight is taken off the whole grid, not
    // just the old cell.
    if (cell < 0) {
        for (CEnlargeChildWnd* each : cells_)
            each->SetSelected(false);
        currentCell_ = cell;
        return;
    }
    if (CEnlargeChildWnd* old = Cell(currentCell_))
        old->SetSelected(false);
    currentCell_ = cell;
    cells_[static_cast<size_t>(cell)]->SetSelected(true);
}

int CEnlargeFrame::FindNextFreeCell() const {
    // With no cells there is nothing to search, and the lambda below would index an empty vector.
    if (cells_.empty())
        return currentCell_;
    return FindNextFreeEnlargeCell(columns_, rows_, portrait_, currentCell_,
                                   [this](int cell) { return cells_[static_cast<size_t>(cell)]->IsAssigned(); });
}

// ---- Block list ----

void CEnlargeFrame::ClearBlockList() {
    blockList_.clear();
}

void CEnlargeFrame::AddBlockMonitor(PANEL_DATA* monitor) {
    blockList_.push_back(monitor);
}

PANEL_DATA* CEnlargeFrame::GetBlockMonitor(int i) const {
    return i >= 0 && i < GetBlockCount() ? blockList_[static_cast<size_t>(i)] : nullptr;
}

int CEnlargeFrame::GetBlockCell(int i) const {
    const PANEL_DATA* monitor = GetBlockMonitor(i);
    return monitor ? monitor->wallCell : -1;
}

// ---- Drag and drop from the video wall page's tree ----

bool CEnlargeFrame::InsideClientArea(const QPoint& globalPoint) const {
    // The viewport does not include the scroll bars, so a point over a bar counts as outside.
    return viewport()->rect().contains(viewport()->mapFromGlobal(globalPoint));
}

int CEnlargeFrame::CellAt(const QPoint& globalPoint) const {
    if (!InsideClientArea(globalPoint))
        return -1;
    const QPoint point = viewport()->mapFromGlobal(globalPoint);
    for (const CEnlargeChildWnd* cell : cells_) {
        // Cell geometry is in viewport coordinates and already includes the scroll offset from
        // PlaceCells, so the point needs no further correction.
        if (cell->geometry().contains(point))
            return cell->Index();
    }
    return -1;
}

bool CEnlargeFrame::TrackDragPoint(const QPoint& globalPoint) {
    CEnlargeOwner* owner = Owner();
    if (!InsideClientArea(globalPoint)) {
        if (owner)
            owner->SelectLayoutCell(-1, false, false);
        return false;
    }
    const int cell = CellAt(globalPoint);
    // The owner is called only when the pointer reaches another cell. A point between cells keeps
    // the last one and still returns true.
    if (cell >= 0 && cell != currentCell_ && owner)
        owner->SelectLayoutCell(cell, false, false);
    return true;
}

void CEnlargeFrame::DropOnCell(const QPoint& globalPoint) {
    if (CEnlargeOwner* owner = Owner(); owner && InsideClientArea(globalPoint))
        owner->AssignSelectedMonitor();
}

// ---- Layout and scrolling ----

void CEnlargeFrame::LayoutCells() {
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    layout_ = LayoutEnlargeCells(layoutRect_, columns_, rows_, portrait_, ownerKind_, {barExtent, barExtent});
    setGeometry(layout_.frame.left, layout_.frame.top, layout_.frame.width, layout_.frame.height);

    // A bar scrolls one pixel per line and a screenful per page, across the whole grid.
    const auto setUpBar = [](QScrollBar* bar, int extent, int shown) {
        // The extent is one less than the grid's pixel size. An extent of 399 with 200 pixels
        // shown gives a range of 0 to 200, and when everything fits the range is 0 to 0.
        bar->setRange(0, std::max(0, extent + 1 - shown));
        bar->setPageStep(shown);
        bar->setSingleStep(1);
        bar->setValue(0);
    };
    const bool horizontal = layout_.horizontalExtent > 0;
    const bool vertical = layout_.verticalExtent > 0;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setUpBar(horizontalScrollBar(), layout_.horizontalExtent, layout_.visibleColumns * layout_.cellWidth);
    setUpBar(verticalScrollBar(), layout_.verticalExtent, layout_.visibleRows * layout_.cellHeight);
    for (CEnlargeChildWnd* cell : cells_)
        cell->resize(layout_.cellWidth, layout_.cellHeight);
    PlaceCells();
    viewport()->update();
}

void CEnlargeFrame::PlaceCells() {
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    for (CEnlargeChildWnd* cell : cells_) {
        int column = 0;
        int row = 0;
        EnlargeCellPosition(cell->Index(), columns_, rows_, portrait_, &column, &row);
        // With cells 80 pixels wide and a scroll offset of 30, column 2 starts at 80 * 2 - 30 =
        // 130.
        cell->move(layout_.cellWidth * column - dx, layout_.cellHeight * row - dy);
    }
}

// The deltas are not needed, because PlaceCells works out absolute positions from the scroll bar
// values.
void CEnlargeFrame::scrollContentsBy(int /*dx*/, int /*dy*/) {
    PlaceCells();
}
