// CPanelTreeListner: what the monitor tree reports to the page that embeds it. Every operation has a default,
// so a page overrides only the notifications it answers. Pages carry it as a second base.
#pragma once

#include <QPoint>
#include <string>

class QTreeWidgetItem;
struct PANEL_DATA;

// A tree item handle: the item itself; nullptr for none.
using HTREEITEM = QTreeWidgetItem*;

class CPanelTreeListner {
public:
    // A left button press or double click on the tree (item nullptr when none is hit); checkClick is true when
    // the press toggled a check box (or, in the calibration mode, selected a label).
    virtual void OnItemClick(HTREEITEM /*item*/, bool /*checkClick*/) {}
    // After the caret changed.
    virtual void OnSelChanged() {}
    // A double click while there is a caret.
    virtual void OnItemDblClk(HTREEITEM /*caret*/) {}
    // Every mouse move during a drag; true shows the drop-allowed cursor.
    virtual bool OnDragOver(const QPoint& /*screenPoint*/) { return false; }
    // At the end of every drag, after the tree's own drop handling.
    virtual void OnDragDrop(const QPoint& /*screenPoint*/) {}
    // The text shown after a monitor's name when its item is inserted from the store; empty: the name alone.
    virtual void GetItemSubText(PANEL_DATA* /*monitor*/, std::string* text) { text->clear(); }
    // Before the caret changes and before a drag begins; false refuses it.
    virtual bool CanChangeSelection() { return true; }

protected:
    CPanelTreeListner() = default;
    CPanelTreeListner(const CPanelTreeListner&) = default;
    CPanelTreeListner& operator=(const CPanelTreeListner&) = default;
    // Pages are never deleted through this interface.
    ~CPanelTreeListner() = default;
};
