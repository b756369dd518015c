// The operation page's file buttons in a host window, offscreen, against simulated family-7 monitors on
// loopback through the real batch sender, dispatcher and link libraries: a setting file saved from one monitor
// and loaded back into it, a backup taken and restored, and damaged or altered files refused with nothing sent.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/CBackupSettingValueDlg.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/MonitorSettingFile.h"
#include "Stellwarden/operation/tabs/CAVPictureOperation.h"
#include "Stellwarden/operation/tabs/CAudioOperation.h"
#include "Stellwarden/operation/tabs/CFunctionOperation.h"
#include "Stellwarden/operation/tabs/COptionOperation.h"
#include "Stellwarden/operation/tabs/CPCPictureOperation.h"
#include "Stellwarden/operation/tabs/CRCOperation.h"
#include "Stellwarden/operation/tabs/CSetupOperation.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/setting-file/FileLines.h"
#include "tests/support/PickedLink.h"
#include "tests/support/TempFolder.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace {

using Strings = std::vector<std::string>;
using Dlg = COperationDlg;

// Family 7, model number 10: the backup buttons are offered.
constexpr char kModel[] = "QVR-7710";

using filelines::Joined;
using filelines::Lines;
using filelines::ReadAll;
using filelines::WriteAll;

// The lines that change something on the monitor: all but the queries.
Strings Sets(const Strings& received) {
    Strings sets;
    for (const std::string& line : received) {
        const bool query = line.size() >= 4 && line.compare(line.size() - 4, 4, "????") == 0;
        const bool read = line.rfind("UGRR", 0) == 0 || line.rfind("UGGR", 0) == 0 || line.rfind("UGBR", 0) == 0 ||
                          line.rfind("CPR", 0) == 0;
        if (!query && !read)
            sets.push_back(line);
    }
    return sets;
}

bool Contains(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A gamma table whose entries all differ from the identity.
sim::GammaTable SampleGamma() {
    sim::GammaTable table{};
    for (int colour = 0; colour < 3; ++colour)
        for (int k = 0; k < 512; ++k)
            table[static_cast<size_t>(colour)][static_cast<size_t>(k)] = (k * 2 + 7 * colour + 1) % 1024;
    return table;
}

CBackupSettingValueDlg* VisibleTargetDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CBackupSettingValueDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Answers the backup target question: the choice with OK, or Cancel for -1; what the list offered is kept.
class TargetScript {
public:
    explicit TargetScript(int choice)
        : ready_([] { return VisibleTargetDialog() != nullptr; },
                 [this, choice] {
                     CBackupSettingValueDlg* dialog = VisibleTargetDialog();
                     auto* list = ui::FindControl<QComboBox>(dialog, CBackupSettingValueDlg::kTargetListId);
                     for (int i = 0; i < list->count(); ++i)
                         offered.push_back(list->itemText(i).toStdString());
                     if (choice < 0) {
                         dialog->reject();
                         return;
                     }
                     list->setCurrentIndex(choice);
                     QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog, ui::IDOK), Qt::LeftButton);
                 }) {}
    bool Ran() const { return ready_.Ran(); }
    Strings offered;

private:
    dispatchtest::WhenReady ready_;
};

// The operation page in a host window over the fixture's monitors.
class OperationPageFiles : public OperationPageTest {
protected:
    void TearDown() override {
        dialog = nullptr;
        OperationPageTest::TearDown();
    }
    void OpenDialog() {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        dialog = new COperationDlg;
        ASSERT_TRUE(dialog->Create(host.get()));
        dialog->show();
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // The caret on the monitor, as a click makes it; its power, input and CONTROL tab are read.
    void Choose(int number) {
        HTREEITEM item = dialog->Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        dialog->Tree().SelectItemByData(dialog->Tree().GetItemData(item));
        hub.clearLog();
    }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog, id), Qt::LeftButton); }
    std::vector<int> MessageIds() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls())
            if (call.kind == ui::PromptKind::Message)
                ids.push_back(call.message.textId);
        return ids;
    }
    // Saves a setting file of monitor 1 through the page.
    void SaveSettingFile(const std::string& path) {
        prompts_.AnswerSaveFile(path);
        Click(Dlg::kSaveFileId);
        ASSERT_TRUE(std::filesystem::exists(path));
        hub.clearLog();
    }
    // Backs monitor 1 up through the page.
    void Backup(const std::string& path, int choice = CBackupSettingValueDlg::kChoiceAll) {
        TargetScript target(choice);
        prompts_.AnswerSaveFile(path);
        Click(Dlg::kBackupFileId);
        ASSERT_TRUE(target.Ran());
    }

    // Multi mode with the monitors of the numbers ticked, as clicks on their check boxes leave it.
    void TickInMultiMode(std::initializer_list<int> numbers) {
        dialog->SetMultiMode(true);
        for (int number : numbers) {
            HTREEITEM item = dialog->Tree().FindItemByNumber(number, false);
            dialog->Tree().SetCheck(item, true);
            dialog->OnItemClick(item, true);
        }
    }
    // Clicks the tab of the operation page with the label.
    void ShowTab(const std::string& label) {
        QTabBar* bar = dialog->Tabs().TabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i).toStdString() == label) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        }
        FAIL() << "no tab " << label;
    }

    stelltest::TempFolder files{"operation-files"};
    COperationDlg* dialog = nullptr;
};

// Two family-7 monitors, on and showing input 1.
class OperationFilesTest : public OperationPageFiles {
protected:
    void SetUp() override {
        OperationPageFiles::SetUp();
        newMonitorOptionSlot = true;
        AddMonitors(2, kModel);
        for (SimMonitor& monitor : monitors) {
            monitor.sim->set("POWR", 1);
            monitor.sim->set("INPS", 1);
        }
    }
};

// The first input of the model that is not a PC input (colour management takes part there).
int FirstVideoInput() {
    const CModelCode model(kModel, 0);
    std::vector<int> positions(static_cast<size_t>(model.GetInputList(nullptr)));
    model.GetInputList(positions.data());
    for (int position : positions)
        if (GetPcInputName(position) == nullptr)
            return position;
    return 0;
}

