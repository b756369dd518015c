/*
 * Builds the rows of the picture pages and drives them by control id: the row descriptions hold no
 * widgets, so a function looks its controls up on the page again when called. A page first appends
 * the templates and creates its controls, then swaps the plain mode buttons for latched ones. The
 * latch functions work after that swap, because they accept a control only as a CPushButton.
 * Latches show a value that the page holds elsewhere; nothing here sends a command or changes a
 * setting.
 */
#include "Stellwarden/operation/PictureRows.h"

#include "Stellwarden/operation/CUpDownCtrl.h"
#include "Stellwarden/operation/PictureCommands.h"
#include "Stellwarden/operation/PictureStrings.h"
#include "Stellwarden/registry/CModelCode.h"
#include "Stellwarden/shell/CPushButton.h"
#include "ui/control_id.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <cstdio>

namespace {

constexpr int kLabelWidth = 62;
constexpr int kRowHeight = 12;
constexpr int kUserPattern = 99;
// USER follows the items 0 to 4, whose positions equal their PTDF values; a pattern inserted
// before it in FillPatternList would move this number.
constexpr int kUserPatternPosition = 5;

} // namespace

void AddValueRowControls(std::vector<ControlTemplate>* controls, const PictureValueRow& row, int x, int y,
                         bool addCheck) {
    // Label and check box get the same rectangle, so the page has to hide one of them according to
    // its mode.
    controls->push_back({ControlKind::Label, row.labelId, row.text, x, y + 2, kLabelWidth, 10});
    if (addCheck)
        controls->push_back({ControlKind::CheckBox, row.checkId, row.text, x, y + 2, kLabelWidth, 10});
    controls->push_back({ControlKind::Slider, row.sliderId, "", x + kLabelWidth, y, 70, kRowHeight});
    controls->push_back({ControlKind::Edit, row.editId, "", x + kLabelWidth + 72, y, 24, kRowHeight});
}

void AddModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y,
                        int buttonWidth) {
    controls->push_back({ControlKind::Label, row.labelId, row.text, x, y + 2, kLabelWidth, 10});
    controls->push_back({ControlKind::CheckBox, row.checkId, row.text, x, y + 2, kLabelWidth, 10});
    int left = x + kLabelWidth;
    // With x 190 and a width of 32 the buttons start at 252, 285 and 318: the label width first,
    // then the button width plus a gap of 1.
    for (const ModeButton& button : row.buttons) {
        controls->push_back({ControlKind::PushButton, button.id, button.text, left, y, buttonWidth, kRowHeight});
        left += buttonWidth + 1;
    }
}

void MakeLatchedButtons(QDialog* page, const ModeButtonRow& row) {
    for (const ModeButton& button : row.buttons) {
        QWidget* plain = ui::FindControlWidget(page, button.id);
        if (!plain)
            continue;
        auto* latched = new CPushButton(QString::fromUtf8(button.text), page);
        latched->setGeometry(plain->geometry());
        latched->setAutoDefault(false);
        ui::SetControlId(latched, button.id);
        // The tab order has to be set while the plain button still exists; deleting it afterwards
        // leaves the latched one in its place.
        QWidget::setTabOrder(plain, latched);
        delete plain;
    }
}

CPushButton* LatchedButton(const QWidget* page, int id) {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(page, id));
}

void LatchOnly(const QWidget* page, const ModeButtonRow& row, int buttonId) {
    for (const ModeButton& button : row.buttons)
        if (CPushButton* latched = LatchedButton(page, button.id))
            latched->SetPushed(button.id == buttonId);
}

void LatchModeRow(const QWidget* page, const ModeButtonRow& row, int value) {
    // Preset for a value without a button: 7 on an OFF/LOW/HIGH row shows OFF, while the stored
    // value stays 7.
    int chosen = row.buttons.empty() ? 0 : row.buttons.front().id;
    for (const ModeButton& button : row.buttons)
        if (button.value == value) {
            chosen = button.id;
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
    if (!enable && untick)
        Untick(page, row.checkId);
}

void EnableValueRow(const QWidget* page, const PictureValueRow& row, bool enable, bool untick) {
    // Rows with a shared check box switch the same box, so the row handled last decides its state.
    EnableControls(page, {row.labelId, row.checkId, row.sliderId, row.editId, row.spinId}, enable);
    if (!enable && untick)
        Untick(page, row.checkId);
}

void SetValueRowRange(const QWidget* page, const PictureValueRow& row, int low, int high, int tick) {
    if (auto* spin = dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(page, row.spinId)))
        spin->SetRange(low, high);
    if (auto* slider = ui::FindControl<QSlider>(page, row.sliderId)) {
        slider->setRange(low, high);
        // For 0 to 60 with the tick at 30 the interval is 30, which marks 0, 30 and 60. A tick at
        // low would give interval 0, for which Qt picks a spacing of its own.
        if (tick == kNoTick || tick <= low) {
            slider->setTickPosition(QSlider::NoTicks);
        } else {
            slider->setTickPosition(QSlider::TicksBelow);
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
    // Runs from 3000K at 1 over 6500K at 8 to 10000K at 15. Items are found by CTMP minus 1, so
    // the order of adding matters.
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
    for (int id :
         {kIdsPatternOff, kIdsPatternWhite, kIdsPatternRed, kIdsPatternGreen, kIdsPatternBlue, kIdsPatternUser})
        patterns->addItem(ui::LoadResQString(id));
}

int PatternListPosition(int ptdf) {
    return ptdf == kUserPattern ? kUserPatternPosition : ptdf;
}

int PatternOfListPosition(int position) {
    // Other positions pass unchanged, including the -1 of a list without a selection.
    return position == kUserPatternPosition ? kUserPattern : position;
}
