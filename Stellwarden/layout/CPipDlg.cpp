/*
 * Edits the PIP and PbyP settings of the monitors picked in the page's tree. settings_ is the
 * shared state: the controls write to it, RefreshControls shows it, and the record builders turn
 * it into commands. In single mode a change is sent at once and selecting a monitor reads its
 * settings. In multi mode a change only ticks its check box and OnSend sends the ticked items
 * together, while the mode buttons send in both cases. EnableAllControls and SetPipModeButtons
 * decide which groups can be used, and the preview follows the tree's caret.
 */
#include "Stellwarden/layout/CPipDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/kit/VideoWallLayoutSource.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/PipSettingFile.h"
#include "Stellwarden/layout/PipStrings.h"
#include "Stellwarden/layout/PipValueItems.h"
#include "Stellwarden/layout/TreeWallPreview.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using K = ControlKind;
using D = CPipDlg;
// The distance from a check box id to the id of its label twin.
constexpr int L = CPipDlg::kLabelOfCheck;

// Each check box shares its rectangle with a label whose id is L higher, and SetMultiMode shows
// one of the two. In the same way the size slider and the SMALL, MIDDLE and LARGE buttons share a
// row, and SetPipModeButtons picks which is visible.
constexpr ControlTemplate kControls[] = {
    {K::PushButton, D::kIdSingleMode, "Single Mode", 14, 6, 80, 14},
    {K::PushButton, D::kIdMultiMode, "Multi Mode", 98, 6, 80, 14},
    {K::Label, D::kIdTree, "", 14, 24, 166, 110},
    {K::Label, D::kIdPreview, "", 14, 138, 166, 110},
    {K::GroupBox, D::kIdModeGroup, "PIP Modes", 190, 4, 230, 30},
    {K::PushButton, D::kIdOff, "OFF", 197, 15, 52, 14},
    {K::PushButton, D::kIdPip, "PIP", 253, 15, 52, 14},
    {K::PushButton, D::kIdPbyP, "PbyP", 309, 15, 52, 14},
    {K::PushButton, D::kIdPbyP2, "PbyP2", 365, 15, 52, 14},
    {K::GroupBox, D::kIdFileGroup, "PIP/PbyP Setting", 426, 4, 126, 30},
    {K::PushButton, D::kIdSave, "Save", 433, 15, 55, 14},
    {K::PushButton, D::kIdLoad, "Load", 492, 15, 55, 14},
    {K::GroupBox, D::kIdInputGroup, "", 190, 38, 362, 56},
    {K::Label, D::kIdInputCheck + L, "Input Mode", 197, 44, 80, 10},
    {K::CheckBox, D::kIdInputCheck, "Input Mode", 197, 44, 80, 10},
    {K::Label, D::kIdMainLabel, "MAIN :", 197, 58, 30, 10},
    {K::DropDownList, D::kIdMainCombo, "", 230, 56, 140, 100},
    {K::Label, D::kIdSubLabel, "SUB :", 378, 58, 26, 10},
    {K::DropDownList, D::kIdSubCombo, "", 406, 56, 140, 100},
    {K::Label, D::kIdSoundCheck + L, "SOUND CHANGE :", 197, 77, 68, 10},
    {K::CheckBox, D::kIdSoundCheck, "SOUND CHANGE :", 197, 77, 68, 10},
    {K::PushButton, D::kIdSoundMain, "MAIN", 268, 75, 46, 14},
    {K::PushButton, D::kIdSoundSub, "SUB", 318, 75, 46, 14},
    {K::Label, D::kIdAutoOffCheck + L, "AUTO OFF :", 378, 77, 50, 10},
    {K::CheckBox, D::kIdAutoOffCheck, "AUTO OFF :", 378, 77, 50, 10},
    {K::PushButton, D::kIdAuto, "AUTO", 432, 75, 55, 14},
    {K::PushButton, D::kIdManual, "MANUAL", 491, 75, 55, 14},
    {K::GroupBox, D::kIdPipGroup, "PIP", 190, 98, 362, 96},
    {K::Label, D::kIdSizeCheck + L, "PIP SIZE :", 197, 112, 60, 10},
    {K::CheckBox, D::kIdSizeCheck, "PIP SIZE :", 197, 112, 60, 10},
    {K::Slider, D::kIdSizeSlider, "", 260, 110, 200, 16},
    {K::Edit, D::kIdSizeEdit, "", 465, 110, 45, 14},
    {K::PushButton, D::kIdSmall, "SMALL", 260, 110, 60, 14},
    {K::PushButton, D::kIdMiddle, "MIDDLE", 324, 110, 60, 14},
    {K::PushButton, D::kIdLarge, "LARGE", 388, 110, 60, 14},
    {K::Label, D::kIdPositionCheck + L, "PIP Position", 197, 130, 60, 10},
    {K::CheckBox, D::kIdPositionCheck, "PIP Position", 197, 130, 60, 10},
    {K::Label, D::kIdHLabel, "PIP H-POS :", 205, 144, 52, 10},
    {K::Slider, D::kIdHSlider, "", 260, 142, 200, 16},
    {K::Edit, D::kIdHEdit, "", 465, 142, 45, 14},
    {K::Label, D::kIdVLabel, "PIP V-POS :", 205, 160, 52, 10},
    {K::Slider, D::kIdVSlider, "", 260, 158, 200, 16},
    {K::Edit, D::kIdVEdit, "", 465, 158, 45, 14},
    {K::Label, D::kIdBlendCheck + L, "PIP BLEND :", 197, 176, 60, 10},
    {K::CheckBox, D::kIdBlendCheck, "PIP BLEND :", 197, 176, 60, 10},
    {K::Slider, D::kIdBlendSlider, "", 260, 174, 200, 16},
    {K::Edit, D::kIdBlendEdit, "", 465, 174, 45, 14},
    {K::GroupBox, D::kIdPbyPGroup, "PbyP / PbyP2", 190, 198, 362, 28},
    {K::Label, D::kIdMainPosCheck + L, "MAIN POS :", 197, 211, 60, 10},
    {K::CheckBox, D::kIdMainPosCheck, "MAIN POS :", 197, 211, 60, 10},
    {K::PushButton, D::kIdMainPos1, "POS1", 260, 209, 50, 14},
    {K::PushButton, D::kIdMainPos2, "POS2", 314, 209, 50, 14},
    {K::GroupBox, D::kIdPbyP2Group, "PbyP2", 190, 230, 362, 46},
    {K::Label, D::kIdPbyP2Check + L, "PbyP2 POS :", 197, 243, 60, 10},
    {K::CheckBox, D::kIdPbyP2Check, "PbyP2 POS :", 197, 243, 60, 10},
    {K::PushButton, D::kIdPbyP2Pos1, "POS1", 260, 241, 50, 14},
    {K::PushButton, D::kIdPbyP2Pos2, "POS2", 314, 241, 50, 14},
    {K::PushButton, D::kIdPbyP2Pos3, "POS3", 368, 241, 50, 14},
    {K::Label, D::kIdPbyP2Note, "* This is supposed landscape. If portrait, POS1 and POS3 invert.", 197, 260, 350, 10},
    {K::PushButton, D::kIdSend, "Send", 426, 342, 60, 16},
    {K::PushButton, D::kIdReceive, "Receive", 490, 342, 62, 16},
};
constexpr DialogTemplate kTemplate{"", 559, 363, kControls};

