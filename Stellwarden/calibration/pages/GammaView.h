// GammaView: the interactive curve of the manual gamma editor. A 512 x 512 pixel window that draws one user-gamma
// curve, lets the operator select a stretch of it with the mouse or Shift and the arrow keys, drag a point of the
// stretch up or down (the stretch refits around it), follow the curve with a caret and two readouts, and zoom in
// twice around the caret. It tells its owner when a drag has finished.
#pragma once

#include "Stellwarden/calibration/engine/GammaCurveFit.h"

#include <QImage>
#include <QWidget>

// What the view needs of the editor that owns it.
class GammaViewOwner {
public:
    virtual ~GammaViewOwner() = default;
    // The view reacts to the mouse and edits by key only in "Part" mode.
    virtual bool IsPartMode() const = 0;
    // A drag has finished: the view's table holds the edited curve (the editor's command 7233).
    virtual void CurveDragFinished() = 0;
    // A drag was abandoned with Esc: the view's table is back as it was before the drag.
    virtual void CurveDragAbandoned() = 0;
    // The axis pictures beside the view, hidden while it is zoomed in.
    virtual void ShowAxisPictures(bool shown) = 0;
};

class GammaView : public QWidget {
public:
    static constexpr int kSize = kGammaCurveSize;

    enum SelectionState { kNoSelection = 0, kSelecting = 1, kSelected = 2 };
    enum DragState { kNoDrag = 0, kDragArmed = 1, kDragging = 2 };

    // The readouts are the owner window's labels with those ids.
    GammaView(QWidget* parent, GammaViewOwner* owner, int inputReadoutId, int outputReadoutId);

    // Shows table (channel 0 red, 1 green, 2 blue, 3 white); backup is the previous curve, drawn grey with
    // showPrevious and refilled from the table when a drag begins. Both stay the caller's and must outlive the
    // view or the next call. With reset the selection and any drag are dropped.
    void SetCurve(bool reset, int channel, GammaCurve* table, GammaCurve* backup, bool showPrevious);
    void PaintView();
    // Moves the dragged point to v and refits the dragged stretch (the selection when the drag began).
    void RefitCurve(int v);

    int SelectionStart() const { return selectionStart_; }
    int SelectionEnd() const { return selectionEnd_; }
    int Selection() const { return selectionState_; }
    int Drag() const { return dragState_; }
    int Caret() const { return caret_; }
    int Zoom() const { return zoom_; }
    QPoint Origin() const { return QPoint(originX_, originY_); }
    // The picture at full size, as composed before the zoom is applied.
    const QImage& Picture() const { return picture_; }
    // The pixel of the view where the curve point of index is shown.
    QPoint PointPixel(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool PartMode() const;
    int ValueAt(int index) const;
    int RowOf(int index) const;
    // Model index and row of a pixel of the view, clamped to 0..511.
    int IndexAt(int pixelX) const;
    int RowAt(int pixelY) const;
    int ClampIntoSelection(int index) const;
    bool IsPointHovered(const QPoint& pixel) const;
    void ArmDrag();
    void FinishDrag();
    void FinishSelection();
    void AbandonEdit();
    void ToggleZoom();
    void MoveCaret(int index);
    void Render();
    void DrawSelection(QPainter& painter);
    void DrawGrid(QPainter& painter);
    void DrawCurve(QPainter& painter, const GammaCurve& curve, int first, int last, const QColor& colour);
    void DrawControlPoint(QPainter& painter);
    void ShowReadouts(int index);

    GammaViewOwner* owner_;
    int inputReadoutId_;
    int outputReadoutId_;
    GammaCurve* table_ = nullptr;
    GammaCurve* backup_ = nullptr;
    int channel_ = 0;
    bool showPrevious_ = false;

    int selectionState_ = kNoSelection;
    int selectionStart_ = -1;
    int selectionEnd_ = -1;
    int anchor_ = -1;
    int movingEnd_ = -1;

    int dragState_ = kNoDrag;
    int dragIndex_ = -1;
    int dragValue_ = 0;
    int stretchStart_ = -1;
    int stretchEnd_ = -1;

    int caret_ = -1;
    bool caretShown_ = false;
    bool hovered_ = false;

    int zoom_ = 1;
    int originX_ = 0;
    int originY_ = 0;

    bool shift_ = false;
    bool ctrl_ = false;

    QImage picture_;
};
