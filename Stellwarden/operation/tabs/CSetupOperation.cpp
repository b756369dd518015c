/*
 * Runs a page of thirteen latched button rows, a screen-motion row with two times, a language list
 * and a power-on delay, all backed by the setup block. SetInputMode derives three availability
 * flags from model and selection; the enabling code and the record builders read them, so it has
 * to run before records are built. A click sends its command through OnRowButton or
 * OnMotionButton, and the row is then redrawn from its field. A receive is a list of number
 * queries with two callbacks among them, for items whose answer decides what is asked next. PTDF
 * and OFLD, from the picture and function blocks, lock some of the rows.
 */
#include "Stellwarden/operation/tabs/CSetupOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/tabs/CBrightnessSensorDlg.h"
#include "Stellwarden/operation/tabs/LatchedRows.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/SettingQueries.h"
#include "ui/control_id.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <algorithm>
#include <array>
#include <vector>

namespace {

using Id = CSetupOperation;
using Row = CSetupOperation::Row;

// ---- The template ----

constexpr int kCaptionX = 8;
constexpr int kCaptionCx = 110;
constexpr int kRowY = 6;
constexpr int kRowStep = 15;

// Rows are 15 units apart and start at 6, so row 3 is at 6 + 45 = 51.
constexpr int RowY(int index) {
    return kRowY + index * kRowStep;
}
// Columns are 48 units apart for buttons 46 wide, which leaves a gap of 2: column 2 starts at 122
// + 96 = 218.
constexpr int ButtonX(int column) {
    return 122 + column * 48;
}

// Puts a label and a check box on the same spot, because SetMultiMode shows only one of them at a
// time. It expands to two initialisers with a comma between them, so it can stand only in an
// initialiser list.
#define STELL_ROW_CAPTION(check, label, text, index)                                                                   \
    {ControlKind::Label, label, text, kCaptionX, RowY(index) + 2, kCaptionCx, 10}, {                                   \
        ControlKind::CheckBox, check, text, kCaptionX, RowY(index) + 2, kCaptionCx, 10                                 \
    }
#define STELL_BUTTON(id, text, index, column)                                                                          \
    { ControlKind::PushButton, id, text, ButtonX(column), RowY(index), 46, 13 }

// The value buttons are made as plain buttons here and turned into latched ones when the page is built.
// clang-format off
constexpr ControlTemplate kControls[] = {
    STELL_ROW_CAPTION(Id::kMonitorCheckId, Id::kMonitorLabelId, "MONITOR :", 0),
    STELL_BUTTON(Id::kLandscapeId, "LANDSCAPE", 0, 0),
    STELL_BUTTON(Id::kPortraitId, "PORTRAIT", 0, 1),
    STELL_ROW_CAPTION(Id::kLanguageCheckId, Id::kLanguageLabelId, "LANGUAGE :", 1),
    {ControlKind::DropDownList, Id::kLanguageListId, "", ButtonX(0), RowY(1), 94, 90},
    STELL_ROW_CAPTION(Id::kLogoCheckId, Id::kLogoLabelId, "LOGO SCREEN :", 2),
    STELL_BUTTON(Id::kLogoOnId, "ON", 2, 0),
    STELL_BUTTON(Id::kLogoOffId, "OFF", 2, 1),
    STELL_ROW_CAPTION(Id::kOperationModeCheckId, Id::kOperationModeLabelId, "OPERATION MODE :", 3),
    STELL_BUTTON(Id::kOperationMode1Id, "MODE1", 3, 0),
    STELL_BUTTON(Id::kOperationMode2Id, "MODE2", 3, 1),
    STELL_ROW_CAPTION(Id::kAutoOffCheckId, Id::kAutoOffLabelId, "OFF IF NO OPERATION :", 4),
    STELL_BUTTON(Id::kAutoOffOnId, "ON", 4, 0),
    STELL_BUTTON(Id::kAutoOffOffId, "OFF", 4, 1),
    STELL_ROW_CAPTION(Id::kStandbyCheckId, Id::kStandbyLabelId, "STANDBY MODE :", 5),
    STELL_BUTTON(Id::kStandbyStandardId, "STANDARD", 5, 0),
    STELL_BUTTON(Id::kStandbyLowPowerId, "LOW POWER", 5, 1),
    STELL_ROW_CAPTION(Id::kDcOutCheckId, Id::kDcOutLabelId, "OPTION DC OUT SETTING :", 6),
    STELL_BUTTON(Id::kDcOutMode1Id, "MODE1", 6, 0),
    STELL_BUTTON(Id::kDcOutMode2Id, "MODE2", 6, 1),
    STELL_BUTTON(Id::kDcOutOffId, "OFF", 6, 2),
    STELL_ROW_CAPTION(Id::kDviHotPlugCheckId, Id::kDviHotPlugLabelId, "DVI HOT PLUG CONTROL :", 7),
    STELL_BUTTON(Id::kDviHotPlugOnId, "ON", 7, 0),
    STELL_BUTTON(Id::kDviHotPlugOffId, "OFF", 7, 1),
    STELL_ROW_CAPTION(Id::kHdmiHotPlugCheckId, Id::kHdmiHotPlugLabelId, "HDMI HOT PLUG CONTROL :", 8),
    STELL_BUTTON(Id::kHdmiHotPlugOnId, "ON", 8, 0),
    STELL_BUTTON(Id::kHdmiHotPlugOffId, "OFF", 8, 1),
    STELL_ROW_CAPTION(Id::kAutoViewCheckId, Id::kAutoViewLabelId, "HDMI AUTO VIEW :", 9),
    STELL_BUTTON(Id::kAutoViewOnId, "ON", 9, 0),
    STELL_BUTTON(Id::kAutoViewOffId, "OFF", 9, 1),
    STELL_ROW_CAPTION(Id::kRgbRangeCheckId, Id::kRgbRangeLabelId, "HDMI RGB INPUT RANGE :", 10),
    STELL_BUTTON(Id::kRgbRangeAutoId, "AUTO", 10, 0),
    STELL_BUTTON(Id::kRgbRangeFullId, "FULL", 10, 1),
    STELL_BUTTON(Id::kRgbRangeLimitedId, "LIMITED", 10, 2),
    STELL_ROW_CAPTION(Id::kMotionCheckId, Id::kMotionLabelId, "SCREEN MOTION :", 11),
    STELL_BUTTON(Id::kMotionOffId, "OFF", 11, 0),
    STELL_BUTTON(Id::kMotionPat1Id, "PAT.1", 11, 1),
    STELL_BUTTON(Id::kMotionPat2Id, "PAT.2", 11, 2),
    STELL_BUTTON(Id::kMotionPat3Id, "PAT.3", 11, 3),
    STELL_BUTTON(Id::kMotionPat4Id, "PAT.4", 11, 4),
    {ControlKind::GroupBox, Id::kMotionTimeGroupId, "Screen Motion Time", 4, RowY(12), 364, 36},
    {ControlKind::Label, Id::kMotionTime1LabelId, "MOTION TIME 1 (Hour) :", kCaptionX + 4, RowY(12) + 11, kCaptionCx - 4, 10},
    {ControlKind::CheckBox, Id::kMotionTime1CheckId, "MOTION TIME 1 (Hour) :", kCaptionX + 4, RowY(12) + 11, kCaptionCx - 4, 10},
    {ControlKind::Slider, Id::kMotionTime1SliderId, "", ButtonX(0), RowY(12) + 9, 180, 12},
    {ControlKind::Edit, Id::kMotionTime1EditId, "", ButtonX(0) + 186, RowY(12) + 9, 36, 12},
    {ControlKind::Label, Id::kMotionTime2LabelId, "MOTION TIME 2 (Second) :", kCaptionX + 4, RowY(13) + 9, kCaptionCx - 4, 10},
    {ControlKind::CheckBox, Id::kMotionTime2CheckId, "MOTION TIME 2 (Second) :", kCaptionX + 4, RowY(13) + 9, kCaptionCx - 4, 10},
    {ControlKind::Slider, Id::kMotionTime2SliderId, "", ButtonX(0), RowY(13) + 7, 180, 12},
    {ControlKind::Edit, Id::kMotionTime2EditId, "", ButtonX(0) + 186, RowY(13) + 7, 36, 12},
    {ControlKind::Label, Id::kPowerDelayLabelId, "POWER ON DELAY :\n(Second)", kCaptionX + 12, RowY(15), kCaptionCx - 12, 18},
    {ControlKind::CheckBox, Id::kPowerDelayCheckId, "", kCaptionX, RowY(15), 10, 10},
    {ControlKind::Slider, Id::kPowerDelaySliderId, "", ButtonX(0), RowY(15), 180, 12},
    {ControlKind::Edit, Id::kPowerDelayEditId, "", ButtonX(0) + 186, RowY(15), 36, 12},
    // Placeholders of a few units, never shown.
    {ControlKind::Label, Id::kFlipLabelId, "PICTURE FLIP :", 0, 0, 2, 2},
    {ControlKind::CheckBox, Id::kFlipCheckId, "PICTURE FLIP :", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kFlipStandardId, "STANDARD", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kFlipMirrorId, "MIRROR", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kFlipUpsideDownId, "UPSIDE DOWN", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kFlipRotateId, "ROTATE", 0, 0, 2, 2},
    {ControlKind::Label, Id::kMonauralLabelId, "MONAURAL AUDIO :", 0, 0, 2, 2},
    {ControlKind::CheckBox, Id::kMonauralCheckId, "MONAURAL AUDIO :", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kMonauralOnId, "ON", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kMonauralOffId, "OFF", 0, 0, 2, 2},
    {ControlKind::Label, Id::kSpeakerLabelId, "SPEAKER SELECT :", 0, 0, 2, 2},
    {ControlKind::CheckBox, Id::kSpeakerCheckId, "SPEAKER SELECT :", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kSpeakerInternalId, "INTERNAL", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kSpeakerExternalId, "EXTERNAL", 0, 0, 2, 2},
    {ControlKind::PushButton, Id::kIdAutoSetId, "ID No. AUTO SET ...", 8, 296, 90, 16},
    {ControlKind::PushButton, Id::kCopySettingId, "COPY SETTING VALUE...", 100, 296, 90, 16},
    {ControlKind::PushButton, Id::kBrightnessSensorId, "BRIGHTNESS SENSOR...", 8, 296, 100, 16},
    {ControlKind::PushButton, Id::kSendId, "Send", 236, 296, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 296, 60, 16},
};
// clang-format on
#undef STELL_BUTTON
#undef STELL_ROW_CAPTION
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// ---- The latched rows ----

// In the order of CSetupOperation::Row.
constexpr LatchedRow kRows[Id::kRowCount] = {
    {Id::kAutoViewCheckId, Id::kAutoViewLabelId, {{{Id::kAutoViewOnId, 1}, {Id::kAutoViewOffId, 0}}}, 2, 1, "HDAW"},
    {Id::kMonitorCheckId, Id::kMonitorLabelId, {{{Id::kLandscapeId, 0}, {Id::kPortraitId, 1}}}, 2, 0, "STDR"},
    {Id::kStandbyCheckId,
     Id::kStandbyLabelId,
     {{{Id::kStandbyStandardId, 0}, {Id::kStandbyLowPowerId, 1}}},
     2,
     1,
     "STBM"},
    {Id::kFlipCheckId,
     Id::kFlipLabelId,
     {{{Id::kFlipStandardId, 0}, {Id::kFlipMirrorId, 1}, {Id::kFlipUpsideDownId, 2}, {Id::kFlipRotateId, 3}}},
     4,
     0,
     "PFIL"},
    {Id::kMonauralCheckId, Id::kMonauralLabelId, {{{Id::kMonauralOnId, 1}, {Id::kMonauralOffId, 0}}}, 2, 1, "MONO"},
    {Id::kRgbRangeCheckId,
     Id::kRgbRangeLabelId,
     {{{Id::kRgbRangeAutoId, 0}, {Id::kRgbRangeFullId, 1}, {Id::kRgbRangeLimitedId, 2}}},
     3,
     0,
     "HDRA"},
    {Id::kHdmiHotPlugCheckId,
     Id::kHdmiHotPlugLabelId,
     {{{Id::kHdmiHotPlugOnId, 1}, {Id::kHdmiHotPlugOffId, 0}}},
     2,
     1,
     "HPCH"},
    {Id::kDviHotPlugCheckId,
     Id::kDviHotPlugLabelId,
     {{{Id::kDviHotPlugOnId, 1}, {Id::kDviHotPlugOffId, 0}}},
     2,
     1,
     "HPCT"},
    {Id::kDcOutCheckId,
     Id::kDcOutLabelId,
     {{{Id::kDcOutMode1Id, 1}, {Id::kDcOutMode2Id, 2}, {Id::kDcOutOffId, 0}}},
     3,
     0,
     "DCOT"},
    {Id::kSpeakerCheckId,
     Id::kSpeakerLabelId,
     {{{Id::kSpeakerInternalId, 0}, {Id::kSpeakerExternalId, 1}}},
     2,
     1,
     "SPSL"},
    {Id::kAutoOffCheckId, Id::kAutoOffLabelId, {{{Id::kAutoOffOnId, 1}, {Id::kAutoOffOffId, 0}}}, 2, 1, "ATOF"},
    {Id::kLogoCheckId, Id::kLogoLabelId, {{{Id::kLogoOnId, 1}, {Id::kLogoOffId, 0}}}, 2, 1, "BTSC"},
    {Id::kOperationModeCheckId,
     Id::kOperationModeLabelId,
     {{{Id::kOperationMode1Id, 0}, {Id::kOperationMode2Id, 1}}},
     2,
     1,
     "FNCM"},
};

// The field of each row in the SETUP block, in the order of CSetupOperation::Row.
constexpr int ST_SETUP_SETTING::*kRowFields[Id::kRowCount] = {
    &ST_SETUP_SETTING::HDAW, &ST_SETUP_SETTING::STDR, &ST_SETUP_SETTING::STBM, &ST_SETUP_SETTING::PFIL,
    &ST_SETUP_SETTING::MONO, &ST_SETUP_SETTING::HDRA, &ST_SETUP_SETTING::HPCH, &ST_SETUP_SETTING::HPCT,
    &ST_SETUP_SETTING::DCOT, &ST_SETUP_SETTING::SPSL, &ST_SETUP_SETTING::ATOF, &ST_SETUP_SETTING::BTSC,
    &ST_SETUP_SETTING::FNCM,
};

// SCREEN MOTION: OFF and the four patterns.
constexpr LatchedRow kMotionRow{Id::kMotionCheckId,
                                Id::kMotionLabelId,
                                {{{Id::kMotionOffId, 0},
                                  {Id::kMotionPat1Id, 1},
                                  {Id::kMotionPat2Id, 2},
                                  {Id::kMotionPat3Id, 3},
                                  {Id::kMotionPat4Id, 4}}},
                                5,
                                0,
                                "SCSV"};

// The check boxes multi mode shows (the screen-motion ones only with the screen-motion setting).
constexpr int kMultiChecks[] = {Id::kMonitorCheckId,       Id::kLanguageCheckId, Id::kAutoViewCheckId,
                                Id::kStandbyCheckId,       Id::kRgbRangeCheckId, Id::kHdmiHotPlugCheckId,
                                Id::kDviHotPlugCheckId,    Id::kDcOutCheckId,    Id::kAutoOffCheckId,
                                Id::kOperationModeCheckId, Id::kLogoCheckId,     Id::kPowerDelayCheckId};
constexpr int kMotionChecks[] = {Id::kMotionCheckId, Id::kMotionTime1CheckId, Id::kMotionTime2CheckId};
// The labels single mode shows.
constexpr int kSingleLabels[] = {Id::kMonitorLabelId,       Id::kLanguageLabelId, Id::kAutoViewLabelId,
                                 Id::kStandbyLabelId,       Id::kRgbRangeLabelId, Id::kHdmiHotPlugLabelId,
                                 Id::kDviHotPlugLabelId,    Id::kDcOutLabelId,    Id::kAutoOffLabelId,
                                 Id::kOperationModeLabelId, Id::kLogoLabelId};
constexpr int kMotionLabels[] = {Id::kMotionLabelId, Id::kMotionTime1LabelId, Id::kMotionTime2LabelId};

// FillLanguages reads the names from consecutive string ids, so these counts must not run past the
// last language string.
constexpr int kLanguageCount = 5;        // English to Spanish
constexpr int kLanguageCountFamily4 = 7; // with Russian and Japanese
constexpr int kPowerDelayMax = 60;
constexpr int kMotionTime1Max = 20;
// PAT.1 takes intervals from 10 to 990 in tens, the other patterns 5 to 20 in ones. ApplyPattern
// switches between the two sets.
constexpr int kPat1IntervalMin = 10;
constexpr int kPat1IntervalMax = 990;
constexpr int kPat1IntervalStep = 10;
constexpr int kPatternIntervalMin = 5;
constexpr int kPatternIntervalMax = 20;
constexpr int kNoEnlargement = 11; // EMHV of a monitor that shows no enlargement

// One number query on the open link; the text goes into commandText first so that an error box names it.
int QueryNumber(std::string* commandText, ZLV_HANDLE handle, const char* command, int* field) {
    const std::string text = std::string(command) + "????";
    *commandText = text;
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_NUMBER, text, field);
    return DispatchMonitorCommand(handle, &record, 0);
}

