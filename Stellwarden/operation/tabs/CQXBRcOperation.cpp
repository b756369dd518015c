/*
 * Builds a remote-control style page over one ST_QXB_SETTING record and turns its buttons, sliders
 * and edits into four-letter commands with a four-character value. Latched rows and value items
 * read and write the record's fields through pointers, and the display is redrawn from those
 * fields after a change, so the record decides what is shown. AV mode governs surround, and a
 * volume change clears the stored mute. Position, clock and phase join a transfer only while
 * withGeometry_ is set, which the Send and Receive buttons do around their calls. The record has
 * to be attached before the page is initialised, because the value items are bound to its fields
 * then.
 */
#include "Stellwarden/operation/tabs/CQXBRcOperation.h"
#include "Stellwarden/operation/tabs/PageRecords.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/operation/tabs/LatchedRows.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QSlider>
#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Id = CQXBRcOperation;
using Row = CQXBRcOperation::Row;

// ---- The template ----

constexpr int kCaptionX = 8;
constexpr int kCaptionCx = 56;
constexpr int kButtonX = 66;
constexpr int kButtonCx = 59;

// Gives the left edge of a button column, with a gap of 2 between buttons: column 1 starts at 66 +
// 61 = 127, and column 4 at 310, so it ends at 369, inside the template's width of 372.
constexpr int Column(int column) {
    return kButtonX + column * (kButtonCx + 2);
}

