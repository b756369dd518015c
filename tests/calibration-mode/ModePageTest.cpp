// The calibration page's "Calibration Mode" and "Display Pattern" switches, offscreen, over a monitor tree and
// data folder of the test's own, against simulated LAN monitors: what each monitor is sent, what its preset file
// holds, and what is left when a monitor refuses or its link drops part-way.
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/calibration-page/FakeCalibrator.h"
#include "tests/calibration-prepare/PreparationTestSupport.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HeldWaitClock.h"
#include "tests/support/MonitorSnapshot.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <functional>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using Dlg = CCalibrationDlg;
using Lines = std::vector<std::string>;
using Settings = std::map<std::string, int>;

constexpr char kModel6[] = "QVR-7706";  // family 7 model 6: enlarge, operation mode, internal pattern input
constexpr char kModel16[] = "QVR-3917"; // family 7 model 16: colour pattern, no enlarge
constexpr char kModel5[] = "QVR-5501";  // family 5: factory mode around the pattern

// The codes that Read fetches. Calibration mode leaves eight of them at 0, keeps INPS as it was
// and sets BOMD to 1, so a comparison of the whole map catches a missed change as well as one too
// many.
const char* const kWatched[] = {"INPS", "PMNG", "ATBF", "AADJ", "AINC", "OFLD", "PWOD", "DPOT", "PMAV", "BOMD"};

struct ModeMonitor {
    const char* model;
    int modelCode = 1;
};

class ModePageTest : public OperationPageTest {
protected:
    // The base class comes first because it provides programFolder_. display.ini has to stand
    // there before a page is opened, and its MODELNAME entries must match the kModel constants, or
    // a test's monitor would have no row in the table.
    void SetUp() override {
        OperationPageTest::SetUp();
        std::ofstream(programFolder_ + "/display.ini", std::ios::binary)
            << "[ModelSection]\r\nMODELNUM=3\r\n[Model1]\r\nMODELNAME=QVR-7706\r\nCALIBTYPE=2\r\n"
               "[Model2]\r\nMODELNAME=QVR-3917\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=6\r\n"
               "[Model3]\r\nMODELNAME=QVR-5501\r\nCALIBTYPE=0\r\n";
        kinds.Install();
    }
    void TearDown() override {
        calibration = nullptr;
        OperationPageTest::TearDown();
    }

    // LAN monitors [001], [002], ... with serial numbers SN001, SN002, ...
    void AddModeMonitors(const std::vector<ModeMonitor>& specs) {
        std::vector<TOLVEX_PANEL_DATA> records;
        // specs[0] becomes number 1 with the name "[001] Monitor" and the serial SN001. The two
        // zeros are fixed text, so the names keep three digits for up to nine monitors. endpoints
        // and monitors grow in the same order, which Sim and endpoints[0] rely on.
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const std::string address = "127.0.23." + std::to_string(number);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            endpoints.push_back(&endpoint);
            monitors.push_back({number, &hub.addMonitor(endpoint, sim::Profile{})});
            TOLVEX_PANEL_DATA record =
                Monitor(number, ("[00" + std::to_string(number) + "] Monitor").c_str(), 0, specs[i].model);
            std::snprintf(record.serialNo, sizeof record.serialNo, "SN00%d", number);
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            record.modelCode = specs[i].modelCode;
            records.push_back(record);
        }
        WritePanels(records);
    }
    // An ASSERT in a helper leaves only the helper on a failure, not the test that called it. The
    // log is cleared last, so lines sent while the page opened or changed to multi mode do not
    // count in a test.
    void OpenCalibrationPage(bool multi) {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        calibration = new CCalibrationDlg;
        ASSERT_TRUE(calibration->Create(host.get()));
        calibration->show();
        host->show();
        if (multi)
            Click(Dlg::kMultiModeId);
        hub.clearLog();
    }
    // The monitors of specs on the page, every one of them chosen.
    void OpenWith(const std::vector<ModeMonitor>& specs, bool multi) {
        // The order matters: the tree records are written before the page is created, and Choose
        // needs the items in its tree. The second clearLog drops what choosing the monitors sent.
        AddModeMonitors(specs);
        OpenCalibrationPage(multi);
        for (int number = 1; number <= static_cast<int>(specs.size()); ++number)
            Choose(number);
        hub.clearLog();
    }
    // Multi mode: the check box ticked; single mode: the caret moved, as the operator does.
    void Choose(int number) {
        CPanelTreeCtrl& tree = calibration->Tree();
        HTREEITEM item = tree.FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        if (tree.IsCheckMode()) {
            tree.SetCheck(item, true);
            calibration->OnItemClick(item, true);
        } else {
            tree.SelectItemByData(tree.GetItemData(item));
        }
    }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(calibration, id), Qt::LeftButton); }
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so
    // the signal is emitted here. The tests choose index 6 and then expect VLMP0005 on the wire.
    void ChooseBrightness(int index) {
        QComboBox& list = calibration->BrightnessList();
        list.setCurrentIndex(index);
        emit list.activated(index);
    }

    // number starts at 1 as in the tree, while the vector starts at 0: Sim(1) is monitors[0].
    // There is no range check, so number must be one that AddModeMonitors gave.
    sim::Monitor& Sim(int number) { return *monitors[static_cast<std::size_t>(number - 1)].sim; }
    PANEL_DATA& Item(int number) {
        return *calibration->Tree().GetItemData(calibration->Tree().FindItemByNumber(number, false));
    }
    std::string PresetPath(int number) { return CalibrationPresetPath(Item(number)); }
    bool HasPreset(int number) { return std::filesystem::exists(PresetPath(number)); }
    // Binary mode keeps the carriage returns that the expected texts spell out. A file that is not
    // there reads as an empty string, so tests ask HasPreset when its existence matters.
    std::string ReadPreset(int number) {
        std::ifstream in(PresetPath(number), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The stream is a temporary that closes at the end of its statement, so the text is written
    // before the file turns read-only. Read-only is also how the program leaves its preset files,
    // as the tests check.
    void WritePreset(int number, const std::string& text) {
        const std::string path = PresetPath(number);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        platform::SetReadOnly(path, true);
    }
    bool InCalibrationMode(int number) {
        PanelDataArray one{&Item(number)};
        PanelDataArray on;
        ListMonitorsByCalibrationState(&one, &on, nullptr, nullptr);
        return !on.empty();
    }

    // The lines monitor number received since the last call, in the plain command form.
    Lines TakeLines(int number) {
        // Reading also empties this monitor's log, so a second call returns only newer lines; a
        // test with several steps can check each step by itself. The logs of the other monitors
        // stay.
        Lines lines;
        for (const std::string& line : hub.received(Sim(number)))
            lines.push_back(preptest::PlainCommand(line));
        hub.clearLog(Sim(number));
        return lines;
    }
    Settings Read(int number) {
        Settings settings;
        for (const char* code : kWatched)
            settings[code] = Sim(number).get(code);
        return settings;
    }
    void Apply(int number, const Settings& settings) {
        for (const auto& [code, value] : settings)
            Sim(number).set(code, value);
    }
    // The monitor replies text to "SCnn????" (the simulated monitor keeps no schedule of its own).
    void ReplySchedule(int number, int entry, const std::string& text) {
        // entry is one digit, so entry 3 gives SC03. Only queries are answered from the rule; a
        // set such as SC030abc still reaches the simulated monitor and can be read with text().
        // The count -1 keeps the rule until the faults are cleared.
        sim::FaultRule rule;
        rule.code = "SC0" + std::to_string(entry);
        rule.dir = "query";
        rule.fault = "value";
        rule.text = text;
        rule.monitor = Sim(number).name();
        rule.count = -1;
        hub.addFault(rule);
    }
    // Only sets are hit, so the monitor can still be queried. With count 1 the first set fails and
    // a retry succeeds; with -1 each set of that code fails until clearFaults.
    void Fault(int number, const std::string& code, const std::string& fault, int count) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = "set";
        rule.fault = fault;
        rule.monitor = Sim(number).name();
        rule.count = count;
        hub.addFault(rule);
    }
    // The ids gather over the whole test and this helper does not clear them: after a second
    // message the list holds both, which is how a test shows that a later step asked nothing new.
    std::vector<int> MessageIds() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls())
            ids.push_back(call.message.textId);
        return ids;
    }
    std::string LastMessageText() { return prompts_.Calls().back().message.text; }

    // The fixed time is what the preset files show as Date=2009/03/05 14:07:30. clock is declared
    // before useClock: members are destroyed in reverse order, so the scoped use ends while the
    // clock still exists.
    platform::FakeClock clock{platform::LocalTime{2009, 3, 5, 14, 7, 30, 0, 4}};
    platform::ScopedClock useClock{clock};
    calpagetest::KindsReset resetKinds;
    calpagetest::FakeKinds kinds;
    CCalibrationDlg* calibration = nullptr;
    std::vector<sim::Endpoint*> endpoints;
};

