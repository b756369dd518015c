// Caret and check-box selection, the mouse and keys, the notifications and the selection queries.
#include "TreeTestSupport.h"

#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QScrollBar>

namespace {

// The tests load a small store into a tree, act on it with mouse, keys or direct calls, and then
// compare what the selection queries return with what the listener was told. Without check boxes
// the selection is the monitor at the caret; with them it is the set of checked monitors, and
// groups and root follow what they hold. A tree reads the store when it is built and again when
// its check boxes come back on, so rows are written before either step. Listener records are
// cleared between phases so that a count covers the latest action only.
class TreeSelectionTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        // Floor lies under the root and holds Corner, which stays empty. With the rows below,
        // Floor holds monitors 2, 3 and 5 and the root holds 1 and 4, so the tree order of the
        // monitors is 2, 3, 5, 1, 4.
        WriteGroups(2, {GroupRow(1, "Floor", 0), GroupRow(2, "Corner", 1)});
        WritePanels({Monitor(1, "[001] A"), Monitor(2, "[002] B", 1), Monitor(3, "[003] DUMMY", 1),
                     Monitor(4, "[004] P", 0, "PELMAR"), Monitor(5, "[005] C", 1, "QVR-7701")});
    }

    // The order of the array is kept, so comparisons with the result check the tree order as well
    // as the members. Each entry must be non-null.
    static std::vector<int> Numbers(const PanelDataArray& items) {
        std::vector<int> numbers;
        for (const PANEL_DATA* data : items) {
            numbers.push_back(data->number);
        }
        return numbers;
    }

    // Returns null when the tree holds no such monitor, which the delete test relies on.
    static HTREEITEM MonitorItem(const CPanelTreeCtrl& tree, int number) {
        return tree.FindItemByNumber(number, false);
    }
};

TEST_F(TreeSelectionTest, SingleModeSelectsTheCaretMonitorOnly) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    // The single null entry is a marker: if a query that selects nothing touched the array, its
    // size would no longer be 1.
    PanelDataArray selected{nullptr};
    EXPECT_EQ(0, tree->GetSelectedMonitors(&selected));
    // A new tree has its caret on the root, and the root yields no item data.
    EXPECT_EQ(nullptr, tree->GetCaretItemData());

    // A group as caret: nothing selected, the array left as it was.
    HTREEITEM floor = tree->FindGroupItem(1);
    Press(tree->viewport(), tree->LabelPoint(floor));
    Release(tree->viewport(), tree->LabelPoint(floor));
    EXPECT_EQ(floor, tree->GetCaretItem());
    EXPECT_EQ(0, tree->GetSelectedMonitors(&selected));
    EXPECT_EQ(1u, selected.size());
    ASSERT_EQ(1u, listener_.clicks.size());
    EXPECT_EQ(floor, listener_.clicks[0].item);
    EXPECT_FALSE(listener_.clicks[0].checkClick);
    // The test asks for at least one change notification and leaves the exact number open.
    EXPECT_GE(listener_.selChanges, 1);
    // The dummy, monitor 3, is counted here as well: 2, 3 and 5 make three.
    EXPECT_EQ(3, tree->CountCaretGroupMonitors());
    PanelDataArray under;
    tree->GetMonitorsUnderCaret(&under);
    EXPECT_EQ((std::vector<int>{2, 3, 5}), Numbers(under));
    std::vector<int> numbers;
    tree->GetSubtreeNumbers(&numbers);
    // Groups and monitors share this list, so 2 appears twice: first group Corner, then monitor 2.
    // Each group comes before what it holds.
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 5}), numbers);

    HTREEITEM b = MonitorItem(*tree, 2);
    Press(tree->viewport(), tree->LabelPoint(b));
    Release(tree->viewport(), tree->LabelPoint(b));
    // The null marker has to go before Numbers reads the array, because it would be dereferenced
    // there.
    selected.clear();
    EXPECT_EQ(1, tree->GetSelectedMonitors(&selected));
    EXPECT_EQ((std::vector<int>{2}), Numbers(selected));
    EXPECT_EQ(2, tree->GetCaretItemData()->number);
    // With a monitor at the caret the count is that of the group holding it, Floor again.
    EXPECT_EQ(3, tree->CountCaretGroupMonitors());

    // The right button moves the caret and reports no click.
    listener_.Clear();
    Press(tree->viewport(), tree->LabelPoint(MonitorItem(*tree, 1)), Qt::RightButton);
    EXPECT_EQ(MonitorItem(*tree, 1), tree->GetCaretItem());
    EXPECT_TRUE(listener_.clicks.empty());
    EXPECT_EQ(2, tree->CountCaretGroupMonitors()); // [001] and [004] lie directly in the root
}

