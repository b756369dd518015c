/*
 * Runs the page on which schedules are created, filled with entries and assigned to monitors.
 * Choosing a schedule goes through SelectScheduleIndex, which selects it in store_, fills the two
 * entry tables and tells the tree; currentSchedule_ is 0 while none is chosen. Entry changes go
 * through an entry dialog into the store and end in EntriesChanged, while assignments are written
 * into the ticked monitors' data and stored by the tree. A successful change is followed by a
 * server notice. Lines and rows carry store indexes in Qt::UserRole, so a sorted table still leads
 * to the right entry.
 */
#include "Stellwarden/schedule/CScheduleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/CEnterNameDlg.h"
#include "Stellwarden/schedule/CEspecialScheduleDlg.h"
#include "Stellwarden/schedule/CEveryScheduleDlg.h"
#include "Stellwarden/schedule/ReportList.h"
#include "Stellwarden/schedule/ScheduleFamilies.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <array>
#include <type_traits>

namespace {

using K = ControlKind;
using Dlg = CScheduleDlg;

// Takes the place of the entry area while no schedule is chosen; see ShowEntryControls.
constexpr char kNote[] = "* This schedule will be executed by not monitor but this PC.\n"
                         "   Then, this PC need to be powered on at the scheduled time.\n"
                         "   This schedule works independently of the schedule set in monitor.";

// The tree, the schedule list and the two entry tables are missing here because the constructor
// and CreateListControls make them as widgets of their own. The gaps in this layout are their
// places, so moving a group box or a button means adjusting those coordinates too.
const std::array kControls = {
    ControlTemplate{K::GroupBox, kNoControlId, "Schedule list", 7, 4, 130, 118},
    ControlTemplate{K::PushButton, Dlg::IDC_NEW, "New...", 13, 102, 56, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_DELETE_SCHEDULE, "Delete...", 75, 102, 56, 14},
    ControlTemplate{K::GroupBox, kNoControlId, "Monitor Select", 7, 126, 130, 232},
    ControlTemplate{K::PushButton, Dlg::IDC_ASSIGN, "Assign >>", 141, 200, 50, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_REMOVE, "<< Remove", 141, 220, 50, 14},
    ControlTemplate{K::GroupBox, Dlg::IDC_ENTRY_GROUP, "", 195, 4, 357, 354},
    ControlTemplate{K::Label, Dlg::IDC_EVERY_LABEL, "Every Week :", 203, 18, 80, 8},
    ControlTemplate{K::PushButton, Dlg::IDC_ADD_EVERY, "Add...", 377, 164, 52, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_EDIT_EVERY, "Edit...", 433, 164, 52, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_DELETE_EVERY, "Delete", 489, 164, 52, 14},
    ControlTemplate{K::Label, Dlg::IDC_ESPECIAL_LABEL, "Selected Days :", 203, 186, 80, 8},
    ControlTemplate{K::PushButton, Dlg::IDC_ADD_ESPECIAL, "Add...", 377, 338, 52, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_EDIT_ESPECIAL, "Edit...", 433, 338, 52, 14},
    ControlTemplate{K::PushButton, Dlg::IDC_DELETE_ESPECIAL, "Delete", 489, 338, 52, 14},
    ControlTemplate{K::Label, Dlg::IDC_NOTE, kNote, 203, 150, 340, 40},
};
constexpr DialogTemplate kTemplate{"", 559, 363, kControls};

// The entry area that ShowEntryControls shows or hides.
constexpr int kEntryAreaIds[] = {Dlg::IDC_ENTRY_GROUP,    Dlg::IDC_EVERY_LABEL,    Dlg::IDC_EVERY_LIST,
                                 Dlg::IDC_ADD_EVERY,      Dlg::IDC_EDIT_EVERY,     Dlg::IDC_DELETE_EVERY,
                                 Dlg::IDC_ESPECIAL_LABEL, Dlg::IDC_ESPECIAL_LIST,  Dlg::IDC_ADD_ESPECIAL,
                                 Dlg::IDC_EDIT_ESPECIAL,  Dlg::IDC_DELETE_ESPECIAL};

// The order must match the kEveryColumn constants that FillEveryList writes to. The seven day
// titles are consecutive string ids from Sunday on, and column 0 is the hidden one that carries
// the store index.
const ReportColumn kEveryColumns[] = {
    {0, 0, Qt::AlignLeft},
    {IDS_SCHEDULE_COLUMN_SUN, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 1, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 2, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 3, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 4, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 5, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 6, 50, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_ON, 60, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_OFF, 60, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_INPUT, -1, Qt::AlignLeft},
};
// The order must match the kEspecialColumn constants used in FillEspecialList; column 0 again
// carries the store index.
const ReportColumn kEspecialColumns[] = {
    {0, 0, Qt::AlignLeft},
    {IDS_SCHEDULE_COLUMN_FROM, 120, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_TO, 120, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_ON, 90, Qt::AlignLeft},
    {IDS_SCHEDULE_COLUMN_OFF, 90, Qt::AlignLeft},
    {IDS_SCHEDULE_COLUMN_INPUT, -1, Qt::AlignLeft},
};

// The name cut to at most max bytes, never inside a character.
std::string CutName(std::string name, std::size_t max) {
    if (name.size() <= max) {
        return name;
    }
    std::size_t end = max;
    // A UTF-8 continuation byte has the form 10xxxxxx. With max 4 and the bytes 61 62 63 C3 A9,
    // name[4] is a continuation byte, so end drops to 3, where C3 starts a character, and "abc" is
    // left. Reading name[end] is within bounds because the name is longer than max.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    name.resize(end);
    return name;
}

// "&" doubled, so that a group box title shows it instead of taking it as a mnemonic.
QString LiteralTitle(const std::string& name) {
    QString title = ui::ToQString(name);
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return title;
}

std::string TimeText(int enabled, int hour, int minute) {
    std::string text;
    FormatScheduleTime(&text, enabled != 0, hour, minute);
    return text;
}

std::string DateText(int year, int month, int day) {
    std::string text;
    FormatScheduleDate(&text, year, month, day);
    return text;
}

// The identity order: a count of 3 gives 0, 1, 2, so row and store index agree until a column is
// clicked.
std::vector<int> StoreOrder(std::size_t count) {
    std::vector<int> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<int>(i);
    }
    return order;
}