// The value buttons are made as plain buttons here and turned into latched ones when the page is built.
// clang-format off
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Id::kWideLabelId, "WIDE :", kCaptionX, 10, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kWideCheckId, "WIDE :", kCaptionX, 10, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kWideSideBarId, "Side Bar [AV]", Column(0), 8, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideSStretchId, "S.Stretch [AV]", Column(1), 8, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideZoomAvId, "Zoom [AV]", Column(2), 8, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideStretchAvId, "Stretch [AV]", Column(3), 8, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideFullScreenId, "Full Screen [AV]", Column(4), 8, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideNormalPcId, "Normal [PC]", Column(0), 24, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideZoomPcId, "Zoom [PC]", Column(1), 24, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideStretchPcId, "Stretch [PC]", Column(2), 24, kButtonCx, 14},
    {ControlKind::PushButton, Id::kWideDotByDotId, "Dot by Dot [PC/AV]", Column(3), 24, 2 * kButtonCx + 2, 14},

    {ControlKind::Label, Id::kAvModeLabelId, "AV MODE :", kCaptionX, 44, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kAvModeCheckId, "AV MODE :", kCaptionX, 44, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kAvStandardId, "STANDARD", Column(0), 42, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvMovieId, "MOVIE", Column(1), 42, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvGameId, "GAME", Column(2), 42, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvUserId, "USER", Column(3), 42, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvDynamicFixedId, "DYNAMIC (Fixed)", Column(0), 58, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvDynamicId, "DYNAMIC", Column(1), 58, kButtonCx, 14},
    {ControlKind::PushButton, Id::kAvPcId, "PC", Column(2), 58, kButtonCx, 14},

    {ControlKind::Label, Id::kVolumeLabelId, "VOLUME :", kCaptionX, 78, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kVolumeCheckId, "VOLUME :", kCaptionX, 78, kCaptionCx, 10},
    {ControlKind::Slider, Id::kVolumeSliderId, "", Column(0), 76, 170, 16},
    {ControlKind::Edit, Id::kVolumeEditId, "", Column(3), 77, 30, 12},

    {ControlKind::Label, Id::kMuteLabelId, "MUTE :", kCaptionX, 96, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kMuteCheckId, "MUTE :", kCaptionX, 96, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kMuteOnId, "ON", Column(0), 94, kButtonCx, 14},
    {ControlKind::PushButton, Id::kMuteOffId, "OFF", Column(1), 94, kButtonCx, 14},

    {ControlKind::Label, Id::kSurroundLabelId, "SURROUND :", kCaptionX, 114, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kSurroundCheckId, "SURROUND :", kCaptionX, 114, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kSurroundOnId, "ON", Column(0), 112, kButtonCx, 14},
    {ControlKind::PushButton, Id::kSurroundOffId, "OFF", Column(1), 112, kButtonCx, 14},

    {ControlKind::Label, Id::kSleepLabelId, "SLEEP TIMER (Set Only) :", kCaptionX, 128, kCaptionCx, 18},
    {ControlKind::PushButton, Id::kSleep120Id, "120 MIN", Column(0), 130, kButtonCx, 14},
    {ControlKind::PushButton, Id::kSleep90Id, "90 MIN", Column(1), 130, kButtonCx, 14},
    {ControlKind::PushButton, Id::kSleep60Id, "60 MIN", Column(2), 130, kButtonCx, 14},
    {ControlKind::PushButton, Id::kSleep30Id, "30 MIN", Column(3), 130, kButtonCx, 14},
    {ControlKind::PushButton, Id::kSleepOffId, "OFF", Column(4), 130, kButtonCx, 14},

    {ControlKind::GroupBox, Id::kPositionGroupId, "Position", 4, 150, 120, 44},
    {ControlKind::Label, Id::kHPosLabelId, "H-POSITION :", kCaptionX, 162, 70, 10},
    {ControlKind::CheckBox, Id::kHPosCheckId, "H-POSITION :", kCaptionX, 162, 70, 10},
    {ControlKind::Edit, Id::kHPosEditId, "", 84, 161, 34, 12},
    {ControlKind::Label, Id::kVPosLabelId, "V-POSITION :", kCaptionX, 178, 70, 10},
    {ControlKind::CheckBox, Id::kVPosCheckId, "V-POSITION :", kCaptionX, 178, 70, 10},
    {ControlKind::Edit, Id::kVPosEditId, "", 84, 177, 34, 12},

    {ControlKind::GroupBox, Id::kClockPhaseGroupId, "Clock / Phase", 130, 150, 238, 56},
    {ControlKind::CheckBox, Id::kClockPhaseCheckId, "Clock / Phase", 134, 160, 70, 10},
    {ControlKind::Label, Id::kClockLabelId, "CLOCK :", 134, 174, 40, 10},
    {ControlKind::Slider, Id::kClockSliderId, "", 176, 172, 140, 16},
    {ControlKind::Edit, Id::kClockEditId, "", 320, 173, 30, 12},
    {ControlKind::Label, Id::kPhaseLabelId, "PHASE :", 134, 190, 40, 10},
    {ControlKind::Slider, Id::kPhaseSliderId, "", 176, 188, 140, 16},
    {ControlKind::Edit, Id::kPhaseEditId, "", 320, 189, 30, 12},

    {ControlKind::Label, Id::kNoteId,
     "* Position and Clock/Phase are not target of \"Save file\" and \"Load file\".\n"
     "* Position and Clock/Phase are not received from monitor automatically.\n"
     "   Please press \"Receive\" button, if you need them.", 8, 212, 360, 30},
    {ControlKind::Label, kNoControlId,
     "* It depends on the input signal whether Position and Clock/Phase can be received.", 8, 244, 360, 10},

    {ControlKind::PushButton, Id::kSendId, "Send", 236, 298, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 298, 60, 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// ---- The latched rows ----

// In the order of CQXBRcOperation::Row.
constexpr LatchedRow kRows[Id::kRowCount] = {
    {Id::kWideCheckId,
     Id::kWideLabelId,
     {{{Id::kWideSideBarId, 1},
       {Id::kWideSStretchId, 2},
       {Id::kWideZoomAvId, 3},
       {Id::kWideStretchAvId, 4},
       {Id::kWideNormalPcId, 5},
       {Id::kWideZoomPcId, 6},
       {Id::kWideStretchPcId, 7},
       {Id::kWideDotByDotId, 8},
       {Id::kWideFullScreenId, 9}}},
     9,
     7,
     "WIDE"},
    {Id::kAvModeCheckId,
     Id::kAvModeLabelId,
     {{{Id::kAvStandardId, 1},
       {Id::kAvMovieId, 2},
       {Id::kAvGameId, 3},
       {Id::kAvUserId, 4},
       {Id::kAvDynamicFixedId, 5},
       {Id::kAvDynamicId, 6},
       {Id::kAvPcId, 7}}},
     7,
     7,
     "AVMD"},
    {Id::kMuteCheckId, Id::kMuteLabelId, {{{Id::kMuteOnId, 1}, {Id::kMuteOffId, 2}}}, 2, 2, "MUTE"},
    {Id::kSurroundCheckId, Id::kSurroundLabelId, {{{Id::kSurroundOnId, 1}, {Id::kSurroundOffId, 2}}}, 2, 2, "ACSU"},
};

// The value counts half hours, so 90 MIN is 3 and 0 switches the timer off. These buttons are not
// a latched row: no field holds the choice and none stays pushed.
constexpr RowButton kSleepButtons[] = {
    {Id::kSleep120Id, 4}, {Id::kSleep90Id, 3}, {Id::kSleep60Id, 2}, {Id::kSleep30Id, 1}, {Id::kSleepOffId, 0},
};

// Check boxes shown in multi mode, and the labels and note shown in single mode.
constexpr int kMultiChecks[] = {Id::kWideCheckId,     Id::kAvModeCheckId,     Id::kVolumeCheckId, Id::kMuteCheckId,
                                Id::kSurroundCheckId, Id::kClockPhaseCheckId, Id::kHPosCheckId,   Id::kVPosCheckId};
// Clock / Phase has no label here, because its group box carries the same caption in single mode.
constexpr int kSingleLabels[] = {Id::kWideLabelId,     Id::kAvModeLabelId, Id::kMuteLabelId, Id::kVolumeLabelId,
                                 Id::kSurroundLabelId, Id::kHPosLabelId,   Id::kVPosLabelId, Id::kNoteId};

// Calls its handler when a watched widget loses the focus.
class FocusOutFilter : public QObject {
public:
    // The parent owns the filter, so it lives as long as the page whose edits it watches.
    FocusOutFilter(std::function<void()> handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

protected:
    // The handler runs before the edit handles the event itself. The base result is false, so the
    // focus change still reaches the edit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

// A control that does not exist counts as unticked, so its item is left out of the send.
bool IsChecked(const QDialog* page, int id) {
    auto* check = ui::FindControl<QAbstractButton>(page, id);
    return check && check->isChecked();
}

} // namespace

// The controls must be built first, since MakeLatchedRows works on buttons that have to exist
// under the ids in kRows.
CQXBRcOperation::CQXBRcOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingSettings, kReceiveId) {
    BuildDialogControls(this, kTemplate);
    MakeLatchedRows(this, kRows);
}

bool CQXBRcOperation::OnInitDialog() {
    // One slider with its edit, spin and command. Clock and phase share a check box, so a single
    // tick covers both.
    struct Trio {
        int checkId, editId, spinId, sliderId;
        const char* format;
        int* value;
        int maximum;
    };
    ST_QXB_SETTING* board = boardSettings_;
    // The field addresses are taken once, when the page is initialised. Without a record they are
    // null, and the loop then sets the ranges but binds nothing.
    const Trio trios[] = {
        {kClockPhaseCheckId, kClockEditId, kClockSpinId, kClockSliderId, "CLCK%04d", board ? &board->CLCK : nullptr,
         kClockMax},
        {kClockPhaseCheckId, kPhaseEditId, kPhaseSpinId, kPhaseSliderId, "PHSE%04d", board ? &board->PHSE : nullptr,
         kPhaseMax},
        {kVolumeCheckId, kVolumeEditId, kVolumeSpinId, kVolumeSliderId, "VOLM%04d", board ? &board->VOLM : nullptr,
         kVolumeMax},
    };
    for (const Trio& trio : trios) {
        // The spin and the slider get the same range, so neither can reach a value that the other
        // cannot show.
        CreateUpDown(trio.spinId, trio.editId)->SetRange(0, trio.maximum);
        Slider(trio.sliderId)->setRange(0, trio.maximum);
        if (trio.value)
            BindValueItem({kSendCaptionId, trio.checkId, trio.editId, trio.spinId, trio.sliderId, trio.format,
                           trio.value, false, 1});
    }
    // AV mode has its own handler because a change there also affects surround; the other rows
    // share the general one.
    ConnectLatchedRows(this, kRows, [this](int row, RowButton button) {
        if (row == kAvModeRow)
            OnAvModeButton(button.value);
        else
            OnRowButton(static_cast<Row>(row), button.value);
    });
    for (const RowButton& button : kSleepButtons)
        OnCommand(this, button.id, [this, button] { OnSleepTimer(button.value); });
    // Leaving a position edit shows the stored value again.
    auto* focusOut = new FocusOutFilter([this] { ShowPositions(); }, this);
    // The typed text is dropped on leaving the edit: a position is sent from here only by Enter,
    // which OnOK handles.
    for (int editId : {kHPosEditId, kVPosEditId})
        Edit(editId)->installEventFilter(focusOut);
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });
    Refresh();
    return true;
}

