// The geometry rules on small windows made for each fault: a control past its window's edge or under a tab row,
// two controls on each other, a control across a group box's frame, a caption cut in a label or a button; and
// what the rules let pass: stacked controls, a box-only check box, a wrapped label, a scrolled area's content.
#include "GeometryCheck.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <functional>
#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// The parent owns the button, so the cases need not keep or delete it. An id of 0 leaves it
// without a control id, which is enough unless a case has to name it in a stacked pair.
QPushButton* Button(QWidget* parent, const char* text, const QRect& place, int id = 0) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(place);
    if (id != 0)
        ui::SetControlId(button, id);
    return button;
}

// One small window and the faults it must give. The build function fills an empty 300x200 dialog;
// the faults must match in number as well as in text, so an extra fault fails the case too.
struct RuleCase {
    const char* name;
    std::function<void(QDialog*)> build;
    std::vector<std::string> faultParts; // one part of each expected fault line, in order; none: no fault
    std::set<geometry::StackedPair> stacked = {};
};

// GoogleTest finds this by argument lookup and prints the case by its name instead of dumping its
// bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

class GeometryRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GeometryRules, FindTheFaultsOfTheWindow) {
    const RuleCase& c = GetParam();
    QDialog window;
    window.resize(300, 200);
    c.build(&window);
    const std::vector<std::string> faults = geometry::CheckWindow(&window, c.stacked);
    // The sizes must agree before the loop, since it indexes faultParts by the position of the
    // fault; ASSERT stops the test here and prints the faults found.
    ASSERT_EQ(faults.size(), c.faultParts.size()) << ::testing::PrintToString(faults);
    for (std::size_t i = 0; i < faults.size(); ++i)
        EXPECT_THAT(faults[i], HasSubstr(c.faultParts[i]));
}

// A tab control as the pages build it: the tab row over a display area, a page inside.
QWidget* TabControl(QDialog* window, const QSize& pageSize) {
    auto* tabs = new QWidget(window);
    tabs->setGeometry(10, 10, 200, 150);
    auto* row = new QTabBar(tabs);
    row->addTab(QStringLiteral("Page"));
    row->setGeometry(0, 0, 200, 24);
    auto* page = new QDialog(tabs);
    page->setWindowFlags(Qt::Widget); // a page is a child of its tab control, as Create makes it
    // The page starts at y 26, below the 24 high row, in a tab control 150 high. A height of 120
    // ends at 146 and fits; 130 ends at 156 and sticks out. The width of 196 ends at 198 of 200,
    // so only the height decides.
    page->setGeometry(QRect(QPoint(2, 26), pageSize));
    Button(page, "OK", QRect(4, 4, 60, 24));
    return page;
}

