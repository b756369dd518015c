/*
 * Turns the monitor selection in the tree, its wall preview and the Single/Multi mode into the
 * state of the page's switches and tabs. Caret moves, clicks and mode changes lead to
 * UpdateForSelection, which picks one monitor to stand for the selection, looks up its calibration
 * type, loads the master target for its model and opens or closes the calibration, measurement and
 * write tabs. The tree owns the monitor records, and the page keeps only pointers in
 * modelMonitors_, which a tree reload voids. targetModel_, currentCell_ and caretUpdatedSelection_
 * carry state from one event to the next, so the order in which handlers set them matters.
 */
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/DefaultTarget.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/VideoWallLayoutSource.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/TreeWallPreview.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QComboBox>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstdio>
#include <utility>

namespace {

using Dlg = CCalibrationDlg;

// The labels for the tree, the preview and the tab are placeholders that the constructor replaces
// with the real widgets at the same place. The preview covers the lower part of the tree, both
// ending at 245 (21 + 224 and 146 + 99), so the tree is shortened while the preview shows.
constexpr ControlTemplate kControls[] = {
    {ControlKind::PushButton, Dlg::kSingleModeId, "Single Mode", 7, 4, 84, 14},
    {ControlKind::PushButton, Dlg::kMultiModeId, "Multi Mode", 95, 4, 84, 14},
    {ControlKind::Label, Dlg::kTreeId, "", 7, 21, 172, 224},
    {ControlKind::Label, Dlg::kPreviewId, "", 7, 146, 172, 99},
    {ControlKind::GroupBox, Dlg::kCalibrationModeGroupId, "Calibration Mode", 7, 248, 178, 27},
    {ControlKind::PushButton, Dlg::kCalibrationModeOnId, "ON", 14, 258, 80, 13},
    {ControlKind::PushButton, Dlg::kCalibrationModeOffId, "OFF", 98, 258, 80, 13},
    {ControlKind::GroupBox, Dlg::kDisplayIdGroupId, "Display ID", 7, 276, 178, 27},
    {ControlKind::PushButton, Dlg::kDisplayIdOnId, "ON", 14, 286, 80, 13},
    {ControlKind::PushButton, Dlg::kDisplayIdOffId, "OFF", 98, 286, 80, 13},
    {ControlKind::GroupBox, Dlg::kDisplayPatternGroupId, "Display Pattern", 7, 304, 178, 27},
    {ControlKind::PushButton, Dlg::kDisplayPatternOnId, "ON", 14, 314, 80, 13},
    {ControlKind::PushButton, Dlg::kDisplayPatternOffId, "OFF", 98, 314, 80, 13},
    {ControlKind::Label, Dlg::kBrightnessLabelId, "Brightness", 9, 339, 40, 10},
    {ControlKind::DropDownList, Dlg::kBrightnessId, "", 50, 336, 50, 150},
    {ControlKind::PushButton, Dlg::kHistoryId, "Calibration History", 106, 335, 79, 15},
    {ControlKind::Label, Dlg::kTabId, "", 190, 4, 376, 356},
};
constexpr DialogTemplate kTemplate{"", 570, 363, kControls};

// The switch controls enabled and disabled together.
constexpr int kSwitchIds[] = {Dlg::kDisplayIdGroupId,      Dlg::kDisplayIdOnId,       Dlg::kDisplayIdOffId,
                              Dlg::kDisplayPatternGroupId, Dlg::kDisplayPatternOnId,  Dlg::kDisplayPatternOffId,
                              Dlg::kBrightnessId,          Dlg::kBrightnessLabelId,   Dlg::kCalibrationModeGroupId,
                              Dlg::kCalibrationModeOnId,   Dlg::kCalibrationModeOffId};

// String ids of the page.
constexpr int kIdsSelectMonitor = 183;     // "Please select monitor."
// The text starts with a separator and is joined to the program folder after its separators are
// made native.
constexpr int kIdsTargetFolder = 308;      // "\CalibrationTarget"
constexpr int kIdsOneMonitorOnly = 367;    // "Two or more monitors have been selected. ..."
constexpr int kIdsNoSerialNumber = 458;    // "Serial number is empty. ..."
constexpr int kIdsNotUnified = 1842;       // "Because "Monitor Name" and "With Expansion Board" settings ..."
// The "%s" is filled by plain text replacement, not by a printf call.
constexpr int kIdsMasterTargetName = 7315; // "Target_Master_%s.ctg"
constexpr int kIdsCalibrationModeOnAtClose = 7703;
constexpr int kIdsPatternOn = 7710;
constexpr int kIdsPatternOnAtClose = 7711;

// What GetSelectionModelKind answers.
constexpr int kSelectionNone = 0;
// Kinds 1 to 3 enable the switches, but this one alone can open the tabs.
constexpr int kSelectionOneModel = 1;
constexpr int kSelectionMixedWithBoard = 3;

// The tree's size in pixels beside a shown and a hidden preview.
constexpr QSize kTreeSizeWithPreview{256, 195};
constexpr QSize kTreeSizeAlone{256, 365};

// Owner kind of the preview: the calibration page.
constexpr int kPreviewOwnerKind = 3;

// Backlight levels of the brightness list, after its "---".
constexpr int kBrightnessLevels = 32;

// A serial number the monitor gave as unknown.
constexpr char kUnknownSerial[] = "????";
// In "[001] DUMMY" the bracketed number takes five characters and the blank one, so the word
// starts at offset 6.
constexpr std::size_t kDummyOffset = 6;

// The string textId with names in place of its "%s".
std::string NamedText(int textId, const std::string& names) {
    // Only the first "%s" is replaced, and the names go in as data, so a percent sign in a monitor
    // name does no harm. A text without the mark comes back unchanged.
    std::string text = ui::LoadResString(textId);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, names);
    return text;
}