// Maps a row to the field that holds its value. Null means no record or an unknown row, so callers
// that use the field directly have to test for it.
int* CQXBRcOperation::RowField(Row row) const {
    if (!boardSettings_)
        return nullptr;
    switch (row) {
    case kWideRow:
        return &boardSettings_->WIDE;
    case kAvModeRow:
        return &boardSettings_->AVMD;
    case kMuteRow:
        return &boardSettings_->MUTE;
    case kSurroundRow:
        return &boardSettings_->ACSU;
    default:
        return nullptr;
    }
}

// kRows is indexed by the Row value, so the table and the enumeration must keep the same order;
// otherwise a row would show another row's field.
void CQXBRcOperation::ShowRow(Row row) {
    ShowLatchedRow(this, kRows[row], RowField(row));
}

// Surround can be chosen in every AV mode but the fixed dynamic one. Without a record the row is
// disabled too.
void CQXBRcOperation::ApplySurroundRow() {
    const bool enabled = boardSettings_ && boardSettings_->AVMD != kAvModeDynamicFixed;
    auto* check = ui::FindControl<QAbstractButton>(this, kSurroundCheckId);
    // The tick is removed along with the enabling, so that a disabled item does not stay marked
    // for sending when the AV mode changes back.
    if (!enabled)
        check->setChecked(false);
    for (int id : {kSurroundCheckId, kSurroundLabelId, kSurroundOnId, kSurroundOffId})
        ui::FindControlWidget(this, id)->setEnabled(enabled);
    ShowRow(kSurroundRow);
}

