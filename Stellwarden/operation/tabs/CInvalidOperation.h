// The message page of the operation tab control: one centred text that says why no operation page can be
// shown for the selection. It never sends or reads anything.
#pragma once

#include "Stellwarden/operation/tabs/CBaseOperation.h"

class CInvalidOperation : public CBaseOperation {
public:
    static constexpr int IDD = 135;
    static constexpr int kMessageId = 1162;

    explicit CInvalidOperation(QWidget* parent = nullptr);

    // Puts text into the message.
    void SetMessageText(const char* text);

    void Refresh() override {}
};
