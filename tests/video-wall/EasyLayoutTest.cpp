// Easy Layout on the video wall page offscreen, with the real tree and store: the operator's clicks in the two
// dialogs, the walls they give (cells and Panels.csv), the questions about too few and too many monitors, and a
// group whose wall already exists.
#include "../tree/TreeTestSupport.h"
#include "Stellwarden/layout/CEasyLayoutRemovedDlg.h"
#include "Stellwarden/layout/CEasyLayoutSettingDlg.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace {

constexpr int kLan = 1, kSerial = 2;

// Works the modal dialog of type T once it shows; a dialog the action leaves open fails the test and is closed.
template <class T> class WhenShown {
public:
    explicit WhenShown(std::function<void(T&)> action) : action_(std::move(action)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    ~WhenShown() {
        if (!ran_) {
            ADD_FAILURE() << "the expected dialog never showed";
        }
    }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

private:
    void Poll() {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        timer_.stop();
        ran_ = true;
        action_(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->done(QDialog::Rejected);
        }
    }

    std::function<void(T&)> action_;
    QTimer timer_;
    bool ran_ = false;
};

void Click(QWidget* dialog, int id) {
    auto* button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(nullptr, button) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

class EasyLayoutTest : public TreeTest {
protected:
    std::unique_ptr<CEnlargeDlg> OpenPage() {
        auto page = std::make_unique<CEnlargeDlg>();
        EXPECT_TRUE(page->Create(&host_));
        page->show();
        return page;
    }

    // Free wall-capable monitors [001] to [00n] in group.
    static std::vector<TOLVEX_PANEL_DATA> FreeMonitors(int first, int last, int group) {
        std::vector<TOLVEX_PANEL_DATA> monitors;
        for (int number = first; number <= last; ++number) {
            const std::string name = "[00" + std::to_string(number) + "] " + std::string(1, char('A' + number - 1));
            monitors.push_back(Monitor(number, name.c_str(), group, "QVR-3917"));
        }
        return monitors;
    }

    static TOLVEX_PANEL_DATA Placed(TOLVEX_PANEL_DATA monitor, int wallGroup, int wall, int cell) {
        monitor.parentGroup = wallGroup;
        monitor.wallAssigned = 1;
        monitor.wallNo = wall;
        monitor.wallCell = cell;
        monitor.wallRow = cell / 2;
        monitor.wallColumn = cell % 2;
        return monitor;
    }

    static void SelectGroup(CEnlargeDlg& page, int number) {
        CPanelTreeCtrl& tree = *page.Tree();
        tree.SelectItemByData(tree.GetItemData(tree.FindItemByNumber(number, true)));
    }

    static std::vector<int> Cells(CEnlargeDlg& page) {
        std::vector<int> numbers;
        for (int cell = 0; cell < page.Frame()->GetGridSize(nullptr, nullptr); ++cell) {
            int number = 0;
            numbers.push_back(page.Frame()->GetCellMonitor(cell, &number) ? number : 0);
        }
        return numbers;
    }

    // The stored cell of each monitor, -1 for one not on a wall.
    std::vector<int> StoredCells(std::initializer_list<int> numbers) {
        std::vector<int> cells;
        for (const int number : numbers) {
            const TOLVEX_PANEL_DATA stored = StoredPanel(number);
            cells.push_back(stored.wallAssigned ? stored.wallCell : -1);
        }
        return cells;
    }

    // Chooses the walk in the setting dialog and presses OK.
    static std::function<void(CEasyLayoutSettingDlg&)> Choose(int pattern, int corner, int direction) {
        return [=](CEasyLayoutSettingDlg& dialog) {
            Click(&dialog, pattern);
            Click(&dialog, corner);
            Click(&dialog, direction);
            Click(&dialog, ui::IDOK);
        };
    }

    QWidget host_;
};

TEST_F(EasyLayoutTest, FillsTheWallInTheChosenWalk) {
    WriteGroups(1, {GroupRow(kLan, "LAN", 0)});
    WritePanels(FreeMonitors(1, 4, kLan));
    auto page = OpenPage();
    SelectGroup(*page, kLan);
    ASSERT_TRUE(ui::FindControl<QWidget>(page.get(), CEnlargeDlg::kIdEasyLayout)->isEnabled());
    int previewId = 0;
    {
        WhenShown<CEasyLayoutSettingDlg> setting([&](CEasyLayoutSettingDlg& dialog) {
            Click(&dialog, CEasyLayoutSettingDlg::kIdPattern2);
            Click(&dialog, CEasyLayoutSettingDlg::kIdBottomLeft);
            Click(&dialog, CEasyLayoutSettingDlg::kIdCounterClockwise);
            previewId = dialog.PreviewId();
            Click(&dialog, ui::IDOK);
        });
        Click(page.get(), CEnlargeDlg::kIdEasyLayout);
    }
    EXPECT_EQ(1820, previewId);
    // The walk (0,1), (1,1), (1,0), (0,0) gives D C in the top row and A B in the bottom row.
    EXPECT_EQ((std::vector<int>{4, 3, 1, 2}), Cells(*page));
    EXPECT_EQ((std::vector<int>{2, 3, 1, 0}), StoredCells({1, 2, 3, 4}));
    const TOLVEX_PANEL_DATA d = StoredPanel(4);
    EXPECT_EQ(1, d.wallNo);
    EXPECT_NE(kLan, d.parentGroup); // in the new wall group
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(EasyLayoutTest, AWallOfAnotherGroupOnThePreviewDoesNotStopIt) {
    WriteGroups(3, {GroupRow(kLan, "LAN", 0), GroupRow(kSerial, "RS-232C", 0), GroupRow(3, "Multi Group-001", 2)});
    std::vector<TOLVEX_PANEL_DATA> monitors = FreeMonitors(1, 4, kLan);
    for (const TOLVEX_PANEL_DATA& serial : FreeMonitors(5, 8, 3)) {
        monitors.push_back(Placed(serial, 3, 1, serial.number - 5));
    }
    WritePanels(monitors);
    auto page = OpenPage();
    // A member of the serial wall makes that wall the page's; LAN (of the same size) is chosen next.
    CPanelTreeCtrl& tree = *page->Tree();
    tree.SelectItemByData(tree.GetItemData(tree.FindItemByNumber(6, false)));
    ASSERT_EQ(1, tree.currentWall);
    SelectGroup(*page, kLan);
    {
        WhenShown<CEasyLayoutSettingDlg> setting(Choose(CEasyLayoutSettingDlg::kIdPattern1,
                                                        CEasyLayoutSettingDlg::kIdTopLeft,
                                                        CEasyLayoutSettingDlg::kIdClockwise));
        page->OnEasyLayout();
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Cells(*page));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), StoredCells({1, 2, 3, 4}));
    EXPECT_EQ(2, StoredPanel(1).wallNo);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), StoredCells({5, 6, 7, 8})); // the serial wall stays
}

