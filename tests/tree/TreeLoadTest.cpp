// Loading the tree from the store in every mode: which monitors, labels, images, order and the root record.
#include "TreeTestSupport.h"

#include "ui/text.h"

#include <QApplication>
#include <QScrollBar>
#include <filesystem>

namespace {

class TreeLoadTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        // Groups: Lobby (1) and Annex (3) under the root, Hall (2) in Lobby; the root keeps a 4 x 3 portrait wall.
        WriteGroups(3, {GroupRow(1, "Lobby", 0), GroupRow(2, "Hall", 1), GroupRow(3, "Annex", 0)},
                    "0,,0,1,3,4,10,20,30,40,50,60");
        TOLVEX_PANEL_DATA notInUse = Monitor(2, "[002] Beta", 1);
        notInUse.inUse = 0;
        TOLVEX_PANEL_DATA oldModel = Monitor(5, "[005] Old", 0, "QVR-1204");
        oldModel.scheduled = 1;
        oldModel.scheduleNo = 3;
        TOLVEX_PANEL_DATA wall = Monitor(6, "[006] Wall", 3, "QVR-4401");
        wall.wallAssigned = 1;
        wall.wallNo = 1;
        TOLVEX_PANEL_DATA unknown = Monitor(7, "[007] Zed", 0, "ZZZ-0000");
        unknown.wallAssigned = 1;
        unknown.enlarged = 1;
        unknown.enlargeNo = 12;
        unknown.scheduled = 1;
        unknown.scheduleNo = 4;
        // Stored out of order: the tree sorts.
        WritePanels({unknown, oldModel, Monitor(1, "[001] Alpha"), notInUse, Monitor(3, "[003] DUMMY", 1),
                     Monitor(4, "[004] Pel", 2, "PELMAR"), wall});
    }

    // number -> image of every monitor item.
    static std::map<int, int> Images(const CPanelTreeCtrl& tree) {
        std::map<int, int> images;
        PanelDataArray all;
        tree.GetAllItems(&all);
        for (const PANEL_DATA* data : all) {
            if (data->kind == kPanelKindMonitor) {
                images[data->number] = tree.GetItemImageIndex(tree.FindItemByNumber(data->number, false));
            }
        }
        return images;
    }
};

struct ModeCase {
    int mode;
    const char* rootLabel;
    std::map<int, int> images; // the monitors loaded, with their images
};

