#pragma once
// The "Periodical Mail" page of the configuration sheet (template 165): the days and times at which the companion
// server sends its periodical mail, kept in MailSchedule.csv. Every change is saved at once and, once saved,
// announced to the server; a change that cannot be saved stays on screen with the error.

#include "Stellwarden/kit/PropertyPage.h"
#include "Stellwarden/schedule/CMailScheduleList.h"

class QTableWidget;

class CConfigPeriodicalPage : public PropertyPage {
public:
    static constexpr int IDD = 165;
    static constexpr int IDC_LIST = 1453;
    static constexpr int IDC_ADD = 1455;
    static constexpr int IDC_EDIT = 1456;
    static constexpr int IDC_DELETE = 1457;

    CConfigPeriodicalPage();
    ~CConfigPeriodicalPage() override;

    // Reads MailSchedule.csv again and shows it, with no row selected.
    void ReloadList();
    void OnAdd();
    void OnEdit();
    void OnDelete();

    const CMailScheduleList& Schedule() const { return schedule_; }

protected:
    void OnInitDialog() override;

private:
    // Shows the entries held, with no row selected.
    void ShowList();
    void UpdateButtons();
    // After an edit: save; once saved, tell the server and show the file, else keep showing the change.
    void ScheduleChanged();

    QTableWidget* list_;
    CMailScheduleList schedule_;
};
