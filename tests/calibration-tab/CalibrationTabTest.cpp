// The calibration tab's run and result area on the calibration page in a host window, offscreen, over a monitor
// tree and data folder of their own whose monitors are simulated on loopback: what the page shows for a selection
// and in multi mode, a single run's result with verdict and diagram, the calibration file it saves and the
// monitor it restores (also when that save fails), a cancelled run, the checks that keep a run from touching a
// monitor that is not ready, the saved result file and the buttons that act on the monitor.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CalibrationCopyDlg.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/clock.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/PickedLink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Tab = CCalibrationCalibTab;
using Strings = std::vector<std::string>;

// The monitors, by number: two of a user-gamma model that shows colour patches ("PATC"), one of a white-point
// model that shows none.
constexpr int kFirst = 1;   // QVR-7706
constexpr int kSecond = 2;  // QVR-7706
constexpr int kNoPatch = 3; // QVR-7705
// Indexed by monitor number minus one, so the order must follow the three constants above. SetUp
// makes one simulated monitor and one panel record per entry.
const char* const kModels[] = {"QVR-7706", "QVR-7706", "QVR-7705"};

// ResultTexts reads the labels in this order, and the expected lists in the tests are written to
// match: white and black brightness, the three primaries, white point, colour temperature, gamma.
// Moving an entry here means moving it in those lists too.
constexpr int kResultTextIds[] = {
    Tab::kWhiteBrightnessId, Tab::kBlackBrightnessId, Tab::kRedId,        Tab::kGreenId, Tab::kBlueId,
    Tab::kWhitePointId,      Tab::kColorTempResultId, Tab::kGammaResultId};

