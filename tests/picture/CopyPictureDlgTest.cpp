// The copy picture dialog opened on monitors of a real monitor tree that are simulated on loopback, through the
// real batch sender, dispatcher and link libraries: each monitor's own values reach its own target input in the NP
// form, a value one monitor refuses is left out for that monitor only, and a read that does not reach a monitor
// writes nothing anywhere.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/operation/tabs/CCopyPictureDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/picture/PictureTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include "Stellwarden/dispatch/CCommunicateDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

using dispatchtest::Choice;
using Strings = std::vector<std::string>;

// The copied values and two monitors' own values of them.
struct CopiedValue {
    const char* code;
    int first;
    int second;
};
// The two values differ in every row, so a value that lands on the wrong monitor is noticed. OFSR
// adds a negative number. The table covers ten of the twenty values a copy writes.
const CopiedValue kValues[] = {
    {"CONT", 10, 40}, {"BLVL", 20, 35}, {"TINT", 25, 33}, {"COLR", 5, 55}, {"SHRP", 3, 9},
    {"GAMM", 1, 2},   {"VLMP", 12, 30}, {"FLES", 1, 2},   {"BMOD", 2, 0},  {"OFSR", -5, 7},
};

class CopyPictureTest : public PictureTest {
protected:
    // Builds the tree, ticks every monitor and hands the dialog a pointer to the member array. The
    // log is cleared last, so it holds only the lines of the copy itself.
    void Open(int count, int optionFlags, const std::vector<int>& unreachable = {}) {
        AddPictureMonitors(count, "QVR-7710", optionFlags, unreachable);
        tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
        for (int number = 1; number <= count; ++number)
            Select(number);
        tree->GetSelectedMonitors(&selected);
        ASSERT_EQ(static_cast<int>(selected.size()), count);
        dialog = std::make_unique<CCopyPictureDlg>(&selected);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        hub.clearLog();
    }
    void TearDown() override {
        // The dialog goes first, because it was given a pointer to the fixture's array and must
        // not outlive what the base class takes down.
        dialog.reset();
        PictureTest::TearDown();
    }
    QComboBox* Targets() const { return ui::FindControl<QComboBox>(dialog.get(), CCopyPictureDlg::kInputComboId); }
    Strings TargetLabels() const {
        Strings labels;
        for (int i = 0; i < Targets()->count(); ++i)
            labels.push_back(ui::ToStdString(Targets()->itemText(i)));
        return labels;
    }
    // position is a place in the list, not an input number. The copy runs inside the click on OK,
    // so results can be checked on return, and anything meant to happen during the copy must be
    // arranged before the call.
    void ChooseAndOk(int position) {
        Targets()->setCurrentIndex(position);
        QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog.get(), ui::IDOK), Qt::LeftButton);
    }
    // The NP lines of the monitor whose name is name ("CONT*9*").
    Strings NpLinesNamed(int monitorIndex, const std::string& name) const {
        // The name is searched with a comma on both sides, so it has to fill a whole field of the
        // line and cannot match as part of a longer one.
        Strings lines;
        for (const std::string& line : NpReceived(monitorIndex))
            if (line.find("," + name + ",") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Declared before the dialog that points to it, so that it is also destroyed after the dialog.
    PanelDataArray selected;
    std::unique_ptr<CCopyPictureDlg> dialog;
};

TEST_F(CopyPictureTest, TargetListFollowsTheExpansionBoard) {
    struct Case {
        int optionFlags;
        Strings labels;
        std::vector<int> inputs;
    };
    // labels and inputs run in parallel. The same position means different things with and without
    // the board: position 5 is AV HDMI, input 9, in the first case and ALL, 255, in the second.
    const Case cases[] = {
        {1,
         {"PC DVI", "PC HDMI", "PC D-SUB (VGA)", "PC RGB (5BNC)", "AV DVI", "AV HDMI", "AV Component (3BNC)",
          "AV S-Video", "AV Video (Composite)", "AV Component (D-SUB)", "AV Video (D-SUB)", "ALL"},
         {1, 10, 2, 6, 7, 9, 3, 8, 4, 12, 13, 255}},
        {0,
         {"PC HDMI", "PC D-SUB (VGA)", "AV HDMI", "AV Component (D-SUB)", "AV Video (D-SUB)", "ALL"},
         {10, 2, 9, 12, 13, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optionFlags);
        // Asked of the static function, so the board case needs no dialog; only the list without
        // the board is compared in an open one.
        EXPECT_EQ(CCopyPictureDlg::TargetInputs(CModelCode("QVR-7710", c.optionFlags)), c.inputs);
    }
    Open(1, 0);
    EXPECT_EQ(TargetLabels(), cases[1].labels);
    EXPECT_EQ(Targets()->currentIndex(), 0);
    EXPECT_EQ(ui::ToStdString(dialog->windowTitle()), "copy Picture Value");
}

TEST_F(CopyPictureTest, EachMonitorGetsItsOwnValuesOnTheTargetInput) {
    Open(2, 1);
    // The values are set without an input number and looked up later under input 9, so they can be
    // found there only if the copy wrote them.
    for (const CopiedValue& v : kValues) {
        monitors[0].sim->set(v.code, v.first);
        monitors[1].sim->set(v.code, v.second);
    }
    // The second monitor refuses to report SCAN: only its own SCAN is left out.
    sim::FaultRule refuse;
    refuse.code = "SCAN";
    refuse.dir = "query";
    refuse.fault = "err";
    refuse.count = -1;
    monitors[1].sim->addFault(refuse);

    ChooseAndOk(5); // AV HDMI, input 9
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Seen().empty()) << "a refused value raises no box";

    for (const CopiedValue& v : kValues) {
        SCOPED_TRACE(v.code);
        EXPECT_EQ(monitors[0].sim->get(v.code, 9), v.first);
        EXPECT_EQ(monitors[1].sim->get(v.code, 9), v.second);
        // The NP form names the target input between asterisks, so contrast for AV HDMI is
        // CONT*9*, and the value follows after a comma.
        const std::string name = std::string(v.code) + "*9*";
        ASSERT_EQ(NpLinesNamed(0, name).size(), 1u);
        EXPECT_NE(NpLinesNamed(0, name)[0].find(name + "," + std::to_string(v.first)), std::string::npos)
            << NpLinesNamed(0, name)[0];
        ASSERT_EQ(NpLinesNamed(1, name).size(), 1u);
        EXPECT_NE(NpLinesNamed(1, name)[0].find(name + "," + std::to_string(v.second)), std::string::npos)
            << NpLinesNamed(1, name)[0];
    }
    EXPECT_EQ(NpReceived(0).size(), 20u) << "all twenty values of the first monitor";
    EXPECT_EQ(NpReceived(1).size(), 19u) << "the second monitor's SCAN is left out";
    EXPECT_EQ(NpLinesNamed(0, "SCAN*9*").size(), 1u);
    EXPECT_TRUE(NpLinesNamed(1, "SCAN*9*").empty());
}

TEST_F(CopyPictureTest, AllInputsTakeTheValue) {
    Open(1, 0);
    monitors[0].sim->set("GAMM", 6);
    ChooseAndOk(5); // ALL without the board
    EXPECT_EQ(NpLinesNamed(0, "GAMM*ALL*").size(), 1u);
    EXPECT_NE(NpLinesNamed(0, "GAMM*ALL*")[0].find("GAMM*ALL*,6"), std::string::npos);
    // A sample of inputs. 1 and 3 are not offered in the list without the board, yet ALL reaches
    // them as well.
    for (int input : {1, 3, 9, 13})
        EXPECT_EQ(monitors[0].sim->get("GAMM", input), 6) << input;
}

TEST_F(CopyPictureTest, AnUnreachableMonitorGetsNothingAndTheOthersTheirOwnValues) {
    // The last argument lists monitors by tree number, so {1} cuts off monitors[0] and leaves
    // monitors[1] to be copied.
    Open(2, 1, {1});
    monitors[1].sim->set("CONT", 17);
    ChooseAndOk(5);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Seen().empty()) << "refused reads are recorded, not reported";
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(NpReceived(1).size(), 20u);
    EXPECT_EQ(monitors[1].sim->get("CONT", 9), 17);
}

