// Every edit of the tree reaching the store: numbering, adding, updating, moving and deleting, with the
// questions, the calibration files, and the failures when another process holds a table file.
#include "TreeTestSupport.h"

#include "../TOLVEX/ChildProcess.h"
#include "Stellwarden/registry/MonitorNumbering.h"
#include "platform/clock.h"
#include "platform/named_lock.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QTest>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Whether another thread could take the store lock now (so nobody holds it).
bool StoreLockIsFree() {
    bool free = false;
    // The try runs on a new thread because a lock owned per thread, as a Windows mutex is, can be
    // taken again by its owner; a lock left behind by the test's own thread would then look free.
    std::thread([&free] {
        platform::NamedLock lock("Global\\Larkspan TOLVEX Lock");
        free = lock.TryAcquire();
        if (free) {
            // Released on the thread that took it, so that the check itself leaves nothing locked.
            // The join makes the result ready before it is returned.
            lock.Release();
        }
    }).join();
    return free;
}

// Kind, number, parent item's number and label of every item, in tree order.
std::vector<std::string> Snapshot(const CPanelTreeCtrl& tree) {
    std::vector<std::string> lines;
    PanelDataArray all;
    tree.GetAllItems(&all);
    for (const PANEL_DATA* data : all) {
        // Groups and monitors are numbered separately, so group 1 and monitor 1 can both exist;
        // the flag picks the right one.
        HTREEITEM item = tree.FindItemByNumber(data->number, data->kind == kPanelKindGroup);
        const PANEL_DATA* parent = tree.GetItemData(item->parent());
        // A parent without data is printed as 0. Monitor 2 directly under the root gives its kind,
        // then ":2 in 0 [002] Two", so a changed place, number or label shows up when two lists
        // are compared.
        lines.push_back(std::to_string(data->kind) + ":" + std::to_string(data->number) + " in " +
                        std::to_string(parent ? parent->number : 0) + " " + ui::ToStdString(item->text(0)));
    }
    return lines;
}

// Adds short lookups for groups and monitors and helpers for calibration files. The lookups search
// the tree on every call, which matters after edits that replace items or delete them.
class TreeStoreTest : public TreeTest {
protected:
    HTREEITEM Group(const CPanelTreeCtrl& tree, int number) { return tree.FindGroupItem(number); }
    HTREEITEM MonitorItem(const CPanelTreeCtrl& tree, int number) { return tree.FindItemByNumber(number, false); }

    void WriteCalibrationFile(const std::string& name) {
        fs::create_directories(DataFile("CalibrationData"));
        // The tests look at whether the file exists, not at its content, so any few bytes will do.
        WriteBytes(DataFile("CalibrationData/" + name), "[Data]\r\n");
    }
    bool CalibrationFileExists(const std::string& name) { return FileExists(DataFile("CalibrationData/" + name)); }
};

// ---- Numbering ----

struct NumberCase {
    std::vector<int> numbers;
    // 0 stands for a table with no number left.
    int next;
};

TEST_F(TreeStoreTest, NewMonitorsTakeTheNextNumberOrTheFirstGap) {
    std::vector<int> full;
    for (int number = 1; number <= 999; ++number) {
        full.push_back(number);
    }
    // The next number is one above the highest, so {1, 2, 3} gives 4 and {998} gives 999. Once 999
    // is taken the first gap counts: {1, 2, 4, 999} gives 3. A -1 among the numbers leads to the
    // gap as well, so {7, -1, 3} gives 1 and not 8.
    const std::vector<NumberCase> cases = {
        {{}, 1},   {{1, 2, 3}, 4},  {{5, 999}, 1}, {{1, 2, 4, 999}, 3}, {{998}, 999}, {{999}, 1},
        {{-1}, 1}, {{7, -1, 3}, 1}, {{0}, 1},      {full, 0},
    };
    for (const NumberCase& c : cases) {
        // A table of its own for each case, closed at the end of the pass, so no numbers carry
        // over into the next one.
        TOLVEX_HPANEL panels = TOLVEX_OpenPanel(nullptr);
        for (int number : c.numbers) {
            const TOLVEX_PANEL_DATA record = MakeMonitor(number, "x");
            TOLVEX_InsertPanelData(panels, -1, &record);
        }
        EXPECT_EQ(c.next, NextMonitorNumber(panels))
            << c.numbers.size() << " numbers, first " << (c.numbers.empty() ? 0 : c.numbers.front());
        TOLVEX_ClosePanel(panels);
    }
}

