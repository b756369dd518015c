#pragma once
// The "Version" page of the configuration sheet (template 161): the program's file version. This is the page's frame as
// the configuration sheet uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/shell/PropertyPage.h"

class CConfigVersionPage : public PropertyPage {
public:
    static constexpr int IDD = 161;

    CConfigVersionPage();
    ~CConfigVersionPage() override;
};