TEST_F(OperationFilesTest, ASavedSettingFileLoadsBackIntoTheMonitor) {
    sim::Monitor& monitor = *monitors[0].sim;
    const int video = FirstVideoInput();
    ASSERT_NE(video, 0);
    int variant = 0;
    monitor.set("INPS", CModelCode(kModel, 0).InputIndexToInpsValue(video, &variant));
    monitor.set("SLDS", variant);
    // PCIP goes out with the power button locked (PBTN 1), ALTG with a lock target (ALCK not 0).
    const struct {
        const char* code;
        int saved;
        int changed;
    } values[] = {{"VOLM", 20, 3}, {"ALCK", 1, 0}, {"ALTG", 0, 2},  {"PBTN", 1, 0},  {"PCIP", 1, 0},
                  {"SALT", 1, 0},  {"TALT", 2, 0}, {"BCLB", 20, 5}, {"AUTR", -4, 2}, {"CMHR", -3, 4}};
    for (const auto& v : values)
        monitor.set(v.code, v.saved);
    OpenDialog();
    Choose(1);
    const std::string path = files / "lobby.msf";
    SaveSettingFile(path);
    const ui::PromptCall save = prompts_.Calls().back();
    EXPECT_EQ(save.kind, ui::PromptKind::SaveFile);
    EXPECT_EQ(save.file.fileName, "MonitorSetting.msf");
    EXPECT_EQ(save.file.defaultExtension, "msf");
    EXPECT_EQ(save.file.filterId, 198);
    EXPECT_TRUE(save.file.overwritePrompt);

    const Strings lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[1], kModel);
    EXPECT_EQ(lines[2], "POWR,1,INPS," + std::to_string(video));
    EXPECT_EQ(lines[3].substr(lines[3].find("VOLM")), "VOLM,20,MUTE,0");
    EXPECT_EQ(lines[12], "ALCK,1,LOSD,0,OFLD,0,SALT,1,TALT,2,PBTN,1,PCIP,1,ALTG,0");
    EXPECT_EQ(lines[6].substr(0, 8), "CMHR,-3,");
    EXPECT_EQ(lines[5], "AUTR,-4,AUBS,0,AUBL,0");
    EXPECT_EQ(lines[15], "BCLM,0,BCLB,20");

    for (const auto& v : values)
        monitor.set(v.code, v.changed);
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kLoadFileId);
    const Strings sets = Sets(Received(0));
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), "POWR0001");
    EXPECT_TRUE(Contains(sets, "AUTR-004"));
    EXPECT_TRUE(Contains(sets, "CMHR-003"));
    for (const auto& v : values)
        EXPECT_EQ(monitor.get(v.code), v.saved) << v.code;
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_EQ(dialog->InputMode(), video);

    // The next save offers the name last used.
    prompts_.AnswerSaveFile(std::nullopt);
    Click(Dlg::kSaveFileId);
    EXPECT_EQ(prompts_.Calls().back().file.fileName, "lobby.msf");
}

// A read of the save that fails, answered with Abort or by leaving the command out: no file, the operator told
// which settings could not be read (naming only tabs the page shows: RC SIMULATION only where the installation
// offers it), and only the blocks read whole count as read, so the next save reads the rest and stores what the
// monitor holds (not the record's built-in defaults BCLB 255, PMNG 1, ALCK 0).
TEST_F(OperationFilesTest, AFailedReadOfTheSaveWritesNoFileAndTheNextSaveReadsTheRest) {
    const struct {
        const char* what;
        dispatchtest::Choice answer;
        int rcSimulation; // the program setting that adds the RC SIMULATION tab
        Strings unread;
        bool functionRead;
    } cases[] = {
        {"aborted", dispatchtest::Choice::Abort, 0, {"OPTION", "FUNCTION", "BACKLIGHT (BCLM, BCLB)"}, false},
        {"aborted, RC SIMULATION shown",
         dispatchtest::Choice::Abort,
         1,
         {"OPTION", "FUNCTION", "RC SIMULATION", "BACKLIGHT (BCLM, BCLB)"},
         false},
        {"query left out", dispatchtest::Choice::SkipCommand, 0, {"OPTION"}, true},
    };
    for (const auto& c : cases) {
        theAppSettings.RCSimulation = c.rcSimulation;
        sim::Monitor& monitor = *monitors[0].sim;
        monitor.set("BCLB", 20);
        monitor.set("PMNG", 0);
        monitor.set("ALCK", 1);
        sim::FaultRule refused = RefuseSets("PMNG");
        refused.dir = "query";
        monitor.addFault(refused);
        OpenDialog();
        Choose(1);
        const std::string path = files / "refused.msf";
        boxes.Answer(c.answer);
        prompts_.AnswerSaveFile(path).AnswerMessage(ui::IDOK);
        Click(Dlg::kSaveFileId);
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        const ui::PromptCall box = prompts_.Calls().back();
        EXPECT_EQ(box.message.textId, 62100) << c.what;
        EXPECT_EQ(box.Icon(), ui::MB_ICONERROR) << c.what;
        std::string listed;
        for (const std::string& name : c.unread)
            listed += "\r\n" + name;
        EXPECT_EQ(box.message.text.substr(box.message.text.find(':')), ":" + listed) << c.what;
        const ST_MONITOR_SETTING& record = dialog->Settings();
        EXPECT_EQ(record.picture.received + record.audio.received + record.setup.received, 3) << c.what;
        EXPECT_EQ(record.option.received, 0) << c.what;
        EXPECT_EQ(record.function.received, c.functionRead ? 1 : 0) << c.what;

        hub.clearFaults();
        hub.clearLog();
        prompts_.AnswerSaveFile(path);
        Click(Dlg::kSaveFileId);
        ASSERT_TRUE(std::filesystem::exists(path)) << c.what;
        const Strings reads = Received(0);
        EXPECT_TRUE(Contains(reads, "PMNG????")) << c.what;
        EXPECT_FALSE(Contains(reads, "CONT????")) << c.what << ": the picture block was read whole before";
        const Strings lines = Lines(ReadAll(path));
        ASSERT_EQ(lines.size(), 16u) << c.what;
        EXPECT_NE(lines[11].find(",PMNG,0,"), std::string::npos) << lines[11];
        EXPECT_EQ(lines[12].substr(0, 7), "ALCK,1,") << c.what;
        EXPECT_EQ(lines[15], "BCLM,0,BCLB,20") << c.what;
        std::filesystem::remove(path);
        dialog = nullptr;
        host.reset();
    }
}

// Multi mode reads the chosen monitor whole before saving; a power and input read that fails writes no file.
TEST_F(OperationFilesTest, AMultiModeSaveWhosePowerReadFailsWritesNoFile) {
    OpenDialog();
    TickInMultiMode({1});
    sim::FaultRule refused = RefuseSets("POWR");
    refused.dir = "query";
    monitors[0].sim->addFault(refused);
    const std::string path = files / "multi.msf";
    boxes.Answer(dispatchtest::Choice::Abort);
    prompts_.AnswerSaveFile(path).AnswerMessage(ui::IDOK);
    Click(Dlg::kSaveFileId);
    EXPECT_FALSE(std::filesystem::exists(path));
    const ui::PromptCall box = prompts_.Calls().back();
    EXPECT_EQ(box.message.textId, 62100);
    EXPECT_EQ(box.message.text.substr(box.message.text.find(':')), ":\r\nPower state and Input mode");

    hub.clearFaults();
    prompts_.AnswerSaveFile(path);
    Click(Dlg::kSaveFileId);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Lines(ReadAll(path))[2], "POWR,1,INPS,1");
}