// Overwrites whatever is in both edits with the stored numbers, which is how refused or abandoned
// typing disappears.
void CQXBRcOperation::ShowPositions() {
    if (!boardSettings_)
        return;
    Edit(kHPosEditId)->setText(QString::number(boardSettings_->HPOS));
    Edit(kVPosEditId)->setText(QString::number(boardSettings_->VPOS));
}

// ---- The page contract ----

void CQXBRcOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    // The ticks are cleared in both directions, so a choice made for one group of monitors is not
    // carried into the next use of multi mode.
    for (int id : kMultiChecks) {
        auto* check = ui::FindControl<QAbstractButton>(this, id);
        check->setChecked(false);
        check->setVisible(multi);
    }
    for (int id : kSingleLabels)
        ui::FindControlWidget(this, id)->setVisible(!multi);
    ui::FindControlWidget(this, kSendId)->setVisible(multi);
}

void CQXBRcOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // Input position 0 goes no further than the base class, and the controls keep what they showed
    // before.
    if (inputMode == 0 || !boardSettings_)
        return;
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(static_cast<Row>(row));
    SetValueControls(kVolumeEditId, kVolumeSpinId, kVolumeSliderId, boardSettings_->VOLM);
    SetValueControls(kClockEditId, kClockSpinId, kClockSliderId, boardSettings_->CLCK);
    SetValueControls(kPhaseEditId, kPhaseSpinId, kPhaseSliderId, boardSettings_->PHSE);
    ShowPositions();
    // Comes after the rows are shown, since it sets the enabling of the surround row from the
    // stored AV mode.
    ApplySurroundRow();
}

