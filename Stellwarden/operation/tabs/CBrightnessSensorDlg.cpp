/*
 * Edits a brightness sensor's state and its four levels directly in an integer array that the
 * caller passes in, so the caller sees a change as soon as it is stored. Buttons, sliders, edits
 * and up-downs all funnel into one pattern: adjust the proposed value, send it, and keep it only
 * when the send reports success. In multi mode a change is stored and its check box ticked, and
 * the Send button later builds commands from the array. Refresh redraws everything from the array,
 * which also carries the flag telling whether the values have been read.
 */
#include "Stellwarden/operation/tabs/CBrightnessSensorDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "platform/number_text.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <vector>

using Id = CBrightnessSensorDlg;

// One level row: its controls, field, range and command.
struct CBrightnessSensorDlg::Level {
    int labelId;
    int sliderId;
    int editId;
    int spinId;
    // Index of the level in the values array; the same value selects the case in
    // ApplyDarkLightRule.
    SensorField field;
    int low;
    int high;
    // Must hold exactly one integer conversion, because FormatInt fills it with the level: 25 in
    // the first row gives "OPSD0025".
    const char* format;
};

namespace {

constexpr int kRowX = 10;
constexpr int kSliderX = 150;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Id::kSensorLabelId, "BRIGHTNESS SENSOR :", kRowX, 10, 130, 10},
    {ControlKind::CheckBox, Id::kSensorCheckId, "BRIGHTNESS SENSOR :", kRowX, 10, 130, 10},
    {ControlKind::PushButton, Id::kOffId, "OFF", kSliderX, 8, 50, 14},
    {ControlKind::PushButton, Id::kOnId, "ON", kSliderX + 54, 8, 50, 14},
    {ControlKind::PushButton, Id::kOnDisplayId, "ON: DISPLAY", kSliderX + 108, 8, 60, 14},
    {ControlKind::GroupBox, Id::kLevelGroupId, "BRIGHTNESS SENSOR SETTING", 4, 28, 330, 88},
    {ControlKind::CheckBox, Id::kLevelCheckId, "", 8, 37, 10, 10},
    {ControlKind::Label, Id::kDarkAmbientLabelId, "AMBIENT BRIGHTNESS(WHEN DARK) :", kRowX, 52, 136, 10},
    {ControlKind::Slider, Id::kDarkAmbientSliderId, "", kSliderX, 50, 130, 12},
    {ControlKind::Edit, Id::kDarkAmbientEditId, "", kSliderX + 136, 50, 36, 12},
    {ControlKind::Label, Id::kDarkScreenLabelId, "SCREEN BRIGHTNESS(WHEN DARK) :", kRowX, 68, 136, 10},
    {ControlKind::Slider, Id::kDarkScreenSliderId, "", kSliderX, 66, 130, 12},
    {ControlKind::Edit, Id::kDarkScreenEditId, "", kSliderX + 136, 66, 36, 12},
    {ControlKind::Label, Id::kLightAmbientLabelId, "AMBIENT BRIGHTNESS(WHEN LIGHT) :", kRowX, 84, 136, 10},
    {ControlKind::Slider, Id::kLightAmbientSliderId, "", kSliderX, 82, 130, 12},
    {ControlKind::Edit, Id::kLightAmbientEditId, "", kSliderX + 136, 82, 36, 12},
    {ControlKind::Label, Id::kLightScreenLabelId, "SCREEN BRIGHTNESS(WHEN LIGHT) :", kRowX, 100, 136, 10},
    {ControlKind::Slider, Id::kLightScreenSliderId, "", kSliderX, 98, 130, 12},
    {ControlKind::Edit, Id::kLightScreenEditId, "", kSliderX + 136, 98, 36, 12},
    {ControlKind::PushButton, Id::kResetId, "RESET", 4, 124, 60, 16},
    {ControlKind::PushButton, Id::kSendId, "Send", 140, 124, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 206, 124, 60, 16},
    {ControlKind::PushButton, Id::kCloseId, "Close", 272, 124, 60, 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{"Brightness Sensor", 338, 146, kControls};

// The light ranges are the dark ranges moved up by one, so a value corrected by ApplyDarkLightRule
// stays in range as long as its partner is in range. With OPSL at its lowest value 1, OPSD becomes
// 0; with OPSD at its highest value 99, OPSL becomes 100. Handlers keep references to these rows,
// which works because the table has static storage.
constexpr CBrightnessSensorDlg::Level kLevels[] = {
    {Id::kDarkAmbientLabelId, Id::kDarkAmbientSliderId, Id::kDarkAmbientEditId, Id::kDarkAmbientSpinId, kSensorOpsd, 0,
     99, "OPSD%04d"},
    {Id::kDarkScreenLabelId, Id::kDarkScreenSliderId, Id::kDarkScreenEditId, Id::kDarkScreenSpinId, kSensorOpdd, 0, 30,
     "OPDD%04d"},
    {Id::kLightAmbientLabelId, Id::kLightAmbientSliderId, Id::kLightAmbientEditId, Id::kLightAmbientSpinId, kSensorOpsl,
     1, 100, "OPSL%04d"},
    {Id::kLightScreenLabelId, Id::kLightScreenSliderId, Id::kLightScreenEditId, Id::kLightScreenSpinId, kSensorOpdl, 1,
     31, "OPDL%04d"},
};

struct StateButton {
    int id;
    int state;
};
// OnSensorButton uses the state as an index into this table, so the entry at position n must have
// state n.
constexpr StateButton kStateButtons[] = {{Id::kOffId, 0}, {Id::kOnId, 1}, {Id::kOnDisplayId, 2}};

// The order must match the consecutive fields starting at kSensorOpsd, since both read loops pair
// entry i with values[kSensorOpsd + i].
constexpr const char* kLevelCommands[] = {"OPSD", "OPDD", "OPSL", "OPDL"};

} // namespace

