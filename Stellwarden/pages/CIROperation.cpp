/*
 * Builds an empty RC SIMULATION page whose read state is the record's rcReceived, a flag outside
 * the setting blocks.
 */
#include "Stellwarden/pages/CIROperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CIROperation::CIROperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

void CIROperation::SetInputMode(int /*inputMode*/) {}

int CIROperation::GetReceiveCaptionId() {
    // The caption id is the one CRCOperation also returns, so both pages announce the same text.
    return kIdsReceivingControl;
}

bool CIROperation::NeedsReceive() {
    return Settings() && Settings()->rcReceived == 0;
}

void CIROperation::SetReceived(bool received) {
    if (Settings())
        Settings()->rcReceived = received ? 1 : 0;
}
