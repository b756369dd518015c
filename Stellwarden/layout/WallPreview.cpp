/*
 * Walks the tree's items and passes the monitors placed on the current wall to the preview frame.
 */
#include "Stellwarden/layout/WallPreview.h"

#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"

#include <string>

void ShowWallMonitors(CEnlargeFrame& frame, const CPanelTreeCtrl& tree) {
    if (tree.currentWall < 0)
        return;
    PanelDataArray items;
    tree.GetAllItems(&items);
    for (const PANEL_DATA* item : items) {
        if (item->kind != kPanelKindMonitor || item->wallNo != tree.currentWall || item->wallCell < 0)
            continue;
        // "[001]Lobby" becomes "[001]"; a shorter name is kept whole.
        const std::string name = std::string(item->name.CStr()).substr(0, 5);
        frame.SetCellMonitor(item->wallCell, item->number, name.c_str());
        // Block numbers repeat their colours after ten: block 12 is coloured like block 2.
        if (item->enlarged)
            frame.SetCellColor(item->wallCell, 2, item->enlargeNo % 10);
    }
}