// Runs the entry dialog, on a copy of initial when given (else on the dialog's new record); true, with the
// record in out, after OK.
template <class Dialog, class Record>
bool RunEntryDialog(QWidget* parent, int entryFamily, int monitorFamily, const std::type_identity_t<Record>* initial,
                    Record* out) {
    // The type of initial is not deduced, which lets a caller pass nullptr and have Record follow
    // from out alone.
    Dialog dialog(entryFamily, monitorFamily, parent);
    if (initial != nullptr) {
        dialog.SetRecord(*initial);
    }
    if (dialog.DoModal() != ui::IDOK) {
        return false;
    }
    *out = dialog.GetRecord();
    return true;
}

// Edits entries[index] in its dialog; true when OK replaced it.
template <class Dialog, class Record>
bool EditEntry(QWidget* parent, std::vector<Record>& entries, int index, int entryFamily, int monitorFamily) {
    if (index < 0 || index >= static_cast<int>(entries.size())) {
        return false;
    }
    // The entry is both source and target. That works because the dialog edits its own copy and
    // the target is written only after OK, so Cancel leaves the entry as it was. The reference
    // requires that the vector is not resized while the dialog is open.
    Record& entry = entries[static_cast<std::size_t>(index)];
    return RunEntryDialog<Dialog>(parent, entryFamily, monitorFamily, &entry, &entry);
}

// The first "%s" of the question replaced by the name.
std::string DeleteQuestion(const std::string& name) {
    std::string text = ui::LoadResString(IDS_DELETE_SCHEDULE);
    const std::size_t at = text.find("%s");
    // A plain replacement instead of a printf call, so a "%" inside the schedule name is shown as
    // it is. A question without "%s" is used unchanged.
    if (at != std::string::npos) {
        text.replace(at, 2, name);
    }
    return text;
}

} // namespace

