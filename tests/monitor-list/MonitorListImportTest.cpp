// Import: round trips in both modes, the golden tables of a file in the older layouts, the calibration data and the
// store lock.
#include "MonitorListTestSupport.h"

#include "../TOLVEX/ChildProcess.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorNumbering.h"
#include "Stellwarden/registry/PanelTreeFiles.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace {

// The record's bytes before its two fill bytes, which the store never writes.
constexpr size_t FillOffset = offsetof(TOLVEX_PANEL_DATA, password) + sizeof(TOLVEX_PANEL_DATA::password);

std::string Text(const char* field) {
    return field;
}

// The name after its "[nnn] " tag.
std::string Untagged(const char* name) {
    const std::string text = name;
    return text.size() > 6 && text[0] == '[' && text[4] == ']' ? text.substr(6) : text;
}

// Fields 2 onward of a monitor row with the given number of fields (22, 39 or 41), the rest of the defaults.
std::string MonitorLine(int fields, int number, int parent, const std::string& name, const std::string& model,
                        const std::string& wall = "0,-1,-1,-1") {
    std::string line = "Monitor," + std::to_string(number) + "," + std::to_string(parent) + "," + name + ",," + model +
                       ",1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0";
    if (fields >= 39) {
        line += "," + wall + ",0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    }
    if (fields >= 41) {
        line += ",0,0";
    }
    return line + "\r\n";
}

std::string GroupLine(int number, int parent, const std::string& name, const std::string& layout = "0,2,2") {
    return "Group," + std::to_string(number) + "," + std::to_string(parent) + "," + name +
           ",,,1,1,38400,0,true,false,0,0,-1062731766,10008,,,true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
           "-1,-1,0,0," +
           layout + ",50,50,50,50,50,50\r\n";
}

// A file of the older layouts: a wall group with two enlarge groups, three wall members of 39 fields, a 22-field
// monitor, a monitor of a model not listed, a line of another kind and an untagged monitor in an unknown group.
std::string LegacyFile() {
    return "MonitorAccountSetting,1\r\n" + GroupLine(5, 0, "Multi Group-003") + GroupLine(6, 5, "Enlarge Group-001") +
           GroupLine(7, 5, "Enlarge Group-004") + MonitorLine(39, 10, 5, "[010] Wall 1", "QVR-5501", "1,0,0,0") +
           MonitorLine(39, 11, 6, "[011] Wall 2", "QVR-5501", "1,1,0,1") +
           MonitorLine(39, 12, 7, "[012] Wall 3", "QVR-5501", "1,4,1,0") +
           MonitorLine(22, 3, 0, "[003] 10.0.0.7", "PELMAR") + MonitorLine(41, 13, 0, "[013] Gone", "ZZZ-1") +
           "Comment,ignored\r\n" + MonitorLine(41, 14, 99, "Plain name", "QVR-5501");
}

} // namespace

using MonitorListImportTest = MonitorListTest;

