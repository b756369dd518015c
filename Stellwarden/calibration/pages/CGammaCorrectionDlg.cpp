/*
 * Lets an operator edit a monitor's user gamma curves, exchange them with the monitor and save
 * them. work_ holds the current red, green, blue and white curves; whole mode scales them by
 * percentage from base_, and part mode takes curves drawn in the view and records them in
 * history_. ShowView copies the selected channel into the tables the view draws, and ApplyCurve
 * brings a drawn table back. Receiving or resetting replaces work_, clears the history and then
 * takes new base curves and percentages, in that order. modified_ follows unsaved changes and
 * decides whether closing asks first.
 */
#include "Stellwarden/calibration/pages/CGammaCorrectionDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"
#include "Stellwarden/calibration/engine/UserGammaReplies.h"
#include "Stellwarden/calibration/pages/CalibrationUserFiles.h"
#include "Stellwarden/dispatch/UserGammaBlocks.h"
#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kIdsSaveFailed = 61330; // "Calibration data could not be saved."
// Receiving is tried this many times when the replies arrive but hold unusable values; a failed
// batch is not repeated.
constexpr int kGammaAttempts = 5;
constexpr int kPercentScale = 10;  // the up-downs hold the percentage x 10
constexpr int kPercentMax = 1500;  // 150.0 %
constexpr int kAxisThickness = 12; // pixels of the axis pictures
constexpr char kGammaFileFilter[] = "Gamma Data File (*.ini)|*.ini||";

int EditId(int channel) {
    // Edit and up-down ids alternate from kRedEditId: channel 2 has its edit at +4 and its up-down
    // at +5.
    return CGammaCorrectionDlg::kRedEditId + 2 * channel;
}
int SpinId(int channel) {
    return EditId(channel) + 1;
}

// The colours a channel stands for on the monitor: white is all three.
std::vector<int> ChannelColours(int channel) {
    return channel == CGammaCorrectionDlg::kWhite ? std::vector<int>{0, 1, 2} : std::vector<int>{channel};
}

double LastEntryPercent(const GammaCurve& curve) {
    return curve[kGammaCurveSize - 1] * 100.0 / kGammaCurveMax;
}

// A grey ramp from black to white along the axis: upwards for the output axis, to the right for the input axis.
QPixmap AxisPicture(bool vertical) {
    const QSize size = vertical ? QSize(kAxisThickness, kGammaCurveSize) : QSize(kGammaCurveSize, kAxisThickness);
    QPixmap picture(size);
    QPainter painter(&picture);
    for (int i = 0; i < kGammaCurveSize; ++i) {
        const int level = i / 2;
        painter.setPen(QColor(level, level, level));
        if (vertical)
            painter.drawLine(0, kGammaCurveSize - 1 - i, kAxisThickness - 1, kGammaCurveSize - 1 - i);
        else
            painter.drawLine(i, 0, i, kAxisThickness - 1);
    }
    painter.setPen(Qt::black);
    for (int tick = 0; tick <= 4; ++tick) {
        // Ticks fall at 0, 128, 256 and 384; the fifth would be at 512, one past the picture, and
        // is pulled back to 511.
        const int at = std::min(tick * 128, kGammaCurveSize - 1);
        if (vertical)
            painter.drawLine(0, at, kAxisThickness / 2, at);
        else
            painter.drawLine(at, kAxisThickness / 2, at, kAxisThickness - 1);
    }
    return picture;
}

// Whether the batch of records ran on every monitor.
bool RunBatch(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, const bool* allowCancel) {
    return RunCalibrationBatch(records, monitors, allowCancel);
}

