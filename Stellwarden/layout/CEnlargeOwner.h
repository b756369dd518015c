#pragma once
// What the monitor-grid preview asks of the page that embeds it. Every owner picks the monitor of a clicked cell;
// the video wall page also marks enlarge blocks with presses and releases and takes monitors dropped on a cell.

class CEnlargeOwner {
public:
    virtual ~CEnlargeOwner() = default;

    // Makes cell the current cell of the page and its preview; with selectInTree the monitor shown there becomes
    // the caret of the page's tree. cell -1: the pointer left the preview during a drag.
    virtual void SelectLayoutCell(int cell, bool selectInTree, bool force) = 0;

    // Video wall page only: a left-button press on a cell (before SelectLayoutCell for the same cell), a release,
    // and a tree item dropped on the preview.
    virtual void BeginBlockMark(int /*cell*/) {}
    virtual void EndBlockMark(int /*cell*/) {}
    virtual void AssignSelectedMonitor() {}
};