TEST_F(MonitorListImportTest, ExportThenReplaceGivesTheSameMonitorsAndGroups) {
    WriteSite();
    const auto panelsBefore = StoredPanels();
    const auto groupsBefore = StoredGroups();
    const std::string groupsFileBefore = ReadBytes(DataFile("Groups.csv"));
    const std::string panelsFileBefore = ReadBytes(DataFile("Panels.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    Export(*tree, nullptr, "site.mrf");

    ASSERT_TRUE(Import(*tree, ui::IDYES, folder_.File("site.mrf")));
    EXPECT_EQ("site.mrf", exportFileName_);
    // The copies hold the tables as they were.
    EXPECT_EQ(panelsFileBefore, ReadBytes(DataFile("Panels.bak")));
    EXPECT_EQ(groupsFileBefore, ReadBytes(DataFile("Groups.bak")));

    const auto groups = StoredGroups();
    ASSERT_EQ(groupsBefore.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groupsBefore[i].number, groups[i].number);
        EXPECT_EQ(Text(groupsBefore[i].name), Text(groups[i].name));
        EXPECT_EQ(groupsBefore[i].parentGroup, groups[i].parentGroup);
        EXPECT_EQ(0, std::memcmp(&groupsBefore[i].portrait, &groups[i].portrait, 9 * sizeof(int)));
    }
    EXPECT_EQ(0, ReadBytes(DataFile("Groups.csv")).rfind("2,0,,0,0,2,2,50,50,50,50,50,50\r\n", 0));

    std::map<std::string, TOLVEX_PANEL_DATA> byName;
    for (const TOLVEX_PANEL_DATA& monitor : StoredPanels()) {
        byName[Untagged(monitor.name)] = monitor;
        EXPECT_EQ(MonitorNumberTag(monitor.number), std::string(monitor.name).substr(0, 5));
    }
    ASSERT_EQ(panelsBefore.size(), byName.size());
    for (TOLVEX_PANEL_DATA before : panelsBefore) {
        SCOPED_TRACE(before.name);
        TOLVEX_PANEL_DATA after = byName[Untagged(before.name)];
        // What the file does not carry as it was: a comma in a text, an enlarge block not executed, and the
        // enlarge numbers, which the import gives anew (0 outside any block). A monitor outside any wall keeps
        // wall number -1.
        std::replace(std::begin(before.text2), std::end(before.text2), ',', ' ');
        if (before.enlargeState != 2) {
            before.enlargeState = before.enlarged = 0;
            std::fill(std::begin(before.enlargeArea), std::end(before.enlargeArea), -1);
        }
        before.enlargeNo = 0;
        EXPECT_EQ(-1, before.wallNo);
        before.number = after.number;
        std::memcpy(before.name, after.name, sizeof before.name);
        EXPECT_EQ(0, std::memcmp(&before, &after, FillOffset));
        EXPECT_EQ(0,
                  std::memcmp(&before.comPort, &after.comPort, sizeof before - offsetof(TOLVEX_PANEL_DATA, comPort)));
    }
    // The tree shows the imported tables.
    EXPECT_NE(nullptr, tree->FindMonitorByName(byName["Hall\\"].name));
}

TEST_F(MonitorListImportTest, ExportThenAddKeepsEveryRowAndAddsRenumberedCopies) {
    WriteSite();
    const std::string panelsBefore = ReadBytes(DataFile("Panels.csv"));
    const std::string groupsBefore = ReadBytes(DataFile("Groups.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    Export(*tree, nullptr, "site.mrf");

    ASSERT_TRUE(Import(*tree, ui::IDNO, folder_.File("site.mrf")));
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    const std::string groups = ReadBytes(DataFile("Groups.csv"));
    EXPECT_EQ(0, panels.rfind(panelsBefore, 0)) << panels;
    // Line 1 gets the new last number; every other row stays as it was.
    EXPECT_EQ(0, groups.rfind("4,0,,0,0,2,2,50,50,50,50,50,50\r\n", 0)) << groups;
    EXPECT_NE(std::string::npos, groups.find(groupsBefore.substr(groupsBefore.find('\n') + 1))) << groups;

    EXPECT_EQ(0, StoredGroup(3).parentGroup);
    EXPECT_EQ("Lobby", Text(StoredGroup(3).name));
    EXPECT_EQ("Hall\\", Text(StoredGroup(4).name));
    EXPECT_EQ(3, StoredGroup(4).parentGroup);
    const auto monitors = StoredPanels();
    ASSERT_EQ(8u, monitors.size());
    std::map<std::string, TOLVEX_PANEL_DATA> originals;
    for (size_t i = 0; i < 4; ++i) {
        originals[Untagged(monitors[i].name)] = monitors[i];
    }
    std::set<int> numbers;
    for (size_t i = 4; i < monitors.size(); ++i) {
        const TOLVEX_PANEL_DATA& added = monitors[i];
        SCOPED_TRACE(added.name);
        ASSERT_EQ(1u, originals.count(Untagged(added.name)));
        const TOLVEX_PANEL_DATA& original = originals[Untagged(added.name)];
        numbers.insert(added.number);
        EXPECT_EQ(MonitorNumberTag(added.number) + " " + Untagged(original.name), Text(added.name));
        EXPECT_EQ(original.parentGroup == 0 ? 0 : original.parentGroup + 2, added.parentGroup);
        EXPECT_EQ(Text(original.userName), Text(added.userName));
        EXPECT_EQ(Text(original.password), Text(added.password));
        EXPECT_EQ(original.ipAddress, added.ipAddress);
    }
    EXPECT_EQ((std::set<int>{5, 6, 7, 8}), numbers);
    EXPECT_NE(nullptr, tree->FindItemByNumber(8, false));
}

TEST_F(MonitorListImportTest, OlderLayoutsArriveAsTheGoldenTables) {
    struct Case {
        int mode;
        const char* golden;
    };
    for (const Case c : {Case{ui::IDYES, "legacy-replace"}, Case{ui::IDNO, "legacy-add"}}) {
        SCOPED_TRACE(c.golden);
        WriteSite();
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        ASSERT_TRUE(Import(*tree, c.mode, WriteListFile("legacy.mrf", LegacyFile())));
        const std::string panels = ReadBytes(DataFile("Panels.csv"));
        const std::string groups = ReadBytes(DataFile("Groups.csv"));
        EXPECT_EQ(Golden(std::string(c.golden) + "-Panels.csv", panels), panels);
        EXPECT_EQ(Golden(std::string(c.golden) + "-Groups.csv", groups), groups);
    }
}

TEST_F(MonitorListImportTest, AddedWallGroupGetsAHolderWithTheFilesWallLayout) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    ASSERT_TRUE(Import(*tree, ui::IDNO, WriteListFile("legacy.mrf", LegacyFile())));
    // The holder (3) takes the layout the older wall rows give: 3 rows and 2 columns, landscape.
    const TOLVEX_GROUP_DATA holder = StoredGroup(3);
    EXPECT_EQ("New Group", Text(holder.name));
    EXPECT_EQ(0, holder.parentGroup);
    EXPECT_EQ(0, holder.portrait);
    EXPECT_EQ(3, holder.rows);
    EXPECT_EQ(2, holder.columns);
    const PANEL_DATA* shown = tree->GetItemData(tree->FindItemByNumber(3, true));
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(3, shown->wallRows);
    EXPECT_EQ(3, StoredGroup(4).parentGroup);
}

// The root wall's bezel widths are kept only in the site's Groups.csv: a monitor list file has none (its Root
// line carries orientation, rows and columns). Every import keeps them, whatever layout the file gives the root,
// and the tree that the video wall page reads holds them after the reload.
TEST_F(MonitorListImportTest, EveryImportKeepsTheSitesRootBezelWidths) {
    struct Case {
        const char* what;
        int mode;
        HTREEITEM (*exported)(CPanelTreeCtrl&); // what is exported first; nullptr: the older-layout file
        const char* firstLine;                  // of Groups.csv after the import
    };
    const Case cases[] = {
        {"add the site's own export", ui::IDNO, [](CPanelTreeCtrl&) { return HTREEITEM(nullptr); },
         "4,0,,0,1,3,4,10,20,30,40,50,60"},
        {"replace by the site's own export", ui::IDYES, [](CPanelTreeCtrl&) { return HTREEITEM(nullptr); },
         "2,0,,0,1,3,4,10,20,30,40,50,60"},
        {"replace by a group's export, without a Root line", ui::IDYES,
         [](CPanelTreeCtrl& tree) { return tree.FindItemByNumber(1, true); }, "2,0,,0,0,2,2,10,20,30,40,50,60"},
        {"replace by an older-layout wall", ui::IDYES, nullptr, "3,0,,0,0,3,2,10,20,30,40,50,60"},
        {"add an older-layout wall", ui::IDNO, nullptr, "6,0,,0,1,3,4,10,20,30,40,50,60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSite();
        std::string groups = ReadBytes(DataFile("Groups.csv"));
        groups.replace(0, groups.find("\r\n"), "2,0,,0,1,3,4,10,20,30,40,50,60");
        WriteBytes(DataFile("Groups.csv"), groups);
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        std::string path;
        if (c.exported) {
            Export(*tree, c.exported(*tree), "site.mrf");
            path = folder_.File("site.mrf");
        } else {
            path = WriteListFile("legacy.mrf", LegacyFile());
        }
        ASSERT_TRUE(Import(*tree, c.mode, path));
        const std::string after = ReadBytes(DataFile("Groups.csv"));
        EXPECT_EQ(c.firstLine, after.substr(0, after.find("\r\n")));
        const tagTOLVEX_GROUP_DATA* root = tree->GetRootGroupData();
        EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60}),
                  std::vector<int>(std::begin(root->bezel), std::end(root->bezel)));
    }
}