TEST_F(TreeSelectionTest, TheRootCannotBeCollapsed) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    // The root must open again or stay open after a collapse; the same call on Floor below shows
    // that ordinary groups do collapse.
    tree->collapseItem(tree->GetRootItem());
    EXPECT_TRUE(tree->GetRootItem()->isExpanded());
    tree->collapseItem(tree->FindGroupItem(1));
    EXPECT_FALSE(tree->FindGroupItem(1)->isExpanded());
}

TEST_F(TreeSelectionTest, CheckingAGroupChecksItsMonitorsButNeverADummy) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    HTREEITEM floor = tree->FindGroupItem(1);
    // The check goes down to Corner and to monitors 2 and 5 but skips the dummy. Floor still
    // counts as checked, so an unchecked dummy does not hold its group back, while the root stays
    // unchecked because 1 and 4 are.
    tree->SetCheck(floor, true);
    EXPECT_TRUE(tree->GetCheck(floor));
    EXPECT_TRUE(tree->GetCheck(tree->FindGroupItem(2)));
    EXPECT_TRUE(tree->GetCheck(MonitorItem(*tree, 2)));
    EXPECT_FALSE(tree->GetCheck(MonitorItem(*tree, 3)));
    EXPECT_FALSE(tree->GetCheck(tree->GetRootItem()));
    PanelDataArray selected;
    EXPECT_EQ(2, tree->GetSelectedMonitors(&selected));
    EXPECT_EQ((std::vector<int>{2, 5}), Numbers(selected));

    // The root follows its children: all of them checked, then one unchecked.
    tree->SetCheck(MonitorItem(*tree, 1), true);
    tree->SetCheck(MonitorItem(*tree, 4), true);
    EXPECT_TRUE(tree->GetCheck(tree->GetRootItem()));
    // One unchecked monitor clears every level above it: Floor first, then the root.
    tree->SetCheck(MonitorItem(*tree, 5), false);
    EXPECT_FALSE(tree->GetCheck(floor));
    EXPECT_FALSE(tree->GetCheck(tree->GetRootItem()));
    // An empty group takes its own check.
    tree->SetCheck(tree->FindGroupItem(2), true);
    EXPECT_TRUE(tree->GetCheck(tree->FindGroupItem(2)));

    selected.clear();
    tree->SetCheck(tree->GetRootItem(), true);
    // Checking the root reaches all five monitors except the dummy, which leaves four.
    EXPECT_EQ(4, tree->GetSelectedMonitors(&selected));
    EXPECT_EQ((std::vector<int>{2, 5, 1, 4}), Numbers(selected)); // tree order: Floor's monitors first
}

