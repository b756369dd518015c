/*
 * Runs the operation page: the monitor tree, power and input controls, setting tabs and wall
 * preview around one settings record. A change of selection reaches UpdateForSelection, which sets
 * the controls and, for a single model, resets the record; in single mode ReceivePowerInput then
 * reads the monitor and SyncInputCombo shows the result. Monitor traffic goes out in command
 * batches whose callbacks write powered_, inputMode_ and settings_, and the widgets are updated
 * after the batch has returned. An inputMode_ of 0 means no input, and sending or receiving all
 * values then does nothing.
 */
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/operation/tabs/CFunctionOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ST_APP_SETTINGS.h"
#include "Stellwarden/kit/VideoWallLayoutSource.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/TreeWallPreview.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CmsRecords.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/clock.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Dlg = COperationDlg;

// The tree and tab labels only reserve places: the constructor puts the real controls there. It
// also hides the preview label once its geometry has been taken.
constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, Dlg::kSelectGroupId, "Monitor Select", 7, 4, 178, 232},
    {ControlKind::PushButton, Dlg::kSingleModeId, "Single Mode", 14, 16, 80, 14},
    {ControlKind::PushButton, Dlg::kMultiModeId, "Multi Mode", 98, 16, 80, 14},
    {ControlKind::Label, Dlg::kTreeId, "", 14, 34, 164, 86},
    {ControlKind::Label, Dlg::kPreviewAreaId, "", 14, 124, 164, 108},
    {ControlKind::GroupBox, Dlg::kPowerGroupId, "Power", 7, 238, 178, 30},
    {ControlKind::PushButton, Dlg::kOnId, "ON", 14, 250, 80, 14},
    {ControlKind::PushButton, Dlg::kOffId, "OFF", 98, 250, 80, 14},
    {ControlKind::GroupBox, Dlg::kInputGroupId, "Input Mode", 7, 270, 178, 30},
    {ControlKind::DropDownList, Dlg::kInputListId, "", 14, 282, 164, 120},
    {ControlKind::GroupBox, Dlg::kSettingGroupId, "Monitor Setting", 7, 302, 178, 58},
    {ControlKind::PushButton, Dlg::kSaveFileId, "Save file", 14, 312, 80, 14},
    {ControlKind::PushButton, Dlg::kLoadFileId, "Load file", 98, 312, 80, 14},
    {ControlKind::PushButton, Dlg::kSendAllId, "Send all value", 14, 328, 80, 14},
    {ControlKind::PushButton, Dlg::kReceiveAllId, "Receive all value", 98, 328, 80, 14},
    {ControlKind::PushButton, Dlg::kBackupFileId, "Backup file", 14, 344, 80, 14},
    {ControlKind::PushButton, Dlg::kRestoreFileId, "Restore file", 98, 344, 80, 14},
    {ControlKind::Label, Dlg::kTabId, "", 190, 4, 376, 356},
};
constexpr DialogTemplate kTemplate{"", 570, 363, kControls};

// String ids of the page.
constexpr int kIdsSettingFileName = 197; // "MonitorSetting.msf"
constexpr int kIdsSendingPower = 230;    // "Sending Power state and Input mode"
constexpr int kIdsReceivingPower = 231;  // "Receiving Power state and Input mode"
constexpr int kIdsSendingAll = 233;      // "Sending settings"
constexpr int kIdsReceivingAll = 234;    // "Receiving settings"
constexpr int kIdsBackupFileName = 461;  // "MonitorBackup.mbf"
constexpr int kIdsBacklight = 62101;     // what the operator calls BCLM and BCLB when they cannot be read
// The colour management blocks by mode (hue, saturation, value), as their dialog's caption names them.
constexpr int kIdsCmsCaption[] = {255, 259, 260};
constexpr int kIdsCancelPipQuestion = 471; // "You can not change input mode while PIP or PbyP setting is active..."
constexpr struct {
    int id;
    int textId;
} kToolTips[] = {{Dlg::kSaveFileId, 1849},   {Dlg::kLoadFileId, 1850},   {Dlg::kSendAllId, 1851},
                 {Dlg::kReceiveAllId, 1852}, {Dlg::kBackupFileId, 1853}, {Dlg::kRestoreFileId, 1854}};

// The tree's size in pixels beside a shown and a hidden preview.
constexpr QSize kTreeSizeWithPreview{252, 150};
constexpr QSize kTreeSizeAlone{252, 305};

// The authority bit of the file buttons.
constexpr std::uint16_t kFileButtonsBit = 0x0080;

// Tries of a query that the monitor answers with ERR (result 9) and the wait between them.
constexpr int kErrResult = 9;
constexpr int kTimeoutResult = 8;
constexpr int kErrRetries = 5;
constexpr std::uint32_t kErrRetryWaitMs = 1000;

// ---- One command on the worker's open link ----

int QueryNumber(std::string* commandText, ZLV_HANDLE handle, const char* command, int* value) {
    // *commandText is left naming the latest command, so after a chain of queries the caller holds
    // the text of the one that failed. The reply goes straight into *value, and a result of 0
    // means success.
    ST_MONITOR_COMMAND query{};
    query.type = CMD_GET_NUMBER;
    std::snprintf(query.command, sizeof query.command, "%s", command);
    query.value = value;
    query.valueSize = sizeof *value;
    *commandText = command;
    return DispatchMonitorCommand(handle, &query, 0);
}

int SendText(std::string* commandText, ZLV_HANDLE handle, const std::string& command) {
    ST_MONITOR_COMMAND record{};
    record.type = CMD_SET;
    std::snprintf(record.command, sizeof record.command, "%s", command.c_str());
    *commandText = command;
    return DispatchMonitorCommand(handle, &record, 0);
}