// "DUMMY" right after the bracketed number and a blank.
bool NamesDummy(const std::string& name) {
    // The length test comes first because compare throws when the offset lies past the end of a
    // short name. Five characters are compared, so "[001] DUMMY 2" matches too.
    return name.size() > kDummyOffset && name.compare(kDummyOffset, 5, "DUMMY") == 0;
}

} // namespace

// Placeholders are replaced before the handlers are attached, so the handlers are set up against
// the final widgets.
CCalibrationDlg::CCalibrationDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
    singleButton_ = ReplaceWithLatchedButton(this, kSingleModeId);
    multiButton_ = ReplaceWithLatchedButton(this, kMultiModeId);
    tree_ = static_cast<CPanelTreeCtrl*>(ReplaceControl(this, kTreeId, new CPanelTreeCtrl));
    tree_->SetMode(CPanelTreeCtrl::kModeCalibration);
    tabs_ = static_cast<CCalibrationTabCtrl*>(ReplaceControl(this, kTabId, new CCalibrationTabCtrl));
    brightness_ = ui::FindControl<QComboBox>(this, kBrightnessId);
    preview_ = static_cast<CEnlargeFrame*>(ReplaceControl(this, kPreviewId, new CEnlargeFrame(this)));
    preview_->hide();

    OnCommand(this, kSingleModeId, [this] { OnSingleMode(); });
    OnCommand(this, kMultiModeId, [this] { OnMultiMode(); });
    OnCommand(this, kDisplayIdOnId, [this] { OnDisplayIdOn(); });
    OnCommand(this, kDisplayIdOffId, [this] { OnDisplayIdOff(); });
    OnCommand(this, kHistoryId, [this] { OnCalibrationHistory(); });
    OnCommand(this, kCalibrationModeOnId, [this] { OnCalibrationModeOn(); });
    OnCommand(this, kCalibrationModeOffId, [this] { OnCalibrationModeOff(); });
    OnCommand(this, kDisplayPatternOnId, [this] { OnDisplayPatternOn(); });
    OnCommand(this, kDisplayPatternOffId, [this] { OnDisplayPatternOff(); });
    // The activated signal comes from the operator's choice only, so filling the list or setting
    // its index from code sends no command to a monitor.
    connect(brightness_, &QComboBox::activated, this, [this] { OnBrightnessChange(); });
}

// Child widgets are destroyed after this body has run, so the tree and the preview still exist
// here.
CCalibrationDlg::~CCalibrationDlg() {
    // The tree must not call back into a page that is going away.
    tree_->SetListener(nullptr);
    preview_->DeleteCells();
}

QWidget* CCalibrationDlg::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