TEST_F(TreeStoreTest, AddMonitorStoresANumberedDefaultMonitorInTheCaretsGroup) {
    WriteGroups(1, {GroupRow(1, "Lobby", 0)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    // No panels table exists before the first add; storing the monitor creates it.
    EXPECT_FALSE(FileExists(DataFile("Panels.csv")));
    HTREEITEM first = tree->AddMonitor();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("[001]", ui::ToStdString(first->text(0)));
    EXPECT_EQ(first, tree->GetCaretItem());
    const TOLVEX_PANEL_DATA stored = StoredPanel(1);
    EXPECT_STREQ("[001]", stored.name);
    // A new tree has its caret on the root, so this monitor has parent group 0.
    EXPECT_EQ(0, stored.parentGroup);
    EXPECT_EQ(1, stored.inUse);
    EXPECT_EQ(10008, stored.dataPort);
    EXPECT_EQ(38400, stored.baudRate);

    // With 5 and 999 taken the next one is 1 again (after deleting [001]); the caret's group holds it.
    WritePanels({Monitor(5, "[005]"), Monitor(999, "[999]")});
    // The table was rewritten behind the tree, which still shows the old [001]. The reload also
    // shows that the number is derived from the current rows.
    tree->Reload();
    tree->SelectItemByData(tree->GetItemData(Group(*tree, 1)));
    HTREEITEM added = tree->AddMonitor();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(1, tree->GetItemData(added)->number);
    EXPECT_EQ(Group(*tree, 1), added->parent());
    EXPECT_EQ(1, StoredPanel(1).parentGroup);
}

TEST_F(TreeStoreTest, AddMonitorInsideAWallGoesToTheWallsHolder) {
    WriteWallStructure();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, 4))); // in the enlarge group
    // The caret's monitor sits in a group that belongs to the wall, where a plain monitor has no
    // place, so the new one goes to group 4, which holds the wall. It gets number 7 after the
    // structure's six monitors.
    HTREEITEM added = tree->AddMonitor();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(Group(*tree, 4), added->parent());
    EXPECT_EQ(4, StoredPanel(7).parentGroup);
}

// The tree shows nothing itself: it tells its caller that the table is full, and the caller tells the operator.
TEST_F(TreeStoreTest, AFullTableTakesNoMoreMonitorsWithoutAMessage) {
    // 999 is the highest number, so these rows leave neither a next number nor a gap.
    std::vector<TOLVEX_PANEL_DATA> full;
    for (int number = 1; number <= 999; ++number) {
        full.push_back(Monitor(number, "m"));
    }
    WritePanels(full);
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    bool registryFull = false;
    EXPECT_EQ(nullptr, tree->AddMonitor(&registryFull));
    EXPECT_TRUE(registryFull);
    PANEL_DATA found(kPanelKindMonitor);
    // Reset because the call above set it; otherwise the second check would pass even if
    // AddFoundMonitor did not report anything.
    registryFull = false;
    EXPECT_FALSE(tree->AddFoundMonitor(&found, &registryFull));
    EXPECT_TRUE(registryFull);
    // A refused monitor gets no number, so the caller can tell from the object that it was not
    // stored.
    EXPECT_EQ(0, found.number);
    EXPECT_EQ(999u, StoredPanels().size());
    EXPECT_TRUE(TakeStoreBoxes().empty());
}

struct FoundCase {
    // 0 names the monitor after its COM port, 1 after its address; the other value is then left
    // out of the name.
    int interfaceType;
    int comPort;
    // The highest byte comes first in the text: 0x0A000005 is 10.0.0.5.
    std::uint32_t address;
    // Added to the name as " ID5" for 5; 0 adds nothing.
    int monitorId;
    const char* name;
};

TEST_F(TreeStoreTest, FoundMonitorsAreNamedAfterTheirPortOrAddress) {
    const std::vector<FoundCase> cases = {
        {0, 3, 0, 0, "[007] COM3"},
        {0, 1, 0, 5, "[007] COM1 ID5"},
        {1, 1, 0x0A000005u, 2, "[007] 10.0.0.5 ID2"},
        {1, 1, 0xC0A801C8u, 0, "[007] 192.168.1.200"},
    };
    WriteGroups(1, {GroupRow(1, "Lobby", 0)});
    for (const FoundCase& c : cases) {
        // The table is written again for each case, so every found monitor meets six rows and gets
        // number 7.
        WritePanels(
            {Monitor(1, "a"), Monitor(2, "b"), Monitor(3, "c"), Monitor(4, "d"), Monitor(5, "e"), Monitor(6, "f")});
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        tree->SelectItemByData(tree->GetItemData(Group(*tree, 1)));
        PANEL_DATA found(kPanelKindMonitor);
        found.interfaceType = c.interfaceType;
        found.comPort = c.comPort;
        found.ipAddress = c.address;
        found.monitorId = c.monitorId;
        found.modelName = "QVR-5501";
        ASSERT_TRUE(tree->AddFoundMonitor(&found)) << c.name;
        // Number, group and name are also written back into the caller's object, so it matches the
        // stored row after the call.
        EXPECT_EQ(7, found.number);
        EXPECT_EQ(1, found.parentGroup);
        EXPECT_EQ(c.name, found.name.Str());
        const TOLVEX_PANEL_DATA stored = StoredPanel(7);
        EXPECT_STREQ(c.name, stored.name);
        EXPECT_STREQ("QVR-5501", stored.modelName);
        EXPECT_EQ(Group(*tree, 1), MonitorItem(*tree, 7)->parent());
        EXPECT_EQ(MonitorItem(*tree, 7), tree->GetCaretItem());
    }
}

TEST_F(TreeStoreTest, TheSearchWorkerAddsThroughTheGuiThread) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    PANEL_DATA found(kPanelKindMonitor);
    found.comPort = 2;
    // The waiting thread polls this flag while the worker runs, so it has to be atomic. The plain
    // bool beside it is read after the join.
    std::atomic<bool> done = false;
    bool added = false;
    std::thread worker([&] {
        added = tree->AddFoundMonitor(&found);
        done = true;
    });
    // Waiting this way keeps the GUI thread's events running, and the worker's call needs them to
    // get its work done there. A plain join at this point would leave both threads waiting for
    // each other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(added);
    ASSERT_NE(nullptr, MonitorItem(*tree, 1));
    EXPECT_EQ("[001] COM2", ui::ToStdString(MonitorItem(*tree, 1)->text(0)));
}