// The template controls must exist before FindControl and OnCommand look them up. The tree gets
// its listener only in OnInitDialog, when the store has been loaded.
CScheduleDlg::CScheduleDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
    entryGroup_ = ui::FindControl<QGroupBox>(this, IDC_ENTRY_GROUP);
    tree_ = new CPanelTreeCtrl(this);
    tree_->SetMode(CPanelTreeCtrl::kModeSchedule);
    tree_->setGeometry(DialogUnitsToPixels(this, 13, 138, 118, 214));
    ui::SetControlId(tree_, IDC_TREE);
    CreateListControls();

    OnCommand(this, IDC_NEW, [this] { OnNew(); });
    OnCommand(this, IDC_DELETE_SCHEDULE, [this] { OnDeleteSchedule(); });
    OnCommand(this, IDC_ASSIGN, [this] { OnAssign(); });
    OnCommand(this, IDC_REMOVE, [this] { OnRemove(); });
    OnCommand(this, IDC_ADD_EVERY, [this] { OnAddEvery(); });
    OnCommand(this, IDC_EDIT_EVERY, [this] { OnEditEvery(); });
    OnCommand(this, IDC_DELETE_EVERY, [this] { OnDeleteEvery(); });
    OnCommand(this, IDC_ADD_ESPECIAL, [this] { OnAddEspecial(); });
    OnCommand(this, IDC_EDIT_ESPECIAL, [this] { OnEditEspecial(); });
    OnCommand(this, IDC_DELETE_ESPECIAL, [this] { OnDeleteEspecial(); });
}

// The QWidget base deletes the children after the members of this class, store_ among them, are
// gone, and GetItemSubText would read that store.
CScheduleDlg::~CScheduleDlg() {
    // The tree goes with the page's children; it must not call back into a page being destroyed.
    tree_->SetListener(nullptr);
}

void CScheduleDlg::CreateListControls() {
    scheduleList_ = new QListWidget(this);
    scheduleList_->setGeometry(DialogUnitsToPixels(this, 13, 16, 118, 82));
    ui::SetControlId(scheduleList_, IDC_SCHEDULE_LIST);
    // A row of -1 is ignored here; clearing the choice is done by calling SelectScheduleIndex(-1)
    // directly.
    connect(scheduleList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            SelectScheduleIndex(row);
        }
    });

    everyList_ = CreateReportList(this, IDC_EVERY_LIST, 203, 30, 342, 130);
    especialList_ = CreateReportList(this, IDC_ESPECIAL_LIST, 203, 198, 342, 136);
    // Both tables get the same wiring; selectedDays is captured by value, so each handler knows
    // which table it serves.
    for (QTableWidget* list : {everyList_, especialList_}) {
        const bool selectedDays = list == especialList_;
        list->horizontalHeader()->setSectionsClickable(true);
        connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, selectedDays](int column) { OnColumnClick(selectedDays, column); });
        // The fill functions block this signal, so whoever refills a table calls
        // UpdateEntryButtons itself.
        connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateEntryButtons(); });
        connect(list, &QTableWidget::cellDoubleClicked, this, [this, selectedDays](int, int) {
            if (selectedDays) {
                OnEditEspecial();
            } else {
                OnEditEvery();
            }
        });
    }
}

// The hidden column is still needed: its cells hold the store index that SelectedEntry and
// RowOrder read.
void CScheduleDlg::SetupEntryList(QTableWidget* list, bool selectedDays) {
    SetReportColumns(list, selectedDays ? std::span<const ReportColumn>(kEspecialColumns)
                                        : std::span<const ReportColumn>(kEveryColumns));
    // The first column holds nothing and is never seen.
    list->setColumnHidden(0, true);
}