// Reads in binary, so line ends come back as they stand in the file. A file that cannot be opened
// gives an empty string, which makes a HasSubstr check on it fail rather than crash.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first, because opening an output stream does not create them. A failed
// write goes unreported here and shows only in the checks that follow.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Tests open the page first, then choose a monitor, because the helpers that need a panel look it
// up in the page's tree. PutRunResult and Prepare together stand in for a finished run: one fills
// the tab's result record, the other sets the monitor and the page's prepare state.
// TakeSingleRunResult can then be tested without a sensor or a real measurement.
class CalibrationTabTest : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        // MODELNUM has to match the number of [ModelN] sections, and each name in kModels needs a
        // section here. CALIBTYPE is what separates the two kinds of model the tests use: 2 for
        // the user-gamma model, 1 for the white-point model with its 6 points.
        WriteFile(programFolder_ + "/display.ini", "[ModelSection]\r\nMODELNUM=2\r\n"
                                                   "[Model1]\r\nMODELNAME=QVR-7706\r\nCALIBTYPE=2\r\n"
                                                   "[Model2]\r\nMODELNAME=QVR-7705\r\nCALIBTYPE=1\r\n"
                                                   "CALIBPOINTNUM=6\r\n");
        std::vector<TOLVEX_PANEL_DATA> records;
        for (int number = 1; number <= static_cast<int>(std::size(kModels)); ++number) {
            const std::string address = "127.0.23." + std::to_string(number);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            monitors.push_back({number, &hub.addMonitor(endpoint, sim::Profile{})});
            // The literal zeros give a three-digit number only up to monitor 9. The same holds for
            // the serial number below.
            const std::string name = "[00" + std::to_string(number) + "] Monitor";
            TOLVEX_PANEL_DATA record = Monitor(number, name.c_str(), 0, kModels[number - 1]);
            // PutRunResult builds the same serial number, and the tests expect it in file names
            // such as QVR-7706_SN001_C.ini, so the format must stay the same in all three places.
            std::snprintf(record.serialNo, sizeof record.serialNo, "SN00%d", number);
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            records.push_back(record);
        }
        WritePanels(records);
    }
    // calPage is a plain pointer that deletes nothing. It is cleared before the base class tears
    // down, so that no later step can reach a page that is already gone.
    void TearDown() override {
        calPage = nullptr;
        OperationPageTest::TearDown();
    }

    // The host has to be shown as well as the page, since a Qt widget counts as visible only when
    // all its ancestors are, and Shown relies on that. A failed ASSERT in this helper leaves only
    // the helper; the calling test goes on.
    void OpenCalibrationPage() {
        host = std::make_unique<QWidget>();
        host->resize(1100, 900);
        calPage = new CCalibrationDlg;
        ASSERT_TRUE(calPage->Create(host.get()));
        calPage->show();
        host->show();
        calPage->Tabs().ShowPage(CCalibrationTabCtrl::kCalibrationTab);
    }
    PANEL_DATA* Panel(int number) const {
        return calPage->Tree().GetItemData(calPage->Tree().FindItemByNumber(number, false));
    }
    // Single mode: the caret on the monitor. Multi mode: its check box toggled.
    void Choose(int number) {
        ASSERT_NE(Panel(number), nullptr);
        if (calPage->IsMultiMode()) {
            // Setting the check from code is followed by a direct call of the click handler, so
            // that the page takes up the new selection. The box is always set to true, so calls
            // add up: Choose(kFirst) and then Choose(kSecond) leaves both monitors ticked.
            calPage->Tree().SetCheck(calPage->Tree().FindItemByNumber(number, false), true);
            calPage->OnItemClick(calPage->Tree().FindItemByNumber(number, false), true);
        } else {
            calPage->Tree().SelectItemByData(Panel(number));
        }
    }
    void OpenOn(int number) {
        OpenCalibrationPage();
        Choose(number);
        ASSERT_TRUE(tab().IsAvailable());
        // Drops whatever opening the page and selecting the monitor sent, so that a later check of
        // Received sees only the traffic of the step under test.
        hub.clearLog();
    }
    // The monitor's preset file, as calibration mode ON leaves it, with its display pattern on or off.
    void SetCalibrationMode(int number, bool patternOn = false) {
        // The path comes from the monitor's panel data, so the page must be open before this is
        // called. Without this file a run is refused with the "NOT ON" warning; with On=1 it is
        // also refused when the pattern comes from the PC.
        WriteFile(CalibrationPresetPath(*Panel(number)),
                  std::string("[PatternDisp]\r\nOn=") + (patternOn ? "1" : "0") + "\r\n");
    }
    // A result as a finished run leaves it in the tab: read from a saved calibration file, the brightness missed.
    void PutRunResult(int number) {
        CCalibrationData saved;
        saved.SetMonitor(kModels[number - 1], "SN00" + std::to_string(number), 1);
        // The values carry more digits than the page shows, so a test can tell a rounded text from
        // the stored number. No gamma table is set here, which lets a test prove that a table
        // found in a saved file was added later.
        saved.GetResult().Set(249.96, 0.254, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.31271, 0.32905, 6504, 2.196, 0, 0, 0);
        saved.INPS = 2;
        const std::string path = folder_.File("run.ini");
        ASSERT_TRUE(saved.SaveAs(path, true));
        CCalibrationData& record = tab().ResultRecord();
        ASSERT_EQ(record.Load(path), 1);
        // Set after Load, on the tab's own record. This missed brightness is what makes the
        // verdict NG in the tests that judge the result.
        record.GetResult().SetBrightnessState(1);
    }
    // The monitor as a run leaves it prepared: switched to input 2 for the display's pattern from input 3.
    void Prepare(int number) {
        // The current input 2 and the previous input 3 differ on purpose: only a real restore
        // brings INPS back to 3. The whole prepare state is reset first so that nothing from an
        // earlier step remains in it.
        Sim(number).set("INPS", 2);
        calPage->PrepareState() = ST_PREPARE_STATE{};
        calPage->PrepareState().terminalSwitch = 0;
        calPage->PrepareState().previousInput = 3;
    }

    sim::Monitor& Sim(int number) const { return *monitors[static_cast<std::size_t>(number - 1)].sim; }
    Tab& tab() const { return calPage->Tabs().CalibrationTab(); }
    QWidget* Control(int id) const { return ui::FindControlWidget(&tab(), id); }
    bool Shown(int id) const { return Control(id)->isVisible(); }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // QAbstractButton::click does nothing on a disabled button, so a test that clicks one sees no
    // effect rather than an error. It does not need the button to be visible.
    void Click(int id) const { ui::FindControl<QAbstractButton>(&tab(), id)->click(); }
    std::string Text(int id) const {
        // Tries a label, then a plain text box, and takes anything else for a line edit without
        // checking, so the id must belong to one of these three. A plain text box returns its line
        // breaks as a single line feed, even when the text was set with CR LF.
        QWidget* control = Control(id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return ui::ToStdString(label->text());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            return ui::ToStdString(plain->toPlainText());
        return ui::ToStdString(qobject_cast<QLineEdit*>(control)->text());
    }
    Strings ResultTexts() const {
        Strings texts;
        for (const int id : kResultTextIds)
            texts.push_back(Text(id));
        return texts;
    }
    // One text and the diagram stand for the whole result area; both must be visible.
    bool ResultShown() const { return Shown(Tab::kWhiteBrightnessId) && Shown(Tab::kDiagramId); }
    std::string CalibrationFolder() const { return dataFolder_ + "/CalibrationData"; }
    // The files of the calibration data folder whose name ends in suffix.
    Strings CalibrationFiles(const std::string& suffix) const {
        // With the error code passed in, a folder that does not exist gives an empty list instead
        // of an exception. An empty suffix matches every name, which the failure message of one
        // test uses to print the whole folder. Directory order is not defined, so check the count
        // before using an entry by index.
        Strings names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(CalibrationFolder(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        return names;
    }
    std::vector<ui::PromptCall> Calls() const { return prompts_.Calls(); }

    CCalibrationDlg* calPage = nullptr;
    // The waits of the monitors' restart after a picture reset take no time.
    platform::FakeClock clock;
    // Declared after the clock it refers to, so it is built later and destroyed first; the fake
    // clock outlives its use.
    platform::ScopedClock useClock{clock};
};

// ---- What the page shows ----

TEST_F(CalibrationTabTest, UntilAMonitorCanBeCalibratedOnlyTheGuideTextShows) {
    OpenCalibrationPage();
    EXPECT_TRUE(Shown(Tab::kStatusId));
    EXPECT_EQ(Text(Tab::kStatusId), "Please select monitor.");
    for (const int id : {Tab::kRunId, Tab::kResultGroupId, Tab::kSaveResultId, Tab::kApplyId, Tab::kSaveFilesId,
                         Tab::kSummaryId, Tab::kWhiteBrightnessId, Tab::kBackId})
        EXPECT_FALSE(Shown(id)) << id;
    // Enabled and visible are separate states in Qt, so the hidden buttons are checked for being
    // disabled as well.
    EXPECT_FALSE(Enabled(Tab::kSaveResultId));
    EXPECT_FALSE(Enabled(Tab::kApplyId));
    EXPECT_TRUE(ui::FindControl<QAbstractButton>(&tab(), Tab::kSaveFilesId)->isChecked());
    EXPECT_EQ(Text(Tab::kFolderId), dataFolder_ + "/CalibrationUserData");
    EXPECT_THAT(ui::ToStdString(Control(Tab::kRunId)->toolTip()), HasSubstr("Please select [Multi Mode]"));

    Choose(kFirst);
    EXPECT_FALSE(Shown(Tab::kStatusId));
    for (const int id : {Tab::kRunId, Tab::kResultGroupId, Tab::kSaveResultId, Tab::kApplyId, Tab::kLoadId})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_TRUE(Enabled(Tab::kRunId));
    // No run yet: no result, and single mode has no result files.
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
    EXPECT_FALSE(Shown(Tab::kSaveFilesId));
    EXPECT_FALSE(Shown(Tab::kBackId)) << "nothing shows the button";
}

TEST_F(CalibrationTabTest, MultiModeUsesTheDisplaysPatternAndOffersTheResultFolder) {
    OpenOn(kFirst);
    Click(Tab::kPatternInPcId);
    // Index 2 is the third entry of the grayscale list. The list in multi mode has only two,
    // indices 0 and 1, so the switch below starts from a choice that the shorter list cannot hold.
    ASSERT_EQ(tab().GetGrayscaleIndex(), 2);
    calPage->OnMultiMode();
    Choose(kFirst);
    Choose(kSecond);
    ASSERT_TRUE(tab().IsAvailable());
    EXPECT_TRUE(tab().IsPatternInDisplay());
    EXPECT_FALSE(Enabled(Tab::kPatternInPcId));
    // The display's own pattern has no more than 16 steps.
    EXPECT_EQ(ui::FindControl<QComboBox>(&tab(), Tab::kGrayscaleListId)->count(), 2);
    for (const int id : {Tab::kSaveFilesId, Tab::kFolderId, Tab::kBrowseId})
        EXPECT_TRUE(Shown(id)) << id;

    // The box starts ticked, so this first click clears it and locks the folder controls, and the
    // second one ticks it again. Browse must be enabled by then, or its click would open no folder
    // dialog.
    Click(Tab::kSaveFilesId);
    EXPECT_FALSE(Enabled(Tab::kFolderId));
    EXPECT_FALSE(Enabled(Tab::kBrowseId));
    Click(Tab::kSaveFilesId);
    EXPECT_TRUE(Enabled(Tab::kBrowseId));
    // An answer has to be queued before the click that needs it, because the prompt is opened and
    // answered inside that click.
    prompts_.AnswerFolder(dataFolder_ + "/Results");
    Click(Tab::kBrowseId);
    EXPECT_EQ(Text(Tab::kFolderId), dataFolder_ + "/Results");
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].folder.title, "Select a Folder");
    EXPECT_EQ(Calls()[0].folder.folder, dataFolder_ + "/CalibrationUserData");

    calPage->OnSingleMode();
    Choose(kFirst);
    EXPECT_TRUE(Enabled(Tab::kPatternInPcId));
    EXPECT_FALSE(Shown(Tab::kSaveFilesId));
}