void ReportSaveError(QWidget* owner, const std::string& reason) {
    ui::MessageBox(owner, ui::LoadResString(kIdsSaveFailed) + "\n\n" + reason, std::string(),
                   ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

CGammaCorrectionDlg::CGammaCorrectionDlg(bool dataValid, CCalibrationData* record, PanelDataArray* monitors,
                                         QWidget* parent)
    : QDialog(parent), record_(record), monitors_(monitors), dataValid_(dataValid) {
    // The order matters: OnInitDialog looks up the controls and uses the view that BuildControls
    // creates.
    BuildControls();
    OnInitDialog();
}

int CGammaCorrectionDlg::DoModal() {
    return exec();
}

// ---- Controls ----

void CGammaCorrectionDlg::BuildControls() {
    // The view is 512 pixels square whatever the font, so the template is laid out around its size in dialog units.
    const QRect units = DialogUnitsToPixels(this, 0, 0, 400, 800); // pixels of 400 x 800 dialog units
    // Rounds up so that the control is not narrower than the view: if 400 units are 700 pixels,
    // 512 pixels need 292.57 units and get 293.
    const int viewCx = (kGammaCurveSize * 400 + units.width() - 1) / units.width();
    const int viewCy = (kGammaCurveSize * 800 + units.height() - 1) / units.height();
    const int axisCx = (kAxisThickness * 400 + units.width() - 1) / units.width() + 2;
    const int axisCy = (kAxisThickness * 800 + units.height() - 1) / units.height() + 2;
    const int viewX = 6 + axisCx;
    const int viewY = 6;
    const int belowY = viewY + viewCy + axisCy + 4;
    const int column = viewX + viewCx + 10;
    const int height = std::max(belowY + 18, 236);

    const std::vector<ControlTemplate> controls = {
        {ControlKind::Label, kOutputAxisId, "", 4, viewY, axisCx, viewCy},
        {ControlKind::Label, kViewId, "", viewX, viewY, viewCx, viewCy},
        {ControlKind::Label, kInputAxisId, "", viewX, viewY + viewCy + 2, viewCx, axisCy},
        {ControlKind::Label, kNoControlId, "INPUT", viewX, belowY, 28, 10},
        {ControlKind::Label, kInputReadoutId, "", viewX + 30, belowY, 110, 10},
        {ControlKind::Label, kNoControlId, "OUTPUT", viewX + 150, belowY, 32, 10},
        {ControlKind::Label, kOutputReadoutId, "", viewX + 184, belowY, 110, 10},
        {ControlKind::GroupBox, kSettingGroupId, "Setting", column, 6, 130, 28},
        {ControlKind::RadioButton, kWholeId, "Whole", column + 8, 18, 50, 10},
        {ControlKind::RadioButton, kPartId, "Part", column + 66, 18, 50, 10},
        {ControlKind::GroupBox, kNoControlId, "Color Setting", column, 40, 130, 74},
        {ControlKind::RadioButton, kRedId, "Red", column + 8, 52, 44, 10},
        {ControlKind::Edit, EditId(kRed), "", column + 56, 51, 44, 12},
        {ControlKind::RadioButton, kRedId + 1, "Green", column + 8, 67, 44, 10},
        {ControlKind::Edit, EditId(kGreen), "", column + 56, 66, 44, 12},
        {ControlKind::RadioButton, kRedId + 2, "Blue", column + 8, 82, 44, 10},
        {ControlKind::Edit, EditId(kBlue), "", column + 56, 81, 44, 12},
        {ControlKind::RadioButton, kRedId + 3, "White", column + 8, 97, 44, 10},
        {ControlKind::Edit, EditId(kWhite), "", column + 56, 96, 44, 12},
        {ControlKind::PushButton, kUndoId, "Undo", column, 122, 62, 14},
        {ControlKind::PushButton, kRedoId, "Redo", column + 68, 122, 62, 14},
        {ControlKind::PushButton, kResetTransmitId, "Reset\nTransmit", column, 144, 62, 22},
        {ControlKind::PushButton, kTransmitId, "Transmit", column + 68, 144, 62, 22},
        {ControlKind::PushButton, kReceiveId, "Receive", column, 172, 62, 22},
        {ControlKind::PushButton, kSaveFilesId, "Save\nfiles", column + 68, 172, 62, 22},
        {ControlKind::PushButton, kCloseId, "Close", column + 68, height - 20, 62, 14},
    };
    BuildDialogControls(this, DialogTemplate{"Manual adjustment for gamma value", column + 138, height, controls});

    view_ = new GammaView(this, this, kInputReadoutId, kOutputReadoutId);
    const QPoint viewPlace = ui::FindControlWidget(this, kViewId)->geometry().topLeft();
    ReplaceControl(this, kViewId, view_);
    // Rounded dialog units can come to slightly more than 512 pixels, so the exact size is set
    // here. The axis pictures are placed from the same corner and so line up with the curve
    // entries.
    view_->setGeometry(QRect(viewPlace, QSize(GammaView::kSize, GammaView::kSize)));

    auto* outputAxis = ui::FindControl<QLabel>(this, kOutputAxisId);
    outputAxis->setPixmap(AxisPicture(true));
    outputAxis->setGeometry(viewPlace.x() - kAxisThickness - 2, viewPlace.y(), kAxisThickness, kGammaCurveSize);
    auto* inputAxis = ui::FindControl<QLabel>(this, kInputAxisId);
    inputAxis->setPixmap(AxisPicture(false));
    inputAxis->setGeometry(viewPlace.x(), viewPlace.y() + kGammaCurveSize + 2, kGammaCurveSize, kAxisThickness);

    for (int channel = kRed; channel <= kWhite; ++channel) {
        QLineEdit* edit = ui::FindControl<QLineEdit>(this, EditId(channel));
        auto* spin = new CSpinFloatButtonCtrl(this);
        ui::SetControlId(spin, SpinId(channel));
        spin->SetBuddy(edit);
        const QRect place = edit->geometry();
        // QRect::right() is the last column inside the edit, so the up-down starts one pixel
        // further and touches it.
        spin->setGeometry(place.right() + 1, place.y(), 16, place.height());
    }

    // Radio buttons under one parent exclude each other by default; the two groups let a mode and
    // a channel be checked at the same time.
    auto* modes = new QButtonGroup(this);
    modes->addButton(ui::FindControl<QAbstractButton>(this, kWholeId));
    modes->addButton(ui::FindControl<QAbstractButton>(this, kPartId));
    auto* channels = new QButtonGroup(this);
    for (int channel = kRed; channel <= kWhite; ++channel)
        channels->addButton(ui::FindControl<QAbstractButton>(this, kRedId + channel));
    // Enter belongs to the edits and the view: no button takes it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

CSpinFloatButtonCtrl* CGammaCorrectionDlg::Spin(int channel) const {
    return dynamic_cast<CSpinFloatButtonCtrl*>(ui::FindControlWidget(this, SpinId(channel)));
}

void CGammaCorrectionDlg::Enable(int id, bool enabled) {
    if (QWidget* control = ui::FindControlWidget(this, id))
        control->setEnabled(enabled);
}

void CGammaCorrectionDlg::OnInitDialog() {
    Enable(kUndoId, false);
    Enable(kRedoId, false);
    Enable(kResetTransmitId, false);

    // The editor works on 512 entries: a shorter table keeps its entries and gains zeroed ones.
    if (record_ != nullptr && record_->GetRange() != kUserGammaEntries) {
        // The entries are copied out before SetGammaRange changes the table, and the pointer is
        // asked for again afterwards. A table longer than 512 entries is cut to its first 512.
        const std::vector<ST_GAMMA_POINT> kept(record_->GetGammaTable(),
                                               record_->GetGammaTable() + record_->GetRange());
        if (record_->SetGammaRange(kUserGammaEntries))
            std::copy_n(kept.begin(), std::min<std::size_t>(kept.size(), kUserGammaEntries), record_->GetGammaTable());
    }
    // A record without a file path, or one whose table could not be resized, starts from identity
    // curves like a missing record.
    if (record_ != nullptr && !record_->FilePath.empty() && record_->GetRange() == kUserGammaEntries) {
        // Whatever a file holds, only 0-1023 enters the tables.
        const ST_GAMMA_POINT* table = record_->GetGammaTable();
        for (int i = 0; i < kGammaCurveSize; ++i) {
            const auto index = static_cast<std::size_t>(i);
            work_[kRed][index] = ClampCurveValue(table[i].R);
            work_[kGreen][index] = ClampCurveValue(table[i].G);
            work_[kBlue][index] = ClampCurveValue(table[i].B);
        }
        // The record's points give red, green and blue only, so green stands in for white, as it
        // does after a receive of White.
        work_[kWhite] = work_[kGreen];
    } else {
        work_.fill(IdentityGammaCurve());
    }

    base_ = work_;
    for (int channel = kRed; channel <= kWhite; ++channel) {
        percent_[static_cast<std::size_t>(channel)] = LastEntryPercent(work_[static_cast<std::size_t>(channel)]);
        CSpinFloatButtonCtrl* spin = Spin(channel);
        spin->SetFormat("%d.%1d", kPercentScale);
        spin->SetRange(0, kPercentMax);
        // Adding 0.5 rounds to the nearest tenth: a last entry of 900 out of 1023 is 87.98
        // percent, which becomes 879.8 + 0.5, cut to 880 for 88.0. percent_ keeps the unrounded
        // number until the operator changes the value.
        spin->SetValue(static_cast<int>(percent_[static_cast<std::size_t>(channel)] * kPercentScale + 0.5));
        // The handlers are attached after SetValue, so the starting value cannot mark the curves
        // as modified.
        spin->onStep = [this, channel] { OnPercentChanged(channel); };
        connect(spin->GetBuddy(), &QLineEdit::editingFinished, this, [this, channel] { OnPercentChanged(channel); });
    }
    prev_ = work_;

    OnCommand(this, kWholeId, [this] { OnEditWhole(); });
    OnCommand(this, kPartId, [this] { OnEditPart(); });
    for (int channel = kRed; channel <= kWhite; ++channel)
        OnCommand(this, kRedId + channel, [this, channel] { OnChannel(channel); });
    OnCommand(this, kUndoId, [this] { UndoRedo(true); });
    OnCommand(this, kRedoId, [this] { UndoRedo(false); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });
    OnCommand(this, kTransmitId, [this] { OnTransmit(); });
    OnCommand(this, kResetTransmitId, [this] { OnResetTransmit(); });
    OnCommand(this, kSaveFilesId, [this] { OnSaveFiles(); });
    OnCommand(this, kCloseId, [this] { OnClose(); });

    ui::FindControl<QAbstractButton>(this, kWholeId)->setChecked(true);
    SetChannelControls();
    editMode_ = kWhole;
    RefreshView();
    Enable(kTransmitId, dataValid_);
}

// ---- Percentages ----

void CGammaCorrectionDlg::EnableColorEdits() {
    for (int channel = kRed; channel <= kWhite; ++channel) {
        // Only the selected channel can be typed or stepped, and only in whole mode; part mode
        // takes its changes from the view.
        const bool enabled = editMode_ == kWhole && channel == channel_;
        Enable(EditId(channel), enabled);
        Enable(SpinId(channel), enabled);
    }
    // With syncAll false, choosing White keeps each colour's own percentage until the white value
    // itself is changed.
    if (editMode_ == kWhole)
        ApplyPercentValues(false);
}

void CGammaCorrectionDlg::OnPercentChanged(int channel) {
    // The cast comes before the division: 875 must become 87.5, where integer division would give
    // 87.
    percent_[static_cast<std::size_t>(channel)] = static_cast<double>(Spin(channel)->GetValue()) / kPercentScale;
    ApplyPercentValues(true);
    modified_ = true;
}

// Hands base_ and the percentages to scale_lut_percent in whole mode, and redraws in either mode.
// With White selected all four channels are passed on; syncAll first gives the three colours
// white's percentage, which is how a change of White levels them. With a single colour selected
// only that channel is passed on.
void CGammaCorrectionDlg::ApplyPercentValues(bool syncAll) {
    if (editMode_ == kWhole) {
        if (channel_ == kWhite) {
            if (syncAll) {
                for (int colour = kRed; colour <= kBlue; ++colour) {
                    percent_[static_cast<std::size_t>(colour)] = percent_[kWhite];
                    Spin(colour)->GetBuddy()->setText(QString::asprintf("%.1lf", percent_[kWhite]));
                }
            }
            for (int channel : {kWhite, kRed, kGreen, kBlue})
                scale_lut_percent(work_, base_, percent_[static_cast<std::size_t>(channel)], channel);
        } else {
            scale_lut_percent(work_, base_, percent_[static_cast<std::size_t>(channel_)], channel_);
        }
    }
    ShowView(true);
}

void CGammaCorrectionDlg::UpdateEndValues() {
    // Makes the current curves the new reference for scaling. A base curve belongs with the
    // percentage of its own last entry, so base_ and percent_ must be renewed together.
    base_ = work_;
    for (int channel = kRed; channel <= kWhite; ++channel) {
        percent_[static_cast<std::size_t>(channel)] = LastEntryPercent(work_[static_cast<std::size_t>(channel)]);
        Spin(channel)->SetValue(static_cast<int>(percent_[static_cast<std::size_t>(channel)] * kPercentScale + 0.5));
    }
    ApplyPercentValues(false);
}

// ---- Modes, channels, drags and history ----

void CGammaCorrectionDlg::OnEditWhole() {
    if (editMode_ == kWhole)
        return;
    // Runs while editMode_ is still part, so UpdateEndValues takes the drawn curves as the base
    // without scaling them; RefreshView below scales once the mode is whole. With the history at
    // position 0 the earlier base and percentages stand.
    if (history_.Position() > 0)
        UpdateEndValues();
    // The entries are full snapshots of curves from before the new base, so undo must not reach
    // across the change of mode.
    history_.Clear();
    editMode_ = kWhole;
    RefreshView();
}

void CGammaCorrectionDlg::OnEditPart() {
    if (editMode_ == kPart)
        return;
    editMode_ = kPart;
    RefreshView();
}

void CGammaCorrectionDlg::OnChannel(int channel) {
    channel_ = channel;
    SetChannelControls();
    RefreshView();
}

void CGammaCorrectionDlg::SetChannelControls() {
    ui::FindControl<QAbstractButton>(this, kRedId + channel_)->setChecked(true);
    // OnResetTransmit writes all three colours, so its button is available only while White is
    // selected.
    Enable(kResetTransmitId, channel_ == kWhite);
}

void CGammaCorrectionDlg::ApplyCurve() {
    // prev_ must be taken before work_ changes: it is the before state of the history entry and
    // the earlier curve that ShowView passes to the view.
    prev_ = work_;
    // viewTable_ is the table the view was given by pointer. It has to be read before ShowView,
    // which fills it again from work_.
    work_[static_cast<std::size_t>(channel_)] = viewTable_;
    if (channel_ == kWhite) {
        for (int colour = kRed; colour <= kBlue; ++colour)
            work_[static_cast<std::size_t>(colour)] = viewTable_;
    }
    // Both states hold all four curves, so undoing a White edit also brings back red, green and
    // blue where they differed from each other.
    history_.Append(prev_, work_, channel_);
    UpdateUndoRedoButtons();
    ShowView(false);
    modified_ = true;
    SetDataValid();
}

void CGammaCorrectionDlg::CurveDragAbandoned() {
    // The drag never reached work_, so copying work_ over viewTable_ again drops the unfinished
    // curve.
    ShowView(true);
}

void CGammaCorrectionDlg::UndoRedo(bool undo) {
    if (undo) {
        const GammaEdit* edit = history_.Undo();
        if (edit == nullptr)
            return;
        work_ = edit->before;
        prev_ = edit->after;
        // The edit may belong to a channel other than the selected one; switching to it shows the
        // curve that changed.
        channel_ = edit->channel;
        SetChannelControls();
    } else {
        const GammaEdit* edit = history_.Redo();
        if (edit == nullptr)
            return;
        work_ = edit->after;
        prev_ = edit->before;
    }
    RefreshView();
}

void CGammaCorrectionDlg::UpdateUndoRedoButtons() {
    Enable(kUndoId, history_.CanUndo());
    Enable(kRedoId, history_.CanRedo());
}

void CGammaCorrectionDlg::RefreshView() {
    // EnableColorEdits goes before ShowView because in whole mode it rescales work_, which
    // ShowView then copies.
    EnableColorEdits();
    UpdateUndoRedoButtons();
    ShowView(editMode_ == kWhole);
}

void CGammaCorrectionDlg::ShowView(bool reset) {
    // The view receives pointers to these two members, not to work_, so a drag can change the
    // shown curve without touching the working set.
    viewTable_ = work_[static_cast<std::size_t>(channel_)];
    viewBackup_ = prev_[static_cast<std::size_t>(channel_)];
    // The previous curve is shown while an undo is possible and no redo is.
    view_->SetCurve(reset, channel_, &viewTable_, &viewBackup_, history_.CanUndo() && !history_.CanRedo());
}

void CGammaCorrectionDlg::ShowAxisPictures(bool shown) {
    for (int id : {int(kOutputAxisId), int(kInputAxisId)}) {
        if (QWidget* axis = ui::FindControlWidget(this, id))
            axis->setVisible(shown);
    }
}

void CGammaCorrectionDlg::SetDataValid() {
    // No method here clears the flag again, so Transmit stays enabled from the first drawn,
    // received or reset curve on.
    dataValid_ = true;
    Enable(kTransmitId, true);
}

// ---- Monitor transfers ----

bool CGammaCorrectionDlg::TransmitGammaTable(const GammaCurveBlock& tables, PanelDataArray* monitors, int channel,
                                             const bool* allowCancel) {
    std::vector<ST_MONITOR_COMMAND> records;
    for (int colour : ChannelColours(channel)) {
        const GammaCurve& curve = tables[static_cast<std::size_t>(colour)];
        for (const std::string& text :
             UserGammaColourWrites(colour, [&curve](int i) { return int(curve[static_cast<std::size_t>(i)]); }))
            records.push_back(CalibrationSetRecord(text));
    }
    // The table writes stand earlier in the batch, so that selecting and storing act on the new
    // values.
    records.push_back(CalibrationSetRecord("GAMM0004")); // select the user gamma
    records.push_back(CalibrationSetRecord("UGSV0000")); // store it in the monitor
    return RunCalibrationBatch(records, monitors, allowCancel);
}

bool CGammaCorrectionDlg::ReceiveGammaTable(GammaCurveBlock& tables, PanelDataArray* monitors, int channel,
                                            const bool* allowCancel, bool* invalid) {
    // Tells two failures apart. When the batch fails, invalid is left as the caller set it, so it
    // must start as false; when the batch ran but some value is unusable, it is true. tables
    // changes only after all values have been accepted.
    const std::vector<int> colours = ChannelColours(channel);
    UserGammaReplies replies(colours);
    std::vector<ST_MONITOR_COMMAND> records = replies.Records();
    if (!RunCalibrationBatch(records, monitors, allowCancel))
        return false;
    if (invalid != nullptr)
        *invalid = true;
    if (!replies.AllValues())
        return false;
    for (std::size_t slot = 0; slot < colours.size(); ++slot) {
        // Replies are numbered by slot, not by colour: for blue alone slot 0 fills table 2, while
        // for white slot and colour agree.
        GammaCurve& curve = tables[static_cast<std::size_t>(colours[slot])];
        for (int i = 0; i < kGammaCurveSize; ++i)
            curve[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(replies.Value(static_cast<int>(slot), i));
    }
    if (invalid != nullptr)
        *invalid = false;
    return true;
}

void CGammaCorrectionDlg::OnReceive() {
    const bool* allowCancel = record_ != nullptr ? record_->pAllowCancel : nullptr;
    // Starts as a copy of work_, because ReceiveGammaTable fills only the selected channel's
    // tables and the others must keep their curves.
    GammaCurveBlock received = work_;
    bool valid = false;
    for (int attempt = 1; attempt <= kGammaAttempts && !valid; ++attempt) {
        bool invalid = false;
        valid = ReceiveGammaTable(received, monitors_, channel_, allowCancel, &invalid);
        if (!valid && !invalid)
            return; // the batch failed; the batch sender has told the operator
    }
    if (!valid) {
        ui::MessageBox(kIdsFailToGetUserGamma, ui::MB_OK | ui::MB_ICONERROR, this);
        return;
    }
    work_ = received;
    if (channel_ == kWhite)
        work_[kWhite] = work_[kGreen];
    history_.Clear();
    // The new curves need their own base and percentages before RefreshView, which in whole mode
    // rescales from them.
    UpdateEndValues();
    RefreshView();
    SetDataValid();
}

void CGammaCorrectionDlg::StoreWorkInRecord() {
    if (record_->GetRange() != kUserGammaEntries && !record_->SetGammaRange(kUserGammaEntries))
        return;
    ST_GAMMA_POINT* table = record_->GetGammaTable();
    for (int i = 0; i < kGammaCurveSize; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // The white curve is not stored; OnInitDialog takes it from green when a record is opened
        // again.
        table[i] = ST_GAMMA_POINT{work_[kRed][index], work_[kGreen][index], work_[kBlue][index]};
    }
}

void CGammaCorrectionDlg::OnTransmit() {
    if (record_ == nullptr)
        return;
    const WaitCursor waitCursor;
    // The monitor comes first: if the transfer fails, the record stays unchanged and no history
    // file is written.
    if (!TransmitGammaTable(work_, monitors_, channel_, record_->pAllowCancel))
        return;
    StoreWorkInRecord();
    record_->SaveTime = CalibrationTimeNow();
    int usage = 0;
    int bright = 0;
    if (!RunBatch({CalibrationNumberRecord("UTIM????", &usage), CalibrationNumberRecord("BCLB????", &bright)},
                  monitors_, record_->pAllowCancel))
        return;
    record_->SetUsageTime(usage);
    record_->SetBright(bright);
    // The change counts as kept once its history file is written.
    if (SaveCalibrationData(kCalibrationTypeManualGamma, kCalibKindUserGamma, record_, monitors_, nullptr, 0) == 1)
        modified_ = false;
}

void CGammaCorrectionDlg::OnResetTransmit() {
    const WaitCursor waitCursor;
    GammaCurveBlock identity{};
    identity.fill(IdentityGammaCurve());
    if (!TransmitGammaTable(identity, monitors_, kWhite, record_ != nullptr ? record_->pAllowCancel : nullptr))
        return;
    // The editor takes over the identity curves only after the transfer has succeeded. The record
    // is not changed here.
    work_ = identity;
    history_.Clear();
    UpdateEndValues();
    RefreshView();
    SetDataValid();
}

// ---- Saving and closing ----

void CGammaCorrectionDlg::OnSaveFiles() {
    if (record_ == nullptr)
        return;
    std::string folder;
    if (!MakeCalibrationUserDataFolder(&folder)) {
        // When errno is 0, ENOTDIR supplies the reason, since strerror(0) would describe no error
        // at all.
        ReportSaveError(this, folder + "\n" + std::strerror(errno != 0 ? errno : ENOTDIR));
        return;
    }
    const PANEL_DATA* monitor = monitors_ != nullptr && !monitors_->empty() ? monitors_->front() : nullptr;
    ui::FileRequest request;
    request.filter = kGammaFileFilter;
    request.defaultExtension = "ini";
    request.fileName = OfferedWriteDataPath(folder, monitor);
    request.overwritePrompt = true;
    request.owner = this;
    // The file is chosen before the monitor is asked for anything, so a cancelled dialog leaves
    // the record as it was.
    const std::optional<std::string> path = ui::PromptSaveFile(request);
    if (!path)
        return;

    const std::int64_t now = CalibrationTimeNow();
    int usage = 0;
    int bright = 0;
    // The second query is sent only if the first succeeded, and the record is filled only after
    // both, so a failed read leaves it unchanged. No cancel flag is passed for these reads.
    if (!RunBatch({CalibrationNumberRecord("UTIM????", &usage)}, monitors_, nullptr) ||
        !RunBatch({CalibrationNumberRecord("BCLB????", &bright)}, monitors_, nullptr))
        return;
    StoreWorkInRecord();
    record_->SaveTime = now;
    record_->SetUsageTime(usage);
    record_->SetBright(bright);
    record_->Type = kCalibrationTypeManualGamma;
    if (!record_->SavePickedAs(*path, false)) {
        ReportSaveError(this, *path);
        return;
    }
    // Reached only once the file is saved; ConfirmClose reads this flag to learn the outcome.
    modified_ = false;
}

bool CGammaCorrectionDlg::ConfirmClose() {
    if (!modified_)
        return true;
    switch (ui::MessageBox(kIdsDiscardQuestion, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this)) {
    case ui::IDYES:
        // OnSaveFiles returns nothing, so modified_ tells the result: a cancelled file dialog, a
        // failed read or a failed write leaves it true and the window stays open.
        OnSaveFiles();
        return !modified_;
    case ui::IDNO:
        return true;
    default:
        return false;
    }
}

void CGammaCorrectionDlg::OnClose() {
    if (ConfirmClose())
        done(0);
}

void CGammaCorrectionDlg::closeEvent(QCloseEvent* event) {
    // Closing from the window frame arrives here instead of in OnClose and has to pass the same
    // question; ignoring the event keeps the dialog open.
    if (ConfirmClose()) {
        event->accept();
        done(0);
    } else {
        event->ignore();
    }
}

// QDialog by itself rejects on Escape and presses a default button on Enter. Taking the keys here
// keeps Escape from leaving the dialog without the question in ConfirmClose.
void CGammaCorrectionDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // they close nothing
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