// Monitor 1 (model 6) and monitor 2 (model 16), each with settings of its own.
const Settings kFirstSettings{{"INPS", 9}, {"PMNG", 1},  {"ATBF", 3}, {"AADJ", 1}, {"AINC", 2},
                              {"OFLD", 1}, {"PWOD", 15}, {"DPOT", 4}, {"PMAV", 1}, {"BOMD", 0}};
// Six values differ from those of monitor 1, so a mix-up of the two monitors shows. DPOT and PMAV
// are 0 here: OFF then has nothing to send for them, unlike for monitor 1.
const Settings kSecondSettings{{"INPS", 10}, {"PMNG", 1},  {"ATBF", 5}, {"AADJ", 1}, {"AINC", 7},
                               {"OFLD", 1},  {"PWOD", 30}, {"DPOT", 0}, {"PMAV", 0}, {"BOMD", 0}};

class CalibrationModeTest : public ModePageTest {
protected:
    // The schedules cover the cases: 1abc is on, 0x1 is off, 1a+b is no valid entry, and entries
    // without a rule are stored as 0. Apply has to follow OpenWith, which creates the simulated
    // monitors.
    void SetUpTwoMonitors() {
        OpenWith({{kModel6}, {kModel16}}, true);
        Apply(1, kFirstSettings);
        Apply(2, kSecondSettings);
        Sim(1).set("ENLG", 0);
        Sim(1).set("MWIN", 0);
        ReplySchedule(1, 3, "1abc");
        ReplySchedule(1, 5, "0x1");
        ReplySchedule(1, 7, "1a+b"); // no schedule entry: would be sent as a set to every monitor
        ReplySchedule(2, 1, "1zz");
    }
};