// The FUNCTION block of a loaded file reaches the monitor whole, whatever the file's power button and lock leave
// the page offering and whatever the monitor held before; monitor, record and page then agree.
TEST_F(OperationFilesTest, ALoadedFunctionBlockIsRestoredWholeWhateverThePageState) {
    struct Block {
        int PBTN, PCIP, ALCK, ALTG;
    };
    const auto put = [](sim::Monitor& monitor, const Block& b) {
        for (const auto& [code, value] :
             {std::pair{"PBTN", b.PBTN}, {"PCIP", b.PCIP}, {"ALCK", b.ALCK}, {"ALTG", b.ALTG}})
            monitor.set(code, value);
    };
    sim::Monitor& monitor = *monitors[0].sim;
    // Saved with the display's power button and no lock: the page offers neither PCIP nor ALTG, the file holds both.
    put(monitor, {0, 2, 0, 1});
    OpenDialog();
    Choose(1);
    const std::string path = files / "function.msf";
    SaveSettingFile(path);
    Strings lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[12], "ALCK,0,LOSD,0,OFLD,0,SALT,0,TALT,2,PBTN,0,PCIP,2,ALTG,1");

    const struct {
        const char* what;
        Block file;
        Block before;
    } cases[] = {
        {"display button and no lock", {0, 2, 0, 1}, {1, 0, 2, 0}},
        {"controller button and lock", {1, 1, 1, 2}, {0, 0, 0, 0}},
    };
    ShowTab("FUNCTION");
    auto& page = dialog->Tabs().FunctionPage();
    const auto pushed = [&](int id) {
        return dynamic_cast<CPushButton*>(ui::FindControlWidget(&page, id))->IsPushed();
    };
    const int controllerButtons[] = {CFunctionOperation::kControllerDsubId, CFunctionOperation::kControllerHdmiId,
                                     CFunctionOperation::kControllerDviId};
    const int targetButtons[] = {CFunctionOperation::kTargetRemoteId, CFunctionOperation::kTargetButtonsId,
                                 CFunctionOperation::kTargetBothId};
    for (const auto& c : cases) {
        const Block& f = c.file;
        lines[12] = "ALCK," + std::to_string(f.ALCK) + ",LOSD,0,OFLD,0,SALT,0,TALT,2,PBTN," + std::to_string(f.PBTN) +
                    ",PCIP," + std::to_string(f.PCIP) + ",ALTG," + std::to_string(f.ALTG);
        WriteAll(path, Joined(lines, "\r\n"));
        put(monitor, c.before);
        hub.clearLog();
        prompts_.AnswerOpenFile(path);
        Click(Dlg::kLoadFileId);
        const std::vector<int> expected{f.PBTN, f.PCIP, f.ALCK, f.ALTG};
        EXPECT_EQ(
            (std::vector<int>{monitor.get("PBTN"), monitor.get("PCIP"), monitor.get("ALCK"), monitor.get("ALTG")}),
            expected)
            << c.what;
        const ST_FUNCTION_SETTING& record = dialog->Settings().function;
        EXPECT_EQ((std::vector<int>{record.PBTN, record.PCIP, record.ALCK, record.ALTG}), expected) << c.what;
        EXPECT_TRUE(pushed(controllerButtons[f.PCIP])) << c.what;
        EXPECT_TRUE(pushed(targetButtons[f.ALTG])) << c.what;
    }
    EXPECT_TRUE(MessageIds().empty());
}

// A backup holds one monitor's data under that monitor's model. A group at the caret selects no monitor in single
// mode, so the button is off and the command reads nothing; given several monitors (the command's own contract),
// the operator chooses one and only that one is read. Cancel in the chooser reads nothing.
TEST_F(OperationFilesTest, ABackupOfSeveralMonitorsHoldsTheChosenMonitorsData) {
    std::vector<TOLVEX_PANEL_DATA> panels = StoredPanels();
    for (TOLVEX_PANEL_DATA& panel : panels)
        panel.parentGroup = 1;
    WritePanels(panels);
    WriteGroups(1, {GroupRow(1, "Lobby", 0)});
    sim::GammaTable identity{};
    monitors[0].sim->setUserGamma(identity);
    monitors[0].sim->set("BCLM", 0);
    monitors[0].sim->set("BCLB", 5);
    monitors[1].sim->setUserGamma(SampleGamma());
    monitors[1].sim->set("BCLM", 1);
    monitors[1].sim->set("BCLB", 25);
    OpenDialog();
    HTREEITEM group = dialog->Tree().FindItemByNumber(1, true);
    ASSERT_NE(group, nullptr);
    dialog->Tree().SelectItemByData(dialog->Tree().GetItemData(group));
    EXPECT_FALSE(ui::FindControlWidget(dialog, Dlg::kBackupFileId)->isEnabled());
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    dialog->BackupSettings();
    EXPECT_EQ(MessageIds(), (std::vector<int>{183}));
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());

    // Both monitors selected.
    TickInMultiMode({1, 2});
    hub.clearLog();
    {
        ChooserScript cancel(-1);
        TargetScript noTarget(-1); // only answers when the command goes on after Cancel
        dialog->BackupSettings();
        EXPECT_TRUE(cancel.Ran());
        EXPECT_FALSE(noTarget.Ran());
        EXPECT_TRUE(Received(0).empty());
        EXPECT_TRUE(Received(1).empty());
    }
    const std::string path = files / "chosen.mbf";
    ChooserScript second(1);
    TargetScript target(CBackupSettingValueDlg::kChoiceAll);
    prompts_.AnswerSaveFile(path);
    dialog->BackupSettings();
    EXPECT_TRUE(second.Ran());
    EXPECT_TRUE(target.Ran());
    EXPECT_TRUE(Received(0).empty()) << "the other monitor is not read";
    ASSERT_FALSE(Received(1).empty());
    EXPECT_EQ(Received(1).front(), "BCLM????");
    EXPECT_EQ(Received(1).back(), "CPRA0001");
    const Strings lines = Lines(ReadAll(path));
    ASSERT_GT(lines.size(), 52u);
    EXPECT_EQ(lines[1], kModel);
    EXPECT_EQ(lines[2], "BCLM,1,BCLB,25");
    EXPECT_EQ(lines[3].substr(0, 14), "UGRW0100010003") << "the chosen monitor's red row 1";

    // Restored into that monitor, it brings back its own data.
    dialog->SetMultiMode(false);
    monitors[1].sim->setUserGamma(identity);
    monitors[1].sim->set("BCLB", 9);
    Choose(2);
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kRestoreFileId);
    EXPECT_EQ(monitors[1].sim->userGamma(), SampleGamma());
    EXPECT_EQ(monitors[1].sim->get("BCLB"), 25);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(MessageIds(), (std::vector<int>{183}));
}

