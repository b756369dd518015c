#pragma once
// The list views of the schedule and configuration pages: tables with full-row single selection, grid lines, no
// editing and no row header, whose column titles come from the string table.

#include <QTableWidget>
#include <span>
#include <string>

class QDialog;

struct ReportColumn {
    int textId; // 0: no title
    int width;  // pixels; -1 for the column that takes the rest of the list's width
    Qt::Alignment alignment;
};

// A list view at a place in dialog units of page, with the control id.
QTableWidget* CreateReportList(QDialog* page, int id, int x, int y, int cx, int cy);
// Makes the columns; the rest column gets the list's client width less the other columns, never below
// minRestWidth so that its texts stay readable.
void SetReportColumns(QTableWidget* list, std::span<const ReportColumn> columns, int minRestWidth = 100);
// Puts a read-only cell.
void SetReportCell(QTableWidget* list, int row, int column, const std::string& text, Qt::Alignment alignment);
// The selected row, -1 none.
int SelectedReportRow(const QTableWidget* list);
