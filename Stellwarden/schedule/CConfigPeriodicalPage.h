#pragma once
// The "Periodical Mail" page of the configuration sheet (template 165): when the companion server mails. This is the
// page's frame as the configuration sheet uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/shell/PropertyPage.h"

class CConfigPeriodicalPage : public PropertyPage {
public:
    static constexpr int IDD = 165;

    CConfigPeriodicalPage();
    ~CConfigPeriodicalPage() override;
};