// ---- A single run's result ----

TEST_F(CalibrationTabTest, ARunsResultIsShownJudgedSavedAndTheMonitorRestored) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    Prepare(kFirst);
    tab().TakeSingleRunResult(true);

    // The texts round the stored values: 249.96 becomes 250.0, 0.254 becomes 0.3, 0.32905 becomes
    // 0.3291 and 2.196 becomes 2.20.
    EXPECT_THAT(ResultTexts(), ElementsAre("White  : 250.0 cd/m2", "Black  : 0.3 cd/m2", "Red    : ( 0.6400, 0.3300 )",
                                           "Green  : ( 0.3000, 0.6000 )", "Blue   : ( 0.1500, 0.0600 )",
                                           "White  : ( 0.3127, 0.3291 )", "6504 K", "2.20"));
    EXPECT_EQ(Text(Tab::kHeadlineId), "NG");
    EXPECT_EQ(Text(Tab::kCommentId), ui::LoadResString(7329));
    EXPECT_EQ(tab().ResultRecord().Result, "NG");
    EXPECT_EQ(tab().ResultRecord().ResultComment, ui::LoadResString(7329));
    EXPECT_TRUE(ResultShown());
    for (const int id : {Tab::kHeadlineId, Tab::kCommentId, Tab::kBrightnessLabelId, Tab::kCoordinateLabelId,
                         Tab::kColorTempLabelId, Tab::kGammaLabelId, Tab::kDiagramXAxisId, Tab::kDiagramYAxisId})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(Tab::kSummaryId));
    EXPECT_TRUE(Enabled(Tab::kSaveResultId));
    EXPECT_TRUE(Enabled(Tab::kApplyId));
    const auto* diagram = static_cast<const CColorGeometry*>(Control(Tab::kDiagramId));
    EXPECT_DOUBLE_EQ(diagram->Points()[CColorGeometry::kGreenY], 0.6);
    // The diagram gets the stored 0.32905, not the 0.3291 of the label.
    EXPECT_DOUBLE_EQ(diagram->Points()[CColorGeometry::kWhiteY], 0.32905);

    // The calibration file with the monitor's gamma table, then the monitor back on its own input.
    const Strings files = CalibrationFiles("_C1.ini");
    // An ASSERT, because files[0] is read next and would be out of range in an empty list. The
    // message prints every file in the folder to show what was written instead.
    ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(CalibrationFiles(""));
    CCalibrationData saved;
    ASSERT_EQ(saved.Load(CalibrationFolder() + "/" + files[0]), 1);
    EXPECT_EQ(saved.Type, 1);
    // The record put in place above had no table, so these 512 entries must have been added while
    // the result was taken and saved.
    EXPECT_EQ(saved.GetRange(), 512);
    EXPECT_EQ(Sim(kFirst).get("INPS"), 3);
    EXPECT_EQ(tab().ResultView().LastMonitorNumber(), kFirst);

    // The result belongs to its monitor.
    Choose(kSecond);
    // Only the display depends on the selection: the record itself is kept, so choosing the first
    // monitor again brings the result back without another run.
    EXPECT_FALSE(ResultShown());
    EXPECT_FALSE(Enabled(Tab::kSaveResultId));
    Choose(kFirst);
    EXPECT_TRUE(ResultShown());
    EXPECT_TRUE(Enabled(Tab::kApplyId));
}