// Keeps each dark level strictly below its light partner by correcting only the value being
// changed; the partner never moves. With OPSL at 40, a proposed OPSD of 55 becomes 39, while 30
// passes unchanged. With OPDD at 12, a proposed OPDL of 12 becomes 13. The slider range is not
// checked here; callers do that afterwards.
int ApplyDarkLightRule(SensorField level, int value, const int* values) {
    switch (level) {
    case kSensorOpsd:
        return value >= values[kSensorOpsl] ? values[kSensorOpsl] - 1 : value;
    case kSensorOpdd:
        return value >= values[kSensorOpdl] ? values[kSensorOpdl] - 1 : value;
    case kSensorOpsl:
        return value <= values[kSensorOpsd] ? values[kSensorOpsd] + 1 : value;
    case kSensorOpdl:
        return value <= values[kSensorOpdd] ? values[kSensorOpdd] + 1 : value;
    default:
        return value;
    }
}

// Reads the state and, unless it is 0, the four levels, writing each into the array passed as
// value. It stops at the first non-zero dispatch result and returns it, so fields after that point
// keep their old contents. commandText is set before each query and therefore names the one that
// was running when a failure is returned.
int ReceiveBrightnessSensorCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                    void* value) {
    auto* values = static_cast<int*>(value);
    *commandText = "OPTS????";
    const CModelCode model(modelName, optionFlags);
    // A model without the query counts as success, and the array stays untouched.
    if (!model.IsCommandSupported("OPTS????", nullptr))
        return 0;
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_NUMBER, "OPTS????", &values[kSensorOpts]);
    if (const int result = DispatchMonitorCommand(handle, &record, 0); result != 0)
        return result;
    // With the sensor off the levels are not asked for, and the array keeps the ones it had.
    if (values[kSensorOpts] == 0)
        return 0;
    for (int i = 0; i < 4; ++i) {
        *commandText = std::string(kLevelCommands[i]) + "????";
        PutRecord(&record, CMD_GET_NUMBER, *commandText, &values[kSensorOpsd + i]);
        if (const int result = DispatchMonitorCommand(handle, &record, 0); result != 0)
            return result;
    }
    return 0;
}

// Both pointers are kept, not copied, so the array and the monitor list must outlive the dialog.
// The array must already be filled, because OnInitDialog shows its contents before the constructor
// returns.
CBrightnessSensorDlg::CBrightnessSensorDlg(bool multiMode, int* values, PanelDataArray* monitors, QWidget* parent)
    : QDialog(parent), multiMode_(multiMode), values_(values), monitors_(monitors) {
    BuildDialogControls(this, kTemplate);
    for (const StateButton& button : kStateButtons)
        MakeLatched(this, button.id);
    // The template has no up-down entries, so they are made here. This has to come before
    // OnInitDialog, which looks them up by id and uses them without a null test.
    for (const Level& level : kLevels) {
        auto* spin = new CUpDownCtrl(this);
        ui::SetControlId(spin, level.spinId);
        spin->SetBuddy(Edit(level.editId));
    }
    OnInitDialog();
}

