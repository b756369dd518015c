// The video wall file through the page offscreen, over a data folder of its own with the real tree and store: a
// site saved and loaded back with both tables compared row by row (names with commas and backslashes, log-ins, an
// executed block, stored shifts, group layouts), the older form, and a table of damaged and hostile files, each
// refused with the registration, its snapshots and the calibration data untouched.
#include "../TOLVEX/ChildProcess.h"
#include "../tree/TreeTestSupport.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/WallFile.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/GroupRow.h"
#include "TOLVEX/PanelRow.h"
#include "tests/support/PickedLink.h"
#include "tests/support/WindowPointer.h"
#include "ui/prompt_flags.h"

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kLan = 1, kSerial = 2, kWall = 3, kEnlarge = 4;

// The store's row of a record, so that two records compare field by field.
std::string Row(const TOLVEX_PANEL_DATA& record) {
    std::string row;
    {
        CsvRowWriter writer(&row);
        FormatPanelRow(record, writer);
    }
    return row;
}

std::string Row(const TOLVEX_GROUP_DATA& record) {
    std::string row;
    {
        CsvRowWriter writer(&row);
        FormatGroupLine(record, writer);
    }
    return row;
}

template <typename Record> std::vector<std::string> Rows(std::vector<Record> records) {
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.number < b.number; });
    std::vector<std::string> rows;
    for (const Record& record : records) {
        rows.push_back(Row(record));
    }
    return rows;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

TOLVEX_PANEL_DATA WallMember(int number, const char* name, int group, int cell, int row, int column) {
    TOLVEX_PANEL_DATA record = Monitor(number, name, group, "QVR-3917");
    record.wallAssigned = 1;
    record.wallNo = 1;
    record.wallCell = cell;
    record.wallRow = row;
    record.wallColumn = column;
    return record;
}

TOLVEX_PANEL_DATA BlockMember(int number, const char* name, int cell, int row, int column, int index) {
    TOLVEX_PANEL_DATA record = WallMember(number, name, kEnlarge, cell, row, column);
    record.enlarged = 1;
    record.enlargeState = 2;
    record.enlargeNo = 1;
    const int area[9] = {index, column - 1, row, 1, 1, 0, 1, 1, 2};
    std::copy(std::begin(area), std::end(area), record.enlargeArea);
    record.adjustH = 1;
    record.adjustV = -1;
    return record;
}

class VideoWallFileTest : public TreeTest {
protected:
    // LAN (1) holds the wall group (3, bezels 10-60) with [001] (a comma in its name, a LAN log-in, a stored
    // shift) in cell 0, [006] in cell 2 and the executed block of group 4 with [002] (a backslash in its name) and
    // [003] in cells 1 and 3; "RS-232C, serial" (2) holds [004]; [005] in LAN is not in use.
    void WriteSite() {
        WriteGroups(4, {GroupRow(kLan, "LAN", 0, 0, 2, 2), GroupRow(kSerial, "RS-232C\\, serial", 0, 1, 3, 4),
                        "3,Multi Group-001,1,0,2,2,10,20,30,40,50,60", GroupRow(kEnlarge, "Enlarge Group-001", 3)});
        TOLVEX_PANEL_DATA lobby = WallMember(1, "[001] Lobby, east", kWall, 0, 0, 0);
        lobby.interfaceType = 1;
        lobby.ipAddress = 0x7F000002;
        std::strcpy(lobby.userName, "admin");
        std::strcpy(lobby.password, "p,w\\d");
        lobby.adjustH = 3;
        lobby.adjustV = -2;
        TOLVEX_PANEL_DATA desk = Monitor(4, "[004] Desk", kSerial, "QVR-3917");
        desk.comPort = 3;
        desk.baudRate = 9600;
        desk.monitorId = 5;
        TOLVEX_PANEL_DATA spare = Monitor(5, "[005] Spare", kLan, "QVR-3917");
        spare.inUse = 0;
        WritePanels({lobby, BlockMember(2, "[002] Hall\\West", 1, 0, 1, 0), BlockMember(3, "[003] Stage", 3, 1, 1, 1),
                     desk, spare, WallMember(6, "[006] Foyer", kWall, 2, 1, 0)});
    }

