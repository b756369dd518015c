// The video wall structure queries and clearing wall membership.
#include "TreeTestSupport.h"

#include <filesystem>

namespace {

// Writes the wall structure for each test before its body runs, so a tree made there loads two
// walls: wall 1 under Hall, with an enlarge group, and wall 2 directly under the root.
class TreeWallTest : public TreeTest {
protected:
    void SetUp() override {
        // Has to come first, since it sets the data folder that WriteWallStructure writes into.
        TreeTest::SetUp();
        WriteWallStructure();
    }

    // Gathers the return value and the four outputs of GetWallContext, so one EXPECT_EQ compares
    // the whole answer through the defaulted operator.
    struct Context {
        HTREEITEM holder;
        HTREEITEM wallGroup;
        int wallNumber;
        HTREEITEM enlargeGroup;
        int enlargeNumber;
        bool operator==(const Context&) const = default;
    };

    static Context ContextOf(const CPanelTreeCtrl& tree, HTREEITEM item) {
        // Starts zeroed, so a -1 in a result was written by GetWallContext and is not left over
        // from here.
        Context c{};
        c.holder = tree.GetWallContext(item, &c.wallGroup, &c.wallNumber, &c.enlargeGroup, &c.enlargeNumber);
        return c;
    }
};

// Checks that the same context is found from different starting points: the holder, a group inside
// the wall, or a monitor.
TEST_F(TreeWallTest, WallContextFindsTheStructureAroundAnItem) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    HTREEITEM hall = tree->FindGroupItem(4);
    HTREEITEM wall1 = tree->FindGroupItem(5);
    HTREEITEM enlarge = tree->FindGroupItem(6);
    HTREEITEM wall2 = tree->FindGroupItem(7);
    HTREEITEM root = tree->GetRootItem();
    // The wall number 1 and block number 7 are those stored in the monitor records, not the group
    // numbers 5 and 6. Monitor 3 sits beside the enlarge group rather than in it, yet still
    // reports it.
    const Context first{hall, wall1, 1, enlarge, 7};
    // A wall member, the executed enlarge member (the enlarge search wins), the wall group and the holder.
    EXPECT_EQ(first, ContextOf(*tree, tree->FindItemByNumber(3, false)));
    EXPECT_EQ(first, ContextOf(*tree, tree->FindItemByNumber(4, false)));
    EXPECT_EQ(first, ContextOf(*tree, enlarge));
    EXPECT_EQ(first, ContextOf(*tree, hall));
    // The root holds Multi Group-002: found from the root, from a monitor in it and from the wall's member.
    const Context second{root, wall2, 2, nullptr, -1};
    // Monitor 1 belongs to no wall itself, but its parent, the root, holds one. Wall 2 has no
    // enlarge group, hence null and -1.
    EXPECT_EQ(second, ContextOf(*tree, root));
    EXPECT_EQ(second, ContextOf(*tree, tree->FindItemByNumber(1, false)));
    EXPECT_EQ(second, ContextOf(*tree, tree->FindItemByNumber(5, false)));
    // Outside any wall.
    EXPECT_EQ((Context{nullptr, nullptr, -1, nullptr, -1}), ContextOf(*tree, tree->FindItemByNumber(2, false)));