// A query whose failure or absence from the model counts as fallback.
int QueryOrDefault(ZLV_HANDLE handle, const CModelCode& model, const char* command, int fallback) {
    const std::string text = std::string(command) + "????";
    int value = fallback;
    // A command the model lacks is not sent at all, which saves an exchange that could only fail.
    if (!model.IsCommandSupported(text.c_str(), nullptr))
        return fallback;
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_NUMBER, text, &value);
    // After a failed exchange the fallback is returned and not value, so the result does not
    // depend on what the exchange left in the variable.
    return DispatchMonitorCommand(handle, &record, 0) == 0 ? value : fallback;
}

// SCSV and, while a pattern runs, MTIM and MINT; the first failure's code.
int QueryScreenMotion(std::string* commandText, ZLV_HANDLE handle, ST_SETUP_SETTING* setup) {
    // The answers go straight into the block: if MTIM fails, the new SCSV is already stored beside
    // the old times.
    if (const int result = QueryNumber(commandText, handle, "SCSV", &setup->SCSV); result != 0)
        return result;
    // With the motion off the times are not asked for and keep their stored numbers.
    if (setup->SCSV == 0)
        return 0;
    if (const int result = QueryNumber(commandText, handle, "MTIM", &setup->MTIM); result != 0)
        return result;
    return QueryNumber(commandText, handle, "MINT", &setup->MINT);
}

} // namespace