QLineEdit* CBrightnessSensorDlg::Edit(int id) const {
    return ui::FindControl<QLineEdit>(this, id);
}
QSlider* CBrightnessSensorDlg::Slider(int id) const {
    return ui::FindControl<QSlider>(this, id);
}
CUpDownCtrl* CBrightnessSensorDlg::UpDown(int id) const {
    return dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(this, id));
}
CPushButton* CBrightnessSensorDlg::Button(int id) const {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(this, id));
}

// Returns the row whose edit is the given object, or null for any other object. The null test lets
// callers pass focusWidget() directly when nothing has the focus.
const CBrightnessSensorDlg::Level* CBrightnessSensorDlg::LevelOfEdit(const QObject* edit) const {
    for (const Level& level : kLevels) {
        if (edit && edit == Edit(level.editId))
            return &level;
    }
    return nullptr;
}

void CBrightnessSensorDlg::OnInitDialog() {
    // Enter belongs to the level edits: no button takes it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    for (const StateButton& button : kStateButtons)
        OnCommand(this, button.id, [this, button] { OnSensorButton(button.state); });
    OnCommand(this, kReceiveId, [this] {
        Receive();
        Refresh();
    });
    OnCommand(this, kSendId, [this] { OnSend(); });
    for (const Level& level : kLevels) {
        UpDown(level.spinId)->onDeltaPos = [this, &level](NMUPDOWN* change) { return OnSpinDelta(level, change); };
        QSlider* slider = Slider(level.sliderId);
        // While the thumb is dragged only the edit follows; storing and sending wait for the
        // release.
        connect(slider, &QSlider::sliderMoved, this, [this, &level] {
            Edit(level.editId)->setText(ui::ToQString(FormatInt("%d", Slider(level.sliderId)->sliderPosition())));
        });
        connect(slider, &QSlider::sliderReleased, this, [this, &level] { OnSliderReleased(level); });
        // Covers keyboard and page moves, which have no release. Qt also emits this signal during
        // a drag, so without the isSliderDown test every drag step would send a command.
        connect(slider, &QSlider::actionTriggered, this, [this, &level, slider] {
            if (!slider->isSliderDown())
                OnSliderReleased(level);
        });
        Edit(level.editId)->installEventFilter(this);
    }
    ui::FindControlWidget(this, kResetId)->hide();
    Refresh();
}

// The constructor has already filled the controls, so if the array changes between construction
// and this call, Refresh is needed first.
int CBrightnessSensorDlg::DoModal() {
    return exec();
}

// ---- Showing the values ----

void CBrightnessSensorDlg::SetMultiMode(bool multi) {
    multiMode_ = multi;
    // The sensor's label and check box occupy the same rectangle, so exactly one of them is
    // visible in either mode.
    for (int id : {int(kSensorCheckId), int(kLevelCheckId), int(kSendId)})
        ui::FindControlWidget(this, id)->setVisible(multi);
    // Every Refresh passes through here, so a Receive also clears the ticks the operator had set.
    for (int id : {int(kSensorCheckId), int(kLevelCheckId)})
        ui::FindControl<QAbstractButton>(this, id)->setChecked(false);
    ui::FindControlWidget(this, kSensorLabelId)->setVisible(!multi);
}

void CBrightnessSensorDlg::SetInputMode(int /*inputMode*/) {
    // Ranges must be set before ShowValues, because a slider clips values to its current range.
    // Qt's default range is 0 to 99, so an OPSL of 100 would otherwise show as 99.
    for (const Level& level : kLevels) {
        UpDown(level.spinId)->SetRange(level.low, level.high);
        QSlider* slider = Slider(level.sliderId);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setRange(level.low, level.high);
    }
    ShowValues();
}

void CBrightnessSensorDlg::ShowValues() {
    for (const Level& level : kLevels)
        SetValueControls(level, values_[level.field]);
    const int opts = values_[kSensorOpts];
    // Any state other than 1 or 2 is shown as OFF with the levels disabled; the stored field
    // itself is not altered.
    const int pushed = opts == 1 || opts == 2 ? opts : 0;
    for (const StateButton& button : kStateButtons)
        Button(button.id)->SetPushed(button.state == pushed);
    const bool on = pushed != 0;
    for (int id : {int(kLevelGroupId), int(kLevelCheckId)})
        ui::FindControlWidget(this, id)->setEnabled(on);
    for (const Level& level : kLevels) {
        for (int id : {level.labelId, level.sliderId, level.editId, level.spinId})
            ui::FindControlWidget(this, id)->setEnabled(on);
    }
}

void CBrightnessSensorDlg::Refresh() {
    SetMultiMode(multiMode_);
    SetInputMode(0);
}