// The data folder must be set before the list is loaded. Unlisted files are removed only after a
// successful load, because with an incomplete list the files of existing schedules would look like
// leftovers.
bool CScheduleDlg::OnInitDialog() {
    store_.SetDataFolder(PanelTreeApp().GetDataFolder());
    // What a killed save or delete left, here or at another operator's PC, goes once the list is known.
    if (store_.LoadScheduleList())
        store_.RemoveUnlistedScheduleFiles();
    FillScheduleList();

    ShowEntryControls(false);
    EnableControl(IDC_DELETE_SCHEDULE, false);
    EnableControl(IDC_ASSIGN, false);
    EnableControl(IDC_REMOVE, false);

    // The listener is set before Attach, so that a callback during Attach already reaches this
    // page and finds the schedule names loaded.
    tree_->SetListener(this);
    tree_->SetCheckMode(true);
    tree_->Attach();

    SetupEntryList(everyList_, false);
    SetupEntryList(especialList_, true);
    UpdateEntryButtons();
    return true;
}

// Reloading can change which monitors are ticked or assigned, so both buttons are worked out again
// afterwards.
void CScheduleDlg::RefreshPage() {
    tree_->Reload();
    UpdateAssignButton();
    UpdateRemoveButton();
}

bool CScheduleDlg::CanLeavePage() {
    hide();
    return true;
}

void CScheduleDlg::EnableControl(int id, bool enable) {
    if (QWidget* control = ui::FindControlWidget(this, id)) {
        control->setEnabled(enable);
    }
}

// Signals are blocked so that clearing and filling do not trigger SelectScheduleIndex halfway. The
// callers decide what is selected afterwards. Each line remembers its store index, which is what
// later lookups use instead of the row.
void CScheduleDlg::FillScheduleList() {
    const QSignalBlocker block(scheduleList_);
    scheduleList_->clear();
    for (int index = 0; index < store_.GetScheduleCount(); ++index) {
        auto* line = new QListWidgetItem(ui::ToQString(store_.GetSchedule(index)->name));
        line->setData(Qt::UserRole, index);
        scheduleList_->insertItem(index, line);
    }
}

// The note spans units 150 to 190 vertically and so overlaps the weekly table and its buttons;
// exactly one of the two areas is shown.
void CScheduleDlg::ShowEntryControls(bool show) {
    for (const int id : kEntryAreaIds) {
        ui::FindControlWidget(this, id)->setVisible(show);
    }
    ui::FindControlWidget(this, IDC_NOTE)->setVisible(!show);
}

// The one place where the chosen schedule changes, called both by the list's signal and by code. A
// negative position, or one without a line, clears the choice; anything else makes that line
// current.
void CScheduleDlg::SelectScheduleIndex(int listPosition) {
    QListWidgetItem* line = listPosition >= 0 ? scheduleList_->item(listPosition) : nullptr;
    if (line == nullptr) {
        ShowEntryControls(false);
        EnableControl(IDC_DELETE_SCHEDULE, false);
        EnableControl(IDC_ASSIGN, false);
        // Without the block, setCurrentRow would report the change through currentRowChanged while
        // this method is still at work.
        const QSignalBlocker block(scheduleList_);
        scheduleList_->setCurrentRow(-1);
        scheduleList_->clearSelection();
        currentSchedule_ = 0;
    } else {
        const int index = line->data(Qt::UserRole).toInt();
        // This has to come before FillEntryLists, which shows the entries the store holds for the
        // selected schedule.
        currentSchedule_ = store_.SelectSchedule(index);
        // True when a click in the tree led here. After a click in the list the row is already
        // current, and the block keeps the handler from running this method a second time.
        if (scheduleList_->currentRow() != listPosition) {
            const QSignalBlocker block(scheduleList_);
            scheduleList_->setCurrentRow(listPosition);
        }
        entryGroup_->setTitle(LiteralTitle(store_.GetSchedule(index)->name));
        FillEntryLists();
        ShowEntryControls(true);
        EnableControl(IDC_DELETE_SCHEDULE, true);
        EnableControl(IDC_ASSIGN, TickedMonitorCount() > 0);
    }
    UpdateEntryButtons();
    // Reached on both paths, so the tree also learns of a cleared choice, as 0.
    tree_->SetCurrentSchedule(currentSchedule_);
}

// ---- Schedules ----

