/*
 * Builds a page of eight value rows from one table and moves their numbers between the controls,
 * the screen block of the settings record and the selected monitors. OnInitDialog ties each row to
 * its field; SetInputMode then fits the ranges to model and input, shows the stored numbers and
 * decides which groups can be used. Send and Receive call their record builder twice, with null to
 * learn the count and then to fill a vector of that size, before RunCommandBatch runs the result.
 * AUTO and RESET send one command, load defaults and, in single mode, read the monitor back.
 */
#include "Stellwarden/operation/tabs/CScreenOperation.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/PictureRows.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSlider>
#include <vector>

namespace {

using Id = CScreenOperation;

// Indexes kRows as well as the field list in OnInitDialog and the value list in SetInputMode, so a
// new row needs the same position in all of them. kRowCount must stay last because it sizes the
// arrays.
enum RowIndex : int { kClock, kPhase, kHPos, kVPos, kHSize, kVSize, kHRes, kVRes, kRowCount };
// The plain labels of CLOCK, PHASE and the resolutions show in both modes; their check boxes are the groups'.
constexpr PictureValueRow kRows[kRowCount] = {
    {"CLOCK :", 1191, Id::kClockPhaseCheckId, 1055, 1058, 1059, "CLCK%04d"},
    {"PHASE :", 1201, Id::kClockPhaseCheckId, 1195, 1196, 1197, "PHSE%04d"},
    {"H-POS :", 1202, Id::kHPosCheckId, 1198, 1199, 1200, "HPOS%04d"},
    {"V-POS :", 1203, Id::kVPosCheckId, 1066, 1067, 1176, "VPOS%04d"},
    {"H-SIZE :", 1207, Id::kHSizeCheckId, 1215, 1216, 1217, "HSIZ%04d"},
    {"V-SIZE :", 1218, Id::kVSizeCheckId, 1068, 1069, 1177, "VSIZ%04d"},
    {"H-RESOLUTION :", 1192, Id::kResolutionCheckId, 1056, 1060, 1061, "HRES%04d"},
    {"V-RESOLUTION :", 1211, Id::kResolutionCheckId, 1212, 1213, 1214, "VRES%04d"},
};
// Used for the sliders' single step and for the bound value items, so that both ways of changing a
// resolution move by the same amount.
constexpr int kResolutionStep = 2;

enum GroupId : int { kClockPhaseGroup = 1395, kPositionGroup = 1451, kSizeGroup = 1452, kResolutionGroup = 1380 };

constexpr int kIdsAutoAdjusting = 217;
constexpr int kIdsSendingScreen = 219;

// The four row labels here trade places with the check boxes of the same rows in kMultiModeOnly,
// so the two lists have to be changed together.
constexpr int kSingleModeLabels[] = {1202, 1203, 1207, 1218, Id::kSingleNoteId};
constexpr int kMultiModeOnly[] = {Id::kClockPhaseCheckId, Id::kHPosCheckId,       Id::kVPosCheckId, Id::kHSizeCheckId,
                                  Id::kVSizeCheckId,      Id::kResolutionCheckId, Id::kMultiNoteId, Id::kSendId};
// The check boxes of kMultiModeOnly without the note and the Send button, which have no tick to
// clear.
constexpr int kItemChecks[] = {Id::kClockPhaseCheckId, Id::kHPosCheckId,  Id::kVPosCheckId,
                               Id::kHSizeCheckId,      Id::kVSizeCheckId, Id::kResolutionCheckId};

// Lays the groups out from top to bottom with y as a running offset: the frames start at 4, 54, 94
// and 134, the notes at 186.
std::vector<ControlTemplate> BuildControls() {
    std::vector<ControlTemplate> c;
    const int x = 8;
    int y = 4;
    c.push_back({ControlKind::GroupBox, kClockPhaseGroup, "Clock / Phase", 2, y, 200, 46});
    c.push_back({ControlKind::CheckBox, Id::kClockPhaseCheckId, "Clock / Phase", x, y + 8, 80, 10});
    // Both rows carry the id of the group's check box, which the line before has already made; the
    // false marks them as rows without a box of their own.
    AddValueRowControls(&c, kRows[kClock], x, y + 20, false);
    AddValueRowControls(&c, kRows[kPhase], x, y + 33, false);
    y += 50;
    c.push_back({ControlKind::GroupBox, kPositionGroup, "Position", 2, y, 200, 36});
    AddValueRowControls(&c, kRows[kHPos], x, y + 9);
    AddValueRowControls(&c, kRows[kVPos], x, y + 22);
    y += 40;
    c.push_back({ControlKind::GroupBox, kSizeGroup, "Size", 2, y, 200, 36});
    AddValueRowControls(&c, kRows[kHSize], x, y + 9);
    AddValueRowControls(&c, kRows[kVSize], x, y + 22);
    y += 40;
    c.push_back({ControlKind::GroupBox, kResolutionGroup, "Resolution", 2, y, 200, 46});
    c.push_back({ControlKind::CheckBox, Id::kResolutionCheckId, "Resolution", x, y + 8, 80, 10});
    AddValueRowControls(&c, kRows[kHRes], x, y + 20, false);
    AddValueRowControls(&c, kRows[kVRes], x, y + 33, false);
    y += 52;
    c.push_back({ControlKind::PushButton, Id::kAutoId, "AUTO", 210, 12, 50, 16});
    c.push_back({ControlKind::PushButton, Id::kResetId, "RESET", 210, 32, 50, 16});
    // Both notes start at the same position, which works because SetMultiMode shows one and hides
    // the other.
    c.push_back({ControlKind::Label, Id::kMultiNoteId,
                 "* SCREEN settings are not target of [Send all value], [Receive all value], [Save file] and [Load "
                 "file].",
                 4, y, 364, 20});
    c.push_back({ControlKind::Label, Id::kSingleNoteId,
                 "* SCREEN settings are not target of [Receive all value], [Save file] and [Load file].\n* SCREEN "
                 "settings are not received from monitor automatically.\n   Please press [Receive] button, if you "
                 "need them.",
                 4, y, 364, 30});
    c.push_back({ControlKind::PushButton, Id::kSendId, "Send", 250, 296, 56, 16});
    c.push_back({ControlKind::PushButton, Id::kReceiveId, "Receive", 310, 296, 56, 16});
    return c;
}

// The list is built on first use and, being static, lives until the program ends, so a template
// can refer to it at any time.
const std::vector<ControlTemplate>& Controls() {
    static const std::vector<ControlTemplate> controls = BuildControls();
    return controls;
}

} // namespace

