/*
 * Builds an empty SETUP page and keeps its read state in the setup block of the shared settings
 * record.
 */
#include "Stellwarden/pages/CSetupOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CSetupOperation::CSetupOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CSetupOperation::GetReceiveCaptionId() {
    return kIdsReceivingSetup;
}

bool CSetupOperation::NeedsReceive() {
    return Settings() && Settings()->setup.received == 0;
}

void CSetupOperation::SetReceived(bool received) {
    // The block's separate sensorReceived flag is not changed here, only the one for SCSV to BTSC.
    if (Settings())
        Settings()->setup.received = received ? 1 : 0;
}
