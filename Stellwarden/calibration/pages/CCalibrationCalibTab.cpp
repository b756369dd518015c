/*
 * Lets the operator set the brightness, white point, gamma and grey-step count that a calibration
 * aims at, and reads or writes such a target as a file. The constructor builds the controls and
 * connects them; OnInitDialog then gives them ranges and starting positions. The target lives
 * twice, in target_ and in the controls: UpdateTargetFromControls copies it one way and
 * ApplyTargetToControls the other, so code that changes one side has to call the matching copy.
 * The grey-step count stays outside target_, in grayscaleIndex_ with its table of list lines. Code
 * that moves the sliders holds settingControls_ true meanwhile and writes the texts itself.
 */
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/DefaultTarget.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace {

using Tab = CCalibrationCalibTab;

// Each rectangle is left, top, width and height. The two CIE spins are not in the table, because
// the constructor places them against their edits. The summary text covers the same area as the
// single result's controls (14,190 to 350,312), so only one of the two can be readable at a time.
constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, Tab::kPatternGroupId, "Image pattern for Calibration", 7, 4, 350, 34},
    {ControlKind::RadioButton, Tab::kPatternInPcId, "Pattern in this PC", 14, 14, 130, 10},
    {ControlKind::RadioButton, Tab::kPatternInDisplayId, "Pattern in this display", 14, 25, 130, 10},
    {ControlKind::Label, Tab::kGrayscaleLabelId, "Number of grayscale", 180, 15, 80, 10},
    {ControlKind::DropDownList, Tab::kGrayscaleListId, "", 262, 13, 60, 100},
    {ControlKind::GroupBox, Tab::kTargetGroupId, "Setting target value", 7, 42, 350, 106},
    {ControlKind::GroupBox, Tab::kBrightnessGroupId, "Brightness", 14, 52, 108, 64},
    {ControlKind::RadioButton, Tab::kMaxBrightnessId, "Max value", 20, 62, 98, 10},
    {ControlKind::RadioButton, Tab::kSetBrightnessId, "Set target value[cd/m2]", 20, 73, 98, 10},
    {ControlKind::Slider, Tab::kBrightnessSliderId, "", 20, 85, 96, 14},
    {ControlKind::Label, Tab::kBrightnessTextId, "", 20, 101, 96, 10},
    {ControlKind::GroupBox, Tab::kWhiteGroupId, "White point", 126, 52, 114, 92},
    {ControlKind::RadioButton, Tab::kColorTempId, "Set color temperature[K]", 132, 62, 104, 10},
    {ControlKind::Slider, Tab::kColorTempSliderId, "", 132, 73, 102, 14},
    {ControlKind::Label, Tab::kColorTempTextId, "", 132, 89, 102, 10},
    {ControlKind::RadioButton, Tab::kCieId, "Set CIE value", 132, 101, 104, 10},
    {ControlKind::Label, Tab::kCieXLabelId, "x :", 140, 115, 12, 10},
    {ControlKind::Edit, Tab::kCieXEditId, "", 154, 113, 40, 12},
    {ControlKind::Label, Tab::kCieYLabelId, "y :", 140, 129, 12, 10},
    {ControlKind::Edit, Tab::kCieYEditId, "", 154, 127, 40, 12},
    {ControlKind::GroupBox, Tab::kGammaGroupId, "Gamma", 244, 52, 106, 64},
    {ControlKind::RadioButton, Tab::kSetGammaId, "Set gamma value", 250, 62, 96, 10},
    {ControlKind::Slider, Tab::kGammaSliderId, "", 250, 73, 94, 14},
    {ControlKind::Label, Tab::kGammaTextId, "", 250, 89, 94, 10},
    {ControlKind::RadioButton, Tab::kStandardGammaId, "Standard value", 250, 101, 96, 10},
    {ControlKind::PushButton, Tab::kLoadId, "Load setting", 14, 120, 53, 14},
    {ControlKind::PushButton, Tab::kSaveId, "Save setting", 69, 120, 53, 14},
    {ControlKind::PushButton, Tab::kDefaultId, "Back to default setting", 244, 120, 106, 14},
    {ControlKind::PushButton, Tab::kRunId, "Run calibration", 7, 152, 90, 16},
    {ControlKind::CheckBox, Tab::kSaveFilesId, "Save calibration result files", 104, 152, 150, 10},
    {ControlKind::Edit, Tab::kFolderId, "", 104, 164, 226, 12},
    {ControlKind::PushButton, Tab::kBrowseId, "...", 332, 164, 20, 12},
    {ControlKind::GroupBox, Tab::kResultGroupId, "Calibration result", 7, 180, 350, 136},
    {ControlKind::Label, Tab::kHeadlineId, "", 14, 194, 30, 10},
    {ControlKind::ReadOnlyText, Tab::kCommentId, "", 48, 190, 302, 26},
    {ControlKind::Label, Tab::kBrightnessLabelId, "Brightness", 14, 222, 44, 10},
    {ControlKind::Edit, Tab::kWhiteBrightnessId, "", 60, 220, 100, 12},
    {ControlKind::Edit, Tab::kBlackBrightnessId, "", 60, 234, 100, 12},
    {ControlKind::Label, Tab::kCoordinateLabelId, "Color\nCoordinate\n( x, y )", 14, 250, 44, 28},
    {ControlKind::Edit, Tab::kRedId, "", 60, 250, 100, 12},
    {ControlKind::Edit, Tab::kGreenId, "", 60, 264, 100, 12},
    {ControlKind::Edit, Tab::kBlueId, "", 60, 278, 100, 12},
    {ControlKind::Edit, Tab::kWhitePointId, "", 60, 292, 100, 12},
    {ControlKind::Label, Tab::kColorTempLabelId, "Color\nTemp.", 166, 220, 30, 20},
    {ControlKind::Edit, Tab::kColorTempResultId, "", 198, 220, 52, 12},
    {ControlKind::Label, Tab::kGammaLabelId, "Gamma", 166, 244, 30, 10},
    {ControlKind::Edit, Tab::kGammaResultId, "", 198, 242, 52, 12},
    {ControlKind::Label, Tab::kDiagramYAxisId, "", 252, 220, 9, 84},
    {ControlKind::Label, Tab::kDiagramId, "", 262, 220, 84, 84},
    {ControlKind::Label, Tab::kDiagramXAxisId, "", 262, 305, 84, 8},
    {ControlKind::ReadOnlyText, Tab::kSummaryId, "", 14, 190, 336, 122},
    {ControlKind::PushButton, Tab::kSaveResultId, "Save result", 7, 320, 80, 14},
    {ControlKind::PushButton, Tab::kApplyId, "Apply settings to other input mode", 92, 320, 150, 14},
    {ControlKind::PushButton, Tab::kBackId, "Back to the previous setting", 246, 320, 110, 14},
};
constexpr DialogTemplate kTemplate{"", 360, 338, kControls};