// "IAVD????" up to five times while the monitor answers ERR, a second apart.
int QueryBoardInput(std::string* commandText, ZLV_HANDLE handle, int* reply) {
    // The count starts at 1 because the first query has already gone out: a monitor that keeps
    // answering ERR gets five queries with four waits, about four seconds. Any other result, good
    // or bad, ends the loop.
    int result = QueryNumber(commandText, handle, "IAVD????", reply);
    for (int tries = 1; result == kErrResult && tries < kErrRetries; ++tries) {
        platform::Sleep(kErrRetryWaitMs);
        result = QueryNumber(commandText, handle, "IAVD????", reply);
    }
    return result;
}

// "INPS????", then on models with the D-SUB select "SLDS????"; the position of both into *inputMode. The
// result is the last query's.
int QueryInputPosition(std::string* commandText, ZLV_HANDLE handle, const CModelCode& model, int* inputMode) {
    // When INPS fails, *inputMode keeps the caller's value, which PollPowerOnCallback uses to hold
    // on to the old input. When only SLDS fails, its failure is returned but a position is still
    // written.
    int inps = 0;
    int result = QueryNumber(commandText, handle, "INPS????", &inps);
    if (result != 0)
        return result;
    int variant = 0;
    if (model.IsFamily7Model9OrLaterNot15())
        result = QueryNumber(commandText, handle, "SLDS????", &variant);
    *inputMode = model.InpsValueToInputIndex(inps, variant);
    return result;
}

ST_MONITOR_COMMAND MakeRecord(int type, const std::string& command) {
    ST_MONITOR_COMMAND record{};
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", command.c_str());
    return record;
}

// An empty list counts as not sent, so a caller that built no record does not take over a state
// that no monitor was told about.
bool RunRecords(std::vector<ST_MONITOR_COMMAND>* records, PanelDataArray* monitors, int captionId) {
    if (records->empty())
        return false;
    return RunCommandBatch(static_cast<int>(records->size()), records->data(), monitors, captionId, 0, nullptr, false);
}

} // namespace

COperationDlg::COperationDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    // The placeholders are swapped for the real controls before the handlers are bound, so that
    // the handlers meet the final buttons.
    BuildDialogControls(this, kTemplate);
    singleButton_ = ReplaceWithLatchedButton(this, kSingleModeId);
    multiButton_ = ReplaceWithLatchedButton(this, kMultiModeId);
    onButton_ = ReplaceWithLatchedButton(this, kOnId);
    offButton_ = ReplaceWithLatchedButton(this, kOffId);
    tree_ = static_cast<CPanelTreeCtrl*>(ReplaceControl(this, kTreeId, new CPanelTreeCtrl));
    tabs_ = static_cast<COperationTabCtrl*>(ReplaceControl(this, kTabId, new COperationTabCtrl));
    inputList_ = ui::FindControl<QComboBox>(this, kInputListId);
    preview_ = new CEnlargeFrame(this);
    // The preview's area is only a place: the tree takes it while no wall is shown.
    previewArea_ = Control(kPreviewAreaId)->geometry();
    Control(kPreviewAreaId)->hide();
    preview_->setGeometry(previewArea_);
    preview_->hide();

    OnCommand(this, kSingleModeId, [this] { SetMultiMode(false); });
    OnCommand(this, kMultiModeId, [this] { SetMultiMode(true); });
    OnCommand(this, kOnId, [this] { OnPowerOn(); });
    OnCommand(this, kOffId, [this] { OnPowerOff(); });
    OnCommand(this, kSendAllId, [this] { OnSendAll(); });
    OnCommand(this, kReceiveAllId, [this] { OnReceiveAll(); });
    OnCommand(this, kSaveFileId, [this] { SaveSettingFile(); });
    OnCommand(this, kLoadFileId, [this] { LoadSettingFile(); });
    OnCommand(this, kBackupFileId, [this] { BackupSettings(); });
    OnCommand(this, kRestoreFileId, [this] { RestoreSettings(); });
    // The activated signal comes from the operator's own choice and not from setCurrentIndex, so
    // FillInputCombo and SyncInputCombo can move the selection without sending an input change.
    connect(inputList_, &QComboBox::activated, this, [this] { OnInputSelected(); });

    settingFileName_ = ui::LoadResString(kIdsSettingFileName);
    backupFileName_ = ui::LoadResString(kIdsBackupFileName);
}

COperationDlg::~COperationDlg() {
    // The tree must not call back into a page that is going away.
    tree_->SetListener(nullptr);
}

// The record is reset to an empty model before the buttons are set, because EnableFileButtons
// reads model_. The listener is in place before the tree is loaded, and a tree that is already
// attached is only reloaded. The tabs get pointers to the settings members, so later resets and
// reads reach them without another Init.
bool COperationDlg::OnInitDialog() {
    for (const auto& tip : kToolTips)
        Control(tip.id)->setToolTip(ui::LoadResQString(tip.textId));
    tree_->SetMode(CPanelTreeCtrl::kModeOperation);
    tree_->SetListener(this);
    ResetSettings("", 0, 1);
    EnableFileButtons((authorityMask_ & kFileButtonsBit) != 0, false);
    SetMultiMode(false);
    ResetInputToNone();
    if (tree_->IsAttached())
        tree_->Reload();
    else
        tree_->Attach();
    tabs_->Init(tree_, &settings_, &boardSettings_, authorityMask_, &model_);
    // After an ALL RESET the FUNCTION page has the input list rebuilt for the reloaded selection.
    tabs_->FunctionPage().SetSelectionUpdate([this] { UpdateForSelection(); });
    UpdateLayoutPreview(true);
    return true;
}

QWidget* COperationDlg::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

void COperationDlg::EnableControl(int id, bool enabled) {
    if (QWidget* control = Control(id))
        control->setEnabled(enabled);
}