    HTREEITEM wallGroup = nullptr;
    int wallNumber = 0;
    // The return value is the holder; the wall group comes back through the pointer.
    EXPECT_EQ(hall, tree->FindWallGroup(tree->FindItemByNumber(3, false), &wallGroup, &wallNumber));
    EXPECT_EQ(wall1, wallGroup);
    EXPECT_EQ(1, wallNumber);
    // The outputs still hold wall1 and 1 from the call above, so null and -1 show that a failed
    // search resets them.
    EXPECT_EQ(nullptr, tree->FindWallGroup(nullptr, &wallGroup, &wallNumber));
    EXPECT_EQ(nullptr, wallGroup);
    EXPECT_EQ(-1, wallNumber);
    HTREEITEM enlargeGroup = nullptr;
    int enlargeNumber = 0;
    // Starting at the wall group reaches the enlarge group below it and still returns Hall as the
    // holder.
    EXPECT_EQ(hall, tree->FindEnlargeGroup(wall1, &wallGroup, &wallNumber, &enlargeGroup, &enlargeNumber));
    EXPECT_EQ(enlarge, enlargeGroup);
    EXPECT_EQ(7, enlargeNumber);
    // Starting at the holder finds nothing here, although GetWallContext does find the structure
    // from Hall. Null output pointers are accepted.
    EXPECT_EQ(nullptr, tree->FindEnlargeGroup(hall, nullptr, nullptr, nullptr, nullptr));

    EXPECT_TRUE(tree->IsWallGroup(wall1));
    EXPECT_TRUE(tree->IsWallGroup(wall2));
    // The holder of a wall group does not count as one, and neither does the enlarge group inside
    // it.
    EXPECT_FALSE(tree->IsWallGroup(hall));
    EXPECT_FALSE(tree->IsWallGroup(enlarge));
    EXPECT_FALSE(tree->IsWallGroup(root));
    EXPECT_TRUE(tree->IsEnlargeGroup(enlarge));
    EXPECT_FALSE(tree->IsEnlargeGroup(wall1));
    // Being an executed member of an enlarge group does not make a monitor item one.
    EXPECT_FALSE(tree->IsEnlargeGroup(tree->FindItemByNumber(4, false)));
    EXPECT_FALSE(tree->IsEnlargeGroup(nullptr));
}

TEST_F(TreeWallTest, OutsideTheCurrentWallComparesWallNumbers) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    // 99 is no wall number in the data, so a later 1 or -1 must have been written by the call.
    int wall = 99;
    // With currentWall still at its initial value, items in no wall count as inside and a member
    // of wall 1 counts as outside.
    EXPECT_FALSE(tree->IsOutsideCurrentWall(tree->GetRootItem(), &wall));
    EXPECT_TRUE(tree->IsOutsideCurrentWall(tree->FindItemByNumber(3, false), &wall));
    EXPECT_EQ(1, wall);
    EXPECT_FALSE(tree->IsOutsideCurrentWall(tree->FindItemByNumber(2, false), &wall));
    EXPECT_EQ(-1, wall);
    // From here the comparison is with wall 1: no item gives -1 and is outside, the enlarge group
    // belongs to wall 1 and is inside, and monitor 5 gives 2 and is outside.
    tree->currentWall = 1;
    EXPECT_TRUE(tree->IsOutsideCurrentWall(nullptr, &wall));
    EXPECT_EQ(-1, wall);
    EXPECT_FALSE(tree->IsOutsideCurrentWall(tree->FindGroupItem(6), &wall));
    EXPECT_TRUE(tree->IsOutsideCurrentWall(tree->FindItemByNumber(5, false), &wall));
    EXPECT_EQ(2, wall);
}

// Hall (4), Multi Group-001 (5) and Enlarge Group-001 (6) are nested, so their depths are 1, 2 and
// 3. Monitors give 0 for both measures, however deep they sit.
TEST_F(TreeWallTest, DepthsCountGroupLevels) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    EXPECT_EQ(0, tree->GetItemDepth(tree->GetRootItem()));
    EXPECT_EQ(1, tree->GetItemDepth(tree->FindGroupItem(4)));
    EXPECT_EQ(3, tree->GetItemDepth(tree->FindGroupItem(6)));
    EXPECT_EQ(0, tree->GetItemDepth(tree->FindItemByNumber(4, false)));
    // Counts the levels below the group: 5 and 6 under Hall make 2. The root's 3 comes from this
    // branch, as Office with Desk reaches just 2.
    EXPECT_EQ(2, tree->GetSubgroupDepth(tree->FindGroupItem(4)));
    EXPECT_EQ(0, tree->GetSubgroupDepth(tree->FindGroupItem(6)));
    EXPECT_EQ(3, tree->GetSubgroupDepth(tree->GetRootItem()));
    EXPECT_EQ(0, tree->GetSubgroupDepth(tree->FindItemByNumber(1, false)));
    // A monitor resolves to the group that contains it, while a group resolves to itself.
    EXPECT_EQ(tree->FindGroupItem(5), tree->GetDropTargetGroup(tree->FindItemByNumber(3, false)));
    EXPECT_EQ(tree->FindGroupItem(5), tree->GetDropTargetGroup(tree->FindGroupItem(5)));
}

