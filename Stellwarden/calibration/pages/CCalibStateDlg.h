// CCalibStateDlg: the calibration history (template 7190). A group tree on the left; on the right, for every
// monitor of the chosen group and the groups below it, the newest record among its calibration data files. The
// operator deletes calibration data files, takes a monitor's white as the calibration tab's target, and opens a
// record's details.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_CALIB_STATE.h"
#include "Stellwarden/kit/CPanelTreeListner.h"

#include <QDialog>
#include <vector>

class CCalibrationData;
class CCalibrationDlg;
class CCalibStateDetailedDlg;
class CPanelTreeCtrl;
class QTreeWidget;
class QTreeWidgetItem;

class CCalibStateDlg : public QDialog, public CPanelTreeListner {
public:
    static constexpr int IDD = 7190;
    static constexpr int kTreeId = 7191;
    static constexpr int kListId = 7192;
    static constexpr int kGroupBoxId = 7193;
    static constexpr int kDeleteId = 7194;
    static constexpr int kSetTargetId = 7195;

    // monitors: every item of the calibration page's tree (borrowed); page: the calibration page, whose
    // calibration tab takes a row as its target.
    CCalibStateDlg(const PanelDataArray* monitors, CCalibrationDlg* page);
    ~CCalibStateDlg() override;
    CCalibStateDlg(const CCalibStateDlg&) = delete;
    CCalibStateDlg& operator=(const CCalibStateDlg&) = delete;

    // Rebuilds the rows of the caret group and every group below it from the data files, then sorts them.
    void FillList();
    // Enter and a double click in the list: the details of the first selected row.
    void ShowDetails();
    // "Delete calibration data": the selected row's monitor, or every monitor of the caret group (all files for
    // the root), after the operator agreed.
    void OnDelete();
    // "Set to the target value": the selected row's white (or the darkest row's, when the operator prefers it)
    // becomes the calibration tab's target.
    void OnSetToTargetValue();
    // A click on a column heading: a new column sorts ascending, the same column flips the order.
    void OnHeaderClick(int column);

    // The tree's notification.
    void OnSelChanged() override;

    // ---- State for tests ----
    CPanelTreeCtrl& Tree() const { return *tree_; }
    QTreeWidget& List() const { return *list_; }
    // The row of a list line (0-based, in the shown order); nullptr outside the list.
    const ST_CALIB_STATE* Row(int line) const;
    // The monitor number of a list line; 0 outside the list.
    int RowMonitorNumber(int line) const;
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }

protected:
    // Runs the details dialog modally; tests look at it instead.
    virtual void RunDetails(CCalibStateDetailedDlg& details);
    void keyPressEvent(QKeyEvent* event) override;

private:
    class RowItem;

    void BuildList();
    void DeleteAllRows();
    void SortList();
    // The first selected line's item, in list order; nullptr for none.
    RowItem* FirstSelected() const;
    // The monitor of the list with that number; nullptr for none.
    const PANEL_DATA* FindMonitor(int number) const;

    const PanelDataArray* monitors_;
    CCalibrationDlg* page_;
    CPanelTreeCtrl* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;
    std::vector<int> subtreeNumbers_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    bool ready_ = false;
};