int COperationDlg::SelectionModelKind(std::string* modelName, int* modelFlags) const {
    return tree_->GetSelectionModelKind(modelName, modelFlags);
}

void COperationDlg::ResetSettings(const char* modelName, int modelFlags, int inputMode) {
    ResetMonitorSettings(&model_, modelName, modelFlags, inputMode, theAppSettings.Language, &settings_,
                         &boardSettings_);
}

// ---- Page host ----

void COperationDlg::RefreshPage() {
    // The tree is reloaded first, because both calls after it read the selection from it.
    tree_->Reload();
    UpdateForSelection();
    UpdateLayoutPreview(false);
}

// The page never refuses to be left. The call brings it back to no model, single mode and no
// input, so that the next visit does not start with the settings of the monitor shown last.
bool COperationDlg::CanLeavePage() {
    hide();
    ResetSettings("", 0, 1);
    EnableFileButtons((authorityMask_ & kFileButtonsBit) != 0, false);
    SetMultiMode(false);
    ResetInputToNone();
    tree_->Reload();
    tabs_->SelectPage(1, 0);
    return true;
}

void COperationDlg::ShowSimpleLayout(bool inputModeAllowed) {
    for (int id :
         {kTabId, kSettingGroupId, kLoadFileId, kSaveFileId, kReceiveAllId, kSendAllId, kBackupFileId, kRestoreFileId})
        Control(id)->hide();
    if (!inputModeAllowed) {
        Control(kInputGroupId)->hide();
        Control(kInputListId)->hide();
    }
    // QRect's right and bottom give the last pixel inside, hence the + 1: a group at left 10 with
    // width 200 has right() 209 and reaches to 210. The lowest group still shown, Input Mode or
    // Power, sets the height.
    const QRect select = Control(kSelectGroupId)->geometry();
    const QRect bottom = Control(inputModeAllowed ? kInputGroupId : kPowerGroupId)->geometry();
    const QSize frame = frameSize() - size();
    setFixedSize(select.right() + 1 + frame.width(), bottom.bottom() + 1 + frame.height());
}

// ---- Controls for the selection ----

void COperationDlg::EnableFileButtons(bool allowed, bool tvType) {
    // Backup and restore depend on model_, so ResetSettings must have set the model before this
    // call; UpdateForSelection keeps that order. They also need single mode, whereas the button
    // for sending all values is shown only in multi mode. tvType blocks sending and receiving all
    // values but leaves saving and loading a file.
    EnableControl(kLoadFileId, allowed);
    EnableControl(kSaveFileId, allowed);
    EnableControl(kReceiveAllId, allowed && !tvType);
    EnableControl(kSendAllId, allowed && !tvType);
    const bool backup = allowed && model_.IsFamily7Model9OrLater() && !multiMode_;
    EnableControl(kBackupFileId, backup);
    EnableControl(kRestoreFileId, backup);
    EnableControl(kSettingGroupId, allowed);
    Control(kSendAllId)->setVisible(multiMode_);
}

void COperationDlg::UpdateForSelection() {
    // Kind 0 switches power and input off, kinds 1 and 2 allow both, and any other kind allows
    // power only. Only kind 1 names a model to reset the record for, so the file buttons can work
    // only there. The input list is refilled before ResetInputToNone puts the placeholder into it,
    // and the tabs hear of the selection last, when the rest is settled.
    std::string modelName;
    int modelFlags = 0;
    const int kind = SelectionModelKind(&modelName, &modelFlags);
    if (kind == 1) {
        ResetSettings(modelName.c_str(), modelFlags, 1);
        EnableFileButtons((authorityMask_ & kFileButtonsBit) != 0, IsPelmarModelName(modelName.c_str()));
    } else {
        for (int id :
             {kLoadFileId, kSaveFileId, kReceiveAllId, kSendAllId, kBackupFileId, kRestoreFileId, kSettingGroupId})
            EnableControl(id, false);
        Control(kSendAllId)->setVisible(multiMode_);
    }
    const bool power = kind != 0;
    for (int id : {kPowerGroupId, kOnId, kOffId})
        EnableControl(id, power);
    EnableControl(kInputListId, kind == 1 || kind == 2);
    EnableControl(kInputGroupId, kind == 1 || kind == 2);
    // The input list follows the selection's model.
    FillInputCombo();
    ResetInputToNone();
    tabs_->OnSelChange();
}

void COperationDlg::ResetInputToNone() {
    // placeholderInList_ tells whether item 0 is the entry for no input, and keeps a second one
    // from being added. FillInputCombo clears the flag together with the list; code that adds or
    // removes that entry must keep the flag in step.
    if (!placeholderInList_) {
        std::string label;
        LoadInputLabel(0, &label);
        inputList_->insertItem(0, ui::ToQString(label), 0);
        placeholderInList_ = true;
    }
    inputList_->setCurrentIndex(0);
    inputMode_ = 0;
    tabs_->SetInputMode(0, powered_, 0);
}

void COperationDlg::FillInputCombo() {
    // The list is left without a placeholder, so a call has to be followed by ResetInputToNone or
    // SyncInputCombo, directly or through UpdateForSelection. A selection that is not of kind 1
    // gets the inputs of the empty model name.
    inputList_->clear();
    placeholderInList_ = false;
    std::string modelName;
    int modelFlags = 0;
    CModelCode model("", 0);
    if (SelectionModelKind(&modelName, &modelFlags) == 1)
        model.SetModelName(modelName.c_str(), modelFlags);
    // The first call, with nullptr, gives the number of positions and the second fills them in. A
    // negative number counts as 0, and std::min keeps the loop inside the vector if the second
    // answer is larger.
    std::vector<int> positions(static_cast<size_t>(std::max(0, model.GetInputList(nullptr))));
    const int count = std::min<int>(static_cast<int>(positions.size()), model.GetInputList(positions.data()));
    for (int i = 0; i < count; ++i) {
        std::string label;
        LoadInputLabel(positions[static_cast<size_t>(i)], &label);
        inputList_->addItem(ui::ToQString(label), positions[static_cast<size_t>(i)]);
    }
}

