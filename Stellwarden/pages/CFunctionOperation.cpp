/*
 * Builds an empty FUNCTION page and ties its need for a read to the received flag in the shared
 * settings record.
 */
#include "Stellwarden/pages/CFunctionOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CFunctionOperation::CFunctionOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CFunctionOperation::GetReceiveCaptionId() {
    return kIdsReceivingFunction;
}

bool CFunctionOperation::NeedsReceive() {
    // Without a record the page asks for no read, and SetReceived does nothing.
    return Settings() && Settings()->function.received == 0;
}

void CFunctionOperation::SetReceived(bool received) {
    if (Settings())
        Settings()->function.received = received ? 1 : 0;
}
