// The library frame: initialise and uninitialise, handle lookup, the last-error text and its box, file deletion
// and the cross-process lock.

#include <atomic>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <thread>

#include "ChildProcess.h"
#include "StoreTestSupport.h"
#include "support/ForkedChild.h"

namespace {

using StoreFrameTest = StoreTest;

// Runs without the fixture and makes no TOLVEX_Initialize call itself. The second call starts from
// the state the first one left, so tearing down twice has to succeed as well.
TEST(StoreFrameNoInit, UninitializeWithoutInitializeIsHarmless) {
    EXPECT_EQ(1, TOLVEX_Uninitialize());
    EXPECT_EQ(1, TOLVEX_Uninitialize());
    EXPECT_STREQ("", TOLVEX_GetLastErrorMessage());
    // Without a lock, taking and releasing it return at once.
    TOLVEX_Lock();
    TOLVEX_Unlock();
}

TEST_F(StoreFrameTest, InitializeAndUninitializeDeleteOpenTables) {
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    TOLVEX_HGROUP group = TOLVEX_OpenGroup(nullptr);
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(1, TOLVEX_Initialize());
    // 0 is also the right count for an empty table, so the result cannot tell a dead handle from a
    // live one. Only the error text does.
    EXPECT_EQ(0, TOLVEX_GetPanelCount(panel));
    EXPECT_EQ("Invalid panel handle.", LastError());
    EXPECT_EQ(0, TOLVEX_GetGroupCount(group));
    EXPECT_EQ("Invalid group handle.", LastError());

    // The earlier handle died with the second TOLVEX_Initialize, so a fresh one is needed to show
    // that TOLVEX_Uninitialize drops open tables too.
    panel = TOLVEX_OpenPanel(nullptr);
    EXPECT_EQ(1, TOLVEX_Uninitialize());
    EXPECT_EQ(0, TOLVEX_ClosePanel(panel));
    EXPECT_EQ("Invalid panel handle.", LastError());
    // Leaves the store initialised again, since the test body ended that state itself.
    EXPECT_EQ(1, TOLVEX_Initialize());
}

// Panel and group handles convert to one another, so the compiler does not catch a mix-up and the
// lookup has to do it at run time.
TEST_F(StoreFrameTest, HandlesOfTheOtherKindOrClosedFailLookup) {
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    TOLVEX_HGROUP group = TOLVEX_OpenGroup(nullptr);
    // Valid records, so that the handle is the only thing wrong in the calls below.
    TOLVEX_PANEL_DATA monitor = MakeMonitor(1, "m");
    TOLVEX_GROUP_DATA record = MakeGroup("g", 0);

    // Every export that takes a handle, given one of the other kind.
    struct Case {
        int result;
        // The value the export returns on failure: -1 for the Find calls and the group number
        // lookups, 0 for the rest.
        int failure;
        const char* text;
    };
    // The exports run while this array is being built, and a braced list is evaluated from first
    // to last. Box i therefore belongs to case i, and a new case needs no other bookkeeping.
    const Case cases[] = {
        {TOLVEX_GetGroupCount(panel), 0, "Invalid group handle."},
        {TOLVEX_InsertGroupData(panel, -1, &record), 0, "Invalid group handle."},
        {TOLVEX_GetGroupData(panel, 0, &record), 0, "Invalid group handle."},
        {TOLVEX_SetGroupData(panel, 0, &record), 0, "Invalid group handle."},
        {TOLVEX_DeleteGroupData(panel, -1), 0, "Invalid group handle."},
        {TOLVEX_FindGroupData(panel, 1, &record), -1, "Invalid group handle."},
        {TOLVEX_GetRootGroupData(panel, &record), 0, "Invalid group handle."},
        {TOLVEX_SetRootGroupData(panel, &record), 0, "Invalid group handle."},
        {TOLVEX_GetChildGroupNumber(panel, -1), -1, "Invalid group handle."},
        {TOLVEX_GetParentGroupNumber(panel, 0), -1, "Invalid group handle."},
        {TOLVEX_GetNextSiblingGroupNumber(panel, 0), -1, "Invalid group handle."},
        {TOLVEX_GetPrevSiblingGroupNumber(panel, 0), -1, "Invalid group handle."},
        {TOLVEX_SaveGroup(panel, "x"), 0, "Invalid group handle."},
        {TOLVEX_CloseGroup(panel), 0, "TOLVEX_CloseGroup::Invalid group handle."},
        {TOLVEX_GetPanelCount(group), 0, "Invalid panel handle."},
        {TOLVEX_InsertPanelData(group, -1, &monitor), 0, "Invalid panel handle."},
        {TOLVEX_GetPanelData(group, 0, &monitor), 0, "Invalid panel handle."},
        {TOLVEX_SetPanelData(group, 0, &monitor), 0, "Invalid panel handle."},
        {TOLVEX_DeletePanelData(group, -1), 0, "Invalid panel handle."},
        {TOLVEX_FindPanelData(group, 1, &monitor), -1, "Invalid panel handle."},
        {TOLVEX_SavePanel(group, "x"), 0, "Invalid panel handle."},
        {TOLVEX_ClosePanel(group), 0, "Invalid panel handle."},
    };
    const std::vector<std::string> boxes = TakeBoxes();
    // Has to stop the test on a mismatch: with fewer boxes the loop would read past the end, and
    // with an extra one every later pair would be shifted.
    ASSERT_EQ(std::size(cases), boxes.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].failure, cases[i].result) << i;
        EXPECT_EQ(cases[i].text, boxes[i]) << i;
    }
    // The refused saves must not get as far as creating their file, which would lie in the working
    // directory.
    EXPECT_FALSE(FileExists("x"));

    // Both tables are still open here, which shows that the wrong-kind close calls in the array
    // did not close them.
    EXPECT_EQ(1, TOLVEX_ClosePanel(panel));
    EXPECT_EQ(0, TOLVEX_ClosePanel(panel));
    EXPECT_EQ("Invalid panel handle.", LastError());
    EXPECT_EQ(1, TOLVEX_CloseGroup(group));
    EXPECT_EQ(0, TOLVEX_CloseGroup(group));
    EXPECT_EQ("TOLVEX_CloseGroup::Invalid group handle.", LastError());
    // A null handle goes the same way as an unknown one: the failure value and the usual text.
    EXPECT_EQ(0, TOLVEX_GetPanelCount(nullptr));
    EXPECT_EQ("Invalid panel handle.", LastError());
}