TEST_F(TreeSelectionTest, ACheckBoxClickTogglesMovesTheCaretAndReportsACheckClick) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    HTREEITEM a = MonitorItem(*tree, 1);
    // The press lands on the box, not the label. It must toggle the box and move the caret in one
    // click, and the listener must be able to tell it from a label click.
    Press(tree->viewport(), tree->CheckBoxCenter(a));
    Release(tree->viewport(), tree->CheckBoxCenter(a));
    EXPECT_TRUE(tree->GetCheck(a));
    EXPECT_EQ(a, tree->GetCaretItem());
    ASSERT_EQ(1u, listener_.clicks.size());
    EXPECT_EQ(a, listener_.clicks[0].item);
    EXPECT_TRUE(listener_.clicks[0].checkClick);

    Press(tree->viewport(), tree->CheckBoxCenter(a));
    // The box is already cleared by the press, before any release has been sent.
    EXPECT_FALSE(tree->GetCheck(a));

    // A click on the label moves the caret and leaves the check box.
    listener_.Clear();
    HTREEITEM b = MonitorItem(*tree, 2);
    Press(tree->viewport(), tree->LabelPoint(b));
    Release(tree->viewport(), tree->LabelPoint(b));
    EXPECT_EQ(b, tree->GetCaretItem());
    EXPECT_FALSE(tree->GetCheck(b));
    ASSERT_EQ(1u, listener_.clicks.size());
    EXPECT_FALSE(listener_.clicks[0].checkClick);

    // Space toggles the caret's check box; in single mode it changes nothing.
    Key(tree.get(), Qt::Key_Space);
    EXPECT_TRUE(tree->GetCheck(b));
    Key(tree.get(), Qt::Key_Space);
    EXPECT_FALSE(tree->GetCheck(b));
    auto single = MakeTree(CPanelTreeCtrl::kModeOperation);
    // The caret of this new tree is on the root, so the key acts on the root.
    Key(single.get(), Qt::Key_Space);
    EXPECT_FALSE(single->GetCheck(single->GetRootItem()));
}

