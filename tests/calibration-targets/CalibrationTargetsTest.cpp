// The calibration tab's target area on the calibration page in a host window, offscreen, over its own monitor
// tree, data folder and program folder (display.ini, master target files): the controls and their texts, the
// grey-step list, the default target a model's master file gives, target files loaded and saved in the data
// folder, and a history row taken over as the target.
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/PickedLink.h"
#include "tests/support/TempFolder.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Tab = CCalibrationCalibTab;
using Strings = std::vector<std::string>;

// The monitors of the tests, by number.
constexpr int kPlainMonitor = 1;   // QVR-7705: user gamma, 1000 cd/m2
constexpr int kModel6Monitor = 2;  // QVR-7706: user gamma, 800 cd/m2, grey steps 6/16/32
constexpr int kModel15Monitor = 3; // QVR-7715: user gamma, 510 cd/m2, grey steps 6/16/32
constexpr int kPointsMonitor = 4;  // QVR-3917: white-balance points
// Shares the model QVR-7705 with monitor 1, so a change between the two is a change of monitor
// without a change of model.
constexpr int kSecondPlainMonitor = 5;

// Indexed by monitor number less one: monitor 3 is kModels[2], QVR-7715. The order has to follow
// the constants above, and the length of the array decides how many monitors SetUp writes.
const char* const kModels[] = {"QVR-7705", "QVR-7706", "QVR-7715", "QVR-3917", "QVR-7705"};

// A target as numbers; the chromaticity in thousandths.
struct Values {
    // 0 is the maximum-brightness mode, 1 the mode in which the slider sets the brightness.
    int brightness;
    // The slider position; the text shows 80 + 10 * step, so step 0 reads 80 cd/m2, step 62 reads
    // 700 and step 92 reads 1000.
    int step;
    // 0 takes the white from the colour-temperature slider, 1 from the CIE edits.
    int white;
    // A position in the colour-temperature table, not kelvin: 4 is D50, 9 is D65, 10 is 6500 K and
    // 15 is 9000 K.
    int colorTemp;
    long x;
    long y;
    // A position in the gamma table, shown as 1.0 + 0.1 * position: 0 reads 1.0, 12 reads 2.2 and
    // 18, the last one, reads 2.8.
    int gamma;
    // 0 is the gamma set with the slider, 1 the standard gamma. The slider position is kept in the
    // target in both cases.
    int gammaType;
    bool operator==(const Values&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Values.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Values& v, std::ostream* out) {
    *out << "{" << v.brightness << ", " << v.step << ", " << v.white << ", " << v.colorTemp << ", " << v.x << ", "
         << v.y << ", " << v.gamma << ", " << v.gammaType << "}";
}

// Turns a target into whole numbers so that tests can compare with == and need no tolerance.
// Rounding matters here: a stored 0.287 times 1000 may come out just below 287, and plain
// truncation would make it 286.
Values Of(const CCalibrationTarget& target) {
    return {target.Brightness,
            target.BrightnessVal,
            target.White,
            target.ColorTemp,
            std::lround(target.CIEX * 1000),
            std::lround(target.CIEY * 1000),
            target.GAMMA,
            target.GAMMAType};
}

// The built-in target with the brightness step of a model.
Values BuiltIn(int step) {
    // Read in the order of Values: maximum brightness, the model's step, white by colour
    // temperature, 9000 K (15) with its chromaticity 0.287/0.295, gamma 2.2 (12), set by the
    // slider. Only the step differs between models.
    return {0, step, 0, 15, 287, 295, 12, 0};
}

// Changes to a target file: a key's new value, or nullopt to leave the key out.
using FileChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A target file of the plain model with the changes made.
std::string TargetFileText(const FileChanges& changes) {
    // The unchanged file gives the numbers of kFileValues below; the two must be changed together.
    // The vector keeps the keys in the order they are written to the file.
    std::vector<std::pair<std::string, std::optional<std::string>>> keys = {
        {"Name", "QVR-7705"}, {"Brightness", "1"},  {"BrightnessVal", "40"}, {"White", "1"},     {"ColorTemp", "4"},
        {"CIEX", "0.300000"}, {"CIEY", "0.310000"}, {"GAMMA", "8"},          {"GAMMAType", "0"},
    };
    // Only keys already in the list are changed. A change that names another key has no effect and
    // is not reported, so a misspelt key yields the unchanged file.
    for (const auto& [key, value] : changes) {
        for (auto& entry : keys) {
            if (entry.first == key)
                entry.second = value;
        }
    }
    std::string text = "[TargetSection]\r\n";
    for (const auto& [key, value] : keys) {
        // A key set to nullopt leaves no line at all, which differs from a key with an empty
        // value.
        if (value)
            text += key + "=" + *value + "\r\n";
    }
    return text;
}

// Creates the parent folders first, because an ofstream does not create them. Binary mode keeps
// the \r\n of the texts as they stand on every platform.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns an empty string for a file that cannot be opened, so a test that looks for a text in it
// fails on the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CalibrationTargetsTest : public OperationPageTest {
protected:
    // The base class goes first; its folders and panel helpers are used below. The model file and
    // the panel records are both in place before a test opens the page, which happens only in
    // OpenCalibrationPage.
    void SetUp() override {
        OperationPageTest::SetUp();
        // MODELNUM matches the number of [ModelN] sections that follow, so a further model needs
        // both. BrightnessMaxValue leads to the step limits the tests expect: (1000 - 80) / 10 =
        // 92, (800 - 80) / 10 = 72 and (510 - 80) / 10 = 43.
        WriteFile(programFolder_ + "/display.ini",
                  "[ModelSection]\r\nMODELNUM=4\r\n"
                  "[Model1]\r\nMODELNAME=QVR-7705\r\nCALIBTYPE=2\r\nBrightnessMaxValue=1000\r\n"
                  "[Model2]\r\nMODELNAME=QVR-7706\r\nCALIBTYPE=2\r\nBrightnessMaxValue=800\r\n"
                  "[Model3]\r\nMODELNAME=QVR-7715\r\nCALIBTYPE=2\r\nBrightnessMaxValue=510\r\n"
                  "[Model4]\r\nMODELNAME=QVR-3917\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=6\r\n");
        std::vector<TOLVEX_PANEL_DATA> records;
        for (int number = 1; number <= static_cast<int>(std::size(kModels)); ++number) {
            // The fixed "00" gives three digits for numbers below ten only: monitor 2 becomes
            // "[002] Monitor".
            const std::string name = "[00" + std::to_string(number) + "] Monitor";
            TOLVEX_PANEL_DATA record = Monitor(number, name.c_str(), 0, kModels[number - 1]);
            // Gives each monitor its own serial number, SN001 to SN005, so that the two monitors
            // of one model remain distinct. The size argument keeps the text inside the record's
            // field.
            std::snprintf(record.serialNo, sizeof record.serialNo, "SN00%d", number);
            records.push_back(record);
        }
        WritePanels(records);
    }
    void TearDown() override {
        // Cleared before the base class tears down, so that the fixture keeps no pointer to a page
        // that is going away.
        calPage = nullptr;
        OperationPageTest::TearDown();
    }