// Writes the commands to out and returns their number, 0 without a record. The caller provides an
// array with room for nine: five settings, two positions, clock and phase.
int CQXBRcOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    RecordList records(out);
    if (!boardSettings_)
        return 0;
    ST_QXB_SETTING& board = *boardSettings_;
    // With allItems the five settings go out whatever is ticked; otherwise the tick decides. The
    // geometry items below do not use this test.
    const auto take = [&](int checkId) { return allItems || IsChecked(this, checkId); };
    if (take(kWideCheckId))
        records.Add(CMD_SET, FormatInt("WIDE%04d", board.WIDE));
    if (take(kAvModeCheckId))
        records.Add(CMD_SET, FormatInt("AVMD%04d", board.AVMD));
    if (take(kVolumeCheckId))
        records.Add(CMD_SET, FormatInt("VOLM%04d", board.VOLM));
    if (take(kMuteCheckId))
        records.Add(CMD_SET, FormatInt("MUTE%04d", board.MUTE));
    // Surround is left out in the fixed dynamic mode even when all items are asked for, matching
    // the disabled row on the page.
    if (take(kSurroundCheckId) && board.AVMD != kAvModeDynamicFixed)
        records.Add(CMD_SET, FormatInt("ACSU%04d", board.ACSU));
    // Position, clock and phase need their own tick as well as the flag, and allItems does not
    // replace it. This keeps them out of saved files, as the note on the page says.
    if (withGeometry_) {
        if (IsChecked(this, kHPosCheckId))
            records.Add(CMD_SET, FormatInt("HPOS%04d", board.HPOS));
        if (IsChecked(this, kVPosCheckId))
            records.Add(CMD_SET, FormatInt("VPOS%04d", board.VPOS));
        if (IsChecked(this, kClockPhaseCheckId)) {
            records.Add(CMD_SET, FormatInt("CLCK%04d", board.CLCK));
            records.Add(CMD_SET, FormatInt("PHSE%04d", board.PHSE));
        }
    }
    return records.Count();
}

// Each answer is written straight into the record through the pointer given here, so the record
// must outlive the reading. There are five queries, or nine with the geometry.
int CQXBRcOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    RecordList records(out);
    if (!boardSettings_)
        return 0;
    ST_QXB_SETTING& board = *boardSettings_;
    records.Add(CMD_GET_NUMBER, "WIDE????", &board.WIDE);
    records.Add(CMD_GET_NUMBER, "AVMD????", &board.AVMD);
    records.Add(CMD_GET_NUMBER, "VOLM????", &board.VOLM);
    records.Add(CMD_GET_NUMBER, "MUTE????", &board.MUTE);
    records.Add(CMD_GET_NUMBER, "ACSU????", &board.ACSU);
    // Outside the Receive button these four are not asked for, so an automatic reading leaves the
    // stored geometry alone.
    if (withGeometry_) {
        records.Add(CMD_GET_NUMBER, "HPOS????", &board.HPOS);
        records.Add(CMD_GET_NUMBER, "VPOS????", &board.VPOS);
        records.Add(CMD_GET_NUMBER, "CLCK????", &board.CLCK);
        records.Add(CMD_GET_NUMBER, "PHSE????", &board.PHSE);
    }
    return records.Count();
}

void CQXBRcOperation::AttachBoardSetting(CPanelTreeCtrl* tree, ST_QXB_SETTING* settings) {
    // The base class gets no settings record, because this page works on the board record instead;
    // the received flag is therefore taken from that record below.
    CBaseOperation::Attach(tree, nullptr);
    boardSettings_ = settings;
    SetReceivedFlag(settings ? &settings->received : nullptr);
}

void CQXBRcOperation::SetMute(bool on) {
    if (!boardSettings_)
        return;
    // Mute is stored as 1 for on and 2 for off, the values of the two buttons. This changes the
    // record and the display but sends nothing to the monitor.
    boardSettings_->MUTE = on ? 1 : 2;
    ShowRow(kMuteRow);
}

// ---- The controls ----