TEST_F(StoreFrameTest, LastErrorTextLivesUntilTheNextEmptyingExport) {
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    // The table is empty, so row 3 does not exist.
    EXPECT_EQ(0, TOLVEX_DeletePanelData(panel, 3));
    // The pointer is read at once and the later checks fetch it anew, because the next table
    // export may change the text.
    const char* text = TOLVEX_GetLastErrorMessage();
    EXPECT_STREQ("Invalid panel number.", text);

    // These leave the text as it was.
    TOLVEX_Lock();
    TOLVEX_Unlock();
    TOLVEX_ShowErrorMessage(1);
    EXPECT_STREQ("Invalid panel number.", TOLVEX_GetLastErrorMessage());

    // A successful table export empties it.
    EXPECT_EQ(0, TOLVEX_GetPanelCount(panel));
    EXPECT_STREQ("", TOLVEX_GetLastErrorMessage());
    TOLVEX_ClosePanel(panel);
}

TEST_F(StoreFrameTest, ErrorBoxFollowsShowFlag) {
    // A null handle is the shortest way to a failure that has a text.
    EXPECT_EQ(0, TOLVEX_ClosePanel(nullptr));
    std::vector<platform::MessageRequest> shown = boxes_->Requests();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("TOLVEX Library", shown[0].caption);
    EXPECT_EQ("Invalid panel handle.", shown[0].text);
    EXPECT_EQ(platform::MessageIcon::Warning, shown[0].icon);
    EXPECT_EQ(platform::MessageButtons::Ok, shown[0].buttons);
    EXPECT_TRUE(shown[0].topMost);
    EXPECT_EQ(nullptr, shown[0].owner);
    // Drops the first box, so that the count below covers only what happens with the flag off.
    boxes_->Clear();

    TOLVEX_ShowErrorMessage(0);
    EXPECT_EQ(0, TOLVEX_ClosePanel(nullptr));
    // The flag governs the box alone; the text is kept either way.
    EXPECT_EQ("Invalid panel handle.", LastError());
    EXPECT_EQ(0u, boxes_->Count());

    // Failures without a text show nothing even with the flag on.
    TOLVEX_ShowErrorMessage(5);
    // A missing file gives a null handle but no text, so callers can take it as "no table yet". A
    // file held by another process, by contrast, does raise a box.
    EXPECT_EQ(nullptr, TOLVEX_OpenPanel(folder_.File("missing.csv").c_str()));
    EXPECT_EQ(0u, boxes_->Count());
}