    // Opens the page with no monitor chosen. The helpers below reach the tab through calPage, so
    // this or OpenOn has to run before any of them, and master files a test needs are written
    // earlier still.
    void OpenCalibrationPage() {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        calPage = new CCalibrationDlg;
        ASSERT_TRUE(calPage->Create(host.get()));
        calPage->show();
        host->show();
        calPage->Tabs().ShowPage(CCalibrationTabCtrl::kCalibrationTab);
    }
    // The caret on the monitor, as a click on it does.
    void Choose(int number) {
        // Looks the item up by monitor number and then selects it by its item data, so the
        // selection goes through the tree's own method and the page reacts to it.
        HTREEITEM item = calPage->Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        calPage->Tree().SelectItemByData(calPage->Tree().GetItemData(item));
    }
    // The usual start of a test: the page is open, the monitor is chosen and the tab has accepted
    // it as one that can be calibrated.
    void OpenOn(int number) {
        OpenCalibrationPage();
        Choose(number);
        ASSERT_TRUE(tab().IsAvailable());
    }

    Tab& tab() const { return calPage->Tabs().CalibrationTab(); }
    QWidget* Control(int id) const { return ui::FindControlWidget(&tab(), id); }
    // QAbstractButton::click does nothing on a disabled button. The id must be that of a button,
    // as the result of the search is used without a check.
    void Click(int id) const { ui::FindControl<QAbstractButton>(&tab(), id)->click(); }
    bool Checked(int id) const { return ui::FindControl<QAbstractButton>(&tab(), id)->isChecked(); }
    // QSlider::setValue holds a value to the slider's range and works on a disabled slider too, so
    // Move can change a position the operator could not reach at that moment.
    QSlider* Slider(int id) const { return ui::FindControl<QSlider>(&tab(), id); }
    // The operator moves the slider to value.
    void Move(int sliderId, int value) const { Slider(sliderId)->setValue(value); }
    // Reads labels and line edits alike. The id must belong to one of the two, since the second
    // cast is used unchecked.
    std::string Text(int id) const {
        QWidget* control = Control(id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return ui::ToStdString(label->text());
        return ui::ToStdString(qobject_cast<QLineEdit*>(control)->text());
    }
    // The three value texts: brightness, colour temperature, gamma.
    Strings ValueTexts() const {
        return {Text(Tab::kBrightnessTextId), Text(Tab::kColorTempTextId), Text(Tab::kGammaTextId)};
    }
    Strings CieTexts() const { return {Text(Tab::kCieXEditId), Text(Tab::kCieYEditId)}; }
    QComboBox* GrayscaleList() const { return ui::FindControl<QComboBox>(&tab(), Tab::kGrayscaleListId); }
    // The entries in list order, which is what ElementsAreArray compares; for a model without
    // entries the result is empty.
    Strings GrayscaleItems() const {
        Strings items;
        for (int i = 0; i < GrayscaleList()->count(); ++i)
            items.push_back(ui::ToStdString(GrayscaleList()->itemText(i)));
        return items;
    }
    std::string SelectedGrayscale() const { return ui::ToStdString(GrayscaleList()->currentText()); }
    // The operator picks the list entry showing text.
    void ChooseGrayscale(const std::string& text) const {
        // findText matches the whole text by default, so "6" does not find "16".
        const int index = GrayscaleList()->findText(ui::ToQString(text));
        ASSERT_GE(index, 0) << text;
        GrayscaleList()->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user. It is emitted by hand so that a handler of the operator's choice runs as well.
        emit GrayscaleList()->activated(index);
    }
    // Types text into the edit and moves the focus away.
    void TypeAndLeave(int editId, const std::string& text) const {
        // The edit's text is replaced at once and then a focus-out event is delivered directly, so
        // the value is taken over without the edit ever having had the real focus. sendEvent is
        // synchronous and leaves the event to the caller, which is why it can live on the stack.
        auto* edit = ui::FindControl<QLineEdit>(&tab(), editId);
        edit->setText(ui::ToQString(text));
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(edit, &leave);
    }
    // Asks the tab for its target anew at each call, so a value kept from an earlier call serves
    // as a snapshot to compare with after further operations.
    Values Shown() const { return Of(tab().GetTarget()); }

    // Master files lie in the program folder, one for each model name, apart from the operator's
    // own files in UserFolder below.
    std::string MasterPath(const std::string& model) const {
        return programFolder_ + "/CalibrationTarget/Target_Master_" + model + ".ctg";
    }
    std::string UserFolder() const { return dataFolder_ + "/CalibrationUserTarget"; }
    // The prompts since the start of the test, oldest first. The list grows over several clicks
    // and is not emptied by reading, so the counts in the tests are totals.
    std::vector<ui::PromptCall> Calls() const { return prompts_.Calls(); }

    // Null until OpenCalibrationPage has run.
    CCalibrationDlg* calPage = nullptr;
};

// ---- The controls ----

TEST_F(CalibrationTargetsTest, ControlsStartAtTheirInitialValuesAndFollowTheOperator) {
    OpenCalibrationPage();
    // Until a monitor can be calibrated only the guide text shows.
    EXPECT_FALSE(Control(Tab::kLoadId)->isVisible());
    // These are the texts before any monitor is chosen. The 800 cd/m2 belongs to no model here;
    // choosing the plain monitor moves the brightness to step 92.
    EXPECT_THAT(ValueTexts(), ElementsAre("800 [cd/m2]", "9000 [K]", "2.2"));
    EXPECT_THAT(CieTexts(), ElementsAre("0.287", "0.295"));
    EXPECT_TRUE(Checked(Tab::kPatternInDisplayId));
    EXPECT_TRUE(Checked(Tab::kMaxBrightnessId));
    EXPECT_TRUE(Checked(Tab::kColorTempId));
    EXPECT_TRUE(Checked(Tab::kSetGammaId));
    EXPECT_FALSE(GrayscaleList()->isEnabled());
    EXPECT_EQ(GrayscaleList()->count(), 0);

    Choose(kPlainMonitor);
    for (const int id : {Tab::kLoadId, Tab::kSaveId, Tab::kDefaultId, Tab::kCieXSpinId, Tab::kGammaSliderId})
        EXPECT_TRUE(Control(id)->isVisible()) << id;
    // The default target of a model without master file: maximum brightness, 9000 K, gamma 2.2.
    EXPECT_EQ(Shown(), BuiltIn(92));
    // In the maximum-brightness mode the slider is locked, and with white taken from the colour
    // temperature so are the CIE edits.
    EXPECT_FALSE(Control(Tab::kBrightnessSliderId)->isEnabled());
    EXPECT_TRUE(Control(Tab::kColorTempSliderId)->isEnabled());
    EXPECT_FALSE(Control(Tab::kCieXEditId)->isEnabled());
    EXPECT_TRUE(Control(Tab::kCieXSpinId)->isEnabled()) << "the up-down controls stay enabled";
    EXPECT_TRUE(Control(Tab::kGammaSliderId)->isEnabled());

    // Colour temperatures: the illuminants without unit, each writing its chromaticity as it stands.
    Move(Tab::kColorTempSliderId, 4);
    EXPECT_EQ(Text(Tab::kColorTempTextId), "D50");
    EXPECT_THAT(CieTexts(), ElementsAre("0.3457", "0.3587"));
    Move(Tab::kColorTempSliderId, 10);
    EXPECT_EQ(Text(Tab::kColorTempTextId), "6500 [K]");
    EXPECT_THAT(CieTexts(), ElementsAre("0.3127", "0.3291"));

    // CIE values: the edits take over from the slider; a value beyond 0.440 is held there as the edit is left.
    Click(Tab::kCieId);
    EXPECT_TRUE(Control(Tab::kCieXEditId)->isEnabled());
    EXPECT_FALSE(Control(Tab::kColorTempSliderId)->isEnabled());
    TypeAndLeave(Tab::kCieXEditId, "0.9");
    TypeAndLeave(Tab::kCieYEditId, "0.3019");
    EXPECT_THAT(CieTexts(), ElementsAre("0.440", "0.3019"));
    EXPECT_EQ(Shown().x, 440);
    // The edit keeps all four decimals, but the target cuts to thousandths: 0.3019 becomes 0.301.
    // Rounding would have given 302.
    EXPECT_EQ(Shown().y, 301);
    // Back to the colour temperature: the preset's chromaticity replaces what was typed.
    Click(Tab::kColorTempId);
    EXPECT_THAT(CieTexts(), ElementsAre("0.3127", "0.3291"));
    EXPECT_FALSE(Control(Tab::kCieXEditId)->isEnabled());

    Click(Tab::kSetBrightnessId);
    EXPECT_TRUE(Control(Tab::kBrightnessSliderId)->isEnabled());
    Move(Tab::kBrightnessSliderId, 0);
    Move(Tab::kGammaSliderId, 18);
    EXPECT_THAT(ValueTexts(), ElementsAre("80 [cd/m2]", "6500 [K]", "2.8"));
    Click(Tab::kStandardGammaId);
    EXPECT_FALSE(Control(Tab::kGammaSliderId)->isEnabled());
    // Step 0 is the 80 cd/m2 end, 10 is 6500 K, and 0.3127/0.3291 are cut to 312/329. Gamma
    // position 18 survives the switch to standard gamma; only the last number, the type, tells
    // that it is not in use.
    EXPECT_EQ(Shown(), (Values{1, 0, 0, 10, 312, 329, 18, 1}));
}

// ---- Grey steps ----

struct GrayscaleCase {
    const char* name;
    int monitor;
    // True switches the test picture from the display to the PC, which lengthens the list of the
    // models that have one.
    bool patternInPc;
    // The expected entries in list order; empty for the white-balance points model.
    Strings items;
};

class GrayscaleTest : public CalibrationTargetsTest, public ::testing::WithParamInterface<GrayscaleCase> {};

TEST_P(GrayscaleTest, TheListOffersTheCountsOfTheModelAndPatternSource) {
    const GrayscaleCase& c = GetParam();
    OpenOn(c.monitor);
    if (c.patternInPc)
        Click(Tab::kPatternInPcId);
    // The list is enabled even when it has no entries, as with the points model.
    EXPECT_TRUE(GrayscaleList()->isEnabled());
    EXPECT_THAT(GrayscaleItems(), ElementsAreArray(c.items));
    EXPECT_EQ(SelectedGrayscale(), c.items.empty() ? "" : "6");
    // The index counts in the full row 2, 4, 6, 8, 16, 32, 64, 128, 256 and not in the shown list.
    // "6" is therefore 2 even for a model whose list starts with it, and an empty list gives 0.
    EXPECT_EQ(tab().GetGrayscaleIndex(), c.items.empty() ? 0 : 2);
    EXPECT_EQ(tab().IsPatternInDisplay(), !c.patternInPc);
}

// The lambda makes the case name part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Models, GrayscaleTest,
    ::testing::Values(GrayscaleCase{"DisplayPattern", kPlainMonitor, false, {"2", "4", "6", "8", "16"}},
                      GrayscaleCase{
                          "PcPattern", kPlainMonitor, true, {"2", "4", "6", "8", "16", "32", "64", "128", "256"}},
                      GrayscaleCase{"Model6DisplayPattern", kModel6Monitor, false, {"6", "16"}},
                      GrayscaleCase{"Model6PcPattern", kModel6Monitor, true, {"6", "16", "32"}},
                      GrayscaleCase{"Model15PcPattern", kModel15Monitor, true, {"6", "16", "32"}},
                      GrayscaleCase{"PointsModel", kPointsMonitor, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationTargetsTest, AChosenCountGivesItsIndexAndASwitchOfPatternSourceChoosesSixAgain) {
    OpenOn(kPlainMonitor);
    Click(Tab::kPatternInPcId);
    ChooseGrayscale("128");
    // 128 is the eighth count of the full row, hence 7. The display's own pattern stops at 16, so
    // the choice cannot be kept after the switch back.
    EXPECT_EQ(tab().GetGrayscaleIndex(), 7);
    Click(Tab::kPatternInDisplayId);
    EXPECT_EQ(GrayscaleItems().size(), 5u);
    EXPECT_EQ(SelectedGrayscale(), "6");
    EXPECT_EQ(tab().GetGrayscaleIndex(), 2);

    // The models of three counts: list position 2 is the count 32.
    Choose(kModel6Monitor);
    Click(Tab::kPatternInPcId);
    ChooseGrayscale("32");
    EXPECT_EQ(tab().GetGrayscaleIndex(), 5);
    ChooseGrayscale("16");
    // "16" stands at list position 1 here but has index 4, the same as in the long list.
    EXPECT_EQ(tab().GetGrayscaleIndex(), 4);
}

// ---- The default target ----

struct DefaultCase {
    const char* name;
    int monitor;
    std::optional<std::string> masterFile; // nullopt: no master file
    Values expected;
    Strings texts; // brightness, colour temperature, gamma
};

class DefaultTargetTest : public CalibrationTargetsTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultTargetTest, TheModelsMasterFileGivesTheDefaultFieldByField) {
    const DefaultCase& c = GetParam();
    // Written before the page is opened, so the file is there when choosing the monitor brings up
    // the default.
    if (c.masterFile)
        WriteFile(MasterPath(kModels[c.monitor - 1]), *c.masterFile);
    OpenOn(c.monitor);
    EXPECT_EQ(Shown(), c.expected);
    EXPECT_THAT(ValueTexts(), ElementsAreArray(c.texts));
    // The slider reaches the model's true maximum even where the default stays below it: 62 + 10 =
    // 72 for 800 cd/m2 and 38 + 5 = 43 for 510 cd/m2. For the plain model both are 92.
    EXPECT_EQ(Slider(Tab::kBrightnessSliderId)->maximum(),
              c.expected.step + (c.monitor == kModel6Monitor ? 10 : 0) + (c.monitor == kModel15Monitor ? 5 : 0));

