#pragma once
// The schedule function page of the main window (template 134): the list of PC-side schedules that the
// companion server carries out, the weekly and selected-days entries of the selected schedule, and the monitors
// of the tree assigned to them. Every change is stored at once; the companion server is told of each one stored.

#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/schedule/ScheduleSort.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"

#include <vector>

class CPanelTreeCtrl;
class QGroupBox;
class QListWidget;
class QTableWidget;

class CScheduleDlg : public CBaseDialog {
public:
    static constexpr int IDD = 134;
    static constexpr int IDC_SCHEDULE_LIST = 1307;
    static constexpr int IDC_NEW = 1067;
    static constexpr int IDC_DELETE_SCHEDULE = 1068;
    static constexpr int IDC_TREE = 1277;
    static constexpr int IDC_ASSIGN = 1066;
    static constexpr int IDC_REMOVE = 1075;
    static constexpr int IDC_ENTRY_GROUP = 1308;
    static constexpr int IDC_EVERY_LABEL = 1323;
    static constexpr int IDC_EVERY_LIST = 1309;
    static constexpr int IDC_ADD_EVERY = 1069;
    static constexpr int IDC_EDIT_EVERY = 1070;
    static constexpr int IDC_DELETE_EVERY = 1071;
    static constexpr int IDC_ESPECIAL_LABEL = 1324;
    static constexpr int IDC_ESPECIAL_LIST = 1310;
    static constexpr int IDC_ADD_ESPECIAL = 1072;
    static constexpr int IDC_EDIT_ESPECIAL = 1073;
    static constexpr int IDC_DELETE_ESPECIAL = 1074;
    static constexpr int IDC_NOTE = 1355;
    // Longest schedule name kept, in bytes.
    static constexpr std::size_t kMaxNameBytes = 130;

    explicit CScheduleDlg(QWidget* parent = nullptr);
    ~CScheduleDlg() override;

    // Reloads the monitor tree.
    void RefreshPage() override;
    // Hides the page and agrees.
    bool CanLeavePage() override;

    // Listener slots of the tree.
    void OnItemClick(HTREEITEM item, bool checkToggled) override;
    void GetItemSubText(PANEL_DATA* monitor, std::string* text) override;

    // The list box from the store, one line per schedule.
    void FillScheduleList();
    // Shows the entry area (and hides the note), or the other way round.
    void ShowEntryControls(bool show);
    // Selects the schedule of the list-box line listPosition, or none for -1.
    void SelectScheduleIndex(int listPosition);

    // Button handlers.
    void OnNew();
    void OnDeleteSchedule();
    void OnAssign();
    void OnRemove();
    void OnAddEvery();
    void OnEditEvery();
    void OnDeleteEvery();
    void OnAddEspecial();
    void OnEditEspecial();
    void OnDeleteEspecial();
    // A click on a column header of one of the entry lists.
    void OnColumnClick(bool selectedDays, int column);

    // The input family of the loaded entries without the excluded ones (-1: none excluded).
    int GetEntryInputFamily(int excludedEvery, int excludedEspecial) const;
    // The family of the monitors assigned to the selected schedule; 3 when none is selected.
    int GetMonitorFamily() const;

    CPanelTreeCtrl* Tree() const { return tree_; }
    CScheduleStore& Store() { return store_; }
    // The number of the schedule the page shows, 0 none.
    int CurrentSchedule() const { return currentSchedule_; }

protected:
    bool OnInitDialog() override;

private:
    void CreateListControls();
    void SetupEntryList(QTableWidget* list, bool selectedDays);
    void FillEveryList(const std::vector<int>& order);
    void FillEspecialList(const std::vector<int>& order);
    void FillEntryLists();
    // The entry index of the selected row, -1 none.
    int SelectedEntry(const QTableWidget* list) const;
    // The entry indices in the order the rows show them.
    std::vector<int> RowOrder(const QTableWidget* list) const;
    void UpdateEntryButtons();
    void UpdateAssignButton();
    void UpdateRemoveButton();
    int TickedMonitorCount() const;
    // After an entry change: refill both lists and, when the change was saved, tell the server.
    void EntriesChanged(bool saved);
    void EnableControl(int id, bool enable);

    CPanelTreeCtrl* tree_;
    QListWidget* scheduleList_;
    QTableWidget* everyList_;
    QTableWidget* especialList_;
    QGroupBox* entryGroup_;
    CScheduleStore store_;
    ScheduleSortState everySort_{false};
    ScheduleSortState especialSort_{true};
    int currentSchedule_ = 0;
};
