// The operation tab control in a host standing in for the operation page, offscreen, over a real monitor tree:
// which tabs stand for a selection, input, power state and authority mask, which page a tab shows, the mode and
// power switches, and the records collected for sending and receiving all values.
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CSetupOperation.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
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
    // The CONTROL page, shown in single mode, reads its values, and so does the board page; no other page is read
    // before it is shown.
    const bool controlRead = tabs->CurrentPage() == &tabs->ControlPage() && !tabs->ControlPage().IsMultiMode();
    EXPECT_EQ(settings.control.received, controlRead ? 1 : 0);
    const bool boardReads = c.pageTemplate == CQXBRcOperation::IDD && !c.multi;
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
        if (boardReads && i == 0) {
            EXPECT_EQ(Received(i),
                      (std::vector<std::string>{"WIDE????", "AVMD????", "VOLM????", "MUTE????", "ACSU????"}));
        } else if (!controlRead) {
            EXPECT_TRUE(Received(i).empty()) << i;
        }
    }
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

// The commands of a page's send-all or receive records, in order.
Strings PageCommands(CBaseOperation& page, bool send) {
    const int count = send ? page.BuildSendRecords(true, nullptr) : page.BuildReceiveRecords(nullptr);
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(send ? page.BuildSendRecords(true, records.data()) : page.BuildReceiveRecords(records.data()), count);
    }
    Strings commands;
    for (const ST_MONITOR_COMMAND& record : records)
        commands.push_back(RecordCommandText(record));
    return commands;
}

// The tab control's collected commands.
Strings CollectedCommands(COperationTabCtrl* tabs, int (COperationTabCtrl::*build)(ST_MONITOR_COMMAND*, bool)) {
    const int count = (tabs->*build)(nullptr, false);
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
    EXPECT_EQ((tabs->*build)(records.data(), false), count);
    Strings commands;
    for (const ST_MONITOR_COMMAND& record : records)
        commands.push_back(RecordCommandText(record));
    return commands;
}

Strings Joined(std::initializer_list<Strings> parts) {
    Strings joined;
    for (const Strings& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST_F(TabPages, CollectsTheRecordsOfAllPagesInOrder) {
    Select(2);
    ShowSelection(1, true);
    hub.clearLog();
    settings.audio = {3, -4, 10, 0};

    const auto send = [&](CBaseOperation& page) { return PageCommands(page, true); };
    // The picture page of input 1's kind takes part.
    CBaseOperation& picture = GetPcInputName(1) ? static_cast<CBaseOperation&>(tabs->PcPicturePage())
                                                : static_cast<CBaseOperation&>(tabs->AvPicturePage());
    const auto receive = [&](CBaseOperation& page) { return PageCommands(page, false); };
    const Strings audioSend = send(tabs->AudioPage());
    EXPECT_EQ(audioSend, (Strings{"AUTR0003", "AUBS-004", "AUBL0010"}));
    EXPECT_FALSE(send(tabs->ControlPage()).empty());
    EXPECT_FALSE(send(tabs->SetupPage()).empty());
    EXPECT_FALSE(send(tabs->OptionPage()).empty());
    EXPECT_FALSE(send(tabs->FunctionPage()).empty());
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildAllSendRecords),
              Joined({send(picture), send(tabs->ControlPage()), audioSend, send(tabs->SetupPage()),
                      send(tabs->OptionPage()), send(tabs->FunctionPage())}));
    EXPECT_EQ(tabs->BuildAllSendRecords(nullptr, true), 5) << "the board page alone: WIDE, AVMD, VOLM, MUTE, ACSU";

    // The RC SIMULATION page is read only where the installation shows its tab.
    const Strings allReceive =
        Joined({receive(tabs->ControlPage()), receive(picture), receive(tabs->AudioPage()), receive(tabs->SetupPage()),
                receive(tabs->OptionPage()), receive(tabs->FunctionPage())});
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildAllReceiveRecords), allReceive);
    theAppSettings.RCSimulation = 1;
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildAllReceiveRecords),
              Joined({allReceive, receive(tabs->RcSimulationPage())}));
    theAppSettings.RCSimulation = 0;
    std::vector<ST_MONITOR_COMMAND> records(allReceive.size());
    tabs->BuildAllReceiveRecords(records.data(), false);
    EXPECT_EQ(records[0].callback, &ReceiveRcCallback) << "the CONTROL page's first";
    EXPECT_EQ(records[0].value, &settings);

    // Pending: only the pages not read yet.
    settings.control.received = 1;
    settings.audio.received = 1;
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildPendingReceiveRecords),
              Joined({receive(picture), receive(tabs->SetupPage()), receive(tabs->OptionPage()),
                      receive(tabs->FunctionPage())}));
    settings.setup.received = 1;
    settings.option.received = 1;
    settings.function.received = 1;
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildPendingReceiveRecords), Joined({receive(picture)}));

    // Without an input the CONTROL, PICTURE and AUDIO pages take no part in sending all.
    tabs->SetInputMode(0, true, 0);
    EXPECT_EQ(CollectedCommands(tabs, &COperationTabCtrl::BuildAllSendRecords),
              Joined({send(tabs->SetupPage()), send(tabs->OptionPage()), send(tabs->FunctionPage())}));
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