// The constructor replaces these push buttons with latched ones. An id used with Latched has to be
// listed here, since the callers use the result without a null check.
constexpr int kLatchedIds[] = {D::kIdSingleMode, D::kIdMultiMode, D::kIdOff,      D::kIdPip,      D::kIdPbyP,
                               D::kIdPbyP2,      D::kIdSoundMain, D::kIdSoundSub, D::kIdAuto,     D::kIdManual,
                               D::kIdSmall,      D::kIdMiddle,    D::kIdLarge,    D::kIdMainPos1, D::kIdMainPos2,
                               D::kIdPbyP2Pos1,  D::kIdPbyP2Pos2, D::kIdPbyP2Pos3};
// The index is the mode number, so the order must match the kPipMode constants from Off to PbyP2.
constexpr int kModeIds[] = {D::kIdOff, D::kIdPip, D::kIdPbyP, D::kIdPbyP2};
// For each id here a label must exist at the id plus kLabelOfCheck, because SetMultiMode switches
// both without a null check.
constexpr int kCheckIds[] = {D::kIdInputCheck,    D::kIdSoundCheck, D::kIdAutoOffCheck, D::kIdSizeCheck,
                             D::kIdPositionCheck, D::kIdBlendCheck, D::kIdMainPosCheck, D::kIdPbyP2Check};
// The index is the value that is sent and stored in sizePreset: 0 for SMALL, 1 for MIDDLE and 2
// for LARGE. The position buttons below follow the same rule.
constexpr int kSizePresetIds[] = {D::kIdSmall, D::kIdMiddle, D::kIdLarge};
constexpr int kPbyP2PositionIds[] = {D::kIdPbyP2Pos1, D::kIdPbyP2Pos2, D::kIdPbyP2Pos3};

// The tree's size in pixels beside a shown and a hidden preview.
constexpr QSize kTreeSizeWithPreview{256, 170};
constexpr QSize kTreeSizeAlone{256, 335};

// kPipModeOff does not count as a window mode, so the input, sound and Send controls stay disabled
// for it.
bool IsWindowMode(int mode) {
    return mode >= kPipModePip && mode <= kPipModePbyP2;
}

} // namespace

CPipDlg::CPipDlg(QWidget* parent) : CBaseDialog(IDD, parent), fileName_(ui::LoadResString(kIdsPipDefaultFile)) {
    BuildDialogControls(this, kTemplate);
    for (int id : kLatchedIds)
        ReplaceWithLatchedButton(this, id);
    tree_ = static_cast<CPanelTreeCtrl*>(ReplaceControl(this, kIdTree, new CPanelTreeCtrl));
    tree_->resize(kTreeSizeAlone);
    // The label from the template supplies only the left edge. The area starts 170 + 6 pixels
    // below the top of the tree and ends where the full-height tree ends, which leaves 335 - 176 =
    // 159 pixels for the preview.
    previewArea_ = ui::FindControlWidget(this, kIdPreview)->geometry();
    previewArea_.setTop(tree_->geometry().top() + kTreeSizeWithPreview.height() + 6);
    previewArea_.setBottom(tree_->geometry().top() + kTreeSizeAlone.height() - 1);
    previewArea_.setWidth(kTreeSizeAlone.width());
    ui::FindControlWidget(this, kIdPreview)->hide();
    frame_ = new CEnlargeFrame(this);
    frame_->setGeometry(previewArea_);
    frame_->hide();
    mainCombo_ = ui::FindControl<QComboBox>(this, kIdMainCombo);
    subCombo_ = ui::FindControl<QComboBox>(this, kIdSubCombo);
    // The spin controls are not in the control table. They are made here, paired with their edits,
    // and given ids so that SetRanges can find them again.
    for (auto [spin, edit] : {std::pair{kIdSizeSpin, kIdSizeEdit}, std::pair{kIdHSpin, kIdHEdit},
                              std::pair{kIdVSpin, kIdVEdit}, std::pair{kIdBlendSpin, kIdBlendEdit}}) {
        auto* upDown = new CUpDownCtrl(this);
        ui::SetControlId(upDown, spin);
        upDown->SetBuddy(ui::FindControl<QLineEdit>(this, edit));
    }
    values_ =
        new PipValueItems(this, [this](int checkId, const std::string& text) { return SendPipCommand(checkId, text); });
}

CPipDlg::~CPipDlg() {
    // The tree must not call back into a page that is going away.
    tree_->SetListener(nullptr);
}

// ---- Start ----