// ---- Reading a monitor ----

int ReceiveSetupProbeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value) {
    // The value is the whole settings record here, not the setup block as in the other two
    // callbacks, because the two window flags lie outside that block. The void pointer hides a
    // mismatch, so BuildReceiveRecords has to pass Settings() for this one.
    auto* settings = static_cast<ST_MONITOR_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    settings->pipActive = QueryOrDefault(handle, model, "MWIN", 0) != 0 ? 1 : 0;
    // The test is greater-than: an EMHV of 12 sets the flag, 11 or less clears it. A model without
    // the command, or a failed query, gives the fallback 11 and so counts as no enlargement.
    settings->videoWallActive = QueryOrDefault(handle, model, "EMHV", kNoEnlargement) > kNoEnlargement ? 1 : 0;
    // While either window is active the motion is not asked for, and SCSV, MTIM and MINT keep
    // their stored values.
    if (settings->pipActive || settings->videoWallActive)
        return 0;
    *commandText = "SCSV????";
    // Not left to QueryScreenMotion, because that returns a failed SCSV as an error, whereas here
    // the failure has to count as OFF so that the rest of the receive goes on.
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_NUMBER, "SCSV????", &settings->setup.SCSV);
    if (DispatchMonitorCommand(handle, &record, 0) != 0) {
        // A monitor without screen motion answers with an error: no pattern runs.
        settings->setup.SCSV = 0;
        return 0;
    }
    if (settings->setup.SCSV == 0)
        return 0;
    // From here a failure is passed on: a monitor that reports a running pattern is expected to
    // know its times.
    if (const int result = QueryNumber(commandText, handle, "MTIM", &settings->setup.MTIM); result != 0)
        return result;
    return QueryNumber(commandText, handle, "MINT", &settings->setup.MINT);
}

