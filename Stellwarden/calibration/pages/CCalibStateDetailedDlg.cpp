/*
 * Fills a read-only dialog from one history row and its record, both read through borrowed
 * pointers. The constructor builds the controls and the diagram, and OnInitDialog then writes the
 * heading and picks one of two paths. With a brightness in the row, ShowValues formats the
 * measurements, adds the target through ShowTarget for a calibration and plots the points. Without
 * one, ShowNoValues puts dashes in place of numbers and hides the rest. Both paths reach the
 * controls by id through SetText and Hide.
 */
#include "Stellwarden/calibration/pages/CCalibStateDetailedDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibStateRow.h"
#include "Stellwarden/calibration/pages/ChromaticityScale.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstdlib>

namespace {

using Dlg = CCalibStateDetailedDlg;

// Labels with an id and empty text are filled at run time by SetText. The captions with
// kNoControlId keep the text given here, since nothing can look them up. Positions share the units
// of the template size below: the Close button ends at 336 + 56 = 392, inside the width of 399.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kDateLabelId, "", 7, 9, 90, 10},
    {ControlKind::Edit, Dlg::kDateId, "", 100, 7, 90, 13},
    {ControlKind::Label, Dlg::kWhiteBrightnessId, "", 7, 28, 120, 10},
    {ControlKind::Label, Dlg::kBlackBrightnessId, "", 7, 40, 120, 10},
    {ControlKind::Label, Dlg::kRedId, "", 7, 56, 120, 10},
    {ControlKind::Label, Dlg::kGreenId, "", 7, 68, 120, 10},
    {ControlKind::Label, Dlg::kBlueId, "", 7, 80, 120, 10},
    {ControlKind::Label, Dlg::kWhiteId, "", 7, 92, 120, 10},
    {ControlKind::Label, kNoControlId, "Color temp. :", 7, 108, 60, 10},
    {ControlKind::Label, Dlg::kColorTempId, "", 70, 108, 60, 10},
    {ControlKind::Label, kNoControlId, "Gamma :", 7, 120, 60, 10},
    {ControlKind::Label, Dlg::kGammaId, "", 70, 120, 60, 10},
    {ControlKind::Label, kNoControlId, "Bright setting :", 7, 132, 60, 10},
    {ControlKind::Label, Dlg::kBrightSettingId, "", 70, 132, 60, 10},
    {ControlKind::Label, kNoControlId, "Input mode :", 7, 144, 60, 10},
    {ControlKind::Label, Dlg::kInputId, "", 70, 144, 120, 10},
    {ControlKind::Label, Dlg::kResultId, "", 7, 160, 60, 10},
    {ControlKind::ReadOnlyText, Dlg::kResultCommentId, "", 7, 172, 183, 30},
    {ControlKind::GroupBox, Dlg::kTargetGroupId, "Target value", 7, 204, 183, 40},
    {ControlKind::Label, Dlg::kTargetTextId, "", 12, 213, 173, 28},
    {ControlKind::Label, Dlg::kScaleYId, "", 196, 7, 8, 180},
    {ControlKind::Label, Dlg::kDiagramId, "", 206, 7, 180, 180},
    {ControlKind::Label, Dlg::kScaleXId, "", 206, 189, 180, 8},
    {ControlKind::DefPushButton, ui::IDOK, "Close", 336, 230, 56, 14},
};
constexpr DialogTemplate kTemplate{"Calibration History", 399, 251, kControls};

constexpr int kIdsMeasuredDate = 7203;
constexpr int kIdsCalibratedDate = 7204;
constexpr int kIdsWhiteBrightness = 7111;
constexpr int kIdsBlackBrightness = 7113;
constexpr int kIdsRed = 7114;
constexpr int kIdsGreen = 7115;
constexpr int kIdsBlue = 7116;
constexpr int kIdsWhite = 7117;
constexpr int kIdsColorTemp = 7119;
constexpr int kIdsGamma = 7153;
constexpr int kIdsMaxValue = 1838;
constexpr int kIdsTargetText = 1839;
constexpr int kIdsStandard = 487;