    // The operator's changes go again with "Back to default setting".
    Click(Tab::kStandardGammaId);
    Move(Tab::kGammaSliderId, 1);
    Move(Tab::kBrightnessSliderId, 3);
    Click(Tab::kDefaultId);
    EXPECT_EQ(Shown(), c.expected);
}

// The brightness step of a master file is not taken over: "CompleteFile" has BrightnessVal=30 and
// still expects 92, the model's own default step. The other fields come from the file when they
// are valid, with 0.3127 cut to 312.
INSTANTIATE_TEST_SUITE_P(
    MasterFiles, DefaultTargetTest,
    ::testing::Values(
        DefaultCase{"NoMasterFile", kPlainMonitor, std::nullopt, BuiltIn(92), {"1000 [cd/m2]", "9000 [K]", "2.2"}},
        DefaultCase{"CompleteFile",
                    kPlainMonitor,
                    "[TargetSection]\r\nName=Hall\r\nBrightness=1\r\nBrightnessVal=30\r\nWhite=1\r\nColorTemp=9\r\n"
                    "CIEX=0.3127\r\nCIEY=0.3291\r\nGAMMA=8\r\nGAMMAType=1\r\n",
                    {1, 92, 1, 9, 312, 329, 8, 1},
                    {"1000 [cd/m2]", "D65", "1.8"}},
        // White and CIEX missing, ColorTemp and GAMMA outside their tables, Brightness not a mode: each falls
        // back alone, and the keys after the first missing one still count.
        DefaultCase{"GapsAndValuesOutOfRange",
                    kPlainMonitor,
                    "[TargetSection]\r\nBrightness=7\r\nBrightnessVal=-9999\r\nColorTemp=25\r\nCIEX=-9.999\r\n"
                    "CIEY=0.330\r\nGAMMA=19\r\nGAMMAType=1\r\n",
                    {0, 92, 0, 15, 287, 330, 12, 1},
                    {"1000 [cd/m2]", "9000 [K]", "2.2"}},
        DefaultCase{"EveryValueMissing",
                    kPlainMonitor,
                    "[TargetSection]\r\nName=Hall\r\nColorTemp=-9999\r\nGAMMA=-40\r\n",
                    BuiltIn(92),
                    {"1000 [cd/m2]", "9000 [K]", "2.2"}},
        DefaultCase{"Model6StaysTenStepsBelowItsMaximum",
                    kModel6Monitor,
                    std::nullopt,
                    BuiltIn(62),
                    {"700 [cd/m2]", "9000 [K]", "2.2"}},
        DefaultCase{"Model15StaysFiveStepsBelowItsMaximum",
                    kModel15Monitor,
                    std::nullopt,
                    BuiltIn(38),
                    {"460 [cd/m2]", "9000 [K]", "2.2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationTargetsTest, AModelWithoutMasterFileGetsNothingOfThePreviousModels) {
    WriteFile(MasterPath("QVR-7705"), TargetFileText({{"GAMMA", "3"}, {"ColorTemp", "2"}, {"White", "0"}}));
    OpenOn(kPlainMonitor);
    // White is 0, so the colour temperature rules, yet the chromaticity stays the file's
    // 0.300/0.310 and is not replaced by that of preset 2. The file's step 40 gives way to 92.
    EXPECT_EQ(Shown(), (Values{1, 92, 0, 2, 300, 310, 3, 0}));
    EXPECT_EQ(calPage->MasterTarget().Name, "QVR-7705");

    Choose(kModel6Monitor);
    EXPECT_EQ(Shown(), BuiltIn(62));
    // The name is checked too, as the second model must not be left with the master target of the
    // first.
    EXPECT_EQ(calPage->MasterTarget().Name, "");
}

TEST_F(CalibrationTargetsTest, AnotherMonitorOfTheSameModelKeepsTheOperatorsControls) {
    OpenOn(kPlainMonitor);
    Move(Tab::kGammaSliderId, 5);
    Choose(kSecondPlainMonitor);
    // Only a change of model brings the default back. Monitor 5 has the model of monitor 1, so
    // gamma position 5 stays; the next choice is another model and returns to 12.
    EXPECT_EQ(Shown().gamma, 5);
    Choose(kModel6Monitor);
    EXPECT_EQ(Shown().gamma, 12);
}

// ---- Loading target files ----

struct LoadCase {
    const char* name;
    int monitor;
    std::string file;             // the file's text
    // Queued in order before the click; empty when the file raises no question.
    std::vector<int> answers;     // of the question 7248
    int box;                      // 0, or the box shown (7248 for the question)
    const char* key;              // the key a 7323 or 7324 box names
    // When set, the whole target is compared, so a case states the values that stay as well as
    // those that change.
    std::optional<Values> loaded; // nullopt: nothing changes
};

class LoadTest : public CalibrationTargetsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, AChosenFileIsCheckedBeforeItBecomesTheTarget) {
    const LoadCase& c = GetParam();
    OpenOn(c.monitor);
    // The target and its texts are kept from before the load, so a refused file can be shown to
    // have left both the values and the display alone.
    const Values before = Shown();
    const Strings textsBefore = ValueTexts();
    const std::string path = UserFolder() + "/Chosen target.ctg";
    WriteFile(path, c.file);
    prompts_.AnswerOpenFile(path);
    for (const int answer : c.answers)
        prompts_.AnswerMessage(answer);
    // The error boxes wait for an answer as well, so an OK is queued for them alongside the
    // answers of the case.
    if (c.box == 7323 || c.box == 7324)
        prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kLoadId);

    const std::vector<ui::PromptCall> calls = Calls();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ui::PromptKind::OpenFile);
    // The dialog opens on a name made from the current monitor's model, whatever file is chosen in
    // the end.
    EXPECT_EQ(calls[0].file.fileName, UserFolder() + "/Target_" + kModels[c.monitor - 1] + ".ctg");
    EXPECT_EQ(calls[0].file.filter, "Target File (*.ctg)|*.ctg||");
    if (c.box == 7248) {
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1].message.text, ui::FormatResString(7248, {"Chosen target.ctg", "Chosen target.ctg"}));
        EXPECT_EQ(calls[1].Buttons(), ui::MB_YESNO);
        EXPECT_EQ(calls[1].Icon(), ui::MB_ICONQUESTION);
        // "No" is the default button, so pressing Enter does not take over a target made for
        // another model.
        EXPECT_EQ(calls[1].DefaultButton(), ui::MB_DEFBUTTON2);
    } else if (c.box != 0) {
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].message.text, ui::FormatResString(c.box, {std::string(c.key), "Chosen target.ctg"}));
        EXPECT_EQ(calls[1].Icon(), ui::MB_ICONERROR);
    } else {
        EXPECT_EQ(calls.size(), 1u);
    }
    if (c.loaded) {
        EXPECT_EQ(Shown(), *c.loaded);
    } else {
        EXPECT_EQ(Shown(), before);
        EXPECT_EQ(ValueTexts(), textsBefore);
    }
}