void CScheduleDlg::OnNew() {
    CEnterNameDlg dialog(CEnterNameDlg::kModeScheduleName, this);
    if (dialog.DoModal() != ui::IDOK) {
        return;
    }
    // The name is cut first, so the list shows the same text that was handed to the store.
    const bool saved = store_.AddSchedule(CutName(dialog.GetName(), kMaxNameBytes).c_str());
    FillScheduleList();
    // The refill has emptied the list, so the page returns to the state without a chosen schedule;
    // the new one must be clicked to be edited.
    SelectScheduleIndex(-1);
    if (saved) {
        PostServerNotice(WM_SVR_SCHEDULES_CHANGED);
    }
}

void CScheduleDlg::OnDeleteSchedule() {
    QListWidgetItem* line = scheduleList_->currentItem();
    // A list can have a current item that is not selected, so both are required before anything is
    // deleted.
    if (line == nullptr || !line->isSelected()) {
        return;
    }
    const int index = line->data(Qt::UserRole).toInt();
    const CScheduleList* schedule = store_.GetSchedule(index);
    if (schedule == nullptr ||
        ui::MessageBox(DeleteQuestion(schedule->name), ui::MB_OKCANCEL | ui::MB_ICONQUESTION, this) != ui::IDOK) {
        return;
    }
    // Monitors leave the schedule only once it is gone from the list; a list that cannot be saved keeps both.
    const int number = schedule->number;
    // The number was copied beforehand, so nothing below needs the schedule object once it has
    // been deleted.
    if (!store_.DeleteSchedule(index)) {
        return;
    }
    tree_->ClearSchedule(number);
    FillScheduleList();
    SelectScheduleIndex(-1);
    // Ticked monitors may just have lost their schedule, which can leave nothing to remove.
    UpdateRemoveButton();
    PostServerNotice(WM_SVR_SCHEDULES_CHANGED);
}

// ---- Monitors ----

int CScheduleDlg::TickedMonitorCount() const {
    // With a null array the tree only counts the ticked monitors.
    return tree_->GetSelectedMonitors(nullptr);
}

void CScheduleDlg::UpdateAssignButton() {
    EnableControl(IDC_ASSIGN, scheduleList_->currentRow() >= 0 && currentSchedule_ != 0 && TickedMonitorCount() > 0);
}

// One assigned monitor among the ticked ones is enough: with three ticked and one of them
// scheduled, the button is enabled.
void CScheduleDlg::UpdateRemoveButton() {
    PanelDataArray ticked;
    tree_->GetSelectedMonitors(&ticked);
    bool assigned = false;
    for (const PANEL_DATA* monitor : ticked) {
        assigned = assigned || monitor->scheduled != 0;
    }
    EnableControl(IDC_REMOVE, assigned);
}

// The conditions of UpdateAssignButton are tested again here, so the method does nothing when
// there is no chosen schedule or no ticked monitor.
void CScheduleDlg::OnAssign() {
    if (currentSchedule_ == 0 || scheduleList_->currentRow() < 0) {
        return;
    }
    PanelDataArray ticked;
    if (tree_->GetSelectedMonitors(&ticked) == 0) {
        return;
    }
    std::string modelName;
    const int modelKind = tree_->GetSelectionModelKind(&modelName, nullptr);
    // Compares the inputs used by all entries (-1, -1 leaves none out) with the models of the
    // ticked monitors. A nonzero result is the string id of the refusal, and no monitor has been
    // changed by then.
    const int refusal = CheckAssignFamily(GetEntryInputFamily(-1, -1), modelKind, modelName);
    if (refusal != 0) {
        ui::MessageBox(refusal, ui::MB_OK, this);
        return;
    }
    // The flag and the number are always set together; OnRemove clears both. The changes count as
    // stored only after StoreMonitors.
    for (PANEL_DATA* monitor : ticked) {
        monitor->scheduled = 1;
        monitor->scheduleNo = currentSchedule_;
    }
    const int stored = tree_->StoreMonitors(&ticked); // the objects are replaced: ticked is void from here
    // Enabled without counting again: the monitors just assigned are the ticked ones, and the
    // array may no longer be read.
    EnableControl(IDC_REMOVE, true);
    if (stored > 0) {
        PostServerNotice(WM_SVR_MONITORS_CHANGED);
    }
}

