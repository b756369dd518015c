// A calibration history save killed at each of its steps: the next save finishes the killed one once its journal
// was written and drops it before that, so the history always holds its three newest generations in order,
// read-only, with nothing hidden left beside them. A save that fails part-way puts every generation back, and two
// programs saving one history at once never mix their steps.
#include "KilledSave.h"

#include "Stellwarden/calibration/engine/CalibrationHistory.h"
#include "tests/platform/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

using namespace savetest;

const Strings kHistory = {"M_S_C1.ini", "M_S_C2.ini", "M_S_C3.ini"};

class InterruptedHistoryTest : public ::testing::Test {
protected:
    std::string Generation(const std::string& folder, int generation) const {
        return folder + "/M_S_C" + std::to_string(generation) + ".ini";
    }
    // Three saved generations, read-only as saves leave them.
    std::string NewHistory(const std::string& name) const {
        const std::string folder = folder_.File(name);
        std::filesystem::create_directories(folder);
        for (int generation = 1; generation <= 3; ++generation) {
            WriteFile(Generation(folder, generation), "generation " + std::to_string(generation));
            ::chmod(Generation(folder, generation).c_str(), 0444);
        }
        return folder;
    }
    Strings Contents(const std::string& folder) const {
        Strings texts;
        for (int generation = 1; generation <= 3; ++generation) {
            texts.push_back(ReadFile(Generation(folder, generation)));
        }
        return texts;
    }
    static bool Save(const std::string& folder, const std::string& content) {
        return CalibrationFileSave(folder, 1, "M", "S").Save(content);
    }
    void ExpectReadOnlyHistory(const std::string& folder) const {
        EXPECT_EQ(Names(folder), kHistory);
        for (int generation = 1; generation <= 3; ++generation) {
            struct stat info {};
            ASSERT_EQ(::stat(Generation(folder, generation).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0222, 0u) << generation;
        }
    }

    platform::test::TempDir folder_;
    platform::test::ScopedEnv locks_{"STELL_LOCK_DIR", folder_.File("locks")};
};

TEST_F(InterruptedHistoryTest, ASaveKilledAtAnyStepIsFinishedOrDroppedByTheNextSave) {
    struct Case {
        const char* point;
        bool killedSaveKept;
    };
    const Case cases[] = {
        {"atomic-file-written", false},        {"calibration-history-pending", false},
        {"calibration-history-journal", true}, {"calibration-history-step-0", true},
        {"calibration-history-step-1", true},  {"calibration-history-step-2", true},
        {"calibration-history-step-3", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const std::string folder = NewHistory("case" + std::to_string(++index));
        ASSERT_TRUE(KilledAt(c.point, [&] { Save(folder, "killed save"); }));
        if (std::string_view(c.point) == "calibration-history-step-2") {
            EXPECT_FALSE(platform::test::Exists(Generation(folder, 1))) << "killed with the history moved up";
        }
        ASSERT_TRUE(Save(folder, "next save"));
        const Strings expected = c.killedSaveKept ? Strings{"next save", "killed save", "generation 1"}
                                                  : Strings{"next save", "generation 1", "generation 2"};
        EXPECT_EQ(Contents(folder), expected);
        ExpectReadOnlyHistory(folder);
    }
}

// The staged copies and set-aside oldest generations that older builds left hidden and read-only go as well.
TEST_F(InterruptedHistoryTest, HiddenCopiesLeftByOlderSavesGoAtTheNextSave) {
    const std::string folder = NewHistory("older");
    for (const char* name : {".M_S_C1.ini.a1B2c3", ".M_S_C3.ini.Zz9yX8"}) {
        WriteFile(folder + "/" + name, "left behind");
        ::chmod((folder + "/" + name).c_str(), 0444);
    }
    ASSERT_TRUE(Save(folder, "next save"));
    ExpectReadOnlyHistory(folder);
}

// A step that fails (here the new file vanished before it could take its name) undoes the steps before it.
TEST_F(InterruptedHistoryTest, ASaveThatFailsPartWayPutsEveryGenerationBack) {
    const std::string folder = NewHistory("failing");
    platform::SetFaultPointHandler([&](std::string_view point) {
        if (point == "calibration-history-step-2") {
            ::unlink((folder + "/.M_S_C1.ini.new").c_str());
        }
    });
    CalibrationFileSave save(folder, 1, "M", "S");
    EXPECT_FALSE(save.Save("lost"));
    platform::SetFaultPointHandler({});
    EXPECT_NE(save.ErrorText().find(Generation(folder, 1)), std::string::npos) << save.ErrorText();
    EXPECT_EQ(Contents(folder), (Strings{"generation 1", "generation 2", "generation 3"}));
    ExpectReadOnlyHistory(folder);
}

// A journal damaged by hand tells nothing to finish: the history stays and the next file is saved.
TEST_F(InterruptedHistoryTest, ADamagedJournalLeavesTheHistoryAsItIs) {
    const std::string folder = NewHistory("damaged");
    WriteFile(folder + "/.M_S_C1.ini.journal", "Generations=9x\n");
    WriteFile(folder + "/.M_S_C1.ini.new", "half a move");
    ASSERT_TRUE(Save(folder, "next save"));
    EXPECT_EQ(Contents(folder), (Strings{"next save", "generation 1", "generation 2"}));
    ExpectReadOnlyHistory(folder);
}

// Two programs saving the same monitor's history at once take turns: every save lands whole, in some order.
TEST_F(InterruptedHistoryTest, TwoProgramsSavingOneHistoryTakeTurns) {
    const std::string folder = NewHistory("shared");
    constexpr int kSaves = 20;
    stelltest::ForkedChild other([&](const stelltest::ChildChannel&) {
        for (int i = 0; i < kSaves; ++i) {
            if (!Save(folder, "other " + std::to_string(i))) {
                return 1;
            }
        }
        return 0;
    });
    for (int i = 0; i < kSaves; ++i) {
        ASSERT_TRUE(Save(folder, "this " + std::to_string(i)));
    }
    ASSERT_EQ(other.Wait(), 0);
    ExpectReadOnlyHistory(folder);
    // Three different saves, each program's newest first.
    std::map<std::string, int> older;
    for (const std::string& text : Contents(folder)) {
        const std::size_t space = text.find(' ');
        ASSERT_NE(space, std::string::npos) << text;
        const std::string who = text.substr(0, space);
        const int number = std::stoi(text.substr(space + 1));
        ASSERT_TRUE(who == "this" || who == "other") << text;
        if (older.count(who) != 0) {
            EXPECT_LT(number, older[who]) << text;
        }
        older[who] = number;
    }
}

} // namespace
