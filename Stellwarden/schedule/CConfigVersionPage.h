#pragma once
// The "Version" page of the configuration sheet (template 161): the program's file version.

#include "Stellwarden/kit/PropertyPage.h"

class CConfigVersionPage : public PropertyPage {
public:
    static constexpr int IDD = 161;
    static constexpr int IDC_VERSION = 1354;

    CConfigVersionPage();
    ~CConfigVersionPage() override;

protected:
    // "Ver. %s" with the program's file version, "???" when it has none.
    void OnInitDialog() override;
};
