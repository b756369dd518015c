// Dragging: which items may be dragged and dropped where, drags with the real mouse, the wall layout that moves
// with a wall group, and auto-scrolling near the edges.
#include "TreeTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>

namespace {

// The fixture adds a wall structure to the base data, and each test builds a tree in one mode from
// the store. Some tests ask the drag rules directly; the others press, move and release on the
// tree's viewport, then compare three views of the outcome: the items in the tree, the calls
// recorded by the listener and the rows read back from the store. A drag can be left with the
// button held, so that a test can look at the cursor and highlight before it lets go.
class TreeDragDropTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        WriteWallStructure("1,3,4", "1,5,6");
    }

    HTREEITEM Group(const CPanelTreeCtrl& tree, int number) { return tree.FindGroupItem(number); }
    // Groups and monitors are numbered separately: 3 names a monitor here and a different item in
    // Group.
    HTREEITEM Monitor(const CPanelTreeCtrl& tree, int number) { return tree.FindItemByNumber(number, false); }

    // Drags from one item's label to another's with the left button, in steps.
    void Drag(TestTree& tree, HTREEITEM from, HTREEITEM to, bool release = true) {
        QWidget* viewport = tree.viewport();
        const QPoint start = tree.LabelPoint(from);
        Press(viewport, start);
        // The first move only starts the drag: it goes 2 pixels beyond Qt's start distance, so
        // with a distance of 10 the pointer moves 12 to the right. The move to the target then
        // arrives while a drag is already running.
        MoveHeld(viewport, start + QPoint(QApplication::startDragDistance() + 2, 0));
        MoveHeld(viewport, tree.LabelPoint(to));
        // Without the release the button stays down, and the caller has to send its own Release
        // once it has checked the state in mid-drag.
        if (release) {
            Release(viewport, tree.LabelPoint(to));
        }
    }

    static Qt::CursorShape OverrideShape() {
        const QCursor* cursor = QApplication::overrideCursor();
        // With no override cursor set there is no shape to read. BitmapCursor stands for that, a
        // value no test expects, so a missing cursor fails the comparison instead of dereferencing
        // null.
        return cursor ? cursor->shape() : Qt::BitmapCursor;
    }
};

struct DropCase {
    const char* what;
    // Chooses the lookup for the number in dragged: FindGroupItem when true, FindItemByNumber when
    // false.
    bool draggedIsGroup;
    int dragged;
    bool ontoGroup; // the item under the cursor; number 0 with a group means the root
    int onto;
    bool allowed;
};

TEST_F(TreeDragDropTest, CanDropFollowsParentsWallsAndDepth) {
    // A drop onto a monitor counts as a drop onto its group. Depth decides the group rows: group 1
    // holds group 2, so putting 1 into 3 would push 2 a level too deep, while group 3 holds no
    // subgroup and may go into 1. A wall group is exempt, as 5 may take its enlarge group 6 into
    // 3, but a holder takes one wall only, which is why 5 may not join 7 under the root.
    const std::vector<DropCase> cases = {
        {"monitor onto its own parent", false, 1, true, 0, false},
        {"monitor onto a group", false, 1, true, 1, true},
        {"monitor onto a monitor of a group", false, 1, false, 2, true},
        {"monitor out to the root", false, 2, true, 0, true},
        {"monitor onto a wall group", false, 1, true, 5, false},
        {"monitor onto an enlarge group inside a wall", false, 1, true, 6, false},
        {"monitor onto a wall member (its wall group)", false, 1, false, 3, false},
        {"monitor onto a wall's holder", false, 1, true, 4, true},
        {"wall member out of its wall", false, 3, true, 3, true},
        {"wall member onto a group holding a wall", false, 3, true, 4, false},
        {"group with a subgroup onto a top group", true, 1, true, 3, false},
        {"group without subgroups onto a top group", true, 3, true, 1, true},
        {"subgroup onto another top group", true, 2, true, 3, true},
        {"subgroup onto its own parent", true, 2, true, 1, false},
        {"group onto its own child", true, 1, true, 2, false},
        {"group onto itself", true, 3, true, 3, false},
        {"top group onto the root", true, 3, true, 0, false},
        {"subgroup out to the root", true, 2, true, 0, true},
        {"enlarge group anywhere", true, 6, true, 3, false},
        {"wall group with its enlarge group onto a top group", true, 5, true, 3, true},
        {"wall group onto the root that holds another wall", true, 5, true, 0, false},
        {"wall group held by the root onto a top group", true, 7, true, 1, true},
        {"holder with its wall onto a top group", true, 4, true, 3, true},
        {"group onto a wall group", true, 3, true, 7, false},
        {"group onto a wall's holder", true, 3, true, 4, true},
    };
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    for (const DropCase& c : cases) {
        HTREEITEM dragged = c.draggedIsGroup ? Group(*tree, c.dragged) : Monitor(*tree, c.dragged);
        // The root needs its own branch because FindGroupItem finds nothing for number 0.
        HTREEITEM onto =
            c.ontoGroup ? (c.onto == 0 ? tree->GetRootItem() : Group(*tree, c.onto)) : Monitor(*tree, c.onto);
        // CanDrop answers false for a null target, so without this check a row that expects a
        // refusal would pass even if its item did not exist.
        ASSERT_TRUE(dragged && onto) << c.what;
        EXPECT_EQ(c.allowed, tree->CanDrop(dragged, onto)) << c.what;
    }
    // The table cannot express these two: the root as the dragged item, and no item under the
    // cursor.
    EXPECT_FALSE(tree->CanDrop(tree->GetRootItem(), Group(*tree, 1)));
    EXPECT_FALSE(tree->CanDrop(Monitor(*tree, 1), nullptr));
}