// ---- Groups ----

TEST_F(TreeStoreTest, AddGroupNamesNumbersAndLimitsTheDepth) {
    // The 5 is the last group number given out, not the count of rows: the next group becomes 6
    // although only 1 and 2 exist. Numbers of deleted groups are thus not used again.
    WriteGroups(5, {GroupRow(1, "Top", 0), GroupRow(2, "Mid", 1)});
    WritePanels({Monitor(1, "[001] InMid", 2)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    HTREEITEM made = tree->AddGroup(tree->GetRootItem(), 0, -2, 0);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("New Group", ui::ToStdString(made->text(0)));
    EXPECT_EQ(6, tree->GetItemData(made)->number);
    EXPECT_EQ(made, tree->GetCaretItem());
    EXPECT_EQ(0, StoredGroup(6).parentGroup);
    EXPECT_EQ(2, StoredGroup(6).rows);
    EXPECT_EQ(50, StoredGroup(6).bezel[5]);

    // Top is on the first level, so a group inside it is on the second and still allowed.
    made = tree->AddGroup(Group(*tree, 1), 0, -2, 0);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(Group(*tree, 1), made->parent());
    EXPECT_EQ(1, StoredGroup(7).parentGroup);

    // Two levels for the operator's groups: not inside Mid, not beside a monitor in Mid.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    EXPECT_EQ(nullptr, tree->AddGroup(Group(*tree, 2), 0, -2, 0));
    // A monitor as the target stands for the group it is in, here Mid, so this would be a third
    // level too.
    EXPECT_EQ(nullptr, tree->AddGroup(MonitorItem(*tree, 1), 0, -2, 0));
    ASSERT_EQ(2u, prompts_.Calls().size());
    EXPECT_EQ(167, prompts_.Calls()[0].message.textId);
    EXPECT_EQ("The hierarchy of this group is too deep.", prompts_.Calls()[0].message.text);
    EXPECT_EQ(ui::MB_OK, prompts_.Calls()[0].Buttons());
    // The rows are 1, 2, 6 and 7; neither refusal stored a group.
    EXPECT_EQ(4u, StoredGroups().size());

    // For the two wall types the name is built from the last argument, padded to three digits: 3
    // gives "Multi Group-003".
    made = tree->AddGroup(Group(*tree, 1), CPanelTreeCtrl::kGroupTypeMulti, -1, 3);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("Multi Group-003", StoredGroup(8).name);
    // Mid is already on the second level, yet this succeeds: the depth limit holds for plain
    // groups of type 0, not for those of a wall.
    made = tree->AddGroup(Group(*tree, 2), CPanelTreeCtrl::kGroupTypeEnlarge, 0, 12);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("Enlarge Group-012", StoredGroup(9).name);
    EXPECT_EQ(2, StoredGroup(9).parentGroup);
}

TEST_F(TreeStoreTest, UpdateGroupRefusesCirclesBeforeTouchingTheStore) {
    WriteGroups(3, {GroupRow(1, "A", 0), GroupRow(2, "B", 1), GroupRow(3, "C", 0)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    PANEL_DATA* a = tree->GetItemData(Group(*tree, 1));
    TOLVEX_GROUP_DATA record;
    {
        // The table is held by another process: touching it would show the store's box.
        ChildProcess holder("TOLVEXHolder", {"file", DataFile("Groups.csv"), "exclusive"});
        ASSERT_EQ("open", holder.ReadLine());
        prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
        a->ToGroupRecord(&record);
        // Group 1 as its own parent is the shortest circle.
        record.parentGroup = 1;
        EXPECT_FALSE(tree->UpdateGroup(Group(*tree, 1), a, &record, true));
        // B lies inside A, so moving A into B would cut both off from the root. The search for
        // circles has to look at the groups below, not just at the group itself.
        record.parentGroup = 2;
        EXPECT_FALSE(tree->UpdateGroup(Group(*tree, 1), a, &record, true));
        EXPECT_TRUE(TakeStoreBoxes().empty());
    }
    ASSERT_EQ(2u, prompts_.Calls().size());
    EXPECT_EQ("You cannot set the parent group to self.", prompts_.Calls()[0].message.text);
    EXPECT_EQ("You cannot set the child group to parent.", prompts_.Calls()[1].message.text);
    // Read after the block has ended the holder, since the table could not be opened before.
    EXPECT_EQ(0, StoredGroup(1).parentGroup);
}

TEST_F(TreeStoreTest, UpdateGroupRenamesMovesAndReportsAGroupDeletedElsewhere) {
    WriteGroups(3, {GroupRow(1, "A", 0), GroupRow(2, "B", 1), GroupRow(3, "C", 0)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    tree->SelectItemByData(tree->GetItemData(Group(*tree, 1)));
    // A copy is edited, so the tree's own object changes through the update alone, and the checks
    // below see what the update did.
    PANEL_DATA renamed(*tree->GetCaretItemData());
    renamed.name = "A2";
    renamed.wallRows = 3;
    EXPECT_TRUE(tree->UpdateCaretItem(&renamed));
    EXPECT_STREQ("A2", StoredGroup(1).name);
    EXPECT_EQ(3, StoredGroup(1).rows);
    EXPECT_EQ("A2", ui::ToStdString(Group(*tree, 1)->text(0)));
    EXPECT_EQ(3, tree->GetItemData(Group(*tree, 1))->wallRows);

    PANEL_DATA* b = tree->GetItemData(Group(*tree, 2));
    TOLVEX_GROUP_DATA record;
    b->ToGroupRecord(&record);
    record.parentGroup = 3;
    // The record names the new parent. The update stores it, moves the item below C and brings the
    // number in the item's data into line.
    EXPECT_TRUE(tree->UpdateGroup(Group(*tree, 2), b, &record, true));
    EXPECT_EQ(Group(*tree, 3), Group(*tree, 2)->parent());
    EXPECT_EQ(3, StoredGroup(2).parentGroup);
    EXPECT_EQ(3, tree->GetItemData(Group(*tree, 2))->parentGroup);
    // The caret was on A; after the update it is on the group that was edited.
    EXPECT_EQ(Group(*tree, 2), tree->GetCaretItem());

    // Another program deleted C meanwhile.
    WriteGroups(3, {GroupRow(1, "A2", 0), GroupRow(2, "B", 3)});
    PANEL_DATA c(*tree->GetItemData(Group(*tree, 3)));
    c.name = "C2";
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_FALSE(tree->UpdateItem(&c));
    EXPECT_EQ("This group does not exist. This group might be deleted already.", prompts_.Calls().back().message.text);
    // The label changes after the store has accepted the edit, so a refused one leaves the old
    // name in the tree.
    EXPECT_EQ("C", ui::ToStdString(Group(*tree, 3)->text(0)));
    EXPECT_EQ(2u, StoredGroups().size());
    // The path that finds no row must release the store lock too, or other programs could no
    // longer edit.
    EXPECT_TRUE(StoreLockIsFree());
}

// ---- Monitors ----

TEST_F(TreeStoreTest, UpdateMonitorReplacesTheItemAndKeepsItsCheck) {
    WritePanels({Monitor(4, "[004] Four"), Monitor(9, "[009] Nine")});
    // Set before the tree is built, so the first labels can already take it in.
    listener_.subTexts[4] = "sub";
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    tree->SetCheck(MonitorItem(*tree, 4), true);
    PANEL_DATA* four = tree->GetItemData(MonitorItem(*tree, 4));
    TOLVEX_PANEL_DATA record;
    // The edit is made in a separate record. The tree's object keeps the old values, against which
    // the update can be judged.
    four->ToStoreRecord(&record);
    std::strcpy(record.name, "[004] Renamed");
    EXPECT_TRUE(tree->UpdateMonitor(MonitorItem(*tree, 4), four, &record));
    EXPECT_STREQ("[004] Renamed", StoredPanel(4).name);
    // Looked up again because the update puts a new item in place of the old one. Label with sub
    // text, check and caret all have to be carried over to it.
    HTREEITEM item = MonitorItem(*tree, 4);
    EXPECT_EQ("[004] Renamed   -   <sub>", ui::ToStdString(item->text(0)));
    EXPECT_TRUE(tree->GetCheck(item));
    EXPECT_EQ(item, tree->GetCaretItem());

    // Another monitor's number: refused, nothing stored, the tree as it was.
    prompts_.AnswerMessage(ui::IDOK);
    // Number 9 belongs to the other monitor. Storing the record would leave two rows with one
    // number or overwrite [009].
    record.number = 9;
    EXPECT_FALSE(tree->UpdateMonitor(item, tree->GetItemData(item), &record));
    EXPECT_EQ("This monitor ID is already registered.", prompts_.Calls().back().message.text);
    EXPECT_STREQ("[009] Nine", StoredPanel(9).name);
    EXPECT_EQ(2u, StoredPanels().size());
    EXPECT_EQ(item, MonitorItem(*tree, 4));
}

TEST_F(TreeStoreTest, UpdatingAMonitorDeletedElsewhereFailsAndLeavesTheTree) {
    WritePanels({Monitor(4, "[004] Four"), Monitor(9, "[009] Nine")});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    WritePanels({Monitor(9, "[009] Nine")}); // another program deleted [004]
    HTREEITEM item = MonitorItem(*tree, 4);
    PANEL_DATA* four = tree->GetItemData(item);
    // Editing a copy lets the test see below that the failed update left the tree's object at
    // "[004] Four".
    PANEL_DATA edited(*four);
    edited.name = "[004] Renamed";
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_FALSE(tree->UpdateItem(&edited));
    EXPECT_EQ("This monitor does not exist. This monitor might be deleted already.",
              prompts_.Calls().back().message.text);
    EXPECT_EQ(item, MonitorItem(*tree, 4));
    EXPECT_EQ(four, tree->GetItemData(item)); // not replaced: the caller's pointer stays good
    EXPECT_EQ("[004] Four", four->name.Str());
    EXPECT_EQ(1u, StoredPanels().size());
    EXPECT_TRUE(StoreLockIsFree());
}

TEST_F(TreeStoreTest, StoreMonitorsAndClearSchedule) {
    TOLVEX_PANEL_DATA a = Monitor(1, "[001] A");
    TOLVEX_PANEL_DATA b = Monitor(2, "[002] B");
    TOLVEX_PANEL_DATA c = Monitor(3, "[003] C");
    a.scheduled = b.scheduled = c.scheduled = 1;
    a.scheduleNo = b.scheduleNo = 3;
    c.scheduleNo = 4;
    WritePanels({a, b, c});
    auto tree = MakeTree(CPanelTreeCtrl::kModeSchedule);
    // Monitors 1 and 2 are on schedule 3 and lose both the flag and the number; monitor 3 is on
    // schedule 4 and keeps its own.
    tree->ClearSchedule(3);
    EXPECT_EQ(0, StoredPanel(1).scheduled);
    EXPECT_EQ(0, StoredPanel(2).scheduleNo);
    EXPECT_EQ(4, StoredPanel(3).scheduleNo);
    // The objects in the tree are cleared along with the rows, so a later store of such an object
    // does not bring the schedule back.
    EXPECT_EQ(0, tree->GetItemData(MonitorItem(*tree, 1))->scheduled);

    // The array points at the tree's own object, so the change on the next line is in the tree at
    // once and reaches the table with StoreMonitors.
    PanelDataArray mine{tree->GetItemData(MonitorItem(*tree, 3))};
    mine[0]->wallRow = 5;
    tree->StoreMonitors(&mine);
    EXPECT_EQ(5, StoredPanel(3).wallRow);
}

TEST_F(TreeStoreTest, MoveMonitorStoresTheGroupAndKeepsTheObjectAndCheck) {
    WriteGroups(1, {GroupRow(1, "Lobby", 0)});
    WritePanels({Monitor(1, "[001] A"), Monitor(2, "[002] B")});
    listener_.subTexts[1] = "sub";
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
    HTREEITEM item = MonitorItem(*tree, 1);
    PANEL_DATA* data = tree->GetItemData(item);
    tree->SetCheck(item, true);
    tree->MoveMonitor(item, data, 1, CPanelTreeCtrl::kImageWallMember, true);
    EXPECT_EQ(1, StoredPanel(1).parentGroup);
    // Checked on the item pointer taken before the move: unlike an update, a move keeps item and
    // data object, so callers' pointers stay good.
    EXPECT_EQ(Group(*tree, 1), item->parent());
    EXPECT_EQ(data, tree->GetItemData(item));
    // The move sets the label to the bare name, without the sub text that an update puts behind
    // it.
    EXPECT_EQ("[001] A", ui::ToStdString(item->text(0)));
    EXPECT_EQ(CPanelTreeCtrl::kImageWallMember, tree->GetItemImageIndex(item));
    EXPECT_TRUE(tree->GetCheck(item));
    // The moved monitor is checked and the only one in Lobby, so the group shows as checked too.
    EXPECT_TRUE(tree->GetCheck(Group(*tree, 1)));
    EXPECT_EQ(item, tree->GetCaretItem());
}

TEST_F(TreeStoreTest, RootGroupRecordAndCaretGroupNameComeFromTheStore) {
    WriteGroups(1, {GroupRow(1, "Lobby", 0)});
    WritePanels({Monitor(1, "[001] A", 1), Monitor(2, "[002] B")});
    auto tree = MakeTree(CPanelTreeCtrl::kModeOperation);
    // A copy, so the tree's record stays as it is until SetRootGroupData takes the new one over.
    tagTOLVEX_GROUP_DATA root = *tree->GetRootGroupData();
    root.portrait = 1;
    root.rows = 4;
    root.bezel[2] = 7;
    EXPECT_TRUE(tree->SetRootGroupData(&root));
    EXPECT_EQ(4, tree->GetRootGroupData()->rows);
    // Reads the file directly through the store, so the values cannot come from the tree's memory.
    TOLVEX_HGROUP groups = TOLVEX_OpenGroup(DataFile("Groups.csv").c_str());
    TOLVEX_GROUP_DATA stored;
    TOLVEX_GetRootGroupData(groups, &stored);
    TOLVEX_CloseGroup(groups);
    EXPECT_EQ(1, stored.portrait);
    EXPECT_EQ(4, stored.rows);
    EXPECT_EQ(7, stored.bezel[2]);

    // The starting text makes sure that the name is really written by the call and not left as it
    // was.
    std::string name = "x";
    EXPECT_EQ(tree->GetRootItem(), tree->GetCaretGroup(&name));
    EXPECT_EQ("(Root)", name);
    tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, 2)));
    // A monitor at the top level has the root as its group, so the answer is the same as with the
    // caret on the root.
    EXPECT_EQ(tree->GetRootItem(), tree->GetCaretGroup(&name));
    EXPECT_EQ("(Root)", name);
    // The name as stored now, renamed by another program.
    WriteGroups(1, {GroupRow(1, "Lobby East", 0)}, "0,,0,1,4,2,50,50,7,50,50,50");
    tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, 1)));
    EXPECT_EQ(Group(*tree, 1), tree->GetCaretGroup(&name));
    // The tree was not reloaded, so this name can only come from the table.
    EXPECT_EQ("Lobby East", name);
    EXPECT_TRUE(StoreLockIsFree());
}