bool CPipDlg::OnInitDialog() {
    frame_->SetLayoutRect({previewArea_.left(), previewArea_.top(), previewArea_.width(), previewArea_.height()});
    FillMainCombo();
    tree_->SetMode(CPanelTreeCtrl::kModePip);
    tree_->SetListener(this);
    if (tree_->IsAttached())
        tree_->Reload();
    else
        tree_->Attach();
    SetRanges();
    UpdateLayoutPreview(true);
    settings_ = ST_PIP_SETTING{};
    BindValueItems();
    ConnectControls();
    // multiMode_ need not change for this to matter: the latches and controls are refreshed from
    // settings_ before SetMultiMode tests for a change.
    SetMultiMode(false);
    return true;
}

// Only the size has a range that depends on the monitor. The position and blend ranges set here
// are not changed again on this page.
void CPipDlg::SetRanges() {
    SetSizeRange(kPipSizeMax);
    for (int id : {kIdHSlider, kIdVSlider})
        ui::FindControl<QSlider>(this, id)->setRange(0, kPipPositionMax);
    for (int id : {kIdHSpin, kIdVSpin})
        dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(this, id))->SetRange(0, kPipPositionMax);
    ui::FindControl<QSlider>(this, kIdBlendSlider)->setRange(0, kPipBlendMax);
    dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(this, kIdBlendSpin))->SetRange(0, kPipBlendMax);
}

void CPipDlg::SetSizeRange(int maximum) {
    sizeMaximum_ = maximum;
    ui::FindControl<QSlider>(this, kIdSizeSlider)->setRange(kPipSizeMin, maximum);
    dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(this, kIdSizeSpin))->SetRange(kPipSizeMin, maximum);
    // A size beyond the new range is cut to it before it is shown. With a range of 1 to 10, for
    // example, a size of 14 becomes 10.
    settings_.size = std::clamp(settings_.size, kPipSizeMin, maximum);
    values_->SetValueControls(kIdSizeEdit, kIdSizeSpin, kIdSizeSlider, settings_.size);
}

int CPipDlg::SelectionSizeMaximum() const {
    const PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty())
        return kPipSizeMax;
    // The wider range applies only when the whole selection supports it. One monitor with another
    // maximum brings the result back to kPipSizeMax.
    for (const PANEL_DATA* monitor : monitors) {
        if (PipSizeMaximum(CModelCode(monitor->modelName.CStr(), monitor->optionFlags)) != kPipSizeMaxWide)
            return kPipSizeMax;
    }
    return kPipSizeMaxWide;
}

void CPipDlg::BindValueItems() {
    // The items keep pointers to the fields of settings_, which stay valid when settings_ is later
    // assigned as a whole, because the object itself stays in place. The format pads the value to
    // four digits, so a size of 7 gives "MPSZ0007".
    values_->Bind(
        {kIdsSendingPip, kIdSizeCheck, kIdSizeEdit, kIdSizeSpin, kIdSizeSlider, "MPSZ%04d", &settings_.size, false, 1});
    values_->Bind(
        {kIdsSendingPip, kIdPositionCheck, kIdHEdit, kIdHSpin, kIdHSlider, "MHPS%04d", &settings_.hPosition, false, 1});
    // Horizontal and vertical position share one check box, so changing either in multi mode ticks
    // the same item.
    values_->Bind(
        {kIdsSendingPip, kIdPositionCheck, kIdVEdit, kIdVSpin, kIdVSlider, "MVPS%04d", &settings_.vPosition, false, 1});
    values_->Bind({kIdsSendingPip, kIdBlendCheck, kIdBlendEdit, kIdBlendSpin, kIdBlendSlider, "MWBL%04d",
                   &settings_.blend, false, 1});
}

void CPipDlg::ConnectControls() {
    OnCommand(this, kIdSingleMode, [this] { SetMultiMode(false); });
    OnCommand(this, kIdMultiMode, [this] { SetMultiMode(true); });
    for (int mode = kPipModeOff; mode <= kPipModePbyP2; ++mode)
        OnCommand(this, kModeIds[mode], [this, mode] { OnModeButton(mode); });
    // The values given here must agree with the tests in ShowLatches: MAIN is 1 and SUB is 2, AUTO
    // is 1 and MANUAL is 0, POS1 is 0 and POS2 is 1.
    OnCommand(this, kIdSoundMain, [this] { OnLatchedButton(kIdSoundCheck, "MWAD", 1, &settings_.soundChange); });
    OnCommand(this, kIdSoundSub, [this] { OnLatchedButton(kIdSoundCheck, "MWAD", 2, &settings_.soundChange); });
    OnCommand(this, kIdAuto, [this] { OnLatchedButton(kIdAutoOffCheck, "MOFF", 1, &settings_.autoOff); });
    OnCommand(this, kIdManual, [this] { OnLatchedButton(kIdAutoOffCheck, "MOFF", 0, &settings_.autoOff); });
    OnCommand(this, kIdMainPos1,
              [this] { OnLatchedButton(kIdMainPosCheck, "MWPP", 0, &settings_.mainWindowPosition); });
    OnCommand(this, kIdMainPos2,
              [this] { OnLatchedButton(kIdMainPosCheck, "MWPP", 1, &settings_.mainWindowPosition); });
    // i is captured by value and serves both as the button's index and as the value sent.
    for (int i = 0; i < 3; ++i) {
        OnCommand(this, kPbyP2PositionIds[i],
                  [this, i] { OnLatchedButton(kIdPbyP2Check, "MW2P", i, &settings_.pbyp2Position); });
        OnCommand(this, kSizePresetIds[i],
                  [this, i] { OnLatchedButton(kIdSizeCheck, "MWSZ", i, &settings_.sizePreset); });
    }
    OnCommand(this, kIdSend, [this] { OnSend(); });
    OnCommand(this, kIdReceive, [this] { Receive(); });
    OnCommand(this, kIdSave, [this] { OnSave(); });
    OnCommand(this, kIdLoad, [this] { OnLoad(); });
    // The activated signal comes only from a choice by the user, so filling or selecting in code
    // does not send an input change.
    connect(mainCombo_, &QComboBox::activated, this, [this](int index) { OnMainInputSelected(index); });
    connect(subCombo_, &QComboBox::activated, this, [this](int index) { OnSubInputSelected(index); });
}