    // The page shown in its host window, as the main window shows it.
    std::unique_ptr<CEnlargeDlg> OpenPage() {
        auto page = std::make_unique<CEnlargeDlg>();
        EXPECT_TRUE(page->Create(&host_));
        EXPECT_TRUE(pointer::ShowInHost(&host_, page.get()));
        return page;
    }

    std::string WallFile(const std::string& name) const { return folder_.File(name); }

    // Saves through "Save" with the file dialog answered by path.
    bool Save(CEnlargeDlg& page, const std::string& path) {
        prompts_.AnswerSaveFile(path);
        return page.SaveVideoWallFile();
    }

    // Runs "Load": No to saving first, the calibration answer when the question comes, the file dialog with path,
    // and OK on a refusal's box when refusal is expected. Returns the refusal's box, if any.
    std::optional<ui::PromptCall> Load(CEnlargeDlg& page, const std::string& path, bool refusal,
                                       std::optional<int> calibration = {}) {
        const size_t before = prompts_.Calls().size();
        prompts_.AnswerMessage(ui::IDNO);
        if (calibration) {
            prompts_.AnswerMessage(*calibration);
        }
        prompts_.AnswerOpenFile(path);
        if (refusal) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        page.LoadVideoWallFile();
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        EXPECT_EQ(before + (calibration ? 4u : 3u) - (refusal ? 0u : 1u), calls.size());
        if (refusal && !calls.empty()) {
            return calls.back();
        }
        return std::nullopt;
    }

    void WriteCalibrationFile() {
        fs::create_directories(DataFile("CalibrationData"));
        WriteBytes(DataFile("CalibrationData/QVR-3917_123_1.ini"), "[Data]\r\n");
        // A monitor in calibration mode: its preset file is no calibration data.
        WriteBytes(DataFile("CalibrationData/QVR-3917_123_Preset.ini"), "[CalibrationSection]\r\n");
    }
    bool PresetFileExists() { return FileExists(DataFile("CalibrationData/QVR-3917_123_Preset.ini")); }
    bool CalibrationFileExists() { return FileExists(DataFile("CalibrationData/QVR-3917_123_1.ini")); }

    QWidget host_;
};

TEST_F(VideoWallFileTest, ASavedSiteLoadsBackIntoTheSameTables) {
    WriteSite();
    std::vector<TOLVEX_PANEL_DATA> inUse = StoredPanels();
    inUse.erase(std::remove_if(inUse.begin(), inUse.end(), [](const auto& m) { return !m.inUse; }), inUse.end());
    const std::vector<std::string> panels = Rows(inUse);
    const std::vector<std::string> groups = Rows(StoredGroups());
    const std::string path = WallFile("site.vsf");
    {
        auto page = OpenPage();
        // A block marked but not executed (cells 0 and 2) is saved as no block. The press is the page's first:
        // it makes the wall current and so rebuilds the preview under the pointer.
        pointer::Drag(page->Frame()->Cell(0), page->Frame()->Cell(2));
        ASSERT_TRUE(page->IsBlockMarked());
        ASSERT_TRUE(Save(*page, path));
        EXPECT_EQ("site.vsf", page->WallFileName());
        const ui::PromptCall dialog = prompts_.Calls().back();
        EXPECT_EQ(ui::PromptKind::SaveFile, dialog.kind);
        EXPECT_EQ(kIdsWallFileSaveFilter, dialog.file.filterId);
        EXPECT_EQ("VideoWall Setting.vsf", dialog.file.fileName);
        EXPECT_NE(std::string::npos, dialog.file.caption.find("log-in")) << dialog.file.caption;
    }
    // Readable by its owner only; texts escaped as the store escapes them; log-ins in their stored form.
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string text = ReadBytes(path);
    EXPECT_EQ("MonitorAccountSetting,2", FirstLine(text));
    EXPECT_NE(std::string::npos, text.find(",[001] Lobby\\, east,"));
    EXPECT_NE(std::string::npos, text.find(",[002] Hall\\\\West,"));
    EXPECT_NE(std::string::npos, text.find("Group,2,0,RS-232C\\, serial,"));
    EXPECT_EQ(std::string::npos, text.find("admin"));
    EXPECT_EQ(std::string::npos, text.find("[005]"));
    EXPECT_NE(std::string::npos, text.find("\r\nRoot,0,2,2\r\n"));

    // Another registration in place, then the file loaded back into it.
    WriteGroups(1, {GroupRow(1, "Other", 0)});
    WritePanels({Monitor(9, "[009] Other", 1, "QVR-3917")});
    auto page = OpenPage();
    EXPECT_FALSE(Load(*page, path, false));
    EXPECT_EQ(panels, Rows(StoredPanels()));
    EXPECT_EQ(groups, Rows(StoredGroups()));
    EXPECT_EQ(StoredPanel(1).adjustH, 3);
    EXPECT_STREQ("p,w\\d", StoredPanel(1).password);
    EXPECT_EQ("4,0,,0,0,2,2,50,50,50,50,50,50", FirstLine(ReadBytes(DataFile("Groups.csv"))));
    // The tree holds the loaded registration; the not-in-use monitor is gone.
    EXPECT_NE(nullptr, page->Tree()->FindItemByNumber(2, false));
    EXPECT_EQ(nullptr, page->Tree()->FindItemByNumber(9, false));
    EXPECT_EQ(-1, StoredPanel(5).number);
    EXPECT_EQ("site.vsf", page->WallFileName());
    EXPECT_FALSE(FileExists(DataFile("Panels.tmp")));
}