TEST_F(CalibrationTabTest, AFailedCalibrationFileStillRestoresTheMonitor) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    Prepare(kFirst);
    // The folder of the calibration files cannot be made.
    fs::remove_all(CalibrationFolder());
    // A plain file now has the folder's name, so the folder cannot be created. The real folder had
    // to be removed first, since a file cannot be written over a directory.
    WriteFile(CalibrationFolder(), "not a folder");
    prompts_.AnswerMessage(ui::IDOK);
    tab().TakeSingleRunResult(true);

    ASSERT_EQ(Calls().size(), 1u) << "the save reports its own failure";
    EXPECT_EQ(Sim(kFirst).get("INPS"), 3);
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(Text(Tab::kHeadlineId), "NG");
}

struct PrimariesCase {
    const char* name;
    int monitor;
    bool patternInPc;
    const char* red;
};

// Inherits the whole page fixture and adds the parameter, so each case runs on a fresh page with
// its own simulated monitors.
class PrimariesTest : public CalibrationTabTest, public ::testing::WithParamInterface<PrimariesCase> {};

// The record holds the same primaries in every case, so dashes can come only from how the result
// is shown. The pattern source has to be chosen before ShowCalibrationResult. White point and
// gamma stay readable in all cases.
TEST_P(PrimariesTest, PrimariesShowAsDashesOnlyWhenTheDisplaysPatternHadNoColourPatch) {
    const PrimariesCase& c = GetParam();
    OpenOn(c.monitor);
    if (c.patternInPc)
        Click(Tab::kPatternInPcId);
    PutRunResult(c.monitor);
    tab().ShowCalibrationResult();
    EXPECT_EQ(Text(Tab::kRedId), c.red);
    EXPECT_EQ(Text(Tab::kWhitePointId), "White  : ( 0.3127, 0.3291 )");
    EXPECT_EQ(Text(Tab::kGammaResultId), "2.20");
}