TEST_F(EasyLayoutTest, TooFewAndTooManyMonitors) {
    WriteGroups(2, {GroupRow(kLan, "LAN", 0), GroupRow(kSerial, "RS-232C", 0)});
    std::vector<TOLVEX_PANEL_DATA> monitors = FreeMonitors(1, 5, kLan);
    for (const TOLVEX_PANEL_DATA& serial : FreeMonitors(6, 8, kSerial)) {
        monitors.push_back(serial);
    }
    WritePanels(monitors);
    auto page = OpenPage();
    const std::string panels = ReadBytes(DataFile("Panels.csv"));

    // Three monitors for four cells: refused with the error box.
    SelectGroup(*page, kSerial);
    prompts_.AnswerMessage(ui::IDOK);
    page->OnEasyLayout();
    ASSERT_EQ(1u, prompts_.Calls().size());
    EXPECT_EQ(CEnlargeDlg::kIdsEasyLayoutTooFew, prompts_.Calls()[0].message.textId);
    EXPECT_EQ(ui::MB_ICONERROR, prompts_.Calls()[0].Icon());

    // Five: the fifth is named; Cancel stops, OK places the first four and leaves the fifth out.
    SelectGroup(*page, kLan);
    prompts_.AnswerMessage(ui::IDCANCEL);
    page->OnEasyLayout();
    const ui::PromptCall question = prompts_.Calls().back();
    EXPECT_EQ(CEnlargeDlg::kIdsEasyLayoutTooMany, question.message.textId);
    EXPECT_EQ(ui::MB_OKCANCEL, question.Buttons());
    EXPECT_EQ(ui::MB_ICONQUESTION, question.Icon());
    EXPECT_EQ("The number of the selected monitors is over.\nAre you sure layout settings of the following monitor "
              "will not be executed?\n   [005]",
              question.message.text);
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));

    prompts_.AnswerMessage(ui::IDOK);
    {
        WhenShown<CEasyLayoutSettingDlg> setting(Choose(CEasyLayoutSettingDlg::kIdPattern1,
                                                        CEasyLayoutSettingDlg::kIdTopLeft,
                                                        CEasyLayoutSettingDlg::kIdCounterClockwise));
        page->OnEasyLayout();
    }
    EXPECT_EQ((std::vector<int>{1, 3, 2, 4}), Cells(*page));
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3, -1}), StoredCells({1, 2, 3, 4, 5}));
    EXPECT_EQ(kLan, StoredPanel(5).parentGroup);
}