void COperationDlg::PushPowerButtons() {
    // In multi mode both buttons stay up, since the ticked monitors need not share one power
    // state.
    onButton_->SetPushed(!multiMode_ && powered_);
    offButton_->SetPushed(!multiMode_ && !powered_);
}

void COperationDlg::SyncInputCombo(int requestedTab) {
    PushPowerButtons();
    // An input that the list does not offer falls back to the placeholder and inputMode_ 0. The
    // index is counted with the placeholder in place, so that entry goes only after the selection
    // is set: with none, A and B in the list and B at 2, removing item 0 moves B to 1 and it stays
    // selected.
    const int index = inputList_->findData(inputMode_);
    if (index < 0) {
        ResetInputToNone();
        return;
    }
    inputList_->setCurrentIndex(index);
    tabs_->SetInputMode(inputMode_, powered_, requestedTab);
    if (inputMode_ != 0 && placeholderInList_) {
        inputList_->removeItem(0);
        placeholderInList_ = false;
    }
}

void COperationDlg::EnableInputControls() {
    const int kind = SelectionModelKind(nullptr, nullptr);
    // In multi mode powered_ does not lock the input list, as it need not hold for every ticked
    // monitor; in single mode a monitor that is off does lock it.
    const bool enabled = (multiMode_ || powered_) && (kind == 1 || kind == 2);
    EnableControl(kInputListId, enabled);
    EnableControl(kInputGroupId, enabled);
}

// ---- Tree notifications ----

void COperationDlg::OnItemClick(HTREEITEM /*item*/, bool checkClick) {
    // Only check marks count here; in single mode a new selection is handled by OnSelChanged.
    if (!multiMode_ || !checkClick)
        return;
    UpdateForSelection();
    FillInputCombo();
    ResetInputToNone();
}

void COperationDlg::OnSelChanged() {
    if (multiMode_)
        return;
    HTREEITEM caret = tree_->GetCaretItem();
    PANEL_DATA* data = tree_->GetItemData(caret);
    if (data && data->enabled) {
        // The tab is noted before UpdateForSelection lets the tabs react to the new selection, and
        // SyncInputCombo asks for it again. The result of ReceivePowerInput is not needed: it
        // starts from inputMode_ 0, so a monitor that does not answer the power query ends at the
        // placeholder.
        const int tab = tabs_->GetCurSel();
        UpdateForSelection();
        PanelDataArray monitors;
        if (tree_->GetSelectedMonitors(&monitors) > 0) {
            ReceivePowerInput(&monitors);
            FillInputCombo();
            placeholderInList_ = false;
            SyncInputCombo(tab);
        }
    }
    // The preview follows the caret's wall, and is drawn anew in any case: the grid is always that of the wall
    // it shows, also after the wall's layout or registration changed meanwhile.
    FollowCaretWall(*tree_);
    UpdateLayoutPreview(true);
    currentCell_ = CaretPreviewCell(*tree_);
    preview_->SetCurrentCell(currentCell_);
}

// ---- Modes ----

void COperationDlg::SetMultiMode(bool multi) {
    // The latches are set before the early return, so that choosing the mode already in force
    // leaves its button down. After a real change the tree and the tabs learn the mode before
    // UpdateForSelection, which reads the tree's selection.
    singleButton_->SetPushed(!multi);
    multiButton_->SetPushed(multi);
    onButton_->SetPushed(!multi && powered_);
    offButton_->SetPushed(!multi && !powered_);
    if (multi == multiMode_)
        return;
    multiMode_ = multi;
    PushPowerButtons();
    FillInputCombo();
    currentCell_ = -1;
    preview_->SetCurrentCell(-1);
    preview_->setEnabled(!multi);
    tree_->SetCheckMode(multi);
    tabs_->SetMultiMode(multi);
    UpdateForSelection();
}

// ---- Power and input ----

bool COperationDlg::TakeSelectedMonitors(PanelDataArray* monitors) {
    monitors->clear();
    if (tree_->GetSelectedMonitors(monitors) > 0)
        return true;
    ShowSelectMonitorError();
    return false;
}

void COperationDlg::ShowSelectMonitorError() {
    ui::MessageRequest request;
    request.textId = kIdsSelectMonitor;
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = this;
    ui::Prompt(request);
}

bool COperationDlg::SendPowerAndInput(bool powerOn, int inputMode, int what, bool poll) {
    // what is a set of bits, and power goes before input in the same batch. With powerOn false,
    // kSendPower | kSendInput sends "POWR0000" alone. Input 0 adds no record, and a call that ends
    // up with no record returns false without any traffic.
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return false;
    std::vector<ST_MONITOR_COMMAND> records;
    int position = inputMode;
    if (what & kSendPower) {
        records.push_back(MakeRecord(CMD_SET, FormatInt("POWR%04d", powerOn ? 1 : 0)));
        if (!powerOn)
            what &= ~kSendInput; // a monitor being switched off takes no input
        if (poll) {
            ST_MONITOR_COMMAND record = MakeRecord(CMD_CALLBACK, "POWR????");
            record.callback = PollPowerOnCallback;
            record.value = this;
            records.push_back(record);
        }
    }
    if ((what & kSendInput) && inputMode != 0) {
        // The text holds the list position, not an INPS value of the monitor: SetInputModeCallback
        // translates the position by the model it is given, so different models can share the
        // batch. It reads position through a pointer to this function's local, which must stay
        // alive until RunRecords returns.
        ST_MONITOR_COMMAND record = MakeRecord(CMD_CALLBACK, FormatInt("INPS%04d", inputMode));
        record.callback = SetInputModeCallback;
        record.value = &position;
        records.push_back(record);
    }
    return RunRecords(&records, &monitors, kIdsSendingPower);
}

