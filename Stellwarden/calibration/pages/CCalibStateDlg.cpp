/*
 * Lists the calibration state of the monitors under the group selected in a tree, and lets the
 * user inspect, delete or reuse it. A tree selection reaches OnSelChanged, which refills the list
 * through FillList, and each line owns its row and carries its monitor's number. Actions start
 * from the first selected line and look the monitor up again by that number. Deleting ends in a
 * refill, while setting a target hands the chosen row to the page's calibration tab. The sort
 * column and direction live in the dialog and survive refills.
 */
#include "Stellwarden/calibration/pages/CCalibStateDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibStateDetailedDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CalibStateRow.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

namespace {

using Dlg = CCalibStateDlg;

// The Label entries for the tree and the list just hold a place and size. The constructor and
// BuildList swap them for the real widgets under the same ids.
constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, Dlg::kGroupBoxId, "Group Select", 7, 4, 130, 207},
    {ControlKind::Label, Dlg::kTreeId, "", 12, 15, 120, 191},
    {ControlKind::Label, Dlg::kListId, "", 142, 7, 402, 183},
    {ControlKind::PushButton, Dlg::kDeleteId, "Delete calibration data", 142, 196, 100, 15},
    {ControlKind::PushButton, Dlg::kSetTargetId, "Set to the target value", 246, 196, 100, 15},
};
constexpr DialogTemplate kTemplate{"Calibration History", 551, 218, kControls};

// Headings (string ids) and widths of the list columns.
struct ColumnSpec {
    int textId;
    int width;
};
// Order is significant: the index here is the column number passed to CalibStateColumnText and to
// the row comparison. A new column must be added at the same position in all three.
constexpr ColumnSpec kColumns[kCalibStateColumnCount] = {
    {7200, 110}, {7201, 90}, {7202, 70}, {7203, 140}, {7204, 140}, {1778, 70}, {7205, 90},
    {7206, 90},  {7207, 90}, {7208, 90}, {7209, 80},  {1779, 80},  {1780, 80},
};

constexpr int kIdsInvalidBrightness = 7371;
// These four texts are joined into one question when a darker monitor than the selected one is
// found.
constexpr int kIdsNotMinimum = 7367;
constexpr int kIdsChooseMinimum = 7368;
constexpr int kIdsYesMinimum = 7369;
constexpr int kIdsNoSelected = 7370;
constexpr int kIdsTargetSet = 7726;
constexpr int kIdsTargetBrightness = 7727;
constexpr int kIdsTargetX = 7728;
constexpr int kIdsTargetY = 7729;
constexpr int kIdsTargetGamma = 7730;
constexpr int kIdsDeleteMonitor = 7720;
constexpr int kIdsDeleteGroup = 7721;
constexpr int kIdsDeleteAll = 7731;

// A monitor's name up to and including its first "]"; empty without one.
std::string NumberPrefix(const std::string& name) {
    // For "[3] Left" the bracket is at index 2, so three characters are kept and the result is
    // "[3]".
    const std::size_t bracket = name.find(']');
    return bracket == std::string::npos ? std::string() : name.substr(0, bracket + 1);
}

bool IsMonitor(const PANEL_DATA* item) {
    return item != nullptr && item->kind == kPanelKindMonitor;
}

} // namespace

// One list line: owns its row and remembers the monitor it stands for.
class CCalibStateDlg::RowItem : public QTreeWidgetItem {
public:
    // The texts are made once from the row as it is now, so the row must be complete before it is
    // handed over. The body reads row_ because the parameter is empty after the move.
    RowItem(std::unique_ptr<ST_CALIB_STATE> row, int monitorNumber, const int* sortColumn)
        : row_(std::move(row)), monitorNumber_(monitorNumber), sortColumn_(sortColumn) {
        for (int column = 0; column < kCalibStateColumnCount; ++column)
            setText(column, ui::ToQString(CalibStateColumnText(*row_, column)));
    }
    const ST_CALIB_STATE& Row() const { return *row_; }
    int MonitorNumber() const { return monitorNumber_; }
    bool operator<(const QTreeWidgetItem& other) const override {
        // The cast holds because FillList puts nothing but RowItem objects in the list. Rows are
        // compared by their data rather than by the displayed text.
        const auto& that = static_cast<const RowItem&>(other);
        return CompareCalibStateRows(row_.get(), that.row_.get(), *sortColumn_) < 0;
    }

private:
    std::unique_ptr<ST_CALIB_STATE> row_;
    int monitorNumber_;
    // Points at the dialog's own sort column, so one assignment there changes the order for every
    // line at once.
    const int* sortColumn_;
};

