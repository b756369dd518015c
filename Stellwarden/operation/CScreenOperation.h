// The SCREEN tab page of the operation tab control: clock, phase, position, size and resolution (the SCREEN block of
// the settings record). Its controls and its send and receive records are not built yet: the page is empty and gives no
// records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CScreenOperation : public CBaseOperation {
public:
    static constexpr int IDD = 140;

    explicit CScreenOperation(QWidget* parent = nullptr);

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;
};
