/*
 * Lays out, latches, enables and fills the control rows of the picture pages, driven by tables of
 * control ids. The Add functions first append templates, from which the dialog gets plain buttons;
 * MakeLatchedButtons must then replace these before any latching has an effect, because the latch
 * functions pass over a button that is not a CPushButton. No state is kept here: what is latched,
 * ticked or offered is read back from the page's widgets by id, and ids without a widget are
 * mostly skipped.
 */
#include "Stellwarden/operation/tabs/PictureRows.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "ui/control_id.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <cstdio>

namespace {

constexpr int kRowHeight = 12;
constexpr int kCaptionHeight = 10;
constexpr int kSliderWidth = 56;
constexpr int kEditWidth = 28;
constexpr int kUserPattern = 99;
// USER is the sixth item of the pattern list, so its position differs from its PTDF value 99.
constexpr int kUserPatternPosition = 5;

} // namespace

// Label and check box share one place, since single mode shows the one and multi mode the other.
// With x = 8 the slider starts at 82 and the edit at 140. The up-down control gets no template
// here.
void AddValueRowControls(std::vector<ControlTemplate>* controls, const PictureValueRow& row, int x, int y,
                         bool addCheck) {
    controls->push_back({ControlKind::Label, row.labelId, row.text, x, y + 2, kValueCaptionWidth, kCaptionHeight});
    if (addCheck)
        controls->push_back(
            {ControlKind::CheckBox, row.checkId, row.text, x, y + 2, kValueCaptionWidth, kCaptionHeight});
    controls->push_back({ControlKind::Slider, row.sliderId, "", x + kValueCaptionWidth, y, kSliderWidth, kRowHeight});
    controls->push_back(
        {ControlKind::Edit, row.editId, "", x + kValueCaptionWidth + kSliderWidth + 2, y, kEditWidth, kRowHeight});
}

namespace {

void AddModeButtons(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int left, int y,
                    int buttonWidth) {
    for (const ModeButton& button : row.buttons) {
        const int width = button.width != 0 ? button.width : buttonWidth;
        controls->push_back({ControlKind::PushButton, button.id, button.text, left, y, width, kRowHeight});
        // A hidden button does not move left on, so the next one lands on the same spot. With left
        // 78 and width 32, visible buttons start at 78, 111 and 144.
        if (!button.hidden)
            left += width + 1;
    }
}

} // namespace

void AddModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y, int buttonWidth,
                        int captionWidth) {
    controls->push_back({ControlKind::Label, row.labelId, row.text, x, y + 2, captionWidth, kCaptionHeight});
    controls->push_back({ControlKind::CheckBox, row.checkId, row.text, x, y + 2, captionWidth, kCaptionHeight});
    AddModeButtons(controls, row, x + captionWidth, y, buttonWidth);
}

void AddStackedModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y,
                               int buttonWidth) {
    controls->push_back({ControlKind::Label, row.labelId, row.text, x, y + 2, kModeCaptionWidth, kCaptionHeight});
    controls->push_back({ControlKind::CheckBox, row.checkId, row.text, x, y + 2, kModeCaptionWidth, kCaptionHeight});
    // The buttons start 13 units down and are 12 high, so they end at 25, inside the 26 of
    // kStackedModeRowHeight.
    AddModeButtons(controls, row, x, y + kCaptionHeight + 3, buttonWidth);
}

