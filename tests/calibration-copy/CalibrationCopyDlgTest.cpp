// The calibration copy dialog opened on monitors of a real monitor tree that are simulated on loopback, through
// the real batch sender, dispatcher and link libraries: which inputs get the fixed picture values for each model,
// current input and choice of the operator, read back from the simulated monitors; a monitor that goes silent
// mid-way is reported and nothing else is lost; closing the dialog sends nothing.
#include "Stellwarden/calibration/pages/CalibrationCopyDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/picture/PictureTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>

namespace {

using dispatchtest::Choice;
using Ints = std::vector<int>;

// The values the dialog writes, in sending order, and the different values every input holds before.
struct PictureValue {
    const char* code;
    int written;
    int before;
};
const PictureValue kValues[] = {
    {"BMOD", 0, 2},   {"CTMP", 99, 5},  {"CRTR", 256, 100}, {"CRTG", 256, 101}, {"CRTB", 256, 102},
    {"OFSR", 0, 7},   {"OFSG", 0, 8},   {"OFSB", 0, 9},     {"GAMM", 4, 1},     {"CONT", 30, 10},
    {"BLVL", 30, 11}, {"TINT", 30, 12}, {"COLR", 30, 13},   {"FLES", 0, 2},
};
const Ints kAllInps = {1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13};

bool IsPc(int inps) {
    return inps == 1 || inps == 2 || inps == 6 || inps == 10;
}

class CalibrationCopyTest : public PictureTest {
protected:
    void Open(int count, const char* modelName, int optionFlags, int currentPosition) {
        AddPictureMonitors(count, modelName, optionFlags);
        tree = MakeTree(CPanelTreeCtrl::kModeOperation, true);
        for (int number = 1; number <= count; ++number)
            Select(number);
        tree->GetSelectedMonitors(&selected);
        ASSERT_EQ(static_cast<int>(selected.size()), count);
        for (const SimMonitor& monitor : monitors)
            for (int inps : kAllInps)
                for (const PictureValue& v : kValues)
                    monitor.sim->set(v.code, v.before, inps);
        dialog = std::make_unique<CalibrationCopyDlg>(&selected, currentPosition);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        hub.clearLog();
    }
    void TearDown() override {
        dialog.reset();
        PictureTest::TearDown();
    }
    QAbstractButton* Button(int id) const { return ui::FindControl<QAbstractButton>(dialog.get(), id); }
    QAbstractButton* InputCheck(int index) const { return Button(CalibrationCopyDlg::kFirstInputCheckId + index); }
    // A click on the button's left end, where a check box or radio button has its box.
    void Click(int id) {
        QAbstractButton* button = Button(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Indexes (0-10) of the enabled input check boxes.
    Ints EnabledChecks() const {
        Ints enabled;
        for (int i = 0; i < CalibrationCopyDlg::kInputCheckCount; ++i)
            if (InputCheck(i)->isEnabled())
                enabled.push_back(i);
        return enabled;
    }
    // The codes of the input that hold the written values / still their values from before.
    std::vector<std::string> CodesHolding(int monitorIndex, int inps, bool written) const {
        std::vector<std::string> codes;
        for (const PictureValue& v : kValues)
            if (monitors[static_cast<size_t>(monitorIndex)].sim->get(v.code, inps) == (written ? v.written : v.before))
                codes.push_back(v.code);
        return codes;
    }
    // Every code the dialog writes to the input (FLES only on AV inputs).
    static std::vector<std::string> CodesFor(int inps) {
        std::vector<std::string> codes;
        for (const PictureValue& v : kValues)
            if (!IsPc(inps) || std::string(v.code) != "FLES")
                codes.push_back(v.code);
        return codes;
    }
    static std::vector<std::string> AllCodes() {
        std::vector<std::string> codes;
        for (const PictureValue& v : kValues)
            codes.push_back(v.code);
        return codes;
    }
    // The NP requests the monitor received, as "NAME,value" in their order (the name and value are the fourth
    // and fifth fields of a request line).
    std::vector<std::string> NpRequests(int monitorIndex) const {
        std::vector<std::string> requests;
        for (const std::string& line : NpReceived(monitorIndex)) {
            size_t start = 0;
            for (int field = 0; field < 3 && start != std::string::npos; ++field)
                start = line.find(',', start) + 1;
            const size_t value = line.find(',', start) + 1;
            requests.push_back(line.substr(start, line.find(',', value) - start));
        }
        return requests;
    }
    // Checks that the monitor's inputs in targets hold the written values and every other input but ignored its
    // own.
    void ExpectWritten(int monitorIndex, const Ints& targets, int ignored = -1) const {
        for (int inps : kAllInps) {
            if (inps == ignored)
                continue;
            SCOPED_TRACE("input " + std::to_string(inps));
            const bool target = std::find(targets.begin(), targets.end(), inps) != targets.end();
            if (target) {
                EXPECT_EQ(CodesHolding(monitorIndex, inps, true), CodesFor(inps));
            } else {
                EXPECT_EQ(CodesHolding(monitorIndex, inps, false), AllCodes());
            }
        }
    }

    PanelDataArray selected;
    std::unique_ptr<CalibrationCopyDlg> dialog;
};

// Copy to every other input: the inputs the first monitor's model has, less the calibrated one.
struct CopyAllCase {
    const char* name;
    const char* model;
    int optionFlags;
    int currentPosition;
    Ints targets;
};

void PrintTo(const CopyAllCase& c, std::ostream* out) {
    *out << c.name;
}

class CopyAllTest : public CalibrationCopyTest, public ::testing::WithParamInterface<CopyAllCase> {};

TEST_P(CopyAllTest, EveryOtherInputOfTheModelGetsTheValuesInOrder) {
    const CopyAllCase& c = GetParam();
    Open(1, c.model, c.optionFlags, c.currentPosition);
    EXPECT_EQ(ui::ToStdString(dialog->windowTitle()), "Apply settings to other input mode");
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QLabel>(dialog.get(), CalibrationCopyDlg::kTextId)->text()),
              "Do you want to apply calibration settings to other input mode?\n* Once you select [send], you "
              "cannot undo.");
    EXPECT_TRUE(Button(CalibrationCopyDlg::kCopyAllId)->isChecked());
    EXPECT_TRUE(EnabledChecks().empty());

