/*
 * Builds an empty page whose read state and mute value live in the expansion board's record, not
 * in the main settings.
 */
#include "Stellwarden/pages/CQXBRcOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CQXBRcOperation::CQXBRcOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CQXBRcOperation::GetReceiveCaptionId() {
    return kIdsReceivingSettings;
}

bool CQXBRcOperation::NeedsReceive() {
    return boardSettings_ && boardSettings_->received == 0;
}

void CQXBRcOperation::SetReceived(bool received) {
    if (boardSettings_)
        boardSettings_->received = received ? 1 : 0;
}

void CQXBRcOperation::AttachBoardSetting(CPanelTreeCtrl* tree, ST_QXB_SETTING* settings) {
    // The base gets the tree but no main record, which is why the overrides here test
    // boardSettings_ instead of Settings().
    CBaseOperation::Attach(tree, nullptr);
    boardSettings_ = settings;
}

void CQXBRcOperation::SetMute(bool on) {
    if (boardSettings_)
        boardSettings_->MUTE = on ? 1 : 2;
}
