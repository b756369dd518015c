// The operation tab control in a host standing in for the operation page, offscreen, over a real monitor tree:
// which tabs stand for a selection, input, power state and authority mask, which page a tab shows, the mode and
// power switches, and the records collected for sending and receiving all values.
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/MonitorSettingDefaults.h"
#include "Stellwarden/pages/CSetupOperation.h"
#include "Stellwarden/shell/CStellwardenApp.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"

#include <QTabBar>
#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

const Strings kAllTabs{"CONTROL", "SCREEN", "PICTURE", "AUDIO", "SETUP", "OPTION", "FUNCTION"};
const Strings kMessageTab{"Message"};

// One selection and what the tab control shows for it.
struct TabSetCase {
    const char* name;
    Strings models;          // the monitors [001], [002], ... of the tree
    bool multi;              // check boxes; else the caret
    std::vector<int> chosen; // monitors ticked (multi) or the caret monitor (single, first only)
    std::uint16_t mask;      // the operation page's authority mask
    int rcSimulation;        // the program setting RCSimulation
    int input;
    bool powered;
    Strings tabs;
    int pageTemplate;    // the template of the page shown
    const char* message; // the message page's text, when it is shown
};

const char kPowerOn[] = "Please power on the monitor and input signal.";

const TabSetCase kTabSetCases[] = {
    {"Family5Administrator", {"QVR-5501"}, false, {1}, 0xFFFF, 0, 1, true, kAllTabs, CRCOperation::IDD, ""},
    {"RcSimulationComesLast",
     {"QVR-5501"},
     false,
     {1},
     0xFFFF,
     1,
     1,
     true,
     {"CONTROL", "SCREEN", "PICTURE", "AUDIO", "SETUP", "OPTION", "FUNCTION", "RC SIMULATION"},
     CRCOperation::IDD,
     ""},
    {"OperatorWithOperationOnly", {"QVR-5501"}, false, {1}, 0x4000, 0, 1, true, {"CONTROL"}, CRCOperation::IDD, ""},
    {"OperatorWithOperationAndRc",
     {"QVR-5501"},
     false,
     {1},
     0x4000,
     1,
     1,
     true,
     {"CONTROL", "RC SIMULATION"},
     CRCOperation::IDD,
     ""},
    {"OperatorWithSomeTabs",
     {"QVR-4401"},
     false,
     {1},
     0x4000 | 0x1000 | 0x0800 | 0x0100 | 0x0080,
     0,
     7,
     true,
     {"CONTROL", "PICTURE", "AUDIO", "FUNCTION"},
     CRCOperation::IDD,
     ""},
    {"OperatorWithoutOperation",
     {"QVR-5501"},
     false,
     {1},
     0x3F00,
     1,
     1,
     true,
     kMessageTab,
     CInvalidOperation::IDD,
     "Operation is not available because of authority."},
    {"SingleWithoutPower",
     {"QVR-5501"},
     false,
     {1},
     0xFFFF,
     1,
     1,
     false,
     kMessageTab,
     CInvalidOperation::IDD,
     kPowerOn},
    {"MultiWithoutPower", {"QVR-7701", "QVR-7701"}, true, {1, 2}, 0xFFFF, 0, 1, false, kAllTabs, CRCOperation::IDD, ""},
    {"NoInput",
     {"QVR-5501"},
     false,
     {1},
     0xFFFF,
     0,
     0,
     true,
     kMessageTab,
     CInvalidOperation::IDD,
     "Please select Input Mode."},
    {"NothingSelected",
     {"QVR-5501"},
     true,
     {},
     0xFFFF,
     0,
     1,
     true,
     kMessageTab,
     CInvalidOperation::IDD,
     "Please select monitor."},
    {"ModelsDiffer",
     {"QVR-5501", "QVR-4401"},
     true,
     {1, 2},
     0xFFFF,
     0,
     1,
     true,
     kMessageTab,
     CInvalidOperation::IDD,
     "You can only control Power and Input Mode when \"Monitor Name\" and \"With Expansion Board\"\nsettings of the "
     "selected monitors are not unified."},
    {"TvTypeWithOthers",
     {"QVR-5501", "PELMAR"},
     true,
     {1, 2},
     0xFFFF,
     0,
     1,
     true,
     kMessageTab,
     CInvalidOperation::IDD,
     "You can control Power only, when both QXB-4471 and QVR-Series are selected."},
    {"TvTypeAlone", {"PELMAR"}, false, {1}, 0xFFFF, 1, 101, true, {"Operation"}, CQXBRcOperation::IDD, ""},
    {"TvTypeOperatorWithoutTabBits",
     {"PELMAR"},
     false,
     {1},
     0x4000,
     0,
     101,
     true,
     {"Operation"},
     CQXBRcOperation::IDD,
     ""},
};