// Starting at the root affects the wall the root holds and leaves wall 1 under Hall alone. Both
// the tree and the saved tables are checked.
TEST_F(TreeWallTest, ClearingWallPlacesMovesMembersToTheHolderAndDropsEmptiedGroups) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    tree->ClearWallAssignments(tree->GetRootItem(), CPanelTreeCtrl::kClearWallPlace);
    // Multi Group-002 lost its only member to the root and went; Hall's wall holds a group, so it stays.
    EXPECT_EQ(nullptr, tree->FindGroupItem(7));
    // StoredGroup answers number -1 when no row matches, so the group is gone from Groups.csv as
    // well.
    EXPECT_EQ(-1, StoredGroup(7).number);
    HTREEITEM freed = tree->FindItemByNumber(5, false);
    EXPECT_EQ(tree->GetRootItem(), freed->parent());
    // Without its wall place the item carries the plain monitor image.
    EXPECT_EQ(CPanelTreeCtrl::kImageMonitor, tree->GetItemImageIndex(freed));
    const TOLVEX_PANEL_DATA stored = StoredPanel(5);
    // 0 is the root's group number: the record has followed the item out of group 7.
    EXPECT_EQ(0, stored.parentGroup);
    EXPECT_EQ(0, stored.wallAssigned);
    EXPECT_EQ(-1, stored.wallNo);
    EXPECT_EQ(-1, stored.wallCell);
    EXPECT_NE(nullptr, tree->FindGroupItem(5));
    // Monitor 3 keeps its wall place, which shows that the clearing did not descend into Hall's
    // wall.
    EXPECT_EQ(1, StoredPanel(3).wallAssigned);
    // Nothing of this goes to the undo snapshots.
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp")));
    EXPECT_FALSE(FileExists(DataFile("Groups.tmp")));
}

// Started at the wall group, the clearing lifts monitor 4 one level, from group 6 into group 5,
// and removes the emptied enlarge group from the tree and from Groups.csv.
TEST_F(TreeWallTest, ClearingEnlargeBlocksMovesExecutedMembersIntoTheWallGroup) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    tree->ClearWallAssignments(tree->FindGroupItem(5), CPanelTreeCtrl::kClearEnlarge);
    EXPECT_EQ(nullptr, tree->FindGroupItem(6));
    EXPECT_EQ(-1, StoredGroup(6).number);
    EXPECT_EQ(tree->FindGroupItem(5), tree->FindItemByNumber(4, false)->parent());
    const TOLVEX_PANEL_DATA stored = StoredPanel(4);
    EXPECT_EQ(5, stored.parentGroup);
    EXPECT_EQ(1, stored.wallAssigned); // only the enlarge membership went
    // The fixture stored enlarged 1, state 2, block 7 and first area 1, so each of these four
    // checks sees a value that really changed.
    EXPECT_EQ(0, stored.enlarged);
    EXPECT_EQ(0, stored.enlargeState);
    EXPECT_EQ(-1, stored.enlargeNo);
    EXPECT_EQ(-1, stored.enlargeArea[0]);
    // The wall member had no enlarge block: it stays where it is.
    EXPECT_EQ(5, StoredPanel(3).parentGroup);
}

} // namespace