const RuleCase kRuleCases[] = {
    {"ControlsInsideTheirWindowPass",
     [](QDialog* w) {
         Button(w, "OK", QRect(10, 10, 80, 24));
         Button(w, "Cancel", QRect(100, 10, 80, 24));
     },
     {}},
    {"AControlPastTheRightEdge",
     [](QDialog* w) { Button(w, "Apply", QRect(260, 10, 80, 24)); },
     {"lies outside the visible area"}},
    {"AControlBelowTheBottom",
     [](QDialog* w) { Button(w, "Save", QRect(10, 190, 80, 24)); },
     {"lies outside the visible area"}},
    {"ATabPageTallerThanTheAreaBelowItsTabRow",
     [](QDialog* w) { TabControl(w, QSize(196, 130)); },
     {"QDialog (2,26 196x130) lies outside the visible area"}},
    {"ATabPageThatFitsBelowItsTabRow", [](QDialog* w) { TabControl(w, QSize(196, 120)); }, {}},
    {"TwoButtonsOnEachOther",
     [](QDialog* w) {
         // The first button spans x 10 to 90 and the second starts at 50, so they share a strip 40
         // wide.
         Button(w, "ON", QRect(10, 10, 80, 24), 1);
         Button(w, "ON1", QRect(50, 10, 80, 24), 2);
     },
     {"overlaps"}},
    {"TwoButtonsTheTemplateStacks",
     [](QDialog* w) {
         // The same ids as in the case above, now fully on each other. The stacked pair is given
         // as 2, 1 although button 1 is made first, so the order within a pair must not matter.
         Button(w, "ON", QRect(10, 10, 80, 24), 1);
         Button(w, "ON1", QRect(10, 10, 80, 24), 2);
     },
     {},
     {{2, 1}}},
    {"AButtonAcrossAGroupBoxFrame",
     [](QDialog* w) {
         // In template units the frame ends at x 90 and the button runs from 70 to 100, while its
         // height stays within the frame: only the right edge is crossed.
         constexpr ControlTemplate controls[] = {{ControlKind::GroupBox, 1, "VOLUME", 10, 10, 80, 40},
                                                 {ControlKind::PushButton, 2, "VOL +", 70, 24, 30, 14}};
         BuildDialogControls(w, DialogTemplate{"", 200, 100, controls});
     },
     {"crosses the frame"}},
    {"AButtonOnAGroupBoxCaption",
     [](QDialog* w) {
         // The button lies within the frame's sides but starts at the same y as the frame, where
         // the caption is drawn, so touching the top edge counts as crossing.
         constexpr ControlTemplate controls[] = {{ControlKind::GroupBox, 1, "VOLUME", 10, 10, 80, 40},
                                                 {ControlKind::PushButton, 2, "+", 20, 10, 20, 14}};
         BuildDialogControls(w, DialogTemplate{"", 200, 100, controls});
     },
     {"crosses the frame"}},
    {"ControlsInsideAGroupBox",
     [](QDialog* w) {
         // The buttons end at x 46 and 80, before the frame's 90, and at y 38, before its 50. They
         // also leave a gap from 46 to 50 between them.
         constexpr ControlTemplate controls[] = {{ControlKind::GroupBox, 1, "VOLUME", 10, 10, 80, 40},
                                                 {ControlKind::PushButton, 2, "VOL +", 16, 24, 30, 14},
                                                 {ControlKind::PushButton, 3, "VOL -", 50, 24, 30, 14}};
         BuildDialogControls(w, DialogTemplate{"", 200, 100, controls});
     },
     {}},
    {"ALabelTooShortForItsWords",
     [](QDialog* w) {
         auto* label = new QLabel(QStringLiteral("RGB INPUT RANGE :"), w);
         // The height is one full line of the label's own font, so the width of 40 is the only
         // fault whatever font the test runs with.
         label->setGeometry(10, 10, 40, label->fontMetrics().height());
     },
     {"text needs"}},
    {"AWrappedLabelWithoutRoomForItsLines",
     [](QDialog* w) {
         auto* label = new QLabel(QStringLiteral("RGB INPUT RANGE :"), w);
         label->setWordWrap(true);
         // Wrapping lets the words go below each other, but one line of height has no room for
         // them; the fault is then worded for wrapped text.
         label->setGeometry(10, 10, 60, label->fontMetrics().height());
     },
     {"wrapped text needs"}},
    {"AWrappedLabelWithRoomForItsLines",
     [](QDialog* w) {
         auto* label = new QLabel(QStringLiteral("RGB INPUT RANGE :"), w);
         label->setWordWrap(true);
         // Four lines are enough even if each of the caption's four parts, the colon included,
         // takes a line of its own.
         label->setGeometry(10, 10, 60, 4 * label->fontMetrics().height());
     },
     {}},
    {"AButtonTooNarrowForItsCaption",
     [](QDialog* w) { Button(w, "HIGH ILLUMINANCE", QRect(10, 10, 40, 24)); },
     {"caption needs"}},
    {"ACheckBoxTooNarrowForItsCaption",
     [](QDialog* w) {
         auto* check = new QCheckBox(QStringLiteral("AUDIO LEVEL(STEREO MINI) :"), w);
         check->setGeometry(10, 10, 100, 20);
     },
     {"caption needs"}},
    {"ACheckBoxMadeAsWideAsItsBox",
     [](QDialog* w) {
         auto* check = new QCheckBox(QStringLiteral("White Balance PRESET :"), w);
         // At 16 wide there is room for the box alone, which the rules take as intended; the check
         // box 100 wide in the case above is cut and reported.
         check->setGeometry(10, 10, 16, 20);
     },
     {}},
    {"AHiddenControlIsNotChecked", [](QDialog* w) { Button(w, "OFFICE", QRect(280, 10, 80, 24))->hide(); }, {}},
    {"TheContentOfAScrolledAreaIsItsOwn",
     [](QDialog* w) {
         auto* area = new QScrollArea(w);
         area->setGeometry(10, 10, 100, 100);
         auto* content = new QWidget;
         content->resize(400, 400);
         // The button lies far outside the 100x100 area and even past the dialog's own edge, so it
         // would be reported if the check went into the scrolled content.
         Button(content, "Cell", QRect(300, 300, 80, 24));
         area->setWidget(content);
     },
     {}},
};

// GoogleTest builds the test names from these, so each name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