TEST_F(TreeDragDropTest, CanDragDependsOnTheMode) {
    auto registration = MakeTree(CPanelTreeCtrl::kModeRegistration);
    EXPECT_TRUE(registration->CanDrag(Monitor(*registration, 1)));
    EXPECT_TRUE(registration->CanDrag(Group(*registration, 1)));
    EXPECT_FALSE(registration->CanDrag(Monitor(*registration, 3))); // wall member
    EXPECT_FALSE(registration->CanDrag(registration->GetRootItem()));
    // The global Monitor builds a table row; the qualifier is needed because the fixture's own
    // Monitor, which looks up an item, hides it. The rows are written before the wall tree is
    // made, since a tree loads them when it is built.
    WritePanels({::Monitor(1, "[001] Free"), ::Monitor(2, "[002] Tv", 0, "PELMAR")});
    auto wall = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    EXPECT_TRUE(wall->CanDrag(Monitor(*wall, 1)));
    EXPECT_FALSE(wall->CanDrag(Monitor(*wall, 2))); // not usable on the wall
    EXPECT_FALSE(wall->CanDrag(Group(*wall, 1)));
    auto operation = MakeTree(CPanelTreeCtrl::kModeOperation);
    EXPECT_FALSE(operation->CanDrag(Monitor(*operation, 1)));
}

TEST_F(TreeDragDropTest, DraggingAMonitorOntoAGroupMovesItThereInTheStore) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    // The drag stops over wall group 5 with the button still down, so the refusal can be seen
    // before the pointer moves on to a valid target.
    Drag(*tree, Monitor(*tree, 1), Group(*tree, 5), false);
    ASSERT_TRUE(tree->IsDragging());
    EXPECT_EQ(Monitor(*tree, 1), tree->GetCaretItem());
    EXPECT_EQ(nullptr, tree->GetDropHighlightItem()); // a wall group takes no drop
    EXPECT_EQ(Qt::ForbiddenCursor, OverrideShape());
    MoveHeld(tree->viewport(), tree->LabelPoint(Monitor(*tree, 2)));
    EXPECT_EQ(Group(*tree, 1), tree->GetDropHighlightItem()); // the monitor's group is the target
    EXPECT_EQ(Qt::DragMoveCursor, OverrideShape());
    EXPECT_FALSE(listener_.dragOvers.empty());
    Release(tree->viewport(), tree->LabelPoint(Monitor(*tree, 2)));

    // The release must clear everything the drag set up: the dragging state, the override cursor
    // and the highlight.
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(nullptr, tree->GetDropHighlightItem());
    EXPECT_EQ(1u, listener_.dragDrops.size());
    EXPECT_EQ(1, StoredPanel(1).parentGroup);
    // The item is looked up again after the drop, so the checks do not rely on a handle taken
    // before the move.
    HTREEITEM moved = Monitor(*tree, 1);
    EXPECT_EQ(Group(*tree, 1), moved->parent());
    EXPECT_EQ(moved, tree->GetCaretItem());
}

TEST_F(TreeDragDropTest, AWallGroupTakesItsLayoutToItsNewHolder) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    // Hall keeps a portrait 3 x 4 wall (rows 3, columns 4); Store gets it with the wall group.
    Drag(*tree, Group(*tree, 5), Group(*tree, 3));
    // The new parent is checked in the store and in the tree, because a drop has to change both
    // alike.
    EXPECT_EQ(3, StoredGroup(5).parentGroup);
    EXPECT_EQ(Group(*tree, 3), Group(*tree, 5)->parent());
    EXPECT_EQ(Group(*tree, 5), Group(*tree, 6)->parent()); // the subtree came along
    const TOLVEX_GROUP_DATA store = StoredGroup(3);
    EXPECT_EQ(1, store.portrait);
    EXPECT_EQ(3, store.rows);
    EXPECT_EQ(4, store.columns);
    // The item's data in memory must carry the new layout too, not just the stored row.
    EXPECT_EQ(1, tree->GetItemData(Group(*tree, 3))->portrait);

    // A wall group held by the root takes the root record's layout (portrait, 5 rows, 6 columns).
    Drag(*tree, Group(*tree, 7), Group(*tree, 1));
    const TOLVEX_GROUP_DATA office = StoredGroup(1);
    EXPECT_EQ(1, office.portrait);
    EXPECT_EQ(5, office.rows);
    EXPECT_EQ(6, office.columns);
}

