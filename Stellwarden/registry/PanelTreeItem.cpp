/*
 * Gives Qt's sorting the order of two siblings, first by kind and then by name; an item without
 * data counts as a group with an empty name.
 */
#include "Stellwarden/registry/PanelTreeItem.h"

#include "ui/text.h"

bool PanelTreeItem::operator<(const QTreeWidgetItem& other) const {
    const PANEL_DATA* mine = data;
    // Requires that every compared item is a PanelTreeItem.
    const PANEL_DATA* theirs = static_cast<const PanelTreeItem&>(other).data;
    const bool myGroup = !mine || mine->kind != kPanelKindMonitor;
    const bool theirGroup = !theirs || theirs->kind != kPanelKindMonitor;
    if (myGroup != theirGroup) {
        return myGroup;
    }
    const QString myName = mine ? ui::ToQString(mine->name.View()) : QString();
    const QString theirName = theirs ? ui::ToQString(theirs->name.View()) : QString();
    return QString::localeAwareCompare(myName, theirName) < 0;
}
