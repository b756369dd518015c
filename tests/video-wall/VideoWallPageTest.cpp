// The video wall page offscreen over a registry like the demo's: a 2x2 wall built monitor by monitor, an enlarge
// block marked with the pointer on the preview (pressed on one cell, released over another), executed and
// cancelled, with Panels.csv and Groups.csv read back after each step; the snapshots that undo an unfinished
// layout at the next start; the question before a shown layout is discarded.
#include "../tree/TreeTestSupport.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

constexpr int kLan = 1;
constexpr int kRs232 = 2;
constexpr int kLobby = 1, kHall = 2, kStage = 3, kFoyer = 4, kAnnex = 5, kDesk = 6;

class VideoWallPageTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        // The demo's two groups with LAN monitors (one of them of a model that takes no wall) and a desk monitor.
        WriteGroups(2, {GroupRow(kLan, "LAN", 0), GroupRow(kRs232, "RS-232C", 0)});
        WritePanels({Monitor(kLobby, "[001] Lobby", kLan, "QVR-3917"), Monitor(kHall, "[002] Hall", kLan, "QVR-3917"),
                     Monitor(kStage, "[003] Stage", kLan, "PELMAR"), Monitor(kFoyer, "[004] Foyer", kLan, "QVR-3917"),
                     Monitor(kAnnex, "[005] Annex", kLan, "QVR-3917"),
                     Monitor(kDesk, "[006] Desk 1", kRs232, "QVR-3917")});
        originalPanels_ = ReadBytes(DataFile("Panels.csv"));
        originalGroups_ = ReadBytes(DataFile("Groups.csv"));
    }
    void TearDown() override {
        CModelCode::SetModelNameFile("");
        TreeTest::TearDown();
    }

    // The page shown in its host window, as the main window shows it.
    std::unique_ptr<CEnlargeDlg> OpenPage() {
        auto page = std::make_unique<CEnlargeDlg>();
        EXPECT_TRUE(page->Create(&host_));
        EXPECT_TRUE(pointer::ShowInHost(&host_, page.get()));
        return page;
    }

    static QPushButton* Button(CEnlargeDlg& page, int id) { return ui::FindControl<QPushButton>(&page, id); }

    static void Select(CEnlargeDlg& page, int number, bool group) {
        CPanelTreeCtrl& tree = *page.Tree();
        tree.SelectItemByData(tree.GetItemData(tree.FindItemByNumber(number, group)));
    }

    // Selects the monitor and presses Assign, which must be enabled.
    static void Assign(CEnlargeDlg& page, int number) {
        Select(page, number, false);
        QPushButton* assign = Button(page, CEnlargeDlg::kIdAssign);
        const PANEL_DATA* caret = page.Tree()->GetCaretItemData();
        int c = 0, r = 0, o = 0;
        page.GetWallSize(&c, &r, &o);
        ASSERT_TRUE(assign->isEnabled()) << "monitor " << number << " caret " << (caret ? caret->number : -1) << " en "
                                         << (caret ? caret->enabled : -1) << " cur " << page.GetCurrentCell() << " n "
                                         << page.Frame()->CountAssignedCells() << " size " << c << "x" << r;
        assign->click();
    }

    // The left button pressed on one preview cell and released over another, through the page's window; no
    // grab or modal window is left.
    static void MarkCells(CEnlargeDlg& page, int from, int to) {
        pointer::Drag(page.Frame()->Cell(from), page.Frame()->Cell(to));
        EXPECT_TRUE(pointer::PointerFree());
    }

    static int CellMonitor(CEnlargeDlg& page, int cell) {
        int number = 0;
        return page.Frame()->GetCellMonitor(cell, &number) ? number : 0;
    }

    // The stored group of that name; number -1 when there is none.
    TOLVEX_GROUP_DATA StoredGroupNamed(const std::string& name) {
        for (const TOLVEX_GROUP_DATA& group : StoredGroups()) {
            if (name == group.name) {
                return group;
            }
        }
        TOLVEX_GROUP_DATA none{};
        none.number = -1;
        return none;
    }

    void ExpectPlaced(int number, int group, int cell, int row, int column, int wall = 1) {
        SCOPED_TRACE("monitor " + std::to_string(number));
        const TOLVEX_PANEL_DATA stored = StoredPanel(number);
        EXPECT_EQ(group, stored.parentGroup);
        EXPECT_EQ(1, stored.wallAssigned);
        EXPECT_EQ(cell, stored.wallCell);
        EXPECT_EQ(wall, stored.wallNo);
        EXPECT_EQ(row, stored.wallRow);
        EXPECT_EQ(column, stored.wallColumn);
    }

    void ExpectFree(int number, int group) {
        SCOPED_TRACE("monitor " + std::to_string(number));
        const TOLVEX_PANEL_DATA stored = StoredPanel(number);
        EXPECT_EQ(group, stored.parentGroup);
        EXPECT_EQ(0, stored.wallAssigned);
        EXPECT_EQ(-1, stored.wallCell);
        EXPECT_EQ(-1, stored.wallNo);
        EXPECT_EQ(0, stored.enlargeState);
        EXPECT_EQ(-1, stored.enlargeNo);
    }

    // Builds the 2x2 wall in LAN: Lobby, Hall, Foyer, Annex in cells 0-3; gives the wall group's number.
    int BuildWall(CEnlargeDlg& page) {
        Select(page, kLan, true);
        for (int number : {kLobby, kHall, kFoyer, kAnnex}) {
            Assign(page, number);
        }
        return StoredGroupNamed("Multi Group-001").number;
    }

    QWidget host_;
    std::string originalPanels_;
    std::string originalGroups_;
};

