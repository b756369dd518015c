// The video wall page's undo snapshots Panels.tmp and Groups.tmp: taking, restoring, dropping and patching them.
#include "TreeTestSupport.h"

#include "../TOLVEX/ChildProcess.h"
#include "platform/clock.h"
#include "ui/text.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

namespace {

// Each test starts from the same small store: two root groups, monitor 1 in group 1 and monitor 2
// at the root. The raw bytes of both tables are kept, so a snapshot or a restored table can be
// compared byte for byte, row order and line ends included.
class TreeSnapshotTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        WriteGroups(2, {GroupRow(1, "Lobby", 0), GroupRow(2, "Hall", 0)});
        WritePanels({Monitor(1, "[001] One", 1), Monitor(2, "[002] Two")});
        // Read back after both writes, so these are the tables as they stand on disk before a test
        // changes anything.
        panels_ = ReadBytes(DataFile("Panels.csv"));
        groups_ = ReadBytes(DataFile("Groups.csv"));
    }

    // Reads the snapshot with the table's own reader, so every use also checks that a patched
    // snapshot is still a readable panels table.
    std::vector<TOLVEX_PANEL_DATA> SnapshotRows() { return StoredPanels("Panels.tmp"); }

    std::string panels_;
    std::string groups_;
};

TEST_F(TreeSnapshotTest, TheWallTreeKeepsTheFirstStateAndRestoresIt) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    HTREEITEM two = tree->FindItemByNumber(2, false);
    // The snapshot is taken before the move is stored, so it equals the untouched table. A move
    // changes no group row, hence no Groups.tmp yet.
    tree->MoveMonitor(two, tree->GetItemData(two), 2, CPanelTreeCtrl::kImageMonitor, false);
    EXPECT_EQ(panels_, ReadBytes(DataFile("Panels.tmp")));
    EXPECT_FALSE(FileExists(DataFile("Groups.tmp")));
    // A second change keeps the first snapshot.
    HTREEITEM one = tree->FindItemByNumber(1, false);
    // Panels.csv already holds monitor 2 in group 2 here. A fresh snapshot would carry that move
    // and differ from the kept bytes, and a cancel would then undo the last step alone.
    tree->MoveMonitor(one, tree->GetItemData(one), 2, CPanelTreeCtrl::kImageMonitor, false);
    EXPECT_EQ(panels_, ReadBytes(DataFile("Panels.tmp")));
    // The first group change takes the groups snapshot: it holds the two old rows while the table
    // already has three.
    ASSERT_NE(nullptr, tree->AddGroup(tree->GetRootItem(), CPanelTreeCtrl::kGroupTypeMulti, -1, 1));
    EXPECT_EQ(groups_, ReadBytes(DataFile("Groups.tmp")));
    EXPECT_EQ(3u, StoredGroups().size());
    EXPECT_EQ(2, StoredPanel(1).parentGroup);

    tree->RestoreBackupFiles();
    EXPECT_EQ(panels_, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(groups_, ReadBytes(DataFile("Groups.csv")));
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp")));
    EXPECT_FALSE(FileExists(DataFile("Groups.tmp")));
    // Reloaded: the monitors are back where they were, the new group gone.
    EXPECT_EQ(tree->FindGroupItem(1), tree->FindItemByNumber(1, false)->parent());
    EXPECT_EQ(tree->GetRootItem(), tree->FindItemByNumber(2, false)->parent());
    EXPECT_EQ(nullptr, tree->FindGroupItem(3));
}

TEST_F(TreeSnapshotTest, KeepingTheChangesDropsTheSnapshots) {
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    // This deletion makes the panels snapshot and then takes monitor 2's row out of it. The group
    // deletion below is not patched in, so Groups.tmp still equals the full old table.
    EXPECT_TRUE(tree->DeleteMonitorItem(tree->FindItemByNumber(2, false), false));
    EXPECT_TRUE(tree->DeleteGroupItem(tree->FindGroupItem(2), false));
    // The deleted monitor's row went from the snapshot as well: a cancel keeps that deletion.
    ASSERT_EQ(1u, SnapshotRows().size());
    EXPECT_EQ(1, SnapshotRows()[0].number);
    EXPECT_EQ(groups_, ReadBytes(DataFile("Groups.tmp")));
    CPanelTreeCtrl::DeleteBackupFiles();
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp")));
    EXPECT_FALSE(FileExists(DataFile("Groups.tmp")));
    tree->RestoreBackupFiles(); // nothing to restore: no reload, the changes stay
    EXPECT_EQ(1u, StoredPanels().size());
    EXPECT_EQ(1u, StoredGroups().size());
}