// Order matters: the settings, the tabs and the preview rectangle must be ready before the tree
// gets its listener, because loading the tree may already report a selection.
bool CCalibrationDlg::OnInitDialog() {
    settings_.Load();
    tabs_->Init(tree_, &communication_);
    tabs_->onSelChange = [this] { OnTabSelChange(); };
    // Without an open instrument the page starts on the sensor tab, the place to set one up, since
    // the calibration and measurement tabs cannot be entered yet.
    if (g_pCalibrator == nullptr || !g_pCalibrator->IsOpened()) {
        tabs_->SetCurSel(CCalibrationTabCtrl::kSensorTab);
        tabs_->ShowPage(CCalibrationTabCtrl::kSensorTab);
    } else {
        tabs_->SetCurSel(CCalibrationTabCtrl::kCalibrationTab);
    }
    // OnSelChanged can lay out the preview from this rectangle, so it is taken before the tree can
    // call back.
    previewRect_ = preview_->geometry();
    tree_->SetListener(this);
    if (tree_->IsAttached())
        tree_->Reload();
    else
        tree_->Attach();
    UpdateLayoutPreview(true);
    tree_->SetCheckMode(multiMode_);
    // The argument equals the current mode, so this only sets the two buttons and does not run
    // ChangeMultiMode. That is why the tree's check mode is set separately above.
    SetMultiMode(multiMode_);
    FillBrightnessList();
    modelMonitors_.clear();
    return true;
}

// The "---" entry shifts the levels by one: level 0 stands at index 1 and level 31 at index 32.
// OnBrightnessChange subtracts that one again.
void CCalibrationDlg::FillBrightnessList() {
    brightness_->clear();
    brightness_->addItem(QStringLiteral("---"));
    for (int level = 0; level < kBrightnessLevels; ++level)
        brightness_->addItem(QString::number(level));
    brightness_->setCurrentIndex(0);
}

// ---- The main window's page contract ----

void CCalibrationDlg::RefreshPage() {
    // The tabs are emptied and closed after the reload as well, so no run can start on a monitor
    // from the old tree.
    tree_->Reload();
    // The reload voids every monitor pointer taken from the tree.
    modelMonitors_.clear();
    tabs_->CalibrationTab().SetSelectedMonitors({});
    tabs_->MeasurementTab().SetSelectedMonitors({});
    SetSelectionTabsUnavailable();
    UpdateControlStates();
    UpdateLayoutPreview(false);
}

// Leaving is never refused. The page falls back to single mode, and when it was in multi mode
// ChangeMultiMode also updates the tabs for the selection that remains.
bool CCalibrationDlg::CanLeavePage() {
    hide();
    singleButton_->SetPushed(true);
    multiButton_->SetPushed(false);
    if (multiMode_)
        ChangeMultiMode(false);
    return true;
}

// Returns true after a box has named the monitors that still show a pattern, and false without a
// box when there are none.
bool CCalibrationDlg::WarnIfDisplayPatternOn() {
    PanelDataArray items;
    tree_->GetAllItems(&items);
    PanelDataArray patternOn;
    ListMonitorsByCalibrationState(&items, nullptr, &patternOn, nullptr);
    std::string names;
    if (JoinMonitorNames(patternOn, &names).empty())
        return false;
    ui::MessageBox(NamedText(kIdsPatternOn, names), ui::MB_OK | ui::MB_ICONERROR, this);
    return true;
}

// Up to two questions, the pattern first and the calibration mode second. Any answer but Yes keeps
// the program open and skips what follows, and No is the default button.
bool CCalibrationDlg::ConfirmClose() {
    PanelDataArray items;
    tree_->GetAllItems(&items);
    PanelDataArray modeOn;
    PanelDataArray patternOn;
    ListMonitorsByCalibrationState(&items, &modeOn, &patternOn, nullptr);
    constexpr unsigned kQuestion = ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2;
    std::string names;
    if (!JoinMonitorNames(patternOn, &names).empty() &&
        ui::MessageBox(NamedText(kIdsPatternOnAtClose, names), kQuestion, this) != ui::IDYES)
        return false;
    if (!JoinMonitorNames(modeOn, &names).empty() &&
        ui::MessageBox(NamedText(kIdsCalibrationModeOnAtClose, names), kQuestion, this) != ui::IDYES)
        return false;
    return true;
}

