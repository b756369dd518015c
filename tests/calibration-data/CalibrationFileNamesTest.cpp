// The names of a monitor's calibration data files, and the tree's deletion meeting exactly those names.
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/registry/CalibrationDataFiles.h"
#include "tests/platform/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

// One row of the naming table. An empty name means that CalibrationDataFileName has to refuse the
// type or generation by returning an empty string.
struct NameCase {
    int type;
    std::string model;
    std::string serial;
    int generation;
    std::string name;
};

// In the rows below, type 0 puts no letter or number after the last underscore, while types 1 and
// 2 give C and M with the generation. Types 3 and 4 share the letter W, so they meet in one name
// for the same monitor and generation. Generations 0 and 4 are refused, which leaves 1 to 3.
// Escaping the percent sign itself keeps the mapping unambiguous: model Q_R becomes Q%5FR, while a
// model already spelled Q%5FR becomes Q%255FR.
TEST(CalibrationFileNames, NamesFollowTypeGenerationAndSafeParts) {
    const std::vector<NameCase> cases = {
        {0, "QVR-3917", "12345", 1, "QVR-3917_12345_.ini"},
        {1, "QVR-3917", "12345", 1, "QVR-3917_12345_C1.ini"},
        {1, "QVR-3917", "12345", 3, "QVR-3917_12345_C3.ini"},
        {2, "QVR-3917", "12345", 2, "QVR-3917_12345_M2.ini"},
        {3, "QVR-3917", "12345", 1, "QVR-3917_12345_W1.ini"},
        {4, "QVR-3917", "12345", 1, "QVR-3917_12345_W1.ini"},
        // A byte that cannot stand in a name, "%", a dot beside a dot, and "_" in the model are written %XX.
        {0, "QVR-39/17", "5", 1, "QVR-39%2F17_5_.ini"},
        {1, "QVR", "A:B", 1, "QVR_A%3AB_C1.ini"},
        {0, "a\\b", "<5>", 1, "a%5Cb_%3C5%3E_.ini"},
        {0, "Q|R", "\"5\"", 1, "Q%7CR_%225%22_.ini"},
        {0, "QVR\n39", "S\x01", 1, "QVR%0A39_S%01_.ini"},
        {0, "..", "5", 1, "%2E%2E_5_.ini"},
        {0, "QVR.39", "5..6", 1, "QVR.39_5%2E%2E6_.ini"},
        {0, "[QVR]", "5", 1, "%5BQVR%5D_5_.ini"},
        {0, "Q_R", "5_6", 1, "Q%5FR_5_6_.ini"},
        {0, "Q%5FR", "5", 1, "Q%255FR_5_.ini"},
        {0, "", "", 1, "__.ini"},
        // No name for what is no history.
        {5, "QVR", "5", 1, ""},
        {1, "QVR", "5", 0, ""},
        {1, "QVR", "5", 4, ""},
    };
    for (const NameCase& c : cases) {
        // The streamed values identify the failing row, since the loop sets no trace of its own.
        EXPECT_EQ(c.name, CalibrationDataFileName(c.type, c.model, c.serial, c.generation))
            << c.type << " " << c.model << " " << c.serial << " " << c.generation;
    }
}

// Monitors whose texts once cleaned to one name: each keeps its own files, and deleting one's data leaves the
// others' files, every preset file and every unfinished-run record where they are.
TEST(CalibrationFileNames, MonitorsWithCollidingTextsKeepTheirOwnFiles) {
    struct Monitor {
        std::string model;
        std::string serial;
    };
    // The pairs are chosen to clash under simpler schemes. QVR with B_X and QVR_B with X would
    // both join to QVR_B_X; with the model's underscore escaped, the second starts with QVR%5FB_X
    // instead.
    const std::vector<Monitor> monitors = {
        {"QVR-39/17", "5"}, {"QVR-39:17", "5"}, {"QVR*", "5"},   {"QVR", "B"},    {"QVR", "B_X"},
        {"QVR_B", "X"},     {"QVR\n39", "S"},   {"QVR_39", "S"}, {"QVR?39", "S"}, {"[QVR]", "5"},
        {"_QVR_", "5"},     {"QVR", "5..6"},    {"QVR", "5__6"}, {"", ""},        {"", "_"},
    };
    // Adds the preset and run files to the data files, so the uniqueness check also covers names
    // that a deletion has to leave alone.
    const auto filesOf = [](const Monitor& monitor) {
        std::vector<std::string> names = CalibrationDataFileNames(monitor.model, monitor.serial);
        const std::string stem = CalibrationFileStem(monitor.model, monitor.serial);
        for (const char* suffix : {"_Preset.ini", kRunRecordSuffix, kRunCalibrationSuffix})
            names.push_back(stem + suffix);
        return names;
    };
    std::set<std::string> all;
    for (const Monitor& monitor : monitors) {
        // The insertion reports false for a name already in the set, so this catches a clash
        // between two monitors as well as a repeat within one.
        for (const std::string& name : filesOf(monitor))
            EXPECT_TRUE(all.insert(name).second) << name << " is shared";
    }
    for (const Monitor& deleted : monitors) {
        SCOPED_TRACE(deleted.model + " " + deleted.serial);
        // A new folder for every round brings back the files that the previous round deleted.
        platform::test::TempDir dir;
        for (const std::string& name : all)
            platform::test::WriteFile(dir.File(name), "x");
        PANEL_DATA monitor(kPanelKindMonitor);
        monitor.modelName = deleted.model.c_str();
        monitor.serialNo = deleted.serial.c_str();
        DeleteCalibrationFiles(dir.Path(), &monitor);
        // This list leaves out the preset and run files, so the deleted monitor's own copies of
        // those count as files to keep.
        const std::vector<std::string> data = CalibrationDataFileNames(deleted.model, deleted.serial);
        for (const std::string& name : all) {
            const bool own = std::find(data.begin(), data.end(), name) != data.end();
            // Checks both directions at once: a file on the list must be gone, and any other must
            // still exist.
            EXPECT_EQ(!own, platform::test::Exists(dir.File(name))) << name;
        }
    }
}

TEST(CalibrationFileNames, DeletingAllDataKeepsPresetFilesAndRunRecords) {
    platform::test::TempDir dir;
    // The upper-case PRESET.INI requires the suffix match to ignore case, and notes.txt shows that
    // other extensions are left alone.
    const std::vector<std::string> kept = {"QVR_5_Preset.ini", "QVR_5_RunRecord.ini", "QVR_5_RunCalibration.ini",
                                           "QVR_6_PRESET.INI", "notes.txt"};
    // The name other.ini fits no monitor pattern and still goes, so this deletion works by
    // exclusion and not by recognising data names.
    const std::vector<std::string> deleted = {"QVR_5_.ini", "QVR_5_C1.ini", "QVR_6_W3.ini", "other.ini"};
    for (const auto* names : {&kept, &deleted}) {
        for (const std::string& name : *names)
            platform::test::WriteFile(dir.File(name), "x");
    }
    // A null monitor selects the data of all monitors instead of one.
    DeleteCalibrationFiles(dir.Path(), nullptr);
    for (const std::string& name : kept)
        EXPECT_TRUE(platform::test::Exists(dir.File(name))) << name;
    for (const std::string& name : deleted)
        EXPECT_FALSE(platform::test::Exists(dir.File(name))) << name;
}

} // namespace