CCalibStateDlg::CCalibStateDlg(const PanelDataArray* monitors, CCalibrationDlg* page)
    : QDialog(page), monitors_(monitors), page_(page) {
    BuildDialogControls(this, kTemplate);
    tree_ = new CPanelTreeCtrl;
    ReplaceControl(this, kTreeId, tree_);
    tree_->SetMode(CPanelTreeCtrl::kModeCalibrationHistory);
    tree_->SetListener(this);
    // Until ready_ is set, a selection notice from the tree is ignored, since list_ does not exist
    // yet at this point. The FillList call at the end then does the first fill.
    tree_->Attach();
    BuildList();
    for (const int id : {kDeleteId, kSetTargetId}) {
        // Enter belongs to the list (the details), not to a button.
        if (auto* button = ui::FindControl<QPushButton>(this, id))
            button->setAutoDefault(false);
    }
    OnCommand(this, kDeleteId, [this] { OnDelete(); });
    OnCommand(this, kSetTargetId, [this] { OnSetToTargetValue(); });
    ready_ = true;
    FillList();
}

CCalibStateDlg::~CCalibStateDlg() {
    // The tree is a child widget and is destroyed after this body has run, so it must first forget
    // the dialog, or it could call back into an object that is partly gone.
    tree_->SetListener(nullptr);
    DeleteAllRows();
}

void CCalibStateDlg::BuildList() {
    list_ = new QTreeWidget;
    ReplaceControl(this, kListId, list_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setColumnCount(kCalibStateColumnCount);
    QStringList headings;
    for (const ColumnSpec& column : kColumns)
        headings << ui::LoadResQString(column.textId);
    list_->setHeaderLabels(headings);
    for (int column = 0; column < kCalibStateColumnCount; ++column)
        list_->setColumnWidth(column, kColumns[column].width);
    // Qt's built-in sorting stays off. Clickable sections are needed for sectionClicked to be
    // emitted, and OnHeaderClick then decides column and direction.
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClick(column); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowDetails(); });
}

void CCalibStateDlg::OnSelChanged() {
    if (ready_)
        FillList();
}

void CCalibStateDlg::DeleteAllRows() {
    // Clearing deletes the items and with them their rows, so pointers obtained from Row or
    // FirstSelected are invalid afterwards.
    if (list_ != nullptr)
        list_->clear();
}

void CCalibStateDlg::FillList() {
    DeleteAllRows();
    // The old lines are already gone here, so without monitors the list ends up empty rather than
    // stale.
    if (monitors_ == nullptr || monitors_->empty())
        return;
    subtreeNumbers_.clear();
    tree_->GetSubtreeNumbers(&subtreeNumbers_);
    // Override cursors are stacked, so each set needs its restore. A return added between here and
    // the end of the method would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CDisplayModelList models;
    // Without a page there are no settings to give the path, and the model list stays unloaded.
    if (page_ != nullptr)
        models.Load(page_->Settings().GetDisplayIniPath().c_str());
    // A monitor is listed when its parent group is among the numbers: with 2 and 5, one in group 5
    // appears and one in group 3 does not.
    for (const int group : subtreeNumbers_) {
        for (const PANEL_DATA* monitor : *monitors_) {
            if (!IsMonitor(monitor) || monitor->parentGroup != group)
                continue;
            // The list needs only the summary row, so no record is asked for. ShowDetails passes
            // one when it builds its own row.
            std::unique_ptr<ST_CALIB_STATE> row =
                BuildCalibStateRow(monitor->name.Str(), monitor->serialNo.Str(), monitor->modelName.Str(), nullptr);
            // The model's maximum must be stored before RowItem is built below, because its
            // constructor fixes the column texts. A monitor without a model name keeps what the
            // row builder set.
            if (!monitor->modelName.Empty()) {
                CDisplayModelInfo info;
                models.Find(monitor->modelName.CStr(), &info);
                row->maxBrightness = info.brightnessMaxValue;
            }
            // The list takes ownership of the item. The monitor's number is kept instead of its
            // pointer, and FindMonitor resolves it when an action needs it.
            list_->addTopLevelItem(new RowItem(std::move(row), monitor->number, &sortColumn_));
        }
    }
    SortList();
    QGuiApplication::restoreOverrideCursor();
}

