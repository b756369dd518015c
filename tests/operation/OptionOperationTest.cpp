// The OPTION page: its send and receive records by model family, input, display colour pattern and program
// settings; its rows enabled and shown by model and input; and the page end to end, shown by the operation tab
// control in its host, offscreen, against simulated LAN monitors through the real batch sender, dispatcher and
// link libraries, with the monitor clock set from a fake clock.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "platform/clock.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <set>

namespace {

using Strings = std::vector<std::string>;
using Id = COptionOperation;
using dispatchtest::Choice;

constexpr int kOptionTab = 5; // CONTROL, SCREEN, PICTURE, AUDIO, SETUP, OPTION, FUNCTION
constexpr int kWithBoard = 1; // optionFlags bit 0: expansion board fitted

// What a family-7 model-9 monitor with its board answers when the page is read on its AV video input (9): the
// page's queries less those the model rules leave out (HMDA, OFTM, DBSP) and the skipped ones (Z2SP).
const Strings kReadFamily7Video{"AOUT????", "AADJ????", "PMAV????", "SCAN????", "AIVP????", "CSYS????",
                                "ASVA????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"};

class OptionPageTest : public OperationTabTest {
protected:
    // Opens the tab control (single or multi mode), chooses the monitors and shows the OPTION tab on the input
    // with power on.
    void OpenOption(bool multi, const std::vector<int>& chosen, int input) {
        // The tree is created here, so monitors must be added before this call and selected after
        // it. ShowSelection then needs the selection to find the model for the records.
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(input, true);
        hub.clearLog(); // the CONTROL tab, shown first, has read its own page
        ClickTab(kOptionTab);
        // Guards the fixed tab index: if the tabs stood in another order, the test would stop here
        // and not check the wrong page.
        ASSERT_EQ(tabs->CurrentPage(), &tabs->OptionPage());
    }
    COptionOperation& Page() { return tabs->OptionPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    // Gives null for a control that is not a latched button. PushedAmong dereferences the result,
    // so pass it latched ids only.
    CPushButton* Latched(int id) { return dynamic_cast<CPushButton*>(Control(id)); }
    // Hides the helper of the same name in OperationPageTest. That one searches the test page,
    // which is not created when the tab control is opened.
    QComboBox* List(int id) { return ui::FindControl<QComboBox>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    // The latched buttons among ids that are drawn pushed.
    std::set<int> PushedAmong(std::initializer_list<int> ids) {
        // Comparing the whole set also proves that no other button of the row is pushed.
        std::set<int> pushed;
        for (int id : ids) {
            if (Latched(id)->IsPushed())
                pushed.insert(id);
        }
        return pushed;
    }
    // The operator picks the next colour system in the list with the keyboard.
    void NextColorSystem() {
        // Arrow down moves the list by one entry and counts as a user choice, so it goes the same
        // way as a pick with the mouse. The resulting value depends on where the list stood: from
        // 3 it goes to 4.
        QComboBox* list = List(Id::kColorSystemListId);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    }
    void ExpectOneBox(int textId, unsigned icon) {
        // Counts every prompt since the test began, so it fits only a test whose first prompt is
        // the one expected.
        ASSERT_EQ(prompts_.Calls().size(), 1u);
        EXPECT_EQ(prompts_.Calls()[0].message.textId, textId);
        EXPECT_EQ(prompts_.Calls()[0].Icon(), icon);
    }

    // The computer's clock as the batch sender reads it.
    platform::FakeClock clock{platform::LocalTime{2026, 12, 17, 5, 4, 33, 0, 4}};
    // Declared after the clock it installs. Members are destroyed in reverse order, so the program
    // stops using the fake clock before that clock goes away.
    platform::ScopedClock useClock{clock};
};

// ---- The records ----

struct BuilderCase {
    const char* name;
    const char* model;
    int optionFlags;
    int input;
    // Zero means the display colour pattern is off; any other value used here means it is on.
    int ptdf;
    int colorSystem;      // [Environment] ColorSystem
    int doubleSpeedDrive; // [Environment] DoubleSpeedDrive
    Strings send;         // send all
    // Skipped records stay in the list because the page still produces them, marked so that they
    // are not sent as queries.
    Strings receive;      // "-" before a skipped record
};

// Every field of the block distinct from its default, so that each record shows which field it carries.
void FillOptionBlock(ST_OPTION_SETTING* option) {
    option->CSYS = 4;
    option->AOUT = 2;
    option->AADJ = 0;
    // PMNG and PMAV hold opposite values, so "PMNG0001" and "PMAV0000" show both which code was
    // chosen for the input and that it took its own field.
    option->PMNG = 1;
    option->PMAV = 0;
    option->HMDA = 1;
    option->SCAN = 2;
    option->OFTM = 7;
    option->DBSP = 1;
    option->AIVP = 0;
    option->Z2SP = 1;
    // Neighbouring inputs get different values, which exposes a wrong index: input 9 holds 1 and
    // yields "ASVA0001", input 2 holds 2 and yields "ASHP0002", and input 4 holds 0 and yields
    // "ASCP0000".
    for (int i = 0; i < kSettingInputCount; ++i)
        option->audioSelect[i] = i % 4;
    option->FCTL = 3;
    option->DTFT = 2;
    option->TMFT = 1;
}

// clang-format off
const BuilderCase kBuilderCases[] = {
    {"Family3VideoKeepsColorSystemWhenTheSettingIsOff", "QVR-3101", 0, 9, 0, 0, 1,
     {"CSYS0004", "AOUT0002", "AADJ0000", "PMNG0001", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "SCAN0002",
      "FCTL0003", "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMNG????", "HMDA????", "SCAN????", "OFTM????", "DBSP????", "AIVP????", "-Z2SP????",
      "CSYS????", "-ASVA????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family5AnaloguePc", "QVR-5501", 0, 3, 0, 1, 1,
     {"AOUT0002", "AADJ0000", "PMNG0001", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "Z2SP0001", "FCTL0003",
      "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMNG????", "HMDA????", "-SCAN????", "OFTM????", "DBSP????", "AIVP????", "Z2SP????",
      "-CSYS????", "-ASAP????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7VideoWithoutColorSystemAndDoubleSpeedSettings", "QVR-7709", kWithBoard, 9, 0, 0, 0,
     {"AOUT0002", "AADJ0000", "PMAV0000", "HMDA0001", "OFTM0007", "AIVP0000", "SCAN0002", "ASVA0001", "FCTL0003",
      "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMAV????", "HMDA????", "SCAN????", "OFTM????", "AIVP????", "-Z2SP????", "ASVA????",
      "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7VideoWithDisplayPatternOn", "QVR-7709", kWithBoard, 9, 2, 1, 1,
     {"AOUT0002", "PMAV0000", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "ASVA0001", "FCTL0003", "DTFT0002",
      "TMFT0001"},
     {"AOUT????", "AADJ????", "PMAV????", "HMDA????", "SCAN????", "OFTM????", "DBSP????", "AIVP????", "-Z2SP????",
      "CSYS????", "ASVA????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7AnaloguePcWithDisplayPatternOn", "QVR-7709", kWithBoard, 4, 1, 1, 1,
     {"AOUT0002", "PMNG0001", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "ASCP0000", "FCTL0003", "DTFT0002",
      "TMFT0001"},
     {"AOUT????", "AADJ????", "PMNG????", "HMDA????", "-SCAN????", "OFTM????", "DBSP????", "AIVP????", "Z2SP????",
      "-CSYS????", "ASCP????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7InputWithoutAudioSelect", "QVR-7709", kWithBoard, 10, 0, 1, 1,
     {"CSYS0004", "AOUT0002", "AADJ0000", "PMAV0000", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "SCAN0002",
      "FCTL0003", "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMAV????", "HMDA????", "SCAN????", "OFTM????", "DBSP????", "AIVP????", "-Z2SP????",
      "CSYS????", "-ASHP????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7WithoutBoardDigitalPcHdmi", "QVR-7701", 0, 2, 0, 1, 1,
     {"AOUT0002", "AADJ0000", "PMNG0001", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "ASHP0002", "FCTL0003",
      "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMNG????", "HMDA????", "-SCAN????", "OFTM????", "DBSP????", "AIVP????", "-Z2SP????",
      "-CSYS????", "ASHP????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
    {"Family7WithoutBoardRefusesComponentAudioSelect", "QVR-7701", 0, 7, 0, 1, 1,
     {"AOUT0002", "AADJ0000", "PMAV0000", "HMDA0001", "OFTM0007", "DBSP0001", "AIVP0000", "SCAN0002", "FCTL0003",
      "DTFT0002", "TMFT0001"},
     {"AOUT????", "AADJ????", "PMAV????", "HMDA????", "SCAN????", "OFTM????", "DBSP????", "AIVP????", "-Z2SP????",
      "-CSYS????", "-ASCA????", "FCTL????", "DTFT????", "TMFT????", "PTDF????"}},
};
// clang-format on

void PrintTo(const BuilderCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionBuilders : public OptionPageTest, public ::testing::WithParamInterface<BuilderCase> {};

// Checks the two record builders directly, without any monitor: the model, input and settings of
// the case go in, and the command texts must come out in exact order.
TEST_P(OptionBuilders, SendAllAndReceiveRecordsFollowModelInputAndSettings) {
    const BuilderCase& c = GetParam();
    OpenTabs(false);
    theAppSettings.ColorSystem = c.colorSystem;
    theAppSettings.DoubleSpeedDrive = c.doubleSpeedDrive;
    // OpenTabs has already reset the records for an empty model, so the case's own reset follows
    // it. Filling the block comes after the reset, which would otherwise replace the test values
    // with defaults.
    ResetMonitorSettings(&model, c.model, c.optionFlags, c.input, theAppSettings.Language, &settings, &boardSettings);
    FillOptionBlock(&settings.option);
    settings.picture.PTDF = c.ptdf;
    Page().SetInputMode(c.input);

    // A null array asks only for the count, and the second call must return that same count.
    const int sendCount = Page().BuildSendRecords(true, nullptr);
    // The spare element keeps data() from being null when the count is zero; a null pointer would
    // turn the second call into another count.
    std::vector<ST_MONITOR_COMMAND> send(static_cast<size_t>(sendCount) + 1);
    ASSERT_EQ(Page().BuildSendRecords(true, send.data()), sendCount);
    Strings sent;
    for (int i = 0; i < sendCount; ++i) {
        const ST_MONITOR_COMMAND& record = send[static_cast<size_t>(i)];
        sent.push_back(record.command);
        EXPECT_EQ(record.type, CMD_SET) << record.command;
        // A set record carries its command text and nothing else, as there is no answer to store.
        EXPECT_TRUE(record.value == nullptr && record.valueSize == 0 && record.param == 0 && !record.callback)
            << record.command;
    }
    EXPECT_EQ(sent, c.send);
    // With allItems false only ticked rows are counted, and no row has been ticked so far.
    EXPECT_EQ(Page().BuildSendRecords(false, nullptr), 0) << "nothing ticked";

    const int receiveCount = Page().BuildReceiveRecords(nullptr);
    std::vector<ST_MONITOR_COMMAND> receive(static_cast<size_t>(receiveCount) + 1);
    ASSERT_EQ(Page().BuildReceiveRecords(receive.data()), receiveCount);
    Strings read;
    for (int i = 0; i < receiveCount; ++i) {
        const ST_MONITOR_COMMAND& record = receive[static_cast<size_t>(i)];
        ASSERT_TRUE(record.type == CMD_GET_NUMBER || record.type == CMD_SKIP) << record.command;
        // Puts the marker used in the case table before a skipped command, so one comparison
        // covers the order, the codes and which records are skipped.
        read.push_back((record.type == CMD_SKIP ? "-" : "") + std::string(record.command));
        if (record.type == CMD_GET_NUMBER) {
            // Each query stores its answer in a four-byte number field, so both the size and the
            // target have to be set.
            EXPECT_EQ(record.valueSize, 4) << record.command;
            EXPECT_NE(record.value, nullptr) << record.command;
        }
    }
    EXPECT_EQ(read, c.receive);
    // The display colour pattern is read into the PICTURE block, the audio select into the input's entry.
    EXPECT_EQ(receive[static_cast<size_t>(receiveCount - 1)].value, &settings.picture.PTDF);
    // The audio select code changes with the input (ASVA, ASCP, ASHP and so on), so it is found by
    // its first two letters, which no other command of the page shares. The spare last element has
    // an empty command and cannot match.
    const auto audio = std::find_if(receive.begin(), receive.end(), [](const ST_MONITOR_COMMAND& r) {
        return std::string(r.command).starts_with("AS");
    });
    ASSERT_NE(audio, receive.end());
    // A skipped audio select is still found, but its target is not checked.
    if (audio->type == CMD_GET_NUMBER) {
        EXPECT_EQ(audio->value, &settings.option.audioSelect[c.input]);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(ByModelFamily, OptionBuilders, ::testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Rows by model and input ----

struct RowCase {
    const char* name;
    const char* model;
    int optionFlags;
    int input;
    int ptdf; // what the monitor reports
    int colorSystem;
    bool hdmiAudioRow; // HDMI AUDIO SELECT instead of AUDIO SELECT
    bool colorSystemRow;
    bool px1366;
    // An id of kWatched that is missing here must be hidden or disabled; the test does not accept
    // it as usable.
    std::set<int> usable; // shown and enabled, among kWatched
};

// Samples from the page's rows, not the full set of controls. A button left out of this list is
// not checked for being enabled, so add an id here before naming it in a case.
const int kWatched[] = {Id::kClockId,       Id::kDateYmdId,        Id::kTime12Id,          Id::kSelfAdjustOnId,
                        Id::kPowerOnId,     Id::kAudioLevelHalfId, Id::kVariable1Id,       Id::kVariable2Id,
                        Id::kZoom2OnId,     Id::kScanMode1Id,      Id::kColorSystemListId, Id::kFanAutoId,
                        Id::kHdmiDigitalId, Id::kAudioHdmiId,      Id::kAudioStereoMiniId, Id::kAudioRca1Id,
                        Id::kPx640x480Id,   Id::kPx480AutoId,      Id::kPx768AutoId,       Id::kPx1400x1050Id};

// clang-format off
const RowCase kRowCases[] = {
    {"Family3Video", "QVR-3102", 0, 9, 0, 1, false, true, false,
     {Id::kScanMode1Id, Id::kColorSystemListId}},
    {"Family4AnaloguePcWithoutHmdaOrHighResolutions", "QVR-4401", 0, 3, 0, 1, false, true, false,
     {Id::kClockId, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kVariable1Id, Id::kPx640x480Id}},
    {"Family5AnaloguePc", "QVR-5501", 0, 3, 0, 1, true, true, false,
     {Id::kClockId, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kVariable1Id, Id::kHdmiDigitalId, Id::kPx640x480Id,
      Id::kPx480AutoId, Id::kPx768AutoId, Id::kPx1400x1050Id}},
    {"Family5WithoutColorSystemFeatureAndSetting", "QVR-5503", 0, 9, 0, 0, true, false, false,
     {Id::kClockId, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kVariable1Id, Id::kScanMode1Id, Id::kHdmiDigitalId}},
    {"Family7Model9VideoWithBoard", "QVR-7709", kWithBoard, 9, 0, 1, false, true, true,
     {Id::kClockId, Id::kDateYmdId, Id::kTime12Id, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kAudioLevelHalfId,
      Id::kVariable1Id, Id::kVariable2Id, Id::kScanMode1Id, Id::kColorSystemListId, Id::kFanAutoId,
      Id::kAudioStereoMiniId, Id::kAudioRca1Id}},
    {"Family7Model9VideoWithDisplayPattern", "QVR-7709", kWithBoard, 9, 1, 1, false, true, true,
     {Id::kClockId, Id::kDateYmdId, Id::kTime12Id, Id::kPowerOnId, Id::kAudioLevelHalfId, Id::kVariable1Id,
      Id::kVariable2Id, Id::kFanAutoId, Id::kAudioStereoMiniId, Id::kAudioRca1Id}},
    {"Family7Model9AnaloguePc", "QVR-7709", kWithBoard, 4, 0, 1, false, true, true,
     {Id::kClockId, Id::kDateYmdId, Id::kTime12Id, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kAudioLevelHalfId,
      Id::kVariable1Id, Id::kVariable2Id, Id::kZoom2OnId, Id::kFanAutoId, Id::kAudioStereoMiniId, Id::kAudioRca1Id,
      Id::kPx640x480Id, Id::kPx480AutoId, Id::kPx768AutoId, Id::kPx1400x1050Id}},
    {"Family7Model9AnaloguePcWithDisplayPattern", "QVR-7709", kWithBoard, 4, 3, 1, false, true, true,
     {Id::kClockId, Id::kDateYmdId, Id::kTime12Id, Id::kPowerOnId, Id::kAudioLevelHalfId, Id::kVariable1Id,
      Id::kVariable2Id, Id::kFanAutoId, Id::kAudioStereoMiniId, Id::kAudioRca1Id}},
    {"Family7Model1AvHdmiWithoutBoard", "QVR-7701", 0, 6, 0, 1, false, true, false,
     {Id::kClockId, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kAudioLevelHalfId, Id::kVariable1Id, Id::kScanMode1Id,
      Id::kAudioHdmiId, Id::kAudioStereoMiniId}},
    {"Family7Model1VideoSVideoHasNoAudioSelect", "QVR-7701", kWithBoard, 10, 0, 1, false, true, false,
     {Id::kClockId, Id::kSelfAdjustOnId, Id::kPowerOnId, Id::kAudioLevelHalfId, Id::kVariable1Id, Id::kVariable2Id,
      Id::kScanMode1Id, Id::kColorSystemListId}},
};
// clang-format on

void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionRows : public OptionPageTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(OptionRows, AreEnabledAndShownByModelAndInput) {
    const RowCase& c = GetParam();
    // Set before the page opens, since the rows are laid out and enabled when it is shown.
    theAppSettings.ColorSystem = c.colorSystem;
    AddMonitorModels({c.model}, c.optionFlags);
    // The pattern is set on the simulated monitor and not in the record, so it reaches the page
    // only through the read that showing the page starts in single mode. The case therefore covers
    // the enabling done after a read as well.
    monitors[0].sim->set("PTDF", c.ptdf);
    OpenOption(false, {1}, c.input);
    // Hidden and disabled both count as not usable. The visibility checks after this loop tell the
    // two apart.
    for (int id : kWatched)
        EXPECT_EQ(Control(id)->isVisible() && Control(id)->isEnabled(), c.usable.count(id) == 1) << "control " << id;

    EXPECT_EQ(Control(Id::kHdmiAudioLabelId)->isVisible(), c.hdmiAudioRow);
    EXPECT_EQ(Control(Id::kHdmiDigitalId)->isVisible(), c.hdmiAudioRow);
    EXPECT_EQ(Control(Id::kAudioSelectLabelId)->isVisible(), !c.hdmiAudioRow);
    EXPECT_EQ(Control(Id::kAudioRca2Id)->isVisible(), !c.hdmiAudioRow);
    // A row can be shown and still not be usable: in the family 4 case the colour system row is
    // visible on the analogue PC input, but its list is missing from the usable set, so it has to
    // be disabled.
    EXPECT_EQ(Control(Id::kColorSystemLabelId)->isVisible(), c.colorSystemRow);
    EXPECT_EQ(Control(Id::kColorSystemListId)->isVisible(), c.colorSystemRow);
    EXPECT_EQ(Control(Id::kPx1366x768Id)->isVisible(), c.px1366);
    for (int id : {Id::kQuickShootOnId, Id::kDoubleSpeedOnId, Id::kOffTimerListId, Id::kOffTimerCheckId})
        EXPECT_FALSE(Control(id)->isVisible()) << "never shown: " << id;
    EXPECT_TRUE(prompts_.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(ByModelFamily, OptionRows, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Single mode ----

TEST_F(OptionPageTest, SingleModeReadsThePageOnceAndShowsEveryValue) {
    // Two monitors of the same model, so that the second one's empty log proves the page reads
    // only the monitor at the caret.
    AddMonitorModels({"QVR-7709", "QVR-7709"}, kWithBoard);
    sim::Monitor& first = *monitors[0].sim;
    for (const auto& [code, value] : std::vector<std::pair<const char*, int>>{{"AOUT", 2},
                                                                              {"AADJ", 0},
                                                                              {"PMAV", 1},
                                                                              {"SCAN", 2},
                                                                              {"AIVP", 0},
                                                                              {"CSYS", 3},
                                                                              {"ASVA", 2},
                                                                              {"FCTL", 4},
                                                                              {"DTFT", 1},
                                                                              {"TMFT", 1}})
        first.set(code, value);
    // The values are already on the monitor at this point, because showing the tab reads them at
    // once.
    OpenOption(false, {1}, 9);
    EXPECT_EQ(Received(0), kReadFamily7Video);
    EXPECT_TRUE(Received(1).empty());
    // This flag is what later keeps the page from being read again.
    EXPECT_EQ(settings.option.received, 1);
    // The answer to ASVA belongs to input 9, so it lands in entry 9 of the audio select array.
    EXPECT_EQ(settings.option.audioSelect[9], 2);

    // The AOUT value does not follow the order of the buttons: 2 is the second variable button,
    // while the fixed button stands for 1.
    EXPECT_EQ(PushedAmong({Id::kVariable1Id, Id::kVariable2Id, Id::kFixedId}), std::set<int>{Id::kVariable2Id});
    EXPECT_EQ(PushedAmong({Id::kSelfAdjustOnId, Id::kSelfAdjustOffId}), std::set<int>{Id::kSelfAdjustOffId});
    EXPECT_EQ(PushedAmong({Id::kPowerOnId, Id::kPowerOffId}), std::set<int>{Id::kPowerOnId}) << "PMAV on AV inputs";
    // Scan values count from 0, so 2 is the third button.
    EXPECT_EQ(PushedAmong({Id::kScanMode1Id, Id::kScanMode2Id, Id::kScanMode3Id}), std::set<int>{Id::kScanMode3Id});
    // AIVP 0 pushes the button for level one, so the value must not be read as "off" or as the
    // first button.
    EXPECT_EQ(PushedAmong({Id::kAudioLevelHalfId, Id::kAudioLevelOneId}), std::set<int>{Id::kAudioLevelOneId});
    // Audio value 2 is the first RCA button and 3 the second.
    EXPECT_EQ(PushedAmong({Id::kAudioHdmiId, Id::kAudioStereoMiniId, Id::kAudioRca1Id, Id::kAudioRca2Id}),
              std::set<int>{Id::kAudioRca1Id});
    EXPECT_EQ(PushedAmong({Id::kFanAutoId, Id::kFan1Id, Id::kFan2Id, Id::kFan3Id, Id::kFan4Id}),
              std::set<int>{Id::kFan4Id});
    EXPECT_EQ(PushedAmong({Id::kDateYmdId, Id::kDateMdyId, Id::kDateDmyId}), std::set<int>{Id::kDateMdyId});
    EXPECT_EQ(PushedAmong({Id::kTime12Id, Id::kTime24Id}), std::set<int>{Id::kTime12Id});
    // For this list the position is the CSYS value itself.
    EXPECT_EQ(List(Id::kColorSystemListId)->currentIndex(), 3);
    EXPECT_EQ(List(Id::kColorSystemListId)->currentText(), "SECAM");
    EXPECT_TRUE(Control(Id::kSelfAdjustLabelId)->isVisible());
    EXPECT_FALSE(Control(Id::kSelfAdjustCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible()) << "Send is a multi-mode button";

    // Values outside a row's buttons push its fallback button.
    settings.option.DTFT = 7;
    settings.option.AADJ = 5;
    settings.option.audioSelect[9] = 9;
    // The record was changed behind the page's back, so the page has to be told to draw it.
    Page().Refresh();
    EXPECT_EQ(PushedAmong({Id::kDateYmdId, Id::kDateMdyId, Id::kDateDmyId}), std::set<int>{Id::kDateYmdId});
    EXPECT_EQ(PushedAmong({Id::kSelfAdjustOnId, Id::kSelfAdjustOffId}), std::set<int>{Id::kSelfAdjustOnId});
    // The fallback need not be the first button of a row: an audio select of 9 pushes the stereo
    // mini button, not the HDMI one.
    EXPECT_EQ(PushedAmong({Id::kAudioHdmiId, Id::kAudioStereoMiniId, Id::kAudioRca1Id, Id::kAudioRca2Id}),
              std::set<int>{Id::kAudioStereoMiniId});
    // The button pushed for such a value counts as pushed: clicking it sends nothing and keeps the value.
    hub.clearLog();
    Click(Id::kSelfAdjustOnId);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(settings.option.AADJ, 5);

    // With no input the page keeps what it shows.
    settings.option.FCTL = 1;
    // The fan value was changed to 1 just before, so a redraw would push another button and show
    // up in the check.
    Page().SetInputMode(0);
    EXPECT_TRUE(Latched(Id::kFan4Id)->IsPushed());

    // Shown again: not read again.
    hub.clearLog();
    // The CONTROL page was read when the tab control was first shown, so going back to it adds no
    // queries either and the log stays empty.
    ClickTab(0);
    ClickTab(kOptionTab);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OptionPageTest, SingleModeSendsAClickAtOnceToTheCaretMonitorOnly) {
    AddMonitorModels({"QVR-7709", "QVR-7709"}, kWithBoard);
    // The caret is on monitor 2, which is index 1 in the log checks below.
    OpenOption(false, {2}, 9);
    hub.clearLog();

    Click(Id::kSelfAdjustOffId);
    Click(Id::kSelfAdjustOffId); // already pushed: nothing sent
    Click(Id::kAudioRca1Id);
    Click(Id::kTime12Id);
    // Input 9 is a video input, so the power button sends PMAV; the PC inputs use PMNG.
    Click(Id::kPowerOnId);
    NextColorSystem();
    // Six actions give five lines, in the order of the actions, because the second click on a
    // pushed button sends nothing.
    EXPECT_EQ(Received(1), (Strings{"AADJ0000", "ASVA0002", "TMFT0001", "PMAV0001", "CSYS0001"}));
    EXPECT_TRUE(Received(0).empty());
    // The simulated monitor's own state shows that the command was accepted and not only received.
    EXPECT_EQ(monitors[1].sim->get("ASVA"), 2);
    EXPECT_EQ(settings.option.AADJ, 0);
    EXPECT_EQ(settings.option.audioSelect[9], 2);
    EXPECT_EQ(settings.option.TMFT, 1);
    EXPECT_EQ(settings.option.PMAV, 1);
    EXPECT_EQ(PushedAmong({Id::kPowerOnId, Id::kPowerOffId}), std::set<int>{Id::kPowerOnId});
    EXPECT_EQ(settings.option.CSYS, 1);
    EXPECT_EQ(PushedAmong({Id::kSelfAdjustOnId, Id::kSelfAdjustOffId}), std::set<int>{Id::kSelfAdjustOffId});
    EXPECT_EQ(PushedAmong({Id::kAudioHdmiId, Id::kAudioStereoMiniId, Id::kAudioRca1Id, Id::kAudioRca2Id}),
              std::set<int>{Id::kAudioRca1Id});
    EXPECT_FALSE(Ticked(Id::kSelfAdjustCheckId)) << "single mode ticks nothing";

    // The audio select is the current input's own: on the analogue PC input 4 the same buttons send ASCP.
    ShowSelection(4, true);
    ClickTab(kOptionTab);
    hub.clearLog();
    Click(Id::kAudioRca2Id);
    EXPECT_EQ(Received(1), Strings{"ASCP0003"});
    EXPECT_EQ(settings.option.audioSelect[4], 3);
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OptionPageTest, ARefusedSendKeepsTheOldValueOnScreen) {
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    monitors[0].sim->set("AOUT", 2);
    monitors[0].sim->set("CSYS", 3);
    // The faults cover sets only, so the read on opening still succeeds and brings in the old
    // values 2 and 3.
    monitors[0].sim->addFault(RefuseSets("AOUT"));
    monitors[0].sim->addFault(RefuseSets("CSYS"));
    OpenOption(false, {1}, 9);
    hub.clearLog();
    // One answer for each refused command. Both must be queued before the clicks, as a box without
    // a scripted answer fails the test.
    boxes.Answer(Choice::SkipCommand).Answer(Choice::SkipCommand);

    Click(Id::kFixedId);
    NextColorSystem();
    // Each command appears once, which shows that a refused set is not repeated.
    EXPECT_EQ(Received(0), (Strings{"AOUT0001", "CSYS0004"}));
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(settings.option.AOUT, 2);
    EXPECT_EQ(PushedAmong({Id::kVariable1Id, Id::kVariable2Id, Id::kFixedId}), std::set<int>{Id::kVariable2Id});
    EXPECT_EQ(settings.option.CSYS, 3);
    // The key press had already moved the list to position 4, so the page has to put it back to 3
    // after the refusal.
    EXPECT_EQ(List(Id::kColorSystemListId)->currentIndex(), 3);
}

TEST_F(OptionPageTest, ClockAndInputSignalGoOutAtOnceInBothModes) {
    AddMonitorModels({"QVR-7709", "QVR-7709", "QVR-7709"}, kWithBoard);
    // Monitors 1 and 3 are ticked and 2 is not, so index 1 has to stay silent.
    OpenOption(true, {1, 3}, 3);
    Click(Id::kClockId);
    Click(Id::kPx640x480Id);
    Click(Id::kPx1680x1050Id);
    // The clock command packs year, month, day, hour and minute as two digits each and drops the
    // seconds, hence 0504 at the end for 05:04:33. The PXSL number belongs to the button pressed
    // and is not a count of clicks.
    const Strings sent{"DATE2612170504", "PXSL0006", "PXSL0007"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);
    EXPECT_EQ(Page().BuildSendRecords(false, nullptr), 0) << "neither ticks a row";
    EXPECT_FALSE(Latched(Id::kClockId)) << "the clock and input signal buttons are not latched";

    // Single mode: the caret monitor, with the time the computer's clock gives now.
    clock.Advance(60'000);
    // The tree and the tab control each keep their own mode, so both are switched. The tree comes
    // before Select, which ticks a box or moves the caret according to the tree's mode.
    tree->SetCheckMode(false);
    tabs->SetMultiMode(false);
    Select(2);
    ShowSelection(3, true);
    ClickTab(kOptionTab);
    hub.clearLog();
    Click(Id::kClockId);
    Click(Id::kPx768AutoId);
    EXPECT_EQ(Received(1), (Strings{"DATE2612170505", "PXSL0009"}));
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

// ---- Multi mode ----

TEST_F(OptionPageTest, MultiModeTicksClicksAndSendsTheTickedRowsToTheTickedMonitors) {
    AddMonitorModels({"QVR-7709", "QVR-7709", "QVR-7709"}, kWithBoard);
    OpenOption(true, {1, 3}, 9);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "multi mode reads nothing when the page is shown";
    // In multi mode the check box takes the place of the row's label, the reverse of what the
    // single mode test expects.
    EXPECT_TRUE(Control(Id::kSelfAdjustCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kSelfAdjustLabelId)->isVisible());
    EXPECT_TRUE(Control(Id::kAudioSelectCheckId)->isVisible());
    EXPECT_TRUE(Control(Id::kColorSystemCheckId)->isVisible());
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());

    Click(Id::kSelfAdjustOffId);
    Click(Id::kAudioRca1Id);
    NextColorSystem();
    // Scan mode 1 is the default value, so its button is already pushed and the click changes
    // nothing.
    Click(Id::kScanMode1Id); // already pushed: not even ticked
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "a click only ticks";
    EXPECT_TRUE(Ticked(Id::kSelfAdjustCheckId));
    EXPECT_TRUE(Ticked(Id::kAudioSelectCheckId));
    EXPECT_TRUE(Ticked(Id::kColorSystemCheckId));
    EXPECT_FALSE(Ticked(Id::kScanCheckId));
    // The button shows the new value before anything is sent, because a click in multi mode
    // changes the record and leaves sending to Send.
    EXPECT_TRUE(Latched(Id::kSelfAdjustOffId)->IsPushed());

    Click(Id::kSendId);
    // The lines follow the page's record order, not the order of the clicks: CSYS was chosen last
    // but goes out first.
    const Strings sent{"CSYS0001", "AADJ0000", "ASVA0002"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);
    EXPECT_TRUE(Ticked(Id::kSelfAdjustCheckId)) << "the rows stay ticked after Send";

    // A row disabled by a new input loses its tick: SCAN MODE on a PC input.
    Click(Id::kScanMode2Id);
    ASSERT_TRUE(Ticked(Id::kScanCheckId));
    // Set on the tab control directly, without ShowSelection, so the records are not reset and the
    // page stays open. The lost tick is then due to the new input alone.
    tabs->SetInputMode(3, true, 0);
    EXPECT_FALSE(Control(Id::kScanMode2Id)->isEnabled());
    EXPECT_FALSE(Ticked(Id::kScanCheckId));

    // Nothing ticked: the warning, nothing sent.
    tabs->SetMultiMode(false);
    tabs->SetMultiMode(true);
    ShowSelection(9, true);
    ClickTab(kOptionTab);
    hub.clearLog();
    // The answer is queued before the click, because the prompt appears while the click is still
    // being handled.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ExpectOneBox(kIdsCheckItemToSend, ui::MB_ICONWARNING);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty());
}

TEST_F(OptionPageTest, ReceiveReadsTheMonitorChosenAmongTheTickedOnes) {
    AddMonitorModels({"QVR-7709", "QVR-7709"}, kWithBoard);
    // Only the second monitor differs from the defaults, so these values on the page prove which
    // monitor was read.
    monitors[1].sim->set("FCTL", 2);
    monitors[1].sim->set("PTDF", 1);
    OpenOption(true, {1, 2}, 9);
    // Checked before the read as well, so that the disabled state afterwards can only come from
    // the pattern just received.
    ASSERT_TRUE(Control(Id::kSelfAdjustOnId)->isEnabled());
    // Index 1 is the second entry of the chooser. The script must exist before the click that
    // opens it.
    ChooserScript chooser(1);
    Click(Id::kReceiveId);
    // Without this a page that read a monitor and never asked which one could pass unnoticed.
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Received(1), kReadFamily7Video);
    EXPECT_EQ(settings.option.received, 1);
    // The pattern is stored in the PICTURE block although the OPTION page reads it, so both pages
    // see the same value.
    EXPECT_EQ(settings.picture.PTDF, 1);
    EXPECT_TRUE(Latched(Id::kFan2Id)->IsPushed());
    EXPECT_FALSE(Control(Id::kSelfAdjustOnId)->isEnabled()) << "the display colour pattern now locks SELF ADJUST";
    // With the pattern on, AADJ, SCAN and CSYS are left out, which gives the same ten records as
    // the case Family7VideoWithDisplayPatternOn.
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 10);
}

TEST_F(OptionPageTest, WithoutAMonitorSendReceiveAndClockSaySoAndInputSignalIsSilent) {
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    OpenOption(true, {1}, 3);
    // Ticks a row first, so that Send cannot stop at the warning about nothing being ticked and
    // has to report the missing monitor.
    Click(Id::kSelfAdjustOffId);
    // Unticks the only chosen monitor without calling ShowSelection, so the page still has its
    // input and its buttons can be clicked.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    for (int id : {Id::kSendId, Id::kReceiveId, Id::kClockId}) {
        // Each of the three clicks uses up one answer, so one is queued per pass.
        prompts_.AnswerMessage(ui::IDOK);
        Click(id);
    }
    Click(Id::kPx640x480Id);
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    // The input signal button was clicked as well, so a fourth prompt would show here.
    ASSERT_EQ(calls.size(), 3u) << "none for the input signal button";
    for (const ui::PromptCall& call : calls) {
        EXPECT_EQ(call.message.textId, kIdsSelectMonitor);
        // A missing monitor is reported as an error, whereas Send with nothing ticked gives only a
        // warning.
        EXPECT_EQ(call.Icon(), ui::MB_ICONERROR);
    }
    EXPECT_TRUE(Received(0).empty());
}

} // namespace