// Every control of the target area, shown and hidden together.
constexpr int kTargetAreaIds[] = {
    Tab::kPatternGroupId,  Tab::kPatternInPcId,      Tab::kPatternInDisplayId, Tab::kGrayscaleLabelId,
    Tab::kGrayscaleListId, Tab::kTargetGroupId,      Tab::kBrightnessGroupId,  Tab::kMaxBrightnessId,
    Tab::kSetBrightnessId, Tab::kBrightnessSliderId, Tab::kBrightnessTextId,   Tab::kWhiteGroupId,
    Tab::kColorTempId,     Tab::kColorTempSliderId,  Tab::kColorTempTextId,    Tab::kCieId,
    Tab::kCieXLabelId,     Tab::kCieXEditId,         Tab::kCieXSpinId,         Tab::kCieYLabelId,
    Tab::kCieYEditId,      Tab::kCieYSpinId,         Tab::kGammaGroupId,       Tab::kSetGammaId,
    Tab::kGammaSliderId,   Tab::kGammaTextId,        Tab::kStandardGammaId,    Tab::kLoadId,
    Tab::kSaveId,          Tab::kDefaultId,
};

// Every control the page shows while the selection can be calibrated.
constexpr int kPageControlIds[] = {
    Tab::kPatternGroupId,
    Tab::kPatternInPcId,
    Tab::kPatternInDisplayId,
    Tab::kGrayscaleLabelId,
    Tab::kGrayscaleListId,
    Tab::kTargetGroupId,
    Tab::kBrightnessGroupId,
    Tab::kMaxBrightnessId,
    Tab::kSetBrightnessId,
    Tab::kBrightnessSliderId,
    Tab::kBrightnessTextId,
    Tab::kWhiteGroupId,
    Tab::kColorTempId,
    Tab::kColorTempSliderId,
    Tab::kColorTempTextId,
    Tab::kCieId,
    Tab::kCieXLabelId,
    Tab::kCieXEditId,
    Tab::kCieXSpinId,
    Tab::kCieYLabelId,
    Tab::kCieYEditId,
    Tab::kCieYSpinId,
    Tab::kGammaGroupId,
    Tab::kSetGammaId,
    Tab::kGammaSliderId,
    Tab::kGammaTextId,
    Tab::kStandardGammaId,
    Tab::kLoadId,
    Tab::kSaveId,
    Tab::kDefaultId,
    Tab::kRunId,
    Tab::kResultGroupId,
    Tab::kSaveResultId,
    Tab::kApplyId,
};

// The result of a single run.
constexpr int kSingleResultIds[] = {
    Tab::kHeadlineId,
    Tab::kCommentId,
    Tab::kBrightnessLabelId,
    Tab::kWhiteBrightnessId,
    Tab::kBlackBrightnessId,
    Tab::kCoordinateLabelId,
    Tab::kRedId,
    Tab::kGreenId,
    Tab::kBlueId,
    Tab::kWhitePointId,
    Tab::kColorTempResultId,
    Tab::kGammaLabelId,
    Tab::kColorTempLabelId,
    Tab::kGammaResultId,
    Tab::kDiagramYAxisId,
    Tab::kDiagramId,
    Tab::kDiagramXAxisId,
};

// These two ids stand in kPageControlIds as well, so a button added here may need an entry there
// too.
constexpr int kResultButtonIds[] = {Tab::kSaveResultId, Tab::kApplyId};

