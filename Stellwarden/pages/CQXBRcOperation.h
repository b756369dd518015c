// The single "Operation" tab page for television-type monitors behind the expansion board. It works on the
// board's own settings record instead of the main one. Its controls and its send and receive records are not
// built yet: the page is empty and gives no records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class CQXBRcOperation : public CBaseOperation {
public:
    static constexpr int IDD = 164;

    explicit CQXBRcOperation(QWidget* parent = nullptr);

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;

    // The tree and the board's record; called instead of Attach, before the page is created.
    virtual void AttachBoardSetting(CPanelTreeCtrl* tree, ST_QXB_SETTING* settings);
    ST_QXB_SETTING* BoardSettings() const { return boardSettings_; }

    // Stores MUTE (1 on, 2 off) for the page to show; sends nothing.
    void SetMute(bool on);

private:
    ST_QXB_SETTING* boardSettings_ = nullptr;
};