TEST_F(CalibrationModeTest, OnStoresEachMonitorsOwnSettingsAndOffGivesThemBack) {
    SetUpTwoMonitors();

    Click(Dlg::kCalibrationModeOnId);
    EXPECT_THAT(MessageIds(), IsEmpty());
    // The broken reply 1a+b for entry 7 leaves no SC07 line at all, while the entry that is off is
    // stored as read, SC05=0x1. The order of the keys is part of the check, since the whole text
    // is compared.
    EXPECT_EQ(ReadPreset(1), "[CalibrationSection]\r\nModelName=QVR-7706\r\nSerial=SN001\r\nType=5\r\n"
                             "Date=2009/03/05 14:07:30\r\n"
                             "[MonitorPresetSection]\r\nPOWR=2\r\nINPS=9\r\nPMNG=1\r\nBOMD=0\r\nATBF=3\r\nAADJ=1\r\n"
                             "AINC=2\r\n"
                             "SC01=0\r\nSC02=0\r\nSC03=1abc\r\nSC04=0\r\nSC05=0x1\r\nSC06=0\r\nSC08=0\r\n"
                             "OFLD=1\r\nPWOD=15\r\nDPOT=4\r\nPMAV=1\r\n");
    EXPECT_EQ(ReadPreset(2), "[CalibrationSection]\r\nModelName=QVR-3917\r\nSerial=SN002\r\nType=5\r\n"
                             "Date=2009/03/05 14:07:30\r\n"
                             "[MonitorPresetSection]\r\nPOWR=1\r\nINPS=10\r\nPMNG=1\r\nBOMD=0\r\nATBF=5\r\nAADJ=1\r\n"
                             "AINC=7\r\n"
                             "SC01=1zz\r\nSC02=0\r\nSC03=0\r\nSC04=0\r\nSC05=0\r\nSC06=0\r\nSC07=0\r\nSC08=0\r\n"
                             "OFLD=1\r\nPWOD=30\r\nDPOT=0\r\nPMAV=0\r\n");
    EXPECT_TRUE(platform::IsReadOnly(PresetPath(1)));
    EXPECT_EQ(Read(1), (Settings{{"INPS", 9},
                                 {"PMNG", 0},
                                 {"ATBF", 0},
                                 {"AADJ", 0},
                                 {"AINC", 0},
                                 {"OFLD", 0},
                                 {"PWOD", 0},
                                 {"DPOT", 0},
                                 {"PMAV", 0},
                                 {"BOMD", 1}}));
    EXPECT_EQ(Read(2), (Settings{{"INPS", 10},
                                 {"PMNG", 0},
                                 {"ATBF", 0},
                                 {"AADJ", 0},
                                 {"AINC", 0},
                                 {"OFLD", 0},
                                 {"PWOD", 0},
                                 {"DPOT", 0},
                                 {"PMAV", 0},
                                 {"BOMD", 1}}));
    // Only the first character of a schedule is changed to switch it off: 1abc becomes 0abc. The
    // rest stays in the monitor.
    EXPECT_EQ(Sim(1).text("SC03"), "0abc");
    EXPECT_EQ(Sim(1).text("SC05"), "") << "an entry that is off is left alone";
    EXPECT_EQ(Sim(2).text("SC01"), "0zz");

    // Every value is read before the first setting changes, so the file can give back all of them.
    const Lines sent = TakeLines(1);
    // lastQuery is a reverse iterator, so its base() points just past the last query. With three
    // queries and then changes, base() and firstChange both stand at index 3 and the check holds;
    // a query after a change would push base() beyond firstChange. The search for a change starts
    // at the second line.
    const auto lastQuery = std::find_if(sent.rbegin(), sent.rend(), [](const std::string& line) {
        return line.size() >= 4 && line.compare(line.size() - 4, 4, "????") == 0;
    });
    const auto firstChange = std::find_if(sent.begin() + 1, sent.end(), [](const std::string& line) {
        return line.compare(line.size() - 4, 4, "????") != 0;
    });
    ASSERT_NE(lastQuery, sent.rend());
    EXPECT_LE(lastQuery.base(), firstChange) << "a query after a change";
    EXPECT_THAT(sent, Not(Contains(testing::StartsWith("SC070")))) << "a broken schedule reply is not sent back";
    EXPECT_THAT(TakeLines(2), Not(Contains("DPOT0000"))) << "DPOT read 0 is left alone";

    Click(Dlg::kCalibrationModeOffId);
    EXPECT_FALSE(HasPreset(1));
    EXPECT_FALSE(HasPreset(2));
    EXPECT_EQ(Read(1), kFirstSettings);
    EXPECT_EQ(Read(2), kSecondSettings);
    EXPECT_EQ(Sim(1).text("SC03"), "1abc");
    EXPECT_EQ(Sim(2).text("SC01"), "1zz");
    // The lists are complete and in order. There is no INPS line because ON left the input alone
    // and no SC05 because that entry was already off; the values go back in the order of the
    // preset file.
    EXPECT_THAT(TakeLines(1), ElementsAre("PMNG0001", "BOMD0000", "ATBF0003", "AADJ0001", "AINC0002", "SC031abc",
                                          "OFLD0001", "PWOD0015", "DPOT0004", "PMAV0001"));
    EXPECT_THAT(TakeLines(2), ElementsAre("PMNG0001", "BOMD0000", "ATBF0005", "AADJ0001", "AINC0007", "SC011zz",
                                          "OFLD0001", "PWOD0030"));
}

TEST_F(CalibrationModeTest, ALinkThatDropsWhileSettingsAreSwitchedOffLeavesAFileThatOffRestoresFrom) {
    SetUpTwoMonitors();
    // Each set of ATBF loses the link. PMNG goes out before it, so the monitor is caught half
    // switched, with its own values found only in the file.
    Fault(1, "ATBF", "dropBefore", -1);
    boxes.Answer(dispatchtest::Choice::Abort);

    // Called directly, because a click does not show the return value. Monitor 1 already has its
    // file, since that is written before the first setting changes; monitor 2 is not reached.
    EXPECT_FALSE(calibration->SetCalibrationModeOn({&Item(1), &Item(2)}));
    EXPECT_TRUE(HasPreset(1));
    EXPECT_EQ(Sim(1).get("PMNG"), 0) << "switched off before the link dropped";
    EXPECT_FALSE(HasPreset(2));
    EXPECT_THAT(TakeLines(2), IsEmpty()) << "the operation ends at the failing monitor";

    hub.clearFaults();
    TakeLines(1);
    Click(Dlg::kCalibrationModeOffId);
    EXPECT_FALSE(HasPreset(1));
    EXPECT_EQ(Read(1), kFirstSettings);
}

TEST_F(CalibrationModeTest, AFailedRestoreKeepsTheModeOnUntilARetrySucceeds) {
    SetUpTwoMonitors();
    Click(Dlg::kCalibrationModeOnId);
    const std::string stored = ReadPreset(1);
    // AADJ is refused once, in the middle of the restore, after other values have already gone
    // back. The file must stay complete and read-only, because the retry sends from it again.
    Fault(1, "AADJ", "locked", 1);
    boxes.Answer(dispatchtest::Choice::Abort);

    EXPECT_FALSE(calibration->SetCalibrationModeOff({&Item(1), &Item(2)}));
    EXPECT_TRUE(InCalibrationMode(1));
    EXPECT_EQ(ReadPreset(1), stored);
    EXPECT_TRUE(platform::IsReadOnly(PresetPath(1)));
    EXPECT_FALSE(InCalibrationMode(2)) << "the next monitor is still restored";

    Click(Dlg::kCalibrationModeOffId);
    EXPECT_FALSE(InCalibrationMode(1));
    EXPECT_EQ(Sim(1).get("AADJ"), 1);
    EXPECT_EQ(Sim(1).get("PMAV"), 1);
}

TEST_F(CalibrationModeTest, APresetFileThatCannotBeWrittenStopsBeforeAnythingIsSwitchedOff) {
    OpenWith({{kModel16}, {kModel16}}, true);
    Apply(1, kSecondSettings);
    // A folder in the file's place: the file cannot be written.
    std::filesystem::create_directories(PresetPath(1));
    prompts_.AnswerMessage(ui::IDOK);

    // The file is written before anything is sent to change the monitor, so this failure leaves
    // all settings of monitor 1 as they were, and monitor 2 is not begun.
    EXPECT_FALSE(calibration->SetCalibrationModeOn({&Item(1), &Item(2)}));
    EXPECT_THAT(MessageIds(), ElementsAre(61770));
    EXPECT_EQ(LastMessageText(),
              "The preset file of Monitor[001] could not be saved, so calibration mode was not set.");
    EXPECT_EQ(Read(1), kSecondSettings);
    EXPECT_FALSE(HasPreset(2));
}