TEST_F(StoreFrameTest, DeleteFiles) {
    const std::string panels = folder_.File("Panels.csv");
    const std::string groups = folder_.File("Groups.csv");
    WriteBytes(panels, "x");
    WriteBytes(groups, "y");
    // Success is only known to be non-zero here, unlike the exact 1 expected of the save and close
    // calls.
    EXPECT_NE(0, TOLVEX_DeletePanel(panels.c_str()));
    EXPECT_NE(0, TOLVEX_DeleteGroup(groups.c_str()));
    EXPECT_FALSE(FileExists(panels));
    EXPECT_FALSE(FileExists(groups));
    EXPECT_EQ("", LastError());

    EXPECT_EQ(0, TOLVEX_DeletePanel(panels.c_str()));
    // The text is built from a heading, the system's wording of the error and the path on the last
    // line.
    EXPECT_EQ("Delete Panel:\n\nNo such file or directory\n" + panels, LastError());
    EXPECT_EQ(0, TOLVEX_DeleteGroup(groups.c_str()));
    EXPECT_EQ("Delete Group:\n\nNo such file or directory\n" + groups, LastError());
    EXPECT_EQ(0, TOLVEX_DeleteGroup(folder_.Path().c_str())); // a folder is not a file
    // A result of 0 from find means the text starts with this heading. The rest is not compared,
    // because the system's error for removing a folder this way differs between platforms.
    EXPECT_EQ(0u, LastError().find("Delete Group:\n\n"));
    // Three failed deletions, three boxes; the two successful ones add none.
    EXPECT_EQ(3u, TakeBoxes().size());
}

TEST_F(StoreFrameTest, LockHeldByAnotherProcessMakesUsWait) {
    ChildProcess holder("TOLVEXHolder", {"lock"});
    ASSERT_EQ("locked", holder.ReadLine());

    std::atomic<bool> released{false};
    std::atomic<bool> acquired{false};
    std::atomic<bool> acquiredAfterRelease{false};
    std::thread waiter([&] {
        TOLVEX_Lock();
        // Notes, at the moment the lock is won, whether the release had been announced. Looking at
        // the flag later from the main thread could not tell an early win from a proper one.
        acquiredAfterRelease = released.load();
        acquired = true;
        TOLVEX_Unlock();
    });
    // Gives the waiter time to reach the lock. If it starts late the check below still passes, so
    // a slow machine does not fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(acquired.load());
    // Must be set before the holder is released. The other way round, the waiter could win the
    // lock rightfully and still read false.
    released = true;
    holder.Release();
    // After the join the waiter has written its flags for the last time, so they can be checked
    // without a race.
    waiter.join();
    EXPECT_TRUE(acquiredAfterRelease.load());
    EXPECT_EQ(0, holder.Wait());
}

TEST_F(StoreFrameTest, LockIsRecursiveAndOtherProcessWaitsForLastUnlock) {
    TOLVEX_Lock();
    // The depth is now 2. It drops to 1 at the first unlock, when the holder still waits, and to 0
    // at the second, when the holder reports "locked".
    TOLVEX_Lock();
    ChildProcess holder("TOLVEXHolder", {"lock"});
    TOLVEX_Unlock();
    EXPECT_EQ("", holder.ReadLine(150)); // still ours after one unlock
    TOLVEX_Unlock();
    EXPECT_EQ("locked", holder.ReadLine());
    holder.Release();
    EXPECT_EQ(0, holder.Wait());
}

