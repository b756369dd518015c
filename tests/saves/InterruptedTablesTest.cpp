// Replacing Panels.csv and Groups.csv as one step (video wall load, monitor list import), killed while the new
// tables were written, after the mark that they are complete, and between the two renames: the next start, or
// the next program that takes the store lock, finds the old pair or the new one, never the new monitors beside
// the old groups; a pair that cannot be finished is reported at the start.
#include "KilledSave.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "tests/platform/test_support.h"
#include "ui/prompt_flags.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

using namespace savetest;

const Strings kTables = {"Groups.csv", "Panels.csv"};

class InterruptedTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOLVEX_Initialize();
        TOLVEX_ShowErrorMessage(0);
        std::filesystem::create_directories(folder_.File("data"));
        files_.panels = folder_.File("data/Panels.csv");
        files_.groups = folder_.File("data/Groups.csv");
        WriteFile(files_.panels, "old monitors");
        WriteFile(files_.groups, "old groups");
    }
    void TearDown() override { TOLVEX_Uninitialize(); }

    void ReplaceTables() {
        StoreTablesBefore before;
        std::string failedPath;
        ASSERT_TRUE(ReadStoreTables(files_, &before, &failedPath));
        ASSERT_TRUE(ReplaceStoreTables(files_, before, "new monitors", "new groups", &failedPath)) << failedPath;
    }
    Strings Tables() const { return {ReadFile(files_.panels), ReadFile(files_.groups)}; }

    platform::test::TempDir folder_;
    platform::test::ScopedEnv locks_{"STELL_LOCK_DIR", folder_.File("locks")};
    ui::ScriptedPrompts prompts_;
    PanelTreeFiles files_;
};

TEST_F(InterruptedTablesTest, AKilledPairIsWholeAtTheNextStart) {
    struct Case {
        const char* point;
        bool newPair;
    };
    const Case cases[] = {
        {"atomic-file-written", false},
        {"store-tables-marked", true},
        {"store-tables-between-renames", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        WriteFile(files_.panels, "old monitors");
        WriteFile(files_.groups, "old groups");
        ASSERT_TRUE(KilledAt(c.point, [&] { ReplaceTables(); }));
        if (std::string_view(c.point) == "store-tables-between-renames") {
            EXPECT_EQ(Tables(), (Strings{"new monitors", "old groups"})) << "killed between the renames";
        }
        FinishStoreTablesAtStart(files_);
        const Strings expected =
            c.newPair ? Strings{"new monitors", "new groups"} : Strings{"old monitors", "old groups"};
        EXPECT_EQ(Tables(), expected);
        EXPECT_EQ(Names(folder_.File("data")), kTables) << "nothing of the killed save is left";
        EXPECT_TRUE(prompts_.Calls().empty());
    }
}

// Another program of the group that changes the store before this one starts again finishes the pair first.
TEST_F(InterruptedTablesTest, TheNextHolderOfTheStoreLockFinishesThePairFirst) {
    ST_APP_SETTINGS settings;
    settings.Folder = folder_.File("data");
    settings.FolderRelative = 0;
    std::filesystem::create_directories(folder_.File("program"));
    CStellwardenApp app(settings, folder_.File("program"));
    SetPanelTreeApp(&app);
    ASSERT_EQ(GetPanelTreeFiles().groups, files_.groups);
    ASSERT_TRUE(KilledAt("store-tables-between-renames", [&] { ReplaceTables(); }));
    {
        const StoreLock lock;
        EXPECT_EQ(Tables(), (Strings{"new monitors", "new groups"}));
    }
    SetPanelTreeApp(nullptr);
    EXPECT_EQ(Names(folder_.File("data")), kTables);
}

TEST_F(InterruptedTablesTest, APairThatCannotBeFinishedIsReportedAtTheStart) {
    ASSERT_TRUE(KilledAt("store-tables-marked", [&] { ReplaceTables(); }));
    // Groups.csv became a folder with something in it: the new groups cannot take its name.
    std::filesystem::remove(files_.groups);
    std::filesystem::create_directories(files_.groups + "/inside");
    prompts_.AnswerMessage(ui::IDOK);
    FinishStoreTablesAtStart(files_);
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string& text = calls[0].message.text;
    EXPECT_NE(text.find("could not be completed"), std::string::npos) << text;
    EXPECT_NE(text.find(files_.groups), std::string::npos) << text;
    EXPECT_EQ(calls[0].Icon(), ui::MB_ICONERROR);
}

} // namespace
