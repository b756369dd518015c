#pragma once
// One cell of the monitor-grid preview: a child of the frame whose control id is its 1-based index. It shows the
// name of the monitor placed there on a fill that tells the cell's state, and hands left-button clicks to the
// owner page by the owner's kind.

#include <QWidget>
#include <string>

class CEnlargeOwner;

class CEnlargeChildWnd : public QWidget {
public:
    // The cell of index on parent (the frame's viewport); clicks go to owner, which may be null.
    CEnlargeChildWnd(int index, CEnlargeOwner* owner, int ownerKind, QWidget* parent);

    int Index() const { return index_; }

    // Shows the monitor: assigned, its number and name.
    void SetMonitor(int monitorNumber, const char* name);
    // Empties the cell: not assigned, colour mode 0, no colour index, number 0, no text.
    void Clear();
    void SetSelected(bool selected);
    void SetColor(int colorMode, int colorIndex);
    // The cell leaves the grid: it calls its owner no more and gives up its id, so that no lookup finds it
    // before it is deleted.
    void Detach();

    bool IsAssigned() const { return assigned_; }
    bool IsSelected() const { return selected_; }
    int MonitorNumber() const { return monitorNumber_; }
    const std::string& Text() const { return text_; }
    int ColorMode() const { return colorMode_; }
    int ColorIndex() const { return colorIndex_; }
    // The name as the cell draws it: cut with an ellipsis when it does not fit.
    QString DisplayText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect TextRect() const;
    // The index of the grid's cell under the global point, -1 for none.
    int CellUnderPointer(const QPoint& globalPoint) const;

    int index_;
    CEnlargeOwner* owner_;
    int ownerKind_;
    bool assigned_ = false;
    std::string text_;
    bool selected_ = false;
    int monitorNumber_ = 0;
    int colorMode_ = 0;
    int colorIndex_ = -1;
};