// After a load the preview shows a wall of the file at once, in the size of the group that holds it, without a
// wall item being selected first.
// The wall file saved onto a file the operator picked that is a symbolic link of his to a name that leads nowhere
// yet: saved where the link leads, readable by its owner only as every new wall file, the link kept, no box; the
// page takes the name he picked.
TEST_F(VideoWallFileTest, APickedLinkIsSavedThrough) {
    WriteSite();
    const stelltest::PickedLink pick(folder_.Path(), "site.vsf", false);
    auto page = OpenPage();
    ASSERT_TRUE(Save(*page, pick.Link()));
    EXPECT_EQ(prompts_.Calls().size(), 1u) << "no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_EQ("MonitorAccountSetting,2", FirstLine(pick.Saved()));
    struct stat info {};
    ASSERT_EQ(0, ::stat(pick.Target().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ("site.vsf", page->WallFileName());
}

TEST_F(VideoWallFileTest, ALoadedWallIsShownAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> writeSite;
        std::vector<int> cellMonitors; // by cell, 0 for empty
        std::vector<int> colorModes;
    };
    const Case cases[] = {
        {"a wall in a group", [this] { WriteSite(); }, {1, 2, 6, 3}, {0, 2, 0, 2}},
        {"a wall in a group of another size than the root layout",
         [this] {
             WriteGroups(5, {GroupRow(kLan, "LAN", 0, 0, 2, 3), GroupRow(5, "Multi Group-001", kLan, 0, 2, 3)});
             WritePanels({WallMember(2, "[002] Hall", 5, 4, 1, 1), Monitor(3, "[003] Stage", kLan, "QVR-3917")});
         },
         {0, 0, 0, 0, 2, 0},
         {0, 0, 0, 0, 0, 0}},
        {"a wall at the root beside one in a group",
         [this] {
             WriteGroups(5, {GroupRow(kLan, "LAN", 0, 0, 2, 3), GroupRow(kWall, "Multi Group-001", 0),
                             GroupRow(5, "Multi Group-002", kLan, 0, 2, 3)});
             TOLVEX_PANEL_DATA inLan = WallMember(2, "[002] Hall", 5, 0, 0, 0);
             inLan.wallNo = 2;
             WritePanels({inLan, WallMember(1, "[001] Lobby", kWall, 3, 1, 1)});
         },
         {0, 0, 0, 1},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.writeSite();
        const std::string path = WallFile("shown.vsf");
        {
            auto page = OpenPage();
            ASSERT_TRUE(Save(*page, path));
        }
        WriteGroups(1, {GroupRow(1, "Other", 0)});
        WritePanels({Monitor(9, "[009] Other", 1, "QVR-3917")});
        auto page = OpenPage();
        EXPECT_FALSE(Load(*page, path, false));
        EXPECT_EQ(1, page->Tree()->currentWall);
        ASSERT_EQ(static_cast<int>(c.cellMonitors.size()), page->Frame()->GetGridSize(nullptr, nullptr));
        for (int cell = 0; cell < static_cast<int>(c.cellMonitors.size()); ++cell) {
            int number = 0;
            page->Frame()->GetCellMonitor(cell, &number);
            EXPECT_EQ(c.cellMonitors[static_cast<size_t>(cell)], number) << "cell " << cell;
            EXPECT_EQ(c.colorModes[static_cast<size_t>(cell)], page->Frame()->GetCellColorMode(cell)) << cell;
        }
    }
}

TEST_F(VideoWallFileTest, FilesOfTheOlderFormAndWithoutMonitorsSetThePage) {
    WriteSite();
    auto page = OpenPage();
    const std::string older = WallFile("older.msf");
    WriteBytes(older, "EnlargeSetting,2\r\n"
                      "MonitorSetting,1,3,2,10,20,30,40,50,60\r\n"
                      "Adjust,3,1,-2\r\n"
                      "Adjust,99,5,5\r\n"
                      "Group,7,0,Hall\\, west\r\n"
                      "Monitor,1,7,[001] A,,QVR-3917,1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0,0,-1,-1,-1,0,"
                      "0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0\r\n");
    EXPECT_FALSE(Load(*page, older, false));
    int columns = 0, rows = 0, portrait = 0;
    page->GetWallSize(&columns, &rows, &portrait);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(3, rows);
    EXPECT_EQ(1, portrait);
    EXPECT_EQ(std::make_pair(1, -2), page->CellShift(3));
    EXPECT_EQ(std::make_pair(0, 0), page->CellShift(0));
    // The group's missing layout takes the page's: portrait 1, 3 rows, 2 columns, the file's bezels.
    const TOLVEX_GROUP_DATA hall = StoredGroup(7);
    EXPECT_STREQ("Hall, west", hall.name);
    EXPECT_EQ(1, hall.portrait);
    EXPECT_EQ(3, hall.rows);
    EXPECT_EQ(2, hall.columns);
    EXPECT_EQ(60, hall.bezel[5]);
    EXPECT_EQ("7,0,,0,1,3,2,10,20,30,40,50,60", FirstLine(ReadBytes(DataFile("Groups.csv"))));
    EXPECT_EQ(1u, StoredPanels().size());
    for (const int bezel : {0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(50, page->Bezels()[bezel]);
    }

    const std::string rootOnly = WallFile("root.vsf");
    WriteBytes(rootOnly, "MonitorAccountSetting,2\nRoot,0,4,3\n");
    EXPECT_FALSE(Load(*page, rootOnly, false));
    EXPECT_TRUE(StoredPanels().empty());
    EXPECT_TRUE(StoredGroups().empty());
    page->GetWallSize(&columns, &rows, &portrait);
    EXPECT_EQ(3, columns);
    EXPECT_EQ(4, rows);
    EXPECT_EQ(0, portrait);
    EXPECT_EQ(12, page->Frame()->GetGridSize(nullptr, nullptr));
    EXPECT_EQ(4, page->rootRows);
}

// A valid monitor line of the new form; the named fields (numbered as in the file, kind = 1) replaced.
std::string MonitorLine(int number, std::initializer_list<std::pair<int, std::string>> changes = {}) {
    std::vector<std::string> fields = {"Monitor", std::to_string(number),
                                       "0",       "[00" + std::to_string(number) + "] M",
                                       "",        "QVR-3917",
                                       "1",       "1",
                                       "38400",   "0",
                                       "true",    "false",
                                       "0",       "0",
                                       "0",       "10008",
                                       "",        "",
                                       "true",    "",
                                       "",        "0",
                                       "0",       "0",
                                       "-1",      "-1",
                                       "-1",      "0",
                                       "0",       "-1",
                                       "-1",      "-1",
                                       "-1",      "-1",
                                       "-1",      "-1",
                                       "-1",      "-1",
                                       "-1",      "-1",
                                       "0",       "0",
                                       "0",       "2",
                                       "2",       "50",
                                       "50",      "50",
                                       "50",      "50",
                                       "50"};
    for (const auto& [field, value] : changes) {
        fields.at(static_cast<size_t>(field - 1)) = value;
    }
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "" : ",") + field;
    }
    return line + "\r\n";
}

const std::string kHeader = "MonitorAccountSetting,2\r\n";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct RefusedCase {
    const char* name;
    std::string file;
    int textId;
    std::string shown;        // part of the box's text
    std::int64_t bigSize = 0; // the file made this large, without disk space (sparse), when given
};

std::vector<RefusedCase> RefusedCases() {
    const std::string good = MonitorLine(1);
    std::vector<RefusedCase> cases = {
        {"empty file", "", kIdsFileBroken, "may be broken"},
        {"another kind of file", "MonitorList,2\r\n" + good, kIdsFileBroken, "may be broken"},
        {"version 1", "MonitorAccountSetting,1\r\n" + good, kIdsWallFileVersion, "doesn't support"},
        {"no version", "MonitorAccountSetting\r\n" + good, kIdsWallFileVersion, "doesn't support"},
        {"older form without its MonitorSetting line", "EnlargeSetting,2\r\n" + good, kIdsFileBroken, "broken"},
        {"older form with a size that is not a number", "EnlargeSetting,2\r\nMonitorSetting,0,x,2\r\n",
         kIdsWallFileLineBroken, "Line 2 "},
        {"older form with no rows", "EnlargeSetting,2\r\nMonitorSetting,0,0,2\r\n", kIdsWallFileLineBroken, "Line 2 "},
        {"monitor line cut short", kHeader + good + good.substr(0, good.find(",-1,-1,-1,0,0,0,2")) + "\r\n",
         kIdsWallFileLineBroken, "Line 3 "},
        {"monitor number not a number", kHeader + MonitorLine(1, {{2, "1x"}}), kIdsWallFileLineBroken, "Line 2 "},
        {"wall cell not a number", kHeader + MonitorLine(1, {{25, ""}}), kIdsWallFileLineBroken, "Line 2 "},
        {"flag neither true nor false", kHeader + MonitorLine(1, {{11, "yes"}}), kIdsWallFileLineBroken, "Line 2 "},
        {"log-in not in the stored form", kHeader + MonitorLine(1, {{20, "abc"}}), kIdsWallFileLineBroken, "Line 2 "},
        {"monitor ID 256", kHeader + MonitorLine(1, {{10, "256"}}), kIdsImportBadField, "monitor ID \"256\""},
        {"interface 2", kHeader + MonitorLine(1, {{14, "2"}}), kIdsImportBadField, "interface \"2\""},
        {"data port 0", kHeader + MonitorLine(1, {{16, "0"}}), kIdsImportBadField, "data port"},
        {"COM port 300", kHeader + MonitorLine(1, {{8, "300"}}), kIdsImportBadField, "COM port"},
        {"baud rate 1200", kHeader + MonitorLine(1, {{9, "1200"}}), kIdsImportBadField, "baud rate"},
        {"two monitors of one number", kHeader + good + MonitorLine(1), kIdsWallFileLineBroken, "Line 3 "},
        {"monitor number 1000", kHeader + MonitorLine(1000), kIdsWallFileLineBroken, "Line 2 "},
        {"monitor number 0", kHeader + MonitorLine(0), kIdsWallFileLineBroken, "Line 2 "},
        // A name that holds an unescaped comma shifts every later field: the flags land on numbers.
        {"unescaped comma in a name", kHeader + MonitorLine(1, {{4, "[001] A,B"}}), kIdsWallFileLineBroken, "Line 2 "},
        {"group without a name", kHeader + "Group,5,0\r\n" + good, kIdsWallFileLineBroken, "Line 2 "},
        {"group number not a number", kHeader + "Group,five,0,G\r\n", kIdsWallFileLineBroken, "Line 2 "},
        {"group number 0", kHeader + "Group,0,0,G\r\n", kIdsWallFileLineBroken, "Line 2 "},
        {"two groups of one number", kHeader + "Group,5,0,G\r\nGroup,5,0,H\r\n", kIdsWallFileLineBroken, "Line 3 "},
        {"group layout not a number", kHeader + "Group,5,0,G" + Repeat(",0", 38) + ",x,2\r\n", kIdsWallFileLineBroken,
         "Line 2 "},
        {"root of no columns", kHeader + good + "Root,0,2,0\r\n", kIdsWallFileLineBroken, "Line 3 "},
        {"root cut short", kHeader + good + "Root,0,2\r\n", kIdsWallFileLineBroken, "Line 3 "},
        {"root of a negative size", kHeader + "Root,0,-2147483648,2\r\n", kIdsWallFileLineBroken, "Line 2 "},
        {"adjust line not numbers", "EnlargeSetting,2\r\nMonitorSetting,0,2,2\r\nAdjust,1,x,2\r\n",
         kIdsWallFileLineBroken, "Line 3 "},
        {"a file of gigabytes picked by mistake", kHeader + good, kIdsFileBroken, "may be broken",
         std::int64_t{3} << 30},
    };
    return cases;
}

TEST_F(VideoWallFileTest, DamagedAndHostileFilesAreRefusedWithNothingChanged) {
    WriteSite();
    OfferCalibrationRemoval(true);
    auto page = OpenPage();
    // An unfinished edit of the page: the snapshots exist and must survive a refused load.
    WriteBytes(DataFile("Panels.tmp"), "snapshot of the panels\r\n");
    WriteBytes(DataFile("Groups.tmp"), "snapshot of the groups\r\n");
    WriteCalibrationFile();
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    const std::string groups = ReadBytes(DataFile("Groups.csv"));
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = WallFile("hostile.vsf");
        WriteBytes(path, c.file);
        if (c.bigSize != 0) {
            ASSERT_EQ(0, ::truncate(path.c_str(), c.bigSize));
        }
        // Yes to deleting the calibration data: it goes only with a load that succeeds.
        const std::optional<ui::PromptCall> box = Load(*page, path, true, ui::IDYES);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(c.textId, box->message.textId);
        EXPECT_EQ(ui::MB_ICONERROR, box->Icon());
        EXPECT_NE(std::string::npos, box->message.text.find(c.shown)) << box->message.text;
        EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
        EXPECT_EQ(groups, ReadBytes(DataFile("Groups.csv")));
        EXPECT_EQ("snapshot of the panels\r\n", ReadBytes(DataFile("Panels.tmp")));
        EXPECT_EQ("snapshot of the groups\r\n", ReadBytes(DataFile("Groups.tmp")));
        EXPECT_TRUE(CalibrationFileExists());
        EXPECT_NE(nullptr, page->Tree()->FindItemByNumber(6, false));
    }
}

