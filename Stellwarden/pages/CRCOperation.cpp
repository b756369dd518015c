/*
 * Builds an empty CONTROL page that keeps its read state and mute value in the control block of
 * the shared settings record.
 */
#include "Stellwarden/pages/CRCOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CRCOperation::CRCOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CRCOperation::GetReceiveCaptionId() {
    return kIdsReceivingControl;
}

bool CRCOperation::NeedsReceive() {
    return Settings() && Settings()->control.received == 0;
}

void CRCOperation::SetReceived(bool received) {
    if (Settings())
        Settings()->control.received = received ? 1 : 0;
}

void CRCOperation::SetMute(bool on) {
    // The received flag is left alone, so storing a mute neither requests nor cancels a read.
    if (Settings())
        Settings()->control.MUTE = on ? 1 : 0;
}
