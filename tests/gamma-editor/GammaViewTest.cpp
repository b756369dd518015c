// The gamma curve view on an offscreen window: its picture, selecting and dragging with the mouse and with Shift
// and the arrow keys, what its owner hears, Esc during a drag, zooming and the readouts. Pictures of the view are
// saved under the build folder.
#include "Stellwarden/calibration/pages/GammaView.h"

#include "ui/control_id.h"
#include "ui/testing/widget_png.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The view is given these ids and the fixture puts the same two on its labels, so the view's
// readouts can be read back from there.
constexpr int kInputReadout = 7234;
constexpr int kOutputReadout = 7235;

class Owner : public GammaViewOwner {
public:
    bool IsPartMode() const override { return part; }
    void CurveDragFinished() override { ++finished; }
    void CurveDragAbandoned() override { ++abandoned; }
    void ShowAxisPictures(bool shown) override { axisShown = shown; }

    bool part = true;
    int finished = 0;
    int abandoned = 0;
    bool axisShown = true;
};

class View : public ::testing::Test {
protected:
    // SetCurve gets pointers to table and backup, so the view edits these members in place and the
    // tests read a drag's result straight from table.
    View() {
        window.resize(700, 600);
        input = new QLabel(&window);
        ui::SetControlId(input, kInputReadout);
        output = new QLabel(&window);
        ui::SetControlId(output, kOutputReadout);
        view = new GammaView(&window, &owner, kInputReadout, kOutputReadout);
        table = IdentityGammaCurve();
        backup = table;
        view->SetCurve(true, 0, &table, &backup, false);
        window.show();
    }