const Values kFileValues{1, 40, 1, 4, 300, 310, 8, 0};
// The literal is split because E is a hex digit: written in one piece, the \x7f escape would
// swallow it. The array holds a zero byte in the middle, so the case below passes its size, less
// the terminator, instead of treating it as a C string.
constexpr char kDamagedFile[] = "\x7f"
                                "ELF\0\x01\x02[Target\xff\nBrightness\n";

// Box 7323 names a key that is missing, 7324 one whose value is out of range; -9.999 counts as
// missing. "Damaged" lacks every key and is reported for Brightness, so that key is checked before
// Name. The step limits are the slider maxima: 43 passes on the 510 cd/m2 model and 44 does not,
// while 74 exceeds the 72 of the 800 cd/m2 model.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(
        LoadCase{"Good", kPlainMonitor, TargetFileText({}), {}, 0, "", kFileValues},
        LoadCase{"GammaOutsideItsTable", kPlainMonitor, TargetFileText({{"GAMMA", "19"}}), {}, 7324, "GAMMA", {}},
        LoadCase{"ColorTempNegative", kPlainMonitor, TargetFileText({{"ColorTemp", "-1"}}), {}, 7324, "ColorTemp", {}},
        LoadCase{"WhiteNotAMode", kPlainMonitor, TargetFileText({{"White", "2"}}), {}, 7324, "White", {}},
        LoadCase{
            "StepNegative", kPlainMonitor, TargetFileText({{"BrightnessVal", "-1"}}), {}, 7324, "BrightnessVal", {}},
        LoadCase{"CieYAboveOne", kPlainMonitor, TargetFileText({{"CIEY", "1.5"}}), {}, 7324, "CIEY", {}},
        LoadCase{"CieXNotANumber", kPlainMonitor, TargetFileText({{"CIEX", "nan"}}), {}, 7324, "CIEX", {}},
        LoadCase{"GammaTypeMissing",
                 kPlainMonitor,
                 TargetFileText({{"GAMMAType", std::nullopt}}),
                 {},
                 7323,
                 "GAMMAType",
                 {}},
        LoadCase{"CieXMissingMark", kPlainMonitor, TargetFileText({{"CIEX", "-9.999"}}), {}, 7323, "CIEX", {}},
        LoadCase{"NameMissing", kPlainMonitor, TargetFileText({{"Name", std::nullopt}}), {}, 7323, "Name", {}},
        LoadCase{
            "Damaged", kPlainMonitor, std::string(kDamagedFile, sizeof kDamagedFile - 1), {}, 7323, "Brightness", {}},
        LoadCase{"OtherModelDeclined", kPlainMonitor, TargetFileText({{"Name", "QVR-7706"}}), {ui::IDNO}, 7248, "", {}},
        // The slider shows the end of its range; the target takes the slider's step.
        LoadCase{"OtherModelAccepted",
                 kPlainMonitor,
                 TargetFileText({{"Name", "QVR-7706"}, {"BrightnessVal", "120"}}),
                 {ui::IDYES},
                 7248,
                 "",
                 Values{1, 92, 1, 4, 300, 310, 8, 0}},
        LoadCase{"Model15StepAboveItsLimit",
                 kModel15Monitor,
                 TargetFileText({{"Name", "QVR-7715"}, {"BrightnessVal", "44"}}),
                 {},
                 7324,
                 "BrightnessVal",
                 {}},
        LoadCase{"Model15StepAtItsLimit",
                 kModel15Monitor,
                 TargetFileText({{"Name", "QVR-7715"}, {"BrightnessVal", "43"}}),
                 {},
                 0,
                 "",
                 Values{1, 43, 1, 4, 300, 310, 8, 0}},
        LoadCase{"Model6StepAboveItsLimit",
                 kModel6Monitor,
                 TargetFileText({{"Name", "QVR-7706"}, {"BrightnessVal", "74"}}),
                 {},
                 7324,
                 "BrightnessVal",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationTargetsTest, AFileThatCannotBeReadAndACancelChangeNothing) {
    OpenOn(kPlainMonitor);
    const Values before = Shown();
    prompts_.AnswerOpenFile(std::nullopt);
    Click(Tab::kLoadId);
    prompts_.AnswerOpenFile(UserFolder() + "/Gone.ctg").AnswerMessage(ui::IDOK);
    Click(Tab::kLoadId);
    const std::vector<ui::PromptCall> calls = Calls();
    // The cancelled dialog counts once, the second attempt twice: the dialog and its error box. A
    // file that does not exist is reported like one without keys, again with Brightness first.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].message.text, ui::FormatResString(7323, {"Brightness", "Gone.ctg"}));
    EXPECT_EQ(Shown(), before);
}