// LAN holds the wall group "Multi Group-001" with [003]-[006] in cells 0-3 and the free [001] and [002]: the wall
// group comes first in the tree, so [001] and [002] are the surplus the operator agrees to leave out.
class EasyLayoutOverAWallTest : public EasyLayoutTest {
protected:
    void SetUp() override {
        EasyLayoutTest::SetUp();
        WriteGroups(2, {GroupRow(kLan, "LAN", 0), GroupRow(2, "Multi Group-001", kLan)});
        std::vector<TOLVEX_PANEL_DATA> monitors = FreeMonitors(1, 2, kLan);
        for (const TOLVEX_PANEL_DATA& member : FreeMonitors(3, 6, 2)) {
            monitors.push_back(Placed(member, 2, 1, 6 - member.number));
        }
        WritePanels(monitors);
    }
};

TEST_F(EasyLayoutOverAWallTest, CancelLeavesTheWallAndSaveMustSucceed) {
    auto page = OpenPage();
    SelectGroup(*page, kLan);
    const std::string panels = ReadBytes(DataFile("Panels.csv"));
    const std::string groups = ReadBytes(DataFile("Groups.csv"));
    std::string text;
    prompts_.AnswerMessage(ui::IDOK);
    {
        WhenShown<CEasyLayoutRemovedDlg> removed([&](CEasyLayoutRemovedDlg& dialog) {
            text = ui::FindControl<QLabel>(&dialog, CEasyLayoutRemovedDlg::kIdText)->text().toStdString();
            Click(&dialog, CEasyLayoutRemovedDlg::kIdCancel);
        });
        page->OnEasyLayout();
    }
    EXPECT_EQ("If you execute Easy Layout Setting, layout settings of the current group [Multi Group-001] will be "
              "removed.",
              text);
    EXPECT_EQ("The number of the selected monitors is over.\nAre you sure layout settings of the following monitor "
              "will not be executed?\n   [001],[002]",
              prompts_.Calls().back().message.text);
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
    EXPECT_EQ(groups, ReadBytes(DataFile("Groups.csv")));

    // Save with the file dialog cancelled: nothing is dissolved either.
    prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(std::nullopt);
    {
        WhenShown<CEasyLayoutRemovedDlg> removed(
            [](CEasyLayoutRemovedDlg& dialog) { Click(&dialog, CEasyLayoutRemovedDlg::kIdSave); });
        page->OnEasyLayout();
    }
    EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
}