// ---- Selection ----

void CCalibrationDlg::SetMultiMode(bool multi) {
    // The buttons are set on every call, but the costly update runs only on a real change, so
    // choosing the current mode again leaves the selection alone.
    singleButton_->SetPushed(!multi);
    multiButton_->SetPushed(multi);
    if (multi != multiMode_)
        ChangeMultiMode(multi);
}

// The mode is stored first because the tree handlers read it, and the tree changes its check mode
// before the selection is read, since the mode decides what counts as selected. The preview cannot
// be used in multi mode.
void CCalibrationDlg::ChangeMultiMode(bool multi) {
    multiMode_ = multi;
    currentCell_ = -1;
    preview_->SetCurrentCell(-1);
    preview_->setEnabled(!multi);
    tree_->SetCheckMode(multi);
    UpdateControlStates();
    UpdateForSelection();
}

void CCalibrationDlg::OnMultiMode() {
    SetMultiMode(true);
}

void CCalibrationDlg::OnSingleMode() {
    SetMultiMode(false);
    // SetMultiMode may have just opened the tabs for the selection that remains. Closing them
    // afterwards makes the operator pick a monitor before a run, even when single mode was already
    // on.
    SetSelectionTabsUnavailable();
}

void CCalibrationDlg::SetSelectionTabsUnavailable() {
    tabs_->CalibrationTab().SetAvailable(false);
    tabs_->MeasurementTab().SetAvailable(false);
    tabs_->WriteTab().SetAvailable(false);
}

void CCalibrationDlg::SetTabsStatus(int textId) {
    tabs_->CalibrationTab().SetStatusText(textId);
    tabs_->MeasurementTab().SetStatusText(textId);
    tabs_->WriteTab().SetStatusText(textId);
}

void CCalibrationDlg::EnableSwitches(bool enabled) {
    for (const int id : kSwitchIds) {
        // An id without a control is skipped.
        if (QWidget* control = Control(id))
            control->setEnabled(enabled);
    }
}

// The switches follow a looser rule than the tabs: a selection of kind 3 enables them here, while
// UpdateForSelection keeps the tabs closed for it.
void CCalibrationDlg::UpdateControlStates() {
    std::string modelName;
    int modelFlags = 0;
    const int kind = tree_->GetSelectionModelKind(&modelName, &modelFlags);
    const bool enabled = kind >= kSelectionOneModel && kind <= kSelectionMixedWithBoard;
    SetTabsStatus(tree_->GetSelectedMonitors(nullptr) > 1 ? kIdsOneMonitorOnly : kIdsSelectMonitor);
    EnableSwitches(enabled);
}