int AddColorModeGroupControls(std::vector<ControlTemplate>* controls, const ColorModeGroup& group, int y) {
    constexpr int kPresetHeight = 20;
    constexpr int kUserHeight = 98;
    // The sum follows the steps of y below: 10 + 26 + 14 + 20 + 2 + 98 + 4 = 174. A row added or
    // moved below has to change it too, or the frame no longer fits.
    constexpr int kHeight = 10 + kStackedModeRowHeight + 14 + kPresetHeight + 2 + kUserHeight + 4;
    controls->push_back({ControlKind::GroupBox, group.groupId, "Color Mode STD", 2, y, 182, kHeight});
    // Taken now because y serves as the running position from here on.
    const int bottom = y + kHeight;
    y += 10;
    AddStackedModeRowControls(controls, group.gamma, 4, y, 28);
    y += kStackedModeRowHeight;
    // The narrower caption starts the buttons at 4 + 74 = 78, in line with the preset list below.
    AddModeRowControls(controls, group.whiteBalance, 4, y, 32, kValueCaptionWidth);
    y += 14;
    controls->push_back({ControlKind::GroupBox, group.presetGroupId, "", 4, y, 178, kPresetHeight});
    controls->push_back({ControlKind::Label, group.presetLabelId, "PRESET :", 20, y + 7, 44, kCaptionHeight});
    // The box is only 10 wide and ends at 18, leaving the caption at 20 readable in both modes.
    controls->push_back({ControlKind::CheckBox, group.presetCheckId, group.presetCheckText, 8, y + 7, 10, 10});
    controls->push_back({ControlKind::DropDownList, group.presetListId, "", 78, y + 5, 80, 120});
    y += kPresetHeight + 2;
    controls->push_back({ControlKind::GroupBox, group.userGroupId, "", 4, y, 178, kUserHeight});
    controls->push_back({ControlKind::CheckBox, group.userCheckId, group.userCheckText, 8, y + 5, 100, 10});
    y += 17;
    for (const PictureValueRow* row : group.userRows) {
        // No check box per row: the user group's own check box above stands for all of them.
        AddValueRowControls(controls, *row, 8, y, false);
        // Six rows fit: the last starts at 17 + 5 * 13 = 82 and ends at 94 of the group's 98
        // units.
        y += 13;
    }
    return bottom;
}

int AddColorPatternGroupControls(std::vector<ControlTemplate>* controls, const ColorPatternGroup& group, int x, int y) {
    constexpr int kHeight = 64;
    controls->push_back({ControlKind::GroupBox, group.groupId, "", x, y, 180, kHeight});
    controls->push_back({ControlKind::CheckBox, group.checkId, "Display Color Pattern", x + 4, y + 6, 88, 10});
    controls->push_back({ControlKind::DropDownList, group.listId, "", x + 96, y + 6, 60, 120});
    int rowY = y + 20;
    for (const PictureValueRow* row : group.rows) {
        AddValueRowControls(controls, *row, x + 4, rowY);
        // Three rows start at 20, 34 and 48, and the last ends at 60 of the 64 units.
        rowY += 14;
    }
    return y + kHeight;
}

void MakeLatchedButtons(QDialog* page, const ModeButtonRow& row) {
    for (const ModeButton& button : row.buttons) {
        QWidget* plain = ui::FindControlWidget(page, button.id);
        if (!plain)
            continue;
        auto* latched = new CPushButton(QString::fromUtf8(button.text), page);
        latched->setGeometry(plain->geometry());
        latched->setVisible(!button.hidden);
        // Qt makes push buttons in a dialog auto-default, which would let Enter press a mode
        // button that has the focus.
        latched->setAutoDefault(false);
        ui::SetControlId(latched, button.id);
        // The old button must still exist here to hand over its place in the tab order.
        QWidget::setTabOrder(plain, latched);
        delete plain;
    }
}

CPushButton* LatchedButton(const QWidget* page, int id) {
    // The cast gives null both for a missing control and for a button that has not been replaced
    // yet.
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(page, id));
}

void LatchOnly(const QWidget* page, const ModeButtonRow& row, int buttonId) {
    for (const ModeButton& button : row.buttons)
        if (CPushButton* latched = LatchedButton(page, button.id))
            latched->SetPushed(button.id == buttonId);
}

void LatchModeRow(const QWidget* page, const ModeButtonRow& row, int value) {
    // Starting from the first button covers a value without a button; an empty row leaves 0, which
    // latches nothing.
    int chosen = row.buttons.empty() ? 0 : row.buttons.front().id;
    for (const ModeButton& button : row.buttons)
        if (button.value == value) {
            chosen = button.id;
            // When several buttons share a value, the first in the table wins, as in
            // ModeButtonIdOfValue.
            break;
        }
    LatchOnly(page, row, chosen);
}

int LatchedButtonId(const QWidget* page, const ModeButtonRow& row) {
    for (const ModeButton& button : row.buttons)
        if (CPushButton* latched = LatchedButton(page, button.id); latched && latched->IsPushed())
            return button.id;
    return 0;
}

int ModeButtonIdOfValue(const ModeButtonRow& row, int value) {
    for (const ModeButton& button : row.buttons)
        if (button.value == value)
            return button.id;
    return 0;
}

bool IsModeButtonOffered(const QWidget* page, const ModeButtonRow& row, int buttonId) {
    for (const ModeButton& button : row.buttons) {
        if (button.id != buttonId)
            continue;
        const QWidget* control = ui::FindControlWidget(page, button.id);
        // Both tests look only at widgets below the page, so a page that is itself disabled or on
        // a hidden tab does not change the answer.
        return control && control->isEnabledTo(page) && (button.hidden || control->isVisibleTo(page));
    }
    return false;
}