// ---- The main window's calls ----

void CPipDlg::RefreshPage() {
    tree_->Reload();
    // The controls stay off until a selection or a tick turns them on again.
    EnableAllControls(false);
    UpdateLayoutPreview(true);
}

bool CPipDlg::CanLeavePage() {
    hide();
    // The settings must be reset before SetMultiMode, which shows them in the controls. Leaving is
    // not refused: the page just goes back to its starting state.
    settings_ = ST_PIP_SETTING{};
    SetMultiMode(false);
    tree_->Reload();
    return true;
}

// ---- Helpers ----

PanelDataArray CPipDlg::SelectedMonitors() const {
    PanelDataArray monitors;
    tree_->GetSelectedMonitors(&monitors);
    return monitors;
}

void CPipDlg::ShowSelectMonitorError() {
    ui::MessageBox(kIdsSelectMonitor, ui::MB_OK | ui::MB_ICONERROR, this);
}

// nullptr means either that nothing was selected, which has already been reported, or that the
// user cancelled the chooser. Callers can therefore stop without a message of their own.
PANEL_DATA* CPipDlg::ChooseOneMonitor() {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        ShowSelectMonitorError();
        return nullptr;
    }
    if (monitors.size() == 1)
        return monitors.front();
    CSelectMonitorDlg chooser(this);
    // The chooser gets the address of the local list, which lives until after DoModal has
    // returned.
    chooser.monitors = &monitors;
    if (chooser.DoModal() != ui::IDOK)
        return nullptr;
    return chooser.chosen;
}

CModelCode CPipDlg::PageModel() const {
    std::string modelName;
    int flags = 0;
    // Only kind 1 gives a model here. Otherwise the model is built from an empty name, whereas
    // ConversionModel uses whatever name the tree supplied.
    if (tree_->GetSelectionModelKind(&modelName, &flags) == 1)
        return CModelCode(modelName.c_str(), flags);
    return CModelCode("", 0);
}

// The kind returned by the tree is ignored on purpose of the conversion: the name and flags are
// used for any selection, and they stay empty and 0 if the tree fills in nothing.
CModelCode CPipDlg::ConversionModel() const {
    std::string modelName;
    int flags = 0;
    tree_->GetSelectionModelKind(&modelName, &flags);
    return CModelCode(modelName.c_str(), flags);
}

PIP_FAMILY3 CPipDlg::SelectedFamily3() const {
    return {tree_->IsSelectedModelFamily(3, false), tree_->IsSelectedModelFamily(3, true)};
}

PIP_SEND_ITEMS CPipDlg::TickedItems() const {
    const auto ticked = [this](int id) {
        const auto* check = ui::FindControl<QAbstractButton>(this, id);
        // A check box that cannot be found counts as not ticked.
        return check && check->isChecked();
    };
    PIP_SEND_ITEMS items;
    items.inputMode = ticked(kIdInputCheck);
    items.soundChange = ticked(kIdSoundCheck);
    items.autoOff = ticked(kIdAutoOffCheck);
    items.size = ticked(kIdSizeCheck);
    items.position = ticked(kIdPositionCheck);
    items.blend = ticked(kIdBlendCheck);
    items.mainWindowPosition = ticked(kIdMainPosCheck);
    items.pbyp2Position = ticked(kIdPbyP2Check);
    return items;
}

CPushButton* CPipDlg::Latched(int id) const {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(this, id));
}

void CPipDlg::Tick(int checkId) {
    if (auto* check = ui::FindControl<QAbstractButton>(this, checkId))
        check->setChecked(true);
}

void CPipDlg::ClearChecks() {
    for (int id : kCheckIds)
        ui::FindControl<QAbstractButton>(this, id)->setChecked(false);
}

void CPipDlg::EnableIds(std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
        if (QWidget* control = ui::FindControlWidget(this, id))
            control->setEnabled(on);
    }
}

// ---- Page state ----

void CPipDlg::SetMultiMode(bool multi) {
    Latched(kIdSingleMode)->SetPushed(!multi);
    Latched(kIdMultiMode)->SetPushed(multi);
    // This runs before the test for a change, so a call with the present mode still redraws the
    // page from settings_.
    RefreshControls();
    if (multi == multiMode_)
        return;
    multiMode_ = multi;
    settings_.mode = kPipModeOff;
    currentCell_ = -1;
    frame_->SetCurrentCell(-1);
    // Cells can be clicked only in single mode, where a click selects one monitor. In multi mode
    // the choice is made with the tree's check boxes.
    frame_->setEnabled(!multi);
    tree_->SetCheckMode(multi);
    for (int id : kCheckIds) {
        ui::FindControlWidget(this, id)->setVisible(multi);
        ui::FindControlWidget(this, id + kLabelOfCheck)->setVisible(!multi);
    }
    ui::FindControlWidget(this, kIdSend)->setVisible(multi);
    // After a switch to single mode the controls stay off until OnSelChanged finds an enabled
    // monitor. In multi mode they need at least one ticked monitor.
    EnableAllControls(multi && !SelectedMonitors().empty());
    if (multi)
        ClearChecks();
}

void CPipDlg::EnableAllControls(bool on) {
    // The state is remembered so that a later refresh does not turn groups back on while the page
    // is disabled.
    allEnabled_ = on;
    EnableIds({kIdModeGroup, kIdOff, kIdPip, kIdPbyP, kIdPbyP2, kIdFileGroup, kIdSave, kIdLoad, kIdReceive, kIdSend},
              on);
    // This has to come last, because SetPipModeButtons decides about Send again and leaves it on
    // only for a window mode.
    SetPipModeButtons(on ? settings_.mode : kPipModeNone);
}