// Tells the base class which control ids play which part in the result area. The id arrays are
// constants of this namespace, so they outlive the returned struct whether it copies them or only
// refers to them. The eight texts are given by position: white and black brightness, red, green,
// blue, white point, color temperature, gamma.
CalibrationResultControls ResultControls() {
    CalibrationResultControls controls;
    controls.status = Tab::kStatusId;
    controls.pageControls = kPageControlIds;
    controls.singleResult = kSingleResultIds;
    controls.resultButtons = kResultButtonIds;
    controls.texts = {Tab::kWhiteBrightnessId, Tab::kBlackBrightnessId, Tab::kRedId,        Tab::kGreenId, Tab::kBlueId,
                      Tab::kWhitePointId,      Tab::kColorTempResultId, Tab::kGammaResultId};
    controls.headline = Tab::kHeadlineId;
    controls.comment = Tab::kCommentId;
    controls.diagram = Tab::kDiagramId;
    controls.diagramYAxis = Tab::kDiagramYAxisId;
    controls.diagramXAxis = Tab::kDiagramXAxisId;
    return controls;
}

// Texts of the page.
constexpr int kIdsKeyNotFound = 7323;   // "\"%s\" was not found.\n\"%s\" could not be loaded."
constexpr int kIdsValueMismatch = 7324; // "\"%s\" does not match.\n\"%s\" could not be loaded."
constexpr int kIdsOtherModel = 7248;    // "The file \"%s\" data does not match to selected monitor model. ..."
constexpr int kIdsSaveFailed = 61340;   // "The target file could not be saved."
// The placeholder takes the model's name in the form CalibrationNamePart gives it, not the raw
// model name.
constexpr char kTargetFileName[] = "Target_%s.ctg";
constexpr char kTargetFileFilter[] = "Target File (*.ctg)|*.ctg||";
constexpr char kTargetFileExtension[] = "ctg";

// The slider ranges and the initial positions.
constexpr int kInitialBrightnessStep = 72; // 800 cd/m2
// A position in the color temperature presets, not kelvins; it has to stay below
// kColorTempPresetCount.
constexpr int kInitialColorTemp = 15;      // 9000 K
constexpr int kInitialGamma = 12;          // 2.2
constexpr int kInitialGrayscaleIndex = 2;  // 6 steps

// The CIE spins: thousandths from 0.260 to 0.440.
constexpr int kCieScale = 1000;
constexpr int kCieLowest = 260;
constexpr int kCieHighest = 440;
// Whole part and a three-digit remainder, so position 313 reads 0.313. The three digits go
// together with kCieScale, and changing one means changing the other.
constexpr char kCieFormat[] = "%d.%03d";

// Brightness steps: 80 cd/m2 and 10 cd/m2 a step.
constexpr int kBaseLuminance = 80;
// Step 0 is 80 cd/m2 and step 72 is 80 + 72 * 10 = 800 cd/m2.
constexpr int kLuminanceStep = 10;
// What the default brightness stays below the model's maximum, in steps, for the groups that need it.
constexpr int kDefaultMarginFamily7Model6 = 10;
// In luminance the two margins are 100 cd/m2 (ten steps) and 50 cd/m2 (five steps).
constexpr int kDefaultMarginFamily7Model15 = 5;

// The calibration type whose models take a grey-step count.
constexpr int kUserGammaType = 2;

// A display.ini maximum that is of no model.
constexpr int kDefaultMaxBrightness = 800;

// GetTargetTexts cuts this suffix off the label again by its length, so the label must end in
// exactly this text.
constexpr char kBrightnessUnit[] = " [cd/m2]";
constexpr char kColorTempUnit[] = " [K]";

// A decimal times scale, truncated, held inside the int range first (a value that is not a number gives 0), so
// that the spin that takes it only has to clamp.
int ScaledPosition(double value, double scale) {
    // 0.3127 at scale 1000 gives 312.7 and so 312: nothing is rounded here, and a caller that
    // wants rounding adds half a step first, as SetTargetFromHistory does.
    const double scaled = std::trunc(value * scale);
    if (std::isnan(scaled))
        return 0;
    // The clamp comes before the cast because casting a double outside the int range is undefined;
    // an infinite value ends at plus or minus 1e9.
    return static_cast<int>(std::clamp(scaled, -1e9, 1e9));
}

// The brightness step of a luminance in cd/m2: (luminance - 80) / 10, whole steps toward zero.
int BrightnessStep(long long luminance) {
    // 255 cd/m2 gives 175 / 10 = 17. Anything from 71 to 89 gives 0, and 60 gives -2, so a result
    // can be negative and the slider's range has to catch it.
    const long long step = (luminance - kBaseLuminance) / kLuminanceStep;
    return static_cast<int>(std::clamp<long long>(step, -1'000'000'000LL, 1'000'000'000LL));
}

