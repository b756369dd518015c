/*
 * Paints a tree item as selected while its drop highlight role is set, by changing a copy of the
 * style option only.
 */
#include "Stellwarden/registry/PanelTreeDelegate.h"

void PanelTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.data(kDropHighlightRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem highlighted(option);
    highlighted.state |= QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, highlighted, index);
}
