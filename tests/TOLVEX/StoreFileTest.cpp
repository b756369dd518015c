// Table files against the outside world: another process holding the file, and saves that fail part-way.

#include <algorithm>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "StoreTestSupport.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "support/ActionClock.h"
#include "support/FileSizeLimit.h"
#include "support/ForkedChild.h"

namespace {

// Drives the store's exports against real files and checks both the result and what is left on
// disk. The tests write a table through the store, put an obstacle in its way (a helper process
// holding the file, a size limit, a read-only mark, a FIFO, another user) and then compare return
// value, error text and file bytes. The obstacle has to be in place before the export under test
// runs, which is why the helper's "open" line is read first. Where waiting matters, a test clock
// is installed just before the call, so that the store's sleeps can be counted.
class StoreFileTest : public StoreTest {
protected:
    // Panels.csv with n monitors, through the store.
    void WritePanels(int n) {
        // A null path gives an empty table with no file behind it. Inserting at -1 adds at the
        // end, so monitor i lands in row i - 1.
        TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
        for (int i = 1; i <= n; ++i) {
            const TOLVEX_PANEL_DATA record = MakeMonitor(i, "monitor");
            TOLVEX_InsertPanelData(panel, -1, &record);
        }
        // The ASSERT macros need a function that returns void, and a failure here leaves this
        // helper only, not the test that called it.
        ASSERT_EQ(1, TOLVEX_SavePanel(panel, path_.c_str()));
        TOLVEX_ClosePanel(panel);
    }
    // Names of the files in the test folder other than the lock folder.
    std::vector<std::string> Files() const {
        // The iterator gives the entries in no fixed order and does not go into subfolders.
        // Callers therefore compare a single name or just the count.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            if (entry.path().filename() != "locks") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    // folder_ belongs to the base class, so it is already built when this initializer runs.
    std::string path_ = folder_.File("Panels.csv");
};

TEST_F(StoreFileTest, FileHeldExclusiveFailsAfter101Retries) {
    WritePanels(2);
    ChildProcess holder("TOLVEXHolder", {"file", path_, "exclusive"});
    // Without this handshake the store could reach the file before the holder does, and the open
    // would succeed.
    ASSERT_EQ("open", holder.ReadLine());
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(path_.c_str()));
    EXPECT_EQ(101, clock.SleepCount());
    // 101 sleeps that add up to 10100 ms make 100 ms a sleep.
    EXPECT_EQ(10100u, clock.SleptMilliseconds());
    EXPECT_NE(std::string::npos, LastError().find("sharing violation")) << LastError();
    EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
    // One box for the whole attempt, not one for each retry.
    EXPECT_EQ(1u, TakeBoxes().size());
}

TEST_F(StoreFileTest, FileHeldForAWhileOpensAfterRetries) {
    WritePanels(2);
    ChildProcess holder("TOLVEXHolder", {"file", path_, "exclusive"});
    ASSERT_EQ("open", holder.ReadLine());
    // The holder ends, and its open file with it, at the store's 20th sleep.
    stelltest::ActionClock clock(stelltest::ActionClock::When::AtSleepCount, 20, [&] { holder.Wait(); });
    platform::ScopedClock useClock(clock);
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str());
    ASSERT_NE(nullptr, panel) << LastError();
    // The holder ends during sleep 20, so the very next try succeeds. A store that gave up early
    // or slept once more after the file came free would show another count.
    EXPECT_EQ(20, clock.SleepCount());
    EXPECT_EQ(2, TOLVEX_GetPanelCount(panel));
    TOLVEX_ClosePanel(panel);
}

TEST_F(StoreFileTest, SaveWaitsForReaderAndFailsKeepingOldFile) {
    WritePanels(2);
    const std::string before = ReadBytes(path_);
    ChildProcess reader("TOLVEXHolder", {"file", path_, "denywrite"});
    ASSERT_EQ("open", reader.ReadLine());
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);

    // "denywrite" keeps writers out but lets other readers in, so this open succeeds without a
    // single sleep.
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str()); // readers share
    ASSERT_NE(nullptr, panel) << LastError();
    EXPECT_EQ(0, clock.SleepCount());
    // The table must differ from the file, or a save that wrongly went through would leave the
    // same bytes and pass the comparison below.
    ASSERT_EQ(1, TOLVEX_DeletePanelData(panel, 0));
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, nullptr));
    // The open added no sleeps, so all 101 belong to the save.
    EXPECT_EQ(101, clock.SleepCount());
    EXPECT_NE(std::string::npos, LastError().find("sharing violation")) << LastError();
    EXPECT_EQ(before, ReadBytes(path_));
    EXPECT_EQ(std::vector<std::string>{"Panels.csv"}, Files());

    // Once the reader is gone the same table saves.
    reader.Wait();
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    // Each monitor is one line and there is no heading line. With row 0 deleted, the expected file
    // is the old one from just after its first line break, which leaves monitor 2 alone.
    EXPECT_EQ(before.substr(before.find('\n') + 1), ReadBytes(path_));
    TOLVEX_ClosePanel(panel);
}