// Dashes need both conditions at once: a model without colour patches and the display's own
// pattern. The second row changes only the pattern source and the third only the model, and each
// brings the numbers back.
INSTANTIATE_TEST_SUITE_P(
    Sources, PrimariesTest,
    ::testing::Values(PrimariesCase{"DisplayPatternWithoutPatch", kNoPatch, false, "Red     :( ---, --- )"},
                      PrimariesCase{"PcPattern", kNoPatch, true, "Red    : ( 0.6400, 0.3300 )"},
                      PrimariesCase{"DisplayPatternWithPatch", kFirst, false, "Red    : ( 0.6400, 0.3300 )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationTabTest, ACancelledRunShowsItsCommentAndTouchesNothing) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    Prepare(kFirst);
    tab().TakeSingleRunResult(true);
    ASSERT_TRUE(ResultShown());
    // A completed run comes first so that there are results for the cancelled one to clear. Its
    // restore traffic is dropped here, so the empty log below speaks for the cancellation alone.
    hub.clearLog();

    tab().TakeSingleRunResult(false);
    EXPECT_EQ(Text(Tab::kCommentId), "Calibration has been cancelled.");
    EXPECT_THAT(ResultTexts(), ElementsAre("", "", "", "", "", "", "", ""));
    EXPECT_EQ(Text(Tab::kHeadlineId), "");
    EXPECT_FALSE(Enabled(Tab::kSaveResultId));
    // With -1 no monitor is recorded as the last one calibrated.
    EXPECT_EQ(tab().ResultView().LastMonitorNumber(), -1);
    // Received counts from 0, so index 0 is monitor 1.
    EXPECT_THAT(Received(0), IsEmpty());
    EXPECT_EQ(CalibrationFiles("_C1.ini").size(), 1u) << "only the earlier run's file";

    // In multi mode the comment shows once, then nothing.
    calPage->OnMultiMode();
    Choose(kFirst);
    EXPECT_TRUE(Shown(Tab::kCommentId));
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
    Choose(kSecond);
    EXPECT_FALSE(Shown(Tab::kCommentId));
    EXPECT_FALSE(Shown(Tab::kSummaryId));
}

// The operator runs the calibration of one monitor and cancels it at the sensor's positioning, then clicks another
// monitor in the tree, which never ran: no result and no comment show for it; back on the first one the comment of
// its cancelled run shows again.
TEST_F(CalibrationTabTest, ACancelledRunsCommentShowsForItsOwnMonitorOnly) {
    OpenCalibrationPage();
    // The rows' positions are used for real pointer clicks, so the window must be on display
    // before they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    CPanelTreeCtrl& tree = calPage->Tree();
    const auto clickMonitor = [&](int number) {
        const QRect place = tree.visualItemRect(tree.FindItemByNumber(number, false));
        const QPoint at(place.left() + 40, place.center().y());
        pointer::Press(tree.viewport(), at);
        pointer::Release(tree.viewport(), at);
        // Proves that the click hit the intended row. ASSERT needs a function returning void,
        // which this lambda is.
        ASSERT_EQ(tree.GetCaretItemData()->number, number);
    };
    clickMonitor(kFirst);
    SetCalibrationMode(kFirst);
    pointer::Click(Control(Tab::kPatternInPcId));
    int positionings = 0;
    // The click on Run does not return while the positioning window is open, so the answer must
    // come from a timer that fires inside that window's event loop.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const bool positioning = dynamic_cast<CInstrumentSetPositionDlg*>(window) != nullptr ||
                                     dynamic_cast<CInstrumentSetPositionSimpleDlg*>(window) != nullptr;
            // The timer fires every 5 ms and may meet the same window again before it has closed.
            // The property marks it as answered, so each window gets one click and counts once.
            if (positioning && window->isVisible() && !window->property("answered").toBool()) {
                window->setProperty("answered", true);
                ++positionings;
                pointer::Click(ui::FindControlWidget(window, ui::IDCANCEL));
            }
        }
    });
    operatorHand.start(5);
    pointer::Click(Control(Tab::kRunId));
    operatorHand.stop();
    // Exactly one positioning window shows that the run got past its checks and was cancelled
    // there. With none, the comment below would prove nothing.
    ASSERT_EQ(positionings, 1);
    EXPECT_TRUE(Shown(Tab::kCommentId));
    EXPECT_EQ(Text(Tab::kCommentId), "Calibration has been cancelled.");

    clickMonitor(kSecond);
    ASSERT_TRUE(tab().IsAvailable());
    for (const int id : {Tab::kHeadlineId, Tab::kCommentId, Tab::kWhiteBrightnessId, Tab::kDiagramId})
        EXPECT_FALSE(Shown(id)) << id;

    clickMonitor(kFirst);
    EXPECT_TRUE(Shown(Tab::kCommentId));
    EXPECT_EQ(Text(Tab::kCommentId), "Calibration has been cancelled.");
    EXPECT_FALSE(Enabled(Tab::kSaveResultId));
    EXPECT_TRUE(pointer::PointerFree());
}

