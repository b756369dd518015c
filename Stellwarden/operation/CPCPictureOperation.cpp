/*
 * Builds a page from an empty dialog template and keeps its read mark in picture.received of the
 * settings record; without a record NeedsReceive answers false and SetReceived does nothing, so
 * neither dereferences null.
 */
#include "Stellwarden/operation/CPCPictureOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CPCPictureOperation::CPCPictureOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CPCPictureOperation::GetReceiveCaptionId() {
    return kIdsReceivingPicture;
}

bool CPCPictureOperation::NeedsReceive() {
    return Settings() && Settings()->picture.received == 0;
}

void CPCPictureOperation::SetReceived(bool received) {
    if (Settings())
        Settings()->picture.received = received ? 1 : 0;
}
