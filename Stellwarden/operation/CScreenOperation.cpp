/*
 * Builds a page from an empty dialog template; its read state is screen.received in the settings
 * record, 0 meaning still to be read, and without a record no read is requested and no mark
 * stored.
 */
#include "Stellwarden/operation/CScreenOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CScreenOperation::CScreenOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CScreenOperation::GetReceiveCaptionId() {
    return kIdsReceivingScreen;
}

bool CScreenOperation::NeedsReceive() {
    return Settings() && Settings()->screen.received == 0;
}

void CScreenOperation::SetReceived(bool received) {
    if (Settings())
        Settings()->screen.received = received ? 1 : 0;
}