// ---- Before a run ----

TEST_F(CalibrationTabTest, AMonitorNotInCalibrationModeOrShowingThePatternIsNotTouched) {
    OpenOn(kFirst);
    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kRunId);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message.text,
              "Calibration mode for Monitor[001] is NOT ON. \nPlease set Calibration mode ON.");
    EXPECT_EQ(Calls()[0].Icon(), ui::MB_ICONWARNING);

    // The display pattern stands in the way of the PC's pattern only.
    SetCalibrationMode(kFirst, true);
    Click(Tab::kPatternInPcId);
    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kRunId);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].message.text, "Display Pattern is ON. Please set to OFF before calibrate.");
    EXPECT_EQ(Calls()[1].Icon(), ui::MB_ICONERROR);

    EXPECT_THAT(Received(0), IsEmpty());
    EXPECT_THAT(CalibrationFiles("_.ini"), IsEmpty()) << "no current-data file";
}

// All refused monitors are gathered into one box. With neither in calibration mode it names
// [001],[002]; once the first has its preset file only [002] is left, and that one still stops the
// run for both.
TEST_F(CalibrationTabTest, AMultiRunNamesEveryTickedMonitorNotInCalibrationModeAndStartsNothing) {
    OpenCalibrationPage();
    calPage->OnMultiMode();
    Choose(kFirst);
    Choose(kSecond);
    ASSERT_TRUE(tab().IsAvailable());
    ASSERT_TRUE(Shown(Tab::kRunId));
    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kRunId);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message.text,
              "Calibration mode for Monitor,[001],[002] is NOT ON. \nPlease set Calibration mode ON.");
    EXPECT_EQ(Calls()[0].Icon(), ui::MB_ICONWARNING);

    SetCalibrationMode(kFirst);
    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kRunId);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].message.text,
              "Calibration mode for Monitor,[002] is NOT ON. \nPlease set Calibration mode ON.");
    EXPECT_FALSE(fs::exists(dataFolder_ + "/CalibrationUserData")) << "no result folder for a refused run";
    for (int monitor = 0; monitor < 2; ++monitor)
        EXPECT_THAT(Received(monitor), IsEmpty()) << monitor;
}