// Limits the size of files this process may write; writing past it fails with EFBIG, also for root.
using stelltest::FileSizeLimit;

TEST_F(StoreFileTest, FailedWriteLeavesOldFileWhole) {
    WritePanels(3);
    const std::string before = ReadBytes(path_);
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str());
    // Adds monitors 4 to 200 to the 3 that were read, which makes 200 in memory while the file
    // still holds 3.
    for (int i = 4; i <= 200; ++i) {
        const TOLVEX_PANEL_DATA record = MakeMonitor(i, "a longer monitor name to fill the file");
        TOLVEX_InsertPanelData(panel, -1, &record);
    }
    const std::string other = folder_.File("Other.csv");
    WriteBytes(other, "old");
    {
        // The limit lies above the old size, so the write can get under way and then fail
        // part-way. The 197 added rows cannot fit in the 100 spare bytes, since their line breaks
        // alone take 197. It ends with this block, so the last save runs without it.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(0, TOLVEX_SavePanel(panel, nullptr));
        EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
        EXPECT_NE(std::string::npos, LastError().find("File too large")) << LastError();
        // The failed save still moves the table to the path it was given.
        EXPECT_EQ(0, TOLVEX_SavePanel(panel, other.c_str()));
    }
    EXPECT_EQ(before, ReadBytes(path_));
    EXPECT_EQ("old", ReadBytes(other));
    EXPECT_EQ(2u, Files().size()); // no temporary file left behind
    // One box for each of the two failed saves.
    EXPECT_EQ(2u, TakeBoxes().size());

    // The table is unchanged in memory and saves whole once the limit is gone.
    EXPECT_EQ(200, TOLVEX_GetPanelCount(panel));
    // A null path means the table's own path. That is now Other.csv, so Panels.csv has to keep its
    // old bytes even though this save succeeds.
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    const std::string saved = ReadBytes(other);
    EXPECT_EQ(200, std::count(saved.begin(), saved.end(), '\n'));
    EXPECT_EQ(before, ReadBytes(path_));
    TOLVEX_ClosePanel(panel);
}

TEST_F(StoreFileTest, ReadOnlyOrMissingFolderFailsSave) {
    WritePanels(1);
    const std::string before = ReadBytes(path_);
    // The mark goes on the file, not on its folder.
    ASSERT_TRUE(platform::SetReadOnly(path_, true));
    TOLVEX_HGROUP group = TOLVEX_OpenGroup(nullptr);
    // This table is empty, so a save that got past the mark would change the file's one row and
    // show up in the comparison.
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, path_.c_str()));
    EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
    EXPECT_EQ(before, ReadBytes(path_));

    // The store does not create missing folders on the way to a file; the save fails and names the
    // full path.
    const std::string nowhere = folder_.File("no/such/Groups.csv");
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, nowhere.c_str()));
    EXPECT_NE(std::string::npos, LastError().find(nowhere)) << LastError();
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, nullptr)); // the failed path became the table's path
    EXPECT_NE(std::string::npos, LastError().find(nowhere)) << LastError();
    TOLVEX_CloseGroup(group);
    TOLVEX_ClosePanel(panel);
}

// Tables as editors and other programs leave them: each reads whole, and the next save writes every
// monitor back. A FIFO at the table's path fails at once with a text that names it.
TEST_F(StoreFileTest, DamagedTablesLoseNothingAtTheNextSave) {
    WritePanels(3);
    const std::string canonical = ReadBytes(path_);
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not matched again. The searched text must not be empty, because an empty one is
    // found at every position and the loop would not end.
    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + canonical},
        {"CR-only line ends", replaceAll(canonical, "\r\n", "\r")},
        {"LF line ends", replaceAll(canonical, "\r\n", "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path_, c.bytes);
        TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str());
        ASSERT_NE(nullptr, panel) << LastError();
        // A reader that split rows at "\n" alone would see the CR-only table as a single row.
        EXPECT_EQ(3, TOLVEX_GetPanelCount(panel));
        TOLVEX_PANEL_DATA record;
        // Row 0 is the one to look at because the mark sits directly before its first field.
        ASSERT_EQ(1, TOLVEX_GetPanelData(panel, 0, &record));
        EXPECT_EQ(1, record.number) << "the first row is not spoilt by the mark";
        ASSERT_EQ(1, TOLVEX_SavePanel(panel, path_.c_str()));
        TOLVEX_ClosePanel(panel);
        // The save brings back the store's own form: the mark is gone and the line ends are
        // uniform again.
        EXPECT_EQ(canonical, ReadBytes(path_));
    }

    ::unlink(path_.c_str());
    // mkfifo fails when the path exists, hence the unlink before it. A plain blocking open of a
    // FIFO for reading would hang here until some writer came.
    ASSERT_EQ(0, ::mkfifo(path_.c_str(), 0666));
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(path_.c_str()));
    EXPECT_EQ(0, clock.SleepCount()) << "no waiting for a writer";
    EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
    TakeBoxes();
}