void PrintTo(const TabSetCase& c, std::ostream* os) {
    *os << c.name;
}

class TabSets : public OperationTabTest, public ::testing::WithParamInterface<TabSetCase> {};

TEST_P(TabSets, FollowModelInputPowerAndAuthority) {
    const TabSetCase& c = GetParam();
    theAppSettings.RCSimulation = c.rcSimulation;
    AddMonitorModels(c.models);
    OpenTabs(c.multi, c.mask);
    for (int number : c.chosen) {
        Select(number);
        if (!c.multi)
            break;
    }
    ShowSelection(c.input, c.powered);
    EXPECT_EQ(TabLabels(), c.tabs);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    ASSERT_NE(tabs->CurrentPage(), nullptr);
    EXPECT_EQ(tabs->CurrentPage()->TemplateId(), c.pageTemplate);
    EXPECT_TRUE(tabs->CurrentPage()->isVisible());
    if (c.pageTemplate == CInvalidOperation::IDD) {
        EXPECT_EQ(MessageText(), c.message);
    }
    // Only the shown page is visible.
    int visible = 0;
    for (QWidget* child : tabs->findChildren<CBaseOperation*>())
        visible += child->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i)
        EXPECT_TRUE(Received(i).empty()) << "the CONTROL and board pages read nothing yet";
}

