/*
 * Links a monitor tree and a grid preview through the tree's current wall number. The grid's shape
 * comes from the group holding a wall, and the cells are filled from the monitors carrying that
 * wall's number. Caret changes can switch the current wall, and cell clicks move the caret.
 * Nothing is cached here: each call walks the tree again, so a preview filled earlier keeps its
 * old content until it is filled again.
 */
#include "Stellwarden/layout/TreeWallPreview.h"

#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"

#include <QTreeWidgetItem>
#include <string>

namespace {

// The layout a group keeps for the wall it holds; rootLayout for the root. A group without a layout of its own
// gets 2 x 2.
WALL_GRID GroupGrid(const CPanelTreeCtrl& tree, HTREEITEM group, const WALL_GRID& rootLayout) {
    PANEL_DATA* data = tree.GetItemData(group);
    if (!data)
        return rootLayout;
    // The default is written back into the group's own data, so merely asking for the grid gives
    // the group a layout. One bad dimension resets both: 3 x 0 becomes 2 x 2.
    if (data->wallColumns < 1 || data->wallRows < 1) {
        data->wallColumns = 2;
        data->wallRows = 2;
    }
    return {data->wallColumns, data->wallRows, data->portrait != 0};
}

// A monitor the preview shows for the tree's current wall; nullptr when there is none.
HTREEITEM CurrentWallMember(const CPanelTreeCtrl& tree) {
    if (tree.currentWall < 0)
        return nullptr;
    PanelDataArray items;
    tree.GetAllItems(&items);
    for (const PANEL_DATA* item : items) {
        // Any one member will do, since it only serves to find the group that holds the wall.
        if (item->kind == kPanelKindMonitor && item->wallNo == tree.currentWall && item->wallCell >= 0)
            return tree.FindItemByNumber(item->number, false);
    }
    return nullptr;
}

} // namespace

WALL_GRID CaretWallGrid(CPanelTreeCtrl& tree, const WALL_GRID& fallback, const WALL_GRID& rootLayout) {
    HTREEITEM caret = tree.GetCaretItem();
    const PANEL_DATA* caretData = tree.GetItemData(caret);
    if (!caretData)
        return fallback;
    // The group that holds the caret's wall keeps the wall's layout; otherwise the caret's own group.
    HTREEITEM group = tree.GetWallContext(caret, nullptr, nullptr, nullptr, nullptr);
    // A caret outside any wall still gets a grid: its own layout if it is a group, otherwise that
    // of its parent.
    if (!group)
        group = caretData->kind == kPanelKindGroup ? caret : caret->parent();
    return GroupGrid(tree, group, rootLayout);
}

WALL_GRID DrawnWallGrid(CPanelTreeCtrl& tree, const WALL_GRID& fallback, const WALL_GRID& rootLayout) {
    HTREEITEM member = CurrentWallMember(tree);
    if (!member)
        return CaretWallGrid(tree, fallback, rootLayout);
    // A null context here means the wall hangs on the root, for which GroupGrid returns
    // rootLayout.
    return GroupGrid(tree, tree.GetWallContext(member, nullptr, nullptr, nullptr, nullptr), rootLayout);
}

bool FillPreviewWithCurrentWall(CEnlargeFrame& preview, const CPanelTreeCtrl& tree, const WALL_GRID& grid,
                                int ownerKind, EnlargeColouring colouring) {
    preview.CreateCells(grid.columns, grid.rows, grid.portrait, ownerKind);
    PanelDataArray items;
    tree.GetAllItems(&items);
    for (const PANEL_DATA* item : items) {
        // The test for a negative current wall is needed: without it, a monitor whose wallNo is
        // the same negative number would match.
        if (item->kind != kPanelKindMonitor || tree.currentWall < 0 || item->wallNo != tree.currentWall ||
            item->wallCell < 0)
            continue;
        const std::string name = std::string(item->name.CStr()).substr(0, 5);
        preview.SetCellMonitor(item->wallCell, item->number, name.c_str());
        if (item->enlarged) {
            // 2 is the executed colour mode, given to each enlarge member whatever its own state
            // under Executed.
            const int mode = colouring == EnlargeColouring::Executed ? 2 : item->enlargeState;
            // Colours repeat after ten enlarge numbers: 3 and 13 look the same.
            preview.SetCellColor(item->wallCell, mode, item->enlargeNo % 10);
        }
    }
    return preview.CountAssignedCells() > 0;
}

bool FollowCaretWall(CPanelTreeCtrl& tree) {
    HTREEITEM from = tree.GetCaretItem() ? tree.GetCaretItem() : tree.GetRootItem();
    // A caret without data cannot name its wall itself, so the search starts from the caret's
    // group.
    if (!tree.GetItemData(tree.GetCaretItem())) {
        std::string name;
        from = tree.GetCaretGroup(&name);
    }
    int wallNumber = -1;
    // wallNumber keeps -1 when the context sets none, and the current wall then stays as it is.
    if (tree.GetWallContext(from, nullptr, &wallNumber, nullptr, nullptr) && wallNumber >= 0 &&
        wallNumber != tree.currentWall) {
        tree.currentWall = wallNumber;
        return true;
    }
    return false;
}

int CaretPreviewCell(const CPanelTreeCtrl& tree) {
    const PANEL_DATA* data = tree.GetCaretItemData();
    if (!data)
        return -1;
    // Tested before wallCell, so a group gives -2 whatever its cell field holds.
    if (data->kind == kPanelKindGroup)
        return -2;
    return data->wallCell >= 0 ? data->wallCell : -1;
}

void SelectCellMonitorInTree(const CEnlargeFrame& preview, CPanelTreeCtrl& tree, int cell) {
    int number = 0;
    if (preview.GetCellMonitor(cell, &number)) {
        if (HTREEITEM item = tree.FindItemByNumber(number, false))
            tree.SelectItemByData(tree.GetItemData(item));
        // Also reached when the number is no longer in the tree; the selection then stays where it
        // was.
        return;
    }
    HTREEITEM root = tree.GetRootItem();
    // With no item under the root, -2 falls through to selecting the root.
    if (cell == -2 && root && root->childCount() > 0)
        tree.SelectItemByData(tree.GetItemData(root->child(0)));
    else
        tree.SelectRootItem();
}