TEST_F(TreeDragDropTest, AVetoedCaretChangeStartsNoDrag) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    // The press on a monitor first asks for a caret change. When the listener refuses it, the
    // later moves with the button held must not turn into a drag.
    listener_.allowChange = false;
    Drag(*tree, Monitor(*tree, 1), Group(*tree, 1), false);
    EXPECT_FALSE(tree->IsDragging());
    Release(tree->viewport(), tree->LabelPoint(Group(*tree, 1)));
    EXPECT_EQ(0, StoredPanel(1).parentGroup);
    EXPECT_TRUE(listener_.dragDrops.empty());
}

TEST_F(TreeDragDropTest, TheWallTreeDragsMonitorsOutWhereTheListenerTakesThem) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    listener_.dragOverAnswer = true;
    // In this mode the listener's answer alone decides the cursor. Group 1 is under the pointer,
    // yet the tree highlights no target of its own.
    Drag(*tree, Monitor(*tree, 1), Group(*tree, 1), false);
    ASSERT_TRUE(tree->IsDragging());
    EXPECT_EQ(Qt::DragMoveCursor, OverrideShape());
    EXPECT_EQ(nullptr, tree->GetDropHighlightItem());
    listener_.dragOverAnswer = false;
    // The changed answer shows only after another move, which makes the tree ask the listener
    // again.
    MoveHeld(tree->viewport(), tree->LabelPoint(Group(*tree, 3)));
    EXPECT_EQ(Qt::ForbiddenCursor, OverrideShape());
    // The listener receives the drop point in screen coordinates, so the expected point is mapped
    // before the release.
    const QPoint end = tree->viewport()->mapToGlobal(tree->LabelPoint(Group(*tree, 3)));
    Release(tree->viewport(), tree->LabelPoint(Group(*tree, 3)));
    ASSERT_EQ(1u, listener_.dragDrops.size());
    EXPECT_EQ(end, listener_.dragDrops[0]);
    EXPECT_EQ(0, StoredPanel(1).parentGroup); // the wall tree moves nothing itself
}

TEST_F(TreeDragDropTest, DraggingNearAnEdgeScrollsFasterFurtherOut) {
    std::vector<TOLVEX_PANEL_DATA> many;
    for (int number = 1; number <= 80; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "[%03d]", number);
        many.push_back(::Monitor(number, name));
    }
    WritePanels(many);
    // Without the group table the tree is one flat list of 80 monitors under the root, far taller
    // than the 200 pixels set below.
    std::filesystem::remove(DataFile("Groups.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    tree->resize(320, 200);
    QScrollBar* bar = tree->verticalScrollBar();
    // The bar must reach beyond 30, or setValue would clamp and the values expected below would
    // not hold.
    ASSERT_GT(bar->maximum(), 30);
    bar->setValue(30);
    HTREEITEM first = tree->itemAt(QPoint(5, 5));
    ASSERT_NE(nullptr, first);
    QWidget* viewport = tree->viewport();
    Press(viewport, tree->LabelPoint(first));
    MoveHeld(viewport, tree->LabelPoint(first) + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(tree->IsDragging());

    // 30 pixels above the top edge: one line up on every fourth tick.
    MoveHeld(viewport, viewport->mapFrom(tree.get(), QPoint(20, -30)));
    std::vector<int> values;
    // The bar moves on ticks 4 and 8, from 30 to 29 and then to 28.
    for (int tick = 1; tick <= 8; ++tick) {
        tree->Tick();
        values.push_back(bar->value());
    }
    EXPECT_EQ((std::vector<int>{30, 30, 30, 29, 29, 29, 29, 28}), values);
    // 5 pixels below the top edge: on every sixth tick (the count goes on: 12 and 18).
    MoveHeld(viewport, viewport->mapFrom(tree.get(), QPoint(20, 5)));
    values.clear();
    for (int tick = 9; tick <= 18; ++tick) {
        tree->Tick();
        values.push_back(bar->value());
    }
    EXPECT_EQ((std::vector<int>{28, 28, 28, 27, 27, 27, 27, 27, 27, 26}), values);
    // 110 pixels below the bottom edge: every tick, downwards.
    MoveHeld(viewport, viewport->mapFrom(tree.get(), QPoint(20, tree->height() + 100)));
    // Two ticks give two lines down, from 26 to 28, with no waiting for a fourth or sixth tick.
    tree->Tick();
    tree->Tick();
    EXPECT_EQ(28, bar->value());
    // In the middle nothing moves.
    MoveHeld(viewport, viewport->mapFrom(tree.get(), QPoint(20, tree->height() / 2)));
    tree->Tick();
    EXPECT_EQ(28, bar->value());
    Release(viewport, viewport->mapFrom(tree.get(), QPoint(20, tree->height() / 2)));
    EXPECT_FALSE(tree->IsDragging());
    // Once the drag has ended, a further tick must leave the bar where it is.
    tree->Tick();
    EXPECT_EQ(28, bar->value());
}

} // namespace