// The gamma index of a measured gamma: the nearest tenth above 1.0, limited to the table.
int GammaIndex(double gamma) {
    // Adding 0.05 before cutting to tenths makes it the nearest tenth. The work is done in
    // hundredths, so the integer division in the index step does the cutting.
    double hundredths = std::trunc((gamma + 0.05) * 100);
    if (std::isnan(hundredths))
        hundredths = 0;
    hundredths = std::clamp(hundredths, 0.0, 1e6);
    // A gamma of 2.17 becomes about 222 hundredths, then 22 tenths, then index 12, which is 2.2.
    // Values below 1.0 give a negative index here and end at 0.
    const int index = static_cast<int>(hundredths) / 10 - 10;
    return std::clamp(index, 0, kGammaPresetCount - 1);
}

// Qt treats the radio buttons of one parent as a single exclusive set, so without a group for each
// pair, choosing a gamma mode would clear the white point choice. The owner deletes the group; the
// group does not own its buttons.
QButtonGroup* Group(QWidget* owner, std::initializer_list<QAbstractButton*> buttons) {
    auto* group = new QButtonGroup(owner);
    for (QAbstractButton* button : buttons)
        group->addButton(button);
    return group;
}

} // namespace

// The template's controls have to exist first, since the lookups, button groups and connections
// below find them by id. No slider or spin gets its range here; that waits for OnInitDialog.
CCalibrationCalibTab::CCalibrationCalibTab(QWidget* parent)
    : CCalibrationResultTab(IDD, parent, kStatusId, kRunId, ResultControls()) {
    BuildDialogControls(this, kTemplate);
    // The page fills the tab control's display area rather than keeping its template size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    for (const auto& [editId, spinId] : {std::pair{kCieXEditId, kCieXSpinId}, std::pair{kCieYEditId, kCieYSpinId}}) {
        auto* edit = ui::FindControl<QLineEdit>(this, editId);
        auto* spin = new CSpinFloatButtonCtrl(this);
        ui::SetControlId(spin, spinId);
        spin->SetBuddy(edit);
        const QRect place = edit->geometry();
        // QRect::right() is the last pixel inside the edit, so one more puts the spin directly
        // against it without overlap.
        spin->setGeometry(place.right() + 1, place.y(), 14, place.height());
        (editId == kCieXEditId ? spinX_ : spinY_) = spin;
    }
    grayscaleList_ = ui::FindControl<QComboBox>(this, kGrayscaleListId);

    const auto button = [this](int id) { return ui::FindControl<QAbstractButton>(this, id); };
    Group(this, {button(kPatternInPcId), button(kPatternInDisplayId)});
    Group(this, {button(kMaxBrightnessId), button(kSetBrightnessId)});
    Group(this, {button(kColorTempId), button(kCieId)});
    Group(this, {button(kSetGammaId), button(kStandardGammaId)});

    // Choosing a color temperature is connected separately below, because it also refills the x
    // and y fields.
    for (const int id : {kMaxBrightnessId, kSetBrightnessId, kCieId, kSetGammaId, kStandardGammaId})
        OnCommand(this, id, [this] { EnableTargetControls(); });
    OnCommand(this, kColorTempId, [this] { OnColorTempChosen(); });
    OnCommand(this, kPatternInPcId, [this] { OnPatternSourceChosen(); });
    OnCommand(this, kPatternInDisplayId, [this] { OnPatternSourceChosen(); });
    OnCommand(this, kLoadId, [this] { OnLoadSetting(); });
    OnCommand(this, kSaveId, [this] { OnSaveSetting(); });
    OnCommand(this, kDefaultId, [this] { OnBackToDefault(); });
    // activated comes only from the operator's choice, so clearing and refilling the list in
    // FillGrayscaleCounts does not run the handler.
    connect(grayscaleList_, &QComboBox::activated, this, [this] { OnGrayscaleChosen(); });
    // valueChanged also fires when code moves a slider or a new range pulls its value in, which is
    // why OnSliderMoved looks at settingControls_.
    for (const int id : {kBrightnessSliderId, kColorTempSliderId, kGammaSliderId})
        connect(Slider(id), &QSlider::valueChanged, this, [this, id] { OnSliderMoved(id); });
    BuildResultArea();
}

// Puts the page into its starting state: the display's own pattern, maximum brightness, a preset
// color temperature and a set gamma. The texts, the grey-step list and the enabled states are
// brought in line afterwards, because the slider handler is silent meanwhile.
bool CCalibrationCalibTab::OnInitDialog() {
    CCalibrationResultTab::OnInitDialog();
    // The earlier value is kept and put back rather than set to false, so a caller that already
    // silenced the handler stays silenced.
    const bool wasSetting = std::exchange(settingControls_, true);
    Check(kPatternInDisplayId, true);
    // The range is set before the value, since a slider holds its value inside the range it has at
    // that moment. The brightness starts at the top end.
    Slider(kBrightnessSliderId)->setRange(0, kInitialBrightnessStep);
    Slider(kBrightnessSliderId)->setValue(kInitialBrightnessStep);
    Slider(kColorTempSliderId)->setRange(0, kColorTempPresetCount - 1);
    Slider(kColorTempSliderId)->setValue(kInitialColorTemp);
    // The result is dereferenced below without a test, so kInitialColorTemp has to name a preset
    // that has an x, y pair.
    const auto chromaticity = GetColorTempChromaticity(kInitialColorTemp);
    for (CSpinFloatButtonCtrl* spin : {spinX_, spinY_}) {
        spin->SetFormat(kCieFormat, kCieScale);
        spin->SetRange(kCieLowest, kCieHighest);
        const char* text = spin == spinX_ ? chromaticity->first : chromaticity->second;
        spin->SetValue(ScaledPosition(std::strtod(text, nullptr), kCieScale));
    }
    Slider(kGammaSliderId)->setRange(0, kGammaPresetCount - 1);
    Slider(kGammaSliderId)->setValue(kInitialGamma);
    Check(kMaxBrightnessId, true);
    Check(kColorTempId, true);
    Check(kSetGammaId, true);
    grayscaleIndex_ = kInitialGrayscaleIndex;
    ShowBrightnessText();
    ShowColorTempText();
    ShowGammaText();
    settingControls_ = wasSetting;
    // Also sets grayscaleIndex_ again and selects the matching line, so it has to follow the check
    // of the pattern source that it reads.
    FillGrayscaleCounts();
    EnableTargetControls();
    InitResultArea();
    return true;
}