bool FitModeRowToOffer(const QWidget* page, const ModeButtonRow& row, bool valueOffered, int* field, int fallback) {
    // Nothing is to be done when the choice is offered or already equals fallback, so true always
    // means a real change.
    if (!field || valueOffered || *field == fallback)
        return false;
    bool rowOffers = false;
    for (const ModeButton& button : row.buttons)
        rowOffers = rowOffers || IsModeButtonOffered(page, row, button.id);
    // A row with nothing on offer, such as one disabled as a whole, gives no reason to replace the
    // stored choice.
    if (!rowOffers)
        return false;
    *field = fallback;
    return true;
}

void EnableControls(const QWidget* page, std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        if (QWidget* control = ui::FindControlWidget(page, id))
            control->setEnabled(enable);
}

void Untick(const QWidget* page, int checkId) {
    if (auto* check = ui::FindControl<QAbstractButton>(page, checkId))
        check->setChecked(false);
}

bool IsTicked(const QWidget* page, int checkId) {
    auto* check = ui::FindControl<QAbstractButton>(page, checkId);
    return check && check->isChecked();
}

void EnableModeRow(const QWidget* page, const ModeButtonRow& row, bool enable, bool untick) {
    EnableControls(page, {row.labelId, row.checkId}, enable);
    for (const ModeButton& button : row.buttons)
        EnableControls(page, {button.id}, enable);
    // Unticking keeps a disabled row from still counting as chosen in IsTicked. Enabling never
    // restores the tick.
    if (!enable && untick)
        Untick(page, row.checkId);
}

void EnableValueRow(const QWidget* page, const PictureValueRow& row, bool enable, bool untick) {
    // Where rows share a check box, disabling one of them disables the shared box as well, and may
    // untick it for the others.
    EnableControls(page, {row.labelId, row.checkId, row.sliderId, row.editId, row.spinId}, enable);
    if (!enable && untick)
        Untick(page, row.checkId);
}

void SetValueRowRange(const QWidget* page, const PictureValueRow& row, int low, int high, int tick) {
    if (auto* spin = dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(page, row.spinId)))
        spin->SetRange(low, high);
    if (auto* slider = ui::FindControl<QSlider>(page, row.sliderId)) {
        slider->setRange(low, high);
        // A tick at or below low would give an interval of zero or less, so it is treated like
        // kNoTick.
        if (tick == kNoTick || tick <= low) {
            slider->setTickPosition(QSlider::NoTicks);
        } else {
            slider->setTickPosition(QSlider::TicksBelow);
            // Qt counts the marks from the minimum: a range of 0 to 100 with tick 50 gives
            // interval 50 and marks at 0, 50 and 100.
            slider->setTickInterval(tick - low);
        }
        slider->update();
    }
}

void FillPresetList(QComboBox* presets, const CModelCode& model) {
    presets->clear();
    auto addPreset = [presets](int n, int kelvin) {
        char text[32];
        std::snprintf(text, sizeof text, "%2d: %dK", n, kelvin);
        presets->addItem(QString::fromLatin1(text));
    };
    for (int n = 1; n <= 15; ++n)
        addPreset(n, 3000 + 500 * (n - 1));
    if (ModelSupports(&model, "CTMP0017")) {
        addPreset(16, 5600);
        addPreset(17, 9300);
    }
    if (model.IsFamily7Model9OrLater())
        addPreset(18, 3200);
}

void FillPatternList(QComboBox* patterns) {
    patterns->clear();
    // The ids are written out because green (482) stands before blue (481) in the list; counting
    // upwards would swap the two.
    for (int id :
         {kIdsPatternOff, kIdsPatternWhite, kIdsPatternRed, kIdsPatternGreen, kIdsPatternBlue, kIdsPatternUser})
        patterns->addItem(ui::LoadResQString(id));
}

int PatternListPosition(int ptdf) {
    // Values 0 to 4 equal their positions and pass unchanged. PatternOfListPosition reverses this,
    // so 99 becomes 5 and then 99 again.
    return ptdf == kUserPattern ? kUserPatternPosition : ptdf;
}

int PatternOfListPosition(int position) {
    return position == kUserPatternPosition ? kUserPattern : position;
}
