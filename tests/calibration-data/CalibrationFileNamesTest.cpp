// The names of a monitor's calibration data files, and the tree's deletion meeting exactly those names.
#include "Stellwarden/calibration/engine/CalibrationFileNames.h"
#include "Stellwarden/registry/CalibrationDataFiles.h"
#include "Stellwarden/registry/PANEL_DATA.h"
#include "tests/platform/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct NameCase {
    int type;
    std::string model;
    std::string serial;
    int generation;
    std::string name;
};

TEST(CalibrationFileNames, NamesFollowTypeGenerationAndSafeParts) {
    const std::vector<NameCase> cases = {
        {0, "QVR-3917", "12345", 1, "QVR-3917_12345_.ini"},
        {1, "QVR-3917", "12345", 1, "QVR-3917_12345_C1.ini"},
        {1, "QVR-3917", "12345", 3, "QVR-3917_12345_C3.ini"},
        {2, "QVR-3917", "12345", 2, "QVR-3917_12345_M2.ini"},
        {3, "QVR-3917", "12345", 1, "QVR-3917_12345_W1.ini"},
        {4, "QVR-3917", "12345", 1, "QVR-3917_12345_W1.ini"},
        // A text with a character no file name may hold is left out.
        {0, "QVR-39/17", "5", 1, "_5_.ini"},
        {1, "QVR", "A:B", 1, "QVR__C1.ini"},
        {0, "a\\b", "<5>", 1, "__.ini"},
        {0, "Q|R", "\"5\"", 1, "__.ini"},
        // Other texts are made safe character by character.
        {0, "QVR\n39", "S\x01", 1, "QVR_39_S__.ini"},
        {0, "..", "5", 1, "___5_.ini"},
        {0, "QVR.39", "5..6", 1, "QVR.39_5__6_.ini"},
        {0, "[QVR]", "5", 1, "_QVR__5_.ini"},
        {0, "", "", 1, "__.ini"},
        // No name for what is no history.
        {5, "QVR", "5", 1, ""},
        {1, "QVR", "5", 0, ""},
        {1, "QVR", "5", 4, ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.name, CalibrationDataFileName(c.type, c.model, c.serial, c.generation))
            << c.type << " " << c.model << " " << c.serial << " " << c.generation;
    }
}

struct DeleteCase {
    std::string model;
    std::string serial;
    std::vector<std::string> deleted;
};

TEST(CalibrationFileNames, TheTreeDeletesTheFilesSavedUnderTheSameNames) {
    const std::vector<std::string> files = {
        "QVR_39_S_.ini", "QVR_39_S_C1.ini",  "QVR_39_S_W3.ini", "QVR_39_T_.ini", "_5_.ini",
        "_5_M1.ini",     "QVR-5501_S1_.ini", "QVR*_*_C1.ini",   "___5_.ini",
    };
    const std::vector<DeleteCase> cases = {
        // The text the monitor reported is made safe just as when its files were saved.
        {"QVR\n39", "S", {"QVR_39_S_.ini", "QVR_39_S_C1.ini", "QVR_39_S_W3.ini"}},
        // Monitors whose texts are left out share their files.
        {"QVR-39/17", "5", {"_5_.ini", "_5_M1.ini"}},
        {"A*B", "5", {"_5_.ini", "_5_M1.ini"}},
        {"..", "5", {"___5_.ini"}},
        // Both texts left out: every monitor whose model is left out shares the start of its names.
        {"QVR*", "*", {"___5_.ini"}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.model + " " + c.serial);
        platform::test::TempDir dir;
        for (const std::string& name : files)
            platform::test::WriteFile(dir.File(name), "x");
        PANEL_DATA monitor(kPanelKindMonitor);
        monitor.modelName = c.model.c_str();
        monitor.serialNo = c.serial.c_str();
        DeleteCalibrationFiles(dir.Path(), &monitor);
        for (const std::string& name : files) {
            const bool deleted = std::find(c.deleted.begin(), c.deleted.end(), name) != c.deleted.end();
            EXPECT_EQ(!deleted, platform::test::Exists(dir.File(name))) << name;
        }
    }
}

} // namespace