// ---- Saving target files ----

TEST_F(CalibrationTargetsTest, ASavedTargetLoadsBackAsItWasSet) {
    // The master file supplies the values the operator leaves alone below, among them colour
    // temperature 4, y 0.310 and gamma 8.
    WriteFile(MasterPath("QVR-7706"), TargetFileText({{"Name", "QVR-7706"}}));
    OpenOn(kModel6Monitor);
    Click(Tab::kSetBrightnessId);
    Move(Tab::kBrightnessSliderId, 50);
    Click(Tab::kCieId);
    TypeAndLeave(Tab::kCieXEditId, "0.301");
    Click(Tab::kStandardGammaId);
    const Values set = Shown();

    const std::string path = UserFolder() + "/Hall.ctg";
    prompts_.AnswerSaveFile(path);
    Click(Tab::kSaveId);
    std::vector<ui::PromptCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ui::PromptKind::SaveFile);
    EXPECT_EQ(calls[0].file.fileName, UserFolder() + "/Target_QVR-7706.ctg");
    EXPECT_EQ(calls[0].file.defaultExtension, "ctg");
    EXPECT_TRUE(calls[0].file.overwritePrompt);
    EXPECT_THAT(ReadFile(path), ::testing::HasSubstr("CIEX=0.301000"));
    CCalibrationTarget saved;
    ASSERT_EQ(saved.Load(path), CCalibrationTarget::kReadOk);
    EXPECT_EQ(saved.Name, "QVR-7706");
    // Step 50, x 0.301 and the standard gamma come from the operator, the rest from the master
    // file. The file is read with the engine class directly, so this checks what was written apart
    // from how the tab loads it.
    EXPECT_EQ(Of(saved), (Values{1, 50, 1, 4, 301, 310, 8, 1}));

    Click(Tab::kDefaultId);
    // Makes sure the default differs from what was saved (step 62 against 50, for one); otherwise
    // the final comparison would pass even if the load did nothing.
    EXPECT_NE(Shown(), set);
    prompts_.AnswerOpenFile(path);
    Click(Tab::kLoadId);
    EXPECT_EQ(Shown(), set);
}