// Used by OnMotionButton right after a new pattern has been set. It reads back the pattern and the
// times that go with it, so the page shows what the monitor took and not only what was asked.
int ReceiveScreenMotionCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                void* value) {
    auto* setup = static_cast<ST_SETUP_SETTING*>(value);
    *commandText = "SCSV????";
    const CModelCode model(modelName, optionFlags);
    // Returning 0 counts as success, so a model without screen motion does not turn the button
    // press into an error.
    if (!model.IsCommandSupported("SCSV????", nullptr))
        return 0;
    // A failed MINT read is reported as a failed MTIM read is.
    return QueryScreenMotion(commandText, handle, setup);
}

int ReceiveOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value) {
    auto* setup = static_cast<ST_SETUP_SETTING*>(value);
    // Cleared first, so that every early return below leaves the sensor marked as absent until the
    // monitor has accepted the write.
    setup->sensorFitted = 0;
    *commandText = "OPTS????";
    const CModelCode model(modelName, optionFlags);
    if (!model.IsCommandSupported("OPTS????", nullptr))
        return 0;
    if (const int result = QueryNumber(commandText, handle, "OPTS", &setup->OPTS); result != 0)
        return result;
    // Only a monitor with the sensor fitted takes its own state back.
    ST_MONITOR_COMMAND probe;
    // The state just read is written back unchanged, which tests for the sensor without altering
    // anything: a monitor that answered 1 is sent 1. A refusal means no sensor and is not reported
    // as an error, hence the 0.
    PutRecord(&probe, CMD_SET, WithValue("OPTS", setup->OPTS), nullptr);
    if (DispatchMonitorCommand(handle, &probe, 0) != 0)
        return 0;
    setup->sensorFitted = 1;
    // With the sensor off the four levels are not read and keep their stored numbers.
    if (setup->OPTS == 0)
        return 0;
    const SETTING_QUERY levels[] = {
        {"OPSD", &setup->OPSD}, {"OPDD", &setup->OPDD}, {"OPSL", &setup->OPSL}, {"OPDL", &setup->OPDL}};
    // The first failing level ends the loop: the later ones keep their old values, and
    // sensorFitted stays 1.
    for (const SETTING_QUERY& level : levels) {
        if (const int result = QueryNumber(commandText, handle, level.command, level.field); result != 0)
            return result;
    }
    return 0;
}

// ---- The page ----

CSetupOperation::CSetupOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingSetup, kReceiveId) {
    BuildDialogControls(this, kTemplate);
    MakeLatchedRows(this, kRows);
    // The motion row is not part of kRows because its value also governs two time rows and it has
    // its own click handler. Each loop over kRows therefore needs a separate step for it, as here.
    for (const RowButton& button : kMotionRow.Buttons())
        MakeLatched(this, button.id);
}

bool CSetupOperation::OnInitDialog() {
    // The three block pointers are set together or not at all, so a test of setup_ also covers
    // picture_ and function_.
    if (Settings()) {
        setup_ = &Settings()->setup;
        picture_ = &Settings()->picture;
        function_ = &Settings()->function;
        SetReceivedFlag(&setup_->received);
    }
    CreateUpDown(kPowerDelaySpinId, kPowerDelayEditId);
    CreateUpDown(kMotionTime1SpinId, kMotionTime1EditId);
    CreateUpDown(kMotionTime2SpinId, kMotionTime2EditId);
    // The delay has one fixed range and gets it here. The ranges of the motion times follow in
    // SetInputMode and ApplyPattern.
    UpDown(kPowerDelaySpinId)->SetRange(0, kPowerDelayMax);
    Slider(kPowerDelaySliderId)->setRange(0, kPowerDelayMax);
    if (setup_) {
        BindValueItem({kSendCaptionId, kPowerDelayCheckId, kPowerDelayEditId, kPowerDelaySpinId, kPowerDelaySliderId,
                       "PWOD%04d", &setup_->PWOD, false, 1});
        BindValueItem({kSendCaptionId, kMotionTime1CheckId, kMotionTime1EditId, kMotionTime1SpinId,
                       kMotionTime1SliderId, "MTIM%04d", &setup_->MTIM, false, 1});
        // The step of 1 is only a starting value: the spin, Enter and slider overrides replace it
        // with MotionStep(), since the step depends on the pattern at the time of the event.
        BindValueItem({kSendCaptionId, kMotionTime2CheckId, kMotionTime2EditId, kMotionTime2SpinId,
                       kMotionTime2SliderId, "MINT%04d", &setup_->MINT, true, 1});
    }

    // The application setting decides whether the motion controls are seen at all. Whether they
    // can be used is a separate question, answered by MotionEnabled().
    const bool motionShown = theAppSettings.ScreenMotion != 0;
    for (int id : {int(kMotionTimeGroupId), int(kMotionTime1SliderId), int(kMotionTime1EditId), int(kMotionTime1SpinId),
                   int(kMotionTime2SliderId), int(kMotionTime2EditId), int(kMotionTime2SpinId)})
        ui::FindControlWidget(this, id)->setVisible(motionShown);
    for (const RowButton& button : kMotionRow.Buttons())
        ui::FindControlWidget(this, button.id)->setVisible(motionShown);
    screenMotionAvailable_ = motionShown;
    // Both start as unavailable, so nothing that depends on them is offered or queried before
    // SetInputMode has looked at the selection.
    operationModeAvailable_ = false;
    sensorAvailable_ = false;
    for (int id : {int(kIdAutoSetId), int(kCopySettingId)})
        ui::FindControlWidget(this, id)->hide();
    // The placeholder rows are never shown.
    for (Row row : {kFlipRow, kMonauralRow, kSpeakerRow}) {
        // These rows must also stay out of kMultiChecks and kSingleLabels, or SetMultiMode would
        // bring their check boxes and labels back into view.
        ui::FindControlWidget(this, kRows[row].labelId)->hide();
        ui::FindControlWidget(this, kRows[row].checkId)->hide();
        for (int i = 0; i < kRows[row].buttonCount; ++i)
            ui::FindControlWidget(this, kRows[row].buttons[static_cast<size_t>(i)].id)->hide();
    }

    // The row number is the position in kRows, so the cast to Row is right only while that table
    // follows the order of the enum.
    ConnectLatchedRows(this, kRows,
                       [this](int row, RowButton button) { OnRowButton(static_cast<Row>(row), button.value); });
    for (const RowButton& button : kMotionRow.Buttons())
        OnCommand(this, button.id, [this, button] { OnMotionButton(button.value); });
    // QComboBox emits activated only for a choice made by the operator. FillLanguages and
    // ShowLanguage can therefore change the list without sending a command.
    connect(ui::FindControl<QComboBox>(this, kLanguageListId), &QComboBox::activated, this,
            [this] { OnLanguageSelect(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });
    OnCommand(this, kBrightnessSensorId, [this] { OnBrightnessSensor(); });
    Refresh();
    return true;
}

// ---- What the model and the selection allow ----


bool CSetupOperation::PictureLocked() const {
    // Without a picture block the page counts as unlocked.
    return picture_ && picture_->PTDF != 0;
}

bool CSetupOperation::OffLedOn() const {
    return function_ && function_->OFLD == 1;
}

bool CSetupOperation::Family7Model6Or9Or15() const {
    return Model() && Model()->IsFamily7Model6Or9Or15();
}

// Sorts the first selected monitor's code into 0, 2 or 3. SetInputMode bars screen motion for 2
// and 3, and offers the operation mode only for 2.
int CSetupOperation::ModelVariant() const {
    const PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty() || !Model())
        return 0;
    const int number = monitors.front()->modelCode;
    // From family 7 model 5 on, 2 and 3 are kept and other codes become 0; on earlier models any
    // code but 0 becomes 2. A code of 3 thus gives 3 on the former and 2 on the latter.
    if (Model()->IsFamily7Model5OrLater())
        return number == 2 || number == 3 ? number : 0;
    return number != 0 ? 2 : 0;
}

