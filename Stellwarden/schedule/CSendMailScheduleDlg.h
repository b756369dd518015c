#pragma once
// "Set Send Day and Time" (template 167): the days and the quarter hour of one periodical mail time.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <QDialog>

class CSendMailScheduleDlg : public QDialog {
public:
    static constexpr int IDD = 167;
    // Day check boxes, Sunday to Saturday (mask bits 0-6).
    static constexpr int kDayIds[kWeekdayCount] = {1156, 1157, 1158, 1461, 1160, 1161, 1162};
    static constexpr int IDC_SELECT_ALL = 1286;
    static constexpr int IDC_SELECT_NONE = 1287;
    static constexpr int IDC_HOUR = 1459;
    static constexpr int IDC_MINUTE = 1460;

    // A copy of entry, or every day at 00:00 for nullptr.
    explicit CSendMailScheduleDlg(const ST_MAIL_SCHEDULE* entry, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    void accept() override;

    int GetWeekdays() const { return entry_.weekdays; }
    int GetHour() const { return entry_.hour; }
    int GetMinute() const { return entry_.minute; }

private:
    void OnInitDialog();
    void SetAllDays(bool checked);

    ST_MAIL_SCHEDULE entry_{0, 0, kAllWeekdays};
};
