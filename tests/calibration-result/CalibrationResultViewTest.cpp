// The result area shared by the calibration and measurement tabs on a small page of its own, offscreen: which
// controls each state shows (single and multi mode, a result, a cancelled run, a summary), the result following
// its monitor, the texts of a result, the summary of a run over several monitors and the folder dialog.
#include "Stellwarden/calibration/pages/CalibrationResultView.h"
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrationResult.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibrationResultTexts.h"
#include "ui/control_id.h"
#include "ui/testing/ScriptedPrompts.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using View = CalibrationResultView;

// These ids belong to this test page and reach the view through CalibrationResultControls in
// SetUp, while the View:: ids used beside them are fixed by the view itself. No id is 0, which
// lets the state table use 0 as a marker.
enum : int {
    kStatus = 100,
    kRun = 101,
    kFrame = 102,
    kFirstText = 201, // 201-208
    kHeadline = 209,
    kComment = 210,
    kDiagram = 211,
    kLabel = 212,
    kSave = 301,
};

// The summary box covers the same area as the single result's controls, so the two are meant to be
// shown one at a time. Every id the tests look up must have a row here, because the lookup helpers
// use the widget they find without checking it.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kStatus, "", 5, 5, 200, 10},
    {ControlKind::RadioButton, View::kPatternInPcId, "PC", 5, 20, 60, 10},
    {ControlKind::RadioButton, View::kPatternInDisplayId, "Display", 70, 20, 60, 10},
    {ControlKind::PushButton, kRun, "Run", 5, 35, 60, 14},
    {ControlKind::CheckBox, View::kSaveFilesId, "Save", 70, 35, 60, 10},
    {ControlKind::Edit, View::kFolderId, "", 5, 50, 100, 12},
    {ControlKind::PushButton, View::kBrowseId, "...", 110, 50, 20, 12},
    {ControlKind::GroupBox, kFrame, "Result", 5, 65, 250, 150},
    {ControlKind::Label, kHeadline, "", 10, 75, 40, 10},
    {ControlKind::ReadOnlyText, kComment, "", 10, 88, 200, 20},
    {ControlKind::Label, kLabel, "Brightness", 10, 110, 40, 10},
    {ControlKind::Edit, kFirstText + 0, "", 60, 110, 90, 12},
    {ControlKind::Edit, kFirstText + 1, "", 60, 124, 90, 12},
    {ControlKind::Edit, kFirstText + 2, "", 60, 138, 90, 12},
    {ControlKind::Edit, kFirstText + 3, "", 60, 152, 90, 12},
    {ControlKind::Edit, kFirstText + 4, "", 60, 166, 90, 12},
    {ControlKind::Edit, kFirstText + 5, "", 60, 180, 90, 12},
    {ControlKind::Edit, kFirstText + 6, "", 160, 110, 60, 12},
    {ControlKind::Edit, kFirstText + 7, "", 160, 124, 60, 12},
    {ControlKind::Label, kDiagram, "", 160, 140, 60, 60},
    {ControlKind::PushButton, kSave, "Save result", 10, 200, 60, 14},
    {ControlKind::ReadOnlyText, View::kSummaryId, "", 10, 75, 240, 130},
};
constexpr DialogTemplate kTemplate{"", 260, 220, kControls};

// These controls appear and disappear together with the page. The status label is left out because
// it shows exactly when they do not, and the folder controls because they also need multi mode.
constexpr int kPageControls[] = {View::kPatternInPcId, View::kPatternInDisplayId, kRun, kFrame, kSave};
// ShownResult goes through this list to tell what is visible, so a control added to the single
// result must be added here too or the tests will not notice it. The summary box is handled apart.
constexpr int kSingleResult[] = {kHeadline,      kComment,       kLabel,         kFirstText,
                                 kFirstText + 1, kFirstText + 2, kFirstText + 3, kFirstText + 4,
                                 kFirstText + 5, kFirstText + 6, kFirstText + 7, kDiagram};
// The save button is in the page controls as well: the page's state decides whether it is shown,
// and a complete result on display decides whether it is enabled.
constexpr int kResultButtons[] = {kSave};