    // Returns once the view has handled the event, so a test can check the state on the next line.
    // button is the one that changed, held those still down: a release passes the left button with
    // none held.
    void Mouse(QEvent::Type type, QPoint pixel, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(pixel), view->mapToGlobal(QPointF(pixel)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void MoveTo(QPoint pixel, bool leftHeld = false) {
        Mouse(QEvent::MouseMove, pixel, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
    }
    void Press(QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, pixel, button, button);
    }
    void Release(QPoint pixel) { Mouse(QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton); }
    // The events carry no modifier, so a test holds Shift by sending its press before the arrow
    // keys and its release after them.
    void Key(QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Tap(int key) {
        Key(QEvent::KeyPress, key);
        Key(QEvent::KeyRelease, key);
    }

    // The pixel whose column maps to index at zoom 1 (index = pixel + 1).
    static int ColumnOf(int index) { return index - 1; }

    // Selects first..last with the mouse.
    void SelectWithMouse(int first, int last) {
        // Row 20 lies away from the curve at the columns the tests start from, so the press begins
        // a selection instead of grabbing a point.
        Press(QPoint(ColumnOf(first), 20));
        MoveTo(QPoint(ColumnOf(last), 20), true);
        Release(QPoint(ColumnOf(last), 20));
    }
    // Hovers the curve point of index (inside a selection), presses, drags to value, releases.
    void DragPoint(int index, int value) {
        // The move comes first so that the view has the point under the pointer before the press;
        // the vertical size cursor is the sign of that.
        MoveTo(QPoint(ColumnOf(index), view->PointPixel(index).y()));
        ASSERT_EQ(index, view->Caret());
        ASSERT_EQ(Qt::SizeVerCursor, view->cursor().shape()) << "point not hovered";
        const QPoint on = view->PointPixel(index);
        Press(on);
        // Two levels share a row: for 700 the target is 511 - 350 - 1 = 160, which the view takes
        // as row 161, and (511 - 161) * 2 gives 700 back. An odd value loses one level in the
        // halving.
        const QPoint to(on.x(), 511 - value / 2 - 1); // the row maps one down: row = pixel + 1
        MoveTo(to, true);
        Release(to);
    }

    QWidget window;
    QLabel* input;
    QLabel* output;
    Owner owner;
    GammaView* view;
    GammaCurve table{};
    GammaCurve backup{};
};

TEST_F(View, DrawsBackgroundGridCurveAndSelectionInTheirColours) {
    const QImage& picture = view->Picture();
    EXPECT_EQ(QColor(128, 128, 128), picture.pixelColor(10, 10));
    EXPECT_EQ(QColor(255, 0, 0), picture.pixelColor(100, 511 - 100)); // T[100] = 200
    // A dotted line leaves gaps, so more than 100 of the 512 rows must be black but fewer than
    // 500, which a solid line would exceed.
    int black = 0;
    for (int y = 0; y < 512; ++y)
        black += picture.pixelColor(256, y) == QColor(Qt::black) ? 1 : 0;
    EXPECT_GT(black, 100) << "dotted grid line at column 256";
    EXPECT_LT(black, 500);

    SelectWithMouse(300, 350);
    EXPECT_EQ(QColor(224, 224, 224), view->Picture().pixelColor(320, 10));
    EXPECT_EQ(QColor(128, 128, 128), view->Picture().pixelColor(360, 10));

    // The second argument chooses the curve's colour, red for 0 above and white for 3 here; true
    // as the first one resets the view, which ends the selection.
    table = IdentityGammaCurve();
    view->SetCurve(true, 3, &table, &backup, false);
    EXPECT_EQ(QColor(255, 255, 255), view->Picture().pixelColor(100, 411));
    EXPECT_EQ(QColor(128, 128, 128), view->Picture().pixelColor(320, 10)) << "reset drops the selection";
    EXPECT_FALSE(ui::SaveWidgetPng(&window, STELL_GAMMA_PICTURES, "view-white").empty());
}

TEST_F(View, MouseDragOfAnInteriorPointBendsTheStretchAndTellsTheOwnerOnce) {
    SelectWithMouse(100, 400);
    ASSERT_EQ(GammaView::kSelected, view->Selection());
    EXPECT_EQ(100, view->SelectionStart());
    EXPECT_EQ(400, view->SelectionEnd());

    DragPoint(250, 700);
    EXPECT_EQ(1, owner.finished);
    EXPECT_EQ(GammaView::kNoDrag, view->Drag());
    EXPECT_NEAR(700, table[250], 2);
    EXPECT_EQ(200, table[100]);
    EXPECT_EQ(800, table[400]);
    EXPECT_EQ(198, table[99]);
    EXPECT_EQ(802, table[401]);
    EXPECT_EQ(IdentityGammaCurve(), backup) << "the backup holds the curve before the drag";
    // While dragging the previous curve is shown grey; afterwards only on request.
    view->SetCurve(false, 0, &table, &backup, true);
    EXPECT_EQ(QColor(192, 192, 192), view->Picture().pixelColor(200, 511 - 200));
    EXPECT_FALSE(ui::SaveWidgetPng(&window, STELL_GAMMA_PICTURES, "view-drag").empty());
}

TEST_F(View, DraggingAnEndOfTheSelectionStraightensTheStretch) {
    SelectWithMouse(100, 200);
    // The start stays at 200 and the end goes from 400 to 300, with a straight line between them:
    // index 150 lies halfway and gets 250. Cell 201 is outside and keeps 402.
    DragPoint(200, 300);
    EXPECT_EQ(1, owner.finished);
    EXPECT_EQ(200, table[100]);
    EXPECT_NEAR(250, table[150], 1);
    EXPECT_NEAR(300, table[200], 2);
    EXPECT_EQ(402, table[201]);
}

// The curve is a tone curve: however far the pointer goes, a drag stops where the curve would begin to fall.
TEST_F(View, ADragNeverMakesTheCurveFall) {
    // stored is the level where the drag has to stop. On the identity curve, which holds twice the
    // index, the end at 200 stays between table[100] = 200 and table[201] = 402, and the start at
    // 300 cannot go below table[299] = 598. An interior point stays between the levels of the
    // stretch's ends: at most 300 in 100 to 150, at least 600 in 300 to 350.
    struct Case {
        const char* name;
        int first, last, point, value, stored;
    } cases[] = {
        {"end pulled below the stretch's start", 100, 200, 200, 100, 200},
        {"end pulled above the next cell", 100, 200, 200, 900, 402},
        {"start pulled below the cell before it", 300, 400, 300, 40, 598},
        {"interior point pulled above the stretch's end", 100, 150, 120, 900, 300},
        {"interior point pulled below the stretch's start", 300, 350, 320, 20, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table = IdentityGammaCurve();
        SelectWithMouse(c.first, c.last);
        DragPoint(c.point, c.value);
        EXPECT_NEAR(c.stored, table[static_cast<std::size_t>(c.point)], 2);
        for (int i = 1; i < 512; ++i)
            ASSERT_GE(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i - 1)]) << i;
        Tap(Qt::Key_Escape); // drop the selection
    }
}

TEST_F(View, WithoutSelectionTheMouseCannotDragButShiftUpChangesOneCell) {
    MoveTo(QPoint(ColumnOf(300), view->PointPixel(300).y()));
    EXPECT_NE(Qt::SizeVerCursor, view->cursor().shape());

    const GammaCurve before = table;
    // The first Up under Shift takes hold of the caret's cell without changing it; the second
    // raises it by one, from 600 to 601.
    Key(QEvent::KeyPress, Qt::Key_Shift);
    Tap(Qt::Key_Up); // arms
    EXPECT_EQ(before, table);
    Tap(Qt::Key_Up);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(1, owner.finished);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(i == 300 ? before[300] + 1 : before[i], table[i]) << i;
    }

    // A press on the point starts a selection instead of a drag.
    Press(QPoint(ColumnOf(300), view->PointPixel(300).y()));
    EXPECT_EQ(GammaView::kNoDrag, view->Drag());
    EXPECT_EQ(GammaView::kSelecting, view->Selection());
}

TEST_F(View, ShiftArrowsSelectAndShiftDownDragsTheStretch) {
    MoveTo(QPoint(ColumnOf(200), 50));
    Key(QEvent::KeyPress, Qt::Key_Shift);
    Tap(Qt::Key_Right); // starts the selection at the caret
    for (int i = 0; i < 20; ++i)
        Tap(Qt::Key_Right);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    ASSERT_EQ(GammaView::kSelected, view->Selection());
    EXPECT_EQ(200, view->SelectionStart());
    EXPECT_EQ(220, view->SelectionEnd());

    // Without Shift the arrows move the caret inside the finished selection: two steps back give
    // 218, and thirty forward stop at its end.
    Tap(Qt::Key_Left);
    Tap(Qt::Key_Left);
    EXPECT_EQ(218, view->Caret());
    for (int i = 0; i < 30; ++i)
        Tap(Qt::Key_Right);
    EXPECT_EQ(220, view->Caret()) << "the caret stays inside the selection";

    // The caret is on the selection's end, so this drags an end point: 440 less ten levels is 430,
    // while the start keeps 400 and cell 221 keeps 442. The eleven presses make one drag, reported
    // once.
    Key(QEvent::KeyPress, Qt::Key_Shift);
    for (int i = 0; i < 11; ++i)
        Tap(Qt::Key_Down); // arm, then ten levels down
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(1, owner.finished);
    EXPECT_EQ(430, table[220]);
    EXPECT_EQ(400, table[200]);
    EXPECT_EQ(442, table[221]);
}

// Esc during a drag puts the curve back and tells nobody of the drag; the next drag carries only its own edit.
TEST_F(View, EscapeAbandonsTheDragAndRestoresTheCurve) {
    SelectWithMouse(100, 400);
    const QPoint on = view->PointPixel(250);
    MoveTo(QPoint(ColumnOf(250), on.y()));
    Press(on);
    MoveTo(QPoint(on.x(), 40), true);
    ASSERT_EQ(GammaView::kDragging, view->Drag());
    ASSERT_NE(IdentityGammaCurve(), table);
    Tap(Qt::Key_Escape);
    // The button comes up after Esc has ended the drag; this late release must not count as a
    // finished drag.
    Release(QPoint(on.x(), 40));
    EXPECT_EQ(0, owner.finished);
    EXPECT_EQ(1, owner.abandoned);
    EXPECT_EQ(IdentityGammaCurve(), table);
    EXPECT_EQ(GammaView::kNoSelection, view->Selection());

    // Esc without a drag only drops the selection.
    SelectWithMouse(10, 20);
    Tap(Qt::Key_Escape);
    EXPECT_EQ(1, owner.abandoned);
    EXPECT_EQ(GammaView::kNoSelection, view->Selection());

    // The abandoned drag covered 100 to 400, so leftovers of it would show in the cells below 300,
    // which this drag does not touch.
    SelectWithMouse(300, 500);
    DragPoint(400, 600);
    EXPECT_EQ(1, owner.finished);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(IdentityGammaCurve()[i], table[i]) << i;
}

TEST_F(View, TheMouseDoesNothingInWholeMode) {
    owner.part = false;
    SelectWithMouse(100, 200);
    EXPECT_EQ(GammaView::kNoSelection, view->Selection());
    Press(QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(1, view->Zoom());
}

TEST_F(View, DoubleClickSelectsTheWholeCurve) {
    // Qt delivers a double click as press, release, double click, release, so the test sends that
    // whole sequence.
    Press(QPoint(50, 50));
    Release(QPoint(50, 50));
    Mouse(QEvent::MouseButtonDblClick, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    Release(QPoint(50, 50));
    EXPECT_EQ(GammaView::kSelected, view->Selection());
    EXPECT_EQ(0, view->SelectionStart());
    EXPECT_EQ(511, view->SelectionEnd());
}

TEST_F(View, RightClickZoomsAroundTheCaretAndBack) {
    table[500] = 1002; // row 10
    view->SetCurve(true, 0, &table, &backup, false);
    MoveTo(QPoint(ColumnOf(500), 300));
    ASSERT_EQ(500, view->Caret());
    // At zoom 2 the picture shows 256 of its 512 columns and rows, so the origin cannot pass 256.
    // Caret 500 pushes x to that limit, and the point's row 10 keeps y at 0, although the pointer
    // itself is at row 300.
    Press(QPoint(ColumnOf(500), 300), Qt::RightButton);
    EXPECT_EQ(2, view->Zoom());
    EXPECT_EQ(QPoint(256, 0), view->Origin());
    EXPECT_FALSE(owner.axisShown);
    // Zoomed, a pixel covers half a column.
    MoveTo(QPoint(200, 100));
    EXPECT_EQ((200 + 1 + 1) / 2 + 256, view->Caret());
    EXPECT_FALSE(ui::SaveWidgetPng(&window, STELL_GAMMA_PICTURES, "view-zoomed").empty());

    Press(QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(1, view->Zoom());
    EXPECT_EQ(QPoint(0, 0), view->Origin());
    EXPECT_TRUE(owner.axisShown);

    // Not while a selection is being made.
    Press(QPoint(10, 10));
    Press(QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(1, view->Zoom());
}

TEST_F(View, ReadoutsShowInputAndOutputLevels) {
    // The percentages are cut, not rounded: 255 of 511 is 49.9 and shows 49, while 512 of 1023 is
    // 50.05 and shows 50.
    table[255] = 512;
    view->SetCurve(false, 0, &table, &backup, false);
    MoveTo(QPoint(ColumnOf(255), 200));
    EXPECT_EQ(" 49 %(  255 [ 0 - 511 ] )", input->text().toStdString());
    EXPECT_EQ(" 50 %(  512 [ 0 - 1023 ] )", output->text().toStdString());
    // Pixel 600 lies right of the 512 columns, so the caret stops at the last index, 511.
    MoveTo(QPoint(600, 200));
    EXPECT_EQ("100 %(  511 [ 0 - 511 ] )", input->text().toStdString());
    EXPECT_EQ("100 %( 1023 [ 0 - 1023 ] )", output->text().toStdString());

    // Whole mode after a reset shows the last index.
    owner.part = false;
    view->SetCurve(true, 0, &table, &backup, false);
    EXPECT_EQ("100 %( 1023 [ 0 - 1023 ] )", output->text().toStdString());
}

} // namespace