TEST_F(OperationFilesTest, ADamagedOrAlteredSettingFileIsRefusedWithNothingSent) {
    monitors[0].sim->set("VOLM", 20);
    OpenDialog();
    Choose(1);
    const std::string good = files / "good.msf";
    SaveSettingFile(good);
    // Another input and volume than the page holds, so that anything taken from a refused file shows.
    Strings lines = Lines(ReadAll(good));
    lines[2] = "POWR,1,INPS," + std::to_string(FirstVideoInput());
    lines[3] = "WIDE,1,BMOD,0,VLMP,31,VOLM,9,MUTE,0";
    const auto with = [&](std::size_t line, const std::string& text) {
        Strings changed = lines;
        changed[line] = text;
        return changed;
    };
    Strings inserted = lines;
    inserted.insert(inserted.begin() + 4, "POWR0000");
    const struct {
        const char* what;
        Strings lines;
        int message;
        std::int64_t bigSize = 0; // the file made this large, without disk space (sparse), when given
    } cases[] = {
        {"short body", Strings(lines.begin(), lines.begin() + 10), 200},
        {"a command line inserted", inserted, 200},
        {"volume of five digits", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,10000,MUTE,0"), 200},
        {"negative brightness", with(3, "WIDE,1,BMOD,0,VLMP,-5,VOLM,20,MUTE,0"), 200},
        {"backlight value 4096", with(15, "BCLM,0,BCLB,4096"), 200},
        {"input position 40", with(2, "POWR,1,INPS,40"), 200},
        {"two keys swapped", with(3, "WIDE,1,BMOD,0,VOLM,31,VLMP,9,MUTE,0"), 200},
        {"a value missing", with(3, "WIDE,1,BMOD,0,VLMP,31,VOLM,9,MUTE,"), 200},
        {"version 2", with(0, "Stellwarden,2"), 201},
        {"a file of gigabytes picked by mistake", lines, 200, std::int64_t{3} << 30},
    };
    ASSERT_EQ(dialog->Settings().control.VOLM, 20);
    const int volume = 20;
    for (const auto& c : cases) {
        const std::string path = files / "altered.msf";
        WriteAll(path, Joined(c.lines, "\r\n"));
        if (c.bigSize != 0) {
            ASSERT_EQ(::truncate(path.c_str(), c.bigSize), 0);
        }
        hub.clearLog();
        const std::size_t before = prompts_.Calls().size();
        prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDOK);
        Click(Dlg::kLoadFileId);
        EXPECT_TRUE(Sets(Received(0)).empty()) << c.what;
        ASSERT_EQ(prompts_.Calls().size(), before + 2) << c.what;
        const ui::PromptCall box = prompts_.Calls().back();
        EXPECT_EQ(box.message.textId, c.message) << c.what;
        EXPECT_EQ(box.Icon(), ui::MB_ICONERROR) << c.what;
        EXPECT_EQ(dialog->Settings().control.VOLM, volume) << c.what;
        EXPECT_EQ(dialog->InputMode(), 1) << c.what;
    }

    // The file they were made from loads.
    const std::string path = files / "base.msf";
    WriteAll(path, Joined(lines, "\r\n"));
    hub.clearLog();
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kLoadFileId);
    EXPECT_TRUE(Contains(Sets(Received(0)), "VOLM0009"));
    EXPECT_EQ(monitors[0].sim->get("VOLM"), 9);
}

TEST_F(OperationFilesTest, AnotherModelsFileAsksFirstInSingleMode) {
    OpenDialog();
    Choose(1);
    const std::string path = files / "other.msf";
    SaveSettingFile(path);
    Strings lines = Lines(ReadAll(path));

    // The model compared without letter case: no question.
    lines[1] = "qvr-7710";
    WriteAll(path, Joined(lines, "\r\n"));
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kLoadFileId);
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_FALSE(Sets(Received(0)).empty());

    lines[1] = "QVR-7709";
    WriteAll(path, Joined(lines, "\r\n"));
    hub.clearLog();
    prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDCANCEL);
    Click(Dlg::kLoadFileId);
    const ui::PromptCall question = prompts_.Calls().back();
    EXPECT_EQ(question.message.textId, 247);
    EXPECT_NE(question.message.text.find("model , QVR-7709.\r\n"), std::string::npos) << question.message.text;
    EXPECT_EQ(question.Buttons(), ui::MB_OKCANCEL);
    EXPECT_EQ(question.Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(Sets(Received(0)).empty());

    // The TV-type file does not go into this model at all.
    lines[1] = "PELMAR";
    WriteAll(path, Joined(lines, "\r\n"));
    prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDOK);
    Click(Dlg::kLoadFileId);
    EXPECT_EQ(prompts_.Calls().back().message.textId, 180);
    EXPECT_TRUE(Sets(Received(0)).empty());
}

TEST_F(OperationFilesTest, AFileOfAMonitorThatWasOffOnlySwitchesOff) {
    OpenDialog();
    Choose(1);
    ASSERT_NE(dialog->InputMode(), 0);
    const std::string path = files / "off.msf";
    WriteAll(path, Joined({"Stellwarden,1", kModel, "POWR,0,INPS,0"}, "\r\n"));
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kLoadFileId);
    EXPECT_EQ(Sets(Received(0)), (Strings{"POWR0000"}));
    EXPECT_EQ(monitors[0].sim->get("POWR"), 0);
    EXPECT_FALSE(dialog->IsPowered());
    EXPECT_TRUE(MessageIds().empty());
}

TEST_F(OperationFilesTest, MultiModeLoadsAnotherModelsFileWithoutAskingAndSendsNothing) {
    OpenDialog();
    Choose(1);
    const std::string path = files / "multi.msf";
    SaveSettingFile(path);
    Strings lines = Lines(ReadAll(path));
    lines[1] = "QVR-7709";
    lines[3] = "WIDE,1,BMOD,0,VLMP,31,VOLM,9,MUTE,0";
    WriteAll(path, Joined(lines, "\r\n"));
    TickInMultiMode({1, 2});
    hub.clearLog();
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kLoadFileId);
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(dialog->Settings().control.VOLM, 9) << "the record holds the file for Send all";
    EXPECT_EQ(dialog->Settings().control.received, 1);
}