// ---- Controls ----

QWidget* CCalibrationCalibTab::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

QSlider* CCalibrationCalibTab::Slider(int id) const {
    return ui::FindControl<QSlider>(this, id);
}

bool CCalibrationCalibTab::Checked(int id) const {
    return ui::FindControl<QAbstractButton>(this, id)->isChecked();
}

void CCalibrationCalibTab::Check(int id, bool checked) {
    ui::FindControl<QAbstractButton>(this, id)->setChecked(checked);
}

// An id without a control is skipped, so the list may name controls that are not there.
void CCalibrationCalibTab::ShowTargetArea(bool shown) {
    for (const int id : kTargetAreaIds) {
        if (QWidget* control = Control(id))
            control->setVisible(shown);
    }
}

// One button of each pair is enough to read, as the groups keep exactly one of the two checked.
// The radio buttons themselves stay enabled, so the operator can always switch back. Code that
// checks a radio button directly calls this afterwards.
void CCalibrationCalibTab::EnableTargetControls() {
    const bool setBrightness = Checked(kSetBrightnessId);
    Control(kBrightnessSliderId)->setEnabled(setBrightness);
    Control(kBrightnessTextId)->setEnabled(setBrightness);
    const bool colorTemp = !Checked(kCieId);
    Control(kColorTempSliderId)->setEnabled(colorTemp);
    Control(kColorTempTextId)->setEnabled(colorTemp);
    Control(kCieXEditId)->setEnabled(!colorTemp);
    Control(kCieYEditId)->setEnabled(!colorTemp);
    const bool setGamma = !Checked(kStandardGammaId);
    Control(kGammaSliderId)->setEnabled(setGamma);
    Control(kGammaTextId)->setEnabled(setGamma);
}

void CCalibrationCalibTab::ShowBrightnessText() {
    const std::string text = GetTargetBrightnessText(Slider(kBrightnessSliderId)->value()) + kBrightnessUnit;
    ui::FindControl<QLabel>(this, kBrightnessTextId)->setText(ui::ToQString(text));
}

// A missing name becomes an empty text without a unit. The test for empty has to come before
// front(), which is undefined on an empty string.
void CCalibrationCalibTab::ShowColorTempText() {
    const char* name = GetColorTempName(Slider(kColorTempSliderId)->value());
    std::string text = name != nullptr ? name : "";
    // The illuminant names carry no unit.
    if (!text.empty() && text.front() != 'D')
        text += kColorTempUnit;
    ui::FindControl<QLabel>(this, kColorTempTextId)->setText(ui::ToQString(text));
}

void CCalibrationCalibTab::ShowGammaText() {
    const char* name = GetGammaName(Slider(kGammaSliderId)->value());
    ui::FindControl<QLabel>(this, kGammaTextId)->setText(ui::ToQString(name != nullptr ? name : ""));
}

// Copies the x, y pair of the chosen preset into the CIE fields, so that an operator who switches
// to CIE values starts from that white. A preset without a pair leaves the fields as they were.
void CCalibrationCalibTab::ShowPresetChromaticity() {
    const auto chromaticity = GetColorTempChromaticity(Slider(kColorTempSliderId)->value());
    if (!chromaticity)
        return;
    spinX_->GetBuddy()->setText(ui::ToQString(chromaticity->first));
    spinY_->GetBuddy()->setText(ui::ToQString(chromaticity->second));
}

// Does nothing while code is moving the sliders. That code writes the texts itself once all
// positions are in place, and a preset's x and y must not land in the fields in the middle of
// applying another target.
void CCalibrationCalibTab::OnSliderMoved(int id) {
    if (settingControls_)
        return;
    if (id == kBrightnessSliderId) {
        ShowBrightnessText();
    } else if (id == kColorTempSliderId) {
        ShowColorTempText();
        ShowPresetChromaticity();
    } else {
        ShowGammaText();
    }
}

void CCalibrationCalibTab::OnColorTempChosen() {
    ShowPresetChromaticity();
    EnableTargetControls();
}