// Works in three stages: classify the selection and set the reason shown on closed tabs, look up
// the first monitor's model, then open the tabs and hand them the selection. Unfinished runs are
// restored before anything is read.
void CCalibrationDlg::UpdateForSelection() {
    RestoreUnfinishedRunsOfSelection();
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    std::string modelName;
    int modelFlags = 0;
    const int kind = tree_->GetSelectionModelKind(&modelName, &modelFlags);
    bool writeAllowed = true;
    // Stays true unless exactly one monitor of the model loaded last is selected. In that case the
    // brightness slider and the grey-step list keep what the operator set.
    bool modelChanged = true;
    PANEL_DATA* taken = nullptr;
    if (kind == kSelectionNone) {
        SetTabsStatus(kIdsSelectMonitor);
    } else if (kind != kSelectionOneModel) {
        tabs_->CalibrationTab().SetStatusText(kIdsNotUnified);
        tabs_->MeasurementTab().SetStatusText(kIdsNotUnified);
        tabs_->WriteTab().SetStatusText(kIdsOneMonitorOnly);
    } else if (!selected.empty()) {
        // All selected monitors share one model here, so the first can stand for the rest. Writing
        // needs exactly one monitor, so two or more close the write tab only.
        taken = selected.front();
        if (selected.size() > 1) {
            writeAllowed = false;
            tabs_->WriteTab().SetStatusText(kIdsOneMonitorOnly);
        } else if (taken->modelName.Str() == targetModel_) {
            modelChanged = false;
        }
    }

    modelMonitors_.clear();
    bool available = false;
    if (taken != nullptr) {
        modelMonitors_.push_back(taken);
        // A copy is passed so that a failed lookup leaves the page's calibration type as it was.
        int type = calibrationType_;
        if (!GetMonitorModelInfo(&modelMonitors_, &communication_, &settings_, &type)) {
            modelMonitors_.clear();
            SetTabsStatus(kIdsSelectMonitor);
            // The type is stored and tested in one step: 0 means that the model has no
            // calibration, and the page then holds no monitor.
            EnableSwitches(false);
        } else if ((calibrationType_ = type) == 0) {
            modelMonitors_.clear();
            tabs_->CalibrationTab().SetStatusNotSupported();
            tabs_->MeasurementTab().SetStatusNotSupported();
            tabs_->WriteTab().SetStatusNotSupported();
        } else {
            available = true;
            // Must follow the comparison with targetModel_ above, because this call overwrites
            // that name.
            LoadMasterTarget(taken->modelName.Str(), modelChanged);
        }
    }

    CCalibrationCalibTab& calibration = tabs_->CalibrationTab();
    CCalibrationMeasureTab& measurement = tabs_->MeasurementTab();
    calibration.SetAvailable(available);
    measurement.SetAvailable(available);
    tabs_->WriteTab().SetAvailable(available && writeAllowed);
    // When closed, the tabs keep their earlier monitor lists, but they are not available for use.
    if (!available)
        return;
    // The lists go in before the run buttons are updated.
    measurement.SetSelectedMonitors(selected);
    calibration.SetSelectedMonitors(selected);
    if (modelChanged)
        calibration.FillGrayscaleCounts();
    calibration.EnableRunButton();
    measurement.EnableRunButton();
    if (writeAllowed)
        tabs_->WriteTab().EnableManualGamma();
}

// Makes the target folder if needed, reads the model's master file and passes the result to the
// calibration tab as its default. For the name part "ABC" the file is "Target_Master_ABC.ctg".
void CCalibrationDlg::LoadMasterTarget(const std::string& modelName, bool modelChanged) {
    const std::string folder = platform::PathAppend(settings_.GetProgramFolder(),
                                                    platform::NativeSeparators(ui::LoadResString(kIdsTargetFolder)));
    platform::CreateDirectoryTree(folder);
    // A model name that cannot stand in a file name has no master target file.
    const std::string namePart = CalibrationNamePart(modelName);
    if (!namePart.empty()) {
        std::string fileName = ui::LoadResString(kIdsMasterTargetName);
        const std::size_t at = fileName.find("%s");
        if (at != std::string::npos)
            fileName.replace(at, 2, namePart);
        // A missing master target file is not reported; what it lacks comes from the built-in target.
        masterTarget_ = ReadMasterTarget(platform::PathAppend(folder, fileName));
    } else {
        masterTarget_ = BuiltInCalibrationTarget();
    }
    // The default target is applied even for an unchanged model; the flag only decides whether the
    // brightness slider is reset too.
    tabs_->CalibrationTab().ApplyDefaultTarget(modelChanged);
    // Remembered for the next selection. It changes only here, so a selection that fails the
    // lookup does not count as a change of model.
    targetModel_ = modelName;
}

void CCalibrationDlg::OnItemClick(HTREEITEM /*item*/, bool checkClick) {
    // A label click in single mode moved the caret first, and that move updated the page already: one click,
    // one update (and one box when the monitor's model is not found).
    const bool updated = std::exchange(caretUpdatedSelection_, false);
    // Ticking a box changes the selection without moving the caret, so the switches need their own
    // update here.
    if (multiMode_ && checkClick)
        UpdateControlStates();
    // In multi mode the ticks matter rather than the caret, so an update already made by the caret
    // does not spare this one.
    if (multiMode_ || !updated)
        UpdateForSelection();
}

void CCalibrationDlg::MarkSelectionUpdatedByCaret() {
    // Only the click being handled moved the caret: a later click finds the mark gone and updates again.
    caretUpdatedSelection_ = true;
    // A zero timer fires once control is back in the event loop, after the current click has been
    // handled. With the page as its context it is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { caretUpdatedSelection_ = false; });
}

