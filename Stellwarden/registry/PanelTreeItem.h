// One item of the monitor tree: its PANEL_DATA (none for the root) and the index of the image it shows. Children
// sort groups before monitors, then by name.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QTreeWidgetItem>

class PanelTreeItem : public QTreeWidgetItem {
public:
    PanelTreeItem(PANEL_DATA* itemData, int imageIndex)
        : QTreeWidgetItem(UserType), data(itemData), image(imageIndex) {}

    // Groups (and the root) before monitors, then names by the locale's case-sensitive comparison.
    bool operator<(const QTreeWidgetItem& other) const override;

    PANEL_DATA* data;
    int image;
};

// A monitor of an enlarge block that has been executed on the monitors.
inline bool IsExecutedEnlargeMember(const PANEL_DATA& data) {
    return data.kind == kPanelKindMonitor && data.wallAssigned && data.enlarged && data.enlargeState == 2;
}

// A monitor that occupies a cell of a video wall and is not an executed enlarge member.
inline bool IsWallMember(const PANEL_DATA& data) {
    return data.kind == kPanelKindMonitor && data.wallAssigned && !IsExecutedEnlargeMember(data);
}

inline PanelTreeItem* AsPanelItem(QTreeWidgetItem* item) {
    return static_cast<PanelTreeItem*>(item);
}

// Calls visit(child) for every item below item, in tree order (pre-order); item itself is not visited.
template <typename Visit> void ForEachDescendant(QTreeWidgetItem* item, Visit&& visit) {
    if (!item) {
        return;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        visit(child);
        ForEachDescendant(child, visit);
    }
}