// Takes over a typed x or y when its edit loses the focus. The event always goes on to the base
// class, so the edit still sees it.
bool CCalibrationCalibTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        const std::optional<int> id = ui::ControlId(static_cast<QWidget*>(watched));
        // An empty optional equals neither id, so an event from a widget without a control id
        // stops here and *id is read only when it holds a value.
        if (id == kCieXEditId || id == kCieYEditId)
            StoreChromaticity(*id);
    }
    return CCalibrationResultTab::eventFilter(watched, event);
}

// Position 313 is stored as 0.313. Only the coordinate of the edit that was left changes; the
// other fields of target_ wait for UpdateTargetFromControls.
void CCalibrationCalibTab::StoreChromaticity(int editId) {
    if (editId == kCieXEditId)
        target_.CIEX = static_cast<double>(spinX_->GetValue()) / kCieScale;
    else
        target_.CIEY = static_cast<double>(spinY_->GetValue()) / kCieScale;
}

// ---- The page ----

// ---- Pattern source and grey steps ----

bool CCalibrationCalibTab::IsPatternInDisplay() const {
    return Checked(kPatternInDisplayId);
}

// The refill puts the grey-step choice back to its initial count, because the list for the PC
// pattern is longer than the one for the display's pattern.
void CCalibrationCalibTab::OnPatternSourceChosen() {
    UpdateTargetFromControls();
    FillGrayscaleCounts();
}

void CCalibrationCalibTab::FillGrayscaleCounts() {
    for (std::size_t k = 0; k < grayscalePositions_.size(); ++k)
        grayscalePositions_[k] = static_cast<int>(k);
    int calibrationType = PageCalibrationType();
    if (const PANEL_DATA* monitor = ModelMonitor()) {
        grayscaleList_->setEnabled(true);
        const CModelCode model(monitor->modelName.Str().c_str(), monitor->optionFlags);
        if (model.IsFamily7Model6() || model.IsFamily7Model9() || model.IsFamily7Model15()) {
            // These models take 6, 16 and 32 steps only.
            grayscalePositions_ = {-1, -1, 0, -1, 1, 2, -1, -1, -1};
        }
    } else {
        grayscaleList_->setEnabled(false);
        calibrationType = 0;
    }
    grayscaleIndex_ = kInitialGrayscaleIndex;
    grayscaleList_->clear();

    // The display's own pattern has up to 16 steps; the PC pattern up to 256.
    const auto insertCounts = [this](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k) {
            const int position = grayscalePositions_[k];
            if (position < 0)
                continue;
            // A line beyond the end means a gap in the table. A combo box would append the item
            // instead, and from then on its lines would not match grayscalePositions_, so filling
            // stops.
            if (position > grayscaleList_->count())
                return false;
            grayscaleList_->insertItem(position, QString::number(kGrayscaleCounts[k]));
        }
        return true;
    };
    constexpr std::size_t kDisplayCounts = 5;
    // The order of the conditions decides what is shown: other calibration types, and a page
    // without a monitor (type 0), keep an empty list, and the larger counts come only after the
    // first group went in completely.
    if (calibrationType == kUserGammaType && insertCounts(0, kDisplayCounts) && !IsPatternInDisplay())
        insertCounts(kDisplayCounts, kGrayscaleCounts.size());
    // On an empty list no line can be selected and the current index stays -1, which
    // OnGrayscaleChosen turns into index 0.
    grayscaleList_->setCurrentIndex(grayscalePositions_[static_cast<std::size_t>(grayscaleIndex_)]);
}

void CCalibrationCalibTab::OnGrayscaleChosen() {
    const int position = grayscaleList_->currentIndex();
    grayscaleIndex_ = 0;
    if (position < 0)
        return;
    const auto found = std::find(grayscalePositions_.begin(), grayscalePositions_.end(), position);
    if (found != grayscalePositions_.end())
        grayscaleIndex_ = static_cast<int>(found - grayscalePositions_.begin());
}

// Reads the list again rather than trusting the stored index. With an empty list it therefore
// returns 0, although FillGrayscaleCounts left grayscaleIndex_ at 2.
int CCalibrationCalibTab::GetGrayscaleIndex() {
    OnGrayscaleChosen();
    return grayscaleIndex_;
}

// ---- The target ----

const CCalibrationTarget& CCalibrationCalibTab::GetTarget() {
    // The returned reference is to target_ itself, so it changes with the next update, load or
    // reset; a caller that needs a fixed target has to copy it.
    UpdateTargetFromControls();
    return target_;
}

// Both alternatives of each choice are stored, the unused one too: with a color temperature
// chosen, CIEX and CIEY still take the spins' values. Switching the mode later therefore finds the
// other value in place.
void CCalibrationCalibTab::UpdateTargetFromControls() {
    target_.Brightness = Checked(kSetBrightnessId) ? 1 : 0;
    target_.BrightnessVal = Slider(kBrightnessSliderId)->value();
    target_.White = Checked(kCieId) ? 1 : 0;
    target_.ColorTemp = Slider(kColorTempSliderId)->value();
    target_.CIEX = static_cast<double>(spinX_->GetValue()) / kCieScale;
    target_.CIEY = static_cast<double>(spinY_->GetValue()) / kCieScale;
    target_.GAMMA = Slider(kGammaSliderId)->value();
    target_.GAMMAType = Checked(kStandardGammaId) ? 1 : 0;
}

