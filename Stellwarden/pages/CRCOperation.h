// The CONTROL tab page of the operation tab control: screen size, colour mode, backlight, volume and mute of
// the selected monitors (the CONTROL block of the settings record). Its controls and its send and receive
// records are not built yet: the page is empty and gives no records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CRCOperation : public CBaseOperation {
public:
    static constexpr int IDD = 144;

    explicit CRCOperation(QWidget* parent = nullptr);

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;

    // Stores MUTE (1 on, 0 off) for the page to show; sends nothing.
    void SetMute(bool on);
};