// A person clicks a monitor's name first and then its check box: each click on the box toggles it once and
// carries the change to its group, whatever was clicked before.
TEST_F(TreeSelectionTest, CheckBoxClicksAfterLabelClicksToggleOnceWithTheGroup) {
    WriteGroups(1, {GroupRow(1, "Floor", 0)});
    // Without the dummy and Corner, Floor's check depends on monitors 2 and 5 alone. Monitor 1
    // stays in the root and is never clicked.
    WritePanels({Monitor(1, "[001] A"), Monitor(2, "[002] B", 1), Monitor(5, "[005] C", 1)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    QWidget* viewport = tree->viewport();
    HTREEITEM floor = tree->FindGroupItem(1);
    HTREEITEM b = MonitorItem(*tree, 2);
    HTREEITEM c = MonitorItem(*tree, 5);
    const auto click = [&](QPoint pos) {
        Press(viewport, pos);
        Release(viewport, pos);
    };
    // One click on a box, optionally after a click on a label, with the states expected
    // afterwards. The boxes are not reset between steps, so each row builds on the one before and
    // the order matters.
    struct Step {
        HTREEITEM labelFirst; // clicked on its label before the box, or nullptr
        HTREEITEM box;
        bool bChecked, cChecked, floorChecked;
    };
    // Monitor 2 goes on, then 5, which completes Floor. Monitor 5 goes off and on, then 2 does the
    // same, and Floor follows each time. The last two rows click Floor's own box: it is checked at
    // that point, so the first click clears both monitors and the second checks them again.
    const Step steps[] = {
        {b, b, true, false, false},          {c, c, true, true, true},
        {nullptr, c, true, false, false},    {c, c, true, true, true},
        {nullptr, b, false, true, false},    {nullptr, b, true, true, true},
        {floor, floor, false, false, false}, {nullptr, floor, true, true, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (step.labelFirst) {
            click(tree->LabelPoint(step.labelFirst));
        }
        // The label click is dropped from the record, so the single click expected below is the
        // one on the box.
        listener_.Clear();
        click(tree->CheckBoxCenter(step.box));
        EXPECT_EQ(step.bChecked, tree->GetCheck(b)) << "step " << i;
        EXPECT_EQ(step.cChecked, tree->GetCheck(c)) << "step " << i;
        EXPECT_EQ(step.floorChecked, tree->GetCheck(floor)) << "step " << i;
        EXPECT_EQ(step.box, tree->GetCaretItem()) << "step " << i;
        ASSERT_EQ(1u, listener_.clicks.size()) << "step " << i;
        EXPECT_TRUE(listener_.clicks[0].checkClick) << "step " << i;
    }
    // A double click on a box toggles it twice, as two clicks do.
    DoubleClick(viewport, tree->CheckBoxCenter(b));
    EXPECT_TRUE(tree->GetCheck(b));
    EXPECT_TRUE(tree->GetCheck(floor));
}

// One selection of one or two monitors and the kind expected for it: 1 for a single model, 2 for
// mixed models, 3 as soon as the television type is among them. Kind 0, nothing selected, is
// checked in the test itself.
struct KindCase {
    const char* firstModel;
    int firstFlags;
    const char* secondModel; // nullptr: one monitor only
    int secondFlags;
    int kind;
};

TEST_F(TreeSelectionTest, SelectionModelKindTellsOneModelMixedAndTheTelevisionType) {
    // Option flags take part in the comparison: with the same model name, flags 0 and 2 still
    // count as one model, while 0 and 1 count as mixed. The television type wins whether it comes
    // first or second. Names are compared with regard to case here, so qvr-5501 beside QVR-5501 is
    // mixed.
    const std::vector<KindCase> cases = {
        {"QVR-5501", 0, "PELMAR", 0, 3},   {"QVR-5501", 0, "QVR-7701", 0, 2}, {"QVR-5501", 0, "QVR-5501", 2, 1},
        {"QVR-5501", 0, "QVR-5501", 1, 2}, {"PELMAR", 0, "QVR-5501", 0, 3},   {"QVR-5501", 3, nullptr, 0, 1},
        {"QVR-5501", 0, "qvr-5501", 0, 2},
    };
    for (const KindCase& c : cases) {
        // A null second model is printed as a dash, because a null pointer may not be appended to
        // a string.
        SCOPED_TRACE(std::string(c.firstModel) + " / " + (c.secondModel ? c.secondModel : "-"));
        TOLVEX_PANEL_DATA first = Monitor(1, "[001] First", 0, c.firstModel);
        first.optionFlags = c.firstFlags;
        std::vector<TOLVEX_PANEL_DATA> monitors{first};
        if (c.secondModel) {
            TOLVEX_PANEL_DATA second = Monitor(2, "[002] Second", 0, c.secondModel);
            second.optionFlags = c.secondFlags;
            monitors.push_back(second);
        }
        WritePanels(monitors);
        auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
        // Both outputs start with values no query would give. With nothing checked the kind is 0
        // and the model name must be emptied.
        std::string model = "untouched";
        int flags = -1;
        EXPECT_EQ(0, tree->GetSelectionModelKind(&model, &flags));
        EXPECT_EQ("", model);
        tree->SetCheck(tree->GetRootItem(), true);
        EXPECT_EQ(c.kind, tree->GetSelectionModelKind(&model, &flags));
        // Name and flags come from the first selected monitor, even when the kind says mixed or
        // television.
        EXPECT_EQ(c.firstModel, model);
        EXPECT_EQ(c.firstFlags, flags);
    }
}

TEST_F(TreeSelectionTest, ModelFamilyOfTheSelectionAndScheduleModelKind) {
    TOLVEX_PANEL_DATA a = Monitor(1, "[001] A", 0, "QVR-5501");
    TOLVEX_PANEL_DATA b = Monitor(2, "[002] B", 0, "qvr-5501");
    TOLVEX_PANEL_DATA c = Monitor(3, "[003] C", 0, "QVR-7701");
    TOLVEX_PANEL_DATA d = Monitor(4, "[004] D", 0, "PELMAR");
    // The schedule numbers put monitors 1 and 2 in schedule 1, 3 in schedule 2 and 4 in schedule
    // 3. Monitors 1 and 2 differ in the case of their model name only.
    a.scheduled = b.scheduled = c.scheduled = d.scheduled = 1;
    a.scheduleNo = b.scheduleNo = 1;
    c.scheduleNo = 2;
    d.scheduleNo = 3;
    WritePanels({a, b, c, d});
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    // An empty selection belongs to no family, whether any or all of its monitors are asked for.
    EXPECT_FALSE(tree->IsSelectedModelFamily(5, false));
    EXPECT_FALSE(tree->IsSelectedModelFamily(5, true));
    tree->SetCheck(tree->FindItemByNumber(1, false), true);
    tree->SetCheck(tree->FindItemByNumber(3, false), true);
    // With the second argument false, one monitor of the family is enough; with true, all selected
    // ones must belong to it. QVR-5501 and QVR-7701 together therefore satisfy families 5 and 7 in
    // the first sense, but not family 5 in the second.
    EXPECT_TRUE(tree->IsSelectedModelFamily(5, false));
    EXPECT_FALSE(tree->IsSelectedModelFamily(5, true));
    EXPECT_TRUE(tree->IsSelectedModelFamily(7, false));
    tree->SetCheck(tree->FindItemByNumber(3, false), false);
    EXPECT_TRUE(tree->IsSelectedModelFamily(5, true));

    std::string model;
    // The schedule queries look at the monitors assigned to the schedule, whatever is checked. Of
    // the two spellings the first monitor's is returned.
    EXPECT_EQ(1, tree->GetScheduleModelKind(1, &model)); // names compared without regard to case
    EXPECT_EQ("QVR-5501", model);
    EXPECT_EQ(1, tree->GetScheduleModelKind(3, &model));
    EXPECT_EQ("PELMAR", model);
    // No monitor has schedule 9: the kind is 0 and the name left from the query before is emptied.
    EXPECT_EQ(0, tree->GetScheduleModelKind(9, &model));
    EXPECT_EQ("", model);
    // Mixed schedules: assign C to schedule 1, then D.
    tree->GetItemData(tree->FindItemByNumber(3, false))->scheduleNo = 1;
    EXPECT_EQ(2, tree->GetScheduleModelKind(1, &model));
    tree->GetItemData(tree->FindItemByNumber(4, false))->scheduleNo = 1;
    EXPECT_EQ(3, tree->GetScheduleModelKind(1, &model));
}

TEST_F(TreeSelectionTest, TheOwnerCanVetoEveryCaretChange) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    listener_.allowChange = false;
    HTREEITEM b = MonitorItem(*tree, 2);
    // Three ways to move the caret are tried against the veto: the mouse, an arrow key and a
    // direct call. None may move it off the root or report a selection change.
    Press(tree->viewport(), tree->LabelPoint(b));
    Release(tree->viewport(), tree->LabelPoint(b));
    Key(tree.get(), Qt::Key_Down);
    tree->SelectItemByData(tree->GetItemData(b));
    EXPECT_EQ(tree->GetRootItem(), tree->GetCaretItem());
    EXPECT_EQ(0, listener_.selChanges);
    EXPECT_EQ(1u, listener_.clicks.size()); // the click is still reported

    listener_.allowChange = true;
    // With the veto lifted the same call succeeds and reports exactly one change.
    tree->SelectItemByData(tree->GetItemData(b));
    EXPECT_EQ(b, tree->GetCaretItem());
    EXPECT_EQ(1, listener_.selChanges);
}

TEST_F(TreeSelectionTest, CalibrationTreeSelectsMonitorsByTheirLabelOnly) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeCalibration);
    HTREEITEM a = MonitorItem(*tree, 1);
    // A press on the icon counts for nothing in this mode, and the listener hears of no click.
    Press(tree->viewport(), tree->IconCenter(a));
    Release(tree->viewport(), tree->IconCenter(a));
    EXPECT_TRUE(listener_.clicks.empty());
    Press(tree->viewport(), tree->LabelPoint(a));
    EXPECT_EQ(a, tree->GetCaretItem());
    ASSERT_EQ(1u, listener_.clicks.size());
    // The label press is reported as a check click although the tree was made without check boxes,
    // and it is reported before the release.
    EXPECT_TRUE(listener_.clicks[0].checkClick);

    // A group's label: the check click, then the ordinary click.
    listener_.Clear();
    HTREEITEM floor = tree->FindGroupItem(1);
    Press(tree->viewport(), tree->LabelPoint(floor));
    EXPECT_EQ(floor, tree->GetCaretItem());
    // One press gives two reports here, and their order is part of what is checked.
    ASSERT_EQ(2u, listener_.clicks.size());
    EXPECT_TRUE(listener_.clicks[0].checkClick);
    EXPECT_FALSE(listener_.clicks[1].checkClick);
}