// A target saved onto a file the operator picked that is a symbolic link of his to a name that leads nowhere yet:
// saved where the link leads, the link kept, no box; and loaded back through the same link.
TEST_F(CalibrationTargetsTest, APickedLinkIsSavedThroughAndLoadsBack) {
    WriteFile(MasterPath("QVR-7706"), TargetFileText({{"Name", "QVR-7706"}}));
    OpenOn(kModel6Monitor);
    Click(Tab::kSetBrightnessId);
    Move(Tab::kBrightnessSliderId, 50);
    const Values set = Shown();
    // Declared before the link, so it is destroyed after it and the folder outlasts the link
    // inside.
    const stelltest::TempFolder operatorsFolder;
    const stelltest::PickedLink pick(operatorsFolder.Path(), "Hall.ctg", false);
    prompts_.AnswerSaveFile(pick.Link());
    Click(Tab::kSaveId);
    EXPECT_EQ(Calls().size(), 1u) << "no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_THAT(pick.Saved(), ::testing::HasSubstr("Name=QVR-7706"));

    Click(Tab::kDefaultId);
    // The default is back at step 62, so the step 50 expected below can only come from the file.
    EXPECT_NE(Shown(), set);
    prompts_.AnswerOpenFile(pick.Link());
    Click(Tab::kLoadId);
    EXPECT_EQ(Shown(), set);
    EXPECT_EQ(Calls().size(), 2u) << "no box";
}