// ---- Deleting ----

TEST_F(TreeStoreTest, DeletingAGroupAsksDeletesItsMonitorsCalibrationAndAnEmptiedMultiGroup) {
    // Sub is the Multi Group's only content, so deleting Sub leaves the Multi Group empty.
    WriteGroups(2, {GroupRow(1, "Multi Group-001", 0), GroupRow(2, "Sub", 1)});
    TOLVEX_PANEL_DATA one = Monitor(1, "[001] One", 2);
    TOLVEX_PANEL_DATA two = Monitor(2, "[002] Two", 2);
    TOLVEX_PANEL_DATA three = Monitor(3, "[003] Three");
    // The serial number is part of the calibration file's name and ties each file to its monitor.
    std::strcpy(one.serialNo, "S1");
    std::strcpy(two.serialNo, "S2");
    std::strcpy(three.serialNo, "S3");
    WritePanels({one, two, three});
    WriteCalibrationFile("QVR-5501_S1_C1.ini");
    WriteCalibrationFile("QVR-5501_S2_M2.ini");
    WriteCalibrationFile("QVR-5501_S3_W3.ini");
    // A leftover snapshot that must not survive: the first-state rule would otherwise keep it, and
    // a later restore would overwrite the table with it.
    WriteBytes(DataFile("Panels.tmp"), "stale\r\n");
    OfferCalibrationRemoval(true);
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    tree->SelectItemByData(tree->GetItemData(Group(*tree, 2)));
    // The answers are used in order: OK for the deletion, then Yes for the calibration files.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDYES);
    Key(tree.get(), Qt::Key_Delete);

    ASSERT_EQ(2u, prompts_.Calls().size());
    EXPECT_EQ("The selected monitor group will be deleted.\n\n  Sub \n\n* Monitors in that group also will be deleted.",
              prompts_.Calls()[0].message.text);
    EXPECT_EQ(ui::MB_OKCANCEL, prompts_.Calls()[0].Buttons());
    EXPECT_EQ(ui::MB_ICONQUESTION, prompts_.Calls()[0].Icon());
    EXPECT_EQ(7721, prompts_.Calls()[1].message.textId);
    EXPECT_EQ(ui::MB_YESNO, prompts_.Calls()[1].Buttons());
    EXPECT_NE(std::string::npos, prompts_.Calls()[1].message.text.find("\n\n  Sub\n\n"));

    EXPECT_EQ(nullptr, Group(*tree, 2));
    EXPECT_EQ(nullptr, Group(*tree, 1)); // the emptied Multi Group went too
    // Both rows go from the table, so the emptied Multi Group does not come back at the next load.
    EXPECT_TRUE(StoredGroups().empty());
    ASSERT_EQ(1u, StoredPanels().size());
    EXPECT_EQ(3, StoredPanels()[0].number);
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S1_C1.ini"));
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S2_M2.ini"));
    EXPECT_TRUE(CalibrationFileExists("QVR-5501_S3_W3.ini"));
    // Both snapshots taken anew from the tables as they are now.
    EXPECT_EQ(ReadBytes(DataFile("Panels.csv")), ReadBytes(DataFile("Panels.tmp")));
    EXPECT_EQ(ReadBytes(DataFile("Groups.csv")), ReadBytes(DataFile("Groups.tmp")));

    // The calibration choice was for that deletion only.
    EXPECT_TRUE(tree->DeleteMonitorItem(MonitorItem(*tree, 3), true));
    // No question was asked and no choice was set for this second deletion, so the file stays
    // although its monitor is gone.
    EXPECT_TRUE(CalibrationFileExists("QVR-5501_S3_W3.ini"));
}