    Click(CalibrationCopyDlg::kSendId);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open after Send";

    std::vector<std::string> expected;
    for (int inps : c.targets)
        for (const std::string& code : CodesFor(inps)) {
            int value = 0;
            for (const PictureValue& v : kValues)
                if (code == v.code)
                    value = v.written;
            expected.push_back(code + "*" + std::to_string(inps) + "*," + std::to_string(value));
        }
    EXPECT_EQ(NpRequests(0), expected);
    ExpectWritten(0, c.targets);
}

INSTANTIATE_TEST_SUITE_P(
    Models, CopyAllTest,
    ::testing::Values(CopyAllCase{"BoardAndDsubInputsFromPcHdmi", "QVR-7710", 1, 2, {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}},
                      CopyAllCase{"NoBoardFromAvHdmi", "QVR-7710", 0, 6, {2, 10, 12, 13}},
                      CopyAllCase{"NoDsubInputsOnModel6FromPcDsub", "QVR-7706", 0, 3, {9, 10}},
                      CopyAllCase{"NoDsubInputsOnModel15InMultiMode", "QVR-7715", 0, -1, {2, 9, 10}},
                      CopyAllCase{"UnlistedPositionExcludesNothing", "QVR-7710", 0, 11, {2, 9, 10, 12, 13}}),
    [](const ::testing::TestParamInfo<CopyAllCase>& info) { return std::string(info.param.name); });

TEST_F(CalibrationCopyTest, OnlyTheTickedInputsTheModelHasAreWritten) {
    Open(1, "QVR-7710", 0, 3); // PC D-SUB calibrated, no expansion board
    // Left over from an earlier choice: a ticked input that this model lacks.
    InputCheck(0)->setChecked(true); // PC DVI

    Click(CalibrationCopyDlg::kCopySelectedId);
    EXPECT_EQ(dialog->CopyMode(), CalibrationCopyDlg::kCopySelected);
    // PC HDMI, AV HDMI and the two D-SUB AV inputs; not PC D-SUB (calibrated) nor the expansion board's.
    EXPECT_EQ(EnabledChecks(), (Ints{1, 5, 9, 10}));
    Click(CalibrationCopyDlg::kFirstInputCheckId + 5);  // AV HDMI
    Click(CalibrationCopyDlg::kFirstInputCheckId + 10); // AV VIDEO (D-SUB)
    Click(CalibrationCopyDlg::kFirstInputCheckId + 2);  // PC D-SUB: disabled, stays clear
    EXPECT_FALSE(InputCheck(2)->isChecked());

    Click(CalibrationCopyDlg::kSendId);
    EXPECT_EQ(NpRequests(0).size(), 28u);
    ExpectWritten(0, {9, 13});

    // Back to every input: the boxes are disabled and keep their ticks.
    Click(CalibrationCopyDlg::kCopyAllId);
    EXPECT_EQ(dialog->CopyMode(), CalibrationCopyDlg::kCopyAll);
    EXPECT_TRUE(EnabledChecks().empty());
    EXPECT_TRUE(InputCheck(5)->isChecked());
    EXPECT_TRUE(InputCheck(10)->isChecked());
}

TEST_F(CalibrationCopyTest, NothingTickedSendsNothing) {
    Open(2, "QVR-7710", 1, 2);
    Click(CalibrationCopyDlg::kCopySelectedId);
    Click(CalibrationCopyDlg::kSendId);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CalibrationCopyTest, ClosingTheDialogSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(CalibrationCopyDlg*)> close;
        int result;
    };
    const Case cases[] = {
        {"Close",
         [](CalibrationCopyDlg* d) {
             QTest::mouseClick(ui::FindControl<QAbstractButton>(d, CalibrationCopyDlg::kCloseId), Qt::LeftButton);
         },
         CalibrationCopyDlg::kClosed},
        {"Esc", [](CalibrationCopyDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, ui::IDCANCEL},
        {"Enter", [](CalibrationCopyDlg* d) { QTest::keyClick(d, Qt::Key_Return); }, ui::IDOK},
    };
    Open(1, "QVR-7710", 1, 2);
    dialog->hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A choice made before closing changes nothing.
        Click(CalibrationCopyDlg::kCopySelectedId);
        InputCheck(5)->setChecked(true);
        dispatchtest::WhenReady close([&] { return dialog->isVisible(); }, [&] { c.close(dialog.get()); });
        EXPECT_EQ(dialog->DoModal(), c.result);
        EXPECT_TRUE(close.Ran());
        EXPECT_TRUE(Received(0).empty());
    }
    ExpectWritten(0, {});
}