TEST_F(OperationFilesTest, ABackupRestoresGammaBacklightAndSettings) {
    sim::Monitor& monitor = *monitors[0].sim;
    monitor.setUserGamma(SampleGamma());
    monitor.set("BCLM", 1);
    monitor.set("BCLB", 25);
    monitor.set("CONT", 44, 9);
    monitor.set("VOLM", 12);
    OpenDialog();
    Choose(1);
    const std::string path = files / "lobby.mbf";
    TargetScript target(CBackupSettingValueDlg::kChoiceAll);
    prompts_.AnswerSaveFile(path);
    Click(Dlg::kBackupFileId);
    EXPECT_EQ(target.offered, (Strings{"ALL", "\"PICTURE\" ONLY"}));
    EXPECT_EQ(prompts_.Calls().back().file.fileName, "MonitorBackup.mbf");
    EXPECT_EQ(prompts_.Calls().back().file.filterId, 465);

    Strings reads{"BCLM????", "BCLB????"};
    for (const char* colour : {"UGRR", "UGGR", "UGBR"})
        for (int row = 1; row <= 16; ++row) {
            char command[16];
            std::snprintf(command, sizeof command, "%s%04d", colour, row);
            reads.emplace_back(command);
        }
    reads.emplace_back("CPRA0001");
    EXPECT_EQ(Received(0), reads);
    const Strings lines = Lines(ReadAll(path));
    ASSERT_GT(lines.size(), 52u);
    EXPECT_EQ(lines[0], "MonitorBackup,1");
    EXPECT_EQ(lines[1], kModel);
    EXPECT_EQ(lines[2], "BCLM,1,BCLB,25");
    EXPECT_EQ(lines[3].substr(0, 14), "UGRW0100010003") << "row 1 of red: entries 1 and 3";
    EXPECT_EQ(lines[20].substr(0, 10), "UGGW020072") << "row 2 of green starts at entry 32";
    for (std::size_t i = 51; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, 4), "CPWA") << i;

    // The monitor moves on; the restore brings it back.
    sim::GammaTable identity{};
    monitor.setUserGamma(identity);
    monitor.set("BCLM", 0);
    monitor.set("BCLB", 5);
    monitor.set("CONT", 10, 9);
    monitor.set("VOLM", 30);
    hub.clearLog();
    prompts_.AnswerOpenFile(path);
    Click(Dlg::kRestoreFileId);
    const Strings sets = Sets(Received(0));
    // BCLM, BCLB, the 48 rows, UGSV and the backup lines: as many as the file has lines.
    ASSERT_EQ(sets.size(), lines.size());
    EXPECT_EQ(sets[0], "BCLM0001");
    EXPECT_EQ(sets[1], "BCLB0025");
    EXPECT_EQ(sets[2], lines[3]);
    EXPECT_EQ(sets[49], lines[50]);
    EXPECT_EQ(sets[50], "UGSV0000");
    EXPECT_EQ(sets.back(), lines.back());
    EXPECT_EQ(monitor.userGamma(), SampleGamma());
    EXPECT_EQ(monitor.get("BCLM"), 1);
    EXPECT_EQ(monitor.get("BCLB"), 25);
    EXPECT_EQ(monitor.get("CONT", 9), 44);
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_TRUE(Received(1).empty());
}

TEST_F(OperationFilesTest, PictureOnlyReadsAndWritesThePictureBackup) {
    OpenDialog();
    Choose(1);
    const std::string path = files / "picture.mbf";
    Backup(path, CBackupSettingValueDlg::kChoicePictureOnly);
    EXPECT_EQ(Received(0).back(), "CPRP0001");
    const Strings lines = Lines(ReadAll(path));
    ASSERT_GT(lines.size(), 51u);
    for (std::size_t i = 51; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, 4), "CPWP") << i;

    // Cancel on the target question asks nothing more and reads nothing.
    hub.clearLog();
    const std::size_t before = prompts_.Calls().size();
    TargetScript cancel(-1);
    Click(Dlg::kBackupFileId);
    EXPECT_TRUE(cancel.Ran());
    EXPECT_EQ(prompts_.Calls().size(), before);
    EXPECT_TRUE(Received(0).empty());
}

// A setting file or backup saved onto a file the operator picked that is a symbolic link of his (to a file
// there already, or to a name that leads nowhere yet): what was just read from the monitor is saved where the link
// leads, the link stays, and no box is shown; the file then loads back through the same link.
TEST_F(OperationFilesTest, APickedLinkIsSavedThroughBySaveFileAndBackup) {
    OpenDialog();
    Choose(1);
    const stelltest::PickedLink settingFile(files.Path(), "lobby.msf");
    SaveSettingFile(settingFile.Link());
    EXPECT_TRUE(settingFile.SavedThrough());
    EXPECT_EQ(Lines(settingFile.Saved()).at(1), kModel);
    const stelltest::PickedLink backup(files.Path(), "lobby.mbf", false);
    Backup(backup.Link());
    EXPECT_TRUE(backup.SavedThrough());
    EXPECT_EQ(Lines(backup.Saved()).at(0), "MonitorBackup,1");
    EXPECT_TRUE(MessageIds().empty());

    hub.clearLog();
    prompts_.AnswerOpenFile(settingFile.Link());
    Click(Dlg::kLoadFileId);
    EXPECT_FALSE(Sets(Received(0)).empty()) << "the file loads back through the link";
    EXPECT_TRUE(MessageIds().empty());
}

TEST_F(OperationFilesTest, ABackupThatCannotBeRestoredWritesNoFile) {
    sim::FaultRule shortRow;
    shortRow.code = "UGGR";
    shortRow.dir = "query";
    shortRow.fault = "gammaShort";
    shortRow.skip = 2;
    monitors[0].sim->addFault(shortRow);
    OpenDialog();
    Choose(1);
    const std::string path = files / "short.mbf";
    TargetScript target(CBackupSettingValueDlg::kChoiceAll);
    prompts_.AnswerSaveFile(path).AnswerMessage(ui::IDOK);
    Click(Dlg::kBackupFileId);
    EXPECT_FALSE(std::filesystem::exists(path));
    const ui::PromptCall box = prompts_.Calls().back();
    EXPECT_EQ(box.message.textId, 293);
    EXPECT_EQ(box.message.text.substr(0, 24), "Fail to get UGGR0003.\r\n\r");
    EXPECT_EQ(box.Icon(), ui::MB_ICONERROR);
}