// This changes only the controls, not settings_.mode. For kPipModePbyP2 the input, PbyP and PbyP2
// groups come on and the PIP group goes off. kPipModeNone releases the four mode buttons and
// disables those groups.
void CPipDlg::SetPipModeButtons(int mode) {
    for (int i = kPipModeOff; i <= kPipModePbyP2; ++i)
        Latched(kModeIds[i])->SetPushed(i == mode);
    const bool window = IsWindowMode(mode);
    const bool pip = mode == kPipModePip;
    const bool pbyp = mode == kPipModePbyP || mode == kPipModePbyP2;
    const bool pbyp2 = mode == kPipModePbyP2;
    const PIP_FAMILY3 family3 = SelectedFamily3();

    EnableIds({kIdInputGroup, kIdInputCheck, kIdInputCheck + kLabelOfCheck, kIdMainLabel, kIdMainCombo, kIdSubLabel,
               kIdSubCombo, kIdSoundCheck, kIdSoundCheck + kLabelOfCheck, kIdSoundMain, kIdSoundSub, kIdAutoOffCheck,
               kIdAutoOffCheck + kLabelOfCheck, kIdAuto, kIdManual},
              window);

    // The PIP group: family-3 monitors set the size with the preset buttons and have no blend.
    const bool slider = pip && !family3.any;
    // For a mixed selection, where some but not all monitors are of family 3, slider and presets
    // are both false. The slider is then visible but disabled, and the size check box is disabled
    // too.
    const bool presets = pip && family3.all;
    EnableIds({kIdPipGroup, kIdPositionCheck, kIdPositionCheck + kLabelOfCheck, kIdHLabel, kIdHSlider, kIdHEdit,
               kIdHSpin, kIdVLabel, kIdVSlider, kIdVEdit, kIdVSpin},
              pip);
    EnableIds({kIdSizeSlider, kIdSizeEdit, kIdSizeSpin, kIdBlendCheck, kIdBlendCheck + kLabelOfCheck, kIdBlendSlider,
               kIdBlendEdit, kIdBlendSpin},
              slider);
    EnableIds({kIdSizeCheck, kIdSizeCheck + kLabelOfCheck}, slider || presets);
    for (int id : kSizePresetIds) {
        ui::FindControlWidget(this, id)->setVisible(family3.all);
        ui::FindControlWidget(this, id)->setEnabled(presets);
    }
    for (int id : {kIdSizeSlider, kIdSizeEdit, kIdSizeSpin})
        ui::FindControlWidget(this, id)->setVisible(!family3.all);

    EnableIds({kIdPbyPGroup}, pbyp);
    EnableIds({kIdMainPosCheck, kIdMainPosCheck + kLabelOfCheck, kIdMainPos1, kIdMainPos2}, pbyp && !family3.any);
    EnableIds({kIdPbyP2Group, kIdPbyP2Check, kIdPbyP2Check + kLabelOfCheck, kIdPbyP2Pos1, kIdPbyP2Pos2, kIdPbyP2Pos3,
               kIdPbyP2Note},
              pbyp2);
    EnableIds({kIdSend}, window);

    // A tick left on a disabled check box would still be picked up by TickedItems and sent, so it
    // is removed here.
    for (int id : kCheckIds) {
        auto* check = ui::FindControl<QAbstractButton>(this, id);
        if (!check->isEnabled())
            check->setChecked(false);
    }
}

void CPipDlg::ShowLatches() {
    for (int i = 0; i < 3; ++i) {
        // A value other than 0, 1 or 2 leaves the three buttons released. The pairs below differ:
        // one button stands for a single value and its partner for the rest, so one of them is
        // pressed in each case.
        Latched(kSizePresetIds[i])->SetPushed(settings_.sizePreset == i);
        Latched(kPbyP2PositionIds[i])->SetPushed(settings_.pbyp2Position == i);
    }
    Latched(kIdSoundMain)->SetPushed(settings_.soundChange == 1);
    Latched(kIdSoundSub)->SetPushed(settings_.soundChange != 1);
    Latched(kIdAuto)->SetPushed(settings_.autoOff == 1);
    Latched(kIdManual)->SetPushed(settings_.autoOff != 1);
    Latched(kIdMainPos1)->SetPushed(settings_.mainWindowPosition == 0);
    Latched(kIdMainPos2)->SetPushed(settings_.mainWindowPosition != 0);
}

void CPipDlg::RefreshControls() {
    // The inputs come first because ShowInputs may change settings_ when the stored input is not
    // on offer.
    ShowInputs();
    values_->SetValueControls(kIdSizeEdit, kIdSizeSpin, kIdSizeSlider, settings_.size);
    values_->SetValueControls(kIdHEdit, kIdHSpin, kIdHSlider, settings_.hPosition);
    values_->SetValueControls(kIdVEdit, kIdVSpin, kIdVSlider, settings_.vPosition);
    values_->SetValueControls(kIdBlendEdit, kIdBlendSpin, kIdBlendSlider, settings_.blend);
    // With the controls off no group comes on again.
    SetPipModeButtons(allEnabled_ ? settings_.mode : kPipModeNone);
    ShowLatches();
    // A refresh in multi mode drops the ticks made so far, so a handler that ticks an item must
    // not refresh afterwards.
    if (multiMode_)
        ClearChecks();
}

// ---- Inputs ----

std::vector<CModelCode> CPipDlg::SelectionModels() const {
    std::vector<std::pair<std::string, int>> seen;
    std::vector<CModelCode> models;
    for (const PANEL_DATA* monitor : SelectedMonitors()) {
        // Monitors count as the same model when the name and the lowest option bit agree. With one
        // name, flags 1 and 3 give one model, while flags 0 and 1 give two.
        std::pair<std::string, int> model{monitor->modelName.Str(), monitor->optionFlags & 1};
        if (std::find(seen.begin(), seen.end(), model) != seen.end())
            continue;
        models.emplace_back(model.first.c_str(), model.second);
        seen.push_back(std::move(model));
    }
    return models;
}