void CCalibStateDlg::SortList() {
    list_->sortItems(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CCalibStateDlg::OnHeaderClick(int column) {
    // Clicking the current column again flips the direction, while another column starts
    // ascending. sortColumn_ must be set before SortList because the comparison of the rows reads
    // it.
    if (column == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    SortList();
}

const ST_CALIB_STATE* CCalibStateDlg::Row(int line) const {
    // A line out of range gives a null item and so a null row. A valid pointer lasts until the
    // next refill.
    const auto* item = static_cast<const RowItem*>(list_->topLevelItem(line));
    return item ? &item->Row() : nullptr;
}

int CCalibStateDlg::RowMonitorNumber(int line) const {
    const auto* item = static_cast<const RowItem*>(list_->topLevelItem(line));
    return item ? item->MonitorNumber() : 0;
}

CCalibStateDlg::RowItem* CCalibStateDlg::FirstSelected() const {
    for (int line = 0; line < list_->topLevelItemCount(); ++line) {
        if (list_->topLevelItem(line)->isSelected())
            return static_cast<RowItem*>(list_->topLevelItem(line));
    }
    return nullptr;
}

const PANEL_DATA* CCalibStateDlg::FindMonitor(int number) const {
    // Callers pass a number taken from a list line, and lines exist only if FillList found
    // monitors, so monitors_ is not null here.
    for (const PANEL_DATA* monitor : *monitors_) {
        if (IsMonitor(monitor) && monitor->number == number)
            return monitor;
    }
    return nullptr;
}

void CCalibStateDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button inside this dialog is clicked by Enter, and otherwise Enter opens the
        // details. Returning without the base class keeps QDialog from pressing a default button,
        // while other keys, Esc included, still reach it.
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget()); button && isAncestorOf(button))
            button->click();
        else
            ShowDetails();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CCalibStateDlg::RunDetails(CCalibStateDetailedDlg& details) {
    // This blocks until the dialog is closed, which lets ShowDetails keep the data it lends on its
    // own stack.
    details.exec();
}

void CCalibStateDlg::ShowDetails() {
    const RowItem* item = FirstSelected();
    if (item == nullptr)
        return;
    const PANEL_DATA* monitor = FindMonitor(item->MonitorNumber());
    if (monitor == nullptr || IsDummyModelName(monitor->name.CStr()))
        return;
    // The row is built afresh together with its record, since the listed row was made without one.
    // Both are declared before the dialog, which borrows them, and so are destroyed after it.
    CCalibrationData record;
    const std::unique_ptr<ST_CALIB_STATE> row =
        BuildCalibStateRow(monitor->name.Str(), monitor->serialNo.Str(), monitor->modelName.Str(), &record);
    CCalibStateDetailedDlg details(row.get(), &record, this);
    RunDetails(details);
}

void CCalibStateDlg::OnDelete() {
    // A selected line takes precedence over the tree. Even with several lines selected, the first
    // one alone is deleted, and it is the one named in the question.
    if (const RowItem* item = FirstSelected()) {
        // The row's own monitor: two monitors may share a name.
        const PANEL_DATA* monitor = FindMonitor(item->MonitorNumber());
        if (monitor == nullptr)
            return;
        if (ui::Prompt({kIdsDeleteMonitor,
                        ui::FormatResString(kIdsDeleteMonitor, {monitor->name.Str()}),
                        {},
                        ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                        this}) != ui::IDYES)
            return;
        CPanelTreeCtrl::DeleteCalibrationData(monitor);
        FillList();
        return;
    }
    std::vector<int> numbers;
    tree_->GetSubtreeNumbers(&numbers);
    // No group number, or a leading 0, is taken to mean the whole tree, and the null monitor
    // passed below stands for everything.
    if (numbers.empty() || numbers.front() == 0) {
        if (ui::Prompt({kIdsDeleteAll, {}, {}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, this}) !=
            ui::IDYES)
            return;
        CPanelTreeCtrl::DeleteCalibrationData(nullptr);
        FillList();
        return;
    }
    std::string groupName;
    tree_->GetCaretGroup(&groupName);
    if (ui::Prompt({kIdsDeleteGroup,
                    ui::FormatResString(kIdsDeleteGroup, {groupName}),
                    {},
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                    this}) != ui::IDYES)
        return;
    // The numbers cover the whole subtree, so monitors in nested groups are deleted too, not just
    // those directly in the group named in the question.
    for (const PANEL_DATA* monitor : *monitors_) {
        if (IsMonitor(monitor) && std::find(numbers.begin(), numbers.end(), monitor->parentGroup) != numbers.end())
            CPanelTreeCtrl::DeleteCalibrationData(monitor);
    }
    FillList();
}

void CCalibStateDlg::OnSetToTargetValue() {
    const RowItem* selected = FirstSelected();
    if (selected == nullptr)
        return;
    const ST_CALIB_STATE& row = selected->Row();
    // A row without a measured brightness cannot serve as a target, so the user is told which
    // monitor it is and focus returns to the list for another choice.
    if (!HasBrightness(row)) {
        ui::Prompt({kIdsInvalidBrightness,
                    ui::FormatResString(kIdsInvalidBrightness, {NumberPrefix(row.name)}),
                    {},
                    ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TOPMOST,
                    this});
        list_->setFocus();
        return;
    }
    // Looks for the darkest listed monitor below the selected one. With 250 selected and others at
    // 180, 180 and 300, the first 180 wins, because both comparisons are strict. Rows without data
    // are skipped. If nothing is darker, darkest stays null and no question is asked.
    const ST_CALIB_STATE* darkest = nullptr;
    for (int line = 0; line < list_->topLevelItemCount(); ++line) {
        const ST_CALIB_STATE& other = static_cast<const RowItem*>(list_->topLevelItem(line))->Row();
        if (other.hasData != 0 && other.brightness < row.brightness &&
            (darkest == nullptr || other.brightness < darkest->brightness))
            darkest = &other;
    }
    const ST_CALIB_STATE* chosen = &row;
    if (darkest != nullptr) {
        const std::string selectedPrefix = NumberPrefix(row.name);
        const std::string darkestPrefix = NumberPrefix(darkest->name);
        // The question names both monitors by their bracketed prefix and explains the answers: Yes
        // takes the darkest, No keeps the selected one, and Cancel changes nothing.
        const std::string question = ui::FormatResString(kIdsNotMinimum, {selectedPrefix}) +
                                     ui::FormatResString(kIdsChooseMinimum, {darkestPrefix}) +
                                     ui::FormatResString(kIdsYesMinimum, {darkestPrefix}) +
                                     ui::FormatResString(kIdsNoSelected, {selectedPrefix});
        const int answer = ui::Prompt({kIdsNotMinimum, question, {}, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this});
        // Any answer other than Yes or No counts as a cancel, so the target is changed only on an
        // explicit choice.
        if (answer == ui::IDCANCEL || (answer != ui::IDYES && answer != ui::IDNO))
            return;
        if (answer == ui::IDYES)
            chosen = darkest;
    }
    if (page_ == nullptr)
        return;
    CCalibrationCalibTab& tab = page_->Tabs().CalibrationTab();
    tab.SetTargetFromHistory(*chosen);
    std::string brightness, x, y;
    // The texts are read back from the tab after the target is set, so the message reports what
    // the tab now holds rather than the row's raw numbers. The gamma line is a fixed text without
    // a value.
    tab.GetTargetTexts(&brightness, &x, &y);
    const std::string text = ui::LoadResString(kIdsTargetSet) +
                             ui::FormatResString(kIdsTargetBrightness, {brightness}) +
                             ui::FormatResString(kIdsTargetX, {x}) + ui::FormatResString(kIdsTargetY, {y}) +
                             ui::LoadResString(kIdsTargetGamma);
    ui::Prompt({kIdsTargetSet, text, {}, ui::MB_OK | ui::MB_ICONINFORMATION, this});
}