TEST_F(TreeSnapshotTest, ASnapshotOfAMissingTableCreatesItEmpty) {
    std::filesystem::remove(DataFile("Panels.csv"));
    // The backup functions are static and work on the files alone, so no tree is needed here.
    CPanelTreeCtrl::BackupPanelsFile();
    EXPECT_EQ("", ReadBytes(DataFile("Panels.csv")));
    EXPECT_TRUE(FileExists(DataFile("Panels.tmp")));
    EXPECT_EQ("", ReadBytes(DataFile("Panels.tmp")));
}

TEST_F(TreeSnapshotTest, RowsAreTheStoresRowsWithATrailingComma) {
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.number = 1;
    monitor.name = "[001] Lobby";
    monitor.ipAddress = 0;
    std::string row;
    CPanelTreeCtrl::FormatBackupRow(&row, &monitor);
    // A trailing comma ends the row, after the last field. The zero address is written as an empty
    // field, not as 0.
    EXPECT_EQ("1,0,[001] Lobby,,,1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,"
              "-1,-1,-1,-1,0,0,",
              row);
    monitor.name = "[003] a,b\\c";
    monitor.userName = "admin";
    // The address is written as a signed 32-bit number: 0xC0A80001 is 3232235521, and less
    // 4294967296 that gives -1062731775.
    monitor.ipAddress = 0xC0A80001u;
    CPanelTreeCtrl::FormatBackupRow(&row, &monitor);
    // A backslash goes before each comma and backslash of a text, or the name would split into two
    // fields. The leading 1 comes from the number field, although the name's tag says 003.
    EXPECT_EQ(0u, row.find("1,0,[003] a\\,b\\\\c,"));
    EXPECT_NE(std::string::npos, row.find(",-1062731775,"));
    // The user name must not appear in the row as readable text.
    EXPECT_EQ(std::string::npos, row.find("admin"));
}

TEST_F(TreeSnapshotTest, ANameWithACommaSurvivesPatchAndRestore) {
    CPanelTreeCtrl::BackupPanelsFile();
    PANEL_DATA renamed(kPanelKindMonitor);
    TOLVEX_PANEL_DATA stored = StoredPanel(2);
    // Starting from the stored record keeps the other fields as they are; the patch writes a whole
    // row, not single fields.
    renamed.FromStoreRecord(&stored);
    renamed.name = "[002] a,b\\c";
    renamed.password = "secret";
    // True replaces the row, false removes it. Panels.csv is not touched, so the new name and
    // password can reach the table through the restore alone.
    CPanelTreeCtrl::UpdateBackupRow(true, &renamed);
    auto tree = MakeTree(CPanelTreeCtrl::kModeVideoWall);
    tree->RestoreBackupFiles();
    EXPECT_STREQ("[002] a,b\\c", StoredPanel(2).name);
    EXPECT_STREQ("secret", StoredPanel(2).password);
    EXPECT_EQ("[002] a,b\\c", ui::ToStdString(tree->FindItemByNumber(2, false)->text(0)));
}

