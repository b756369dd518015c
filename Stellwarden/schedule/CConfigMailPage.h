#pragma once
// The "Mail Address" page of the configuration sheet (template 150): the addresses the companion server mails. This is
// the page's frame as the configuration sheet uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/shell/PropertyPage.h"

class CConfigMailPage : public PropertyPage {
public:
    static constexpr int IDD = 150;

    CConfigMailPage();
    ~CConfigMailPage() override;
};