bool CBrightnessSensorDlg::NeedsReceive() const {
    return values_[kSensorReceived] == 0;
}

void CBrightnessSensorDlg::SetReceived(bool received) {
    values_[kSensorReceived] = received ? 1 : 0;
}

// Only shows the value and stores nothing, so handlers can display a proposed value and put the
// stored one back on failure. setText also clears the edit's modified flag, so a number shown this
// way is not taken for typed input by OnEditEnter.
void CBrightnessSensorDlg::SetValueControls(const Level& level, int value) {
    Edit(level.editId)->setText(ui::ToQString(FormatInt("%d", value)));
    UpDown(level.spinId)->SetPos(value);
    Slider(level.sliderId)->setValue(value);
    Slider(level.sliderId)->update();
}

// ---- Sending ----

void CBrightnessSensorDlg::OnSensorButton(int state) {
    const StateButton& button = kStateButtons[state];
    if (!Button(button.id)->IsPushed()) {
        const int previous = values_[kSensorOpts];
        // The new state is stored before sending; in multi mode this is all that happens besides
        // the tick, and TickedCommands picks it up from here.
        values_[kSensorOpts] = state;
        if (multiMode_) {
            ui::FindControl<QAbstractButton>(this, kSensorCheckId)->setChecked(true);
        } else {
            ST_MONITOR_COMMAND set;
            PutRecord(&set, CMD_SET, WithValue("OPTS", state), nullptr);
            if (RunCommandBatch(1, &set, monitors_, kSendCaptionId, 0, nullptr, false)) {
                // After a successful set the values are read back, since a sensor that has just
                // been switched on has levels to show. Going from 0 to 1 sends the set, then
                // queries OPTS and the four levels; going to 0 ends after the OPTS query.
                ST_MONITOR_COMMAND readBack;
                PutRecord(&readBack, CMD_CALLBACK, "OPTS????", nullptr);
                // The callback indexes the whole array, so it needs the array's start rather than
                // the address of one field.
                readBack.value = values_;
                readBack.callback = ReceiveBrightnessSensorCallback;
                // A read-back that failed leaves the levels to be read again.
                if (!RunCommandBatch(1, &readBack, monitors_, kSendCaptionId, 0, nullptr, false))
                    SetReceived(false);
            } else {
                // The monitor kept its state: show that one again.
                values_[kSensorOpts] = previous;
            }
        }
    }
    ShowValues();
}

// Builds the commands from the stored values, not from the controls, with the state ahead of the
// levels. With both boxes ticked and the state at 1 the result has five commands; with the state
// at 0 it has only the OPTS one.
std::vector<std::string> CBrightnessSensorDlg::TickedCommands() const {
    std::vector<std::string> commands;
    if (ui::FindControl<QAbstractButton>(this, kSensorCheckId)->isChecked())
        commands.push_back(WithValue("OPTS", values_[kSensorOpts]));
    // The levels count only while the sensor is on, as when the SETUP page sends all items.
    const bool on = values_[kSensorOpts] == 1 || values_[kSensorOpts] == 2;
    if (on && ui::FindControl<QAbstractButton>(this, kLevelCheckId)->isChecked()) {
        for (const Level& level : kLevels)
            commands.push_back(FormatInt(level.format, values_[level.field]));
    }
    return commands;
}

void CBrightnessSensorDlg::OnSend() {
    const std::vector<std::string> commands = TickedCommands();
    if (!commands.empty())
        RunCommandStrings(&commands, monitors_, kSendCaptionId, 0, nullptr, false);
}

// True means the caller may store the value. In multi mode nothing goes out yet, but the caller
// must still store it, because Send reads the array.
bool CBrightnessSensorDlg::SendLevel(const Level& level, int value) {
    if (multiMode_) {
        ui::FindControl<QAbstractButton>(this, kLevelCheckId)->setChecked(true);
        return true;
    }
    const std::vector<std::string> commands{FormatInt(level.format, value)};
    return RunCommandStrings(&commands, monitors_, kSendCaptionId, 0, nullptr, false);
}

