#pragma once
// The monitor-grid preview of a page that selects monitors in its tree (operation, colour adjustment): which wall
// the preview shows for the tree's caret, the cells filled from the tree's current wall, and the way a cell click
// and a caret change map onto each other.

class CEnlargeFrame;
class CPanelTreeCtrl;

// A wall's grid.
struct WALL_GRID {
    int columns = 2;
    int rows = 2;
    bool portrait = false;
};

// The grid of the wall that holds the caret (or of the caret's own group); a group without a layout of its own
// gets 2 x 2. rootLayout for a caret whose group is the root, fallback without a caret.
WALL_GRID CaretWallGrid(CPanelTreeCtrl& tree, const WALL_GRID& fallback, const WALL_GRID& rootLayout);

// The grid of the wall the preview draws (the tree's current wall): the layout of the group that holds it, rootLayout
// for a wall held by the root. Without a monitor of the current wall in the tree, the caret's grid as
// CaretWallGrid gives it. The cells then stand where the wall's monitors stand, whatever the caret is.
WALL_GRID DrawnWallGrid(CPanelTreeCtrl& tree, const WALL_GRID& fallback, const WALL_GRID& rootLayout);

// How a cell of an enlarge member is coloured.
enum class EnlargeColouring {
    Executed, // every enlarge member as an executed enlarge
    ByState,  // by the member's enlarge state (marked or executed)
};

// Creates the cells of grid for the owner kind and shows every monitor of the tree's current wall in its cell
// (number and the first five characters of its name), enlarge members in their enlarge colour. True when at
// least one cell shows a monitor.
bool FillPreviewWithCurrentWall(CEnlargeFrame& preview, const CPanelTreeCtrl& tree, const WALL_GRID& grid,
                                int ownerKind, EnlargeColouring colouring);

// When the caret (or, without caret data, the caret's group) belongs to another wall than the tree's current
// one, that wall becomes current: true then, and the preview is to be rebuilt.
bool FollowCaretWall(CPanelTreeCtrl& tree);

// The preview cell that stands for the caret: the caret monitor's wall cell (-1 without one), -2 for a group, -1
// without caret data.
int CaretPreviewCell(const CPanelTreeCtrl& tree);

// Makes the monitor of the cell the tree's caret; an empty cell selects the root, cell -2 the root's first item.
void SelectCellMonitorInTree(const CEnlargeFrame& preview, CPanelTreeCtrl& tree, int cell);