namespace {

void FillInputCombo(QComboBox* combo, const std::vector<int>& positions) {
    // Signals are blocked while the list is rebuilt. The input position is stored as item data,
    // which SelectInputEntry searches later.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int position : positions) {
        std::string label;
        LoadInputLabel(position, &label);
        combo->addItem(ui::ToQString(label), position);
    }
}

} // namespace

void CPipDlg::FillMainCombo() {
    // A selection of several models is offered the inputs they all have.
    FillInputCombo(mainCombo_, PipMainInputs(SelectionModels()));
}

void CPipDlg::FillSubCombo() {
    // The sub inputs depend on the chosen main input, so this list must be filled again after
    // mainIndex changes.
    FillInputCombo(subCombo_, PipSubInputs(SelectionModels(), settings_.mainIndex));
}

void CPipDlg::ShowInputs() {
    // The main input has to be settled before the sub list is filled, since it may fall back to
    // another entry here.
    SelectInputEntry(mainCombo_, &settings_.mainIndex, &settings_.mainInput);
    FillSubCombo();
    SelectInputEntry(subCombo_, &settings_.subIndex, &settings_.subInput);
}

void CPipDlg::TakeBackInputs(const ST_PIP_SETTING& before) {
    settings_.mainInput = before.mainInput;
    settings_.mainIndex = before.mainIndex;
    settings_.subInput = before.subInput;
    settings_.subIndex = before.subIndex;
    // The sound choice goes back with the inputs, because BuildMainInputRecords is given settings_
    // by pointer and may have changed it.
    settings_.soundChange = before.soundChange;
    ShowInputs();
    ShowLatches();
}

void CPipDlg::SelectInputEntry(QComboBox* combo, int* position, int* inpsValue) {
    const QSignalBlocker block(combo);
    int index = combo->findData(*position);
    // A position that is not in the list is replaced by the first entry, and the setting changes
    // with it: position 5 in a list of 1 and 3 becomes 1. With an empty list the setting is kept
    // and nothing is selected.
    if (index < 0 && combo->count() > 0) {
        index = 0;
        *position = combo->itemData(0).toInt();
        *inpsValue = PipInpsValue(ConversionModel(), *position);
    }
    combo->setCurrentIndex(index);
}

void CPipDlg::OnMainInputSelected(int index) {
    const int position = mainCombo_->itemData(index).toInt();
    const int inps = PipInpsValue(ConversionModel(), position);
    // An input without an INPS value is ignored, as is the one already chosen.
    if (inps == 0 || position == settings_.mainIndex)
        return;
    // The copy is taken before the first change, so that a failed send can restore both inputs.
    const ST_PIP_SETTING before = settings_;
    settings_.mainInput = inps;
    settings_.mainIndex = position;
    FillSubCombo();
    SelectInputEntry(subCombo_, &settings_.subIndex, &settings_.subInput);
    if (multiMode_) {
        Tick(kIdInputCheck);
        return;
    }
    const PanelDataArray monitors = SelectedMonitors();
    // In single mode the change goes to the first selected monitor. With no selection the new
    // input stays in settings_ and nothing is sent.
    if (!monitors.empty() && !SendMainInput(monitors.front()))
        ShowMonitorAfterFailedChange(monitors.front(), before);
}

void CPipDlg::ShowMonitorAfterFailedChange(PANEL_DATA* monitor, const ST_PIP_SETTING& before) {
    // A change stopped part way may have left the window off or another terminal on: the page shows what the
    // monitor holds now. When even that read fails the page shows the inputs it had and claims no mode.
    TakeBackInputs(before);
    if (!ReceiveFrom(monitor)) {
        // ReceiveFrom has refreshed the page even though it failed, but with the old mode. A
        // second refresh is needed to show that the mode is unknown.
        settings_.mode = kPipModeNone;
        RefreshControls();
    }
}

bool CPipDlg::SendMainInput(PANEL_DATA* monitor) {
    const CModelCode model(monitor->modelName.CStr(), monitor->optionFlags);
    int variant = 0;
    // BuildMainInputRecords writes into this array without being told its size, so its record
    // count must not exceed 12.
    ST_MONITOR_COMMAND records[12];
    const int count = BuildMainInputRecords(model, &settings_, &variant, records);
    PanelDataArray one{monitor};
    const bool sent = RunCommandBatch(count, records, &one, kIdsSendingPip, 0, nullptr, false);
    // The sub input's list position is worked out again from its INPS value and the variant the
    // builder reported. If the send failed, the caller restores the earlier inputs afterwards.
    settings_.subIndex = PipInputPosition(model, settings_.subInput, variant);
    const QSignalBlocker block(subCombo_);
    subCombo_->setCurrentIndex(subCombo_->findData(settings_.subIndex));
    ShowLatches();
    return sent;
}

void CPipDlg::OnSubInputSelected(int index) {
    const int position = subCombo_->itemData(index).toInt();
    const int inps = PipInpsValue(ConversionModel(), position);
    if (inps == 0 || position == settings_.subIndex)
        return;
    const ST_PIP_SETTING before = settings_;
    settings_.subInput = inps;
    settings_.subIndex = position;
    if (multiMode_) {
        Tick(kIdInputCheck);
        return;
    }
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        ShowSelectMonitorError();
        // The combo already shows the new entry at this point, so the setting and the display both
        // have to go back.
        TakeBackInputs(before);
        return;
    }
    // Unlike the main input, the sub input goes to the whole selection, with commands built once
    // from the page's model.
    const std::vector<std::string> commands = SubInputCommands(PageModel(), settings_);
    if (!RunCommandStrings(&commands, &monitors, kIdsSendingPip, 0, nullptr, false))
        ShowMonitorAfterFailedChange(monitors.front(), before);
}

// ---- Values and buttons ----

bool CPipDlg::SendPipCommand(int checkId, const std::string& text) {
    if (multiMode_) {
        Tick(checkId);
        // Returning true without sending tells the caller that the value is accepted. It is then
        // stored in settings_ and goes out with OnSend.
        return true;
    }
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        ShowSelectMonitorError();
        return false;
    }
    const std::vector<std::string> commands{text};
    return RunCommandStrings(&commands, &monitors, kIdsSendingPip, 0, nullptr, false);
}