TEST_F(OperationFilesTest, ADamagedOrAlteredBackupIsRefusedWithNothingSent) {
    OpenDialog();
    Choose(1);
    const std::string good = files / "good.mbf";
    Backup(good);
    const Strings lines = Lines(ReadAll(good));
    ASSERT_GT(lines.size(), 52u);
    const auto with = [&](std::size_t line, const std::string& text) {
        Strings changed = lines;
        changed[line] = text;
        return changed;
    };
    Strings smuggled = lines;
    smuggled.insert(smuggled.begin() + 52, "POWR0000");
    Strings swapped = lines;
    std::swap(swapped[10], swapped[11]);
    const struct {
        const char* what;
        Strings lines;
        int message;
        std::int64_t bigSize = 0; // the file made this large, without disk space (sparse), when given
    } cases[] = {
        {"cut after line 30", Strings(lines.begin(), lines.begin() + 30), 200},
        {"bad check sum", with(7, lines[7].substr(0, 134) + (lines[7].substr(134) == "00" ? "01" : "00")), 200},
        {"rows out of order", swapped, 200},
        {"a command among the backup lines", smuggled, 200},
        {"a command in place of a row", with(40, "POWR0000"), 200},
        {"a backup line too long", with(51, "CPWA" + std::string(300, '1')), 200},
        {"backlight value out of range", with(2, "BCLM,0,BCLB,70000"), 200},
        {"the model in other letter case", with(1, "qvr-7710"), 200},
        {"version 2", with(0, "MonitorBackup,2"), 462},
        {"a file of gigabytes picked by mistake", lines, 200, std::int64_t{3} << 30},
    };
    for (const auto& c : cases) {
        const std::string path = files / "altered.mbf";
        WriteAll(path, Joined(c.lines, "\r\n"));
        if (c.bigSize != 0) {
            ASSERT_EQ(::truncate(path.c_str(), c.bigSize), 0);
        }
        Choose(1); // every restore that reads a file reloads the tree, which leaves the caret on the root
        prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDOK);
        Click(Dlg::kRestoreFileId);
        EXPECT_TRUE(Sets(Received(0)).empty()) << c.what;
        const ui::PromptCall box = prompts_.Calls().back();
        EXPECT_EQ(box.message.textId, c.message) << c.what;
        EXPECT_EQ(box.Icon(), ui::MB_ICONERROR) << c.what;
    }
}

TEST_F(OperationFilesTest, TheFileButtonsFollowModeAndAuthority) {
    OpenDialog();
    Choose(1);
    const auto enabled = [&](int id) { return ui::FindControlWidget(dialog, id)->isEnabled(); };
    EXPECT_TRUE(enabled(Dlg::kBackupFileId));
    EXPECT_TRUE(enabled(Dlg::kRestoreFileId));
    TickInMultiMode({1});
    EXPECT_TRUE(enabled(Dlg::kSaveFileId));
    EXPECT_FALSE(enabled(Dlg::kBackupFileId)) << "backup and restore are single-mode only";
    EXPECT_FALSE(enabled(Dlg::kRestoreFileId));
}

// ---- Loads into monitors of other families ----

// The source is a family-5 monitor on its D-SUB input with values that only some families' pages offer: TREBLE
// and BASS beyond -5 to 5, CONTRAST beyond 60 and a white-balance gain beyond 256. Every monitor receives each
// value inside the range its own page gives it, and afterwards the monitor, the record and the page agree.
TEST_F(OperationPageFiles, ALoadedFileReachesEachFamilyInsideItsPagesRanges) {
    constexpr int kDsub = 2; // the D-SUB input's INPS value on every model here
    const Strings models{"QVR-5501", "QVR-7710", "QVR-4401"};
    AddMonitorModels(models);
    for (SimMonitor& monitor : monitors) {
        monitor.sim->set("POWR", 1);
        monitor.sim->set("INPS", kDsub);
        for (const auto& [code, value] :
             {std::pair{"AUTR", 1}, {"AUBS", 1}, {"AUBL", 1}, {"CONT", 30}, {"CRTR", 100}, {"BMOD", 0}, {"CTMP", 99}})
            monitor.sim->set(code, value);
    }
    sim::Monitor& source = *monitors[0].sim;
    for (const auto& [code, value] : {std::pair{"AUTR", 10}, {"AUBS", -8}, {"AUBL", 9}, {"CONT", 100}, {"CRTR", 400}})
        source.set(code, value);
    OpenDialog();
    Choose(1);
    const std::string path = files / "family5.msf";
    prompts_.AnswerSaveFile(path);
    Click(Dlg::kSaveFileId);
    ASSERT_TRUE(std::filesystem::exists(path));
    const Strings saved = Lines(ReadAll(path));
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(saved[5], "AUTR,10,AUBS,-8,AUBL,9");

    struct Field {
        const char* code;
        int* (*inRecord)(ST_MONITOR_SETTING&);
        int editId;
        const char* tab;
    };
    const Field fields[] = {
        {"AUTR", [](ST_MONITOR_SETTING& r) { return &r.audio.AUTR; }, CAudioOperation::kTrebleEditId, "AUDIO"},
        {"AUBS", [](ST_MONITOR_SETTING& r) { return &r.audio.AUBS; }, CAudioOperation::kBassEditId, "AUDIO"},
        {"AUBL", [](ST_MONITOR_SETTING& r) { return &r.audio.AUBL; }, CAudioOperation::kBalanceEditId, "AUDIO"},
        {"CONT", [](ST_MONITOR_SETTING& r) { return &r.picture.CONT; }, 1096, "PICTURE"},
        {"CRTR", [](ST_MONITOR_SETTING& r) { return &r.picture.CRTR; }, 1024, "PICTURE"},
    };
    const struct {
        int number;
        int expected[5];
    } targets[] = {
        {2, {5, -5, 9, 60, 256}},   // family 7 model 10: audio -5 to 5, digital-era contrast 0-60, gains 0-256
        {3, {10, -8, 9, 100, 400}}, // family 4: audio -10 to 10, analogue contrast 0-127, gains 0-512
    };
    for (const auto& target : targets) {
        const std::string what = models[static_cast<size_t>(target.number - 1)];
        Choose(target.number);
        prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDOK); // load another model's file compulsorily
        Click(Dlg::kLoadFileId);
        const Strings sets = Sets(Received(target.number - 1));
        sim::Monitor& monitor = *monitors[static_cast<size_t>(target.number - 1)].sim;
        for (size_t i = 0; i < std::size(fields); ++i) {
            const Field& field = fields[i];
            const int expected = target.expected[i];
            EXPECT_TRUE(Contains(sets, FormatInt((std::string(field.code) + "%04d").c_str(), expected)))
                << what << " " << field.code;
            EXPECT_EQ(monitor.get(field.code), expected) << what << " " << field.code;
            EXPECT_EQ(*field.inRecord(dialog->Settings()), expected) << what << " " << field.code;
            ShowTab(field.tab);
            auto* edit = ui::FindControl<QLineEdit>(dialog->Tabs().CurrentPage(), field.editId);
            ASSERT_NE(edit, nullptr) << what << " " << field.code;
            EXPECT_EQ(edit->text().toInt(), expected) << what << " " << field.code;
        }
        for (size_t i = 0; i < monitors.size(); ++i) {
            if (static_cast<int>(i) != target.number - 1) {
                EXPECT_TRUE(Received(static_cast<int>(i)).empty()) << what << ": only the caret monitor";
            }
        }
        ShowTab("CONTROL");
    }
    const std::vector<int> messages = MessageIds();
    EXPECT_EQ(messages, (std::vector<int>{247, 247})) << "the model question, and nothing else";
}