// The store lock holds between programs whatever their user or environment (started with sudo, cron or
// ssh): a program of another user or with other variables waits until this one unlocks.
class StoreLockAcrossProgramsTest : public StoreTest {
protected:
    void ExpectOtherProgramWaits(const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                                 const std::optional<stelltest::ChildUser>& user) {
        ASSERT_EQ(0, ::chmod(folder_.Path().c_str(), 0755)); // the other user reaches the lock folder in it
        // Taken before the child is started, so the child cannot get to the lock first.
        TOLVEX_Lock();
        stelltest::ForkedChild other(
            [](const stelltest::ChildChannel& channel) {
                // A fresh start, as the other program's own: nothing of this process's lock is kept.
                TOLVEX_Uninitialize();
                TOLVEX_ShowErrorMessage(0);
                TOLVEX_Initialize();
                // Any error text from TOLVEX_Initialize is joined to the word, so the parent's
                // comparison with "ready" fails and shows the reason.
                channel.Say(std::string("ready") + TOLVEX_GetLastErrorMessage());
                TOLVEX_Lock();
                channel.Say("locked");
                TOLVEX_Unlock();
                TOLVEX_Uninitialize();
                return 0;
            },
            env, user);
        EXPECT_EQ("ready", other.ReadLine());
        // An empty line means that nothing came within the 150 ms. "ready" has been read already,
        // so the child is past its start-up and the silence comes from its TOLVEX_Lock call.
        EXPECT_EQ("", other.ReadLine(150)) << "waits while this program holds the lock";
        TOLVEX_Unlock();
        EXPECT_EQ("locked", other.ReadLine());
        // Exit code 0 shows that the child also got through its unlock and TOLVEX_Uninitialize.
        EXPECT_EQ(0, other.Wait());
    }
};

// A lock placed by any of these variables would lie elsewhere for the child, which would then say
// "locked" while this program still holds its own.
TEST_F(StoreLockAcrossProgramsTest, AProgramWithOtherVariablesWaits) {
    ExpectOtherProgramWaits(
        {{"XDG_RUNTIME_DIR", folder_.File("run")}, {"TMPDIR", folder_.Path()}, {"HOME", folder_.File("home")}},
        std::nullopt);
}

TEST_F(StoreLockAcrossProgramsTest, AProgramOfAnotherUserWaits) {
    if (!stelltest::RunningAsRoot()) {
        GTEST_SKIP() << "taking another user's identity needs root";
    }
    // The list of further groups is empty, so unlike the two operators in StoreFileTest this user
    // has no shared group to help it reach the lock.
    ExpectOtherProgramWaits({{"XDG_RUNTIME_DIR", std::nullopt}, {"HOME", "/nonexistent"}},
                            stelltest::ChildUser{stelltest::kOtherUser, stelltest::kOtherUser, {}});
}

// A lock folder that cannot be used is not a silent no-op: the box names it.
TEST_F(StoreFrameTest, AnUnusableLockFolderIsNamed) {
    // A regular file stands where the folder should be. No file can be created beneath it, not
    // even by root, so the failure does not depend on who runs the test.
    WriteBytes(folder_.File("not-a-folder"), "x");
    ::setenv("STELL_LOCK_DIR", folder_.File("not-a-folder").c_str(), 1);
    // The variable has to be set before this call, which sets the lock up anew and reports the
    // failure.
    TOLVEX_Initialize();
    EXPECT_NE(LastError().find(folder_.File("not-a-folder")), std::string::npos) << LastError();
    const std::vector<std::string> boxes = TakeBoxes();
    // The failure is reported once, not again for each step that needs the folder.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(boxes[0].find(folder_.File("not-a-folder")), std::string::npos);
}

} // namespace