void CPipDlg::OnLatchedButton(int checkId, const char* command, int buttonValue, int* field) {
    // The field changes only when the command was accepted. If LARGE is pressed while sizePreset
    // is 0 and the send fails, the field stays 0 and ShowLatches presses SMALL again. Pressing the
    // value already chosen neither sends nor ticks.
    if (*field != buttonValue && SendPipCommand(checkId, WithValue(command, buttonValue)))
        *field = buttonValue;
    ShowLatches();
}

void CPipDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter applies the value in the focused edit and moves on, and the base dialog does not
        // see the key.
        values_->EnterInEdit(focusWidget());
        focusNextChild();
        return;
    case Qt::Key_Escape:
        // Escape is dropped here, so it does not reach the base dialog.
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

// ---- Mode ----

void CPipDlg::OnModeButton(int mode) {
    // Only a mouse click chooses a mode; a key only shows the latches again.
    if (!Latched(kModeIds[mode])->IsMouseDown()) {
        SetPipModeButtons(allEnabled_ ? settings_.mode : kPipModeNone);
        return;
    }
    SetPipMode(mode);
}

void CPipDlg::SetPipMode(int mode) {
    // In single mode the present mode is not sent again. In multi mode it is.
    if (!multiMode_ && mode == settings_.mode) {
        SetPipModeButtons(settings_.mode);
        return;
    }
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        ShowSelectMonitorError();
        SetPipModeButtons(allEnabled_ ? settings_.mode : kPipModeNone);
        return;
    }
    const int before = settings_.mode;
    settings_.mode = mode;
    // The builder may write at most two records, as no size is passed to it.
    ST_MONITOR_COMMAND records[2];
    const int count = BuildPipModeRecords(mode, records, &settings_);
    // A mode the monitors did not take leaves the one chosen before.
    if (!RunCommandBatch(count, records, &monitors, kIdsSendingPip, 0, nullptr, false))
        settings_.mode = before;
    if (!multiMode_) {
        // The monitor is read whether or not the mode was taken, so the page shows its settings as
        // far as the read succeeds.
        ReceiveFrom(monitors.front());
        RefreshControls();
    }
    SetPipModeButtons(settings_.mode);
}

// ---- Send and Receive ----

void CPipDlg::OnSend() {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty()) {
        ShowSelectMonitorError();
        return;
    }
    const PIP_SEND_ITEMS items = TickedItems();
    const PIP_FAMILY3 family3 = SelectedFamily3();
    // The first call passes no array and only counts the records, and the second one fills them
    // in. Both must be given the same items and family, or the count would not fit the vector.
    std::vector<ST_MONITOR_COMMAND> records(
        static_cast<size_t>(std::max(0, BuildPipSendRecords(settings_, items, false, family3, nullptr, &settings_))));
    // No record means that no item to send was ticked.
    if (records.empty()) {
        ui::MessageBox(kIdsCheckItemToSend, ui::MB_OK | ui::MB_ICONWARNING, this);
        return;
    }
    BuildPipSendRecords(settings_, items, false, family3, records.data(), &settings_);
    RunCommandBatch(static_cast<int>(records.size()), records.data(), &monitors, kIdsSendingPip, 0, nullptr, false);
}

void CPipDlg::SendAllSettings() {
    // Used after loading a file in single mode. An empty selection ends it without a message,
    // unlike OnSend.
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty())
        return;
    const PIP_FAMILY3 family3 = SelectedFamily3();
    std::vector<ST_MONITOR_COMMAND> records(
        static_cast<size_t>(std::max(0, BuildPipSendRecords(settings_, {}, true, family3, nullptr, &settings_))));
    BuildPipSendRecords(settings_, {}, true, family3, records.data(), &settings_);
    RunCommandBatch(static_cast<int>(records.size()), records.data(), &monitors, kIdsSendingPip, 0, nullptr, false);
}

bool CPipDlg::Receive() {
    PANEL_DATA* monitor = ChooseOneMonitor();
    return monitor && ReceiveFrom(monitor);
}

bool CPipDlg::ReceiveFrom(PANEL_DATA* monitor) {
    // The size range follows the monitor read from.
    SetSizeRange(PipSizeMaximum(CModelCode(monitor->modelName.CStr(), 0)));
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_CALLBACK, "MWIN????", nullptr);
    // The callback receives settings_ itself through this pointer, so the batch works on the
    // page's live state and not on a copy.
    record.value = &settings_;
    record.callback = ReceivePipCallback;
    PanelDataArray one{monitor};
    const bool done = RunCommandBatch(1, &record, &one, kIdsReceivingPip, 0, nullptr, false);
    // The size is limited again after the read, to the range set above for this monitor. The
    // controls are refreshed even when the read failed.
    settings_.size = std::clamp(settings_.size, kPipSizeMin, sizeMaximum_);
    RefreshControls();
    return done;
}

// ---- Selection ----

bool CPipDlg::CanChangeSelection() {
    // In multi mode the monitors are chosen by ticks, so the caret selection is kept as it is.
    return !multiMode_;
}

void CPipDlg::OnSelChanged() {
    if (!multiMode_) {
        const PanelDataArray monitors = SelectedMonitors();
        if (monitors.empty() || !monitors.front()->enabled) {
            EnableAllControls(false);
        } else {
            // The controls must be enabled before the read, because RefreshControls shows no mode
            // while allEnabled_ is false.
            EnableAllControls(true);
            ReceiveFrom(monitors.front());
            FillMainCombo();
            RefreshControls();
        }
    }
    // The preview follows the wall that the caret (for the root, the wall of its group) belongs to.
    HTREEITEM caret = tree_->GetCaretItem();
    HTREEITEM item = caret;
    if (!caret || caret == tree_->GetRootItem()) {
        HTREEITEM wallGroup = nullptr;
        tree_->GetWallContext(tree_->GetCaretGroup(nullptr), &wallGroup, nullptr, nullptr, nullptr);
        if (wallGroup)
            item = wallGroup;
    }
    int wall = -1;
    if (tree_->IsOutsideCurrentWall(item, &wall))
        tree_->currentWall = wall;
    // Drawn anew in any case: the grid is always that of the wall the preview shows.
    UpdateLayoutPreview(true);
    const PANEL_DATA* data = tree_->GetCaretItemData();
    // A caret on a group or on nothing gives -1, which removes the highlight from the preview.
    currentCell_ = data && data->kind == kPanelKindMonitor ? data->wallCell : -1;
    frame_->SetCurrentCell(currentCell_);
}

