// The monitor-grid preview offscreen on an owner page that records what the preview asks of it: cells and their
// ids, what they hold, the highlight, clicks by owner kind, drags from a tree, scrolling of large walls, and the
// drawing of the cells (saved as pictures under the build folder and checked pixel by pixel).
#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/testing/widget_png.h"
#include "ui/text.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// An owner page that writes down every call of the preview.
class RecordingOwner : public QWidget, public CEnlargeOwner {
public:
    // Large enough for the layout rectangle that SetUp gives the preview, which ends at 620, 410,
    // with a margin left for points outside the preview.
    RecordingOwner() { resize(640, 480); }

    // The call is written down before the hook runs, so the record keeps its order even when the
    // hook rebuilds the grid. The flags appear as words only when set: a plain selection of cell 4
    // reads "select 4".
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override {
        calls.push_back("select " + std::to_string(cell) + (selectInTree ? " tree" : "") + (force ? " force" : ""));
        if (onSelect)
            onSelect(cell);
    }
    void BeginBlockMark(int cell) override { calls.push_back("begin " + std::to_string(cell)); }
    void EndBlockMark(int cell) override { calls.push_back("end " + std::to_string(cell)); }
    void AssignSelectedMonitor() override { calls.push_back("assign"); }

    // The calls in the order they came. Tests clear the list between steps to see the calls of one
    // step alone.
    Calls calls;
    // Lets a test act as the owner in the middle of a press; when empty, the selection is only
    // recorded and the preview's current cell stays as it was.
    std::function<void(int)> onSelect;
};

class EnlargeFrameTest : public ::testing::Test {
protected:
    // Builds the preview without cells; each test creates the grid it needs. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        owner = std::make_unique<RecordingOwner>();
        frame = new CEnlargeFrame(owner.get());
        frame->SetLayoutRect({20, 10, 600, 400});
        owner->show();
        // The pointer tests send their events to the native window, so it has to be on screen
        // before the first of them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    }

    // Gives null when no widget has the id or when the widget found is not a cell.
    CEnlargeChildWnd* CellById(int id) const {
        return dynamic_cast<CEnlargeChildWnd*>(ui::FindControlWidget(owner.get(), id));
    }
    // A click on the cell through the owner's window, as the pointer makes it.
    void Click(int cell, Qt::MouseButton button = Qt::LeftButton) {
        pointer::Click(frame->Cell(cell), button);
        EXPECT_TRUE(pointer::PointerFree());
    }
    // TrackDragPoint and DropOnCell take screen coordinates, unlike the clicks, which go by the
    // window.
    QPoint GlobalCentre(int cell) const { return frame->Cell(cell)->mapToGlobal(frame->Cell(cell)->rect().center()); }
    // Collects every highlighted cell instead of the current one, so a highlight left behind on an
    // old cell shows up as a second entry. The loop relies on Cell returning null past the last
    // cell.
    std::vector<int> SelectedCells() const {
        std::vector<int> selected;
        for (int i = 0; frame->Cell(i); ++i) {
            if (frame->Cell(i)->IsSelected())
                selected.push_back(i);
        }
        return selected;
    }

    std::unique_ptr<RecordingOwner> owner;
    CEnlargeFrame* frame = nullptr;
};

