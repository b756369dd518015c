// The SETUP tab page of the operation tab control (the SETUP block of the settings record and its brightness
// sensor part). Its controls and its send and receive records are not built yet: the page is empty and gives no
// records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CSetupOperation : public CBaseOperation {
public:
    static constexpr int IDD = 143;

    explicit CSetupOperation(QWidget* parent = nullptr);

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;
};