CScreenOperation::CScreenOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingScreen, kReceiveId) {
    BuildDialogControls(this, DialogTemplate{"", 372, 322, Controls()});
    // In a Qt dialog an auto-default button can be pressed by Enter typed in another field.
    // Without this loop, Enter in a value edit could start AUTO or RESET.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

// Without a settings record both block pointers are null: the controls are still made and given
// ranges, but no row is bound, and the methods that use the blocks test the pointers first.
bool CScreenOperation::OnInitDialog() {
    screen_ = Settings() ? &Settings()->screen : nullptr;
    SetReceivedFlag(screen_ ? &screen_->received : nullptr);
    picture_ = Settings() ? &Settings()->picture : nullptr;
    for (const PictureValueRow& row : kRows)
        CreateUpDown(row.spinId, row.editId);
    // H-POS and V-POS are missing here because their ranges depend on the input. SetInputMode sets
    // them and also replaces the CLOCK range.
    SetValueRowRange(this, kRows[kClock], 0, 1200, kNoTick);
    SetValueRowRange(this, kRows[kPhase], 0, 63, 31);
    SetValueRowRange(this, kRows[kHSize], 0, 100, 50);
    SetValueRowRange(this, kRows[kVSize], 0, 100, 50);
    SetValueRowRange(this, kRows[kHRes], 300, 1920, kNoTick);
    SetValueRowRange(this, kRows[kVRes], 200, 1200, kNoTick);
    for (int row : {kHRes, kVRes})
        Slider(kRows[row].sliderId)->setSingleStep(kResolutionStep);
    if (screen_) {
        // Listed in RowIndex order. The bound items receive these addresses, so the settings
        // record has to stay in place as long as the page is in use.
        int* const fields[kRowCount] = {&screen_->CLCK, &screen_->PHSE, &screen_->HPOS, &screen_->VPOS,
                                        &screen_->HSIZ, &screen_->VSIZ, &screen_->HRES, &screen_->VRES};
        for (int row = 0; row < kRowCount; ++row) {
            const bool resolution = row == kHRes || row == kVRes;
            BindValueItem({kIdsSendingScreen, kRows[row].checkId, kRows[row].editId, kRows[row].spinId,
                           kRows[row].sliderId, kRows[row].format, fields[row], resolution,
                           resolution ? kResolutionStep : 1});
        }
    }
    OnCommand(this, kAutoId, [this] { OnAdjust("ASNC0001", kIdsAutoAdjusting); });
    OnCommand(this, kResetId, [this] { OnAdjust("ARST0001", kIdsResetting); });
    // Refresh runs whatever came of the read, because a batch that stopped part way may already
    // have stored some of the values.
    OnCommand(this, kReceiveId, [this] {
        ReceiveScreenValues();
        Refresh();
    });
    OnCommand(this, kSendId, [this] { OnSend(); });
    Refresh();
    return true;
}

// An input has to pass both tests: an analogue input without a PC input name, or a PC input that
// is not analogue, gives false.
bool CScreenOperation::AnaloguePc() const {
    return GetPcInputName(InputMode()) != nullptr && IsAnalogInput(InputMode());
}

bool CScreenOperation::PatternShown() const {
    return picture_ && picture_->PTDF != 0;
}

// ---- The page contract ----

void CScreenOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    for (int id : kMultiModeOnly)
        ui::FindControlWidget(this, id)->setVisible(multi);
    for (int id : kSingleModeLabels)
        ui::FindControlWidget(this, id)->setVisible(!multi);
    // Ticks are cleared on entering multi mode so that an item ticked earlier cannot go out with
    // the next Send unnoticed.
    if (multi)
        for (int id : kItemChecks)
            Untick(this, id);
}

void CScreenOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // With input 0, no settings record or no model there is nothing to fit the rows to, so they
    // keep their ranges, numbers and enabled state.
    if (inputMode == 0 || !screen_ || !Model())
        return;
    const bool family5 = Model()->IsFamily5OrLater();
    const bool analogue = AnaloguePc();
    // The last argument is a tick near the middle: 600 of 1200 from family 5 on, 127 of 255 before
    // it.
    SetValueRowRange(this, kRows[kClock], 0, family5 ? 1200 : 255, family5 ? 600 : 127);
    if (!analogue) {
        SetValueRowRange(this, kRows[kHPos], 0, 100, 50);
        SetValueRowRange(this, kRows[kVPos], 0, 100, 50);
    } else {
        // An analogue PC input gets wider limits that depend on the family: H-POS ends at 800 or
        // 500, V-POS at 200 or 100.
        SetValueRowRange(this, kRows[kHPos], 0, family5 ? 800 : 500, kNoTick);
        SetValueRowRange(this, kRows[kVPos], 0, family5 ? 200 : 100, kNoTick);
    }
    // The numbers go in after the ranges, since a QSlider clamps to its current range: an H-POS of
    // 700 shown while the slider still ended at 100 would come out as 100.
    const int values[kRowCount] = {screen_->CLCK, screen_->PHSE, screen_->HPOS, screen_->VPOS,
                                   screen_->HSIZ, screen_->VSIZ, screen_->HRES, screen_->VRES};
    for (int row = 0; row < kRowCount; ++row)
        SetValueControls(kRows[row].editId, kRows[row].spinId, kRows[row].sliderId, values[row]);
    // AUTO needs an analogue PC input, while RESET is offered on every input; a shown pattern
    // blocks both.
    EnableControls(this, {kAutoId}, analogue && !PatternShown());
    EnableControls(this, {kResetId}, !PatternShown());
    EnableClockPhase(analogue);
    EnablePosition(true);
    // HSIZ stands for both size rows and, below, HRES for both resolution rows: the V commands are
    // not tested separately.
    EnableSize(ModelSupports(Model(), "HSIZ"));
    EnableResolution(analogue && ModelSupports(Model(), "HRES"));
}