TEST_F(TreeSelectionTest, DoubleClicksReportTheCaretAndToggleGroupsExceptInTheHistoryTree) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    HTREEITEM floor = tree->FindGroupItem(1);
    DoubleClick(tree->viewport(), tree->LabelPoint(floor));
    // Groups start expanded, so the double click closes Floor. In the history tree below, the same
    // gesture moves the caret and is reported, but the group stays open.
    EXPECT_FALSE(floor->isExpanded());
    ASSERT_EQ(1u, listener_.doubleClicks.size());
    EXPECT_EQ(floor, listener_.doubleClicks[0]);

    auto history = MakeTree(CPanelTreeCtrl::kModeCalibrationHistory);
    HTREEITEM group = history->FindGroupItem(1);
    DoubleClick(history->viewport(), history->LabelPoint(group));
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(group, history->GetCaretItem());
    ASSERT_EQ(1u, listener_.doubleClicks.size());
    EXPECT_EQ(group, listener_.doubleClicks[0]);
}

TEST_F(TreeSelectionTest, DeleteKeyDeletesOnlyInTheRegistrationTree) {
    // Registration, mode 1, is tested separately below. Mode 6 has no place in the list because
    // its tree holds no monitors to select.
    for (int mode : {0, 2, 3, 4, 5, 7}) {
        auto tree = MakeTree(mode);
        tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, 1)));
        Key(tree.get(), Qt::Key_Delete); // an unscripted question would fail the test
        EXPECT_NE(nullptr, MonitorItem(*tree, 1)) << mode;
    }
    // All five rows must still be stored after the key was pressed in each of these modes.
    EXPECT_EQ(5u, StoredPanels().size());

    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, 1)));
    // The answer has to be scripted before the key is pressed, since the question comes up while
    // the key is handled. After Cancel the monitor stays and remains at the caret, so the second
    // press asks about the same one.
    prompts_.AnswerMessage(ui::IDCANCEL);
    Key(tree.get(), Qt::Key_Delete);
    EXPECT_NE(nullptr, MonitorItem(*tree, 1));
    prompts_.AnswerMessage(ui::IDOK);
    Key(tree.get(), Qt::Key_Delete);
    EXPECT_EQ(nullptr, MonitorItem(*tree, 1));
    // The row must be gone from the store as well; a number of -1 tells that none was found.
    EXPECT_EQ(-1, StoredPanel(1).number);
    // Both presses asked, so entry 1 is the question that was answered with OK.
    ASSERT_EQ(2u, prompts_.Calls().size());
    EXPECT_EQ("The selected monitor will be deleted.\n\n  [001] A", prompts_.Calls()[1].message.text);
    EXPECT_EQ(ui::MB_OKCANCEL, prompts_.Calls()[1].Buttons());
    EXPECT_EQ(ui::MB_ICONQUESTION, prompts_.Calls()[1].Icon());
}

