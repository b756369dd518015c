#pragma once
// "Selected Days Schedule" (template 157): one selected-days entry of a schedule, a single day or a term.

#include "Stellwarden/schedule/CScheduleEntryDlg.h"
#include "Stellwarden/schedule/store/ScheduleRecords.h"

class QDate;
class QDateEdit;

class CEspecialScheduleDlg : public CScheduleEntryDlg {
public:
    static constexpr int IDD = 157;
    static constexpr int IDC_DAY = 1175;
    static constexpr int IDC_DAY_DATE = 1176;
    static constexpr int IDC_TERM = 1177;
    static constexpr int IDC_FROM_LABEL = 1195;
    static constexpr int IDC_FROM_DATE = 1178;
    static constexpr int IDC_TO_LABEL = 1196;
    static constexpr int IDC_TO_DATE = 1179;

    // The record starts as on and off at 00:00, no input change, all dates 0.
    CEspecialScheduleDlg(int entryFamily, int monitorFamily, QWidget* parent = nullptr);

    void SetRecord(const ST_SCHEDULE_ESPECIAL& record) { record_ = record; }
    const ST_SCHEDULE_ESPECIAL& GetRecord() const { return record_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void ApplyOwnEnabling() override;

private:
    QDateEdit* MakeDatePicker(int id, int x, int y);
    // Puts the date into the picker when it is a plausible calendar date.
    static void ShowDate(QDateEdit* picker, int year, int month, int day);
    void OnFromChanged(const QDate& from);
    void OnToChanged(const QDate& to);

    ST_SCHEDULE_ESPECIAL record_{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QDateEdit* dayDate_;
    QDateEdit* fromDate_;
    QDateEdit* toDate_;
};