void COperationDlg::OnPowerOn() {
    // In multi mode powered_ follows the button whatever the batch gave. In single mode it changes
    // only when the command and the poll after it succeeded; otherwise PushPowerButtons sets the
    // latches back to the state still held in powered_.
    if (multiMode_) {
        SendPowerAndInput(true, 0, kSendPower, false);
        powered_ = true;
        tabs_->SetInputMode(inputMode_, true, 0);
    } else if (!powered_ && SendPowerAndInput(true, 0, kSendPower, true)) {
        powered_ = true;
        SyncInputCombo(0);
        tabs_->SetInputMode(inputMode_, true, 0);
    }
    PushPowerButtons();
    EnableInputControls();
}

void COperationDlg::OnPowerOff() {
    // inputMode_ survives switching off: multi mode hands it to the tabs at the next ON, and
    // single mode has it read again by the poll. Mute is cleared in single mode only, after the
    // monitor took "POWR0000".
    if (multiMode_) {
        SendPowerAndInput(false, 0, kSendPower, false);
        powered_ = false;
        tabs_->SetInputMode(inputMode_, false, 0);
    } else if (powered_ && SendPowerAndInput(false, 0, kSendPower, false)) {
        powered_ = false;
        tabs_->SetInputMode(inputMode_, false, 0);
        tabs_->SetMute(false);
    }
    PushPowerButtons();
    EnableInputControls();
}

bool COperationDlg::ReceivePowerInput(PanelDataArray* monitors) {
    // Cleared before the batch, because the callback returns without writing it when the power
    // query fails, and the input of the monitor selected before would then be shown for this one.
    inputMode_ = 0;
    std::vector<ST_MONITOR_COMMAND> records{MakeRecord(CMD_CALLBACK, "POWR????")};
    records[0].callback = ReceivePowerInputCallback;
    records[0].value = this;
    const bool read = RunRecords(&records, monitors, kIdsReceivingPower);
    EnableInputControls();
    return read;
}

int COperationDlg::ReceivePowerInputCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                             int modelFlags, void* value) {
    // A failed power query leaves the page's fields as they are. A monitor that is off gets
    // inputMode_ 0 and no input query. The settings are reset even when the input query failed, so
    // that the values of the monitor before it are not kept for this one.
    auto* dialog = static_cast<COperationDlg*>(value);
    int power = 0;
    int result = QueryNumber(commandText, handle, "POWR????", &power);
    if (result != 0)
        return result;
    dialog->powered_ = power != 0;
    const CModelCode model(modelName, modelFlags);
    int inputMode = 0;
    if (dialog->powered_) {
        if (model.IsPelmarFamily()) {
            int reply = 0;
            result = QueryBoardInput(commandText, handle, &reply);
            if (result == 0)
                inputMode = model.InpsValueToInputIndex(reply, 0);
        } else {
            result = QueryInputPosition(commandText, handle, model, &inputMode);
        }
    }
    dialog->inputMode_ = inputMode;
    dialog->ResetSettings(modelName, modelFlags, inputMode);
    return result;
}

int COperationDlg::PollPowerOnCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                       int modelFlags, void* value) {
    auto* dialog = static_cast<COperationDlg*>(value);
    const CModelCode model(modelName, modelFlags);
    int result = 0;
    // Starting from the page's input means that a monitor whose first input query fails keeps the
    // input shown so far.
    int inputMode = dialog->inputMode_;
    if (model.IsPelmarFamily()) {
        // A monitor behind the expansion board takes a while to come up; a time-out ends the poll at once.
        int reply = 0;
        result = QueryNumber(commandText, handle, "IAVD????", &reply);
        // Up to three more queries follow the first, each after QXBPowerWait seconds: a setting of
        // 10 can mean 30 seconds of waiting. Every failure except a time-out is tried again,
        // unlike in QueryBoardInput, which repeats only after ERR. A negative setting counts as 0.
        for (int tries = 0; result != 0 && result != kTimeoutResult && tries < 3; ++tries) {
            platform::Sleep(static_cast<std::uint32_t>(std::max(0, theAppSettings.QXBPowerWait)) * 1000u);
            result = QueryNumber(commandText, handle, "IAVD????", &reply);
        }
        if (result == 0)
            inputMode = model.InpsValueToInputIndex(reply, 0);
    } else {
        result = QueryInputPosition(commandText, handle, model, &inputMode);
    }
    dialog->inputMode_ = inputMode;
    dialog->ResetSettings(modelName, modelFlags, inputMode);
    return result;
}