TEST_F(EasyLayoutOverAWallTest, RemoveDissolvesTheWallAndPlacesExactlyTheAgreedMonitors) {
    auto page = OpenPage();
    // The caret on the wall group itself: its holder, LAN, is laid out.
    SelectGroup(*page, 2);
    prompts_.AnswerMessage(ui::IDOK);
    {
        WhenShown<CEasyLayoutRemovedDlg> removed(
            [](CEasyLayoutRemovedDlg& dialog) { Click(&dialog, CEasyLayoutRemovedDlg::kIdRemove); });
        WhenShown<CEasyLayoutSettingDlg> setting(Choose(CEasyLayoutSettingDlg::kIdPattern1,
                                                        CEasyLayoutSettingDlg::kIdTopLeft,
                                                        CEasyLayoutSettingDlg::kIdClockwise));
        page->OnEasyLayout();
    }
    // After the wall is dissolved all six stand in LAN in name order; the four placed are those agreed to.
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), Cells(*page));
    EXPECT_EQ((std::vector<int>{-1, -1, 0, 1, 2, 3}), StoredCells({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(kLan, StoredPanel(1).parentGroup);
    EXPECT_EQ(kLan, StoredPanel(2).parentGroup);
}

TEST(EasyLayoutSettingDlgTest, ChoicesPreviewAndCancel) {
    std::vector<std::unique_ptr<PANEL_DATA>> owned;
    PanelDataArray list;
    for (int number = 1; number <= 4; ++number) {
        owned.push_back(std::make_unique<PANEL_DATA>(kPanelKindMonitor));
        owned.back()->number = number;
        list.push_back(owned.back().get());
    }
    CEasyLayoutSettingDlg dialog(&list, 2, 2);
    EXPECT_EQ("Easy Layout Setting", dialog.windowTitle());
    for (const int id :
         {CEasyLayoutSettingDlg::kIdPattern1, CEasyLayoutSettingDlg::kIdTopLeft, CEasyLayoutSettingDlg::kIdClockwise}) {
        EXPECT_TRUE(ui::FindControl<QRadioButton>(&dialog, id)->isChecked()) << id;
    }
    auto* hidden = ui::FindControl<QRadioButton>(&dialog, CEasyLayoutSettingDlg::kIdPatternHidden);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_EQ(1799, dialog.PreviewId());
    EXPECT_EQ(QSize(142, 142), dialog.Preview().size());

    dialog.show();
    const QImage first = dialog.Preview();
    Click(&dialog, CEasyLayoutSettingDlg::kIdBottomRight);
    Click(&dialog, CEasyLayoutSettingDlg::kIdPattern2);
    EXPECT_EQ(1821, dialog.PreviewId());
    EXPECT_TRUE(ui::FindControl<QRadioButton>(&dialog, CEasyLayoutSettingDlg::kIdClockwise)->isChecked());
    EXPECT_NE(first, dialog.Preview());
    // Two choices in the same group exclude each other; other groups keep theirs.
    EXPECT_FALSE(ui::FindControl<QRadioButton>(&dialog, CEasyLayoutSettingDlg::kIdTopLeft)->isChecked());
    EXPECT_FALSE(ui::FindControl<QRadioButton>(&dialog, CEasyLayoutSettingDlg::kIdPattern1)->isChecked());

    // The dialog drawn as the operator sees it: the preview sits at the hidden picture control.
    std::filesystem::create_directories(STELL_WALL_PICTURES);
    const QImage picture = dialog.grab().toImage();
    ASSERT_TRUE(picture.save(QString(STELL_WALL_PICTURES) + "/easy-layout-setting.png"));
    const QPoint at = ui::FindControl<QWidget>(&dialog, CEasyLayoutSettingDlg::kIdPreview)->geometry().topLeft();
    EXPECT_NE(dialog.palette().color(QPalette::Window).rgb(), picture.pixel(at + QPoint(71, 71)));

    // Cancel leaves the list as it was.
    Click(&dialog, ui::IDCANCEL);
    EXPECT_EQ(QDialog::Rejected, dialog.result());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i) + 1, list[i]->number);
    }
}

} // namespace