// Runs in a fixed order: switches, wall shown in the preview, marked cell with the tabs, and last
// the serial number check, which may take back the switches enabled at the start.
void CCalibrationDlg::OnSelChanged() {
    caretUpdatedSelection_ = false;
    HTREEITEM caret = tree_->GetCaretItem();
    PANEL_DATA* data = tree_->GetItemData(caret);
    if (!multiMode_ && data != nullptr && data->enabled)
        UpdateControlStates();

    // The preview follows the wall of the caret (for the root: of the caret group).
    HTREEITEM from = caret;
    if (from == nullptr || from == tree_->GetRootItem()) {
        std::string groupName;
        from = tree_->GetCaretGroup(&groupName);
    }
    int wallNumber = -1;
    if (from != nullptr && tree_->IsOutsideCurrentWall(from, &wallNumber)) {
        // Set before the refill, because the preview is filled from the tree's current wall.
        tree_->currentWall = wallNumber;
        UpdateLayoutPreview(true);
    }

    if (data == nullptr) {
        // Two negative values are used besides real cells: -1 marks nothing and -2 stands for the
        // whole group.
        currentCell_ = -1;
        preview_->SetCurrentCell(-1);
    } else if (data->kind == kPanelKindGroup) {
        currentCell_ = -2;
        preview_->SetCurrentCell(-2);
    } else if (data->enabled && data->wallCell >= 0) {
        SelectLayoutCell(data->wallCell, true, true); // selected with its tree item, the cell updates the page
        MarkSelectionUpdatedByCaret();
    } else if (data->enabled) {
        // An enabled monitor without a place on the wall has no cell to update the page through,
        // so it is done directly. A disabled one only clears the mark.
        UpdateForSelection();
        MarkSelectionUpdatedByCaret();
        currentCell_ = -1;
        preview_->SetCurrentCell(-1);
    } else {
        currentCell_ = -1;
        preview_->SetCurrentCell(-1);
    }

    if (data == nullptr)
        return;
    const std::string serial = data->serialNo.Str();
    // Without a usable serial number the switches stay off. Groups pass through here as well, but
    // only a monitor brings up the box.
    if (NamesDummy(data->name.Str()) || serial.empty() || serial == kUnknownSerial) {
        EnableSwitches(false);
        if (data->kind == kPanelKindMonitor)
            ui::MessageBox(kIdsNoSerialNumber, ui::MB_OK, this);
    }
}

// Links a preview cell to the tree in both directions. With selectInTree the tree item is chosen
// and the page updated; without it only the mark moves. With force the mark is set again even if
// the cell is the current one.
void CCalibrationDlg::SelectLayoutCell(int cell, bool selectInTree, bool force) {
    int number = 0;
    if (preview_->GetCellMonitor(cell, &number)) {
        if (selectInTree) {
            if (HTREEITEM item = tree_->FindItemByNumber(number, false))
                tree_->SelectItemByData(tree_->GetItemData(item));
            UpdateForSelection();
        }
    } else if (selectInTree) {
        HTREEITEM root = tree_->GetRootItem();
        // Cell -2 has no monitor, so the first group under the root is selected instead.
        if (cell == -2 && root != nullptr && root->childCount() > 0)
            tree_->SelectItemByData(tree_->GetItemData(root->child(0)));
        UpdateForSelection();
    }
    if (cell != currentCell_ || force) {
        currentCell_ = cell;
        preview_->SetCurrentCell(cell);
    }
}

// Pass true when the wall itself changes, which gives the preview its original rectangle again
// before the cells are laid out; false keeps the present one.
void CCalibrationDlg::UpdateLayoutPreview(bool setRect) {
    if (setRect)
        preview_->SetLayoutRect({previewRect_.left(), previewRect_.top(), previewRect_.width(), previewRect_.height()});
    // The video wall page's wall size and its root layout; without the main window, the root group's own.
    WALL_GRID wall;
    WALL_GRID rootLayout;
    if (auto* mainWindow = dynamic_cast<VideoWallLayoutSource*>(parentWidget())) {
        int portrait = 0;
        mainWindow->GetVideoWallLayout(&wall.columns, &wall.rows, &portrait);
        wall.portrait = portrait != 0;
        mainWindow->GetRootVideoWallLayout(&rootLayout.columns, &rootLayout.rows, &portrait);
        rootLayout.portrait = portrait != 0;
    } else {
        const tagTOLVEX_GROUP_DATA* root = tree_->GetRootGroupData();
        // Both grids are the same here, as there is only the root group to take a size from.
        wall = rootLayout = WALL_GRID{root->columns, root->rows, root->portrait != 0};
    }
    const bool shown = FillPreviewWithCurrentWall(*preview_, *tree_, DrawnWallGrid(*tree_, wall, rootLayout),
                                                  kPreviewOwnerKind, EnlargeColouring::ByState);
    preview_->setVisible(shown);
    tree_->resize(shown ? kTreeSizeWithPreview : kTreeSizeAlone);
    // The mark is set again after the refill so that it matches currentCell_.
    preview_->SetCurrentCell(currentCell_);
}