// Works without a chosen schedule: each ticked monitor loses whatever schedule it has. No family
// check is needed, since nothing new is assigned.
void CScheduleDlg::OnRemove() {
    PanelDataArray ticked;
    if (tree_->GetSelectedMonitors(&ticked) == 0) {
        return;
    }
    for (PANEL_DATA* monitor : ticked) {
        monitor->scheduled = 0;
        monitor->scheduleNo = 0;
    }
    const int stored = tree_->StoreMonitors(&ticked);
    EnableControl(IDC_REMOVE, false);
    // The server hears of it only when at least one monitor was really stored.
    if (stored > 0) {
        PostServerNotice(WM_SVR_MONITORS_CHANGED);
    }
}

void CScheduleDlg::OnItemClick(HTREEITEM item, bool checkToggled) {
    const PANEL_DATA* monitor = tree_->GetItemData(item);
    // A plain click on a scheduled monitor jumps to its schedule. A click that toggles a tick only
    // refreshes the buttons, so ticking several monitors does not switch the schedule that is
    // about to be assigned.
    if (!checkToggled && monitor != nullptr && monitor->kind == kPanelKindMonitor && monitor->scheduled) {
        for (int row = 0; row < scheduleList_->count(); ++row) {
            const CScheduleList* schedule = store_.GetSchedule(scheduleList_->item(row)->data(Qt::UserRole).toInt());
            // The monitor stores the schedule's number, which is neither a row nor a store index,
            // so the rows are searched for it. If no row matches, the choice stays and only the
            // buttons are updated.
            if (schedule != nullptr && schedule->number == monitor->scheduleNo) {
                SelectScheduleIndex(row);
                return;
            }
        }
    }
    UpdateRemoveButton();
    UpdateAssignButton();
}

// Gives the text the tree shows beside a monitor: the unassigned label, the schedule's name, or
// nothing when the number is not known to the store.
void CScheduleDlg::GetItemSubText(PANEL_DATA* monitor, std::string* text) {
    if (!monitor->scheduled) {
        *text = ui::LoadResString(IDS_UNASSIGNED);
        return;
    }
    const char* name = store_.FindScheduleName(monitor->scheduleNo);
    *text = name != nullptr ? name : "";
}

// An edit passes the index of its own entry, so that the input being replaced does not restrict
// the new one; -1 leaves no entry out.
int CScheduleDlg::GetEntryInputFamily(int excludedEvery, int excludedEspecial) const {
    return InputFamilyOfEntries(store_.EveryEntries(), store_.EspecialEntries(), excludedEvery, excludedEspecial);
}

int CScheduleDlg::GetMonitorFamily() const {
    // Without a chosen schedule there are no assigned monitors to respect, so neither family is
    // ruled out.
    if (currentSchedule_ == 0 || scheduleList_->currentRow() < 0) {
        return kInputFamilyBoth;
    }
    std::string modelName;
    const int modelKind = tree_->GetScheduleModelKind(currentSchedule_, &modelName);
    return MonitorFamilyOfKind(modelKind, modelName);
}

// ---- Entries ----