TEST_F(VideoWallFileTest, AcceptedOdditiesOfTheFile) {
    WriteSite();
    auto page = OpenPage();
    // Lines of unknown kinds and empty lines are passed over; flags in capitals, a size beyond the page's limits
    // is cut to them, and the layout of a group line that ends early comes from the page.
    const std::string path = WallFile("odd.vsf");
    WriteBytes(path, kHeader + "\r\nComment,anything\r\n" + MonitorLine(3, {{11, "TRUE"}, {19, "False"}}) +
                         "Group,8,0,Short\r\nRoot,0,500,2\r\n");
    EXPECT_FALSE(Load(*page, path, false));
    EXPECT_EQ(1, StoredPanel(3).inUse);
    EXPECT_EQ(0, StoredPanel(3).monitoringTarget);
    int columns = 0, rows = 0, portrait = 0;
    page->GetWallSize(&columns, &rows, &portrait);
    EXPECT_EQ(100, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(2, StoredGroup(8).rows); // the page's size when the group line was read
}

TEST_F(VideoWallFileTest, ATableThatCannotBeWrittenChangesNothing) {
    WriteSite();
    auto page = OpenPage();
    const std::string path = WallFile("site.vsf");
    ASSERT_TRUE(Save(*page, path));
    WriteBytes(DataFile("Panels.tmp"), "snapshot\r\n");
    WritePanels({Monitor(9, "[009] Other", 0, "QVR-3917")});
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    const std::string groups = ReadBytes(DataFile("Groups.csv"));
    // Groups.csv read-only: Panels.csv is written first and must be put back.
    fs::permissions(DataFile("Groups.csv"), fs::perms::owner_read | fs::perms::group_read);
    const std::optional<ui::PromptCall> box = Load(*page, path, true);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(kIdsWallFileNotStored, box->message.textId);
    EXPECT_NE(std::string::npos, box->message.text.find(DataFile("Groups.csv"))) << box->message.text;
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(groups, ReadBytes(DataFile("Groups.csv")));
    EXPECT_EQ("snapshot\r\n", ReadBytes(DataFile("Panels.tmp")));
}

TEST_F(VideoWallFileTest, TheTablesAreReplacedOnlyUnderTheStoreLock) {
    WriteSite();
    auto page = OpenPage();
    const std::string path = WallFile("site.vsf");
    ASSERT_TRUE(Save(*page, path));
    WritePanels({Monitor(9, "[009] Other", 0, "QVR-3917")});
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    // A second operator's program holds the store lock: the load waits for it and writes nothing meanwhile.
    ChildProcess holder("TOLVEXHolder", {"lock"});
    ASSERT_EQ("locked", holder.ReadLine());
    std::string whileLocked;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        whileLocked = ReadBytes(DataFile("Panels.csv"));
        holder.Release();
    });
    EXPECT_FALSE(Load(*page, path, false));
    other.join();
    EXPECT_EQ(0, holder.Wait());
    EXPECT_EQ(panels, whileLocked);
    EXPECT_EQ(-1, StoredPanel(9).number);
    EXPECT_STREQ("[001] Lobby, east", StoredPanel(1).name);
}