// A monitor of the given number.
PANEL_DATA Monitor(int number) {
    PANEL_DATA monitor{kPanelKindMonitor};
    monitor.number = number;
    return monitor;
}

CCalibrationResult SampleResult() {
    CCalibrationResult result;
    // The order is white and black luminance, the x and y of red, green, blue and white, then
    // colour temperature and gamma. Several values have more digits than the texts show, so the
    // tests see rounding: 249.96 becomes 250.0, 0.254 becomes 0.3 and 2.196 becomes 2.20.
    result.Set(249.96, 0.254, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.31271, 0.32905, 6504, 2.196, 0, 0, 0);
    return result;
}

class ResultViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<QDialog>();
        BuildDialogControls(page.get(), kTemplate);
        // The template can only place a label here, so the label is swapped for the real diagram
        // widget before the view is built on the page. The cast relies on ReplaceControl handing
        // back the widget it was given.
        diagram = static_cast<CColorGeometry*>(ReplaceControl(page.get(), kDiagram, new CColorGeometry));
        CalibrationResultControls controls;
        controls.status = kStatus;
        controls.pageControls = kPageControls;
        controls.singleResult = kSingleResult;
        controls.resultButtons = kResultButtons;
        // Slot i gets id 201 + i, so the eight slots cover 201 to 208, matching the eight edits in
        // the template.
        for (int i = 0; i < 8; ++i)
            controls.texts[static_cast<std::size_t>(i)] = kFirstText + i;
        controls.headline = kHeadline;
        controls.comment = kComment;
        controls.diagram = kDiagram;
        view = std::make_unique<View>(page.get(), controls);
        page->show();
    }

    QWidget* Control(int id) const { return ui::FindControlWidget(page.get(), id); }
    // isHidden asks about the control's own state, whereas isVisible would also depend on the
    // dialog and the other widgets around it.
    bool Shown(int id) const { return !Control(id)->isHidden(); }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    bool Checked(int id) const { return ui::FindControl<QAbstractButton>(page.get(), id)->isChecked(); }
    // Reads whichever kind of text widget the id names. Whatever is neither a line edit nor a
    // plain text edit is taken to be a label, so the helper must not be called for a button or the
    // group box.
    std::string Text(int id) const {
        QWidget* control = Control(id);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return ui::ToStdString(edit->text());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            return ui::ToStdString(plain->toPlainText());
        return ui::ToStdString(qobject_cast<QLabel*>(control)->text());
    }
    // The ids of the result area that are shown.
    std::set<int> ShownResult() const {
        std::set<int> shown;
        for (const int id : kSingleResult) {
            if (Shown(id))
                shown.insert(id);
        }
        if (Shown(View::kSummaryId))
            shown.insert(View::kSummaryId);
        return shown;
    }
    std::set<int> AllSingle() const { return {std::begin(kSingleResult), std::end(kSingleResult)}; }

    // A single run's result for monitor 5.
    void ResultFor5(bool multi = false) {
        // The view gets the result twice: as formatted texts for the edits and as raw numbers for
        // the diagram. The monitor number set at the end ties the result to monitor 5, which is
        // what ShowResultForMonitor later compares with the selection.
        view->ShowSingleResult(FormatResultTexts(SampleResult(), false), SampleResult(), multi);
        view->ShowVerdict("OK", "In range.");
        view->SetLastMonitorNumber(5);
    }

    // The page is declared before the view so that it is destroyed after it: the view works on the
    // page through a plain pointer.
    std::unique_ptr<QDialog> page;
    CColorGeometry* diagram = nullptr;
    std::unique_ptr<View> view;
};

// What the view has been through before the state under test is applied.
enum class Before { Nothing, SingleResult, Cancelled, Summary };

struct StateCase {
    const char* name;
    Before before;
    // In the cases below, state 1 is the one that makes the page available; 0 and 2 both leave
    // just the status label.
    int state;
    bool multi;
    bool pageShown;
    bool folderShown;
    std::set<int> result; // ids of the result area shown
};