TEST_F(VideoWallPageTest, BuildsAWallAndAnEnlargeBlockStoringEachStep) {
    auto page = OpenPage();
    EXPECT_EQ(std::string("VideoWall Setting.vsf"), page->WallFileName());
    Select(*page, kLan, true);
    EXPECT_EQ(QString("\\LAN"), ui::FindControl<QLabel>(page.get(), CEnlargeDlg::kIdPath)->text());

    // First monitor: a wall group "Multi Group-001" is made in LAN and the monitor moves into it.
    Assign(*page, kLobby);
    const TOLVEX_GROUP_DATA wall = StoredGroupNamed("Multi Group-001");
    ASSERT_NE(-1, wall.number);
    EXPECT_EQ(kLan, wall.parentGroup);
    ExpectPlaced(kLobby, wall.number, 0, 0, 0);
    EXPECT_EQ(kLobby, CellMonitor(*page, 0));
    EXPECT_EQ(1, page->GetCurrentCell()); // the next free cell
    EXPECT_TRUE(std::filesystem::exists(DataFile("Panels.tmp")));
    EXPECT_TRUE(std::filesystem::exists(DataFile("Groups.tmp")));

    // A model that takes no wall is refused without a word; the cell stays free.
    Select(*page, kStage, false);
    Button(*page, CEnlargeDlg::kIdAssign)->click();
    ExpectFree(kStage, kLan);
    EXPECT_EQ(0, CellMonitor(*page, 1));

    Assign(*page, kHall);
    ExpectPlaced(kHall, wall.number, 1, 0, 1);
    Assign(*page, kFoyer);
    ExpectPlaced(kFoyer, wall.number, 2, 1, 0);
    Assign(*page, kAnnex);
    ExpectPlaced(kAnnex, wall.number, 3, 1, 1);
    EXPECT_EQ(4, page->Frame()->CountAssignedCells());
    EXPECT_TRUE(Button(*page, CEnlargeDlg::kIdSend)->isEnabled());

    // Marking cells 0 to 3 with a press and a release on the preview: in memory only, cells yellow.
    const std::string panelsBeforeMark = ReadBytes(DataFile("Panels.csv"));
    MarkCells(*page, 0, 3);
    ASSERT_TRUE(page->IsBlockMarked());
    EXPECT_EQ(4, page->Frame()->GetBlockCount());
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(1, page->Frame()->GetCellColorMode(cell)) << cell;
    }
    EXPECT_EQ(panelsBeforeMark, ReadBytes(DataFile("Panels.csv")));
    EXPECT_TRUE(Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->isEnabled());

    // Execute: the block's monitors move into "Enlarge Group-001" inside the wall group.
    Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->click();
    const TOLVEX_GROUP_DATA enlarge = StoredGroupNamed("Enlarge Group-001");
    ASSERT_NE(-1, enlarge.number);
    EXPECT_EQ(wall.number, enlarge.parentGroup);
    struct Area {
        int number, index, column, row;
    };
    for (const Area& a : {Area{kLobby, 0, 0, 0}, Area{kHall, 1, 1, 0}, Area{kFoyer, 2, 0, 1}, Area{kAnnex, 3, 1, 1}}) {
        SCOPED_TRACE(a.number);
        const TOLVEX_PANEL_DATA stored = StoredPanel(a.number);
        EXPECT_EQ(enlarge.number, stored.parentGroup);
        EXPECT_EQ(2, stored.enlargeState);
        EXPECT_EQ(1, stored.enlarged);
        EXPECT_EQ(1, stored.enlargeNo);
        const int expected[9] = {a.index, a.column, a.row, 0, 1, 0, 1, 2, 2};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(expected[i], stored.enlargeArea[i]) << "area " << i;
        }
    }
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(2, page->Frame()->GetCellColorMode(cell)) << cell;
    }

    // Cancel with a block monitor as caret: the monitors return to the wall group, the enlarge group goes, and
    // no group record takes a monitor's fields.
    Select(*page, kHall, false);
    EXPECT_TRUE(Button(*page, CEnlargeDlg::kIdCancelEnlarge)->isEnabled());
    Button(*page, CEnlargeDlg::kIdCancelEnlarge)->click();
    EXPECT_EQ(-1, StoredGroupNamed("Enlarge Group-001").number);
    const TOLVEX_GROUP_DATA wallAfter = StoredGroup(wall.number);
    EXPECT_STREQ("Multi Group-001", wallAfter.name);
    EXPECT_EQ(kLan, wallAfter.parentGroup);
    EXPECT_STREQ("LAN", StoredGroup(kLan).name);
    for (int number : {kLobby, kHall, kFoyer, kAnnex}) {
        SCOPED_TRACE(number);
        const TOLVEX_PANEL_DATA stored = StoredPanel(number);
        EXPECT_EQ(wall.number, stored.parentGroup);
        EXPECT_EQ(0, stored.enlargeState);
        EXPECT_EQ(0, stored.enlarged);
        EXPECT_EQ(-1, stored.enlargeNo);
        EXPECT_EQ(0, stored.adjustH);
        EXPECT_EQ(0, stored.adjustV);
        EXPECT_EQ(1, stored.wallAssigned);
    }
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(0, page->Frame()->GetCellColorMode(cell)) << cell;
        EXPECT_EQ(std::make_pair(0, 0), page->CellShift(cell));
    }

    // Two blocks executed in a row get numbers 1 and 2 (the first number is free again after the cancel).
    MarkCells(*page, 0, 1);
    Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->click();
    MarkCells(*page, 2, 3);
    Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->click();
    EXPECT_EQ(1, StoredPanel(kHall).enlargeNo);
    EXPECT_EQ(2, StoredPanel(kAnnex).enlargeNo);
    EXPECT_NE(-1, StoredGroupNamed("Enlarge Group-002").number);
    EXPECT_EQ(2, page->Frame()->Cell(3)->ColorIndex());
}

