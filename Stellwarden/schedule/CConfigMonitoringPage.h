#pragma once
// The "Monitoring" page of the configuration sheet (template 160): the companion server's periodical monitoring. This
// is the page's frame as the configuration sheet uses it; its controls and handlers arrive with the page itself.

#include "Stellwarden/shell/PropertyPage.h"

class CConfigMonitoringPage : public PropertyPage {
public:
    static constexpr int IDD = 160;

    CConfigMonitoringPage();
    ~CConfigMonitoringPage() override;
};