class ResultViewStateTest : public ResultViewTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ResultViewStateTest, ShowsThePageAndTheResultAreaTheStateCalls) {
    const StateCase& c = GetParam();
    switch (c.before) {
    case Before::Nothing:
        break;
    case Before::SingleResult:
        ResultFor5();
        break;
    case Before::Cancelled: {
        PANEL_DATA five = Monitor(5);
        // Monitor 5 is selected first, so that the cancelled run reported next belongs to the
        // monitor on display.
        view->ShowResultForMonitor({&five});
        view->ShowCancelled(7132, false, 5);
        break;
    }
    case Before::Summary:
        view->ShowSummary("log");
        break;
    }
    view->ShowMonitorState(c.state, c.multi);

    // The status label stands in for the page, so exactly one of the two is shown.
    EXPECT_EQ(Shown(kStatus), !c.pageShown);
    for (const int id : kPageControls)
        EXPECT_EQ(Shown(id), c.pageShown) << id;
    // The folder controls need both multi mode and an available page: UnavailableMulti expects
    // them hidden although multi is true.
    for (const int id : {View::kSaveFilesId, View::kFolderId, View::kBrowseId})
        EXPECT_EQ(Shown(id), c.folderShown) << id;
    // A 0 in the case stands for the whole single result. ResultSingle gives {0}, which becomes
    // all twelve ids of kSingleResult, while SummaryMulti keeps its single summary id as written.
    std::set<int> expected = c.result;
    if (expected.count(0) != 0)
        expected = AllSingle();
    EXPECT_EQ(ShownResult(), expected);
}

