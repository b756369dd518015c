/*
 * Turns three radio choices into an order for the caller's monitor list. The button ids in each
 * group are themselves the pattern, corner and direction values, so reading a choice is just
 * asking for the checked id. A click runs LoadPreview, which stores the choice, draws its picture
 * and requests a repaint; paintEvent then shows the stored picture. OK reads the choice again,
 * computes the walk for the real wall size and writes the reordered list back through the borrowed
 * pointer before the dialog closes.
 */
#include "Stellwarden/layout/CEasyLayoutSettingDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/layout/EasyLayout.h"
#include "Stellwarden/layout/EasyLayoutPreview.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace {

using K = ControlKind;
using Dlg = CEasyLayoutSettingDlg;
constexpr ControlTemplate kControls[] = {
    {K::Label, kNoControlId, "Select layout pattern, direction and the first monitor location of Video wall.", 7, 7,
     236, 18},
    {K::GroupBox, kNoControlId, "Pattern", 7, 28, 104, 56},
    {K::RadioButton, Dlg::kIdPattern1, "Pattern 1", 14, 40, 60, 10},
    {K::RadioButton, Dlg::kIdPatternHidden, "", 14, 52, 60, 10},
    {K::RadioButton, Dlg::kIdPattern2, "Pattern 2", 14, 64, 60, 10},
    {K::Label, Dlg::kIdPattern1Icon, "", 80, 36, 20, 18},
    {K::Label, Dlg::kIdPattern2Icon, "", 80, 60, 20, 18},
    {K::GroupBox, kNoControlId, "First monitor location", 7, 88, 104, 64},
    {K::RadioButton, Dlg::kIdTopLeft, "Top Left", 14, 100, 90, 10},
    {K::RadioButton, Dlg::kIdTopRight, "Top Right", 14, 112, 90, 10},
    {K::RadioButton, Dlg::kIdBottomLeft, "Bottom Left", 14, 124, 90, 10},
    {K::RadioButton, Dlg::kIdBottomRight, "Bottom Right", 14, 136, 90, 10},
    {K::GroupBox, kNoControlId, "Direction", 7, 156, 104, 40},
    {K::RadioButton, Dlg::kIdClockwise, "Clockwise", 14, 168, 90, 10},
    {K::RadioButton, Dlg::kIdCounterClockwise, "Counter-clockwise", 14, 180, 90, 10},
    {K::Label, Dlg::kIdPreview, "", 124, 40, 110, 110},
    {K::DefPushButton, ui::IDOK, "OK", 136, 180, 50, 14},
    {K::PushButton, ui::IDCANCEL, "Cancel", 192, 180, 50, 14},
};
constexpr DialogTemplate kTemplate{"Easy Layout Setting", 250, 202, kControls};

constexpr int kIconSize = 28;

} // namespace

CEasyLayoutSettingDlg::CEasyLayoutSettingDlg(PanelDataArray* list, int columns, int rows, QWidget* parent)
    : QDialog(parent), list_(list), columns_(columns), rows_(rows) {
    BuildDialogControls(this, kTemplate);
    // The middle button of the pattern group is never offered; it keeps "Pattern 2" at the value 2.
    patterns_ =
        MakeGroup({{kIdPattern1, kEasyPatternLines}, {kIdPatternHidden, 1}, {kIdPattern2, kEasyPatternTurning}});
    auto* hidden = ui::FindControl<QRadioButton>(this, kIdPatternHidden);
    hidden->hide();
    // Disabled as well as hidden, so that it takes no input and the value 1 is not chosen.
    hidden->setEnabled(false);
    corners_ = MakeGroup({{kIdTopLeft, kEasyTopLeft},
                          {kIdTopRight, kEasyTopRight},
                          {kIdBottomLeft, kEasyBottomLeft},
                          {kIdBottomRight, kEasyBottomRight}});
    directions_ = MakeGroup({{kIdClockwise, kEasyClockwise}, {kIdCounterClockwise, kEasyCounterClockwise}});
    const std::pair<int, int> icons[] = {{kIdPattern1Icon, kEasyPatternLines}, {kIdPattern2Icon, kEasyPatternTurning}};
    for (const auto& [id, pattern] : icons) {
        // Both icons use the same corner and direction, so that they differ by pattern alone.
        ui::FindControl<QLabel>(this, id)->setPixmap(
            QPixmap::fromImage(DrawEasyLayoutPreview(pattern, kEasyTopLeft, kEasyClockwise, kIconSize)));
    }
    // The label serves as a place marker: it stays hidden, and paintEvent reads its position.
    ui::FindControl<QWidget>(this, kIdPreview)->hide();
    for (QLabel* label : findChildren<QLabel*>()) {
        // Labels without text, such as the two icons, are left unwrapped.
        label->setWordWrap(!label->text().isEmpty());
    }
    for (QButtonGroup* group : {patterns_, corners_, directions_}) {
        // Each group starts with its first button checked (Pattern 1, Top Left, Clockwise), so
        // checkedId() does not return -1, its answer for no checked button.
        group->buttons().first()->setChecked(true);
        connect(group, &QButtonGroup::idClicked, this, [this] { LoadPreview(); });
    }
    // setChecked() does not emit idClicked, so the first preview has to be loaded by hand.
    LoadPreview();
}

QButtonGroup* CEasyLayoutSettingDlg::MakeGroup(std::initializer_list<std::pair<int, int>> buttons) {
    // Radio buttons under one parent exclude each other by default; a group for each question
    // limits that to its own buttons. The dialog owns the group as its parent.
    auto* group = new QButtonGroup(this);
    for (const auto& [id, value] : buttons) {
        group->addButton(ui::FindControl<QRadioButton>(this, id), value);
    }
    return group;
}

int CEasyLayoutSettingDlg::DoModal() {
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CEasyLayoutSettingDlg::ReadChoice() {
    pattern_ = patterns_->checkedId();
    corner_ = corners_->checkedId();
    direction_ = directions_->checkedId();
}

void CEasyLayoutSettingDlg::LoadPreview() {
    ReadChoice();
    previewId_ = EasyLayoutPreviewId(pattern_, corner_, direction_);
    preview_ = DrawEasyLayoutPreview(pattern_, corner_, direction_);
    // Only schedules the repaint; the picture must already be stored when paintEvent runs.
    update();
}

void CEasyLayoutSettingDlg::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that the picture lies on top.
    QDialog::paintEvent(event);
    // The picture in its own size at the preview control's place, its white left out.
    QPixmap picture = QPixmap::fromImage(preview_);
    picture.setMask(QBitmap::fromImage(preview_.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
    QPainter painter(this);
    painter.drawPixmap(ui::FindControl<QWidget>(this, kIdPreview)->geometry().topLeft(), picture);
}

void CEasyLayoutSettingDlg::OnOK() {
    ReadChoice();
    const std::vector<int> walk = EasyLayoutWalk(columns_, rows_, pattern_, corner_, direction_);
    if (list_) {
        *list_ = ArrangeByWalk(*list_, walk);
    }
    // Named with its class on purpose: a plain accept() would reach the override below, which
    // calls OnOK again without end.
    QDialog::accept();
}

// Whatever accepts the dialog through this virtual function therefore reorders the list first;
// reject() is not overridden and leaves the list alone.
void CEasyLayoutSettingDlg::accept() {
    OnOK();
}