// Returns 1 when the step is refused, with the controls back at the stored value, and 0 when it is
// accepted. With OPSD at 39 and OPSL at 40, a step up proposes 40, is corrected to 39, equals the
// stored value and sends nothing.
int CBrightnessSensorDlg::OnSpinDelta(const Level& level, NMUPDOWN* change) {
    CUpDownCtrl* spin = UpDown(level.spinId);
    spin->setEnabled(false);
    spin->setEnabled(true);
    int& stored = values_[level.field];
    const int proposed = ApplyDarkLightRule(level.field, change->iPos + change->iDelta, values_);
    if (proposed == stored) {
        SetValueControls(level, stored);
        return 1;
    }
    QSlider* slider = Slider(level.sliderId);
    slider->setValue(proposed);
    // The slider clips to the level's range, so a different position means the proposal was out of
    // range. OPDD at 0 stepped down proposes -1, the slider stays at 0, and nothing is sent.
    if (slider->sliderPosition() != proposed || !SendLevel(level, proposed)) {
        SetValueControls(level, stored);
        return 1;
    }
    stored = proposed;
    // The correction or a larger step can make the accepted value differ from the requested one,
    // so the delta is rewritten to land exactly on it.
    change->iDelta = proposed - change->iPos;
    return 0;
}

void CBrightnessSensorDlg::OnSliderReleased(const Level& level) {
    int& stored = values_[level.field];
    // sliderPosition is read rather than value because Qt emits actionTriggered after moving the
    // position but before updating the value.
    const int position = Slider(level.sliderId)->sliderPosition();
    const int proposed = ApplyDarkLightRule(level.field, position, values_);
    if (proposed == stored) {
        SetValueControls(level, stored);
        return;
    }
    SetValueControls(level, proposed);
    if (SendLevel(level, proposed))
        stored = proposed;
    else
        SetValueControls(level, stored);
}

void CBrightnessSensorDlg::OnEditEnter(const Level& level) {
    QLineEdit* edit = Edit(level.editId);
    // Only text the user has typed counts. The flag is cleared at once, so pressing Enter again
    // without typing does not send a second time.
    if (!edit->isModified())
        return;
    edit->setModified(false);
    const int typed =
        ApplyDarkLightRule(level.field, platform::ParseLeadingInt(ui::ToStdString(edit->text())), values_);
    QSlider* slider = Slider(level.sliderId);
    // The slider serves as the range check for typed numbers: 150 typed for OPSL comes back as
    // 100.
    slider->setValue(typed);
    const int clamped = slider->sliderPosition();
    edit->setText(ui::ToQString(FormatInt("%d", clamped)));
    UpDown(level.spinId)->SetPos(clamped);
    int& stored = values_[level.field];
    const int old = stored;
    // Stored before the send, so if the edit loses the focus meanwhile, eventFilter writes the new
    // number into it and not the old one.
    stored = clamped;
    if (!SendLevel(level, clamped)) {
        stored = old;
        SetValueControls(level, old);
    }
}

// ---- Keys and focus ----

void CBrightnessSensorDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is consumed wherever the focus is, and acts only in a level edit. Other keys go on to
    // QDialog, so Esc still closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter never closes the dialog.
        if (const Level* level = LevelOfEdit(focusWidget()))
            OnEditEnter(*level);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Leaving an edit puts the stored value back, which discards typed text that was not confirmed
// with Enter. The event is still passed on so that the edit handles its own focus change.
bool CBrightnessSensorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (const Level* level = LevelOfEdit(watched))
            Edit(level->editId)->setText(ui::ToQString(FormatInt("%d", values_[level->field])));
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Reading ----

void CBrightnessSensorDlg::Receive() {
    PanelDataArray chosen;
    if (!monitors_ || monitors_->empty() || !monitors_->front())
        return;
    if (monitors_->size() > 1) {
        CSelectMonitorDlg chooser(this);
        chooser.monitors = monitors_;
        if (chooser.DoModal() != ui::IDOK || !chooser.chosen)
            return;
        chosen.push_back(chooser.chosen);
    } else {
        chosen.push_back(monitors_->front());
    }
    ST_MONITOR_COMMAND records[5];
    PutRecord(&records[0], CMD_GET_NUMBER, "OPTS????", &values_[kSensorOpts]);
    for (int i = 0; i < 4; ++i)
        PutRecord(&records[i + 1], CMD_GET_NUMBER, std::string(kLevelCommands[i]) + "????", &values_[kSensorOpsd + i]);
    // The fields count as read only when every read of them succeeded.
    bool read = RunCommandBatch(1, records, &chosen, kReceiveCaptionId, 0, nullptr, false);
    // The first run asks only for the state, which decides whether the levels are needed. State 0
    // ends after one query and still counts as read; state 2 runs all five records, asking for
    // OPTS a second time.
    if (read && values_[kSensorOpts] != 0)
        read = RunCommandBatch(5, records, &chosen, kReceiveCaptionId, 0, nullptr, false);
    // A failed read clears the flag even if an earlier read had succeeded, so NeedsReceive reports
    // true again.
    SetReceived(read);
}