int COperationDlg::ReceiveInputSelectCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                              int modelFlags, void* value) {
    auto* select = static_cast<INPUT_SELECT_STATE*>(value);
    // The state is a sum: 1 for an active PIP or PbyP window, 2 for a slot or terminal select that
    // differs from what the position needs. A 3 therefore means that the window has to be
    // cancelled before the change. Nothing is set here, so ConfirmInputChange can ask the operator
    // beforehand and SetInputModeCallback can use the same reading as its first step.
    select->state = 0;
    const CModelCode model(modelName, modelFlags);
    int result = 0;
    if (model.IsCommandSupported("MWIN????", nullptr)) {
        int window = 0;
        if ((result = QueryNumber(commandText, handle, "MWIN????", &window)) != 0)
            return result;
        if (window != 0)
            select->state |= 1;
    }
    int dvsl = 0, bnsl = 0, hdsl = 0, slds = 0;
    struct Query {
        bool wanted;
        const char* command;
        int* field;
    };
    const bool board = model.HasExpansionBoard();
    // A select that is not queried stays 0 in the comparisons below. DVSL and BNSL need the
    // expansion board as well as the model's support.
    const Query queries[] = {
        {board && model.IsCommandSupported("DVSL????", nullptr), "DVSL????", &dvsl},
        {board && model.IsCommandSupported("BNSL????", nullptr), "BNSL????", &bnsl},
        {model.IsCommandSupported("HDSL????", nullptr), "HDSL????", &hdsl},
        {model.IsFamily7Model9OrLaterNot15(), "SLDS????", &slds},
    };
    for (const Query& query : queries) {
        if (query.wanted && (result = QueryNumber(commandText, handle, query.command, query.field)) != 0)
            return result;
    }
    std::string terminal;
    std::string slot;
    if (!model.GetInputSelectCommands(select->position, &terminal, &slot))
        return 0;
    if (!slot.empty() && model.IsCommandSupported(slot.c_str(), nullptr)) {
        // Positions 7 and 9 look at the slot only while SLDS reads 1 and 2 respectively. For any
        // other position a wanted "SLDS0001" with SLDS at 2 differs from "SLDS0002", so 2 is added
        // and the terminal no longer has to be compared.
        const bool takesPart = (select->position != 7 || slds == 1) && (select->position != 9 || slds == 2);
        if (takesPart && slot != FormatInt("SLDS%04d", slds)) {
            select->state |= 2;
            return 0;
        }
    }
    // A terminal the model does not have takes no part: it is never sent.
    if (!terminal.empty() && model.IsCommandSupported(terminal.c_str(), nullptr)) {
        // The first four characters pick the reading to compare with: a wanted "HDSL0002" with
        // hdsl at 1 is held against "HDSL0001" and marks a change.
        const std::string name = terminal.substr(0, 4);
        const int current = name == "BNSL" ? bnsl : name == "DVSL" ? dvsl : hdsl;
        if (terminal != name + FormatInt("%04d", current))
            select->state |= 2;
    }
    return 0;
}

int COperationDlg::SetInputModeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                        int modelFlags, void* value) {
    const int position = *static_cast<const int*>(value);
    const CModelCode model(modelName, modelFlags);
    int result = 0;
    if (IsPelmarModelName(modelName)) {
        // On this path IAVD takes the place of INPS, and it is sent only when the monitor is on
        // another input.
        const int wanted = model.InputIndexToInpsValue(position, nullptr);
        int reply = 0;
        result = QueryBoardInput(commandText, handle, &reply);
        if (result == 0 && reply != wanted)
            result = SendText(commandText, handle, FormatInt("IAVD%04d", wanted));
        return result;
    }
    INPUT_SELECT_STATE select{position, 0};
    // The queries overwrite *commandText, so the batch's own command is kept and put back when no
    // INPS value is found for the position; the call then succeeds without sending one.
    const std::string command = *commandText;
    if ((result = ReceiveInputSelectCallback(commandText, handle, modelName, modelFlags, &select)) != 0)
        return result;
    // The window is cancelled first, then come slot, terminal and INPS, and the first failure ends
    // the sequence. With state 1 the window stays open, as neither slot nor terminal has to
    // change.
    if (select.state == 3 && (result = SendText(commandText, handle, "MWIN0000")) != 0)
        return result;
    if (select.state & 2) {
        std::string terminal;
        std::string slot;
        model.GetInputSelectCommands(position, &terminal, &slot);
        if (!slot.empty() && model.IsCommandSupported(slot.c_str(), nullptr) &&
            (result = SendText(commandText, handle, slot)) != 0)
            return result;
        if (!terminal.empty() && model.IsCommandSupported(terminal.c_str(), nullptr) &&
            (result = SendText(commandText, handle, terminal)) != 0)
            return result;
    }
    int inps = model.InputIndexToInpsValue(position, nullptr);
    // A model without a value for the position gets a second try with the table of the empty model
    // name.
    if (inps == 0)
        inps = CModelCode("", 0).InputIndexToInpsValue(position, nullptr);
    if (inps == 0) {
        *commandText = command;
        return 0;
    }
    return SendText(commandText, handle, FormatInt("INPS%04d", inps));
}

void COperationDlg::OnInputSelected() {
    // Choosing the placeholder while it is listed does nothing; choosing an input takes it out of
    // the list. After a refusal the list has to be set back, because the combo box already shows
    // the new choice. With inputMode_ 0 that entry is gone by then, so ResetInputToNone adds it
    // again.
    const int position = inputList_->currentData().toInt();
    if (placeholderInList_) {
        if (position == 0)
            return;
        inputList_->removeItem(0);
        placeholderInList_ = false;
    }
    if (!ConfirmInputChange(position)) {
        const int index = inputList_->findData(inputMode_);
        if (index >= 0)
            inputList_->setCurrentIndex(index);
        else
            ResetInputToNone();
        return;
    }
    ChangeInput(position);
}

bool COperationDlg::ConfirmInputChange(int position) {
    // True means go on, so the cases that need no question return it early. Only one selected
    // monitor in single mode is read, and only state 3 brings the question. A failed read gives
    // false, and OnInputSelected then restores the old entry.
    if (multiMode_ || position == 0 || position == inputMode_)
        return true;
    PanelDataArray monitors;
    if (tree_->GetSelectedMonitors(&monitors) != 1 || IsPelmarModelName(monitors[0]->modelName.CStr()))
        return true;
    const CModelCode model(monitors[0]->modelName.CStr(), monitors[0]->optionFlags);
    if (!model.IsCommandSupported("MWIN????", nullptr))
        return true;
    INPUT_SELECT_STATE select{position, 0};
    std::vector<ST_MONITOR_COMMAND> records{MakeRecord(CMD_CALLBACK, "MWIN????")};
    records[0].callback = ReceiveInputSelectCallback;
    records[0].value = &select;
    if (!RunRecords(&records, &monitors, kIdsSendingPower))
        return false;
    if (select.state != 3)
        return true;
    ui::MessageRequest request;
    request.textId = kIdsCancelPipQuestion;
    request.type = ui::MB_YESNO | ui::MB_ICONQUESTION;
    request.owner = this;
    return ui::Prompt(request) == ui::IDYES;
}