// A record whose type is neither of these gets the calibrated date label but no target part,
// because the two tests are made separately.
constexpr int kTypeCalibration = 1;
constexpr int kTypeMeasurement = 2;

// Both doubles are always passed, and a format that uses one ignores the other. Formats may hold
// floating-point conversions only. Text beyond 95 characters is cut, as the buffer also holds the
// terminator.
std::string Printf(const char* format, double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The text of a format before its first stop character, then the "no value" mark.
std::string NoValueText(int formatId, char stop, const char* mark) {
    // With a stop of '%', a format like "White : %f cd" and a mark of "---" give "White : ---". If
    // the stop character is absent, find returns npos and the whole format is kept before the
    // mark.
    const std::string format = ui::LoadResString(formatId);
    return format.substr(0, format.find(stop)) + mark;
}

} // namespace

CCalibStateDetailedDlg::CCalibStateDetailedDlg(const ST_CALIB_STATE* row, const CCalibrationData* record,
                                               QWidget* parent)
    : QDialog(parent), row_(row), record_(record) {
    // The order matters: the diagram is placed by the ids of controls built here, and OnInitDialog
    // writes to those controls and may draw on diagram_.
    BuildDialogControls(this, kTemplate);
    diagram_ = PlaceChromaticityDiagram(this, kDiagramId, kScaleYId, kScaleXId);
    OnInitDialog();
}

void CCalibStateDetailedDlg::OnInitDialog() {
    // The template's title is read back and extended, so a second call would append the model and
    // serial number again.
    setWindowTitle(ui::ToQString(ui::ToStdString(windowTitle()) + " : " + row_->model + " " + row_->serial));
    SetText(kDateLabelId, ui::LoadResString(record_->Type == kTypeMeasurement ? kIdsMeasuredDate : kIdsCalibratedDate));
    SetText(kDateId, FormatCalibrationTime(record_->SaveTime));
    // The row decides, not the record: its brightness tells whether there are measurements worth
    // formatting.
    if (HasBrightness(*row_))
        ShowValues();
    else
        ShowNoValues();
}

void CCalibStateDetailedDlg::ShowValues() {
    // Values come from two sources: white brightness, white point, colour temperature and gamma
    // from the row, black brightness and the three primaries from the record's result.
    const CCalibrationResult& result = record_->GetResult();
    SetText(kWhiteBrightnessId, FormatNumbers(ui::LoadResString(kIdsWhiteBrightness), {row_->brightness}));
    SetText(kBlackBrightnessId, FormatNumbers(ui::LoadResString(kIdsBlackBrightness), {result.BrightnessBlack}));
    SetText(kRedId, FormatNumbers(ui::LoadResString(kIdsRed), {result.CIE_RX, result.CIE_RY}));
    SetText(kGreenId, FormatNumbers(ui::LoadResString(kIdsGreen), {result.CIE_GX, result.CIE_GY}));
    SetText(kBlueId, FormatNumbers(ui::LoadResString(kIdsBlue), {result.CIE_BX, result.CIE_BY}));
    SetText(kWhiteId, FormatNumbers(ui::LoadResString(kIdsWhite), {row_->whiteX, row_->whiteY}));
    SetText(kColorTempId, FormatNumbers(ui::LoadResString(kIdsColorTemp), {static_cast<double>(row_->colorTemp)}));
    SetText(kGammaId, FormatNumbers(ui::LoadResString(kIdsGamma), {row_->gamma}));
    SetText(kBrightSettingId, std::to_string(row_->brightSetting));
    SetText(kInputId, row_->input);
    if (record_->Type == kTypeCalibration) {
        ShowTarget();
    } else {
        // A measurement has no verdict or target, so the group box is hidden together with its
        // contents and leaves no empty frame.
        for (const int id : {kResultId, kResultCommentId, kTargetGroupId, kTargetTextId})
            Hide(id);
    }
    diagram_->SetPoints(result);
}