void CCalibrationDlg::OnTabSelChange() {
    int position = tabs_->GetCurSel();
    const bool opened = g_pCalibrator != nullptr && g_pCalibrator->IsOpened();
    if (position >= 0 && !opened &&
        (position == CCalibrationTabCtrl::kCalibrationTab || position == CCalibrationTabCtrl::kMeasurementTab)) {
        // The calibration and measurement tabs wait for an initialised instrument.
        position = tabs_->ShownKind() - 1;
        // The tab control has already moved, so it is put back to the page still shown. Kinds
        // count from 1 and positions from 0: kind 1 goes back to position 0.
        tabs_->SetCurSel(position);
    }
    tabs_->ShowPage(position);
}

// ---- Switches ----

void CCalibrationDlg::OnBrightnessChange() {
    PanelDataArray selected;
    if (tree_->GetSelectedMonitors(&selected) < 1)
        return;
    // The "---" entry gives -1 and sends nothing. Without a selected monitor the stored level does
    // not change.
    brightnessLevel_ = brightness_->currentIndex() - 1;
    if (brightnessLevel_ < 0 || brightnessLevel_ >= kBrightnessLevels)
        return;
    char command[16];
    // Level 7 becomes "VLMP0007", eight characters and a terminator, which fits the buffer.
    std::snprintf(command, sizeof command, "VLMP%04d", brightnessLevel_);
    // Each monitor in its own batch, so that one failure does not keep the others at their level.
    for (PANEL_DATA* monitor : selected) {
        PanelDataArray one{monitor};
        RunCalibrationSetting(command, &one, nullptr);
    }
}

void CCalibrationDlg::OnDisplayIdOn() {
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    for (PANEL_DATA* monitor : selected) {
        PanelDataArray one{monitor};
        // The command carries the monitor's own name, so each monitor needs a separate batch.
        const std::string command = DisplayIdOnCommand(monitor->name.Str());
        const CModelCode model(monitor->modelName.CStr(), monitor->optionFlags);
        std::vector<ST_MONITOR_COMMAND> records;
        char reply[kCalibrationReplySize];
        if (model.IsCommandSupported(command.c_str(), nullptr))
            records.push_back(CalibrationSetRecord(command));
        else
            records.push_back(CalibrationTextRecord("IDCK0000", reply, sizeof reply));
        // The first failure ends the loop and leaves the remaining monitors untouched, unlike the
        // brightness change, which goes on.
        if (!RunCalibrationBatch(records, &one, nullptr))
            break;
    }
}

void CCalibrationDlg::OnDisplayIdOff() {
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    for (PANEL_DATA* monitor : selected) {
        const CModelCode model(monitor->modelName.CStr(), monitor->optionFlags);
        // Models without the command are passed over and do not stop the loop; a failed send does.
        if (!model.IsCommandSupported(kDisplayIdOffCommand, nullptr))
            continue;
        PanelDataArray one{monitor};
        if (!RunCalibrationSetting(kDisplayIdOffCommand, &one, nullptr))
            break;
    }
}

// ---- What the tabs use ----

bool CCalibrationDlg::WriteCalibration(PanelDataArray* monitors, CCalibrationData* data) {
    // Only an answer of exactly 1 counts as success.
    return communication_.WriteCalibration(data, monitors) == 1;
}

bool CCalibrationDlg::WriteWorkingData(PanelDataArray* monitors) {
    // After a failure the working data is kept, so the write can be tried again. It is cleared
    // only once it has been written.
    if (!WriteCalibrationRecord(GetModelInfo().GetCalibType(), &workingData_, monitors))
        return false;
    workingData_.Clear();
    return true;
}