TEST_F(CalibrationTabTest, TheSummaryOfAMultiRunFramesItsLogUnlessAllWereQuit) {
    OpenCalibrationPage();
    calPage->OnMultiMode();
    Choose(kFirst);
    const std::string log = "[001] OK : Bright(W)=200.000000, CIE(W)=(0.312700, 0.329000), ColorTemp=6504, "
                            "Gamma=2.200000\r\n[002] CANCEL\r\n";
    // The first argument tells whether all monitors were quit: false puts the introduction and the
    // closing hint around the log, true shows the log alone.
    tab().ShowMultiRunResult(false, log);
    EXPECT_TRUE(Shown(Tab::kSummaryId));
    EXPECT_THAT(Text(Tab::kSummaryId), ::testing::StartsWith("Calibration has been completed.\n\nThe results"));
    EXPECT_THAT(Text(Tab::kSummaryId), HasSubstr("\n[001] OK : Bright(W)=200.000000"));
    EXPECT_THAT(Text(Tab::kSummaryId), ::testing::EndsWith("[Calibration History]."));
    EXPECT_FALSE(Enabled(Tab::kApplyId)) << "nothing calibrated";

    // Apply follows this list and not the log text: the same log left the button disabled while
    // the list was empty.
    tab().CalibratedList() = {Panel(kFirst)};
    tab().ShowMultiRunResult(true, log);
    EXPECT_EQ(Text(Tab::kSummaryId), "[001] OK : Bright(W)=200.000000, CIE(W)=(0.312700, 0.329000), ColorTemp=6504, "
                                     "Gamma=2.200000\n[002] CANCEL\n");
    EXPECT_TRUE(Enabled(Tab::kApplyId));
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
}

TEST_F(CalibrationTabTest, AMultiRunWhoseMonitorCannotTakeThePatternLogsItAndLeavesItAsItWas) {
    OpenCalibrationPage();
    calPage->OnMultiMode();
    Choose(kFirst);
    SetCalibrationMode(kFirst);
    // Power, input and signal are all set, so the refusal below cannot come from a monitor that is
    // off or has no signal on input 2.
    Sim(kFirst).setPower(true);
    Sim(kFirst).set("INPS", 2);
    Sim(kFirst).setSignal(2, true);
    hub.clearLog();
    // The preparation refuses the monitor's input for the display's own pattern.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kRunId);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_THAT(Calls()[0].message.text, HasSubstr("You can not calibrate."));

    EXPECT_TRUE(Shown(Tab::kSummaryId));
    EXPECT_EQ(Text(Tab::kSummaryId), "Calibration has been completed.\n\nThe results are as below.\n[001] CANCEL\n\n\n"
                                     "* To check more detailed data (Brightness, Color temp., Gamma etc.), please "
                                     "click and see [Calibration History].");
    EXPECT_TRUE(tab().CalibratedList().empty());
    EXPECT_FALSE(Enabled(Tab::kApplyId));
    // The result folder of the run, named from the clock; nothing calibrated, so no result file in it.
    const std::string runFolder = dataFolder_ + "/CalibrationUserData/20090501130203";
    // The run's folder is made even though its only monitor is then refused, unlike the run
    // stopped by the calibration mode check, which makes none.
    EXPECT_TRUE(fs::is_directory(runFolder));
    EXPECT_TRUE(fs::is_empty(runFolder));
    EXPECT_EQ(Sim(kFirst).get("INPS"), 2);
    EXPECT_TRUE(fs::exists(CalibrationFolder() + "/QVR-7706_SN001_.ini")) << "the current data taken first";
}

// ---- The result's buttons ----

TEST_F(CalibrationTabTest, SaveResultOffersTheMonitorsFileAndWritesTheResults) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    tab().ShowCalibrationResult();
    const std::string userFolder = dataFolder_ + "/CalibrationUserData";
    const std::string path = userFolder + "/chosen.ini";
    // The answers are used in order: the first click gets a cancelled file dialog and must write
    // nothing, the second gets the path.
    prompts_.AnswerSaveFile(std::nullopt).AnswerSaveFile(path);
    Click(Tab::kSaveResultId);
    EXPECT_FALSE(fs::exists(path));
    Click(Tab::kSaveResultId);

    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file.fileName, userFolder + "/QVR-7706_SN001_C.ini");
    EXPECT_EQ(calls[0].file.filter, "Calibration File (*.ini)|*.ini||");
    EXPECT_TRUE(calls[0].file.overwritePrompt);
    CCalibrationData back;
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.Result, "NG");
    // The file keeps the measured 249.96, not the 250.0 shown on the page.
    EXPECT_NEAR(back.GetResult().BrightnessWhite, 249.96, 1e-6);
    EXPECT_THAT(ReadFile(path), HasSubstr("[ResultsSection]"));

    // A file that cannot be written is reported.
    const std::string blocked = userFolder + "/blocked";
    // A directory with the chosen file's name makes the write fail. The calls then number four:
    // two earlier file dialogs, this one and the error box at index 3.
    fs::create_directories(blocked + "/x.ini");
    prompts_.AnswerSaveFile(blocked + "/x.ini").AnswerMessage(ui::IDOK);
    Click(Tab::kSaveResultId);
    ASSERT_EQ(Calls().size(), 4u);
    EXPECT_THAT(Calls()[3].message.text, HasSubstr("The result file could not be saved."));
}