TEST_F(VideoWallPageTest, MarkingRefusesDegenerateBlocksAndCancelStoresEachMonitorsOwnRecord) {
    auto page = OpenPage();
    BuildWall(*page);
    // The same cell back, and an empty cell: nothing marked.
    MarkCells(*page, 1, 1);
    EXPECT_FALSE(page->IsBlockMarked());

    // A marked (not executed) block cancelled with a block monitor as caret: each monitor keeps its own
    // number and name in Panels.csv.
    MarkCells(*page, 0, 1);
    ASSERT_TRUE(page->IsBlockMarked());
    Select(*page, kLobby, false);
    ASSERT_TRUE(Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->isEnabled());
    page->OnCancelEnlarge();
    EXPECT_FALSE(page->IsBlockMarked());
    EXPECT_STREQ("[001] Lobby", StoredPanel(kLobby).name);
    EXPECT_STREQ("[002] Hall", StoredPanel(kHall).name);
    EXPECT_EQ(0, StoredPanel(kHall).enlargeState);
    EXPECT_EQ(0, page->Frame()->GetCellColorMode(1));

    // Removing a monitor puts it back into LAN; its cell is free and can take another monitor.
    Select(*page, kHall, false);
    ASSERT_TRUE(Button(*page, CEnlargeDlg::kIdRemove)->isEnabled());
    Button(*page, CEnlargeDlg::kIdRemove)->click();
    ExpectFree(kHall, kLan);
    EXPECT_EQ(0, CellMonitor(*page, 1));
    // A rectangle with an empty cell marks nothing.
    MarkCells(*page, 0, 3);
    EXPECT_FALSE(page->IsBlockMarked());
}