TEST_F(EnlargeFrameTest, CreatesOneCellPerPositionAtItsPlaceInTheGrid) {
    frame->CreateCells(3, 2, false, 1);
    const ENLARGE_LAYOUT& layout = frame->Layout();
    EXPECT_EQ(frame->geometry(), QRect(layout.frame.left, layout.frame.top, layout.frame.width, layout.frame.height));
    // The grid is 2 * 112 = 224 high in a layout rectangle 400 high, which leaves 88 above and
    // below: 10 + 88 = 98.
    EXPECT_EQ(frame->geometry(), QRect(20, 98, 600, 224)) << "3x2 in 600 wide: cells 200x112, centred";
    for (int i = 0; i < 6; ++i) {
        CEnlargeChildWnd* cell = CellById(i + 1);
        ASSERT_EQ(cell, frame->Cell(i)) << "id = index + 1";
        EXPECT_EQ(ui::ToStdString(cell->windowTitle()), std::to_string(i + 1));
        // Landscape cells run along the rows: cell 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so it
        // sits at 200, 112.
        EXPECT_EQ(cell->geometry(), QRect(200 * (i % 3), 112 * (i / 3), 200, 112)) << i;
        EXPECT_TRUE(cell->isVisible());
    }
    EXPECT_EQ(frame->Cell(6), nullptr);
    int rows = 0;
    int columns = 0;
    EXPECT_EQ(frame->GetGridSize(&rows, &columns), 6);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    // Both outputs are optional; the return value alone gives the number of cells.
    EXPECT_EQ(frame->GetGridSize(nullptr, nullptr), 6);

    // Portrait: up the columns from the right.
    frame->SetPortrait(true);
    // The sizes are read after the turn because it lays the cells out anew without a call to
    // CreateCells. With two rows, cell i stands in column 2 - i / 2 and row i % 2, so cell 5 is at
    // the bottom left.
    const int cw = frame->Layout().cellWidth;
    const int ch = frame->Layout().cellHeight;
    EXPECT_EQ(frame->Cell(0)->pos(), QPoint(2 * cw, 0));
    EXPECT_EQ(frame->Cell(1)->pos(), QPoint(2 * cw, ch));
    EXPECT_EQ(frame->Cell(2)->pos(), QPoint(cw, 0));
    EXPECT_EQ(frame->Cell(5)->pos(), QPoint(0, ch));

    // A new grid replaces the cells and the old ones answer to no id.
    frame->CreateCells(2, 2, false, 1);
    EXPECT_EQ(frame->GetGridSize(nullptr, nullptr), 4);
    // The old cells may still exist as widgets until their deferred deletion, so they must give up
    // their ids at once or a lookup could find one of them.
    EXPECT_EQ(CellById(5), nullptr);
    EXPECT_EQ(CellById(4), frame->Cell(3));
}

TEST_F(EnlargeFrameTest, CellsHoldMonitorsAndColoursOnlyInsideTheGrid) {
    frame->CreateCells(2, 2, false, 1);
    // Of these five calls only the first two may take effect; a position outside the grid or a
    // null name leaves everything as it was.
    frame->SetCellMonitor(1, 17, "[017]");
    frame->SetCellMonitor(3, 4, "[004]");
    frame->SetCellMonitor(4, 9, "[009]");  // past the end
    frame->SetCellMonitor(-1, 9, "[009]"); // before the start
    frame->SetCellMonitor(2, 9, nullptr);  // no name
    EXPECT_EQ(frame->CountAssignedCells(), 2);

    struct Case {
        int cell;
        bool assigned;
        int number;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, true, 17}, Case{2, false, 0}, Case{3, true, 4}, Case{4, false, -5},
                          Case{-1, false, -5}}) {
        // The odd start value tells two answers apart: an empty cell inside the grid writes 0,
        // while a position outside leaves the output untouched.
        int number = -5;
        EXPECT_EQ(frame->GetCellMonitor(c.cell, &number), c.assigned) << c.cell;
        EXPECT_EQ(number, c.number) << c.cell;
    }
    EXPECT_EQ(frame->Cell(1)->Text(), "[017]");

    frame->SetCellColor(3, 2, 7);
    frame->SetCellColor(9, 1, 0); // outside: ignored
    EXPECT_EQ(frame->GetCellColorMode(3), 2);
    EXPECT_EQ(frame->Cell(3)->ColorIndex(), 7);
    // Outside the grid the colour mode reads as 0, the same as for a plain cell.
    EXPECT_EQ(frame->GetCellColorMode(9), 0);

    // Clearing an empty cell fails and leaves the output alone; an assigned cell gives its number and is plain.
    int number = -5;
    EXPECT_FALSE(frame->ClearCell(0, &number));
    EXPECT_FALSE(frame->ClearCell(7, &number));
    EXPECT_EQ(number, -5);
    // The number is handed out before the cell is emptied. Clearing also resets the colour mode to
    // 0, the colour index to -1 and the text, so nothing of the old monitor stays visible.
    EXPECT_TRUE(frame->ClearCell(3, &number));
    EXPECT_EQ(number, 4);
    EXPECT_FALSE(frame->Cell(3)->IsAssigned());
    EXPECT_EQ(frame->GetCellColorMode(3), 0);
    EXPECT_EQ(frame->Cell(3)->ColorIndex(), -1);
    EXPECT_EQ(frame->Cell(3)->Text(), "");
    EXPECT_TRUE(frame->ClearCell(1, nullptr));
    EXPECT_EQ(frame->CountAssignedCells(), 0);

    // Without cells nothing is found.
    frame->DeleteCells();
    // Both a missing grid and a null output must be accepted here.
    EXPECT_FALSE(frame->GetCellMonitor(0, nullptr));
    EXPECT_EQ(frame->GetCellColorMode(0), 0);
    EXPECT_EQ(frame->CountAssignedCells(), 0);
}

