// Item painting of the monitor tree: the standard item with the drop-target highlight, and the item's layout
// for hit tests (check box, icon, label).
#pragma once

#include <QStyledItemDelegate>

class PanelTreeDelegate : public QStyledItemDelegate {
public:
    // Item data role that marks the drop target while dragging.
    static constexpr int kDropHighlightRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The style option of index as painting fills it.
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Check boxes change only through the tree's SetCheck, which carries the change to children and parents;
    // the view's own toggling by mouse or key is refused.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }
};