TEST_F(TreeSelectionTest, SwitchingCheckBoxesOffAndOnRestoresEachItemsState) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    tree->SetCheck(MonitorItem(*tree, 2), true);
    tree->SetCheck(MonitorItem(*tree, 4), true);
    tree->SetCheckMode(false);
    EXPECT_EQ("(Root)", ui::ToStdString(tree->GetRootItem()->text(0)));
    // Without the boxes the caret decides again. It is on the root, so nothing is selected, and a
    // null array is accepted.
    EXPECT_EQ(0, tree->GetSelectedMonitors(nullptr));

    // Meanwhile another program removes [005] and adds [000] before [002]: as many items, other places.
    TOLVEX_PANEL_DATA zero = Monitor(9, "[000] Zero", 1);
    // The item count stays the same while the places shift: the new monitor 9 sorts ahead of
    // monitor 2, where 2 used to be. States restored by position would check 9 and leave 2
    // unchecked.
    WritePanels({Monitor(1, "[001] A"), Monitor(2, "[002] B", 1), Monitor(3, "[003] DUMMY", 1),
                 Monitor(4, "[004] P", 0, "PELMAR"), zero});
    // Bringing the boxes back reloads the table and then gives each item its own former state; an
    // item not known before starts unchecked.
    tree->SetCheckMode(true);
    EXPECT_EQ("(All Monitors)", ui::ToStdString(tree->GetRootItem()->text(0)));
    PanelDataArray selected;
    tree->GetSelectedMonitors(&selected);
    EXPECT_EQ((std::vector<int>{2, 4}), Numbers(selected));
    EXPECT_FALSE(tree->GetCheck(MonitorItem(*tree, 9)));
}