TEST_F(CalibrationModeTest, AStoredScheduleThatIsNoEntryIsNotSentBack) {
    OpenWith({{kModel16}}, false);
    // SC02 has a plus sign, SC04 has quotes and SC06 is eleven characters long, one more than an
    // entry may have. Only SC08=1ok passes the rule for entries and is sent, as SC081ok.
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\nSC02=1ab+\r\n"
                   "SC04=1\"x\"\r\nSC06=1abcdefghij\r\nSC08=1ok\r\n");
    hub.clearLog();

    Click(Dlg::kCalibrationModeOffId);
    EXPECT_THAT(TakeLines(1), ElementsAre("PMNG0001", "SC081ok"));
    EXPECT_FALSE(HasPreset(1));
}

// A damaged preset file: a value no setting can carry counts as not saved; the rest goes back and the mode ends.
TEST_F(CalibrationModeTest, StoredValuesThatNoSettingCarriesAreNotSentBack) {
    struct Case {
        const char* name;
        const char* stored;
        std::vector<std::string> sent;
    };
    // A value goes out with four digits, so 9999 is the largest that fits: 10000 is the first too
    // large, and a negative value has no form. A pattern input that cannot be carried leaves out
    // the INPS line, but PATC999999 still takes the pattern off.
    const std::vector<Case> cases = {
        {"too large", "[MonitorPresetSection]\r\nPMNG=123456\r\nATBF=3\r\n", {"ATBF0003"}},
        {"negative", "[MonitorPresetSection]\r\nDPOT=-4\r\nPWOD=2\r\n", {"PWOD0002"}},
        {"five places", "[MonitorPresetSection]\r\nAADJ=10000\r\nPMAV=1\r\n", {"PMAV0001"}},
        {"nothing left", "[MonitorPresetSection]\r\nAINC=99999\r\n", {}},
        {"pattern input",
         "[MonitorPresetSection]\r\nPMNG=1\r\n[PatternDisp]\r\nOn=1\r\nINPS=123456\r\n",
         {"PATC999999", "PMNG0001"}},
        {"negative pattern input",
         "[MonitorPresetSection]\r\nPMNG=1\r\n[PatternDisp]\r\nOn=1\r\nINPS=-9\r\n",
         {"PATC999999", "PMNG0001"}},
    };
    OpenWith({{kModel16}}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePreset(1, std::string("[CalibrationSection]\r\nType=5\r\n") + c.stored);
        hub.clearLog();
        Click(Dlg::kCalibrationModeOffId);
        EXPECT_EQ(TakeLines(1), c.sent);
        EXPECT_FALSE(HasPreset(1));
    }
}

TEST(ScheduleReply, OnlyWholeEntriesAreTaken) {
    for (const char* entry : {"0", "1", "1abc", "0x1", "1234567890", "1,2:3-a/b."})
        EXPECT_TRUE(IsValidScheduleReply(entry)) << entry;
    for (const char* entry : {"", "2abc", "12345678901", "1ab+", "1????", "1a b", "1\"a\"", "1a;b", "1a\rb", "OK"})
        EXPECT_FALSE(IsValidScheduleReply(entry)) << entry;
}

struct AlreadyOnCase {
    const char* name;
    std::vector<int> onBefore;
    int box;
    const char* text;
    std::vector<int> switched;
};

class AlreadyOnTest : public ModePageTest, public ::testing::WithParamInterface<AlreadyOnCase> {};

