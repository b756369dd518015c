/*
 * Builds the picture page and answers its base class from the picture block's received flag, which
 * decides whether the values still have to be read.
 */
#include "Stellwarden/operation/CAVPictureOperation.h"

#include "Stellwarden/operation/OperationStrings.h"
#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 372, 322, {}};
} // namespace

CAVPictureOperation::CAVPictureOperation(QWidget* parent) : CBaseOperation(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

int CAVPictureOperation::GetReceiveCaptionId() {
    return kIdsReceivingPicture;
}

// Without a settings record there is nothing to read into, so the answer is false.
bool CAVPictureOperation::NeedsReceive() {
    return Settings() && Settings()->picture.received == 0;
}

void CAVPictureOperation::SetReceived(bool received) {
    if (Settings())
        Settings()->picture.received = received ? 1 : 0;
}