// The reverse of UpdateTargetFromControls. The controls clamp values outside their ranges and
// target_ is not corrected to match, so a caller that needs another brightness range sets it
// beforehand.
void CCalibrationCalibTab::ApplyTargetToControls() {
    const bool wasSetting = std::exchange(settingControls_, true);
    // The sliders and spins hold their positions inside their ranges, so every text below comes from a table.
    Check(target_.Brightness == 1 ? kSetBrightnessId : kMaxBrightnessId, true);
    Slider(kBrightnessSliderId)->setValue(target_.BrightnessVal);
    Check(target_.White == 1 ? kCieId : kColorTempId, true);
    Slider(kColorTempSliderId)->setValue(target_.ColorTemp);
    spinX_->SetValue(ScaledPosition(target_.CIEX, kCieScale));
    spinY_->SetValue(ScaledPosition(target_.CIEY, kCieScale));
    Slider(kGammaSliderId)->setValue(target_.GAMMA);
    Check(target_.GAMMAType == 1 ? kStandardGammaId : kSetGammaId, true);
    ShowBrightnessText();
    ShowColorTempText();
    ShowGammaText();
    settingControls_ = wasSetting;
    EnableTargetControls();
}

// Without resetBrightness only target_ is replaced and the controls keep what they show, so the
// next UpdateTargetFromControls writes the controls' values over it. With it, the slider's range
// follows the model's maximum and the controls show the new target.
void CCalibrationCalibTab::ApplyDefaultTarget(bool resetBrightness) {
    CCalibrationDlg* page = Page();
    target_ = page != nullptr ? page->MasterTarget() : BuiltInCalibrationTarget();
    if (!resetBrightness)
        return;
    const int maxBrightness = page != nullptr ? page->GetModelInfo().brightnessMaxValue : kDefaultMaxBrightness;
    const int highestStep = BrightnessStep(maxBrightness);
    {
        const bool wasSetting = std::exchange(settingControls_, true);
        // A shorter range can pull the slider's value down and so fire valueChanged, which is why
        // the handler is silenced even for this one call.
        Slider(kBrightnessSliderId)->setRange(0, highestStep);
        settingControls_ = wasSetting;
    }
    // Replaces the brightness of the master target. With a maximum of 800 cd/m2 the highest step
    // is 72; the first group below then starts at step 62 (700 cd/m2) and the second at 67 (750
    // cd/m2). A margin that leads below step 0 is held at 0 by the slider.
    target_.BrightnessVal = highestStep;
    const std::string model = page != nullptr ? page->Communication().GetMonitorModel() : std::string();
    const CModelCode code(model.c_str(), 0);
    if (code.IsFamily7Model6())
        target_.BrightnessVal -= kDefaultMarginFamily7Model6;
    else if (code.IsFamily7Model15())
        target_.BrightnessVal -= kDefaultMarginFamily7Model15;
    ApplyTargetToControls();
}

// Only the controls change here. target_ still holds the old values until the next
// UpdateTargetFromControls, which GetTarget and saving both call.
void CCalibrationCalibTab::SetTargetFromHistory(const ST_CALIB_STATE& row) {
    const int maxBrightness = row.maxBrightness;
    // A brightness that is not a number counts as below the lowest.
    long long luminance = kBaseLuminance;
    // The maximum is tested first, so a record brighter than its monitor's maximum takes the
    // maximum, even when that lies below 80 cd/m2.
    if (row.brightness > maxBrightness)
        luminance = maxBrightness;
    else if (row.brightness >= kBaseLuminance)
        luminance = static_cast<long long>(row.brightness);

    const bool wasSetting = std::exchange(settingControls_, true);
    Check(kSetBrightnessId, true);
    QSlider* brightness = Slider(kBrightnessSliderId);
    // The range has to come before the value, or a step above the old range would be cut off. With
    // a maximum of 500 and a measured 347.8 cd/m2 the range is 0 to 42 and the step is (347 - 80)
    // / 10 = 26, shown as 340 cd/m2.
    brightness->setRange(0, BrightnessStep(maxBrightness));
    brightness->setValue(BrightnessStep(luminance));
    ShowBrightnessText();
    Check(kCieId, true);
    // Half a thousandth is added because ScaledPosition truncates: a measured 0.3127 becomes 313
    // instead of 312.
    spinX_->SetValue(ScaledPosition(row.whiteX + 0.0005, kCieScale));
    spinY_->SetValue(ScaledPosition(row.whiteY + 0.0005, kCieScale));
    // The standard gamma is chosen, yet the measured gamma still goes to the slider. The slider
    // ends up disabled and shows that value, ready for an operator who switches to a set gamma.
    Check(kStandardGammaId, true);
    Slider(kGammaSliderId)->setValue(GammaIndex(row.gamma));
    ShowGammaText();
    settingControls_ = wasSetting;
    EnableTargetControls();
}