void CScheduleDlg::FillEveryList(const std::vector<int>& order) {
    // The order maps rows to store indexes: {2, 0, 1} puts store entry 2 in the first row. Signals
    // are blocked, so clearing the selection does not update the buttons; the callers do that.
    const QSignalBlocker block(everyList_);
    everyList_->clearSelection();
    // Going through 0 rows drops the old cells together with the indexes they carried.
    everyList_->setRowCount(0);
    everyList_->setRowCount(static_cast<int>(order.size()));
    const std::string dayOn = ui::LoadResString(IDS_SCHEDULE_DAY_ON);
    const std::string dayOff = ui::LoadResString(IDS_SCHEDULE_DAY_OFF);
    for (int row = 0; row < static_cast<int>(order.size()); ++row) {
        const ST_SCHEDULE_EVERY& entry =
            store_.EveryEntries()[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])];
        SetReportCell(everyList_, row, 0, "", Qt::AlignLeft);
        // Must follow SetReportCell, which provides the item that takes the index.
        everyList_->item(row, 0)->setData(Qt::UserRole, order[static_cast<std::size_t>(row)]);
        for (int day = 0; day < kWeekdayCount; ++day) {
            // Day 0 is Sunday and bit 0: a mask of 10 (2 + 8) marks Monday and Wednesday.
            SetReportCell(everyList_, row, kEveryColumnSunday + day, (entry.weekdays & (1 << day)) ? dayOn : dayOff,
                          Qt::AlignHCenter);
        }
        SetReportCell(everyList_, row, kEveryColumnOn, TimeText(entry.onEnabled, entry.onHour, entry.onMinute),
                      Qt::AlignHCenter);
        SetReportCell(everyList_, row, kEveryColumnOff, TimeText(entry.offEnabled, entry.offHour, entry.offMinute),
                      Qt::AlignHCenter);
        SetReportCell(everyList_, row, kEveryColumnInput, ScheduleInputLabel(entry.input), Qt::AlignLeft);
    }
}

void CScheduleDlg::FillEspecialList(const std::vector<int>& order) {
    const QSignalBlocker block(especialList_);
    // Works like FillEveryList: the order gives the store index for each row, and the callers
    // refresh the buttons.
    especialList_->clearSelection();
    especialList_->setRowCount(0);
    especialList_->setRowCount(static_cast<int>(order.size()));
    for (int row = 0; row < static_cast<int>(order.size()); ++row) {
        const ST_SCHEDULE_ESPECIAL& entry =
            store_.EspecialEntries()[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])];
        SetReportCell(especialList_, row, 0, "", Qt::AlignLeft);
        especialList_->item(row, 0)->setData(Qt::UserRole, order[static_cast<std::size_t>(row)]);
        SetReportCell(especialList_, row, kEspecialColumnFrom, DateText(entry.fromYear, entry.fromMonth, entry.fromDay),
                      Qt::AlignHCenter);
        SetReportCell(especialList_, row, kEspecialColumnTo, DateText(entry.toYear, entry.toMonth, entry.toDay),
                      Qt::AlignHCenter);
        SetReportCell(especialList_, row, kEspecialColumnOn, TimeText(entry.onEnabled, entry.onHour, entry.onMinute),
                      Qt::AlignLeft);
        SetReportCell(especialList_, row, kEspecialColumnOff,
                      TimeText(entry.offEnabled, entry.offHour, entry.offMinute), Qt::AlignLeft);
        SetReportCell(especialList_, row, kEspecialColumnInput, ScheduleInputLabel(entry.input), Qt::AlignLeft);
    }
}

// Both tables go back to store order, so an order chosen by a column click does not survive a
// change of the entries or of the schedule.
void CScheduleDlg::FillEntryLists() {
    FillEveryList(StoreOrder(store_.EveryEntries().size()));
    FillEspecialList(StoreOrder(store_.EspecialEntries().size()));
}

// Returns a store index, not a row, or -1 without a selection. With the order {2, 0, 1}, selecting
// the first row gives 2.
int CScheduleDlg::SelectedEntry(const QTableWidget* list) const {
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    const QTableWidgetItem* first = list->item(selected.front()->row(), 0);
    return first != nullptr ? first->data(Qt::UserRole).toInt() : -1;
}

// Reads back the order now on screen, so that a further sort starts from it and not from store
// order.
std::vector<int> CScheduleDlg::RowOrder(const QTableWidget* list) const {
    std::vector<int> order;
    for (int row = 0; row < list->rowCount(); ++row) {
        order.push_back(list->item(row, 0)->data(Qt::UserRole).toInt());
    }
    return order;
}

void CScheduleDlg::UpdateEntryButtons() {
    EnableControl(IDC_EDIT_EVERY, SelectedEntry(everyList_) >= 0);
    EnableControl(IDC_DELETE_EVERY, SelectedEntry(everyList_) >= 0);
    EnableControl(IDC_EDIT_ESPECIAL, SelectedEntry(especialList_) >= 0);
    EnableControl(IDC_DELETE_ESPECIAL, SelectedEntry(especialList_) >= 0);
}