TEST_F(EnlargeFrameTest, TheHighlightMovesStaysAndClears) {
    frame->CreateCells(3, 2, false, 1);
    EXPECT_EQ(SelectedCells(), std::vector<int>{0}) << "cell 0 is current from the start";
    frame->SetCurrentCell(4);
    EXPECT_EQ(SelectedCells(), std::vector<int>{4});
    // Cells 0 to 5 exist, so 6 is refused and the highlight stays. That differs from -1 below,
    // which is a valid way to have no current cell.
    frame->SetCurrentCell(6); // at the end: nothing changes
    EXPECT_EQ(frame->GetCurrentCell(), 4);
    EXPECT_EQ(SelectedCells(), std::vector<int>{4});
    // A rebuilt grid highlights the kept cell again.
    frame->CreateCells(3, 3, false, 1);
    EXPECT_EQ(SelectedCells(), std::vector<int>{4});
    frame->SetCurrentCell(-1);
    EXPECT_EQ(frame->GetCurrentCell(), -1);
    EXPECT_TRUE(SelectedCells().empty());
    frame->SetCurrentCell(2);
    EXPECT_EQ(SelectedCells(), std::vector<int>{2});
}

// Three rows in portrait put cells 0 to 2 down the right column and 3 to 5 down the left. Read as
// displayed, left to right and top to bottom, the order is 3, 0, 4, 1, 5, 2, and the search
// follows that order and not the cell numbers.
TEST_F(EnlargeFrameTest, NextFreeCellFollowsTheDisplayOfThePortraitGrid) {
    frame->CreateCells(2, 3, true, 0);
    frame->SetCurrentCell(0);
    frame->SetCellMonitor(0, 1, "A");
    EXPECT_EQ(frame->FindNextFreeCell(), 4) << "from the top right to the left of the second row";
    frame->SetCellMonitor(4, 2, "B");
    frame->SetCellMonitor(1, 3, "C");
    // After cell 0 the order gives 4 and 1, both taken now, and then 5.
    EXPECT_EQ(frame->FindNextFreeCell(), 5);
    frame->SetCurrentCell(-1);
    EXPECT_EQ(frame->FindNextFreeCell(), 3) << "no current cell: the top-left cell";
}