// Each pointer may be null, and that text is then left out. The texts are what the fields show at
// this moment, not what target_ holds.
void CCalibrationCalibTab::GetTargetTexts(std::string* brightness, std::string* x, std::string* y) const {
    if (brightness != nullptr) {
        const std::string text = ui::ToStdString(ui::FindControl<QLabel>(this, kBrightnessTextId)->text());
        const std::size_t unit = std::char_traits<char>::length(kBrightnessUnit);
        *brightness = text.size() > unit ? text.substr(0, text.size() - unit) : std::string();
    }
    if (x != nullptr)
        *x = ui::ToStdString(spinX_->GetBuddy()->text());
    if (y != nullptr)
        *y = ui::ToStdString(spinY_->GetBuddy()->text());
}

// ---- Target files ----

std::string CCalibrationCalibTab::UserTargetFolder() const {
    const std::string folder = PanelTreeApp().GetCalibrationUserTargetFolder();
    // A folder that cannot be made shows in the file dialog, which then starts elsewhere.
    platform::CreateDirectoryTree(folder);
    return folder;
}

// placeholder
std::string CCalibrationCalibTab::OfferedFileName(const std::string& folder, const std::string& modelName) const {
    const std::string namePart = CalibrationNamePart(modelName);
    // A model name that cannot stand in a file name offers the folder alone.
    if (namePart.empty())
        return folder + "/";
    return platform::PathAppend(folder, ui::FillFormat(kTargetFileName, {namePart}));
}

// Gives a path only when there is a monitor and the operator picked a file, so a caller that has a
// path may dereference *monitor. No monitor, a cancelled dialog and an empty path all give
// nullopt. The monitor is borrowed from the page.
std::optional<std::string> CCalibrationCalibTab::ChooseTargetFile(bool save, const PANEL_DATA** monitor) {
    const std::string folder = UserTargetFolder();
    *monitor = ModelMonitor();
    if (*monitor == nullptr)
        return std::nullopt;
    ui::FileRequest request;
    request.filter = kTargetFileFilter;
    request.defaultExtension = kTargetFileExtension;
    request.fileName = OfferedFileName(folder, (*monitor)->modelName.Str());
    // Only saving asks before an existing file is replaced.
    request.overwritePrompt = save;
    request.owner = this;
    std::optional<std::string> path = save ? ui::PromptSaveFile(request) : ui::PromptOpenFile(request);
    if (path && path->empty())
        return std::nullopt;
    return path;
}

void CCalibrationCalibTab::OnLoadSetting() {
    const PANEL_DATA* monitor = nullptr;
    const std::optional<std::string> path = ChooseTargetFile(false, &monitor);
    if (!path)
        return;

    // The file is read into a local target, so one that is refused or only partly read leaves
    // target_ and the controls as they were.
    CCalibrationTarget loaded;
    // A file the operator picked is read where the symbolic links he chose lead, as it is saved.
    const int result = loaded.Load(platform::ResolvePickedPath(*path));
    // Messages name the file as the operator picked it, not the place a symbolic link leads to.
    const std::string fileName = std::filesystem::path(*path).filename().string();
    if (!AcceptTargetFile(&loaded, result, fileName, *monitor))
        return;
    target_ = loaded;
    ApplyTargetToControls();
}

// Checks in a fixed order and stops at the first failure: the read result, the model name,
// agreement with the selected monitor, then the values. The operator is asked about another model
// only once the file has proved complete.
bool CCalibrationCalibTab::AcceptTargetFile(CCalibrationTarget* loaded, int readResult, const std::string& fileName,
                                            const PANEL_DATA& monitor) {
    // Always returns false, so a failed check can show its message and leave in one statement.
    const auto refuse = [this, &fileName](int textId, const char* key) {
        ui::MessageBox(ui::FormatResString(textId, {std::string(key), fileName}), ui::MB_OK | ui::MB_ICONERROR, this);
        return false;
    };
    if (const char* missing = TargetValueKey(readResult))
        return refuse(kIdsKeyNotFound, missing);
    if (loaded->Name.empty())
        return refuse(kIdsKeyNotFound, "Name");
    const std::string modelName = monitor.modelName.Str();
    // The question appears only when the names differ. No is the default button, and every answer
    // but Yes refuses the file without a further message.
    if (loaded->Name != modelName &&
        ui::MessageBox(ui::FormatResString(kIdsOtherModel, {fileName, fileName}),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, this) != ui::IDYES)
        return false;
    // The values are checked against the selected monitor's model, not the one named in the file,
    // because the operator may just have accepted a file of another model.
    const CModelCode model(modelName.c_str(), monitor.optionFlags);
    if (const char* invalid = FirstInvalidTargetValue(*loaded, &model))
        return refuse(kIdsValueMismatch, invalid);
    return true;
}

void CCalibrationCalibTab::OnSaveSetting() {
    const PANEL_DATA* monitor = nullptr;
    const std::optional<std::string> path = ChooseTargetFile(true, &monitor);
    if (!path)
        return;
    // The controls are read only after a file was chosen, so cancelling leaves target_ untouched.
    // This has to come before SaveAs, which writes from target_ and not from the controls.
    UpdateTargetFromControls();
    if (!target_.SaveAs(platform::ResolvePickedPath(*path)))
        ui::MessageBox(this, ui::LoadResString(kIdsSaveFailed) + "\n\n" + *path, std::string(),
                       ui::MB_OK | ui::MB_ICONERROR);
}
