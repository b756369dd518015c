// The RC SIMULATION tab page of the operation tab control: remote-control keys for the selected monitor. It
// takes no part in sending all values, and the input mode does not change it. Its controls and its receive
// record are not built yet: the page is empty and gives no records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CIROperation : public CBaseOperation {
public:
    static constexpr int IDD = 7237;

    explicit CIROperation(QWidget* parent = nullptr);

    void SetInputMode(int inputMode) override;
    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;
};