TEST_F(TreeStoreTest, MonitorsOfAWallAreNotDeletedHere) {
    WriteWallStructure();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    for (int number : {3, 4}) {
        tree->SelectItemByData(tree->GetItemData(MonitorItem(*tree, number)));
        // The prompts hold no answer here, as no question is expected; monitors in a wall's groups
        // are passed over before it comes to one.
        tree->DeleteCaretItem(false); // no question either
        EXPECT_NE(nullptr, MonitorItem(*tree, number));
    }
    EXPECT_EQ(6u, StoredPanels().size());
}

TEST_F(TreeStoreTest, CalibrationFilesGoOnlyAfterTheRecordDeletionWasSaved) {
    TOLVEX_PANEL_DATA one = Monitor(1, "[001] One");
    std::strcpy(one.serialNo, "S1");
    WritePanels({one});
    WriteCalibrationFile("QVR-5501_S1_C1.ini");
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    // Makes the choice directly, without the question that the Delete key brings up.
    tree->SetDeleteCalibrationData(true);
    {
        ChildProcess holder("TOLVEXHolder", {"file", DataFile("Panels.csv"), "exclusive"});
        ASSERT_EQ("open", holder.ReadLine());
        platform::FakeClock clock;
        platform::ScopedClock useClock(clock);
        // The row could not be removed, so the monitor still exists and needs its calibration.
        // Deleting the file first would lose data for a monitor that stays.
        EXPECT_FALSE(tree->DeleteMonitorItem(MonitorItem(*tree, 1), false));
    }
    EXPECT_EQ(1u, TakeStoreBoxes().size());
    EXPECT_TRUE(CalibrationFileExists("QVR-5501_S1_C1.ini"));
    EXPECT_NE(nullptr, MonitorItem(*tree, 1));
    EXPECT_TRUE(tree->DeleteMonitorItem(MonitorItem(*tree, 1), false));
    // The choice outlived the failed try; this second deletion was saved and took the file with
    // it.
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S1_C1.ini"));
    EXPECT_TRUE(StoredPanels().empty());
}