TEST_F(MonitorListImportTest, CalibrationDataGoesOnlyWithAnAcceptedReplace) {
    const std::string folder = GetCalibrationDataFolderPath();
    const std::string data = folder + "/QVR-5501_S-100_1.ini";
    // A monitor in calibration mode keeps its preset file whatever happens to the calibration data.
    const std::string preset = folder + "/QVR-5501_S-100_Preset.ini";
    struct Case {
        const char* name;
        std::string file; // empty: the file dialog is cancelled
        bool imported;
        bool dataKept;
    };
    const std::vector<Case> cases = {
        {"file dialog cancelled", "", false, true},
        {"wrong header", "OtherSetting,2\r\n" + MonitorLine(41, 1, 0, "[001] A", "QVR-5501"), false, true},
        {"bad field",
         "MonitorAccountSetting,2\r\n" + MonitorLine(41, 1, 0, "[001] A", "QVR-5501")
                                             .replace(std::strlen("Monitor,1,0,[001] A,,QVR-5501,1,1,"), 5, "12345"),
         false, true},
        {"accepted", "MonitorAccountSetting,2\r\n" + MonitorLine(41, 1, 0, "[001] A", "QVR-5501"), true, false},
    };
    OfferCalibrationRemoval(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSite();
        std::filesystem::create_directories(folder);
        WriteBytes(data, "[Data]\r\n");
        WriteBytes(preset, "[CalibrationSection]\r\n");
        const std::string panelsBefore = ReadBytes(DataFile("Panels.csv"));
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        prompts_.AnswerMessage(ui::IDYES).AnswerMessage(ui::IDYES);
        if (c.file.empty()) {
            prompts_.AnswerOpenFile(std::nullopt);
        } else {
            prompts_.AnswerOpenFile(WriteListFile("cal.mrf", c.file));
            if (!c.imported) {
                prompts_.AnswerMessage(ui::IDOK);
            }
        }
        EXPECT_EQ(c.imported, ImportMonitorList(*tree, true, &exportFileName_, nullptr));
        EXPECT_EQ(c.dataKept, FileExists(data));
        EXPECT_TRUE(FileExists(preset));
        EXPECT_EQ(c.imported, panelsBefore != ReadBytes(DataFile("Panels.csv")));
        EXPECT_EQ(kIdsDeleteAllCalibration, prompts_.Calls()[1].message.textId);
    }
}

