#pragma once
// The monitor-grid preview: a scrollable frame on an owner page that shows a video wall as a grid of cells, one
// per monitor position, and reports clicks on them to the owner page (the frame's parent, a CEnlargeOwner). The
// owner sets the area to centre the grid in, creates the cells for its wall, fills them with monitors and
// colours, and moves the highlight.

#include "Stellwarden/layout/EnlargeLayout.h"

#include <QAbstractScrollArea>
#include <vector>

class CEnlargeChildWnd;
class CEnlargeOwner;
struct PANEL_DATA;

class CEnlargeFrame : public QAbstractScrollArea {
public:
    explicit CEnlargeFrame(QWidget* ownerPage = nullptr);
    ~CEnlargeFrame() override;

    // Replaces the cells with columns x rows empty cells for an owner of ownerKind (the cells already there are
    // emptied and kept when their number and owner stay), lays them out and highlights the current cell again.
    void CreateCells(int columns, int rows, bool portrait, int ownerKind);
    void DeleteCells();
    // The owner page's area inside which the next layout centres the frame.
    void SetLayoutRect(const ENLARGE_RECT& area);
    // A change lays out the cells again.
    void SetPortrait(bool portrait);
    bool IsPortrait() const { return portrait_; }
    // True for the pages that only pick monitors (owner kinds 1-4).
    bool IsNonWallOwner() const { return nonWallOwner_; }
    // rows x columns; either pointer may be null.
    int GetGridSize(int* rows, int* columns) const;

    // The cell shows the monitor; nothing for a cell outside the grid or no name.
    void SetCellMonitor(int cell, int monitorNumber, const char* name);
    // Empties an assigned cell and gives its monitor number (pointer may be null); false, number untouched,
    // for an empty cell or one outside the grid.
    bool ClearCell(int cell, int* monitorNumber);
    // Whether the cell shows a monitor; its number into monitorNumber (may be null). False outside the grid.
    bool GetCellMonitor(int cell, int* monitorNumber) const;
    int CountAssignedCells() const;
    // Colour mode 0 plain, 1 block being marked, other values a group colour of colorIndex (0-9, -1 none).
    // Nothing for a cell outside the grid.
    void SetCellColor(int cell, int colorMode, int colorIndex);
    // 0 for a cell outside the grid.
    int GetCellColorMode(int cell) const;

    // Moves the highlight: a cell past the grid's end changes nothing; a negative one removes every highlight.
    void SetCurrentCell(int cell);
    int GetCurrentCell() const { return currentCell_; }
    // The next cell without a monitor after the current one, in display order; the current cell when all are
    // assigned.
    int FindNextFreeCell() const;

    // The monitors of the enlarge block being marked on the video wall page (borrowed).
    void ClearBlockList();
    void AddBlockMonitor(PANEL_DATA* monitor);
    int GetBlockCount() const { return static_cast<int>(blockList_.size()); }
    // nullptr, or -1, for an index outside the list.
    PANEL_DATA* GetBlockMonitor(int i) const;
    int GetBlockCell(int i) const;

    // During a drag of a tree item over the video wall page: the cell under the global point becomes the
    // owner's current cell; outside the frame the owner is told -1 and the result is false.
    virtual bool TrackDragPoint(const QPoint& globalPoint);
    // The end of that drag: a point inside the frame places the dragged monitor into the current cell.
    virtual void DropOnCell(const QPoint& globalPoint);

    // The cell at index, or nullptr outside the grid.
    CEnlargeChildWnd* Cell(int cell) const;
    // The index of the cell under the global point; -1 outside the frame's visible area or between cells.
    int CellAt(const QPoint& globalPoint) const;
    const ENLARGE_LAYOUT& Layout() const { return layout_; }

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    void LayoutCells();
    // Places every cell at its layout position less the scroll offsets.
    void PlaceCells();
    bool InGrid(int cell) const { return cell >= 0 && cell < static_cast<int>(cells_.size()); }
    CEnlargeOwner* Owner() const;
    bool InsideClientArea(const QPoint& globalPoint) const;

    int columns_ = 2;
    int rows_ = 2;
    bool portrait_ = false;
    int ownerKind_ = kEnlargeOwnerVideoWall;
    bool nonWallOwner_ = false;
    std::vector<CEnlargeChildWnd*> cells_;
    int currentCell_ = 0;
    ENLARGE_RECT layoutRect_;
    ENLARGE_LAYOUT layout_;
    std::vector<PANEL_DATA*> blockList_;
};