TEST_F(VideoWallPageTest, AssigningOntoAnOccupiedCellMovesTheOldMonitorOut) {
    auto page = OpenPage();
    const int wall = BuildWall(*page);
    // Remove Annex, then make Hall's cell current and drop Annex onto it.
    Select(*page, kAnnex, false);
    Button(*page, CEnlargeDlg::kIdRemove)->click();
    Select(*page, kAnnex, false);
    // Assign stays disabled on an occupied cell; a drop there still assigns.
    page->SelectLayoutCell(1, false, true);
    EXPECT_FALSE(Button(*page, CEnlargeDlg::kIdAssign)->isEnabled());
    page->AssignSelectedMonitor();
    ExpectPlaced(kAnnex, wall, 1, 0, 1);
    ExpectFree(kHall, kLan);
    EXPECT_EQ(kAnnex, CellMonitor(*page, 1));
}

TEST_F(VideoWallPageTest, AnUnfinishedLayoutIsUndoneAtTheNextStartUnlessThePageWasLeft) {
    {
        auto page = OpenPage();
        BuildWall(*page);
        ASSERT_NE(originalPanels_, ReadBytes(DataFile("Panels.csv")));
        // The program ends without leaving the page: the snapshots stay.
    }
    {
        auto page = OpenPage();
        EXPECT_EQ(originalPanels_, ReadBytes(DataFile("Panels.csv")));
        EXPECT_EQ(originalGroups_, ReadBytes(DataFile("Groups.csv")));
        EXPECT_FALSE(std::filesystem::exists(DataFile("Panels.tmp")));
        EXPECT_EQ(0, page->Frame()->CountAssignedCells());
        ExpectFree(kLobby, kLan);

        BuildWall(*page);
        EXPECT_TRUE(page->CanLeavePage());
    }
    auto page = OpenPage();
    ExpectPlaced(kLobby, StoredGroupNamed("Multi Group-001").number, 0, 0, 0);
    EXPECT_EQ(4, page->Frame()->CountAssignedCells());
}