// The tables are refilled even after a failed save, because the entries in memory may have changed
// already: EditEntry replaces the entry before SaveSchedule is called.
void CScheduleDlg::EntriesChanged(bool saved) {
    FillEntryLists();
    UpdateEntryButtons();
    // A file that could not be written has been reported; the server is told only of what it can read.
    if (saved) {
        PostServerNotice(WM_SVR_SCHEDULES_CHANGED);
    }
}

void CScheduleDlg::OnAddEvery() {
    if (currentSchedule_ != 0) {
        // Holds nothing usable until the dialog ends with OK; on Cancel it is dropped unread.
        ST_SCHEDULE_EVERY record;
        // The new entry has to fit the inputs of all existing entries and the monitors already
        // assigned, so no entry is left out.
        if (RunEntryDialog<CEveryScheduleDlg>(this, GetEntryInputFamily(-1, -1), GetMonitorFamily(), nullptr,
                                              &record)) {
            EntriesChanged(store_.AddEveryEntry(&record));
        }
    }
}

void CScheduleDlg::OnEditEvery() {
    const int index = SelectedEntry(everyList_);
    // An index of -1 is turned down by EditEntry, so a double click without a selected entry opens
    // no dialog. Only an OK leads to the save.
    if (currentSchedule_ != 0 && EditEntry<CEveryScheduleDlg>(this, store_.EveryEntries(), index,
                                                              GetEntryInputFamily(index, -1), GetMonitorFamily())) {
        EntriesChanged(store_.SaveSchedule());
    }
}

// Deletes without asking, unlike a whole schedule. The store's result goes straight on as the
// saved flag.
void CScheduleDlg::OnDeleteEvery() {
    const int index = SelectedEntry(everyList_);
    if (currentSchedule_ != 0 && index >= 0) {
        EntriesChanged(store_.RemoveEveryEntry(index));
    }
}

void CScheduleDlg::OnAddEspecial() {
    if (currentSchedule_ != 0) {
        ST_SCHEDULE_ESPECIAL record;
        // Same course as OnAddEvery; both kinds of entries are checked against the same families,
        // as they belong to one schedule.
        if (RunEntryDialog<CEspecialScheduleDlg>(this, GetEntryInputFamily(-1, -1), GetMonitorFamily(), nullptr,
                                                 &record)) {
            EntriesChanged(store_.AddEspecialEntry(&record));
        }
    }
}

void CScheduleDlg::OnEditEspecial() {
    const int index = SelectedEntry(especialList_);
    // The index goes in the second place here, since it counts among the selected-days entries.
    if (currentSchedule_ != 0 && EditEntry<CEspecialScheduleDlg>(this, store_.EspecialEntries(), index,
                                                                 GetEntryInputFamily(-1, index), GetMonitorFamily())) {
        EntriesChanged(store_.SaveSchedule());
    }
}

// The index is a store index, so the right entry goes even when the table is sorted differently.
void CScheduleDlg::OnDeleteEspecial() {
    const int index = SelectedEntry(especialList_);
    if (currentSchedule_ != 0 && index >= 0) {
        EntriesChanged(store_.RemoveEspecialEntry(index));
    }
}

// Sorts only what is shown; nothing is saved and the server is not told. Each table has its own
// sort state, so a click in one leaves the other alone.
void CScheduleDlg::OnColumnClick(bool selectedDays, int column) {
    ScheduleSortState& state = selectedDays ? especialSort_ : everySort_;
    QTableWidget* list = selectedDays ? especialList_ : everyList_;
    // The click is recorded first, because SortScheduleRows works from the updated state.
    state.Click(column);
    std::vector<int> order = RowOrder(list);
    SortScheduleRows(store_.EveryEntries(), store_.EspecialEntries(), state, column, &order);
    if (selectedDays) {
        FillEspecialList(order);
    } else {
        FillEveryList(order);
    }
    // The refill dropped the selection with signals blocked, so Edit and Delete must be switched
    // off here.
    UpdateEntryButtons();
}
