#pragma once
// The "Video Wall" function page of the main window (template 138): the operator arranges the monitors of a
// group into a wall of columns x rows cells. This is the page's frame as the main window uses it; the page's
// controls and handlers arrive with the video wall page itself.

#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/shell/CBaseDialog.h"

class CEnlargeDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 138;

    explicit CEnlargeDlg(QWidget* parent = nullptr);
    ~CEnlargeDlg() override;

    // The root group's wall layout, read in place by the main window.
    int rootColumns = 2;
    int rootRows = 2;
    int rootPortrait = 0;

    // The page's current wall size and direction (portrait non-zero = portrait).
    void GetWallSize(int* columns, int* rows, int* portrait) const;
    // Rebuilds the preview cells for the current wall size; the main window's full refresh calls it before
    // RefreshPage.
    virtual void RebuildWallCells();
    // Writes the current wall's monitors into the preview cells; called after RefreshPage.
    virtual void FillWallCells();

    // ---- The monitor-grid preview's calls (the page fills them in with its preview and tree) ----
    // A click on any cell, and drag tracking (-1: the pointer left the preview).
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;
    // Marking an enlarge block with a press and a release on cells; a tree item dropped on the preview.
    void BeginBlockMark(int cell) override;
    void EndBlockMark(int cell) override;
    void AssignSelectedMonitor() override;

    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;

protected:
    int wallColumns_ = 2;
    int wallRows_ = 2;
    int wallPortrait_ = 0;
};