TEST_F(TreeLoadTest, EveryModeLoadsItsMonitorsWithItsImageRule) {
    const std::vector<ModeCase> cases = {
        {0, "(Root)", {{1, 1}, {3, 8}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        // Registration: every monitor; not in use 10, no model code 12, family outside 3-7 11, dummy 8.
        {1, "(Root)", {{1, 1}, {2, 10}, {3, 8}, {4, 1}, {5, 11}, {6, 1}, {7, 12}}},
        // Schedule with no current schedule: scheduled monitors are in another schedule.
        {2, "(Root)", {{1, 1}, {3, 8}, {4, 1}, {5, 6}, {6, 1}, {7, 6}}},
        // Video wall at 0 x 0: the television type is never usable, wall members 20, enlarge block 12 -> 23.
        {3, "(Root)", {{1, 1}, {3, 1}, {4, 8}, {5, 1}, {6, 20}, {7, 23}}},
        {4, "(Root)", {{1, 1}, {3, 8}, {4, 8}, {5, 1}, {6, 1}, {7, 1}}},
        {5, "(Root)", {{1, 1}, {3, 8}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {6, "(All Monitors)", {}},
        {7, "(Root)", {{1, 1}, {3, 8}, {4, 8}, {5, 1}, {6, 1}, {7, 1}}},
        {8, "(Root)", {{1, 1}, {3, 8}, {4, 8}, {5, 1}, {6, 1}, {7, 1}}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto tree = MakeTree(c.mode);
        ASSERT_NE(nullptr, tree->GetRootItem());
        EXPECT_EQ(c.rootLabel, ui::ToStdString(tree->GetRootItem()->text(0)));
        EXPECT_EQ(CPanelTreeCtrl::kImageRoot, tree->GetItemImageIndex(tree->GetRootItem()));
        EXPECT_EQ(c.images, Images(*tree));
        // The not-usable image and only it clears enabled.
        for (const auto& [number, image] : c.images) {
            EXPECT_EQ(image == 8 ? 0 : 1, tree->GetItemData(tree->FindItemByNumber(number, false))->enabled) << number;
        }
        // Groups are always there, with the group image, and the root is the caret.
        EXPECT_EQ(CPanelTreeCtrl::kImageGroup, tree->GetItemImageIndex(tree->FindGroupItem(2)));
        EXPECT_EQ(tree->GetRootItem(), tree->GetCaretItem());
    }
}

TEST_F(TreeLoadTest, ChildrenSortGroupsFirstThenByNameAndMonitorsCarryTheListenersSubText) {
    listener_.subTexts[5] = "Morning";
    auto tree = MakeTree(CPanelTreeCtrl::kModeSchedule);
    EXPECT_EQ((std::vector<std::string>{"Annex", "Lobby", "[001] Alpha", "[005] Old   -   <Morning>", "[007] Zed"}),
              ChildLabels(tree->GetRootItem()));
    HTREEITEM lobby = tree->FindGroupItem(1);
    EXPECT_EQ((std::vector<std::string>{"Hall", "[003] DUMMY"}), ChildLabels(lobby));
    EXPECT_EQ(lobby, tree->FindGroupItem(2)->parent());
    EXPECT_TRUE(lobby->isExpanded());
    EXPECT_EQ(nullptr, tree->FindGroupItem(0));
}

TEST_F(TreeLoadTest, ALabelLongerThanTheTreeIsWideScrollsSidewaysInsteadOfBeingCut) {
    listener_.subTexts[5] = "The schedule of the lobby on weekdays and holidays";
    auto tree = MakeTree(CPanelTreeCtrl::kModeSchedule);
    tree->resize(160, 200);
    QApplication::processEvents();
    HTREEITEM item = tree->FindItemByNumber(5, false);
    const QRect label = tree->visualItemRect(item);
    const int labelRight = label.left() + tree->fontMetrics().horizontalAdvance(item->text(0));
    // The column holds the whole label, and the scroll bar reaches its end.
    EXPECT_GE(tree->columnWidth(0), labelRight);
    EXPECT_GT(labelRight, tree->viewport()->width());
    EXPECT_GE(tree->horizontalScrollBar()->maximum(), labelRight - tree->viewport()->width());
}

TEST_F(TreeLoadTest, RootRecordComesFromTheGroupTableOrTheDefaults) {
    const auto layout = [](CPanelTreeCtrl& tree) {
        const tagTOLVEX_GROUP_DATA* root = tree.GetRootGroupData();
        return std::vector<int>{root->portrait, root->rows, root->columns, root->bezel[0], root->bezel[5]};
    };
    EXPECT_EQ((std::vector<int>{1, 3, 4, 10, 60}), layout(*MakeTree(CPanelTreeCtrl::kModeOperation)));
    std::filesystem::remove(DataFile("Groups.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    EXPECT_EQ((std::vector<int>{0, 2, 2, 50, 50}), layout(*tree));
    // Monitors of groups that are not there hang from the root.
    EXPECT_EQ(tree->GetRootItem(), tree->FindItemByNumber(4, false)->parent());
}

TEST_F(TreeLoadTest, CheckBoxesShowTheAllMonitorsRootAndStartAsWallMembershipInTheWallTree) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall, true);
    EXPECT_EQ("(All Monitors)", ui::ToStdString(tree->GetRootItem()->text(0)));
    EXPECT_TRUE(tree->GetCheck(tree->FindItemByNumber(6, false)));
    EXPECT_TRUE(tree->GetCheck(tree->FindItemByNumber(7, false)));
    EXPECT_FALSE(tree->GetCheck(tree->FindItemByNumber(1, false)));
    // Annex holds only the wall member: all its children are checked.
    EXPECT_TRUE(tree->GetCheck(tree->FindGroupItem(3)));
    EXPECT_FALSE(tree->GetCheck(tree->GetRootItem()));
    auto operation = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    EXPECT_FALSE(operation->GetCheck(operation->FindItemByNumber(6, false)));
}

TEST_F(TreeLoadTest, ScheduleImagesFollowTheCurrentSchedule) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeSchedule);
    tree->SetCurrentSchedule(3);
    EXPECT_EQ(CPanelTreeCtrl::kImageCurrentSchedule, tree->GetItemImageIndex(tree->FindItemByNumber(5, false)));
    EXPECT_EQ(CPanelTreeCtrl::kImageOtherSchedule, tree->GetItemImageIndex(tree->FindItemByNumber(7, false)));
    tree->SetCurrentSchedule(4);
    EXPECT_EQ(CPanelTreeCtrl::kImageOtherSchedule, tree->GetItemImageIndex(tree->FindItemByNumber(5, false)));
    EXPECT_EQ(CPanelTreeCtrl::kImageCurrentSchedule, tree->GetItemImageIndex(tree->FindItemByNumber(7, false)));
}

TEST_F(TreeLoadTest, WallImagesJudgeTheWallSize) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    HTREEITEM family4 = tree->FindItemByNumber(6, false);
    EXPECT_EQ(20, tree->GetItemImageIndex(family4));
    // A 3 x 2 wall is beyond family 4 (square walls only) but not beyond family 5.
    tree->SetWallSize(3, 2);
    tree->UpdateMonitorImages();
    EXPECT_EQ(CPanelTreeCtrl::kImageNotUsable, tree->GetItemImageIndex(family4));
    EXPECT_EQ(0, tree->GetItemData(family4)->enabled);
    EXPECT_EQ(CPanelTreeCtrl::kImageMonitor, tree->GetItemImageIndex(tree->FindItemByNumber(1, false)));
}

TEST_F(TreeLoadTest, CalibrationHistoryTreeHoldsGroupsOnly) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeCalibrationHistory);
    std::vector<int> numbers;
    tree->GetSubtreeNumbers(&numbers);
    EXPECT_EQ((std::vector<int>{0, 3, 1, 2}), numbers);
    EXPECT_EQ(nullptr, tree->FindItemByNumber(1, false));
}

TEST_F(TreeLoadTest, AtMost999MonitorsAreLoaded) {
    std::vector<TOLVEX_PANEL_DATA> many;
    for (int number = 1; number <= 1000; ++number) {
        many.push_back(Monitor(number, ("[" + std::to_string(number) + "]").c_str()));
    }
    WritePanels(many);
    std::filesystem::remove(DataFile("Groups.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    EXPECT_EQ(999, tree->GetRootItem()->childCount());
    EXPECT_EQ(nullptr, tree->FindItemByNumber(1000, false));
}

} // namespace
