#pragma once
// "Every Week Schedule" (template 156): one weekly entry of a schedule.

#include "Stellwarden/schedule/CScheduleEntryDlg.h"
#include "Stellwarden/schedule/store/ScheduleRecords.h"

class CEveryScheduleDlg : public CScheduleEntryDlg {
public:
    static constexpr int IDD = 156;
    // Day check boxes, Sunday to Saturday (mask bits 0-6).
    static constexpr int kDayIds[kWeekdayCount] = {1156, 1157, 1158, 1461, 1160, 1161, 1162};
    static constexpr int IDC_SELECT_ALL = 1286;
    static constexpr int IDC_SELECT_NONE = 1287;

    // The record starts as on and off at 00:00, no input change, every day.
    CEveryScheduleDlg(int entryFamily, int monitorFamily, QWidget* parent = nullptr);

    void SetRecord(const ST_SCHEDULE_EVERY& record) { record_ = record; }
    const ST_SCHEDULE_EVERY& GetRecord() const { return record_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void SetAllDays(bool checked);

    ST_SCHEDULE_EVERY record_{1, 0, 0, 1, 0, 0, 0, kAllWeekdays};
};
