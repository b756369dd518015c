// The SETUP page: its send and receive records by model family, selection and settings; and the page and its
// brightness sensor dialog end to end, shown by the operation tab control in its host, offscreen, against
// simulated LAN monitors through the real batch sender, dispatcher and link libraries, with the lines each
// monitor received. The dialog's dark/light rule as a table of cases.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CBrightnessSensorDlg.h"
#include "Stellwarden/operation/tabs/CSetupOperation.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <set>

namespace {

using Strings = std::vector<std::string>;
using Id = CSetupOperation;
using Dlg = CBrightnessSensorDlg;
using dispatchtest::Choice;

// Zero-based position in the tab row, so CONTROL is 0 and SETUP is 4. ClickTab takes the same
// numbering, and ClickTab(0) goes back to CONTROL. Inserting a tab ahead of SETUP means changing
// this number.
constexpr int kSetupTab = 4; // CONTROL, SCREEN, PICTURE, AUDIO, SETUP, OPTION, FUNCTION

// Every field of the block apart from its default, so that each record shows which field it carries.
void FillSetupBlock(ST_SETUP_SETTING* setup) {
    *setup = {};
    // The builders print each value as four digits after the code, so MINT 40 is expected as
    // "MINT0040" and SCSV 1 as "SCSV0001". Changing a value here means changing the expected
    // strings of the rows in kBuilderCases that carry that code.
    setup->SCSV = 1;
    setup->MTIM = 3;
    setup->MINT = 40;
    setup->STDR = 1;
    setup->LANG = 2;
    setup->PFIL = 3;
    setup->PWOD = 7;
    setup->STBM = 1;
    setup->HDAW = 0;
    setup->MONO = 1;
    setup->HDRA = 2;
    setup->HPCT = 1;
    setup->HPCH = 0;
    setup->DCOT = 2;
    setup->SPSL = 1;
    setup->ATOF = 1;
    setup->FNCM = 0;
    setup->BTSC = 1;
    setup->OPTS = 1;
    setup->OPSD = 5;
    setup->OPDD = 6;
    setup->OPSL = 50;
    setup->OPDL = 20;
    // Set for each builder row, so a row without sensor records proves that the model or the mode
    // keeps them out. Family5Single has the sensor fitted and OPTS 1, yet expects no OPTS record.
    setup->sensorFitted = 1;
}

class SetupPageTest : public OperationTabTest {
protected:
    void TearDown() override {
        // One test sets ScreenMotion to 0. Putting it back here rather than at the end of that
        // test also covers a test that stops early at a failed ASSERT.
        theAppSettings.ScreenMotion = 1;
        OperationTabTest::TearDown();
    }
    // Opens the tab control (single or multi mode), chooses the monitors and shows the SETUP tab on the input
    // with power on.
    void OpenSetup(bool multi, const std::vector<int>& chosen, int input = 1) {
        // The monitors are selected before ShowSelection, and the log is cleared just before the
        // tab click, so Received then holds what the SETUP page itself asked for. The ASSERT at
        // the end needs a function that returns void, so this helper cannot hand back a value as
        // it stands.
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(input, true);
        hub.clearLog(); // the CONTROL tab, shown first, has read its own page
        ClickTab(kSetupTab);
        ASSERT_EQ(tabs->CurrentPage(), &tabs->SetupPage());
    }
    CSetupOperation& Page() { return tabs->SetupPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    // Gives null when the control is missing or is not a CPushButton. PushedAmong uses the result
    // unchecked, so pass it ids of latching buttons.
    CPushButton* Latched(int id) { return dynamic_cast<CPushButton*>(Control(id)); }
    // Sends a real mouse press and release instead of calling a slot, so a disabled button does
    // not react, just as for the operator.
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    QComboBox* Languages() { return ui::FindControl<QComboBox>(&Page(), Id::kLanguageListId); }
    std::string EditText(int id) { return ui::FindControl<QLineEdit>(&Page(), id)->text().toStdString(); }
    // Returns the whole set of pushed buttons. Comparing it with a one-element set therefore
    // checks two things at once: the expected button is down and the others named are up.
    std::set<int> PushedAmong(std::initializer_list<int> ids) {
        std::set<int> pushed;
        for (int id : ids) {
            if (Latched(id)->IsPushed())
                pushed.insert(id);
        }
        return pushed;
    }
    // Chooses the language list entry at index as the operator does.
    void ChooseLanguage(int index) {
        QComboBox* list = Languages();
        list->setCurrentIndex(index);
        // Qt emits activated when a user picks an entry, not when code calls setCurrentIndex, so
        // it is emitted by hand. It also fires when the index is unchanged, which lets a test pick
        // the entry that is already chosen.
        emit list->activated(index);
    }
};

// ---- The records ----

// Family-7 models 6, 9 and 15 send PWOD in single mode whatever is ticked.
bool PowerDelayModel(const std::string& model) {
    return model == "QVR-7706" || model == "QVR-7709" || model == "QVR-7715";
}

struct BuilderCase {
    const char* name;
    const char* model;
    int modelCode; // as reported at registration: 2 is the operation-mode variant of family 7
    bool multi;
    // Compared with the first row, the second sets pipActive to 1 and opts to 0, and loses SCSV,
    // MTIM, MINT and the four level records from its send list.
    int pipActive;
    // PTDF and OFLD belong to the picture and function blocks, not to the setup block, yet both
    // decide which setup records are sent. The test writes them into those blocks.
    int ptdf;
    int ofld;
    int fncm;
    // With 0 the send list ends at "OPTS0000". With 1, a sensor model in single mode adds OPSD,
    // OPDD, OPSL and OPDL after it.
    int opts;
    // Compared as a whole, so order and repeats count. The family-7 single-mode rows expect
    // "PWOD0007" twice: once as the record those models send whatever is ticked, and once from
    // sending all items. The multi-mode row has it once.
    Strings send;    // send all
    Strings receive; // "-" before a skipped record, "*" before a callback record
};

// clang-format off
const BuilderCase kBuilderCases[] = {
    {"Family7Model6SingleWithSensor", "QVR-7706", 1, false, 0, 0, 0, 0, 1,
     {"STDR0001", "LANG0002", "PFIL0003", "PWOD0007", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001", "HDRA0002",
      "HPCH0000", "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "SCSV0001", "MTIM0003", "MINT0040",
      "ATOF0001", "OPTS0001", "OPSD0005", "OPDD0006", "OPSL0050", "OPDL0020"},
     {"STDR????", "LANG????", "PFIL????", "PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "-FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    {"Family7Model6PipActiveSensorOff", "QVR-7706", 1, false, 1, 0, 0, 0, 0,
     {"STDR0001", "LANG0002", "PFIL0003", "PWOD0007", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001", "HDRA0002",
      "HPCH0000", "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "ATOF0001", "OPTS0000"},
     {"STDR????", "LANG????", "PFIL????", "PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "-FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    // The operation-mode variant in MODE1: STANDBY MODE and OFF IF NO OPERATION stay out; the display colour
    // pattern keeps HDAW, HDRA and screen motion out; OFLD 1 keeps STBM and "OFLD0000" out.
    {"Family7Model9OperationModeVariantMode1PatternLedOff", "QVR-7709", 2, false, 0, 1, 1, 0, 1,
     {"FNCM0000", "STDR0001", "LANG0002", "PFIL0003", "PWOD0007", "MONO0001", "HPCH0000", "HPCT0001", "DCOT0002",
      "SPSL0001", "BTSC0001", "PWOD0007", "OPTS0001", "OPSD0005", "OPDD0006", "OPSL0050", "OPDL0020"},
     {"STDR????", "LANG????", "PFIL????", "PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    {"Family7Model9OperationModeVariantMode2", "QVR-7709", 2, false, 0, 0, 0, 1, 0,
     {"FNCM0001", "STDR0001", "LANG0002", "PFIL0003", "PWOD0007", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001",
      "HDRA0002", "HPCH0000", "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "ATOF0001", "OPTS0000"},
     {"STDR????", "LANG????", "PFIL????", "PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    // Multi mode: neither the PWOD of the sensor models nor the sensor records.
    {"Family7Model6Multi", "QVR-7706", 1, true, 0, 0, 0, 0, 1,
     {"STDR0001", "LANG0002", "PFIL0003", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001", "HDRA0002", "HPCH0000",
      "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "SCSV0001", "MTIM0003", "MINT0040", "ATOF0001"},
     {"STDR????", "LANG????", "PFIL????", "PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "-FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    // Model code 0: the one variant of family 5 with screen motion.
    {"Family5Single", "QVR-5501", 0, false, 0, 0, 0, 0, 1,
     {"STDR0001", "LANG0002", "PFIL0003", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001", "HDRA0002", "HPCH0000",
      "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "SCSV0001", "MTIM0003", "MINT0040", "ATOF0001"},
     {"STDR????", "LANG????", "PFIL????", "-PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "-FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
    // Family 4 and older: any reported model code but 0 is variant 2, which has no screen motion.
    {"Family3VariantWithoutScreenMotion", "QVR-3101", 5, false, 0, 0, 0, 0, 1,
     {"STDR0001", "LANG0002", "PFIL0003", "OFLD0000", "STBM0001", "HDAW0000", "MONO0001", "HDRA0002", "HPCH0000",
      "HPCT0001", "DCOT0002", "SPSL0001", "BTSC0001", "PWOD0007", "ATOF0001"},
     {"STDR????", "LANG????", "PFIL????", "-PWOD????", "STBM????", "HDAW????", "MONO????", "HDRA????", "HPCH????",
      "HPCT????", "DCOT????", "SPSL????", "*SCSV????", "ATOF????", "-FNCM????", "BTSC????", "PTDF????", "OFLD????",
      "*OPTS????"}},
};
// clang-format on

void PrintTo(const BuilderCase& c, std::ostream* out) {
    *out << c.name;
}

// SetupPageTest is already a gtest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base class.
class SetupBuilders : public SetupPageTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(SetupBuilders, SendAllAndReceiveRecordsFollowModelSelectionAndSettings) {
    const BuilderCase& c = GetParam();
    // Set before AddMonitorModels, as the other tests here do with their newMonitor values,
    // because it describes the monitors about to be added.
    newMonitorModelCode = c.modelCode;
    AddMonitorModels({c.model});
    OpenTabs(c.multi);
    Select(1);
    ResetMonitorSettings(&model, c.model, 0, 1, theAppSettings.Language, &settings, &boardSettings);
    // The order matters. ResetMonitorSettings puts defaults in the settings, FillSetupBlock then
    // clears and refills the setup block with FNCM 0 and OPTS 1, and the row's own values go in
    // last. Filling later would wipe out the row's FNCM and OPTS.
    FillSetupBlock(&settings.setup);
    settings.setup.FNCM = c.fncm;
    settings.setup.OPTS = c.opts;
    settings.pipActive = c.pipActive;
    settings.picture.PTDF = c.ptdf;
    settings.function.OFLD = c.ofld;
    // This test never clicks the SETUP tab, so mode and input are given to the page directly
    // before the builders are called.
    Page().SetMultiMode(c.multi);
    Page().SetInputMode(1);

    // A null buffer asks for the count alone; the second call fills the buffer and must return the
    // same count. The spare element keeps data() from being null when the count is 0, which would
    // turn the filling call into another counting call.
    const int sendCount = Page().BuildSendRecords(true, nullptr);
    std::vector<ST_MONITOR_COMMAND> send(static_cast<size_t>(sendCount) + 1);
    ASSERT_EQ(Page().BuildSendRecords(true, send.data()), sendCount);
    Strings sent;
    for (int i = 0; i < sendCount; ++i) {
        const ST_MONITOR_COMMAND& record = send[static_cast<size_t>(i)];
        sent.push_back(record.command);
        EXPECT_EQ(record.type, CMD_SET) << record.command;
        // A set record carries its value inside the command text, as in "LANG0002", so the
        // pointer, size, parameter and callback must all stay empty.
        EXPECT_TRUE(record.value == nullptr && record.valueSize == 0 && record.param == 0 && !record.callback)
            << record.command;
    }
    EXPECT_EQ(sent, c.send);
    // The conditional binds more loosely than the or, so this reads as: multi mode or another
    // model gives 0, otherwise 1. QVR-7709 in single mode gives 1, QVR-7706 in multi mode gives 0,
    // and QVR-5501 gives 0 in either mode.
    EXPECT_EQ(Page().BuildSendRecords(false, nullptr), c.multi || !PowerDelayModel(c.model) ? 0 : 1)
        << "nothing ticked: only the PWOD of the sensor models in single mode";

    const int receiveCount = Page().BuildReceiveRecords(nullptr);
    std::vector<ST_MONITOR_COMMAND> receive(static_cast<size_t>(receiveCount) + 1);
    ASSERT_EQ(Page().BuildReceiveRecords(receive.data()), receiveCount);
    Strings read;
    for (int i = 0; i < receiveCount; ++i) {
        const ST_MONITOR_COMMAND& record = receive[static_cast<size_t>(i)];
        // The prefix folds the record type into the text, so a single comparison with the row
        // checks order, code and type together. A skipped record still takes up its place in the
        // list.
        const char* mark = record.type == CMD_SKIP ? "-" : record.type == CMD_CALLBACK ? "*" : "";
        read.push_back(mark + std::string(record.command));
        if (record.type == CMD_GET_NUMBER) {
            EXPECT_EQ(record.valueSize, 4) << record.command;
            EXPECT_NE(record.value, nullptr) << record.command;
        }
    }
    EXPECT_EQ(read, c.receive);
    // An ASSERT, because the checks below use fixed positions up to 18 and would read past the
    // records of a shorter list. The count is the same for each model because left-out commands
    // are marked as skipped, not removed.
    ASSERT_EQ(receiveCount, 19);
    // Position 12 is the SCSV callback. In the page's real read, this is where MWIN, EMHV, SCSV,
    // MTIM and MINT appear, between HPCH and ATOF, so one record here stands for several queries
    // on the line.
    EXPECT_EQ(receive[12].value, &settings) << "the probe gets the whole record";
    EXPECT_EQ(receive[12].callback, ReceiveSetupProbeCallback);
    EXPECT_EQ(receive[16].value, &settings.picture.PTDF);
    EXPECT_EQ(receive[17].value, &settings.function.OFLD);
    // The option slot callback gets the setup block alone, unlike the probe, which gets the whole
    // settings record. It accounts for the OPTS and level lines that close the page's read.
    EXPECT_EQ(receive[18].value, &settings.setup);
    EXPECT_EQ(receive[18].callback, ReceiveOptionSlotCallback);
}

// The row's name becomes part of the test name, so gtest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByModelFamily, SetupBuilders, ::testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The page end to end ----

// Values a family-7 model-6 monitor with its sensor fitted holds before the page reads it.
void FillMonitor(sim::Monitor& monitor) {
    // The levels already obey the dark/light rule: OPSD 10 is below OPSL 30 and OPDD 5 is below
    // OPDL 20. MINT 30 suits PAT.1, which works in tens, but lies above the 20 that PAT.2 allows,
    // so a change of pattern has something to clamp.
    for (const auto& [code, value] : std::vector<std::pair<const char*, int>>{{"STDR", 1},
                                                                              {"LANG", 3},
                                                                              {"SCSV", 1},
                                                                              {"MTIM", 2},
                                                                              {"MINT", 30},
                                                                              {"PWOD", 5},
                                                                              {"OPTS", 1},
                                                                              {"OPSD", 10},
                                                                              {"OPDD", 5},
                                                                              {"OPSL", 30},
                                                                              {"OPDL", 20}})
        monitor.set(code, value);
}

// What that monitor answers when the page is read: the page's queries less those its model leaves out (PFIL,
// MONO, HPCT, DCOT, SPSL, BTSC, PTDF and the skipped FNCM), with the probe's and the option slot's own lines.
const Strings kReadFamily7Model6{"STDR????", "LANG????", "PWOD????", "STBM????", "HDAW????", "HDRA????", "HPCH????",
                                 "MWIN????", "EMHV????", "SCSV????", "MTIM????", "MINT????", "ATOF????", "OFLD????",
                                 "OPTS????", "OPTS0001", "OPSD????", "OPDD????", "OPSL????", "OPDL????"};

TEST_F(SetupPageTest, SingleModeReadsThePageOnceAndSendsEachClickAtOnce) {
    newMonitorOptionSlot = true;
    // The second monitor is never selected. Its empty log shows that neither the read nor the
    // clicks reach beyond the selection.
    AddMonitorModels({"QVR-7706", "QVR-7706"});
    FillMonitor(*monitors[0].sim);
    OpenSetup(false, {1});
    EXPECT_EQ(Received(0), kReadFamily7Model6);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(settings.setup.received, 1);
    EXPECT_EQ(settings.setup.sensorFitted, 1);
    EXPECT_EQ(settings.setup.OPSL, 30);
    EXPECT_TRUE(Control(Id::kBrightnessSensorId)->isVisible() && Control(Id::kBrightnessSensorId)->isEnabled());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());
    EXPECT_EQ(PushedAmong({Id::kLandscapeId, Id::kPortraitId}), std::set<int>{Id::kPortraitId});
    EXPECT_EQ(Languages()->currentIndex(), 3);
    EXPECT_EQ(Languages()->count(), 7) << "Russian and Japanese from family 4 on";
    EXPECT_EQ(PushedAmong({Id::kMotionOffId, Id::kMotionPat1Id, Id::kMotionPat2Id}), std::set<int>{Id::kMotionPat1Id});
    EXPECT_EQ(EditText(Id::kMotionTime2EditId), "30");
    EXPECT_TRUE(Control(Id::kMotionTime2SliderId)->isEnabled());
    EXPECT_EQ(EditText(Id::kPowerDelayEditId), "5");
    EXPECT_FALSE(Control(Id::kDcOutMode1Id)->isEnabled()) << "DCOT is not a model-6 command";
    EXPECT_FALSE(Control(Id::kIdAutoSetId)->isVisible());
    EXPECT_FALSE(Control(Id::kCopySettingId)->isVisible());

    hub.clearLog();
    Click(Id::kPortraitId); // already pushed
    Click(Id::kLandscapeId);
    ChooseLanguage(3); // already chosen
    // The list index is not the LANG value. Entry 3 happens to stand for LANG 3, but entry 0 is
    // sent as "LANG0014" and stored as 14.
    ChooseLanguage(0);
    Click(Id::kMotionPat2Id);
    // Five actions give three set lines, since choosing what is already in force sends nothing. A
    // new pattern is followed by a read-back of the pattern and both times.
    EXPECT_EQ(Received(0), (Strings{"STDR0000", "LANG0014", "SCSV0002", "SCSV????", "MTIM????", "MINT????"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(settings.setup.STDR, 0);
    EXPECT_EQ(settings.setup.LANG, 14);
    EXPECT_EQ(settings.setup.SCSV, 2);
    // The read-back delivers 30 and the page keeps 20. The log above has no MINT set line, so the
    // clamp changes the record and the screen but sends nothing to the monitor.
    EXPECT_EQ(settings.setup.MINT, 20) << "the monitor's 30 clamped into PAT.2's range";
    EXPECT_EQ(EditText(Id::kMotionTime2EditId), "20");
    EXPECT_EQ(PushedAmong({Id::kMotionOffId, Id::kMotionPat1Id, Id::kMotionPat2Id}), std::set<int>{Id::kMotionPat2Id});

    // OFF disables the motion times; a new tab visit does not read again.
    Click(Id::kMotionOffId);
    EXPECT_FALSE(Control(Id::kMotionTime1SliderId)->isEnabled());
    ClickTab(0);
    ClickTab(kSetupTab);
    // The log was not cleared since the first clicks, so this is the whole history. OFF adds its
    // set line and a read-back of SCSV alone, without the times, and leaving the tab and coming
    // back adds nothing.
    EXPECT_EQ(Received(0), (Strings{"STDR0000", "LANG0014", "SCSV0002", "SCSV????", "MTIM????", "MINT????", "SCSV0000",
                                    "SCSV????"}));
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(SetupPageTest, RefusedSendsPutTheOldValueBackOnScreen) {
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706"});
    FillMonitor(*monitors[0].sim);
    // The faults refuse set lines, not queries, so the opening read still brings in STDR 1 and
    // SCSV 1 as the old values to return to.
    monitors[0].sim->addFault(RefuseSets("STDR"));
    monitors[0].sim->addFault(RefuseSets("SCSV"));
    OpenSetup(false, {1});
    hub.clearLog();
    // Abort ends the batch before the pattern's read-back, so only the page can put the old pattern back.
    boxes.Answer(Choice::SkipCommand).Answer(Choice::Abort);

    // The answers are used up in order: this click meets the STDR refusal and takes SkipCommand,
    // and the next meets the SCSV refusal and takes Abort. Swapping the clicks would swap the
    // answers.
    Click(Id::kLandscapeId);
    Click(Id::kMotionPat3Id);
    EXPECT_EQ(Received(0), (Strings{"STDR0000", "SCSV0003"}));
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(settings.setup.STDR, 1);
    EXPECT_EQ(PushedAmong({Id::kLandscapeId, Id::kPortraitId}), std::set<int>{Id::kPortraitId});
    EXPECT_EQ(settings.setup.SCSV, 1) << "the refused pattern is not kept";
    EXPECT_EQ(PushedAmong({Id::kMotionOffId, Id::kMotionPat1Id, Id::kMotionPat3Id}), std::set<int>{Id::kMotionPat1Id});
    EXPECT_TRUE(Control(Id::kMotionTime1SliderId)->isEnabled());
}

TEST_F(SetupPageTest, AFailedMotionTime2ReadIsReported) {
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706"});
    FillMonitor(*monitors[0].sim);
    // The monitor starts with the motion off so that the PAT.1 click is a real change. Clicking a
    // pattern that is already pushed would send nothing.
    monitors[0].sim->set("SCSV", 0);
    OpenSetup(false, {1});
    // Starts from the set refusal and turns it into a refusal of a single query. It is added after
    // OpenSetup so that the page's opening read cannot meet it and use up its one count.
    sim::FaultRule refuse = RefuseSets("MINT");
    refuse.dir = "query";
    refuse.count = 1;
    monitors[0].sim->addFault(refuse);
    hub.clearLog();
    boxes.Answer(Choice::SkipCommand);

    Click(Id::kMotionPat1Id);
    EXPECT_EQ(Received(0), (Strings{"SCSV0001", "SCSV????", "MTIM????", "MINT????"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_NE(boxes.Seen()[0].message.find("MINT"), std::string::npos) << boxes.Seen()[0].message;
}

TEST_F(SetupPageTest, MultiModeTicksRowsAndSendsThemToTheTickedMonitors) {
    newMonitorModelCode = 0;
    AddMonitorModels({"QVR-5501", "QVR-5501", "QVR-5501"});
    // Monitor numbers start at 1 while Received counts from 0, so monitors 1 and 3 are logs 0 and
    // 2. Monitor 2 stays unticked as the control.
    OpenSetup(true, {1, 3});
    for (size_t i = 0; i < monitors.size(); ++i)
        EXPECT_TRUE(Received(static_cast<int>(i)).empty()) << "multi mode reads nothing";
    EXPECT_FALSE(Control(Id::kBrightnessSensorId)->isVisible());
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    EXPECT_TRUE(Control(Id::kMotionCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kMonitorLabelId)->isVisible());

    // The values are written straight into the record, so Refresh is needed to bring the buttons
    // in line. Without it the next click might not find the standard button already pushed. The 15
    // is no multiple of ten, so PAT.1 has something to cut: 15 becomes 10.
    settings.setup.MINT = 15;
    settings.setup.STBM = 0;
    Page().Refresh();
    Click(Id::kStandbyStandardId); // already pushed: no tick
    EXPECT_FALSE(Ticked(Id::kStandbyCheckId));
    Click(Id::kStandbyLowPowerId);
    Click(Id::kMotionPat1Id);
    EXPECT_EQ(settings.setup.MINT, 10) << "PAT.1 cuts the time down to tens";
    EXPECT_EQ(EditText(Id::kMotionTime2EditId), "10");
    // Far above PAT.2's range and set without a Refresh, so the clamp to 20 has to come from the
    // click working on the record itself.
    settings.setup.MINT = 300;
    Click(Id::kMotionPat2Id);
    EXPECT_EQ(settings.setup.MINT, 20) << "PAT.2 clamps the time";
    EXPECT_TRUE(Ticked(Id::kStandbyCheckId));
    EXPECT_TRUE(Ticked(Id::kMotionCheckId));
    for (size_t i = 0; i < monitors.size(); ++i)
        EXPECT_TRUE(Received(static_cast<int>(i)).empty()) << "clicks only tick";

    Click(Id::kSendId);
    // Two pattern clicks leave one SCSV line carrying the last choice. The time changed to 20
    // along the way, but there is no MINT line, because changing the pattern does not tick the
    // time for sending.
    const Strings sent{"STBM0001", "SCSV0002"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);
    EXPECT_TRUE(Ticked(Id::kStandbyCheckId)) << "the ticks stay";
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(SetupPageTest, DisplayPatternLocksAutoViewAndScreenMotionButNotTheRgbRange) {
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706"});
    OpenSetup(false, {1});
    EXPECT_TRUE(Control(Id::kAutoViewOnId)->isEnabled());
    EXPECT_TRUE(Control(Id::kMotionPat1Id)->isEnabled());
    // Written into the record as if the picture settings had changed, then shown with Refresh.
    // HDRA is 1 beforehand so that the click on the limited range, value 2, is a change and is
    // sent.
    settings.picture.PTDF = 1;
    settings.setup.HDRA = 1;
    Page().Refresh();
    EXPECT_FALSE(Control(Id::kAutoViewOnId)->isEnabled());
    EXPECT_FALSE(Control(Id::kMotionPat1Id)->isEnabled());
    EXPECT_TRUE(Control(Id::kRgbRangeAutoId)->isEnabled());
    hub.clearLog();
    Click(Id::kRgbRangeLimitedId);
    // A direct click still sends HDRA under a display pattern, whereas sending all items leaves it
    // out, as the PTDF 1 row of kBuilderCases shows.
    EXPECT_EQ(Received(0), Strings{"HDRA0002"});
    EXPECT_EQ(settings.setup.HDRA, 2);
}

TEST_F(SetupPageTest, WithoutTheScreenMotionSettingTheControlsStayHiddenButTheValuesTravel) {
    // Set before OpenSetup, so the page is created and shown with the setting already off.
    // TearDown puts it back.
    theAppSettings.ScreenMotion = 0;
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706"});
    FillMonitor(*monitors[0].sim);
    OpenSetup(false, {1});
    EXPECT_EQ(Received(0), kReadFamily7Model6) << "SCSV, MTIM and MINT are still read";
    for (int id : {Id::kMotionLabelId, Id::kMotionPat1Id, Id::kMotionTimeGroupId, Id::kMotionTime2SliderId,
                   Id::kMotionTime1LabelId})
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    Strings sent;
    // The count is not zero here, so the vector can have the exact size and data() is a real
    // buffer.
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(Page().BuildSendRecords(true, nullptr)));
    Page().BuildSendRecords(true, records.data());
    for (const ST_MONITOR_COMMAND& record : records)
        sent.push_back(record.command);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "MINT0030"), sent.end()) << "sent with all items";

    // Turns the same tab control from single to multi mode, then selects the monitor and opens the
    // tab again. The visible monitor check box proves that the multi-mode boxes are on show, so
    // the hidden motion boxes are hidden by the setting and not by the mode.
    tree->SetCheckMode(true);
    tabs->SetMultiMode(true);
    Select(1);
    ShowSelection(1, true);
    ClickTab(kSetupTab);
    EXPECT_TRUE(Control(Id::kMonitorCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kMotionCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kMotionTime1CheckId)->isVisible());
}

// ---- The brightness sensor dialog ----

Dlg* VisibleSensorDialog() {
    // The dialog is a window of its own, so it is looked up among the top-level windows. Null
    // means it is not open yet, which is what the WhenReady conditions wait on.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<Dlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class SensorDialogTest : public SetupPageTest {
protected:
    QWidget* In(Dlg* dialog, int id) { return ui::FindControlWidget(dialog, id); }
    void Press(Dlg* dialog, int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog, id), Qt::LeftButton); }
    // Drags the track bar's thumb to value and lets it go.
    void DragTo(Dlg* dialog, int sliderId, int value) {
        auto* slider = ui::FindControl<QSlider>(dialog, sliderId);
        // Plays the signals of a real drag in order: pressed, moved while held, released. Setting
        // the value alone would skip the press and release.
        slider->setSliderDown(true);
        slider->setSliderPosition(value);
        slider->setSliderDown(false);
    }
    std::string Text(Dlg* dialog, int editId) {
        return ui::FindControl<QLineEdit>(dialog, editId)->text().toStdString();
    }
    void TypeAndEnter(Dlg* dialog, int editId, const char* text) {
        auto* edit = ui::FindControl<QLineEdit>(dialog, editId);
        edit->setFocus();
        // Selecting everything makes the typed digits replace the old text; without it, "120"
        // could be added to the "30" already there. Return then commits the entry.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    PanelDataArray SelectedMonitors() {
        PanelDataArray chosen;
        tree->GetSelectedMonitors(&chosen);
        return chosen;
    }
};

TEST_F(SensorDialogTest, OpensFromThePageReadsOnceAndSendsEachLevelUnderTheDarkLightRule) {
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706"});
    FillMonitor(*monitors[0].sim);
    // These two values sit one step apart, so lowering OPDL from 11 must fail: 10 would no longer
    // be above OPDD 10.
    monitors[0].sim->set("OPDD", 10);
    monitors[0].sim->set("OPDL", 11);
    OpenSetup(false, {1});
    hub.clearLog();

    Strings readOnOpen;
    bool stayedOpen = false;
    std::set<int> pushedAfterOff;
    bool levelsEnabledAfterOff = true;
    // The steps are set up before the click that opens the dialog and run once it is visible,
    // ending with Close. Their results go into locals so that the checks after the click can use
    // them.
    dispatchtest::WhenReady script([] { return VisibleSensorDialog() != nullptr; },
                                   [&] {
                                       Dlg* dialog = VisibleSensorDialog();
                                       // The opening read is copied and the log then cleared, so
                                       // the later comparison holds just what the dialog's own
                                       // controls sent.
                                       readOnOpen = Received(0);
                                       hub.clearLog();
                                       EXPECT_EQ(Text(dialog, Dlg::kLightAmbientEditId), "30");
                                       // OPSL is 30, so the dark level may be at most 29. The edit
                                       // box, the slider and the line sent, "OPSD0029", must all
                                       // show the corrected value, not 45.
                                       DragTo(dialog, Dlg::kDarkAmbientSliderId, 45);
                                       EXPECT_EQ(Text(dialog, Dlg::kDarkAmbientEditId), "29");
                                       EXPECT_EQ(ui::FindControl<QSlider>(dialog, Dlg::kDarkAmbientSliderId)->value(),
                                                 29);
                                       dynamic_cast<CUpDownCtrl*>(In(dialog, Dlg::kLightScreenSpinId))->Step(-1);
                                       EXPECT_EQ(Text(dialog, Dlg::kLightScreenEditId), "11");
                                       TypeAndEnter(dialog, Dlg::kLightAmbientEditId, "120");
                                       EXPECT_EQ(Text(dialog, Dlg::kLightAmbientEditId), "100");
                                       // Return is pressed with the Receive button focused. Apart
                                       // from leaving the dialog open, it must not start a read:
                                       // the final log has no query between "OPSL0100" and
                                       // "OPTS0000".
                                       In(dialog, Dlg::kReceiveId)->setFocus();
                                       QTest::keyClick(In(dialog, Dlg::kReceiveId), Qt::Key_Return);
                                       stayedOpen = dialog->isVisible();
                                       Press(dialog, Dlg::kOffId);
                                       for (int id : {int(Dlg::kOffId), int(Dlg::kOnId), int(Dlg::kOnDisplayId)}) {
                                           if (dynamic_cast<CPushButton*>(In(dialog, id))->IsPushed())
                                               pushedAfterOff.insert(id);
                                       }
                                       levelsEnabledAfterOff = In(dialog, Dlg::kDarkAmbientSliderId)->isEnabled();
                                       Press(dialog, Dlg::kCloseId);
                                   });
    Click(Id::kBrightnessSensorId);
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(readOnOpen, (Strings{"OPTS????", "OPTS????", "OPSD????", "OPDD????", "OPSL????", "OPDL????"}));
    // The spin step on OPDL leaves no line, because the rule puts 11 back. Switching off reads
    // back OPTS without the levels.
    EXPECT_EQ(Received(0), (Strings{"OPSD0029", "OPSL0100", "OPTS0000", "OPTS????"}));
    EXPECT_TRUE(stayedOpen) << "Enter never closes the dialog";
    EXPECT_EQ(pushedAfterOff, std::set<int>{Dlg::kOffId});
    EXPECT_FALSE(levelsEnabledAfterOff);
    // A flag separate from the page's own received flag. With it set, the second opening below
    // sends no query.
    EXPECT_EQ(settings.setup.sensorReceived, 1);
    EXPECT_EQ(settings.setup.OPTS, 0);
    EXPECT_EQ(settings.setup.OPSD, 29);
    EXPECT_EQ(settings.setup.OPSL, 100);
    EXPECT_EQ(settings.setup.OPDL, 11);

    // Opened again, it does not read the monitor.
    hub.clearLog();
    dispatchtest::WhenReady close([] { return VisibleSensorDialog() != nullptr; },
                                  [&] { Press(VisibleSensorDialog(), Dlg::kCloseId); });
    Click(Id::kBrightnessSensorId);
    ASSERT_TRUE(close.Ran());
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(SensorDialogTest, ARefusedStateOrLevelKeepsTheOldValue) {
    AddMonitorModels({"QVR-7706"});
    OpenTabs(false);
    Select(1);
    monitors[0].sim->addFault(RefuseSets("OPTS"));
    monitors[0].sim->addFault(RefuseSets("OPDD"));
    // Declared before the dialog, which holds its address, so it is destroyed after the dialog.
    PanelDataArray chosen = SelectedMonitors();
    settings.setup.OPTS = 1;
    settings.setup.OPDD = 4;
    settings.setup.OPDL = 20;
    Dlg dialog(false, &settings.setup.OPTS, &chosen, host.get());
    dialog.show();
    boxes.Answer(Choice::SkipCommand).Answer(Choice::SkipCommand);

    Press(&dialog, Dlg::kOnDisplayId);
    // 9 is below OPDL 20, so the rule lets it through unchanged and the return to 4 can come from
    // the refusal alone.
    DragTo(&dialog, Dlg::kDarkScreenSliderId, 9);
    EXPECT_EQ(Received(0), (Strings{"OPTS0002", "OPDD0009"})) << "no read-back after a refused state";
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(settings.setup.OPTS, 1);
    EXPECT_TRUE(dynamic_cast<CPushButton*>(In(&dialog, Dlg::kOnId))->IsPushed());
    EXPECT_EQ(settings.setup.OPDD, 4);
    EXPECT_EQ(Text(&dialog, Dlg::kDarkScreenEditId), "4");
    EXPECT_EQ(ui::FindControl<QSlider>(&dialog, Dlg::kDarkScreenSliderId)->value(), 4);
}

TEST_F(SensorDialogTest, MultiModeTicksInsteadOfSending) {
    AddMonitorModels({"QVR-7706", "QVR-7706"});
    OpenTabs(true);
    Select(1);
    Select(2);
    PanelDataArray chosen = SelectedMonitors();
    settings.setup.OPTS = 1;
    settings.setup.OPSL = 50;
    Dlg dialog(true, &settings.setup.OPTS, &chosen, host.get());
    dialog.show();
    EXPECT_TRUE(In(&dialog, Dlg::kSendId)->isVisible());
    EXPECT_FALSE(In(&dialog, Dlg::kSensorLabelId)->isVisible());

    Press(&dialog, Dlg::kOnDisplayId);
    // OPSL is 50, so 70 is cut to 49. In multi mode the rule works on the record at once, although
    // nothing has been sent.
    DragTo(&dialog, Dlg::kDarkAmbientSliderId, 70);
    EXPECT_TRUE(ui::FindControl<QAbstractButton>(&dialog, Dlg::kSensorCheckId)->isChecked());
    EXPECT_TRUE(ui::FindControl<QAbstractButton>(&dialog, Dlg::kLevelCheckId)->isChecked());
    EXPECT_EQ(settings.setup.OPTS, 2);
    EXPECT_EQ(settings.setup.OPSD, 49);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
}

// "Send" in multi mode sends what the ticked boxes stand for to every ticked monitor; an untouched monitor keeps
// all it held. The levels go only while the sensor is on.
TEST_F(SensorDialogTest, MultiModeSendReachesEveryTickedMonitorAndNoOther) {
    newMonitorOptionSlot = true;
    AddMonitorModels({"QVR-7706", "QVR-7706", "QVR-7706"});
    struct Case {
        const char* what;
        int state;       // the state button pressed, 0 for none
        bool dragLevel;  // OPSD dragged to 30
        bool tickLevels; // the level box ticked by hand
        Strings sent;
    } cases[] = {
        {"state and a level",
         Dlg::kOnDisplayId,
         true,
         false,
         {"OPTS0002", "OPSD0030", "OPDD0010", "OPSL0050", "OPDL0025"}},
        {"a level only", 0, true, false, {"OPSD0030", "OPDD0010", "OPSL0050", "OPDL0025"}},
        {"sensor switched off: no levels", Dlg::kOffId, false, true, {"OPTS0000"}},
        {"nothing ticked", 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass opens the tabs, chooses the monitors and resets the levels anew, so no ticks
        // or dragged values carry over from the row before.
        OpenTabs(true);
        Select(1);
        Select(3);
        PanelDataArray chosen = SelectedMonitors();
        settings.setup.OPTS = 1;
        settings.setup.OPSD = 20;
        settings.setup.OPDD = 10;
        settings.setup.OPSL = 50;
        settings.setup.OPDL = 25;
        for (const SimMonitor& monitor : monitors) {
            // Differs from what the record holds, so a ticked monitor that ends up with the
            // record's OPTS or OPSD must have received it, and the unticked one can be seen to
            // keep 0 and 1.
            monitor.sim->set("OPTS", 0);
            monitor.sim->set("OPSD", 1);
        }
        hub.clearLog();
        Dlg dialog(true, &settings.setup.OPTS, &chosen, host.get());
        dialog.show();
        // The level box is ticked before the state button is pressed, so in the Off row it is
        // already ticked when the sensor goes off, and the levels must still stay out.
        if (c.tickLevels)
            Press(&dialog, Dlg::kLevelCheckId);
        if (c.state != 0)
            Press(&dialog, c.state);
        if (c.dragLevel)
            DragTo(&dialog, Dlg::kDarkAmbientSliderId, 30);
        EXPECT_TRUE(Received(0).empty()) << "nothing is sent before Send";
        Press(&dialog, Dlg::kSendId);

        // Dragging OPSD alone sends all four levels, since one box stands for the whole group. The
        // other three go out with the record's values: 10, 50 and 25.
        EXPECT_EQ(Received(0), c.sent);
        EXPECT_EQ(Received(2), c.sent);
        EXPECT_TRUE(Received(1).empty());
        const sim::Monitor& untouched = *monitors[1].sim;
        EXPECT_EQ(untouched.get("OPTS"), 0);
        EXPECT_EQ(untouched.get("OPSD"), 1);
        // Read after Send because the dialog changes the record: in the first row OPTS has gone
        // from 1 to 2 and OPSD from 20 to 30.
        const std::pair<const char*, int> held[] = {{"OPTS", settings.setup.OPTS},
                                                    {"OPSD", settings.setup.OPSD},
                                                    {"OPDD", settings.setup.OPDD},
                                                    {"OPSL", settings.setup.OPSL},
                                                    {"OPDL", settings.setup.OPDL}};
        for (const size_t ticked : {size_t{0}, size_t{2}}) {
            for (const auto& [code, value] : held) {
                // The search at position 0 is a prefix test, so "OPSD0030" counts as OPSD. Codes
                // not sent in this row are not compared. The capture makes a named copy because
                // C++17 does not let a lambda capture a structured binding directly.
                const bool sent = std::any_of(c.sent.begin(), c.sent.end(), [code = code](const std::string& line) {
                    return line.rfind(code, 0) == 0;
                });
                if (sent) {
                    EXPECT_EQ(monitors[ticked].sim->get(code), value) << code;
                }
            }
        }
        EXPECT_TRUE(boxes.Seen().empty());
    }
}

// One call of the rule: the field being changed, the value asked for, and the value that may be
// stored.
struct RuleCase {
    SensorField level;
    int value;
    int expected;
};

TEST(DarkLightRule, KeepsEachDarkValueBelowItsLightValue) {
    // Stored: OPTS 1, OPSD 20, OPDD 10, OPSL 30, OPDL 15.
    const int stored[kSensorFieldCount] = {1, 20, 10, 30, 15, 1, 1};
    // Each limit is the partner's stored value moved by one: OPSD at most 30 - 1 = 29, OPDD at
    // most 15 - 1 = 14, OPSL at least 20 + 1 = 21, OPDL at least 10 + 1 = 11. The field being
    // changed gives way, not its partner. OPTS has no partner, so 7 passes through.
    const RuleCase cases[] = {
        {kSensorOpsd, 29, 29}, {kSensorOpsd, 30, 29}, {kSensorOpsd, 45, 29},   {kSensorOpsd, 0, 0},
        {kSensorOpdd, 14, 14}, {kSensorOpdd, 15, 14}, {kSensorOpdd, 30, 14},   {kSensorOpsl, 21, 21},
        {kSensorOpsl, 20, 21}, {kSensorOpsl, 1, 21},  {kSensorOpsl, 100, 100}, {kSensorOpdl, 11, 11},
        {kSensorOpdl, 10, 11}, {kSensorOpdl, 2, 11},  {kSensorOpts, 7, 7},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(ApplyDarkLightRule(c.level, c.value, stored), c.expected)
            << "field " << c.level << " value " << c.value;
}

} // namespace