// Owner kind 0 gets a block mark around each selection, even on an empty cell: begin and select on
// the press, end on the release. The other kinds tried here hear only of cells that hold a
// monitor.
TEST_F(EnlargeFrameTest, ClicksReachTheOwnerByItsKind) {
    struct Case {
        int ownerKind;
        Calls onEmptyCell;
        Calls onAssignedCell;
    };
    // Cell 1 stays empty and cell 2 gets a monitor in each round. Kind 9 is there to show that a
    // kind beyond the first few behaves like the other non-wall ones.
    const Case cases[] = {
        {0, {"begin 1", "select 1 tree force", "end 1"}, {"begin 2", "select 2 tree force", "end 2"}},
        {1, {}, {"select 2 tree force"}},
        {2, {}, {"select 2 tree force"}},
        {3, {}, {"select 2 tree force"}},
        {4, {}, {"select 2 tree force"}},
        {9, {}, {"select 2 tree force"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("owner kind " + std::to_string(c.ownerKind));
        // A new grid for each kind drops the cells of the round before, so cell 1 is empty again.
        frame->CreateCells(3, 2, false, c.ownerKind);
        EXPECT_EQ(frame->IsNonWallOwner(), c.ownerKind != 0);
        frame->SetCellMonitor(2, 5, "[005]");
        owner->calls.clear();
        Click(1);
        EXPECT_EQ(owner->calls, c.onEmptyCell);
        owner->calls.clear();
        Click(2);
        EXPECT_EQ(owner->calls, c.onAssignedCell);
        owner->calls.clear();
        Click(2, Qt::RightButton);
        EXPECT_TRUE(owner->calls.empty()) << "right clicks are swallowed";
    }
}

TEST_F(EnlargeFrameTest, AnOwnerMayRebuildTheGridFromACellClick) {
    frame->CreateCells(2, 2, false, 0);
    // The hook runs inside the press handler of a cell that it replaces, so the preview must not
    // destroy that cell on the spot.
    owner->onSelect = [this](int cell) {
        frame->CreateCells(3, 3, false, 0);
        frame->SetCurrentCell(cell);
    };
    Click(3); // the pressed cell is replaced while its press is handled
    EXPECT_EQ(frame->GetGridSize(nullptr, nullptr), 9);
    // The mark is begun but never ended here, unlike in the test below, where a grid of the same
    // size is rebuilt and the end still comes.
    EXPECT_EQ(owner->calls, (Calls{"begin 3", "select 3 tree force"})) << "the old cell's release reaches no one";
    // Deferred deletions wait for the event loop; without this call the four old cells could still
    // be counted next to the nine new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old cells go
    int cells = 0;
    for (QWidget* widget : owner->findChildren<QWidget*>())
        cells += dynamic_cast<CEnlargeChildWnd*>(widget) ? 1 : 0;
    EXPECT_EQ(cells, 9);
    EXPECT_EQ(SelectedCells(), std::vector<int>{3});
}

// The release comes to the cell that took the press; the block ends at the cell under the pointer then, also
// when the owner rebuilt a grid of the same size while the press was handled.
TEST_F(EnlargeFrameTest, AReleaseOverAnotherCellEndsTheMarkThere) {
    struct Case {
        const char* name;
        bool rebuildOnPress;
        int from;
        int to; // -1: released outside the preview
        Calls calls;
    };
    const Case cases[] = {
        {"another cell", false, 0, 4, {"begin 0", "select 0 tree force", "end 4"}},
        {"the same cell", false, 2, 2, {"begin 2", "select 2 tree force", "end 2"}},
        {"outside the preview", false, 1, -1, {"begin 1", "select 1 tree force", "end -1"}},
        {"a grid rebuilt on the press", true, 5, 3, {"begin 5", "select 5 tree force", "end 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CreateCells(3, 2, false, 0);
        // Set again in each round because it holds that round's case by reference.
        owner->onSelect = [&](int) {
            if (c.rebuildOnPress)
                frame->CreateCells(3, 2, false, 0);
        };
        owner->calls.clear();
        // Both points are worked out before the press, since the press may replace the cells. They
        // stay right afterwards because the rebuilt grid has the same size and place.
        const QPoint start = pointer::InWindow(frame->Cell(c.from), pointer::CentreOf(frame->Cell(c.from)));
        // For -1 the point lies 5 pixels up and left of the preview's corner, which is still
        // inside the owner's window.
        const QPoint end = c.to >= 0 ? pointer::InWindow(frame->Cell(c.to), pointer::CentreOf(frame->Cell(c.to)))
                                     : QPoint(frame->geometry().left() - 5, frame->geometry().top() - 5);
        // The events go to the window and not to a cell, so Qt itself chooses the widget that
        // receives the press, the move and the release.
        QTest::mousePress(owner->windowHandle(), Qt::LeftButton, {}, start);
        QTest::mouseMove(owner->windowHandle(), end);
        QTest::mouseRelease(owner->windowHandle(), Qt::LeftButton, {}, end);
        EXPECT_EQ(owner->calls, c.calls);
        EXPECT_TRUE(pointer::PointerFree());
    }
}

TEST_F(EnlargeFrameTest, DragTrackingAndDropAskTheVideoWallPage) {
    frame->CreateCells(3, 2, false, 0);
    frame->SetCurrentCell(0);
    // True means that the point is over a cell. The owner is told only when that cell is not the
    // current one, and without the tree and force flags of a click.
    EXPECT_TRUE(frame->TrackDragPoint(GlobalCentre(4)));
    EXPECT_EQ(owner->calls, (Calls{"select 4"}));
    owner->calls.clear();
    // Cell 0 is still current although cell 4 was reported: the preview leaves the change to the
    // owner, and this owner only records.
    EXPECT_TRUE(frame->TrackDragPoint(GlobalCentre(0))) << "over the current cell: nothing to tell";
    EXPECT_TRUE(owner->calls.empty());
    const QPoint outside = frame->mapToGlobal(QPoint(-5, -5));
    // Leaving the grid reports cell -1, so the owner can drop its selection.
    EXPECT_FALSE(frame->TrackDragPoint(outside));
    EXPECT_EQ(owner->calls, (Calls{"select -1"}));
    owner->calls.clear();
    frame->DropOnCell(outside);
    EXPECT_TRUE(owner->calls.empty());
    // A drop asks for the assignment alone. It names no cell and selects none, so the owner has to
    // go by the selection made while dragging.
    frame->DropOnCell(GlobalCentre(5));
    EXPECT_EQ(owner->calls, (Calls{"assign"}));
}

TEST_F(EnlargeFrameTest, ALargeWallScrollsOverAllItsColumnsAndRows) {
    // At most five columns and five rows are shown at once here, so 7x6 hides two columns and one
    // row; these make up the scroll ranges checked below.
    frame->CreateCells(7, 6, false, 1);
    const ENLARGE_LAYOUT& layout = frame->Layout();
    ASSERT_EQ(layout.visibleColumns, 5);
    ASSERT_EQ(layout.visibleRows, 5);
    QScrollBar* across = frame->horizontalScrollBar();
    QScrollBar* down = frame->verticalScrollBar();
    EXPECT_TRUE(across->isVisible());
    EXPECT_TRUE(down->isVisible());
    EXPECT_EQ(frame->viewport()->width(), 5 * layout.cellWidth);
    EXPECT_EQ(frame->viewport()->height(), 5 * layout.cellHeight);
    EXPECT_EQ(across->maximum(), 2 * layout.cellWidth) << "the last two columns come into view";
    EXPECT_EQ(down->maximum(), layout.cellHeight);

    across->setValue(across->maximum());
    down->setValue(down->maximum());
    const QRect shown = frame->viewport()->rect();
    EXPECT_TRUE(shown.contains(frame->Cell(41)->geometry())) << "the bottom-right cell";
    // Scrolling moves the cells themselves, so the first one ends up at a negative position in the
    // viewport.
    EXPECT_EQ(frame->Cell(0)->pos(), QPoint(-2 * layout.cellWidth, -layout.cellHeight));
    // Clicks go by the cell, wherever it has scrolled to.
    frame->SetCellMonitor(41, 41, "[041]");
    Click(41);
    // The record has not been cleared in this test, so it also shows that building and scrolling
    // the grid tell the owner nothing.
    EXPECT_EQ(owner->calls, (Calls{"select 41 tree force"}));

    // A small wall has no bars.
    frame->CreateCells(5, 5, false, 1);
    EXPECT_FALSE(frame->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(frame->verticalScrollBar()->isVisible());
}

TEST_F(EnlargeFrameTest, TheBlockListLendsMonitorsAndTheirCells) {
    // The monitors live on the test's stack and the list keeps their addresses, so it must neither
    // copy nor delete them. They have to outlive their place in the list.
    PANEL_DATA first(kPanelKindMonitor);
    first.wallCell = 4;
    PANEL_DATA second(kPanelKindMonitor);
    second.wallCell = 5;
    frame->AddBlockMonitor(&first);
    frame->AddBlockMonitor(&second);
    EXPECT_EQ(frame->GetBlockCount(), 2);
    EXPECT_EQ(frame->GetBlockMonitor(1), &second);
    EXPECT_EQ(frame->GetBlockCell(0), 4);
    // Positions outside the list give null for the monitor and -1 for the cell.
    EXPECT_EQ(frame->GetBlockMonitor(2), nullptr);
    EXPECT_EQ(frame->GetBlockCell(-1), -1);
    frame->ClearBlockList();
    EXPECT_EQ(frame->GetBlockCount(), 0);
}

TEST_F(EnlargeFrameTest, ALongNameEndsInAnEllipsis) {
    frame->CreateCells(6, 2, false, 1);
    frame->SetCellMonitor(0, 1, "[001]");
    frame->SetCellMonitor(1, 2, "[002] A monitor name far too long for its cell");
    EXPECT_EQ(ui::ToStdString(frame->Cell(0)->DisplayText()), "[001]");
    const QString shown = frame->Cell(1)->DisplayText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << ui::ToStdString(shown);
    EXPECT_TRUE(shown.startsWith("[002]")) << ui::ToStdString(shown);
    // The shortened text, ellipsis included, has to stay at least two pixels narrower than the
    // cell.
    EXPECT_LE(frame->Cell(1)->fontMetrics().horizontalAdvance(shown), frame->Cell(1)->width() - 2);
}

// The colour of the pixel at the cell's top-left inner corner (inside the black frame, away from the text).
QColor FillOf(const QImage& picture, const CEnlargeFrame* frame, int cell) {
    // Three pixels in from the corner is past the frame line and before the text. The cell's
    // geometry counts from the viewport, while the picture shows the whole preview, so the point
    // is mapped before it is read.
    const QPoint corner = frame->Cell(cell)->geometry().topLeft() + QPoint(3, 3);
    return picture.pixelColor(frame->viewport()->mapTo(frame, corner));
}

QColor Rgb(const ENLARGE_COLOR& c) {
    return QColor(c.red, c.green, c.blue);
}

TEST_F(EnlargeFrameTest, DrawsEachCellInTheColourOfItsState) {
    struct Shot {
        const char* name;
        int columns, rows;
        bool portrait;
    };
    // Cells 0 to 5 exist in both grids, so the same checks serve the landscape and the portrait
    // picture.
    for (const Shot& shot : {Shot{"landscape-4x3", 4, 3, false}, Shot{"portrait-3x2", 3, 2, true}}) {
        SCOPED_TRACE(shot.name);
        frame->CreateCells(shot.columns, shot.rows, shot.portrait, 1);
        const int count = shot.columns * shot.rows;
        // Starts at 1 so that cell 0 stays empty and shows the colour of an empty cell.
        for (int i = 1; i < count; ++i) {
            // Adding 100 and cutting the first digit pads the number to two digits: 7 gives 107
            // and then "07", 11 gives "11".
            const std::string name = "[" + std::to_string(100 + i).substr(1) + "] Wall";
            frame->SetCellMonitor(i, i, name.c_str());
        }
        frame->SetCellColor(2, 1, -1);      // block being marked
        // The group's colour is its number modulo 10, so group 3 takes colour 3 and group 14 takes
        // colour 4.
        frame->SetCellColor(3, 2, 3 % 10);  // executed block of group 3
        frame->SetCellColor(4, 2, 14 % 10); // executed block of group 14
        // Cell 1 has a monitor and no colour mode, so the current colour must win over the plain
        // one that cell 5 shows.
        frame->SetCurrentCell(1);           // current with a monitor
        const QImage picture = frame->grab().toImage();
        // The saved picture is for looking at; the pixel checks below use the one grabbed above.
        const std::string saved = ui::SaveWidgetPng(frame, STELL_PREVIEW_PICTURES, shot.name);
        EXPECT_FALSE(saved.empty());
        EXPECT_TRUE(std::filesystem::exists(saved));

        EXPECT_EQ(FillOf(picture, frame, 0), Rgb({255, 255, 255})) << "empty";
        EXPECT_EQ(FillOf(picture, frame, 1), Rgb({100, 180, 200})) << "current";
        EXPECT_EQ(FillOf(picture, frame, 2), Rgb({255, 255, 0})) << "marking";
        EXPECT_EQ(FillOf(picture, frame, 3), Rgb(kEnlargeGroupColors[3]));
        EXPECT_EQ(FillOf(picture, frame, 4), Rgb(kEnlargeGroupColors[4]));
        EXPECT_EQ(FillOf(picture, frame, 5), Rgb({200, 255, 255})) << "plain";
        // The black frame of each cell.
        const QPoint topLeft = frame->viewport()->mapTo(frame, frame->Cell(5)->geometry().topLeft());
        EXPECT_EQ(picture.pixelColor(topLeft), QColor(Qt::black));
        // A rebuilt grid keeps the current cell, so it is cleared here to start the next picture
        // without a highlight.
        frame->SetCurrentCell(-1);
    }
}

} // namespace