TEST_F(TreeStoreTest, CalibrationFilesAreMatchedByTheirExactNames) {
    for (const char* name :
         {"QVR-5501_S1_.ini", "QVR-5501_S1_C2.ini", "QVR-5501_S1_w3.ini", "QVR-5501_S1_a.ini", "QVR-5501_S1_Preset.ini",
          "QVR-5501_S1_.txt", "QVR-5501_S10_C1.ini", "QVR-5501_S1_X_C1.ini", "other.ini", "QVR*_*_d.ini", "__.ini"}) {
        WriteCalibrationFile(name);
    }
    // A directory under a name that would match. The deletion is for files and leaves it standing.
    fs::create_directories(DataFile("CalibrationData/QVR-5501_S1_M1.ini"));
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.modelName = "QVR-5501";
    monitor.serialNo = "S1";
    // Matching is exact: nothing or C2 after the serial is accepted, w3 in lower case is not. S10
    // is another serial although it starts with S1, and a further part such as X_ does not fit
    // either.
    CPanelTreeCtrl::DeleteCalibrationData(&monitor);
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S1_.ini"));
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S1_C2.ini"));
    // Only the names the monitor's data is saved under: not another serial that starts alike, not its preset file.
    for (const char* kept : {"QVR-5501_S1_w3.ini", "QVR-5501_S1_a.ini", "QVR-5501_S1_Preset.ini", "QVR-5501_S1_.txt",
                             "QVR-5501_S10_C1.ini", "QVR-5501_S1_X_C1.ini"}) {
        EXPECT_TRUE(CalibrationFileExists(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_directory(DataFile("CalibrationData/QVR-5501_S1_M1.ini")));
    // Wildcards in a monitor's texts never act as patterns.
    monitor.modelName = "QVR*";
    monitor.serialNo = "*";
    // As patterns these texts would cover nearly every file in the folder. Taken literally they
    // fit just the name with the stars in it, and that one stays because its ending d is not a
    // calibration ending.
    CPanelTreeCtrl::DeleteCalibrationData(&monitor);
    EXPECT_TRUE(CalibrationFileExists("QVR*_*_d.ini"));
    EXPECT_TRUE(CalibrationFileExists("__.ini"));
    // Without a monitor the deletion covers the whole folder: other.ini goes although it follows
    // no naming rule, while preset files and names without .ini stay.
    CPanelTreeCtrl::DeleteCalibrationData(nullptr);
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S10_C1.ini"));
    EXPECT_FALSE(CalibrationFileExists("other.ini"));
    EXPECT_FALSE(CalibrationFileExists("__.ini"));
    EXPECT_TRUE(CalibrationFileExists("QVR-5501_S1_Preset.ini"));
    EXPECT_TRUE(CalibrationFileExists("QVR-5501_S1_.txt"));
}

TEST_F(TreeStoreTest, CalibrationLinksAreRemovedWithoutTouchingWhatTheyPointTo) {
    // Anyone sharing the data folder can leave a link under a calibration name; deleting it must not make the
    // file it points to writable.
    const std::string outside = DataFile("outside.ini");
    WriteBytes(outside, "[Data]\r\n");
    // Readable but not writable, with exact bits that are compared at the end.
    fs::permissions(outside, fs::perms::owner_read | fs::perms::group_read);
    WriteCalibrationFile("QVR-5501_S1_C1.ini");
    // Read-only as well, which the deletion must overcome for a real file. That step must not be
    // applied through the link beside it, since changing permissions by path follows links.
    fs::permissions(DataFile("CalibrationData/QVR-5501_S1_C1.ini"), fs::perms::owner_read);
    fs::create_symlink(outside, DataFile("CalibrationData/QVR-5501_S1_M1.ini"));
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.modelName = "QVR-5501";
    monitor.serialNo = "S1";
    CPanelTreeCtrl::DeleteCalibrationData(&monitor);
    // symlink_status looks at the link itself. A plain exists would follow it and would also say
    // no for a link that is still there but points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(DataFile("CalibrationData/QVR-5501_S1_M1.ini"))));
    EXPECT_FALSE(CalibrationFileExists("QVR-5501_S1_C1.ini")); // a read-only file of its own goes
    ASSERT_TRUE(FileExists(outside));
    // Equal bits show that the file behind the link was neither deleted nor made writable on the
    // way.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::group_read, fs::status(outside).permissions() & fs::perms::mask);
}

TEST_F(TreeStoreTest, DeleteItemAndTheCaretGroupsMonitors) {
    WriteGroups(2, {GroupRow(1, "A", 0), GroupRow(2, "B", 1)});
    WritePanels(
        {Monitor(1, "[001] Root1"), Monitor(2, "[002] Root2"), Monitor(3, "[003] InA", 1), Monitor(4, "[004] InB", 2)});
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration, true);
    // Checks a monitor that is about to go, so the root's own check has to be worked out again
    // afterwards.
    tree->SetCheck(MonitorItem(*tree, 1), true);
    tree->DeleteCaretGroupMonitors(); // the root is the caret
    EXPECT_EQ(nullptr, MonitorItem(*tree, 1));
    EXPECT_EQ(nullptr, MonitorItem(*tree, 2));
    // Monitors 3 and 4 sit in A and B and stay: the call takes the monitors directly in the
    // caret's group, not those further down.
    EXPECT_EQ(2u, StoredPanels().size());
    EXPECT_FALSE(tree->GetCheck(tree->GetRootItem()));

    // Deleting a group takes everything below it, here monitor 3, group B and monitor 4.
    EXPECT_TRUE(tree->DeleteItem(Group(*tree, 1), true));
    EXPECT_EQ(nullptr, Group(*tree, 2));
    EXPECT_EQ(0, tree->GetRootItem()->childCount());
    EXPECT_TRUE(StoredPanels().empty());
    EXPECT_TRUE(StoredGroups().empty());
}

// ---- Failures ----

struct FailureCase {
    const char* what;
    // The table that is held while the operation runs, which is also the one the store's message
    // has to name.
    const char* file;
    std::function<bool(TestTree&)> run; // true when the operation reported success
};

TEST_F(TreeStoreTest, ATableHeldByAnotherProcessFailsEachEditWithTheLockReleased) {
    WriteGroups(2, {GroupRow(1, "A", 0), GroupRow(2, "B", 1)});
    WritePanels({Monitor(1, "[001] One", 1), Monitor(2, "[002] Two")});
    // Looks the item up inside each case, as every case runs on a new tree and no item pointer
    // could be kept between them.
    const auto monitor = [](TestTree& tree, int number) { return tree.FindItemByNumber(number, false); };
    const std::vector<FailureCase> cases = {
        {"AddMonitor", "Panels.csv", [](TestTree& tree) { return tree.AddMonitor() != nullptr; }},
        {"AddFoundMonitor", "Panels.csv",
         [](TestTree& tree) {
             PANEL_DATA found(kPanelKindMonitor);
             const bool added = tree.AddFoundMonitor(&found);
             // The number is given back on failure, so the caller does not take the monitor for a
             // stored one.
             EXPECT_EQ(0, found.number);
             return added;
         }},
        {"UpdateMonitor", "Panels.csv",
         [&](TestTree& tree) {
             PANEL_DATA edited(*tree.GetItemData(monitor(tree, 2)));
             edited.name = "[002] New";
             return tree.UpdateItem(&edited);
         }},
        {"MoveMonitor", "Panels.csv",
         [&](TestTree& tree) {
             tree.MoveMonitor(monitor(tree, 2), tree.GetItemData(monitor(tree, 2)), 1, 1, true);
             // MoveMonitor returns nothing, so success is read from the tree: the monitor would
             // have left the root.
             return monitor(tree, 2)->parent() != tree.GetRootItem();
         }},
        {"DeleteMonitorItem", "Panels.csv",
         [&](TestTree& tree) { return tree.DeleteMonitorItem(monitor(tree, 2), false); }},
        {"AddGroup", "Groups.csv",
         [](TestTree& tree) { return tree.AddGroup(tree.GetRootItem(), 0, -2, 0) != nullptr; }},
        {"UpdateGroup", "Groups.csv",
         [](TestTree& tree) {
             PANEL_DATA edited(*tree.GetItemData(tree.FindGroupItem(1)));
             edited.name = "A2";
             return tree.UpdateItem(&edited);
         }},
        {"DeleteGroupTree", "Groups.csv",
         [](TestTree& tree) { return tree.DeleteGroupTree(tree.FindGroupItem(2), false); }},
        {"SetRootGroupData", "Groups.csv",
         [](TestTree& tree) { return tree.SetRootGroupData(tree.GetRootGroupData()); }},
        {"GetCaretGroup", "Groups.csv",
         [](TestTree& tree) {
             tree.SelectItemByData(tree.GetItemData(tree.FindGroupItem(1)));
             std::string name = "x";
             // On failure the root is returned and the name is emptied. The starting "x" shows
             // that the text was cleared and not just left alone.
             const bool named = tree.GetCaretGroup(&name) != tree.GetRootItem();
             EXPECT_EQ("", name);
             return named;
         }},
    };
    const std::string panelsBefore = ReadBytes(DataFile("Panels.csv"));
    const std::string groupsBefore = ReadBytes(DataFile("Groups.csv"));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the holder starts, because loading needs both tables. A new tree for each
        // case keeps the cases independent.
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        const std::vector<std::string> before = Snapshot(*tree);
        {
            ChildProcess holder("TOLVEXHolder", {"file", DataFile(c.file), "exclusive"});
            ASSERT_EQ("open", holder.ReadLine());
            platform::FakeClock clock; // the store's retries on the held file take no real time
            platform::ScopedClock useClock(clock);
            EXPECT_FALSE(c.run(*tree));
            // The count covers one full round of retries. An operation that tried the held table
            // again after giving up would sleep more often and keep the operator waiting longer.
            EXPECT_EQ(101, clock.SleepCount());
            // Asked while the file is still held, so the lock was released by the failed operation
            // and not by anything that came later.
            EXPECT_TRUE(StoreLockIsFree());
        }
        const std::vector<std::string> boxes = TakeStoreBoxes();
        // One message for each failed edit: none would hide the failure, and more would mean that
        // the table was tried again.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::string::npos, boxes[0].find(DataFile(c.file)));
        // Kinds, numbers, parents, labels and order all match, so the tree was not changed ahead
        // of the store. The two byte comparisons below show the same for both tables, including
        // the one that was not held.
        EXPECT_EQ(before, Snapshot(*tree));
        EXPECT_EQ(panelsBefore, ReadBytes(DataFile("Panels.csv")));
        EXPECT_EQ(groupsBefore, ReadBytes(DataFile("Groups.csv")));
    }
}

} // namespace