TEST_F(CalibrationCopyTest, AMonitorThatFailsMidWayIsReportedAndNothingElseIsLost) {
    Open(2, "QVR-7710", 0, 2); // PC HDMI calibrated, no expansion board: inputs 2, 9, 12 and 13
    // The first monitor stops answering at input 9's CONT: the operator skips it for that input.
    sim::FaultRule silent;
    silent.code = "CONT*9*";
    silent.dir = "set";
    silent.form = "np";
    silent.fault = "silence";
    monitors[0].sim->addFault(silent);
    // The second monitor refuses input 12's GAMM: a refusal is no failure and the batch goes on.
    sim::FaultRule refuse;
    refuse.code = "GAMM*12*";
    refuse.dir = "set";
    refuse.fault = "err";
    monitors[1].sim->addFault(refuse);
    boxes.Answer(Choice::SkipMonitor);

    Click(CalibrationCopyDlg::kSendId);

    ASSERT_EQ(boxes.Seen().size(), 1u) << "only the silent monitor is reported";
    EXPECT_NE(boxes.Seen()[0].message.find("[001]"), std::string::npos) << boxes.Seen()[0].message;
    EXPECT_TRUE(boxes.Seen()[0].skipMonitorEnabled);

    // First monitor: input 9 holds what came before CONT, every other target all its values.
    ExpectWritten(0, {2, 12, 13}, 9);
    EXPECT_EQ(CodesHolding(0, 9, true),
              (std::vector<std::string>{"BMOD", "CTMP", "CRTR", "CRTG", "CRTB", "OFSR", "OFSG", "OFSB", "GAMM"}));
    EXPECT_EQ(CodesHolding(0, 9, false), (std::vector<std::string>{"CONT", "BLVL", "TINT", "COLR", "FLES"}));
    // Second monitor: everything but the refused value.
    ExpectWritten(1, {2, 9, 13}, 12);
    std::vector<std::string> codes = CodesFor(12);
    codes.erase(std::find(codes.begin(), codes.end(), "GAMM"));
    EXPECT_EQ(CodesHolding(1, 12, true), codes);
    EXPECT_EQ(CodesHolding(1, 12, false), std::vector<std::string>{"GAMM"});
}

} // namespace
