#pragma once
// The "Monitoring" page of the configuration sheet (template 160): the companion server's periodical monitoring,
// kept in HLVCtrl.ini [Check] of the data folder and written by Apply or OK, after which the server is told.

#include "Stellwarden/kit/PropertyPage.h"

class QComboBox;

class CConfigMonitoringPage : public PropertyPage {
public:
    static constexpr int IDD = 160;
    static constexpr int IDC_MONITORING = 1287;
    static constexpr int IDC_INTERVAL = 1123;
    static constexpr int IDC_INTERVAL_LABEL = 1338;
    static constexpr int IDC_MESSAGE_BOX = 1335;
    static constexpr int IDC_LOG_ATTACH = 1454;
    static constexpr int IDC_LOG_ATTACH_GROUP = 1455;

    CConfigMonitoringPage();
    ~CConfigMonitoringPage() override;

    // Writes the four [Check] keys and tells the server; a write that fails is shown, tells nothing and keeps
    // the sheet open. A page never shown writes nothing.
    bool OnApply() override;

    // The combo entry that shows interval minutes, -1 none.
    static int IntervalEntry(int interval);

    int GetInterval() const { return interval_; }

protected:
    void OnInitDialog() override;

private:
    void EnableInterval();

    int monitoring_ = 0;
    int interval_ = 60;
    int messageBox_ = 0;
    int logAttach_ = 0;
    QComboBox* intervalCombo_;
};