void CQXBRcOperation::OnRowButton(Row row, int buttonValue) {
    // The command text is joined from the row's name and the number format: Zoom [AV] in the WIDE
    // row has value 3 and gives WIDE0003.
    int* field = RowField(row);
    if (!field)
        return;
    // The button already pushed sends nothing.
    if (!IsRowValuePushed(this, kRows[row], buttonValue))
        OnValueButton(kSendCaptionId, kRows[row].checkId, (std::string(kRows[row].command) + "%04d").c_str(),
                      buttonValue, field);
    // Runs after a skipped send as well, because the click itself may have changed the latch; the
    // row is set back to the stored value.
    ShowRow(row);
}

// Sends the AV mode and reads surround in one batch. The other rows go through OnRowButton, which
// has no read-back.
void CQXBRcOperation::OnAvModeButton(int buttonValue) {
    if (!boardSettings_)
        return;
    if (!IsRowValuePushed(this, kRows[kAvModeRow], buttonValue)) {
        // The monitor's surround follows its AV mode: read it back with the change.
        ST_MONITOR_COMMAND records[2];
        // The set command has to come before the query, or ACSU would be read while the old AV
        // mode still applied. MOVIE, for example, sends AVMD0002 and then asks for ACSU.
        PutRecord(&records[0], CMD_SET, FormatInt("AVMD%04d", buttonValue), nullptr);
        PutRecord(&records[1], CMD_GET_NUMBER, "ACSU????", &boardSettings_->ACSU);
        // AVMD is stored only after the batch succeeds, so a failed send leaves the old mode in
        // the record, and the row shown below goes back to it.
        if (SendCommandRecords(kAvModeCheckId, kSendCaptionId, 2, records))
            boardSettings_->AVMD = buttonValue;
    }
    ShowRow(kAvModeRow);
    // Follows the store, since the surround row is enabled by the new AV mode and shows the value
    // just read.
    ApplySurroundRow();
}

// The timer can be set but not read, so no field is changed and no row redrawn. 90 MIN sends
// OFTM0003 to the selected monitors; with none selected nothing happens.
void CQXBRcOperation::OnSleepTimer(int value) {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty())
        return;
    const std::vector<std::string> commands{FormatInt("OFTM%04d", value)};
    RunCommandStrings(&commands, &monitors, kSendCaptionId, 0, nullptr, false);
}

// Reads an optional sign and decimal digits, and writes *value only when it returns true. For
// "-12" the digits give 12 and the sign makes it -12; "1a", "1.5" and an empty text are refused.
bool CQXBRcOperation::ParsePosition(const std::string& text, int* value) {
    size_t i = 0;
    // True for either sign, as its use is to skip the first character; whether the number is
    // negative is decided after the digits.
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    if (negative)
        i = 1;
    // Refuses an empty text and a sign with no digits after it. It also makes sure that text[0]
    // exists when it is read again below.
    if (i >= text.size())
        return false;
    long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
        // Testing after each digit stops a long text before the number can overflow. The limit
        // applies to the digits without their sign, so it holds for negative input too.
        if (number > kPositionMax)
            return false;
    }
    if (text[0] == '-')
        number = -number;
    // The lower limit can be tested only now that the sign has been applied.
    if (number < kPositionMin || number > kPositionMax)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// Takes over a typed position, sends it and keeps it if the send succeeds. Typing -12 over a
// stored 10 sends the value as -012; if that fails, 10 is put back.
void CQXBRcOperation::OnPositionEnter(int editId, int checkId, const char* format, int* value) {
    int typed = 0;
    // A value that does not fit the four-character parameter is refused: nothing is sent.
    if (ParsePosition(ui::ToStdString(Edit(editId)->text().trimmed()), &typed)) {
        // The old value is kept because the field is changed before the send, so a failure has to
        // undo it.
        const int old = *value;
        *value = typed;
        if (!SendCommandString(checkId, FormatInt(format, typed).c_str(), kSendCaptionId))
            *value = old;
    }
    // Runs in every case: refused text gives way to the stored number, and accepted text takes its
    // plain form, so "+5" becomes "5".
    ShowPositions();
}