void CPipDlg::OnItemClick(HTREEITEM item, bool checkToggled) {
    if (!multiMode_ || !checkToggled)
        return;
    const bool anyTicked = !SelectedMonitors().empty();
    if (anyTicked) {
        // The size range, the inputs and the controls are worked out for the whole set of ticked
        // monitors, not just the item that was clicked.
        SetSizeRange(SelectionSizeMaximum());
        FillMainCombo();
        RefreshControls();
    }
    // Ticking a further monitor makes the mode unknown, while removing a tick keeps it. This must
    // come before EnableAllControls, which shows settings_.mode.
    if (tree_->GetCheck(item))
        settings_.mode = kPipModeNone;
    EnableAllControls(anyTicked);
}

// ---- Preview ----

void CPipDlg::UpdateLayoutPreview(bool setRect) {
    if (setRect)
        frame_->SetLayoutRect({previewArea_.left(), previewArea_.top(), previewArea_.width(), previewArea_.height()});
    // Without a caret monitor or group the video wall page's current wall; a wall at the root takes the video
    // wall page's root layout.
    WALL_GRID current;
    WALL_GRID root;
    // If the parent does not supply a wall layout, both grids keep their default values.
    if (auto* mainWindow = dynamic_cast<VideoWallLayoutSource*>(parentWidget())) {
        int portrait = 0;
        mainWindow->GetVideoWallLayout(&current.columns, &current.rows, &portrait);
        current.portrait = portrait != 0;
        mainWindow->GetRootVideoWallLayout(&root.columns, &root.rows, &portrait);
        root.portrait = portrait != 0;
    }
    const WALL_GRID grid = DrawnWallGrid(*tree_, current, root);
    const bool shown = FillPreviewWithCurrentWall(*frame_, *tree_, grid, kEnlargeOwnerPip, EnlargeColouring::Executed);
    frame_->setVisible(shown);
    // Without a preview the tree takes the full height of 335 pixels, and beside one it shrinks to
    // 170.
    tree_->resize(shown ? kTreeSizeWithPreview : kTreeSizeAlone);
    frame_->SetCurrentCell(currentCell_);
}

void CPipDlg::SelectLayoutCell(int cell, bool selectInTree, bool force) {
    int number = 0;
    // The tree is handled first. If selecting the item has already led OnSelChanged to set
    // currentCell_, the test below has nothing left to do unless force is set.
    if (selectInTree && frame_->GetCellMonitor(cell, &number)) {
        if (HTREEITEM item = tree_->FindItemByNumber(number, false))
            tree_->SelectItemByData(tree_->GetItemData(item));
    }
    if (cell != currentCell_ || force) {
        currentCell_ = cell;
        frame_->SetCurrentCell(cell);
    }
}

// ---- The setting file ----

void CPipDlg::WritePipSettingFile(CCsvFile* file) {
    WritePipSetting(file, settings_);
}

int CPipDlg::ReadPipSettingFile(CCsvFile* file) {
    // The result is 0 on success and otherwise the id of a message that OnLoad shows. The model
    // and the size maximum are passed so that the file's values can be fitted to the selection.
    return LoadPipSetting(file, &settings_, ConversionModel(), sizeMaximum_);
}

void CPipDlg::OnSave() {
    PANEL_DATA* monitor = ChooseOneMonitor();
    if (!monitor)
        return;
    ui::FileRequest request;
    request.filterId = kIdsPipFileFilter;
    request.defaultExtension = "psf";
    request.fileName = fileName_;
    request.overwritePrompt = true;
    request.owner = this;
    const std::optional<std::string> path = ui::PromptSaveFile(request);
    if (!path)
        return;
    // In multi mode settings_ may not match a particular monitor, so the chosen one is read before
    // saving. In single mode the page's present settings are written.
    if (multiMode_)
        ReceiveFrom(monitor);
    if (!path->empty()) {
        CCsvFile file;
        bool written = file.OpenPickedForWriting(path->c_str());
        if (written) {
            WritePipSettingFile(&file);
            // The result of Close counts as well, so a file that cannot be finished is reported
            // like one that cannot be opened.
            written = file.Close();
        }
        if (written)
            fileName_ = std::filesystem::path(*path).filename().string();
        else
            ui::MessageBox(ui::FormatResString(kIdsCannotOpenFile, {*path}), ui::MB_OK | ui::MB_ICONERROR, this);
    }
    RefreshControls();
}

void CPipDlg::OnLoad() {
    ui::FileRequest request;
    request.filterId = kIdsPipFileFilter;
    request.defaultExtension = "psf";
    request.overwritePrompt = false;
    request.owner = this;
    const std::optional<std::string> path = ui::PromptOpenFile(request);
    if (!path || path->empty())
        return;
    CCsvFile file;
    if (!OpenPickedFile(&file, *path, this))
        return;
    const int result = ReadPipSettingFile(&file);
    // The file is closed before the result is examined, so it is not held open while a message is
    // on screen.
    file.Close();
    fileName_ = std::filesystem::path(*path).filename().string();
    if (result != 0) {
        ui::MessageBox(result, ui::MB_OK | ui::MB_ICONERROR, this);
        return;
    }
    RefreshControls();
    if (multiMode_)
        SetPipMode(settings_.mode);
    else
        SendAllSettings();
}