void COperationDlg::ChangeInput(int position) {
    // Choosing the current input sends nothing in single mode, but in multi mode it goes out
    // again, as the ticked monitors need not all be on it.
    if (!multiMode_ && position == inputMode_) {
        SyncInputCombo(0);
        return;
    }
    std::string modelName;
    int modelFlags = 0;
    SelectionModelKind(&modelName, &modelFlags);
    ResetSettings(modelName.c_str(), modelFlags, position);
    if (position == 0) {
        // In single mode inputMode_ moves only after a successful send, so that SyncInputCombo
        // shows the old input again after a failure. Multi mode takes the new position either way.
        inputMode_ = 0;
    } else if (SendPowerAndInput(false, position, kSendInput, false) || multiMode_) {
        inputMode_ = position;
    }
    SyncInputCombo(0);
}

// ---- All values ----

bool COperationDlg::CmsTakesPart(const CModelCode& first) const {
    // Sending and receiving share this test, so both leave out the colour management blocks for
    // the same models and inputs, among them the inputs that have a PC input name.
    return !first.IsPelmarFamily() && GetPcInputName(inputMode_) == nullptr &&
           first.IsCommandSupported("CMHR????", nullptr);
}

ST_CMS_SETTING* COperationDlg::CmsBlock(int mode) {
    return mode == 0 ? &settings_.cmsHue : mode == 1 ? &settings_.cmsSaturation : &settings_.cmsValue;
}

void COperationDlg::OnSendAll() {
    PanelDataArray monitors;
    if (TakeSelectedMonitors(&monitors))
        SendAllValues(&monitors);
}

bool COperationDlg::SendAllValues(PanelDataArray* monitors, bool wholeBlocks) {
    // Having nothing to do counts as success: a single monitor that is off, no input or an empty
    // list gives true. Past this point the first monitor's model decides the records for the whole
    // list.
    if ((!multiMode_ && !powered_) || inputMode_ == 0 || monitors->empty())
        return true;
    const CModelCode first(monitors->front()->modelName.CStr(), monitors->front()->optionFlags);
    const bool boardOnly = first.IsPelmarFamily();
    // Sending these blocks also needs FLES at 0, a condition that receiving them does not have.
    const bool cms = CmsTakesPart(first) && settings_.picture.FLES == 0;
    const auto build = [&](ST_MONITOR_COMMAND* out) {
        return wholeBlocks ? tabs_->BuildAllRestoreRecords(out, boardOnly) : tabs_->BuildAllSendRecords(out, boardOnly);
    };
    // The first run, with nullptr, tells how many records to make room for, and the second fills
    // them and tells how many it used. Clamping keeps resize from adding blank records: 40
    // announced and 38 filled leaves 38.
    const int pages = build(nullptr);
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(std::max(0, pages)));
    records.resize(static_cast<size_t>(std::clamp(build(records.data()), 0, pages)));
    if (cms) {
        for (int mode = 0; mode < kCmsModeCount; ++mode) {
            ST_MONITOR_COMMAND six[kCmsColorCount]{};
            const int built = BuildCmsSendRecords(six, mode, CmsBlock(mode));
            records.insert(records.end(), six, six + std::clamp(built, 0, kCmsColorCount));
        }
    }
    if (!boardOnly) {
        records.push_back(MakeRecord(CMD_SET, FormatInt("BCLM%04d", settings_.BCLM)));
        records.push_back(MakeRecord(CMD_SET, FormatInt("BCLB%04d", settings_.BCLB)));
    }
    return RunRecords(&records, monitors, kIdsSendingAll);
}

void COperationDlg::OnReceiveAll() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    if (!ChooseOneMonitor(&monitors))
        return;
    // Power and input are read first because ReceiveValues gives up without them, and because that
    // read resets the settings record and would wipe values received before it.
    ReceivePowerInput(&monitors);
    SyncInputCombo(0);
    ReceiveAllValues(&monitors);
}

bool COperationDlg::ChooseOneMonitor(PanelDataArray* monitors) {
    // The settings record holds the values of one monitor, so a longer list is cut down to the
    // chosen one. An empty list passes unasked, and OK without a chosen monitor counts as a cancel
    // that leaves the list as it was.
    if (monitors->size() <= 1)
        return true;
    CSelectMonitorDlg chooser(this);
    chooser.monitors = monitors;
    if (chooser.DoModal() != ui::IDOK || !chooser.chosen)
        return false;
    *monitors = PanelDataArray{chooser.chosen};
    return true;
}

void COperationDlg::ReceiveAllValues(PanelDataArray* monitors, std::vector<int>* unread) {
    ReceiveValues(monitors, false, unread);
}

void COperationDlg::ReceivePendingValues(PanelDataArray* monitors, std::vector<int>* unread) {
    ReceiveValues(monitors, true, unread);
}