// ---- A file of a richer model loaded into every model ----

// The picture page a row stands on, for the rows of the PICTURE tab.
enum class PicturePage { Any, Av, Pc };

// A row of latched buttons whose offer follows the model or the input: the tab that shows it, its set command
// (none: the audio select command of the input), each button with the value it stands for, and for the white
// balance the list whose item n - 1 shows the preset n.
struct ChoiceRow {
    const char* tab;
    PicturePage picture;
    const char* command;
    std::vector<std::pair<int, int>> buttons;
    int presetListId = 0;
};

// The white-balance buttons: the PRESET button stands for every preset 1-18.
std::vector<std::pair<int, int>> WhiteBalanceButtons(int presetId, std::vector<std::pair<int, int>> others) {
    for (int preset = 1; preset <= 18; ++preset)
        others.emplace_back(presetId, preset);
    return others;
}

const std::vector<ChoiceRow>& ChoiceRows() {
    using F = CFunctionOperation;
    using O = COptionOperation;
    using S = CSetupOperation;
    using R = CRCOperation;
    static const std::vector<ChoiceRow> rows = {
        {"CONTROL",
         PicturePage::Any,
         "BMOD",
         {{R::kStdId, 0}, {R::kVividId, 2}, {R::kSrgbId, 3}, {R::kHighIlluminanceId, 4}}},
        {"PICTURE", PicturePage::Av, "BMOD", {{1099, 0}, {1100, 2}, {1085, 4}, {1114, 1}}},
        {"PICTURE", PicturePage::Av, "GAMM", {{1102, 0}, {1137, 5}, {1103, 1}, {1103, 6}, {1104, 2}, {1118, 4}}},
        {"PICTURE", PicturePage::Av, "CTMP", WhiteBalanceButtons(1106, {{1107, 99}}),
         CAVPictureOperation::kPresetComboId},
        {"PICTURE", PicturePage::Pc, "BMOD", {{1085, 0}, {1086, 2}, {1088, 3}, {1092, 1}, {1067, 4}}},
        {"PICTURE", PicturePage::Pc, "GAMM", {{1476, 6}, {1034, 0}, {1040, 5}, {1035, 1}, {1087, 2}, {1093, 4}}},
        {"PICTURE", PicturePage::Pc, "CTMP", WhiteBalanceButtons(1043, {{1051, 99}, {1042, 0}}),
         CPCPictureOperation::kPresetComboId},
        {"SETUP",
         PicturePage::Any,
         "SCSV",
         {{S::kMotionOffId, 0},
          {S::kMotionPat1Id, 1},
          {S::kMotionPat2Id, 2},
          {S::kMotionPat3Id, 3},
          {S::kMotionPat4Id, 4}}},
        {"OPTION", PicturePage::Any, "AOUT", {{O::kVariable1Id, 0}, {O::kVariable2Id, 2}, {O::kFixedId, 1}}},
        {"OPTION",
         PicturePage::Any,
         nullptr,
         {{O::kAudioHdmiId, 0}, {O::kAudioStereoMiniId, 1}, {O::kAudioRca1Id, 2}, {O::kAudioRca2Id, 3}}},
        {"FUNCTION", PicturePage::Any, "ALCK", {{F::kLockOffId, 0}, {F::kLockOn1Id, 1}, {F::kLockOn2Id, 2}}},
        {"FUNCTION",
         PicturePage::Any,
         "LOSD",
         {{F::kOsdOffId, 1}, {F::kOsdOnId, 0}, {F::kOsdOn1Id, 0}, {F::kOsdOn2Id, 2}}},
        {"FUNCTION",
         PicturePage::Any,
         "PCIP",
         {{F::kControllerDsubId, 0}, {F::kControllerHdmiId, 1}, {F::kControllerDviId, 2}}},
    };
    return rows;
}

// The model of the file: family 7's last model with the expansion board, which offers each choice of the rows.
constexpr char kRicherModel[] = "QVR-3917";

// A setting file of the richer model on the input position: its default record with choices that only some models
// offer (HIGH ILLUMINANCE, the 2.0 gamma, the 3200K preset, screen motion PAT.3, VARIABLE2 audio output, adjustment
// lock ON2, OSD ON2 and the DVI controller input), written as its page writes it.
void WriteRicherFile(const std::string& path, int position) {
    CModelCode model("", 0);
    ST_MONITOR_SETTING record{};
    ST_QXB_SETTING board{};
    ResetMonitorSettings(&model, kRicherModel, 1, position, theAppSettings.Language, &record, &board);
    record.control.BMOD = 4;
    record.picture.GAMM = 5;
    record.picture.CTMP = 18;
    record.setup.SCSV = 3;
    record.option.AOUT = 2;
    record.function.ALCK = 2;
    record.function.LOSD = 2;
    record.function.PBTN = 1;
    record.function.PCIP = 2;
    CCsvFile file;
    ASSERT_TRUE(file.Open(false, path.c_str()));
    WriteSettingFileHeader(&file, kRicherModel);
    WriteSettingFileBody(&file, {1, position}, record);
    ASSERT_TRUE(file.Close());
}

// The first PC input and the first AV input the model offers (either may be missing).
std::vector<int> PcAndAvInput(const CModelCode& model) {
    std::vector<int> positions(static_cast<size_t>(std::max(0, model.GetInputList(nullptr))));
    if (!positions.empty())
        model.GetInputList(positions.data());
    std::vector<int> chosen;
    for (const bool pc : {true, false}) {
        const auto found = std::find_if(positions.begin(), positions.end(),
                                        [pc](int position) { return (GetPcInputName(position) != nullptr) == pc; });
        if (found != positions.end())
            chosen.push_back(*found);
    }
    return chosen;
}