// States come back by item; a group then follows the monitors it holds now, not the state it was saved with.
TEST_F(TreeSelectionTest, RestoredCheckStatesKeepGroupsConsistentWithTheirMonitors) {
    struct Case {
        const char* what;
        std::vector<int> checkedBefore;       // monitors checked before the boxes go off
        std::vector<TOLVEX_PANEL_DATA> after; // the table when they come back
        bool floorChecked;
        bool rootChecked;
    };
    // In the first case Floor was checked through 2 and 5, and the new monitor 6 arrives
    // unchecked, so Floor must lose its check. In the second, 5 was the one unchecked monitor;
    // once it is gone, Floor and the root hold checked monitors only and become checked.
    const std::vector<Case> cases = {
        {"a monitor added to a checked group",
         {2, 5},
         {Monitor(1, "[001] A"), Monitor(2, "[002] B", 1), Monitor(5, "[005] C", 1), Monitor(6, "[006] D", 1)},
         false,
         false},
        {"the one unchecked monitor removed", {2, 1}, {Monitor(1, "[001] A"), Monitor(2, "[002] B", 1)}, true, true},
    };
    for (const Case& c : cases) {
        // The tables are written afresh for each case, because the one before left its changed
        // rows in the store.
        WriteGroups(1, {GroupRow(1, "Floor", 0)});
        WritePanels({Monitor(1, "[001] A"), Monitor(2, "[002] B", 1), Monitor(5, "[005] C", 1)});
        auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
        for (int number : c.checkedBefore) {
            tree->SetCheck(MonitorItem(*tree, number), true);
        }
        tree->SetCheckMode(false);
        WritePanels(c.after);
        tree->SetCheckMode(true);
        EXPECT_EQ(c.floorChecked, tree->GetCheck(tree->FindGroupItem(1))) << c.what;
        EXPECT_EQ(c.rootChecked, tree->GetCheck(tree->GetRootItem())) << c.what;
        PanelDataArray selected;
        tree->GetSelectedMonitors(&selected);
        // The selection comes back in tree order, so checkedBefore has to list Floor's monitors
        // ahead of the root's, as in 2, 1.
        EXPECT_EQ(c.checkedBefore, Numbers(selected)) << c.what;
    }
}

} // namespace