// The result saved onto a file the operator picked that is a symbolic link of his: saved where the link leads,
// the link kept, no box.
TEST_F(CalibrationTabTest, SaveResultSavesThroughAPickedLink) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    tab().ShowCalibrationResult();
    const stelltest::TempFolder operatorsFolder;
    // The folder is declared before the link inside it, so it is removed after the link object is
    // gone.
    const stelltest::PickedLink pick(operatorsFolder.Path(), "chosen.ini");
    prompts_.AnswerSaveFile(pick.Link());
    Click(Tab::kSaveResultId);
    EXPECT_EQ(Calls().size(), 1u) << "no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_THAT(pick.Saved(), HasSubstr("[ResultsSection]"));
}

TEST_F(CalibrationTabTest, ApplyOpensTheCopyDialogForTheCalibratedInput) {
    OpenOn(kFirst);
    PutRunResult(kFirst);
    tab().ShowCalibrationResult();
    // A start value the dialog is not expected to give, so an unchanged variable fails the
    // comparison below.
    int shownInps = -2;
    std::size_t shownMonitors = 0;
    // Queued before the click, because Apply opens a modal dialog and Click returns only when that
    // closes. The timer fires inside the dialog's event loop, reads the input and presses Close.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CalibrationCopyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownInps = dialog->CurrentInps();
        // Set to 1 once the dialog has been found; it is a mark that this code ran, not a count of
        // monitors.
        shownMonitors = 1;
        ui::FindControl<QAbstractButton>(dialog, CalibrationCopyDlg::kCloseId)->click();
    });
    Click(Tab::kApplyId);
    EXPECT_EQ(shownMonitors, 1u);
    // Input-list position 2 (PC HDMI) is the INPS value 10.
    EXPECT_EQ(shownInps, CalibrationCopyDlg::InpsOfPosition(2));
    EXPECT_THAT(Received(0), IsEmpty()) << "closing sends nothing";

    // In multi mode nothing was calibrated by a run over several monitors yet.
    calPage->OnMultiMode();
    Choose(kFirst);
    Click(Tab::kApplyId);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CalibrationTabTest, BackToThePreviousSettingAsksBeforeItWritesTheWorkingData) {
    OpenCalibrationPage();
    prompts_.AnswerMessage(ui::IDOK);
    // Called directly, since the page keeps the Back button hidden and a test cannot reach it as
    // an operator would.
    tab().OnBackToPreviousSetting();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message.text, "Please select monitor.");
    EXPECT_EQ(Calls()[0].Icon(), ui::MB_ICONERROR);

    Choose(kFirst);
    hub.clearLog();
    // Working data without a table: nothing to go back to.
    tab().OnBackToPreviousSetting();
    EXPECT_EQ(Calls().size(), 1u);

    CCalibrationData& working = calPage->WorkingData();
    working.SetMonitor("QVR-7706", "SN001", 0);
    // A range above zero is what makes the working data count as something to go back to; the call
    // before this one had none and asked nothing.
    ASSERT_TRUE(working.SetGammaRange(512));
    prompts_.AnswerMessage(ui::IDNO);
    tab().OnBackToPreviousSetting();
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].message.text,
              "[Back to the previous setting] button has been pressed.\nRevert to pre-calibration settings?");
    EXPECT_EQ(Calls()[1].DefaultButton(), ui::MB_DEFBUTTON2);
    EXPECT_THAT(Received(0), IsEmpty());
    // Answering No keeps the table, so the operator can still go back later.
    EXPECT_EQ(working.GetRange(), 512);

    // Yes: the table read before the run goes back to the monitor, and the working data is spent.
    for (int i = 0; i < 512; ++i)
        working.GetGammaTable()[i] = {i * 2, i, 1023 - i * 2};
    prompts_.AnswerMessage(ui::IDYES);
    tab().OnBackToPreviousSetting();
    const sim::GammaTable written = Sim(kFirst).userGamma();
    // Each channel was given its own ramp, so swapped channels would show: entry i holds 2i, i and
    // 1023 - 2i. The monitor's table is indexed by channel first, so [0][100] is 200, [1][511] is
    // 511 and [2][0] is 1023.
    EXPECT_EQ(written[0][100], 200);
    EXPECT_EQ(written[1][511], 511);
    EXPECT_EQ(written[2][0], 1023);
    // A range of 0 is the state in which the handler asks nothing, so the same table cannot be
    // written back twice.
    EXPECT_EQ(working.GetRange(), 0);
}

} // namespace