// ---- The rows ----

int* CSetupOperation::RowField(Row row) const {
    // The table holds member pointers, so a row whose entry is STDR yields the address of
    // setup_->STDR. A wrong order in kRowFields would send one row's value under another row's
    // command.
    return setup_ ? &(setup_->*kRowFields[row]) : nullptr;
}

// Gives null for a control that is not a latched button. The callers use the result untested,
// which holds because they pass only ids of kMotionRow, latched in the constructor.
CPushButton* CSetupOperation::Button(int id) const {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(this, id));
}

void CSetupOperation::ShowRow(Row row) {
    ShowLatchedRow(this, kRows[row], RowField(row));
}

void CSetupOperation::EnableRow(Row row, bool enabled) {
    EnableLatchedRow(this, kRows[row], enabled);
}

// STANDBY MODE and OFF IF NO OPERATION follow MODE2 while the operation mode is available.
void CSetupOperation::EnableRowsOfOperationMode() {
    const bool mode2 = setup_ && setup_->FNCM != 0;
    // Once the operation mode is available it replaces the test of the model's own commands: with
    // FNCM 0, MODE1, both rows are off. OFLD at 1 keeps STANDBY MODE off in either case.
    EnableRow(kStandbyRow, !OffLedOn() && (operationModeAvailable_ ? mode2 : Supports("STBM")));
    EnableRow(kAutoOffRow, operationModeAvailable_ ? mode2 : Supports("ATOF"));
}

// ---- SCREEN MOTION ----

bool CSetupOperation::MotionEnabled() const {
    // The flag comes from the last SetInputMode, while PTDF is looked up at each call, so a lock
    // received later takes effect at the next redraw.
    return screenMotionAvailable_ && !PictureLocked();
}

int CSetupOperation::MotionStep() const {
    // Gives 10 for PAT.1 and 1 for the other patterns, for OFF and without a setup block.
    return setup_ && setup_->SCSV == 1 ? kPat1IntervalStep : 1;
}

void CSetupOperation::EnableMotionTimes(bool enabled) {
    for (int id :
         {int(kMotionTime1CheckId), int(kMotionTime1LabelId), int(kMotionTime1SliderId), int(kMotionTime1EditId),
          int(kMotionTime1SpinId), int(kMotionTime2CheckId), int(kMotionTime2LabelId), int(kMotionTime2SliderId),
          int(kMotionTime2EditId), int(kMotionTime2SpinId), int(kMotionTimeGroupId)})
        ui::FindControlWidget(this, id)->setEnabled(enabled);
    // BuildSendRecords looks at ticks and not at whether a box is enabled, so a tick left on a
    // disabled box would still send its time.
    if (!enabled) {
        ui::FindControl<QAbstractButton>(this, kMotionTime1CheckId)->setChecked(false);
        ui::FindControl<QAbstractButton>(this, kMotionTime2CheckId)->setChecked(false);
    }
}

// Brings the interval's range, the stored MINT, the pushed button and the time rows into line with
// SCSV. MINT is corrected before the controls are filled, so that field, edit and slider show the
// same number.
void CSetupOperation::ApplyPattern(bool timeRowsAllowed) {
    if (!setup_)
        return;
    const int pattern = setup_->SCSV;
    QSlider* interval = Slider(kMotionTime2SliderId);
    int low = kPat1IntervalMin;
    int high = kPat1IntervalMax;
    if (pattern == 1) {
        interval->setSingleStep(kPat1IntervalStep);
        // Rounds down to a multiple of ten: 37 becomes 30. A 7 becomes 0 here and is raised to 10
        // by the clamp below.
        setup_->MINT -= setup_->MINT % kPat1IntervalStep;
    } else if (pattern >= 2 && pattern <= 4) {
        // Changing from PAT.1 with an interval of 300 to one of these patterns leaves 20 after the
        // clamp.
        low = kPatternIntervalMin;
        high = kPatternIntervalMax;
        interval->setSingleStep(1);
    }
    // With OFF the bounds of PAT.1 still apply, but without the rounding: 7 becomes 10, while 37
    // stays.
    setup_->MINT = std::clamp(setup_->MINT, low, high);
    UpDown(kMotionTime2SpinId)->SetRange(low, high);
    interval->setRange(low, high);
    // A number outside 1 to 4 counts as OFF, so one button is pushed whatever the field holds, and
    // the time rows are then disabled.
    const int pushed = pattern >= 1 && pattern <= 4 ? pattern : 0;
    for (const RowButton& button : kMotionRow.Buttons())
        Button(button.id)->SetPushed(button.value == pushed);
    const bool timesEnabled = timeRowsAllowed && pushed != 0;
    EnableMotionTimes(timesEnabled);
    // Filled only while enabled. The interval's range has been set above, so its slider does not
    // clamp MINT to the limits of the previous pattern.
    if (timesEnabled) {
        SetValueControls(kMotionTime1EditId, kMotionTime1SpinId, kMotionTime1SliderId, setup_->MTIM);
        SetValueControls(kMotionTime2EditId, kMotionTime2SpinId, kMotionTime2SliderId, setup_->MINT);
    }
}