// Two operators of the group, each under their own user: the second saves the monitor table and
// HLVCtrl.ini that the first one made, in the group-shared data folder.
TEST_F(StoreFileTest, ASecondGroupMemberSavesTheTablesAndTheSettings) {
    if (!stelltest::RunningAsRoot()) {
        GTEST_SKIP() << "taking the identity of two other users needs root";
    }
    // The other users need search permission on this folder to reach the data folder inside it.
    ASSERT_EQ(0, ::chmod(folder_.Path().c_str(), 0755));
    const std::string data = folder_.File("data");
    ASSERT_EQ(0, ::mkdir(data.c_str(), 0700));
    ASSERT_EQ(0, ::chown(data.c_str(), 0, stelltest::kOperatorsGroup));
    // The mode is set apart from mkdir, whose mode is cut by the umask. The 02000 bit makes new
    // files take the folder's group instead of their creator's, and 0770 shuts out everyone
    // outside that group.
    ASSERT_EQ(0, ::chmod(data.c_str(), 02770));
    const std::string panels = data + "/Panels.csv";
    const std::string ini = data + "/HLVCtrl.ini";
    auto operatorSaves = [&](int monitors, const char* authority) {
        // Captures by copy, because monitors and authority are parameters of the outer lambda and
        // are gone once it returns, before the child runs this body.
        return [=](const stelltest::ChildChannel& channel) {
            // The forked child inherits the test's initialised store, so it is torn down and set
            // up again under the child's own user.
            TOLVEX_Uninitialize();
            TOLVEX_ShowErrorMessage(0);
            TOLVEX_Initialize();
            // Held from the open to the save, so that reading, adding and writing back count as
            // one step towards other programs.
            TOLVEX_Lock();
            TOLVEX_HPANEL panel = TOLVEX_OpenPanel(panels.c_str());
            // The first operator finds no file and starts an empty table. The second must not end
            // up here: its save would then hold one monitor, and the count of 2 below would fail.
            if (panel == nullptr) {
                panel = TOLVEX_OpenPanel(nullptr);
            }
            const TOLVEX_PANEL_DATA record = MakeMonitor(monitors, "added");
            TOLVEX_InsertPanelData(panel, -1, &record);
            const bool saved = TOLVEX_SavePanel(panel, panels.c_str()) == 1;
            TOLVEX_ClosePanel(panel);
            TOLVEX_Unlock();
            const bool written = platform::WriteProfileString("Config", "Authority", authority, ini);
            // The error text is appended after a good save too, so the line equals "saved" only
            // when that text is empty.
            channel.Say(std::string(saved ? "saved" : "not saved: ") + TOLVEX_GetLastErrorMessage());
            channel.Say(written ? "written" : "not written");
            TOLVEX_Uninitialize();
            return 0;
        };
    };
    const std::vector<gid_t> operators{stelltest::kOperatorsGroup};
    {
        stelltest::ForkedChild first(operatorSaves(1, "1"), {},
                                     stelltest::ChildUser{stelltest::kOtherUser, stelltest::kOtherUser, operators});
        EXPECT_EQ("saved", first.ReadLine());
        EXPECT_EQ("written", first.ReadLine());
        EXPECT_EQ(0, first.Wait());
    }
    {
        // Starts only after the first child has ended, under another user that shares just the
        // operators group. Its access to the first one's files comes through that group.
        stelltest::ForkedChild second(operatorSaves(2, "3"), {},
                                      stelltest::ChildUser{stelltest::kThirdUser, stelltest::kThirdUser, operators});
        EXPECT_EQ("saved", second.ReadLine());
        EXPECT_EQ("written", second.ReadLine());
        EXPECT_EQ(0, second.Wait());
    }
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(panels.c_str());
    ASSERT_NE(nullptr, panel) << LastError();
    EXPECT_EQ(2, TOLVEX_GetPanelCount(panel)) << "the second operator's monitor added to the first one's";
    TOLVEX_ClosePanel(panel);
    EXPECT_EQ("3", platform::ReadProfileString("Config", "Authority", "", ini));
    for (const std::string& file : {panels, ini}) {
        struct stat st {};
        ASSERT_EQ(0, ::stat(file.c_str(), &st));
        // The mask takes in the set-ID and sticky bits as well. Group write matters most: under a
        // umask of 022 a file created with 0660 would end up as 0640, and the second operator
        // could not write it.
        EXPECT_EQ(0660u, st.st_mode & 07777) << file;
        EXPECT_EQ(stelltest::kOperatorsGroup, st.st_gid) << file;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Any further name would be a temporary or lock file left in the shared folder.
    EXPECT_EQ((std::vector<std::string>{"HLVCtrl.ini", "Panels.csv"}), names);
}

} // namespace