// The cases pair each earlier history with a mode. A single result seen in multi mode gives way to
// the summary box, a cancelled run leaves only its comment there, and an unavailable monitor hides
// even a result that exists.
INSTANTIATE_TEST_SUITE_P(
    States, ResultViewStateTest,
    ::testing::Values(StateCase{"NothingSingle", Before::Nothing, 1, false, true, false, {}},
                      StateCase{"NothingMulti", Before::Nothing, 1, true, true, true, {}},
                      StateCase{"Unavailable", Before::SingleResult, 0, false, false, false, {}},
                      StateCase{"UnavailableMulti", Before::Summary, 2, true, false, false, {}},
                      StateCase{"ResultSingle", Before::SingleResult, 1, false, true, false, {0}},
                      StateCase{"ResultInMulti", Before::SingleResult, 1, true, true, true, {View::kSummaryId}},
                      StateCase{"SummaryMulti", Before::Summary, 1, true, true, true, {View::kSummaryId}},
                      StateCase{"CancelledSingle", Before::Cancelled, 1, false, true, false, {0}},
                      StateCase{"CancelledMulti", Before::Cancelled, 1, true, true, true, {kComment}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultViewTest, MultiModeChoosesTheDisplaysPatternAndLocksThePcPattern) {
    ui::FindControl<QAbstractButton>(page.get(), View::kPatternInPcId)->setChecked(true);
    view->ShowMonitorState(1, true);
    EXPECT_TRUE(Checked(View::kPatternInDisplayId));
    EXPECT_FALSE(Enabled(View::kPatternInPcId));
    // Going back to single mode unlocks the PC pattern but does not bring back the earlier choice:
    // the display's pattern stays selected.
    view->ShowMonitorState(1, false);
    EXPECT_TRUE(Enabled(View::kPatternInPcId));
    EXPECT_TRUE(Checked(View::kPatternInDisplayId));
}

TEST_F(ResultViewTest, ACancelledRunSeenInMultiModeShowsItsCommentOnceThenNothing) {
    ResultFor5();
    view->ShowCancelled(7132, false, 5);
    EXPECT_EQ(Text(kComment), "Calibration has been cancelled.");
    // The earlier run's values and verdict do not stand beside the comment.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Text(kFirstText + i), "") << i;
    EXPECT_EQ(Text(kHeadline), "");
    EXPECT_FALSE(Enabled(kSave));
    // A cancelled run has no result, so the last monitor number falls back to -1 even though 5 was
    // passed in. The comment still follows monitor 5, as the next test shows, so that tie does not
    // depend on this number.
    EXPECT_EQ(view->LastMonitorNumber(), -1);

    // The first multi-mode state shows the comment and uses it up; the same call again then finds
    // nothing to show. Calling ShowMonitorState is therefore not free of side effects after a
    // cancelled run.
    view->ShowMonitorState(1, true);
    EXPECT_EQ(ShownResult(), std::set<int>{kComment});
    view->ShowMonitorState(1, true);
    EXPECT_EQ(ShownResult(), std::set<int>{});
    EXPECT_FALSE(view->HasResult());
}

// A result, and a cancelled run's comment, show only while their own monitor is the one selected, as the page
// shows the state and then the selection after each choice.
TEST_F(ResultViewTest, TheResultAndACancelledRunsCommentFollowTheirMonitorOnly) {
    PANEL_DATA five = Monitor(5);
    PANEL_DATA six = Monitor(6);
    // Both passes share one view, and the cancelled one comes second, so it starts with the first
    // pass's result still present and must replace its texts.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "a cancelled run" : "a result");
        if (cancelled) {
            view->ShowResultForMonitor({&five});
            view->ShowCancelled(7132, false, 5);
        } else {
            ResultFor5();
        }
        // Selecting monitors 5 and 6 together hides the result although 5 is among them: it needs
        // its monitor selected alone. The last step returns to 5 after an empty selection, which
        // shows that hiding does not discard the contents.
        const struct {
            PanelDataArray monitors;
            bool shown;
        } steps[] = {{{&six}, false}, {{&five}, true}, {{&five, &six}, false}, {{}, false}, {{&five}, true}};
        for (const auto& step : steps) {
            view->ShowMonitorState(1, false);
            view->ShowResultForMonitor(step.monitors);
            EXPECT_EQ(ShownResult(), step.shown ? AllSingle() : std::set<int>{}) << step.monitors.size();
            // A cancelled run's comment is shown like a result, but there is nothing to save, so
            // the button stays disabled.
            EXPECT_EQ(Enabled(kSave), step.shown && !cancelled);
        }
        EXPECT_EQ(Text(kFirstText), cancelled ? "" : "White  : 250.0 cd/m2");
        EXPECT_EQ(Text(kComment), cancelled ? "Calibration has been cancelled." : "In range.");
    }
}

TEST_F(ResultViewTest, ClearResultEmptiesHidesAndForgetsTheMonitor) {
    ResultFor5();
    // Makes sure the diagram holds a mark first; otherwise the check for 0.0 after clearing would
    // prove nothing.
    ASSERT_NE(diagram->Points()[CColorGeometry::kRedX], 0.0);
    view->ClearResult();
    EXPECT_FALSE(view->HasResult());
    EXPECT_FALSE(view->IsResultComplete());
    EXPECT_EQ(ShownResult(), std::set<int>{});
    EXPECT_FALSE(Enabled(kSave));
    EXPECT_EQ(Text(kFirstText), "");
    EXPECT_EQ(Text(kHeadline), "");
    EXPECT_EQ(diagram->Points()[CColorGeometry::kRedX], 0.0);
    // Selecting the result's former monitor must not bring it back, which would happen if clearing
    // only hid the controls and kept the number 5.
    PANEL_DATA five = Monitor(5);
    view->ShowResultForMonitor({&five});
    EXPECT_EQ(ShownResult(), std::set<int>{});
}

TEST_F(ResultViewTest, ASingleResultMarksTheDiagram) {
    ResultFor5();
    const double* points = diagram->Points();
    // The diagram receives the unrounded values: white x is 0.31271 here, while the text shows
    // 0.3127.
    EXPECT_DOUBLE_EQ(points[CColorGeometry::kRedX], 0.64);
    EXPECT_DOUBLE_EQ(points[CColorGeometry::kBlueY], 0.06);
    EXPECT_DOUBLE_EQ(points[CColorGeometry::kWhiteX], 0.31271);
    EXPECT_TRUE(view->HasResult());
    EXPECT_TRUE(view->IsResultComplete());
}

TEST(ResultTextsTest, FormatsEveryValueAndDashesForUnknownPrimaries) {
    const CalibrationResultTexts texts = FormatResultTexts(SampleResult(), false);
    EXPECT_EQ(texts.white, "White  : 250.0 cd/m2");
    EXPECT_EQ(texts.black, "Black  : 0.3 cd/m2");
    EXPECT_EQ(texts.red, "Red    : ( 0.6400, 0.3300 )");
    EXPECT_EQ(texts.green, "Green  : ( 0.3000, 0.6000 )");
    EXPECT_EQ(texts.blue, "Blue   : ( 0.1500, 0.0600 )");
    EXPECT_EQ(texts.whitePoint, "White  : ( 0.3127, 0.3291 )");
    EXPECT_EQ(texts.colorTemp, "6504 K");
    EXPECT_EQ(texts.gamma, "2.20");

    // With the flag set, only the three primaries turn into dashes; white, black, white point,
    // colour temperature and gamma do not depend on it. The dashed lines also space their labels
    // differently, and the comparison is exact.
    const CalibrationResultTexts dashes = FormatResultTexts(SampleResult(), true);
    EXPECT_EQ(dashes.red, "Red     :( ---, --- )");
    EXPECT_EQ(dashes.green, "Green   :( ---, --- )");
    EXPECT_EQ(dashes.blue, "Blue    :( ---, --- )");
    EXPECT_EQ(dashes.white, texts.white);
    EXPECT_EQ(dashes.whitePoint, texts.whitePoint);
    EXPECT_EQ(dashes.colorTemp, texts.colorTemp);
    EXPECT_EQ(dashes.gamma, texts.gamma);
}

TEST(ResultTextsTest, SummaryFramesTheLogUnlessAllWereQuit) {
    const std::string log = "[001] OK : Bright(W)=250.000000\r\n[002] CANCEL\r\n";
    // The first argument says that every monitor's run was quit; the log then comes back
    // unchanged, without the completion heading or the hint about the history.
    EXPECT_EQ(MultiRunSummary(true, log, 1826, 1827), log);
    EXPECT_EQ(MultiRunSummary(false, log, 1826, 1827),
              "Calibration has been completed.\r\n\r\nThe results are as below.\r\n" + log +
                  "\r\n\r\n* To check more detailed data (Brightness, Color temp., Gamma etc.), please click and see "
                  "[Calibration History].");
}

TEST_F(ResultViewTest, SummaryShowsWithoutCarriageReturns) {
    // Summaries are built with \r\n line ends, while the text read back from the box has \n alone.
    view->ShowSummary("a\r\nb");
    EXPECT_EQ(Text(View::kSummaryId), "a\nb");
    EXPECT_TRUE(Shown(View::kSummaryId));
}

TEST_F(ResultViewTest, FolderControlsFollowTheCheckBoxAndTheDialogReplacesTheFolder) {
    auto* check = ui::FindControl<QAbstractButton>(page.get(), View::kSaveFilesId);
    check->setChecked(false);
    // The test calls this after each change of the check box, since it is what brings the edit and
    // the browse button in line with the box's current state.
    view->EnableFolderControls();
    EXPECT_FALSE(Enabled(View::kFolderId));
    EXPECT_FALSE(Enabled(View::kBrowseId));
    check->setChecked(true);
    view->EnableFolderControls();
    EXPECT_TRUE(Enabled(View::kFolderId));
    EXPECT_TRUE(Enabled(View::kBrowseId));

    view->SetFolderText("/data/results");
    ui::ScriptedPrompts prompts;
    // The answers are used in the order they are queued: the first dialog is left without a choice
    // and must keep the old folder, the second picks a new one.
    prompts.AnswerFolder(std::nullopt).AnswerFolder("/data/other");
    view->BrowseFolder();
    EXPECT_EQ(view->FolderText(), "/data/results");
    view->BrowseFolder();
    EXPECT_EQ(view->FolderText(), "/data/other");
    const auto calls = prompts.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].folder.title, "Select a Folder");
    // The dialog opens at the folder currently in the edit and is owned by the page.
    EXPECT_EQ(calls[0].folder.folder, "/data/results");
    EXPECT_EQ(calls[0].folder.owner, page.get());
}

} // namespace