INSTANTIATE_TEST_SUITE_P(OperationTabCtrl, TabSets, ::testing::ValuesIn(kTabSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which page a tab shows for the model family and the input.
class TabPages : public OperationTabTest {
protected:
    void SetUp() override {
        OperationTabTest::SetUp();
        AddMonitorModels({"QVR-4401", "QVR-5501"});
        OpenTabs(false);
    }
};

TEST_F(TabPages, ScreenAndPictureFollowTheInputAndFamily) {
    struct Case {
        int monitor;
        int input;
        int tab;
        int pageTemplate;
        const char* message;
    };
    const Case cases[] = {
        {1, 1, 1, CInvalidOperation::IDD, "No support in this Input Mode."}, // family 4, digital PC input
        {1, 7, 1, CInvalidOperation::IDD, "No support in this Input Mode."}, // family 4, AV input
        {1, 3, 1, CScreenOperation::IDD, ""},                                // family 4, analogue PC input
        {2, 1, 1, CScreenOperation::IDD, ""},                                // family 5, any input
        {2, 7, 1, CScreenOperation::IDD, ""},
        {2, 1, 2, CPCPictureOperation::IDD, ""},
        {2, 3, 2, CPCPictureOperation::IDD, ""},
        {1, 7, 2, CAVPictureOperation::IDD, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("monitor " + std::to_string(c.monitor) + " input " + std::to_string(c.input) + " tab " +
                     std::to_string(c.tab));
        Select(c.monitor);
        ShowSelection(c.input, true);
        ClickTab(c.tab);
        EXPECT_EQ(tabs->GetCurSel(), c.tab);
        ASSERT_NE(tabs->CurrentPage(), nullptr);
        EXPECT_EQ(tabs->CurrentPage()->TemplateId(), c.pageTemplate);
        if (c.pageTemplate == CInvalidOperation::IDD) {
            EXPECT_EQ(MessageText(), c.message);
        }
        EXPECT_EQ(tabs->CurrentPage()->InputMode(), c.input);
        ClickTab(0);
    }
}

TEST_F(TabPages, AnotherInputKeepsTheChosenTabAndARequestedTabIsSelected) {
    Select(2);
    ShowSelection(1, true);
    ClickTab(3);
    ASSERT_EQ(tabs->CurrentPage(), &tabs->AudioPage());
    tabs->SetInputMode(7, true, 0);
    EXPECT_EQ(tabs->GetCurSel(), 3);
    EXPECT_EQ(tabs->CurrentPage(), &tabs->AudioPage());
    EXPECT_EQ(tabs->AudioPage().InputMode(), 7);
    // The operation page asks for a tab after reading the input: it is selected and shown.
    tabs->SetInputMode(1, true, 2);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(tabs->CurrentPage(), &tabs->PcPicturePage());
    // A requested tab beyond the last falls back to the first.
    tabs->SetInputMode(7, true, 12);
    EXPECT_EQ(tabs->CurrentPage(), &tabs->ControlPage());
}

TEST_F(TabPages, TheControlIsEnabledOnlyWhenPoweredInSingleMode) {
    EXPECT_FALSE(tabs->isEnabled()) << "disabled after Init";
    EXPECT_EQ(TabLabels(), kMessageTab);
    Select(2);
    ShowSelection(1, true);
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_EQ(TabLabels(), kAllTabs);
    ClickTab(4);
    tabs->SetInputMode(1, false, 0);
    EXPECT_FALSE(tabs->isEnabled());
    EXPECT_EQ(TabLabels(), kMessageTab);
    EXPECT_EQ(MessageText(), kPowerOn);
    EXPECT_FALSE(tabs->SetupPage().isVisible());
}

TEST_F(TabPages, SwitchingModesRebuildsTheTabsAndShowsTheFirst) {
    Select(2);
    ShowSelection(1, true);
    ClickTab(3);
    ASSERT_EQ(tabs->CurrentPage(), &tabs->AudioPage());
    EXPECT_FALSE(tabs->AudioPage().IsMultiMode());

    // The operation page switches the tree first; nothing is ticked yet.
    tree->SetCheckMode(true);
    tabs->SetMultiMode(true);
    EXPECT_EQ(TabLabels(), kMessageTab);
    EXPECT_EQ(MessageText(), "Please select monitor.");
    for (CBaseOperation* page : std::initializer_list<CBaseOperation*>{&tabs->ControlPage(), &tabs->AudioPage(),
                                                                       &tabs->SetupPage(), &tabs->BoardPage()})
        EXPECT_TRUE(page->IsMultiMode()) << page->TemplateId();

    Select(2);
    ShowSelection(1, false);
    EXPECT_TRUE(tabs->isEnabled()) << "power does not matter in multi mode";
    EXPECT_EQ(TabLabels(), kAllTabs);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->CurrentPage(), &tabs->ControlPage());
    EXPECT_FALSE(tabs->AudioPage().isVisible());

    tree->SetCheckMode(false);
    tabs->SetMultiMode(false);
    Select(2);
    ShowSelection(1, true);
    EXPECT_EQ(TabLabels(), kAllTabs);
    EXPECT_EQ(tabs->CurrentPage(), &tabs->ControlPage());
    EXPECT_FALSE(tabs->ControlPage().IsMultiMode());
}

TEST_F(TabPages, CollectsTheRecordsOfAllPagesInOrder) {
    Select(2);
    ShowSelection(1, true);
    settings.audio = {3, -4, 10, 0};

    COptionOperation& option = tabs->OptionPage();
    const int optionSendCount = option.BuildSendRecords(true, nullptr);
    std::vector<ST_MONITOR_COMMAND> optionRecords(static_cast<size_t>(optionSendCount));
    ASSERT_EQ(option.BuildSendRecords(true, optionRecords.data()), optionSendCount);
    ASSERT_GT(optionSendCount, 0);
    CSetupOperation& setup = tabs->SetupPage();
    const int setupSendCount = setup.BuildSendRecords(true, nullptr);
    std::vector<ST_MONITOR_COMMAND> setupRecords(static_cast<size_t>(setupSendCount));
    ASSERT_EQ(setup.BuildSendRecords(true, setupRecords.data()), setupSendCount);
    ASSERT_GT(setupSendCount, 0);

    const int sendCount = tabs->BuildAllSendRecords(nullptr, false);
    ASSERT_EQ(sendCount, 3 + setupSendCount + optionSendCount)
        << "the pages that give records so far: AUDIO, SETUP, OPTION";
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(sendCount));
    ASSERT_EQ(sendCount, tabs->BuildAllSendRecords(records.data(), false));
    EXPECT_EQ(RecordCommandText(records[0]), "AUTR0003");
    EXPECT_EQ(RecordCommandText(records[1]), "AUBS-004");
    EXPECT_EQ(RecordCommandText(records[2]), "AUBL0010");
    for (int i = 0; i < setupSendCount; ++i)
        EXPECT_EQ(RecordCommandText(records[static_cast<size_t>(3 + i)]),
                  RecordCommandText(setupRecords[static_cast<size_t>(i)]));
    for (int i = 0; i < optionSendCount; ++i)
        EXPECT_EQ(RecordCommandText(records[static_cast<size_t>(3 + setupSendCount + i)]),
                  RecordCommandText(optionRecords[static_cast<size_t>(i)]));
    for (int i = 0; i < sendCount; ++i)
        EXPECT_EQ(records[static_cast<size_t>(i)].type, CMD_SET);
    EXPECT_EQ(tabs->BuildAllSendRecords(nullptr, true), 0) << "the board page alone";

    const int setupReceiveCount = setup.BuildReceiveRecords(nullptr);
    const int optionReceiveCount = option.BuildReceiveRecords(nullptr);
    const int receiveCount = tabs->BuildAllReceiveRecords(nullptr, false);
    ASSERT_EQ(receiveCount, 1 + setupReceiveCount + optionReceiveCount);
    records.resize(static_cast<size_t>(std::max(sendCount, receiveCount)));
    ASSERT_EQ(tabs->BuildAllReceiveRecords(records.data(), false), receiveCount);
    EXPECT_EQ(records[0].type, CMD_CALLBACK);
    EXPECT_EQ(records[0].callback, &ReceiveAudioCallback);
    EXPECT_EQ(records[0].value, &settings);
    EXPECT_EQ(RecordCommandText(records[1]), "STDR????") << "then the SETUP page's";
    EXPECT_EQ(RecordCommandText(records[static_cast<size_t>(1 + setupReceiveCount)]), "AOUT????")
        << "then the OPTION page's";
    EXPECT_EQ(tabs->BuildPendingReceiveRecords(nullptr, false), receiveCount);
    settings.audio.received = 1;
    EXPECT_EQ(tabs->BuildPendingReceiveRecords(nullptr, false), setupReceiveCount + optionReceiveCount)
        << "AUDIO has been read";
    settings.setup.received = 1;
    EXPECT_EQ(tabs->BuildPendingReceiveRecords(nullptr, false), optionReceiveCount) << "SETUP has been read";
    settings.option.received = 1;
    EXPECT_EQ(tabs->BuildPendingReceiveRecords(nullptr, false), 0) << "OPTION has been read";
    EXPECT_EQ(tabs->BuildAllReceiveRecords(nullptr, false), receiveCount);

    // Without an input the CONTROL, PICTURE and AUDIO pages take no part in sending all.
    tabs->SetInputMode(0, true, 0);
    EXPECT_EQ(tabs->BuildAllSendRecords(nullptr, false),
              setup.BuildSendRecords(true, nullptr) + option.BuildSendRecords(true, nullptr));
    EXPECT_TRUE(Received(1).empty());
}

TEST_F(TabPages, MuteGoesToTheControlAndBoardRecords) {
    settings.control.MUTE = 1;
    boardSettings.MUTE = 1;
    tabs->SetMute(false);
    EXPECT_EQ(settings.control.MUTE, 0);
    EXPECT_EQ(boardSettings.MUTE, 2) << "the board record's off";
    tabs->SetMute(true);
    EXPECT_EQ(settings.control.MUTE, 1);
    EXPECT_EQ(boardSettings.MUTE, 1);
}

} // namespace