// ---- Groups ----

void CScreenOperation::EnableGroup(std::initializer_list<int> rows, std::initializer_list<int> others, bool enable) {
    // The four groups all pass through here, so the pattern lock holds whatever the caller asks
    // for: EnablePosition(true) with PTDF at 1 still disables the group.
    enable = enable && !PatternShown();
    for (int id : others)
        EnableControls(this, {id}, enable);
    for (int row : rows) {
        const PictureValueRow& r = kRows[row];
        // Rows of one group may share a check box, as CLOCK and PHASE do; it is then set twice to
        // the same state.
        EnableControls(this, {r.labelId, r.checkId, r.sliderId, r.editId, r.spinId}, enable);
    }
}

void CScreenOperation::EnableClockPhase(bool enable) {
    EnableGroup({kClock, kPhase}, {kClockPhaseGroup}, enable);
}

void CScreenOperation::EnablePosition(bool enable) {
    EnableGroup({kHPos, kVPos}, {kPositionGroup}, enable);
}

void CScreenOperation::EnableSize(bool enable) {
    EnableGroup({kHSize, kVSize}, {kSizeGroup}, enable);
}

void CScreenOperation::EnableResolution(bool enable) {
    EnableGroup({kHRes, kVRes}, {kResolutionGroup}, enable);
}

// ---- Records ----

int CScreenOperation::BuildScreenSendRecords(ST_MONITOR_COMMAND* out) {
    if (!screen_)
        return 0;
    // The ticks must not change between the counting call and the filling call, or the records
    // would no longer fit the vector sized from the first count.
    CommandRecordList list(out);
    const ST_SCREEN_SETTING& s = *screen_;
    // One tick stands for two records here and for the resolution: with Clock / Phase and H-POS
    // ticked the list is CLCK, PHSE, HPOS, three records.
    if (IsTicked(this, kClockPhaseCheckId)) {
        list.Set("CLCK%04d", s.CLCK);
        list.Set("PHSE%04d", s.PHSE);
    }
    const std::pair<int, std::pair<const char*, int>> singles[] = {{kHPosCheckId, {"HPOS%04d", s.HPOS}},
                                                                   {kVPosCheckId, {"VPOS%04d", s.VPOS}},
                                                                   {kHSizeCheckId, {"HSIZ%04d", s.HSIZ}},
                                                                   {kVSizeCheckId, {"VSIZ%04d", s.VSIZ}}};
    for (const auto& [checkId, item] : singles)
        if (IsTicked(this, checkId))
            list.Set(item.first, item.second);
    if (IsTicked(this, kResolutionCheckId)) {
        list.Set("HRES%04d", s.HRES);
        list.Set("VRES%04d", s.VRES);
    }
    return list.Count();
}