void CCalibStateDetailedDlg::ShowTarget() {
    SetText(kResultId, record_->Result);
    SetText(kResultCommentId, record_->ResultComment);
    // Type 0 means no fixed luminance was asked for, so the text for the maximum is shown instead
    // of a number.
    const std::string brightness = record_->TargetBrightnessType != 0
                                       ? GetTargetBrightnessText(record_->TargetBrightness) + " [cd/m2]"
                                       : ui::LoadResString(kIdsMaxValue);
    std::string white;
    // A nonzero TargetWhite means the white was given as coordinates: 0.3127 and 0.329 are shown
    // as "(0.313, 0.329)". Otherwise it was a colour temperature preset.
    if (record_->TargetWhite != 0) {
        white = Printf("(%.03f, %.03f)", record_->TargetCIE_WX, record_->TargetCIE_WY);
    } else {
        const char* name = GetColorTempName(record_->TargetColorTemp);
        // A null name must not reach the std::string constructor, so it becomes an empty string,
        // which also keeps the preset[0] test below from being reached.
        const std::string preset = name ? name : "";
        // Names starting with 'D' stand alone, while others are taken as kelvin: "D65" stays "D65"
        // and "6500" becomes "6500 [K]".
        white = !preset.empty() && preset[0] == 'D' ? preset : preset + " [K]";
    }
    std::string gamma;
    if (record_->TargetGammaType == 1) {
        gamma = ui::LoadResString(kIdsStandard);
    } else {
        const char* name = GetGammaName(record_->TargetGamma);
        // The preset's name is parsed as a number and printed with six decimals, so "2.2" becomes
        // "2.200000". A missing name counts as 0.0. The last argument is unused by this format.
        gamma = Printf("%f", name ? std::atof(name) : 0.0, 0);
    }
    SetText(kTargetTextId, ui::FormatResString(kIdsTargetText, {brightness, white, gamma}));
}

void CCalibStateDetailedDlg::ShowNoValues() {
    // The stop character differs by format: luminances are cut at their first conversion,
    // coordinate pairs at the opening bracket, so that no half-open "(" is left before the dashes.
    SetText(kWhiteBrightnessId, NoValueText(kIdsWhiteBrightness, '%', "---"));
    SetText(kBlackBrightnessId, NoValueText(kIdsBlackBrightness, '%', " ---"));
    SetText(kRedId, NoValueText(kIdsRed, '(', " ---"));
    SetText(kGreenId, NoValueText(kIdsGreen, '(', " ---"));
    SetText(kBlueId, NoValueText(kIdsBlue, '(', " ---"));
    SetText(kWhiteId, NoValueText(kIdsWhite, '(', " ---"));
    for (const int id : {kColorTempId, kGammaId, kBrightSettingId})
        SetText(id, " ---");
    // SetPoints is not called on this path, so the diagram goes away along with both of its
    // scales.
    for (const int id : {kResultId, kResultCommentId, kTargetGroupId, kTargetTextId, kDiagramId, kScaleXId, kScaleYId})
        Hide(id);
}

void CCalibStateDetailedDlg::SetText(int id, const std::string& text) {
    // The control's real class picks the setter. An id without a control gives null, each cast
    // then fails and the call does nothing, as it does for other classes such as a group box.
    QWidget* control = ui::FindControlWidget(this, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(ui::ToQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(ui::ToQString(text));
    else if (auto* text_ = qobject_cast<QPlainTextEdit*>(control))
        text_->setPlainText(ui::ToQString(text));
}

std::string CCalibStateDetailedDlg::Text(int id) const {
    // This mirrors SetText: the same three classes are tried, so what was written there can be
    // read back here.
    QWidget* control = ui::FindControlWidget(this, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return ui::ToStdString(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return ui::ToStdString(edit->text());
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return ui::ToStdString(text->toPlainText());
    return {};
}

void CCalibStateDetailedDlg::Hide(int id) {
    if (QWidget* control = ui::FindControlWidget(this, id))
        control->hide();
}
