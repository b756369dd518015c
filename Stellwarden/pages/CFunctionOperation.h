// The FUNCTION tab page of the operation tab control (the FUNCTION block of the settings record). It knows the
// operation dialog, which it brings up to date after its ALL RESET. Its controls and its send and receive
// records are not built yet: the page is empty and gives no records.
#pragma once

#include "Stellwarden/operation/CBaseOperation.h"

class COperationDlg;

class CFunctionOperation : public CBaseOperation {
public:
    static constexpr int IDD = 145;

    explicit CFunctionOperation(QWidget* parent = nullptr);

    // The operation dialog that holds the tab control; set before the page is created (may be null).
    void SetOperationDialog(COperationDlg* dialog) { operationDialog_ = dialog; }
    COperationDlg* OperationDialog() const { return operationDialog_; }

    int GetReceiveCaptionId() override;
    bool NeedsReceive() override;
    void SetReceived(bool received) override;

private:
    COperationDlg* operationDialog_ = nullptr;
};