TEST_F(VideoWallFileTest, TheQuestionsBeforeALoadAndAFailedSave) {
    WriteSite();
    OfferCalibrationRemoval(true);
    auto page = OpenPage();
    WriteCalibrationFile();
    const std::string panels = ReadBytes(DataFile("Panels.csv"));

    // Cancel, and Yes with the save dialog cancelled: no file dialog, nothing changed.
    prompts_.AnswerMessage(ui::IDCANCEL);
    page->LoadVideoWallFile();
    prompts_.AnswerMessage(ui::IDYES).AnswerSaveFile(std::nullopt);
    page->LoadVideoWallFile();
    std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(kIdsWallFileReplaceRegistration, calls[0].message.textId);
    EXPECT_EQ(ui::MB_YESNOCANCEL, calls[0].Buttons());
    EXPECT_EQ(ui::PromptKind::SaveFile, calls[2].kind);

    // A save into a folder that does not exist fails with the path named, and writes nothing.
    const std::string missing = WallFile("no-such-folder/site.vsf");
    prompts_.AnswerSaveFile(missing).AnswerMessage(ui::IDOK);
    EXPECT_FALSE(page->SaveVideoWallFile());
    calls = prompts_.Calls();
    EXPECT_EQ(kIdsCannotOpenFile, calls.back().message.textId);
    EXPECT_NE(std::string::npos, calls.back().message.text.find(missing));
    EXPECT_EQ("VideoWall Setting.vsf", page->WallFileName());

    // Yes to saving first, then a load that succeeds: No keeps the calibration data, Yes deletes it after.
    const std::string path = WallFile("first.vsf");
    prompts_.AnswerMessage(ui::IDYES).AnswerSaveFile(path).AnswerMessage(ui::IDNO).AnswerOpenFile(path);
    page->LoadVideoWallFile();
    EXPECT_NE(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(-1, StoredPanel(5).number); // not in use, so not in the file
    EXPECT_EQ("first.vsf", page->WallFileName());
    EXPECT_TRUE(CalibrationFileExists());
    EXPECT_FALSE(Load(*page, path, false, ui::IDYES));
    EXPECT_FALSE(CalibrationFileExists());
    EXPECT_TRUE(PresetFileExists());
    EXPECT_NE(nullptr, page->Tree()->FindItemByNumber(1, false));

    // Yes before a shown layout is discarded saves the file first. Selecting a wall member shows its wall.
    const std::string before = WallFile("before-resize.vsf");
    page->Tree()->SelectItemByData(page->Tree()->GetItemData(page->Tree()->FindItemByNumber(1, false)));
    ASSERT_GT(page->Frame()->CountAssignedCells(), 0);
    prompts_.AnswerMessage(ui::IDYES).AnswerSaveFile(before);
    EXPECT_TRUE(page->ChangeWallLayout(3, 2, 0));
    EXPECT_NE(std::string::npos, ReadBytes(before).find(",[001] Lobby\\, east,"));
}

} // namespace
