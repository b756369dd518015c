#pragma once
// Filling a monitor-grid preview with the monitors of the video wall that a page's tree has as its current wall,
// as the pages that only pick monitors show it.

class CEnlargeFrame;
class CPanelTreeCtrl;

// Every monitor of the tree's current wall in its cell, named by the first five characters of its name (the
// "[001]" prefix); cells of executed enlarge blocks in their block's colour. Nothing without a current wall.
void ShowWallMonitors(CEnlargeFrame& frame, const CPanelTreeCtrl& tree);
