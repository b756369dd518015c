/*
 * Builds and fills Qt tables used as read-only lists. A page creates the list, then sets its
 * columns, which measures the list's current size, then puts in cells. The row count is not set
 * here, so the caller must set it before adding cells.
 */
#include "Stellwarden/schedule/ReportList.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QDialog>
#include <QHeaderView>
#include <algorithm>

QTableWidget* CreateReportList(QDialog* page, int id, int x, int y, int cx, int cy) {
    auto* list = new QTableWidget(page);
    list->setGeometry(DialogUnitsToPixels(page, x, y, cx, cy));
    ui::SetControlId(list, id);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->setWordWrap(false);
    return list;
}

void SetReportColumns(QTableWidget* list, std::span<const ReportColumn> columns, int minRestWidth) {
    list->setColumnCount(static_cast<int>(columns.size()));
    int fixed = 0;
    for (const ReportColumn& column : columns) {
        fixed += std::max(column.width, 0);
    }
    // Columns of 50, -1 and 70 pixels in a 400 pixel list give fixed 120 and rest 280; in a 200
    // pixel list the remaining 80 is raised to the default minimum of 100.
    const int rest = std::max(minRestWidth, list->contentsRect().width() - fixed);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        auto* header = new QTableWidgetItem(columns[i].textId != 0 ? ui::LoadResQString(columns[i].textId) : QString());
        header->setTextAlignment(columns[i].alignment | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(column, header);
        list->setColumnWidth(column, columns[i].width < 0 ? rest : columns[i].width);
    }
}

void SetReportCell(QTableWidget* list, int row, int column, const std::string& text, Qt::Alignment alignment) {
    auto* cell = new QTableWidgetItem(ui::ToQString(text));
    cell->setTextAlignment(alignment | Qt::AlignVCenter);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The table takes ownership of the item and deletes one already in that place.
    list->setItem(row, column, cell);
}

int SelectedReportRow(const QTableWidget* list) {
    // Qt returns existing items only, so a selected row without cells also counts as no selection.
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->row();
}
