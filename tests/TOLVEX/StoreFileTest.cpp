// Table files against the outside world: another process holding the file, and saves that fail part-way.

#include <algorithm>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>

#include "ChildProcess.h"
#include "StoreTestSupport.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

// A test clock that lets the holder go when the store has slept a given number of times.
class ReleasingClock : public platform::FakeClock {
public:
    ReleasingClock(ChildProcess& holder, int releaseAfter) : holder_(holder), releaseAfter_(releaseAfter) {}
    void Sleep(std::uint32_t milliseconds) override {
        platform::FakeClock::Sleep(milliseconds);
        if (SleepCount() == releaseAfter_) {
            holder_.Wait(); // the holder ends and its open file with it
        }
    }

private:
    ChildProcess& holder_;
    int releaseAfter_;
};

class StoreFileTest : public StoreTest {
protected:
    // Panels.csv with n monitors, through the store.
    void WritePanels(int n) {
        TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
        for (int i = 1; i <= n; ++i) {
            const TOLVEX_PANEL_DATA record = MakeMonitor(i, "monitor");
            TOLVEX_InsertPanelData(panel, -1, &record);
        }
        ASSERT_EQ(1, TOLVEX_SavePanel(panel, path_.c_str()));
        TOLVEX_ClosePanel(panel);
    }
    // Names of the files in the test folder other than the lock folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            if (entry.path().filename() != "locks") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    std::string path_ = folder_.File("Panels.csv");
};

TEST_F(StoreFileTest, FileHeldExclusiveFailsAfter101Retries) {
    WritePanels(2);
    ChildProcess holder("TOLVEXHolder", {"file", path_, "exclusive"});
    ASSERT_EQ("open", holder.ReadLine());
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(path_.c_str()));
    EXPECT_EQ(101, clock.SleepCount());
    EXPECT_EQ(10100u, clock.SleptMilliseconds());
    EXPECT_NE(std::string::npos, LastError().find("sharing violation")) << LastError();
    EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
    EXPECT_EQ(1u, TakeBoxes().size());
}

TEST_F(StoreFileTest, FileHeldForAWhileOpensAfterRetries) {
    WritePanels(2);
    ChildProcess holder("TOLVEXHolder", {"file", path_, "exclusive"});
    ASSERT_EQ("open", holder.ReadLine());
    ReleasingClock clock(holder, 20);
    platform::ScopedClock useClock(clock);
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str());
    ASSERT_NE(nullptr, panel) << LastError();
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

    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str()); // readers share
    ASSERT_NE(nullptr, panel) << LastError();
    EXPECT_EQ(0, clock.SleepCount());
    ASSERT_EQ(1, TOLVEX_DeletePanelData(panel, 0));
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, nullptr));
    EXPECT_EQ(101, clock.SleepCount());
    EXPECT_NE(std::string::npos, LastError().find("sharing violation")) << LastError();
    EXPECT_EQ(before, ReadBytes(path_));
    EXPECT_EQ(std::vector<std::string>{"Panels.csv"}, Files());

    // Once the reader is gone the same table saves.
    reader.Wait();
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    EXPECT_EQ(before.substr(before.find('\n') + 1), ReadBytes(path_));
    TOLVEX_ClosePanel(panel);
}

// Limits the size of files this process may write; writing past it fails with EFBIG, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

TEST_F(StoreFileTest, FailedWriteLeavesOldFileWhole) {
    WritePanels(3);
    const std::string before = ReadBytes(path_);
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path_.c_str());
    for (int i = 4; i <= 200; ++i) {
        const TOLVEX_PANEL_DATA record = MakeMonitor(i, "a longer monitor name to fill the file");
        TOLVEX_InsertPanelData(panel, -1, &record);
    }
    const std::string other = folder_.File("Other.csv");
    WriteBytes(other, "old");
    {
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
    EXPECT_EQ(2u, TakeBoxes().size());

    // The table is unchanged in memory and saves whole once the limit is gone.
    EXPECT_EQ(200, TOLVEX_GetPanelCount(panel));
    EXPECT_EQ(1, TOLVEX_SavePanel(panel, nullptr));
    const std::string saved = ReadBytes(other);
    EXPECT_EQ(200, std::count(saved.begin(), saved.end(), '\n'));
    EXPECT_EQ(before, ReadBytes(path_));
    TOLVEX_ClosePanel(panel);
}

TEST_F(StoreFileTest, ReadOnlyOrMissingFolderFailsSave) {
    WritePanels(1);
    const std::string before = ReadBytes(path_);
    ASSERT_TRUE(platform::SetReadOnly(path_, true));
    TOLVEX_HGROUP group = TOLVEX_OpenGroup(nullptr);
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    EXPECT_EQ(0, TOLVEX_SavePanel(panel, path_.c_str()));
    EXPECT_NE(std::string::npos, LastError().find(path_)) << LastError();
    EXPECT_EQ(before, ReadBytes(path_));

    const std::string nowhere = folder_.File("no/such/Groups.csv");
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, nowhere.c_str()));
    EXPECT_NE(std::string::npos, LastError().find(nowhere)) << LastError();
    EXPECT_EQ(0, TOLVEX_SaveGroup(group, nullptr)); // the failed path became the table's path
    EXPECT_NE(std::string::npos, LastError().find(nowhere)) << LastError();
    TOLVEX_CloseGroup(group);
    TOLVEX_ClosePanel(panel);
}

} // namespace