void CSetupOperation::ShowScreenMotion() {
    const bool enabled = MotionEnabled();
    const bool family4 = Model() && Model()->IsFamily4OrLater();
    for (int id : {int(kMotionCheckId), int(kMotionLabelId), int(kMotionOffId), int(kMotionPat1Id)})
        ui::FindControlWidget(this, id)->setEnabled(enabled);
    // PAT.2 to PAT.4 need family 4 or later as well, so an older model offers just OFF and PAT.1.
    for (int id : {int(kMotionPat2Id), int(kMotionPat3Id), int(kMotionPat4Id)})
        ui::FindControlWidget(this, id)->setEnabled(enabled && family4);
    if (!setup_ || setup_->SCSV == 0 || !enabled) {
        EnableMotionTimes(false);
        // With OFF the row itself can stay enabled for choosing a pattern; what goes is its tick,
        // so multi mode has to tick it again after a redraw.
        ui::FindControl<QAbstractButton>(this, kMotionCheckId)->setChecked(false);
        // Still called while the row is off or locked, because the pushed button and the
        // interval's range have to follow SCSV in that state too.
        ApplyPattern(false);
    } else {
        ApplyPattern(true);
    }
}

// ---- LANGUAGE ----

void CSetupOperation::FillLanguages() {
    auto* list = ui::FindControl<QComboBox>(this, kLanguageListId);
    // Without a model the shorter list of five is used.
    const int count = Model() && Model()->IsFamily4OrLater() ? kLanguageCountFamily4 : kLanguageCount;
    list->clear();
    // The first entry carries kEnglishLanguageValue where the others carry their index.
    // ShowLanguage maps a LANG of 0 to the same value, so an unset language shows as English.
    // Refilling drops the selection, which is why ShowLanguage has to follow.
    for (int i = 0; i < count; ++i)
        list->addItem(ui::LoadResQString(kFirstLanguageTextId + i), i == 0 ? kEnglishLanguageValue : i);
}

void CSetupOperation::ShowLanguage() {
    if (setup_)
        SetComboValue(kLanguageListId, setup_->LANG == 0 ? kEnglishLanguageValue : setup_->LANG);
}

void CSetupOperation::OnLanguageSelect() {
    auto* list = ui::FindControl<QComboBox>(this, kLanguageListId);
    if (!setup_ || list->currentIndex() < 0)
        return;
    const int chosen = list->currentData().toInt();
    // Picking the language already stored sends nothing.
    if (chosen == setup_->LANG) {
        ShowLanguage();
        return;
    }
    OnValueComboSelect(kSendCaptionId, kLanguageCheckId, kLanguageListId, "LANG%04d", &setup_->LANG);
    // Shown again from the field, so that the list matches whatever LANG holds after the send.
    ShowLanguage();
}

// ---- The page contract ----

void CSetupOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    const bool motionShown = theAppSettings.ScreenMotion != 0;
    // Entering multi mode clears each tick, so a Send covers only what is ticked from then on.
    for (int id : kMultiChecks) {
        ui::FindControlWidget(this, id)->setVisible(multi);
        if (multi)
            ui::FindControl<QAbstractButton>(this, id)->setChecked(false);
    }
    for (int id : kMotionChecks) {
        // Two conditions apply here: multi mode and the application's screen-motion setting. That
        // is why these boxes are not in kMultiChecks.
        ui::FindControlWidget(this, id)->setVisible(multi && motionShown);
        if (multi)
            ui::FindControl<QAbstractButton>(this, id)->setChecked(false);
    }
    for (int id : kSingleLabels)
        ui::FindControlWidget(this, id)->setVisible(!multi);
    for (int id : kMotionLabels)
        ui::FindControlWidget(this, id)->setVisible(!multi && motionShown);
    ui::FindControlWidget(this, kBrightnessSensorId)->setVisible(!multi);
    ui::FindControlWidget(this, kSendId)->setVisible(multi);
    // The delay's check box has no text of its own, so its label has to stay visible beside it in
    // multi mode. For that reason the label is not in kSingleLabels.
    for (int id : {int(kPowerDelayLabelId), int(kPowerDelaySliderId), int(kPowerDelayEditId), int(kPowerDelaySpinId)})
        ui::FindControlWidget(this, id)->setVisible(true);
}

void CSetupOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // Input 0 or a missing setup block leaves the flags, the rows and their values as they were.
    if (inputMode == 0 || !setup_)
        return;
    // Both flags are written by ReceiveSetupProbeCallback, so they reflect the last receive and
    // not the monitor's state at this moment.
    const bool windowsOff = Settings()->pipActive == 0 && Settings()->videoWallActive == 0;
    int variant = 0;
    if (Tree()) {
        const bool selected = !SelectedMonitors().empty();
        variant = ModelVariant();
        // Nothing selected: nothing is available.
        sensorAvailable_ = selected && Family7Model6Or9Or15() && !IsMultiMode() && setup_->sensorFitted != 0;
        // Variants 2 and 3 get no screen motion, and neither does a monitor with
        // picture-in-picture or an enlargement active. An empty selection fails at the first test.
        screenMotionAvailable_ = selected && variant != 2 && variant != 3 && windowsOff;
    } else {
        sensorAvailable_ = false;
        // Without a tree there is no selection to examine: the windows alone decide, and the
        // variant stays 0.
        screenMotionAvailable_ = windowsOff;
    }
    // Needs variant 2, so it is false whenever there is no tree or no selected monitor. The row
    // enabling below and both record builders rely on this flag.
    operationModeAvailable_ = Supports("FNCM") && Family7Model6Or9Or15() && variant == 2;
    ui::FindControlWidget(this, kBrightnessSensorId)->setEnabled(sensorAvailable_);

    Slider(kPowerDelaySliderId)->setValue(setup_->PWOD);
    SetValueControls(kPowerDelayEditId, kPowerDelaySpinId, kPowerDelaySliderId, setup_->PWOD);
    // Set before ShowScreenMotion, which puts MTIM into these controls; with a shorter range still
    // in force the slider would clamp the number.
    UpDown(kMotionTime1SpinId)->SetRange(0, kMotionTime1Max);
    Slider(kMotionTime1SliderId)->setRange(0, kMotionTime1Max);
    FillLanguages();
    ShowLanguage();

    EnableRow(kAutoViewRow, Supports("HDAW") && !PictureLocked());
    EnableRow(kMonitorRow, Supports("STDR"));
    // Has to come after screenMotionAvailable_ is assigned, or the row would follow the previous
    // selection.
    ShowScreenMotion();
    EnableRow(kStandbyRow, !OffLedOn() && Supports("STBM"));
    EnableRow(kFlipRow, Supports("PFIL"));
    EnableRow(kMonauralRow, Supports("MONO"));
    // The model test is the reverse of the one for LOGO SCREEN below: from family 7 model 9 on
    // this row is off and that one may be on.
    EnableRow(kRgbRangeRow, Supports("HDRA") && !(Model() && Model()->IsFamily7Model9OrLater()));
    EnableRow(kHdmiHotPlugRow, Supports("HPCH"));
    EnableRow(kDviHotPlugRow, Supports("HPCT"));
    EnableRow(kDcOutRow, Supports("DCOT"));
    EnableRow(kSpeakerRow, Supports("SPSL"));
    EnableRow(kAutoOffRow, Supports("ATOF"));
    EnableRow(kLogoRow, Supports("BTSC") && Model() && Model()->IsFamily7Model9OrLater());
    EnableRow(kOperationModeRow, operationModeAvailable_);
    // Comes after the lines for STANDBY MODE and OFF IF NO OPERATION because it overrides them.
    // Called earlier, its MODE2 rule would be undone by the plain command tests.
    EnableRowsOfOperationMode();
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(static_cast<Row>(row));
}

int CSetupOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    if (!setup_)
        return 0;
    // Sending everything ignores the ticks; the page's own Send takes only ticked items. The add
    // helper below needs this and the item's own condition to hold.
    const auto ticked = [&](int checkId) {
        return allItems || ui::FindControl<QAbstractButton>(this, checkId)->isChecked();
    };
    RecordList records(out);
    const auto add = [&](bool when, int checkId, const char* command, int value) {
        if (when && ticked(checkId))
            records.Add(CMD_SET, WithValue(command, value));
    };
    const bool locked = PictureLocked();
    // With the operation mode available and FNCM 0, STBM and ATOF are left out even if ticked, in
    // line with the rows that EnableRowsOfOperationMode disables.
    const bool standbyFollowsMode = !operationModeAvailable_ || setup_->FNCM != 0;
    const int ofld = function_ ? function_->OFLD : 0;
    // Goes ahead of STBM and ATOF, which depend on it, so that the mode is in place when they
    // arrive.
    add(operationModeAvailable_, kOperationModeCheckId, "FNCM", setup_->FNCM);
    add(true, kMonitorCheckId, "STDR", setup_->STDR);
    add(true, kLanguageCheckId, "LANG", setup_->LANG);
    add(true, kFlipCheckId, "PFIL", setup_->PFIL);
    if (!IsMultiMode() && Family7Model6Or9Or15())
        records.Add(CMD_SET, WithValue("PWOD", setup_->PWOD));
    // Sent before STBM, which goes out only while OFLD is 0, so that the standby setting meets a
    // monitor in the same state as the stored one.
    if (allItems && ofld == 0)
        records.Add(CMD_SET, WithValue("OFLD", 0));
    add(ofld == 0 && standbyFollowsMode, kStandbyCheckId, "STBM", setup_->STBM);
    // A shown pattern holds back HDAW and, further down, HDRA and the screen motion; the other
    // items go out regardless.
    add(!locked, kAutoViewCheckId, "HDAW", setup_->HDAW);
    add(true, kMonauralCheckId, "MONO", setup_->MONO);
    add(!locked, kRgbRangeCheckId, "HDRA", setup_->HDRA);
    add(true, kHdmiHotPlugCheckId, "HPCH", setup_->HPCH);
    add(true, kDviHotPlugCheckId, "HPCT", setup_->HPCT);
    add(true, kDcOutCheckId, "DCOT", setup_->DCOT);
    add(true, kSpeakerCheckId, "SPSL", setup_->SPSL);
    add(true, kLogoCheckId, "BTSC", setup_->BTSC);
    add(true, kPowerDelayCheckId, "PWOD", setup_->PWOD);
    // The window flags are tested again although screenMotionAvailable_ includes them, since a
    // receive can change them after SetInputMode has set that flag.
    if (screenMotionAvailable_ && Settings()->pipActive == 0 && Settings()->videoWallActive == 0 && !locked) {
        add(true, kMotionCheckId, "SCSV", setup_->SCSV);
        // The times follow their pattern and are left out for OFF: SCSV 0 gives one record at
        // most, PAT.1 up to three.
        if (setup_->SCSV >= 1) {
            add(true, kMotionTime1CheckId, "MTIM", setup_->MTIM);
            add(true, kMotionTime2CheckId, "MINT", setup_->MINT);
        }
    }
    add(standbyFollowsMode, kAutoOffCheckId, "ATOF", setup_->ATOF);
    // The sensor has no check box on this page, so only sending everything includes it: one record
    // with OPTS 0, otherwise five.
    if (allItems && sensorAvailable_) {
        records.Add(CMD_SET, WithValue("OPTS", setup_->OPTS));
        if (setup_->OPTS != 0) {
            records.Add(CMD_SET, WithValue("OPSD", setup_->OPSD));
            records.Add(CMD_SET, WithValue("OPDD", setup_->OPDD));
            records.Add(CMD_SET, WithValue("OPSL", setup_->OPSL));
            records.Add(CMD_SET, WithValue("OPDL", setup_->OPDL));
        }
    }
    return records.Count();
}

int CSetupOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!setup_)
        return 0;
    RecordList records(out);
    // An item not to be read stays in the list as CMD_SKIP, so the number and order of the records
    // are the same whether or not it applies.
    const auto query = [&](const char* command, int* field, bool read = true) {
        records.Add(read ? CMD_GET_NUMBER : CMD_SKIP, std::string(command) + "????", field);
    };
    query("STDR", &setup_->STDR);
    query("LANG", &setup_->LANG);
    query("PFIL", &setup_->PFIL);
    query("PWOD", &setup_->PWOD, Family7Model6Or9Or15());
    query("STBM", &setup_->STBM);
    query("HDAW", &setup_->HDAW);
    query("MONO", &setup_->MONO);
    query("HDRA", &setup_->HDRA);
    query("HPCH", &setup_->HPCH);
    query("HPCT", &setup_->HPCT);
    query("DCOT", &setup_->DCOT);
    query("SPSL", &setup_->SPSL);
    // The motion needs follow-up questions and also decides the two window flags, so a callback
    // takes the place of a plain query.
    records.AddCallback("SCSV????", ReceiveSetupProbeCallback, Settings());
    query("ATOF", &setup_->ATOF);
    query("FNCM", &setup_->FNCM, operationModeAvailable_);
    query("BTSC", &setup_->BTSC);
    // PTDF and OFLD belong to other blocks but are read here because rows of this page depend on
    // them. Their pointers need no test of their own: OnInitDialog sets them together with setup_.
    query("PTDF", &picture_->PTDF);
    query("OFLD", &function_->OFLD);
    // Takes the setup block as its value, unlike the SCSV callback above; exchanging the two
    // pointers would compile and write to the wrong memory.
    records.AddCallback("OPTS????", ReceiveOptionSlotCallback, setup_);
    return records.Count();
}

// ---- The value items ----

void CSetupOperation::OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId,
                                       const char* format, int* value, NMUPDOWN* change, bool forceStep, int step) {
    // The interval is recognised by its edit id. With PAT.1 one click has to move it by 10, and
    // the step bound in OnInitDialog is a fixed 1, so it is replaced before the base handles the
    // event.
    if (editId == kMotionTime2EditId) {
        forceStep = true;
        step = MotionStep();
    }
    CBaseOperation::OnValueSpinDelta(captionId, checkId, editId, spinId, sliderId, format, value, change, forceStep,
                                     step);
}

void CSetupOperation::OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId,
                                       const char* format, int* value, bool quantise, int step) {
    // Only the step needs replacing here, since the item was bound with quantise already true.
    if (editId == kMotionTime2EditId)
        step = MotionStep();
    CBaseOperation::OnValueEditEnter(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
}

void CSetupOperation::OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId,
                                            const char* format, int* value, bool quantise, int step) {
    if (editId == kMotionTime2EditId)
        step = MotionStep();
    CBaseOperation::OnValueSliderReleased(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
}

void CSetupOperation::OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId,
                                         const char* format, int* value, bool quantise, int step) {
    // Has to use the same step as the release handler, or the number shown during a drag could
    // differ from the one taken at its end.
    if (editId == kMotionTime2EditId)
        step = MotionStep();
    CBaseOperation::OnValueSliderTrack(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
}

// ---- The buttons ----

void CSetupOperation::OnRowButton(Row row, int buttonValue) {
    // Null means that there is no setup block, so the click has nowhere to store its value and is
    // dropped.
    int* field = RowField(row);
    if (!field)
        return;
    // The button already pushed sends nothing.
    if (!IsRowValuePushed(this, kRows[row], buttonValue)) {
        // The format is made from the row's command: HDAW becomes HDAW%04d, and a value of 1 goes
        // out as HDAW0001.
        const std::string format = std::string(kRows[row].command) + "%04d";
        OnValueButton(kSendCaptionId, kRows[row].checkId, format.c_str(), buttonValue, field);
    }
    // Redrawn even when nothing was sent, so that the pushed button follows the field and not the
    // click.
    ShowRow(row);
    // A change between MODE1 and MODE2 frees or locks STANDBY MODE and OFF IF NO OPERATION at
    // once, without waiting for the next SetInputMode.
    if (row == kOperationModeRow)
        EnableRowsOfOperationMode();
}

void CSetupOperation::OnMotionButton(int pattern) {
    if (!setup_)
        return;
    // The pattern doubles as an index, which works because the buttons of kMotionRow stand in the
    // order of their values, 0 to 4.
    const int id = kMotionRow.buttons[static_cast<size_t>(pattern)].id;
    if (!Button(id)->IsPushed()) {
        const int previous = setup_->SCSV;
        // Stored before the send because the second record overwrites it with the monitor's own
        // answer; an assignment afterwards would wipe that answer out.
        setup_->SCSV = pattern;
        ST_MONITOR_COMMAND records[2];
        PutRecord(&records[0], CMD_SET, WithValue("SCSV", pattern), nullptr);
        // The set is followed by a read-back in the same batch, so the times the monitor uses with
        // the new pattern reach the page as well.
        PutRecord(&records[1], CMD_CALLBACK, "SCSV????", nullptr);
        records[1].value = setup_;
        records[1].callback = ReceiveScreenMotionCallback;
        // A refused pattern leaves the monitor as it was: the old pattern is shown again.
        if (!SendCommandRecords(kMotionCheckId, kSendCaptionId, 2, records))
            setup_->SCSV = previous;
    }
    // Also runs when the button was already pushed, which restores the buttons and time rows from
    // the block. An SCSV of 0, whether chosen, read back or restored, turns the time rows off.
    ApplyPattern(setup_->SCSV != 0);
}

void CSetupOperation::OnSend() {
    SendCheckedItems(kSendCaptionId);
}

void CSetupOperation::OnReceive() {
    ReceiveFromOneMonitor();
}

void CSetupOperation::OnBrightnessSensor() {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty() || !setup_)
        return;
    CBrightnessSensorDlg dialog(IsMultiMode(), &setup_->OPTS, &monitors, this);
    // In single mode the dialog may have to fetch its values before it opens. In multi mode this
    // step is skipped, and it opens without a read.
    if (!IsMultiMode() && dialog.NeedsReceive())
        dialog.Receive();
    dialog.DoModal();
}

void CSetupOperation::FitChoicesToOffer() {
    // Without a setup block RowField gives null for each row, and the motion row below is passed
    // null in the same way.
    for (int row = 0; row < kRowCount; ++row)
        FitLatchedRowToOffer(this, kRows[row], RowField(static_cast<Row>(row)));
    // A screen-motion pattern the model lacks (PAT.2 to PAT.4 before family 4) goes out as OFF.
    FitLatchedRowToOffer(this, kMotionRow, setup_ ? &setup_->SCSV : nullptr);
}
