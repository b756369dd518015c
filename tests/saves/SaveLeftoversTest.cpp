// Every save path of the program killed after its new content was complete, before it took its name: the
// temporary files the killed saves left are gone after the next save of the same name, and only the saved files
// remain.
#include "KilledSave.h"

#include "Stellwarden/app/PasswordFile.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationHistory.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "Stellwarden/schedule/CMailScheduleList.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/profile.h"
#include "platform/shared_file.h"
#include "tests/platform/test_support.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

using namespace savetest;

// One way of saving, run twice on the same folder: round 1 is killed in a child process, round 2
// runs to its end. save returns true on success, and round goes into most of the contents so that
// the two saves differ.
struct SavePath {
    const char* what;
    Strings saved; // what the folder holds after a save, below it too
    std::function<bool(const std::string& folder, int round)> save;
    // Empty for paths that can start from a bare folder; the test checks for that before calling
    // it.
    std::function<void(const std::string& folder)> prepare = {}; // what is there before the killed save
};

// A schedule whose entries were being saved when the save was killed (round 1), then deleted (round 2).
bool SaveThenDeleteSchedule(const std::string& folder, int round) {
    // A new store is loaded from the folder on each call, so round 2 works from what the killed
    // process left on disk.
    CScheduleStore store(folder);
    store.LoadScheduleList();
    if (round > 1) {
        // Deleting the schedule also has to clear away what its killed entry save left, since the
        // expected names hold just the Schedule folder and its list.
        return store.DeleteSchedule(0);
    }
    const ST_SCHEDULE_EVERY entry{1, 8, 30, 0, 0, 0, 0, 127};
    // Nothing here asks for a save separately: the fault point of round 1 is reached from within
    // these calls.
    return store.SelectSchedule(0) == 1 && store.AddEveryEntry(&entry);
}

bool SaveStoreTable(const std::string& folder, int round) {
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
    TOLVEX_PANEL_DATA record{};
    record.number = round;
    // The steps stop at the first failure, so nothing is inserted without a panel and no table is
    // written without its record.
    const bool saved = panel != nullptr && TOLVEX_InsertPanelData(panel, 0, &record) &&
                       TOLVEX_SavePanel(panel, (folder + "/Panels.csv").c_str());
    TOLVEX_ClosePanel(panel);
    return saved;
}

bool SaveCalibrationRecord(const std::string& folder, int round) {
    CCalibrationData data;
    data.SetMonitor("QVR-3917", "SX1", round);
    return data.SaveAs(folder + "/record.ini", true);
}

// Each saved list is compared as it stands with the sorted result of Names, so its entries must be
// in sorted order and include folders, as "Schedule" before "Schedule/ScheduleList.scl".
const SavePath kSavePaths[] = {
    {"INI file",
     {"HLVCtrl.ini"},
     [](const std::string& folder, int round) {
         return platform::WriteProfileString("Check", "Interval", std::to_string(round), folder + "/HLVCtrl.ini");
     }},
    {"store table", {"Panels.csv"}, SaveStoreTable},
    {"comma-separated file",
     {"MailSchedule.csv"},
     [](const std::string& folder, int round) {
         CMailScheduleList list(folder);
         list.AddEntry(127, round, 0);
         return list.SaveMailSchedule();
     }},
    {"password file",
     {"Quilvex"},
     [](const std::string& folder, int round) {
         return WritePasswordFile(folder + "/Quilvex", {"admin" + std::to_string(round), "", ""});
     }},
    {"calibration data record", {"record.ini"}, SaveCalibrationRecord},
    {"current calibration data",
     {"M_S_.ini"},
     [](const std::string& folder, int round) {
         return CalibrationFileSave(folder, 0, "M", "S").Save("round " + std::to_string(round));
     }},
    {"calibration history",
     {"M_S_C1.ini"},
     [](const std::string& folder, int round) {
         return CalibrationFileSave(folder, 1, "M", "S").Save("round " + std::to_string(round));
     }},
    {"pair of store tables",
     {"Groups.csv", "Panels.csv"},
     [](const std::string& folder, int round) {
         PanelTreeFiles files;
         files.panels = folder + "/Panels.csv";
         files.groups = folder + "/Groups.csv";
         std::string failedPath;
         const std::string text = std::to_string(round);
         return ReplaceStoreTables(files, StoreTablesBefore{}, "panels " + text, "groups " + text, &failedPath);
     }},
    {"deleted schedule",
     {"Schedule", "Schedule/ScheduleList.scl"},
     SaveThenDeleteSchedule,
     [](const std::string& folder) { CScheduleStore(folder).AddSchedule("Lobby"); }},
    {"whole data file (backup copies, snapshots)",
     {"Panels.bak"},
     [](const std::string& folder, int round) {
         return platform::WriteFileAtomic(folder + "/Panels.bak", "copy " + std::to_string(round));
     }},
};

class SaveLeftoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOLVEX_Initialize();
        TOLVEX_ShowErrorMessage(0);
    }
    void TearDown() override { TOLVEX_Uninitialize(); }

    platform::test::TempDir folder_;
    // Must be declared after folder_, whose path it uses when it is built. The lock folder lies
    // beside the case folders, so lock files do not show up among a case's names.
    platform::test::ScopedEnv locks_{"STELL_LOCK_DIR", folder_.File("locks")};
    ui::ScriptedPrompts prompts_; // a save path that shows a box fails the test
};

TEST_F(SaveLeftoversTest, ALeftoverOfAKilledSaveIsGoneAfterTheNextSave) {
    int index = 0;
    for (const SavePath& path : kSavePaths) {
        SCOPED_TRACE(path.what);
        // A folder for each case, case1, case2 and so on, keeps one path's files out of the next
        // one's list.
        const std::string folder = folder_.File("case" + std::to_string(++index));
        std::filesystem::create_directories(folder);
        if (path.prepare) {
            // Runs in the test process before the fault handler is set in the child, so this save
            // is complete.
            path.prepare(folder);
        }
        // The result of save is of no use here: the child dies inside it, and KilledAt reports
        // that death.
        ASSERT_TRUE(KilledAt("atomic-file-written", [&] { path.save(folder, 1); }));
        const Strings left = Names(folder);
        // Exactly one hidden file is expected even for the pair of tables, because the child dies
        // the first time the point is reached, before a second file is written. The last part of
        // the path is tested, since the leftover may lie in a subfolder.
        EXPECT_EQ(1, std::count_if(left.begin(), left.end(),
                                   [](const std::string& name) {
                                       return std::filesystem::path(name).filename().string()[0] == '.';
                                   }))
            << "the killed save left its temporary file";

        // Runs in the test process, where no fault handler was set, so the save completes and has
        // to remove the leftover of round 1 as well.
        ASSERT_TRUE(path.save(folder, 2));
        EXPECT_EQ(Names(folder), path.saved);
    }
}

} // namespace