TEST_F(CalibrationTargetsTest, AFailedSaveIsReportedAndACancelWritesNothing) {
    OpenOn(kPlainMonitor);
    // The parent folder does not exist, and saving creates only the user folder, so the write
    // fails without any need for file permissions.
    const std::string unwritable = UserFolder() + "/no such folder/Hall.ctg";
    prompts_.AnswerSaveFile(std::nullopt).AnswerSaveFile(unwritable).AnswerMessage(ui::IDOK);
    Click(Tab::kSaveId);
    Click(Tab::kSaveId);
    const std::vector<ui::PromptCall> calls = Calls();
    // One call for the cancelled dialog, then the second dialog and the error box.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].kind, ui::PromptKind::Message);
    EXPECT_THAT(calls[2].message.text, ::testing::HasSubstr(ui::LoadResString(61340)));
    EXPECT_THAT(calls[2].message.text, ::testing::HasSubstr(unwritable));
    EXPECT_EQ(calls[2].Icon(), ui::MB_ICONERROR);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    // The folder itself exists after both attempts, but neither the cancel nor the failure has
    // left a file in it.
    EXPECT_TRUE(std::filesystem::is_empty(UserFolder()));
}

TEST_F(CalibrationTargetsTest, WithoutACalibratableMonitorLoadAndSaveOnlyMakeTheFolder) {
    OpenCalibrationPage();
    // The handlers are called directly, as the buttons stay hidden while no monitor is chosen. No
    // dialog may open, yet the folder is made, so it is created ahead of the check for a monitor.
    tab().OnLoadSetting();
    tab().OnSaveSetting();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
}