TEST_F(TreeSnapshotTest, PatchingMatchesRowsByTheirMonitorNumber) {
    // Monitor 12's texts hold monitor 1's number tag; monitor 13 has no name at all.
    TOLVEX_PANEL_DATA twelve = Monitor(12, "[012] Twelve");
    std::strcpy(twelve.text2, "[001] spare of");
    WritePanels({Monitor(1, "[001] One", 1), twelve, Monitor(13, "")});
    CPanelTreeCtrl::BackupPanelsFile();

    PANEL_DATA one(kPanelKindMonitor);
    TOLVEX_PANEL_DATA stored = StoredPanel(1);
    one.FromStoreRecord(&stored);
    // A search for the tag [001] in the row text would also hit monitor 12. Only monitor 1's row
    // may go, and the other two keep their order.
    CPanelTreeCtrl::UpdateBackupRow(false, &one);
    std::vector<TOLVEX_PANEL_DATA> rows = SnapshotRows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(12, rows[0].number);
    EXPECT_EQ(13, rows[1].number);

    // Replacing finds the nameless monitor by its number, in place, and appends a monitor that has no row.
    PANEL_DATA thirteen(kPanelKindMonitor);
    thirteen.number = 13;
    thirteen.text2 = "changed";
    CPanelTreeCtrl::UpdateBackupRow(true, &thirteen);
    // Monitor 1's row was removed above, so the same call that replaced 13 in place now adds a
    // third row at the end.
    CPanelTreeCtrl::UpdateBackupRow(true, &one);
    rows = SnapshotRows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(13, rows[1].number);
    EXPECT_STREQ("changed", rows[1].text2);
    EXPECT_EQ(1, rows[2].number);
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp.bak")));

    // Without a snapshot there is nothing to patch and none is made.
    CPanelTreeCtrl::DeleteBackupFiles();
    CPanelTreeCtrl::UpdateBackupRow(true, &one);
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp")));
}

TEST_F(TreeSnapshotTest, ASnapshotThatCannotBeWrittenAgainIsPutBack) {
    CPanelTreeCtrl::BackupPanelsFile();
    const std::string before = ReadBytes(DataFile("Panels.tmp"));
    PANEL_DATA one(kPanelKindMonitor);
    one.number = 1;
    one.name = "[001] Renamed with a long name so that the new snapshot is larger than the old one";
    // Files may not grow beyond 64 bytes meanwhile: the new snapshot cannot be written.
    rlimit old{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    CPanelTreeCtrl::UpdateBackupRow(true, &one);
    // Limit and handler are put back before the files are checked, so the checks run under normal
    // conditions.
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &old));
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(before, ReadBytes(DataFile("Panels.tmp")));
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp.bak")));
}

TEST_F(TreeSnapshotTest, SnapshotsAreTakenUnderTheStoreLock) {
    ChildProcess holder("TOLVEXHolder", {"lock"});
    // Waiting for this line makes sure that the other process holds the lock before the backup
    // starts.
    ASSERT_EQ("locked", holder.ReadLine());
    // The backup blocks until the lock is free, so it runs on its own thread while this one looks
    // at the folder and then releases the holder.
    std::thread backup([] { CPanelTreeCtrl::BackupPanelsFile(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp"))); // still waiting for the lock
    holder.Release();
    backup.join();
    EXPECT_EQ(panels_, ReadBytes(DataFile("Panels.tmp")));
}

TEST_F(TreeSnapshotTest, FoundMonitorsReachTheSnapshotOnlyWhenStored) {
    CPanelTreeCtrl::BackupPanelsFile();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    PANEL_DATA found(kPanelKindMonitor);
    found.comPort = 4;
    {
        // With the table held the monitor cannot be stored, so the existing snapshot must not gain
        // a row for it. The fake clock keeps the store's retries from taking real time.
        ChildProcess holder("TOLVEXHolder", {"file", DataFile("Panels.csv"), "exclusive"});
        ASSERT_EQ("open", holder.ReadLine());
        platform::FakeClock clock;
        platform::ScopedClock useClock(clock);
        EXPECT_FALSE(tree->AddFoundMonitor(&found));
    }
    EXPECT_EQ(1u, TakeStoreBoxes().size());
    EXPECT_EQ(panels_, ReadBytes(DataFile("Panels.tmp")));

    // The same object is used again after the failure and gets number 3, the next after 1 and 2,
    // in table and snapshot alike.
    EXPECT_TRUE(tree->AddFoundMonitor(&found));
    const std::vector<TOLVEX_PANEL_DATA> rows = SnapshotRows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(3, rows[2].number);
    EXPECT_STREQ("[003] COM4", rows[2].name);
}

} // namespace