int CScreenOperation::BuildScreenReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!screen_ || !picture_)
        return 0;
    CommandRecordList list(out);
    ST_SCREEN_SETTING& s = *screen_;
    // An analogue PC input is asked for all eight values; any other input only for position,
    // through the callback, and size. CLOCK, PHASE and the resolutions then keep their stored
    // numbers.
    if (AnaloguePc()) {
        list.Query("CLCK", &s.CLCK);
        list.Query("PHSE", &s.PHSE);
        list.Query("HPOS", &s.HPOS);
        list.Query("VPOS", &s.VPOS);
        list.Query("HSIZ", &s.HSIZ);
        list.Query("VSIZ", &s.VSIZ);
        list.Query("HRES", &s.HRES);
        list.Query("VRES", &s.VRES);
    } else if (ST_MONITOR_COMMAND* position = list.Add(CMD_CALLBACK, "HPOS????", &s)) {
        // Position goes through a callback because the monitor's own model decides whether it is
        // asked at all. The result of Add is tested since a counting pass has no record to
        // complete.
        position->callback = ReceiveScreenPositionCallback;
    }
    if (!AnaloguePc()) {
        list.Query("HSIZ", &s.HSIZ);
        list.Query("VSIZ", &s.VSIZ);
    }
    // Read on either path, because the groups are enabled or locked by what this field holds.
    list.Query("PTDF", &picture_->PTDF);
    return list.Count();
}

// ---- The buttons ----

void CScreenOperation::OnSend() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    // A count of zero means that no box is ticked, and the operator gets a warning instead of an
    // empty batch.
    const int count = BuildScreenSendRecords(nullptr);
    if (count == 0) {
        ui::MessageRequest request;
        request.textId = kIdsCheckItemToSend;
        request.type = ui::MB_OK | ui::MB_ICONWARNING;
        request.owner = this;
        ui::Prompt(request);
        return;
    }
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
    BuildScreenSendRecords(records.data());
    RunCommandBatch(count, records.data(), &monitors, kIdsSendingScreen, 0, nullptr, false);
}

void CScreenOperation::ReceiveScreenValues() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    // Several monitors would overwrite one another in the single screen block, so the list is cut
    // down to the chosen one. Cancelling leaves the block as it was.
    if (monitors.size() > 1) {
        CSelectMonitorDlg chooser(this);
        chooser.monitors = &monitors;
        if (chooser.DoModal() != ui::IDOK || !chooser.chosen)
            return;
        monitors = PanelDataArray{chooser.chosen};
    }
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(BuildScreenReceiveRecords(nullptr)));
    BuildScreenReceiveRecords(records.data());
    // A read that failed leaves the page to be read again before its values are relied on.
    if (RunCommandBatch(static_cast<int>(records.size()), records.data(), &monitors, kIdsReceivingScreen, 0, nullptr,
                        false))
        SetReceived(true);
}

// The leading :: picks the free function; the bare name would find this member, which takes no
// arguments.
void CScreenOperation::LoadScreenDefaults() {
    if (screen_ && Model())
        ::LoadScreenDefaults(DefaultsModelOf(*Model(), InputMode()), screen_);
}

void CScreenOperation::OnAdjust(const char* command, int captionId) {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    const std::vector<std::string> commands{command};
    RunCommandStrings(&commands, &monitors, captionId, 0, nullptr, false);
    // The defaults stand in for the adjusted values. In single mode the read that follows replaces
    // them with the monitor's own numbers; in multi mode they are what the page shows.
    LoadScreenDefaults();
    if (!IsMultiMode())
        ReceiveScreenValues();
    Refresh();
}

// ---- Record callback (batch worker thread) ----

int ReceiveScreenPositionCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                  void* value) {
    // Runs on the worker thread, so it touches the screen block only and no widgets. An older
    // family returns 0, which counts as success, and the stored positions stay.
    if (!CModelCode(modelName, optionFlags).IsFamily5OrLater())
        return 0;
    auto* screen = static_cast<ST_SCREEN_SETTING*>(value);
    // V-POS is asked only after H-POS has succeeded, so a failure at V-POS can leave a new H-POS
    // beside an old V-POS.
    if (const int result = QueryNumberInto(commandText, handle, "HPOS", &screen->HPOS); result != 0)
        return result;
    return QueryNumberInto(commandText, handle, "VPOS", &screen->VPOS);
}
