// The PICTURE tab page of the operation tab control for AV inputs (the PICTURE block of the settings record). Its
// controls and its send and receive records are not built yet: the page is empty and gives no records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CAVPictureOperation : public CBaseOperation {
public:
    static constexpr int IDD = 132;

    explicit CAVPictureOperation(QWidget* parent = nullptr);

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;
};