TEST_F(VideoWallPageTest, ChangingTheSizeAsksBeforeAShownLayoutIsDiscarded) {
    auto page = OpenPage();
    const int wall = BuildWall(*page);
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    QComboBox* columns = ui::FindControl<QComboBox>(page.get(), CEnlargeDlg::kIdColumns);

    // Cancel, and Yes with the save dialog cancelled: nothing changes.
    prompts_.AnswerMessage(ui::IDCANCEL).AnswerMessage(ui::IDYES).AnswerSaveFile(std::nullopt);
    EXPECT_FALSE(page->ChangeWallLayout(3, 2, 0));
    EXPECT_FALSE(page->ChangeWallLayout(2, 2, 1));
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(1, columns->currentIndex());
    const auto calls = prompts_.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(CEnlargeDlg::kIdsDiscardLayout, calls[0].message.textId);
    EXPECT_EQ(ui::MB_YESNOCANCEL, calls[0].Buttons());

    // 1 x 1 is refused without a question.
    EXPECT_FALSE(page->ChangeWallLayout(1, 1, 0));

    // No: the wall is dissolved, the monitors return to LAN, and LAN keeps the new size.
    prompts_.AnswerMessage(ui::IDNO);
    columns->setCurrentIndex(2);
    emit columns->activated(2);
    int c = 0, r = 0, portrait = 0;
    page->GetWallSize(&c, &r, &portrait);
    EXPECT_EQ(3, c);
    EXPECT_EQ(2, r);
    for (int number : {kLobby, kHall, kFoyer, kAnnex}) {
        ExpectFree(number, kLan);
    }
    EXPECT_EQ(-1, StoredGroup(wall).number);
    EXPECT_EQ(3, StoredGroup(kLan).columns);
    EXPECT_EQ(2, StoredGroup(kLan).rows);
    EXPECT_EQ(6, page->Frame()->GetGridSize(nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(DataFile("Panels.tmp")));

    // With nothing shown the orientation changes without a question.
    Button(*page, CEnlargeDlg::kIdPortrait)->click();
    page->GetWallSize(&c, &r, &portrait);
    EXPECT_EQ(1, portrait);
    EXPECT_TRUE(Button(*page, CEnlargeDlg::kIdPortrait)->isChecked());
    EXPECT_FALSE(Button(*page, CEnlargeDlg::kIdLandscape)->isChecked());
}

TEST_F(VideoWallPageTest, SelectingAPlainGroupTakesItsStoredSize) {
    WriteGroups(3, {GroupRow(kLan, "LAN", 0), GroupRow(kRs232, "RS-232C", 0, 0, 4, 3),
                    GroupRow(3, "Multi Group-009", 0, 0, 5, 5)});
    auto page = OpenPage();
    Select(*page, kRs232, true);
    int c = 0, r = 0, portrait = 0;
    page->GetWallSize(&c, &r, &portrait);
    EXPECT_EQ(3, c);
    EXPECT_EQ(4, r);
    EXPECT_EQ(12, page->Frame()->GetGridSize(nullptr, nullptr));
    Select(*page, 3, true);
    page->GetWallSize(&c, &r, &portrait);
    EXPECT_EQ(3, c);
    EXPECT_EQ(4, r);
}

// Whether "Send" comes on for each monitor alone (named without its number tag, which an import renumbers): its
// item the caret and the only one ticked, as an operator picks a monitor to send to.
std::map<std::string, bool> SendableAlone(CEnlargeDlg& page, const std::vector<std::string>& names) {
    CPanelTreeCtrl& tree = *page.Tree();
    std::map<std::string, bool> sendable;
    for (const std::string& name : names) {
        PanelDataArray all;
        tree.GetAllItems(&all);
        HTREEITEM item = nullptr;
        for (const PANEL_DATA* each : all) {
            HTREEITEM eachItem = tree.FindItemByNumber(each->number, each->kind != kPanelKindMonitor);
            tree.SetCheck(eachItem, false);
            if (each->kind == kPanelKindMonitor && each->name.Str().substr(6) == name) {
                item = eachItem;
            }
        }
        if (!item) {
            ADD_FAILURE() << name;
            continue;
        }
        tree.SelectItemByData(tree.GetItemData(item));
        tree.SetCheck(item, true);
        page.OnItemClick(item, true);
        sendable[name] = ui::FindControl<QPushButton>(&page, CEnlargeDlg::kIdSend)->isEnabled();
    }
    return sendable;
}

TEST_F(VideoWallPageTest, AMonitorListExportAndImportKeepsWhatCanBeSent) {
    const std::string models = folder_.File("ModelName.txt");
    WriteBytes(models, "QVR-3917\r\nPELMAR\r\n");
    CModelCode::SetModelNameFile(models);
    const std::vector<std::string> names{"Lobby", "Hall", "Foyer", "Annex", "Desk 1"};
    std::map<std::string, bool> before;
    {
        // Lobby and Hall on a wall in LAN; Foyer, Annex and Desk in their groups, outside any wall.
        auto page = OpenPage();
        Select(*page, kLan, true);
        Assign(*page, kLobby);
        Assign(*page, kHall);
        before = SendableAlone(*page, names);
        EXPECT_TRUE(page->CanLeavePage());
    }
    EXPECT_EQ(5, std::count_if(before.begin(), before.end(), [](const auto& entry) { return entry.second; }));

    {
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        const std::string path = folder_.File("site.mrf");
        std::string exportName;
        prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(path);
        ASSERT_TRUE(ExportMonitorList(*tree, &exportName, nullptr));
        prompts_.AnswerMessage(ui::IDYES).AnswerOpenFile(path);
        ASSERT_TRUE(ImportMonitorList(*tree, false, &exportName, nullptr));
    }
    for (const TOLVEX_PANEL_DATA& monitor : StoredPanels()) {
        EXPECT_EQ(monitor.wallAssigned ? 1 : -1, monitor.wallNo) << monitor.name;
    }
    auto page = OpenPage();
    EXPECT_EQ(before, SendableAlone(*page, names));
}

TEST_F(VideoWallPageTest, PictureOfThePage) {
    auto page = OpenPage();
    BuildWall(*page);
    MarkCells(*page, 0, 1);
    Button(*page, CEnlargeDlg::kIdExecuteEnlarge)->click();
    MarkCells(*page, 2, 2);
    std::filesystem::create_directories(STELL_WALL_PICTURES);
    const QImage picture = page->grab().toImage();
    ASSERT_TRUE(picture.save(QString(STELL_WALL_PICTURES) + "/video-wall-page.png"));
    EXPECT_GT(picture.width(), 400);
}

} // namespace