TEST_F(CopyPictureTest, CancelWhileReadingWritesNothingToAnyMonitor) {
    Open(2, 1);
    monitors[0].sim->set("CONT", 17);
    // Leaving one query unanswered holds the copy in its reading phase long enough for Cancel to
    // be pressed.
    sim::FaultRule silent;
    silent.code = "TINT";
    silent.dir = "query";
    silent.fault = "silence";
    monitors[1].sim->addFault(silent);
    // Armed before OK is clicked, because the click does not return until the copy ends. The
    // condition waits for both the progress window and the unanswered query, so Cancel falls in
    // the middle of the second monitor's read.
    dispatchtest::WhenReady cancel(
        [&] {
            const Strings lines = Received(1);
            return dispatchtest::VisibleProgressWindow() &&
                   std::find(lines.begin(), lines.end(), "TINT????") != lines.end();
        },
        [&] {
            QTest::mouseClick(
                ui::FindControl<QPushButton>(dispatchtest::VisibleProgressWindow(), CCommunicateDlg::kCancelId),
                Qt::LeftButton);
        });
    ChooseAndOk(5);
    EXPECT_TRUE(cancel.Ran());
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "the dialog closes whatever the copy gave";
    EXPECT_EQ(Received(0).size(), 20u) << "the first monitor was read";
    EXPECT_TRUE(NpReceived(0).empty()) << "nothing is written once a read was cancelled";
    EXPECT_TRUE(NpReceived(1).empty());
    // The first monitor was read in full, so its 17 was at hand; that input 9 does not hold it
    // shows that writing waits until every read is done.
    EXPECT_NE(monitors[0].sim->get("CONT", 9), 17);
}

} // namespace