// ---- A history row as the target ----

struct HistoryCase {
    const char* name;
    double brightness;
    // The row's own maximum, which limits the brightness in place of the one of the chosen
    // monitor.
    int maxBrightness;
    double x;
    double y;
    double gamma;
    // The slider step expected after the brightness has been held to its range and cut to whole
    // tens.
    int step;
    Strings texts; // brightness (without unit), x, y
    std::string gammaText;
};

class HistoryTest : public CalibrationTargetsTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryTest, TheRowsWhiteBecomesTheTarget) {
    const HistoryCase& c = GetParam();
    OpenOn(kPlainMonitor);
    ST_CALIB_STATE row;
    row.hasData = 1;
    row.brightness = c.brightness;
    row.maxBrightness = c.maxBrightness;
    row.whiteX = c.x;
    row.whiteY = c.y;
    row.gamma = c.gamma;
    // A row switches all three groups: brightness to the set value, white to the CIE edits and
    // gamma to the standard one. The gamma text still shows the row's gamma, although its slider
    // is locked.
    tab().SetTargetFromHistory(row);

    EXPECT_TRUE(Checked(Tab::kSetBrightnessId));
    EXPECT_TRUE(Checked(Tab::kCieId));
    EXPECT_TRUE(Checked(Tab::kStandardGammaId));
    EXPECT_TRUE(Control(Tab::kBrightnessSliderId)->isEnabled());
    EXPECT_TRUE(Control(Tab::kCieXEditId)->isEnabled());
    EXPECT_FALSE(Control(Tab::kGammaSliderId)->isEnabled());
    EXPECT_EQ(Slider(Tab::kBrightnessSliderId)->value(), c.step);
    EXPECT_EQ(Text(Tab::kGammaTextId), c.gammaText);
    std::string brightness, x, y;
    tab().GetTargetTexts(&brightness, &x, &y);
    EXPECT_THAT((Strings{brightness, x, y}), ElementsAreArray(c.texts));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 812.7 is held at the row's maximum of 800, step 72, though the monitor itself reaches 1000. 455
// gives (455 - 80) / 10 = 37.5, cut to step 37 or 450 cd/m2. The chromaticity is rounded here,
// 0.32951 to 0.330, and held between 0.260 and 0.440; gamma is held between 1.0 and 2.8. A NaN
// ends at the lower limit, and 1e300 at the upper one.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryTest,
    ::testing::Values(
        HistoryCase{"AboveTheMaximum", 812.7, 800, 0.31249, 0.32951, 2.24, 72, {"800", "0.312", "0.330"}, "2.2"},
        HistoryCase{"InsideTheRange", 455, 800, 0.2, 0.9, 5.0, 37, {"450", "0.260", "0.440"}, "2.8"},
        HistoryCase{"BelowTheMinimum", 50, 1000, 0.3, 0.3, 0.2, 0, {"80", "0.300", "0.300"}, "1.0"},
        HistoryCase{"NotNumbers", kNaN, 1000, kNaN, 1e300, kNaN, 0, {"80", "0.260", "0.440"}, "1.0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