void COperationDlg::ReceiveValues(PanelDataArray* monitors, bool pendingOnly, std::vector<int>* unread) {
    if ((!multiMode_ && !powered_) || inputMode_ == 0 || monitors->empty())
        return;
    const CModelCode first(monitors->front()->modelName.CStr(), monitors->front()->optionFlags);
    const bool boardOnly = first.IsPelmarFamily();
    // Each part of the read: its records, the name the operator knows it by and how it is marked read.
    struct ReadPart {
        int labelId;
        std::size_t first;
        std::size_t count;
        std::function<void()> markRead;
    };
    std::vector<ST_MONITOR_COMMAND> records;
    std::vector<ReadPart> parts;
    // Adds count blank records at the end and notes them as a part. The returned pointer is good
    // only until the next call, since resize may move the records; a part therefore keeps an
    // index.
    const auto add = [&](int labelId, std::size_t count, std::function<void()> markRead) {
        parts.push_back({labelId, records.size(), count, std::move(markRead)});
        records.resize(records.size() + count);
        return records.data() + parts.back().first;
    };
    for (const COperationTabCtrl::RECEIVE_PART& part : tabs_->ReceiveParts(boardOnly, pendingOnly)) {
        CBaseOperation* page = part.page;
        const int count = std::max(0, page->BuildReceiveRecords(nullptr));
        ST_MONITOR_COMMAND* out =
            add(part.labelId, static_cast<std::size_t>(count), [page] { page->SetReceived(true); });
        // A page may build fewer records than it announced, so the part and the vector are cut to
        // the real number. With 12 announced and 10 built behind 5 earlier records, the next part
        // starts at 15 instead of 17.
        const int built = std::clamp(page->BuildReceiveRecords(out), 0, count);
        parts.back().count = static_cast<std::size_t>(built);
        records.resize(parts.back().first + parts.back().count);
    }
    if (CmsTakesPart(first)) {
        for (int mode = 0; mode < kCmsModeCount; ++mode) {
            ST_CMS_SETTING* block = CmsBlock(mode);
            // A block that was read before keeps its values when only pending ones are wanted.
            if (pendingOnly && block->received != 0)
                continue;
            ST_MONITOR_COMMAND six[kCmsColorCount]{};
            const int built = std::clamp(BuildCmsReceiveRecords(six, mode, block), 0, kCmsColorCount);
            std::copy(six, six + built,
                      add(kIdsCmsCaption[mode], static_cast<std::size_t>(built), [block] { block->received = 1; }));
        }
    }
    if (!boardOnly) {
        // The backlight pair has no received flag, so it is read at each call, pending or not, and
        // its markRead does nothing.
        ST_MONITOR_COMMAND* backlight = add(kIdsBacklight, 2, [] {});
        backlight[0] = MakeRecord(CMD_GET_NUMBER, "BCLM????");
        backlight[0].value = &settings_.BCLM;
        backlight[0].valueSize = sizeof settings_.BCLM;
        backlight[1] = MakeRecord(CMD_GET_NUMBER, "BCLB????");
        backlight[1].value = &settings_.BCLB;
        backlight[1].valueSize = sizeof settings_.BCLB;
    }
    // Only Pelmar models can arrive here without records, as the others have added the backlight
    // pair.
    if (pendingOnly && records.empty())
        return;
    std::vector<bool> done;
    RunCommandBatch(static_cast<int>(records.size()), records.data(), monitors, kIdsReceivingAll, 0, nullptr, false,
                    &done);
    // A block counts as read only when all of its records succeeded; the others stay to be read again, so that
    // neither a tab nor a saved file takes the record's values for the monitor's. No record reads the SCREEN
    // block here; it counts as read as before.
    for (const ReadPart& part : parts) {
        // The flags in done stand in the order of records: a part with first 5 and count 10 looks
        // at flags 5 to 14. A part without records counts as read too, because all_of is true for
        // an empty range.
        const auto begin = done.begin() + static_cast<std::ptrdiff_t>(part.first);
        if (std::all_of(begin, begin + static_cast<std::ptrdiff_t>(part.count), [](bool d) { return d; }))
            part.markRead();
        else if (unread)
            unread->push_back(part.labelId);
    }
    settings_.screen.received = 1;
    tabs_->RefreshCurrentPage();
}

// ---- Preview ----

void COperationDlg::UpdateLayoutPreview(bool setRect) {
    if (setRect)
        preview_->SetLayoutRect({previewArea_.left(), previewArea_.top(), previewArea_.width(), previewArea_.height()});
    const tagTOLVEX_GROUP_DATA* root = tree_->GetRootGroupData();
    // The grid of the tree's root group serves as the root layout unless the parent widget can
    // give the wall's own, which then replaces it. DrawnWallGrid gets both.
    const WALL_GRID fallback{root->columns, root->rows, root->portrait != 0};
    WALL_GRID rootLayout = fallback;
    if (auto* mainWindow = dynamic_cast<VideoWallLayoutSource*>(parentWidget())) {
        int wallPortrait = 0;
        mainWindow->GetRootVideoWallLayout(&rootLayout.columns, &rootLayout.rows, &wallPortrait);
        rootLayout.portrait = wallPortrait != 0;
    }
    const WALL_GRID grid = DrawnWallGrid(*tree_, fallback, rootLayout);
    // The fill also tells whether there is a wall to show. Without one the preview is hidden and
    // the tree grows from 150 to 305 pixels in height to take its place.
    const bool shown =
        FillPreviewWithCurrentWall(*preview_, *tree_, grid, kEnlargeOwnerOperation, EnlargeColouring::Executed);
    preview_->setVisible(shown);
    tree_->resize(shown ? kTreeSizeWithPreview : kTreeSizeAlone);
    preview_->SetCurrentCell(currentCell_);
}

void COperationDlg::SelectLayoutCell(int cell, bool selectInTree, bool force) {
    // The tree goes first: its selection change may reach OnSelChanged, which sets currentCell_
    // itself, and the comparison below then finds nothing left to do. force sets the cell again
    // even when it has not changed.
    if (selectInTree)
        SelectCellMonitorInTree(*preview_, *tree_, cell);
    if (cell != currentCell_ || force) {
        currentCell_ = cell;
        preview_->SetCurrentCell(cell);
    }
}
