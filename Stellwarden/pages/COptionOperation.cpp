/*
 * Builds an empty OPTION page and keeps its read state in the option block of the shared settings
 * record.
 */
#include "Stellwarden/pages/COptionOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

COptionOperation::COptionOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int COptionOperation::GetReceiveCaptionId() {
    return kIdsReceivingOption;
}

bool COptionOperation::NeedsReceive() {
    return Settings() && Settings()->option.received == 0;
}

void COptionOperation::SetReceived(bool received) {
    // Clearing the flag makes NeedsReceive true again; the block's values stay untouched.
    if (Settings())
        Settings()->option.received = received ? 1 : 0;
}