// Loads of a richer model's file, checked row by row.
class RicherFileLoad : public OperationPageFiles {
protected:
    // Shows the tab with the label when the page has one.
    bool ShowTabIfShown(const std::string& label) {
        QTabBar* bar = dialog->Tabs().TabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i).toStdString() == label) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return true;
            }
        }
        return false;
    }
    // Checks each choice row the page offers after a load into the monitor at index on the input position: a
    // choice that reached the monitor is one the row offers, and the row latches what the monitor holds.
    void ExpectChoicesOffered(const std::string& where, int monitorIndex, int position) {
        const Strings sets = Sets(Received(monitorIndex));
        const sim::Monitor& monitor = *monitors[static_cast<size_t>(monitorIndex)].sim;
        const bool pc = GetPcInputName(position) != nullptr;
        for (const ChoiceRow& row : ChoiceRows()) {
            if (row.picture != PicturePage::Any && (row.picture == PicturePage::Pc) != pc)
                continue;
            std::string command = row.command ? row.command : "";
            if (!row.command && !COptionOperation::GetAudioSelectCommand(position, &command))
                continue;
            if (!ShowTabIfShown(row.tab))
                continue;
            const QWidget* page = dialog->Tabs().CurrentPage();
            const auto offered = [page](int id) {
                const QWidget* button = ui::FindControlWidget(page, id);
                return button && button->isEnabledTo(page) && button->isVisibleTo(page);
            };
            const auto any = [&row](const std::function<bool(int id, int value)>& test) {
                return std::any_of(row.buttons.begin(), row.buttons.end(),
                                   [&test](const std::pair<int, int>& b) { return test(b.first, b.second); });
            };
            const std::string what = where + ", " + row.tab + " " + command;
            // A row the page does not offer at all on this model and input claims nothing.
            if (!any([&](int id, int) { return offered(id); }))
                continue;
            std::optional<int> sent;
            for (const std::string& line : sets)
                if (line.rfind(command, 0) == 0)
                    sent = std::stoi(line.substr(4));
            if (sent) {
                EXPECT_TRUE(any([&](int id, int value) { return value == *sent && offered(id); }))
                    << what << ": sent " << *sent << ", which the page does not offer";
            }
            const int held = monitor.get(command);
            EXPECT_TRUE(any([&](int id, int value) {
                return value == held && dynamic_cast<CPushButton*>(ui::FindControlWidget(page, id))->IsPushed();
            })) << what
                << ": the monitor holds " << held << ", which the page does not latch";
            if (row.presetListId != 0 && held >= 1 && held <= 18) {
                EXPECT_EQ(ui::FindControl<QComboBox>(page, row.presetListId)->currentIndex(), held - 1)
                    << what << ": the preset list does not show the monitor's " << held;
            }
        }
        ShowTabIfShown("CONTROL");
    }
    // Loads the richer model's file on the input position into the caret monitor of the model.
    void LoadRicherFile(int position, const std::string& model) {
        const std::string path = files / "richer.msf";
        WriteRicherFile(path, position);
        hub.clearLog();
        prompts_.AnswerOpenFile(path);
        if (model != kRicherModel)
            prompts_.AnswerMessage(ui::IDOK); // load another model's file compulsorily
        Click(Dlg::kLoadFileId);
    }
};

// A tab whose read failed offers nothing until it is read; a file loaded then counts as read, and its choices
// are fitted to what the page offers once read rather than let through because nothing looked offered.
TEST_F(RicherFileLoad, AFileLoadedOverAFailedReadIsFittedAsOnARead) {
    AddMonitorModels({"QVR-5501"});
    sim::Monitor& monitor = *monitors[0].sim;
    const CModelCode model("QVR-5501", 0);
    const int position = PcAndAvInput(model).front();
    monitor.set("POWR", 1);
    monitor.set("INPS", model.InputIndexToInpsValue(position, nullptr));
    OpenDialog();
    Choose(1);
    monitor.addFault(RefuseQueries("CONT"));
    boxes.Answer(dispatchtest::Choice::Abort);
    ASSERT_TRUE(ShowTabIfShown("PICTURE"));
    ASSERT_TRUE(dialog->Tabs().CurrentPage()->NeedsReceive()) << "the read was aborted";
    hub.clearFaults();

    LoadRicherFile(position, "QVR-5501");
    ASSERT_EQ(dialog->InputMode(), position);
    ExpectChoicesOffered("QVR-5501 after a failed read", 0, position);
    EXPECT_EQ(MessageIds(), (std::vector<int>{247}));
}

class RicherModelFile : public RicherFileLoad, public testing::WithParamInterface<int> {};

// The models are loaded in shards, one test each, so that the loads spread over the test runner's processes.
constexpr int kRicherFileShards = 8;

// The inputs a target is loaded on: a family-7 model on a PC input with the expansion board and on an AV input
// without it (the board changes no picture page), every other model on both.
std::vector<int> LoadedInputs(const RegisteredModel& target) {
    const CModelCode code(target.name.c_str(), target.optionFlags);
    std::vector<int> inputs = PcAndAvInput(code);
    if (code.IsFamily7() && inputs.size() == 2)
        inputs.erase(inputs.begin() + (target.optionFlags != 0 ? 1 : 0));
    return inputs;
}

// A setting file of the richest model is loaded into every model of the model data (family 7 with and without the
// expansion board), on a PC and on an AV input: what reaches the monitor is what the model's pages offer, and they
// latch what the monitor then holds. The television type takes only its own file variant and is left out.
TEST_P(RicherModelFile, ReachesEachModelAsItsPagesOfferIt) {
    std::vector<RegisteredModel> targets;
    const std::vector<RegisteredModel> all = DataModels();
    ASSERT_GT(all.size(), 20u);
    for (size_t i = static_cast<size_t>(GetParam()); i < all.size(); i += kRicherFileShards)
        if (!IsPelmarModelName(all[i].name.c_str()))
            targets.push_back(all[i]);
    std::vector<std::string> names;
    for (const RegisteredModel& target : targets)
        names.push_back(target.name);
    newMonitorOptionSlot = true;
    // The installation shows the SETUP page's screen motion, and the monitors reported no model code at their
    // registration, so that every model with screen motion offers it.
    theAppSettings.ScreenMotion = 1;
    newMonitorModelCode = 0;
    AddMonitorModels(names);
    std::vector<TOLVEX_PANEL_DATA> records = StoredPanels();
    for (size_t i = 0; i < targets.size(); ++i) {
        records[i].optionFlags = targets[i].optionFlags;
        const CModelCode code(targets[i].name.c_str(), targets[i].optionFlags);
        monitors[i].sim->set("POWR", 1);
        monitors[i].sim->set("INPS", code.InputIndexToInpsValue(PcAndAvInput(code).front(), nullptr));
    }
    WritePanels(records);
    OpenDialog();

    for (size_t i = 0; i < targets.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        Choose(number);
        for (const int position : LoadedInputs(targets[i])) {
            const std::string where = targets[i].Label() + " on input " + std::to_string(position);
            LoadRicherFile(position, targets[i].name);
            ASSERT_EQ(dialog->InputMode(), position) << where;
            ExpectChoicesOffered(where, number - 1, position);
        }
    }
    for (const int id : MessageIds())
        EXPECT_EQ(id, 247) << "the model question, and nothing else";
}

INSTANTIATE_TEST_SUITE_P(Shards, RicherModelFile, testing::Range(0, kRicherFileShards));

} // namespace