// Handles Enter for the two position edits, which are not bound as value items; with the focus
// elsewhere, or without a record, the base class decides.
void CQXBRcOperation::OnOK() {
    QWidget* focus = focusWidget();
    if (boardSettings_ && focus && focus == Edit(kHPosEditId)) {
        OnPositionEnter(kHPosEditId, kHPosCheckId, "HPOS%04d", &boardSettings_->HPOS);
        // The focus moves on only after the text has been read. Moving it first would trigger the
        // focus filter, which puts the stored number back over the typed one.
        focusNextChild();
        return;
    }
    if (boardSettings_ && focus && focus == Edit(kVPosEditId)) {
        OnPositionEnter(kVPosEditId, kVPosCheckId, "VPOS%04d", &boardSettings_->VPOS);
        focusNextChild();
        return;
    }
    CBaseOperation::OnOK();
}

// ---- Volume unmutes ----

void CQXBRcOperation::UnmuteAfterVolume(int* value, int before) {
    // Comparing the pointer with VOLM tells volume apart from clock and phase, which come through
    // the same handlers. Multi mode and an unchanged value leave mute alone.
    if (!boardSettings_ || value != &boardSettings_->VOLM || IsMultiMode() || *value == before)
        return;
    // Going from volume 20 to 25 with MUTE at 1 stores 2 and pushes the OFF button. No MUTE
    // command is sent from here.
    boardSettings_->MUTE = 2;
    ShowRow(kMuteRow);
}

void CQXBRcOperation::OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId,
                                       const char* format, int* value, NMUPDOWN* change, bool forceStep, int step) {
    // The value is noted before the base class handles the change, since afterwards the field may
    // already hold the new one. The four handlers below follow the same pattern.
    const int before = *value;
    CBaseOperation::OnValueSpinDelta(captionId, checkId, editId, spinId, sliderId, format, value, change, forceStep,
                                     step);
    UnmuteAfterVolume(value, before);
}

void CQXBRcOperation::OnValueEditKillFocus(int captionId, int checkId, int editId, int spinId, int sliderId,
                                           const char* format, int* value) {
    // Leaving the edit without a change gives equal values, so mute stays as it was.
    const int before = *value;
    CBaseOperation::OnValueEditKillFocus(captionId, checkId, editId, spinId, sliderId, format, value);
    UnmuteAfterVolume(value, before);
}

void CQXBRcOperation::OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId,
                                       const char* format, int* value, bool quantise, int step) {
    const int before = *value;
    CBaseOperation::OnValueEditEnter(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    // The comparison uses the value the base class left in the field and not the typed text, so an
    // entry that was not taken over does not clear mute.
    UnmuteAfterVolume(value, before);
}

void CQXBRcOperation::OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId,
                                            const char* format, int* value, bool quantise, int step) {
    const int before = *value;
    CBaseOperation::OnValueSliderReleased(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    // If the value already changed while the slider was being dragged, before and after are equal
    // here, and the tracking handler has dealt with mute.
    UnmuteAfterVolume(value, before);
}

void CQXBRcOperation::OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId,
                                         const char* format, int* value, bool quantise, int step) {
    // Noted afresh on each tracking step, so the first step that changes the volume clears mute.
    const int before = *value;
    CBaseOperation::OnValueSliderTrack(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    UnmuteAfterVolume(value, before);
}

// ---- Send and Receive ----

void CQXBRcOperation::OnSend() {
    // The flag has to be set before the call, because BuildSendRecords reads it while the records
    // are put together, and cleared afterwards so that later transfers leave the geometry out.
    withGeometry_ = true;
    SendCheckedItems(kSendCaptionId);
    withGeometry_ = false;
}

void CQXBRcOperation::OnReceive() {
    // Lets this one reading include position, clock and phase, which the page's note says are not
    // received automatically.
    withGeometry_ = true;
    ReceiveFromOneMonitor(false);
    withGeometry_ = false;
}

void CQXBRcOperation::FitChoicesToOffer() {
    // Every latched row is fitted, with a null field when there is no record. Nothing is redrawn
    // or sent directly from this loop.
    for (int row = 0; row < kRowCount; ++row)
        FitLatchedRowToOffer(this, kRows[row], RowField(static_cast<Row>(row)));
}