TEST_F(MonitorListImportTest, TheTablesAreReadUnderTheStoreLock) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const std::string path =
        WriteListFile("one.mrf", "MonitorAccountSetting,2\r\n" + MonitorLine(41, 1, 0, "[001] New", "QVR-5501"));
    // A second operator holds the lock and adds monitor 9 meanwhile; the import must wait and keep it.
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    WritePanels({Monitor(1, "[001] Lobby A", 1), Monitor(9, "[009] Late", 0)});
    const std::string late = ReadBytes(DataFile("Panels.csv"));
    WriteBytes(DataFile("Panels.csv"), panels);
    ChildProcess holder("TOLVEXHolder", {"lock"});
    ASSERT_EQ("locked", holder.ReadLine());
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        WriteBytes(DataFile("Panels.csv"), late);
        holder.Release();
    });
    const bool imported = Import(*tree, ui::IDNO, path);
    other.join();
    EXPECT_EQ(0, holder.Wait());
    ASSERT_TRUE(imported);
    EXPECT_EQ("[009] Late", Text(StoredPanel(9).name));
    EXPECT_EQ("[010] New", Text(StoredPanel(10).name));
}

TEST_F(MonitorListImportTest, AFileThatCannotBeOpenedIsReportedWithItsPathAndChangesNothing) {
    WriteSite();
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const std::string path = folder_.File("absent.mrf");
    prompts_.AnswerMessage(ui::IDNO).AnswerOpenFile(path).AnswerMessage(ui::IDOK);
    EXPECT_FALSE(ImportMonitorList(*tree, false, &exportFileName_, nullptr));
    const auto calls = prompts_.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(kIdsImportReplace, calls[0].message.textId);
    EXPECT_EQ(ui::MB_YESNOCANCEL, calls[0].Buttons());
    EXPECT_EQ("mrf", calls[1].file.defaultExtension);
    EXPECT_EQ("", calls[1].file.fileName);
    EXPECT_EQ(kIdsCannotOpenFile, calls[2].message.textId);
    EXPECT_EQ("Cannot open file.\r\n" + path, calls[2].message.text);
    EXPECT_EQ(ui::MB_ICONERROR, calls[2].Icon());
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_FALSE(FileExists(DataFile("Panels.bak")));
}