TEST_P(AlreadyOnTest, MonitorsAlreadyInCalibrationModeAreNamedAndLeftAlone) {
    const AlreadyOnCase& c = GetParam();
    OpenWith({{kModel16}, {kModel16}}, true);
    const std::string stored = "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\n";
    for (const int number : c.onBefore)
        WritePreset(number, stored);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kCalibrationModeOnId);
    EXPECT_THAT(MessageIds(), ElementsAre(c.box));
    EXPECT_EQ(LastMessageText(), c.text);
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONINFORMATION);
    for (const int number : {1, 2}) {
        const bool switched = std::find(c.switched.begin(), c.switched.end(), number) != c.switched.end();
        EXPECT_EQ(TakeLines(number).empty(), !switched) << number;
        EXPECT_TRUE(HasPreset(number)) << number;
        if (!switched) {
            EXPECT_EQ(ReadPreset(number), stored) << number;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, AlreadyOnTest,
    ::testing::Values(
        AlreadyOnCase{"AllOn", {1, 2}, 7702, "Calibration mode for Monitor[001][002] has been already ON.", {}},
        AlreadyOnCase{"SomeOn",
                      {1},
                      7701,
                      "Calibration mode for Monitor[001] has been already ON.\n"
                      "Calibration mode for Monitor[002] will be ON.",
                      {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines of a list that change something (every line but the queries).
Lines Changes(const Lines& lines) {
    Lines changes;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(changes), [](const std::string& line) {
        return line.size() < 4 || line.compare(line.size() - 4, 4, "????") != 0;
    });
    return changes;
}

// changes is looked at only when switched is false, so the Yes case leaves it empty although the
// monitor does receive settings.
struct OperationModeCase {
    const char* name;
    int answer;
    int power; // 0: monitor 1 is in standby
    bool switched;
    Lines changes; // what monitor 1 is sent beside queries when it is not switched
};

class OperationModeTest : public ModePageTest, public ::testing::WithParamInterface<OperationModeCase> {};

TEST_P(OperationModeTest, AMonitorInTheFirstOperationModeIsSwitchedOnlyWhenTheOperatorAgrees) {
    const OperationModeCase& c = GetParam();
    OpenWith({{kModel6, 2}, {kModel16}}, true);
    Apply(1, kFirstSettings);
    Sim(1).set("FNCM", 0);
    Sim(1).setPower(c.power != 0);
    const Settings before = Read(1);
    const int powerBefore = Sim(1).get("POWR");
    hub.clearLog();
    prompts_.AnswerMessage(c.answer);

    Click(Dlg::kCalibrationModeOnId);
    ASSERT_THAT(MessageIds(), ElementsAre(7708));
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONWARNING);
    EXPECT_NE(LastMessageText().find("on the monitor[001] to \"MODE2\""), std::string::npos);
    EXPECT_EQ(HasPreset(1), c.switched);
    EXPECT_EQ(Sim(1).get("FNCM"), c.switched ? 1 : 0);
    EXPECT_EQ(Sim(1).get("PMNG"), c.switched ? 0 : 1);
    if (!c.switched) {
        // No changes nothing on the monitor.
        EXPECT_THAT(Changes(TakeLines(1)), ElementsAreArray(c.changes));
        EXPECT_EQ(Read(1), before);
        EXPECT_EQ(Sim(1).get("POWR"), powerBefore);
    }
    EXPECT_TRUE(HasPreset(2)) << "the next monitor is still switched";
    EXPECT_EQ(Sim(2).get("PMNG"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OperationModeTest,
    ::testing::Values(OperationModeCase{"Yes", ui::IDYES, 1, true, {}},
                      OperationModeCase{"No", ui::IDNO, 1, false, {}},
                      // Switched on only to be read, and back to standby.
                      OperationModeCase{"NoInStandby", ui::IDNO, 0, false, {"POWR0001", "POWR0000"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every setting "Calibration Mode" ON sends is given back by OFF; only the operation mode the operator agreed to
// change stays (the question tells how to change it back).
TEST_F(ModePageTest, OffGivesBackEverySettingOnChanged) {
    // The models stand the other way round than in CalibrationModeTest: monitor 1 is model 16 in
    // standby, monitor 2 is model 6 in the first operation mode. Together they make ON change POWR
    // and FNCM as well.
    OpenWith({{kModel16}, {kModel6, 2}}, true);
    Apply(1, kSecondSettings);
    Sim(1).setPower(false);
    Apply(2, kFirstSettings);
    Sim(2).set("ENLG", 0);
    Sim(2).set("MWIN", 0);
    Sim(2).set("FNCM", 0);
    ReplySchedule(2, 4, "1xy");
    hub.clearLog();
    std::map<int, Settings> before;
    for (const int number : {1, 2}) {
        for (const char* code : {"POWR", "INPS", "PMNG", "BOMD", "ATBF", "AADJ", "AINC", "OFLD", "PWOD", "DPOT",
                                 "PMAV", "FNCM"})
            before[number][code] = Sim(number).get(code);
    }
    prompts_.AnswerMessage(ui::IDYES);

    Click(Dlg::kCalibrationModeOnId);
    std::map<int, Lines> sent;
    for (const int number : {1, 2}) {
        sent[number] = Changes(TakeLines(number));
        // Makes sure the lists hold something: the loop over sent below would pass without a
        // single comparison if ON had sent nothing.
        EXPECT_THAT(sent[number], Contains("BOMD0001")) << number;
        EXPECT_EQ(Sim(number).get("BOMD"), 1) << number;
    }
    EXPECT_THAT(sent[1], Contains("POWR0001"));

    Click(Dlg::kCalibrationModeOffId);
    EXPECT_FALSE(HasPreset(1));
    EXPECT_FALSE(HasPreset(2));
    for (const int number : {1, 2}) {
        // Each line sent by ON names a setting in its first four characters: PMNG0000 gives PMNG,
        // whose value now has to equal the one read before ON. The expectation thus follows what
        // was really sent, not a fixed list.
        for (const std::string& line : sent[number]) {
            const std::string code = line.substr(0, 4);
            if (code == "FNCM")
                continue;
            // Schedules are text, so they are compared with text(). Only SC04 of monitor 2 was on,
            // as 1xy; for any other schedule line the simulated monitor must hold nothing.
            if (code.compare(0, 2, "SC") == 0) {
                EXPECT_EQ(Sim(number).text(code), number == 2 && code == "SC04" ? "1xy" : "") << line;
                continue;
            }
            // operator[] would add a missing code with the value 0, and the comparison below could
            // then pass by chance. The count check stops that.
            ASSERT_EQ(before[number].count(code), 1u) << "a setting the test does not watch: " << line;
            EXPECT_EQ(Sim(number).get(code), before[number][code]) << number << " " << line;
        }
    }
    EXPECT_EQ(Sim(1).get("POWR"), 0) << "back in standby";
    EXPECT_EQ(Sim(2).get("FNCM"), 1) << "the operation mode the operator agreed to stays";
}

struct PatternCase {
    const char* name;
    const char* model;
    Lines on;
    Lines off;
    sim::Shown shown; // what the display shows while the pattern is on
};

class DisplayPatternTest : public ModePageTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(DisplayPatternTest, TheGreyPatternGoesOnAndOffAndIsRecordedInThePresetFile) {
    const PatternCase& c = GetParam();
    OpenWith({{c.model}}, false);
    // Type=5 alone is enough to count as calibration mode, so the pattern is allowed. No monitor
    // values are stored, which leaves the pattern keys as the only change to the file.
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n");
    ChooseBrightness(6);
    hub.clearLog();

    Click(Dlg::kDisplayPatternOnId);
    Lines on = c.on;
    on.push_back("VLMP0005"); // the chosen level goes out again
    EXPECT_THAT(TakeLines(1), ElementsAreArray(on));
    EXPECT_EQ(Sim(1).display().shown, c.shown);
    EXPECT_TRUE(IsPresetPatternOn(PresetPath(1)));
    // These models show the pattern on the current input, so no input to return to is stored and
    // the read gives kPresetNotRead.
    EXPECT_EQ(ReadPresetPatternInput(PresetPath(1)), kPresetNotRead);
    EXPECT_TRUE(platform::IsReadOnly(PresetPath(1)));

    Click(Dlg::kDisplayPatternOffId);
    EXPECT_THAT(TakeLines(1), ElementsAreArray(c.off));
    EXPECT_NE(Sim(1).display().shown, c.shown) << "the pattern is off again";
    EXPECT_EQ(ReadPreset(1), "[CalibrationSection]\r\nType=5\r\n[PatternDisp]\r\n");
    EXPECT_TRUE(platform::IsReadOnly(PresetPath(1)));
    EXPECT_THAT(MessageIds(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, DisplayPatternTest,
                         ::testing::Values(
                             // Family 5 has no colour patterns: its white-level pattern shows the white, inside
                             // the factory mode, and the white-balance end takes it off.
                             PatternCase{"Family5", kModel5, {"FACT0001", "PATW0015", "FACT0104"}, {"WBED0000"},
                                         sim::Shown::Patw},
                             PatternCase{"Family7Model16", kModel16, {"PATC999999", "PATC151515"}, {"PATC999999"},
                                         sim::Shown::Patc}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModePageTest, APatternAskedForAMonitorOutsideCalibrationModeIsRefusedForThatMonitorOnly) {
    OpenWith({{kModel16}, {kModel16}}, true);
    // Monitor 2 alone gets a preset file, so monitor 1 counts as outside calibration mode. No
    // brightness is chosen, so no VLMP line follows the pattern.
    WritePreset(2, "[CalibrationSection]\r\nType=5\r\n");
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kDisplayPatternOnId);
    EXPECT_THAT(MessageIds(), ElementsAre(7704));
    EXPECT_EQ(LastMessageText(), "Calibration mode for Monitor[001] is NOT ON. \nPlease set Calibration mode ON.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONWARNING);
    EXPECT_THAT(TakeLines(1), IsEmpty());
    EXPECT_FALSE(HasPreset(1));
    EXPECT_THAT(TakeLines(2), ElementsAre("PATC999999", "PATC151515"));
    EXPECT_TRUE(IsPresetPatternOn(PresetPath(2)));
}

TEST_F(ModePageTest, APatternThePresetFileCannotRecordIsSwitchedOffAgainAndTheSwitchGoesNoFurther) {
    OpenWith({{kModel16}, {kModel16}}, true);
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n");
    WritePreset(2, "[CalibrationSection]\r\nType=5\r\n");
    hub.clearLog();
    // Another program holds the first monitor's preset file: the pattern cannot be marked in it.
    const int held = ::open(PresetPath(1).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kDisplayPatternOnId);
    ::close(held);
    // The descriptor is closed before this ASSERT, so a failed check cannot leave the file locked,
    // and the file is free again when it is read below.
    ASSERT_THAT(MessageIds(), ElementsAre(62303));
    EXPECT_EQ(LastMessageText(), "The display pattern of Monitor[001] could not be recorded, so it was switched off again.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONERROR);
    // The first two lines put the pattern on, the third takes it off again because the mark could
    // not be written. A pattern left on without its mark would not be found in the file later.
    EXPECT_THAT(TakeLines(1), ElementsAre("PATC999999", "PATC151515", "PATC999999"));
    EXPECT_NE(Sim(1).display().shown, sim::Shown::Patc);
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(1)));
    EXPECT_THAT(TakeLines(2), IsEmpty()) << "the switch goes no further";
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(2)));
}

// A monitor whose run is live (here the test holds the run's record as a running program does) is left to its run
// by Calibration Mode OFF; once no run holds the record, OFF puts the monitor back from it and ends the mode.
TEST_F(ModePageTest, OffLeavesAMonitorInALiveRunAloneAndPutsItBackOnceTheRunIsGone) {
    OpenWith({{kModel16}}, false);
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\n");
    ST_PREPARE_STATE prepare;
    ST_BACKLIGHT_STATE backlight;
    // Held by pointer so that the test can destroy the record in the middle. A record destroyed
    // without End stays on disk and stands for a program that ended during its run.
    auto run = std::make_unique<CalibrationRunRecord>();
    ASSERT_TRUE(run->Begin(Item(1), true, nullptr, 0, &prepare, &backlight));
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kCalibrationModeOffId);
    ASSERT_THAT(MessageIds(), ElementsAre(kIdsLeftInRun));
    EXPECT_EQ(LastMessageText(), "Monitor[001] is in a calibration run of another program, so it was left as it is.");
    EXPECT_THAT(TakeLines(1), IsEmpty());
    EXPECT_TRUE(HasPreset(1));
    EXPECT_TRUE(CalibrationRunRecord::Exists(Item(1)));

    run.reset(); // the program ends without putting the monitor back
    prompts_.AnswerMessage(ui::IDOK);
    Click(Dlg::kCalibrationModeOffId);
    // The second message reports that the monitor was put back from the record. After that OFF
    // goes through in the same click: the stored PMNG is sent and the preset file deleted.
    EXPECT_THAT(MessageIds(), ElementsAre(kIdsLeftInRun, kIdsPutBack));
    EXPECT_FALSE(CalibrationRunRecord::Exists(Item(1)));
    EXPECT_FALSE(HasPreset(1));
    EXPECT_THAT(TakeLines(1), ElementsAre("PMNG0001"));
}

struct EndCase {
    const char* name;
    const char* model;
    Lines sent;
};

class ModeOffWithoutModeTest : public ModePageTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ModeOffWithoutModeTest, OffStillEndsThePatternOfAMonitorOutsideCalibrationMode) {
    const EndCase& c = GetParam();
    // No preset file is written, so OFF has no record of a pattern and sends the ending line of
    // the model all the same. No stored values follow, as there are none.
    OpenWith({{c.model}}, false);
    ChooseBrightness(6);
    hub.clearLog();

    Click(Dlg::kCalibrationModeOffId);
    EXPECT_THAT(TakeLines(1), ElementsAreArray(c.sent));
    EXPECT_FALSE(HasPreset(1));
}

INSTANTIATE_TEST_SUITE_P(Models, ModeOffWithoutModeTest,
                         ::testing::Values(EndCase{"Family5", kModel5, {"WBED0000"}},
                                           EndCase{"Family7Model16", kModel16, {"PATC999999"}},
                                           EndCase{"Family7Model6", kModel6, {"WBED0000", "VLMP0005"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModePageTest, TheInternalPatternOnTwiceKeepsTheFirstInputToReturnTo) {
    theAppSettings.DB0CWait = 3;
    OpenWith({{kModel6}}, false);
    // With this switch at 0 the restart for the internal pattern keeps the link, so the whole
    // exchange can be followed. Input 2 is the pattern's input and has no signal here; input 9 is
    // the one to return to.
    endpoints[0]->setSwitch("restartDropsLink", "0");
    Sim(1).set("INPS", 9);
    Sim(1).setSignal(2, false);
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n");
    ChooseBrightness(6);
    hub.clearLog();

    // In the first round the monitor is on input 9, which is stored. In the second it is on input
    // 2 already; storing that would overwrite the 9, and OFF would leave the monitor on the
    // pattern input.
    for (int time = 0; time < 2; ++time) {
        Click(Dlg::kDisplayPatternOnId);
        const Lines sent = TakeLines(1);
        EXPECT_THAT(sent, Contains("PATW0015")) << time;
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "VLMP0005") << time;
        EXPECT_EQ(Sim(1).get("INPS"), 2);
        EXPECT_TRUE(IsPresetPatternOn(PresetPath(1)));
        EXPECT_EQ(ReadPresetPatternInput(PresetPath(1)), 9) << "the second switch finds the pattern input itself";
    }
    EXPECT_THAT(MessageIds(), IsEmpty());

    Click(Dlg::kDisplayPatternOffId);
    // The pattern ends first, then the monitor returns to input 9, and the level goes out last, so
    // that it is set on the input now shown.
    EXPECT_THAT(TakeLines(1), ElementsAre("WBED0000", "INPS0009", "VLMP0005"));
    EXPECT_EQ(Sim(1).get("INPS"), 9);
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(1)));
    EXPECT_EQ(ReadPresetPatternInput(PresetPath(1)), kPresetNotRead);
}

// Another program holds the preset file while Display Pattern OFF ends the pattern: the file cannot record it. The
// operator is told, the file still says the pattern is on with the input to return to, and a later OFF ends it
// the same way and records it.
TEST_F(ModePageTest, APatternEndThePresetFileCannotRecordIsToldAndTheFileStillCountsItOn) {
    OpenWith({{kModel16}, {kModel16}}, true);
    // INPS=10 gives the pattern an input to return to, so its end has two lines to send,
    // PATC999999 and INPS0010, before the file has to record it.
    const std::string patternOn = "[CalibrationSection]\r\nType=5\r\n[PatternDisp]\r\nOn=1\r\nINPS=10\r\n";
    WritePreset(1, patternOn);
    WritePreset(2, patternOn);
    hub.clearLog();
    const int held = ::open(PresetPath(1).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kDisplayPatternOffId);
    ::close(held);
    ASSERT_THAT(MessageIds(), ElementsAre(62320));
    EXPECT_EQ(LastMessageText(),
              "The preset file could not record that the display pattern of Monitor[001] is off, so it still counts "
              "as on.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONERROR);
    EXPECT_THAT(TakeLines(1), ElementsAre("PATC999999", "INPS0010"));
    EXPECT_THAT(TakeLines(2), ElementsAre("PATC999999", "INPS0010")) << "the next monitor's pattern still ends";
    EXPECT_EQ(ReadPreset(1), patternOn);
    EXPECT_TRUE(platform::IsReadOnly(PresetPath(1)));
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(2)));

    Click(Dlg::kDisplayPatternOffId);
    EXPECT_THAT(MessageIds(), ElementsAre(62320)) << "no word once the file took it";
    EXPECT_THAT(TakeLines(1), ElementsAre("PATC999999", "INPS0010"));
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(1)));
    EXPECT_EQ(ReadPresetPatternInput(PresetPath(1)), kPresetNotRead);
}

// Calibration Mode OFF ends the pattern and deletes the file, which records both; a file that stays (its values
// could not be given back) while it could not record the pattern's end is told. Both files are held by another
// program; the second monitor refuses its values back.
TEST_F(ModePageTest, ModeOffTellsAPatternEndThatAPresetFileItKeepsCannotRecord) {
    OpenWith({{kModel16}, {kModel16}}, true);
    const std::string stored = "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\n"
                               "[PatternDisp]\r\nOn=1\r\nINPS=10\r\n";
    WritePreset(1, stored);
    WritePreset(2, stored);
    // Only monitor 2 refuses its PMNG, so its values cannot be given back and its file stays.
    // Monitor 1 gets through and its file is deleted.
    Fault(2, "PMNG", "locked", 1);
    boxes.Answer(dispatchtest::Choice::Abort);
    hub.clearLog();
    std::vector<int> held;
    for (const int number : {1, 2}) {
        held.push_back(::open(PresetPath(number).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    prompts_.AnswerMessage(ui::IDOK);

    Click(Dlg::kCalibrationModeOffId);
    for (const int descriptor : held)
        ::close(descriptor);
    for (const int number : {1, 2})
        EXPECT_THAT(TakeLines(number), ElementsAre("PATC999999", "INPS0010", "PMNG0001")) << number;
    // A flock does not keep a file from being deleted, only from being locked by others, so
    // monitor 1 ends with no file and needs no message.
    EXPECT_FALSE(HasPreset(1)) << "the deleted file records that the pattern is off";
    ASSERT_TRUE(HasPreset(2));
    EXPECT_TRUE(IsPresetPatternOn(PresetPath(2)));
    ASSERT_THAT(MessageIds(), ElementsAre(62320));
    EXPECT_EQ(LastMessageText(),
              "The preset file could not record that the display pattern of Monitor[002] is off, so it still counts "
              "as on.");
}

// The operator cancels while the input settles after the restart for the display's own pattern, on every model
// of the installed model table that shows it on its analogue input: the monitor is as it was, every setting of
// every input, and its preset file says the pattern is not on.
class InternalPatternCancelTest : public ModePageTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(InternalPatternCancelTest, ACancelDuringTheSettleTimeLeavesTheMonitorAndItsPresetFileAsTheyWere) {
    // The parameter comes from the installed model table, so the small table of SetUp is replaced
    // by the installed one. This has to happen before OpenWith creates the page.
    std::filesystem::copy_file(platform::GetProgramFolder() + "/display.ini", programFolder_ + "/display.ini",
                               std::filesystem::copy_options::overwrite_existing);
    theAppSettings.DB0CWait = 3;
    OpenWith({{GetParam().c_str()}}, false);
    endpoints[0]->setSwitch("restartDropsLink", "0");
    Sim(1).set("INPS", 9);
    // Inputs 9 and 2 get different levels, 12 and 25, so a level put back on the wrong input shows
    // up in the snapshot.
    Sim(1).set("VLMP", 12, 9);
    Sim(1).set("VLMP", 25, 2);
    Sim(1).setSignal(2, false);
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n");
    const std::string preset = ReadPreset(1);
    const stelltest::Snapshot before = stelltest::TakeSnapshot(Sim(1));
    hub.clearLog();
    // This clock takes the place of the fixture's until the end of the test. It is declared before
    // the objects that use it, so it outlives them.
    stelltest::HeldWaitClock held(5000);
    platform::ScopedClock useHeld(held);
    bool cancelled = false;
    stelltest::WhenWaitHeld duringSettle(
        held, [&](std::chrono::milliseconds) { cancelled = preptest::ClickCancelOfProgressWindow(); });

    Click(Dlg::kDisplayPatternOnId);
    ASSERT_TRUE(cancelled);
    EXPECT_THAT(MessageIds(), IsEmpty());
    const Lines sent = TakeLines(1);
    EXPECT_THAT(sent, Not(Contains("WBED0000")));
    // Guards the end() - 2 below, which needs two lines. The level of input 2 goes back to 25
    // before INPS0009 leaves that input; after the switch, VLMP0025 would land on input 9.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_THAT(Lines(sent.end() - 2, sent.end()), ElementsAre("VLMP0025", "INPS0009"));
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(Sim(1))), IsEmpty());
    EXPECT_EQ(ReadPreset(1), preset);
    EXPECT_FALSE(IsPresetPatternOn(PresetPath(1)));
}

INSTANTIATE_TEST_SUITE_P(InstalledModels, InternalPatternCancelTest,
                         ::testing::ValuesIn(preptest::InternalPatternModels()), [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // QVR-7706 becomes QVR_7706.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Calibration Mode OFF gives the stored values back, but the preset file cannot be deleted (another program put a
// folder with files of its own at its name meanwhile): the operator is told that calibration mode is still on, and
// OFF does not count it off.
TEST_F(ModePageTest, ModeOffTellsAPresetFileItCannotDelete) {
    namespace fs = std::filesystem;
    OpenWith({{kModel16}}, false);
    WritePreset(1, "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\n");
    const std::string preset = PresetPath(1);
    // The sink acts at the moment PMNG0001 arrives: OFF has read the file by then but not yet
    // deleted it. The path is captured by value. The check for a regular file lets the swap happen
    // once, since a folder stands there afterwards.
    hub.setLogSink([preset](const sim::LogLine& line) {
        std::error_code ignored;
        if (line.direction != sim::Direction::Received || preptest::PlainCommand(line.text) != "PMNG0001" ||
            !fs::is_regular_file(preset, ignored))
            return;
        fs::rename(preset, preset + ".kept", ignored);
        fs::create_directory(preset, ignored);
        // The folder needs something in it, because an empty one could be removed like a file.
        std::ofstream(preset + "/other.txt") << "another program's";
    });
    prompts_.AnswerMessage(ui::IDOK);

    const bool off = calibration->SetCalibrationModeOff({&Item(1)});
    hub.setLogSink({});
    EXPECT_FALSE(off);
    EXPECT_THAT(TakeLines(1), ElementsAre("PMNG0001")) << "the stored value went back";
    ASSERT_THAT(MessageIds(), ElementsAre(62321));
    EXPECT_EQ(LastMessageText(),
              "The preset file of Monitor[001] could not be deleted, so calibration mode is still ON.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONERROR);
    EXPECT_TRUE(fs::exists(preset + "/other.txt")) << "what stands at its name stays";
}

// Lets every user search the folders above path (as a home folder lets the group), for the time of a test.
class SearchableAbove {
public:
    // Goes from the parent of path up to the root, which is left out. A folder that others cannot
    // search gets that one bit, 0700 becoming 0701, and is noted with its old mode only if the
    // chmod worked. 07777 cuts off the file type bits of st_mode.
    explicit SearchableAbove(const std::string& path) {
        for (std::filesystem::path folder = std::filesystem::path(path).parent_path();
             !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
            struct stat info {};
            if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0 &&
                ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IXOTH) == 0)
                changed_.emplace_back(folder.string(), info.st_mode & 07777);
        }
    }
    ~SearchableAbove() {
        for (const auto& [folder, mode] : changed_)
            ::chmod(folder.c_str(), mode);
    }
    SearchableAbove(const SearchableAbove&) = delete;
    SearchableAbove& operator=(const SearchableAbove&) = delete;

private:
    std::vector<std::pair<std::string, mode_t>> changed_;
};

// The calibration data folder that calibration mode or a run's record makes in the group-shared data folder is the
// group's as the data folder is: another operator of the group saves his own monitor's preset file there.
TEST_F(ModePageTest, TheCalibrationDataFolderIsMadeForEveryOperatorOfTheGroup) {
    OpenWith({{kModel16}}, false);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Both ways have to create the folder themselves. An ASSERT inside a lambda leaves only the
    // lambda, so the checks after make() still run.
    const Case cases[] = {
        {"calibration mode on", [this] { Click(Dlg::kCalibrationModeOnId); }},
        {"run record",
         [this] {
             CalibrationRunRecord record;
             ST_PREPARE_STATE prepare;
             ST_BACKLIGHT_STATE backlight;
             ASSERT_TRUE(record.Begin(Item(1), true, nullptr, 0, &prepare, &backlight));
             record.End(true);
         }},
    };
    const bool root = stelltest::RunningAsRoot();
    SearchableAbove searchable(dataFolder_);
    // Giving the folder to another group and acting as another user need root. Without root the
    // test still checks the mode of the folder, but not its group or the write by another
    // operator.
    if (root) {
        ASSERT_EQ(::chown(dataFolder_.c_str(), 0, stelltest::kOperatorsGroup), 0);
    }
    // The leading 2 is the set-group-ID bit, which hands the folder's group on to what is made
    // inside it. The 770 gives owner and group full access and others none.
    ASSERT_EQ(::chmod(dataFolder_.c_str(), 02770), 0);
    const std::string folder = GetCalibrationDataFolderPath();
    ASSERT_EQ(std::filesystem::path(folder).parent_path(), dataFolder_);
    const std::string othersPreset =
        folder + "/" + CalibrationFileStem("QVR-3917", "SN002") + CalibrationPresetSuffix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        c.make();
        struct stat made {};
        ASSERT_EQ(::stat(folder.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, 02770u) << "the data folder's mode";
        if (!root)
            continue;
        EXPECT_EQ(made.st_gid, stelltest::kOperatorsGroup);
        // The write runs in a child process, because changing the user in the test process would
        // affect the rest of the run. The child is not the owner of the folder; it gets in only
        // through its extra group.
        stelltest::ForkedChild other(
            [&](const stelltest::ChildChannel& channel) {
                const bool saved =
                    CreatePresetFile(othersPreset, "QVR-3917", "SN002", "2009/03/05 14:07:30", ST_MONITOR_PRESET{});
                channel.Say(saved ? "saved" : "not saved");
                return 0;
            },
            {}, stelltest::ChildUser{stelltest::kThirdUser, stelltest::kThirdUser, {stelltest::kOperatorsGroup}});
        EXPECT_EQ(other.ReadLine(), "saved");
        EXPECT_EQ(other.Wait(), 0);
        EXPECT_TRUE(PresetFileExists(othersPreset));
    }
}

} // namespace
