/*
 * Draws and edits one tone curve through a small state machine driven by mouse and keys. Input
 * handlers turn pixels into curve indices, move the caret, and step the selection state and the
 * drag state, which are never both in progress. A drag is first armed and becomes real with the
 * first RefitCurve, which saves the curve to the backup before changing the caller's table in
 * place. Each change is composed by Render into a full-size picture, and paintEvent only copies or
 * magnifies a part of it. The owner is told at the end of a drag that reached RefitCurve.
 */
#include "Stellwarden/calibration/pages/GammaView.h"

#include "ui/control_id.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLast = kGammaCurveSize - 1;
// At zoom 2 the view shows 256 of the 512 columns and rows, so a larger origin would reach past
// the picture.
constexpr int kZoomedOriginMax = 256;

const QColor kBackground(128, 128, 128);
const QColor kSelectionColour(224, 224, 224);
const QColor kCaret(32, 32, 32);
const QColor kPrevious(192, 192, 192);
const QColor kChannelColours[kGammaChannels] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                                QColor(255, 255, 255)};

// Over a point that can be dragged, and while dragging.
const Qt::CursorShape kHoverCursor = Qt::SizeVerCursor;
const Qt::CursorShape kDragCursor = Qt::ClosedHandCursor;

} // namespace

GammaView::GammaView(QWidget* parent, GammaViewOwner* owner, int inputReadoutId, int outputReadoutId)
    : QWidget(parent), owner_(owner), inputReadoutId_(inputReadoutId), outputReadoutId_(outputReadoutId),
      picture_(kSize, kSize, QImage::Format_RGB32) {
    setFixedSize(kSize, kSize);
    // Without tracking, Qt sends moves only while a button is held, and the caret could not follow
    // the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    picture_.fill(kBackground);
}

bool GammaView::PartMode() const {
    return owner_ != nullptr && owner_->IsPartMode();
}

// Gives 0 without a table or for an index outside the curve, so drawing and readouts need no check
// of their own.
int GammaView::ValueAt(int index) const {
    return table_ != nullptr && index >= 0 && index <= kLast ? (*table_)[static_cast<std::size_t>(index)] : 0;
}

// Two neighbouring values share a row, and high values lie at the top: 600 and 601 both give row
// 211, 0 gives row 511.
int GammaView::RowOf(int index) const {
    return kLast - ValueAt(index) / 2;
}

// The clamp matters while a button is held, because Qt then keeps sending moves from outside the
// view, with negative or too large coordinates.
int GammaView::IndexAt(int pixelX) const {
    return std::clamp((pixelX + zoom_ / 2 + 1) / zoom_ + originX_, 0, kLast);
}

int GammaView::RowAt(int pixelY) const {
    return std::clamp((pixelY + zoom_ / 2 + 1) / zoom_ + originY_, 0, kLast);
}

QPoint GammaView::PointPixel(int index) const {
    return QPoint((index - originX_) * zoom_, (RowOf(index) - originY_) * zoom_);
}

// Holds the caret inside a finished selection; while one is still being made, only the ends of the
// curve limit it.
int GammaView::ClampIntoSelection(int index) const {
    index = std::clamp(index, 0, kLast);
    if (selectionState_ == kSelected)
        index = std::clamp(index, selectionStart_, selectionEnd_);
    return index;
}

void GammaView::SetCurve(bool reset, int channel, GammaCurve* table, GammaCurve* backup, bool showPrevious) {
    table_ = table;
    backup_ = backup;
    channel_ = std::clamp(channel, 0, kGammaChannels - 1);
    showPrevious_ = showPrevious;
    if (reset) {
        selectionState_ = kNoSelection;
        selectionStart_ = selectionEnd_ = anchor_ = movingEnd_ = -1;
        dragState_ = kNoDrag;
        stretchStart_ = stretchEnd_ = -1;
        hovered_ = false;
    }
    // The caret's index and the zoom survive a reset, but outside Part mode a reset hides the
    // caret, and the readouts then show the last point.
    caretShown_ = caret_ >= 0 && (PartMode() || !reset);
    Render();
    ShowReadouts(caretShown_ ? caret_ : kLast);
}

void GammaView::PaintView() {
    update();
}

void GammaView::RefitCurve(int v) {
    if (table_ == nullptr || dragIndex_ < 0)
        return;
    // The first change of a drag fixes its stretch and saves the curve. Doing this here and not in
    // ArmDrag means that a click without a move leaves the backup as it was.
    if (dragState_ == kDragArmed) {
        const bool selected = selectionState_ == kSelected;
        stretchStart_ = selected ? selectionStart_ : -1;
        stretchEnd_ = selected ? selectionEnd_ : -1;
        if (backup_ != nullptr)
            *backup_ = *table_;
        dragState_ = kDragging;
    }
    // The curve is a tone curve: a drag never makes it fall.
    const CurveValueRange range = NonFallingRange(*table_, stretchStart_, stretchEnd_, dragIndex_);
    v = std::clamp(v, range.low, range.high);
    // Keeps the clamped value, so that the next arrow key starts from where the point really is
    // and not from a value the range refused.
    dragValue_ = v;
    // The ends are equal when there is no selection (both -1) or when it is one point wide; only
    // the dragged point changes then, and no segment is fitted.
    if (stretchStart_ == stretchEnd_)
        (*table_)[static_cast<std::size_t>(dragIndex_)] = ClampCurveValue(v);
    else
        fit_segment(*table_, stretchStart_, stretchEnd_, dragIndex_, v);
    Render();
    ShowReadouts(caret_);
}

// ---- Drawing ----

void GammaView::Render() {
    // Later layers cover earlier ones, so the selection must come before the grid and the previous
    // curve before the current one. Coordinates here are those of the unzoomed picture.
    picture_.fill(kBackground);
    QPainter painter(&picture_);
    DrawSelection(painter);
    DrawGrid(painter);
    if (backup_ != nullptr && (dragState_ == kDragging || showPrevious_)) {
        // While dragging only the stretch can differ; otherwise the whole previous curve is shown.
        const bool stretch = dragState_ == kDragging && stretchStart_ >= 0;
        DrawCurve(painter, *backup_, stretch ? stretchStart_ : 0, stretch ? stretchEnd_ : kLast, kPrevious);
    }
    if (table_ != nullptr)
        DrawCurve(painter, *table_, 0, kLast, kChannelColours[channel_]);
    DrawControlPoint(painter);
    painter.end();
    update();
}

void GammaView::DrawSelection(QPainter& painter) {
    if (selectionState_ == kNoSelection || selectionStart_ < 0)
        return;
    const int first = std::min(selectionStart_, selectionEnd_);
    const int last = std::max(selectionStart_, selectionEnd_);
    painter.fillRect(QRect(first, 0, last - first + 1, kSize), kSelectionColour);
}

void GammaView::DrawGrid(QPainter& painter) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    for (int at : {128, 256, 384}) {
        painter.drawLine(at, 0, at, kLast);
        painter.drawLine(0, at, kLast, at);
    }
}

void GammaView::DrawCurve(QPainter& painter, const GammaCurve& curve, int first, int last, const QColor& colour) {
    if (first >= last)
        return;
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPolygon line;
    for (int i = first; i <= last; ++i)
        line << QPoint(i, kLast - curve[static_cast<std::size_t>(i)] / 2);
    painter.drawPolyline(line);
}

void GammaView::DrawControlPoint(QPainter& painter) {
    if (!caretShown_ || caret_ < 0 || table_ == nullptr)
        return;
    // The vertical line stays while a drag is only armed and goes once the curve changes, leaving
    // just the dot.
    if (dragState_ != kDragging) {
        painter.setPen(QPen(kCaret, 1));
        painter.drawLine(caret_, 0, caret_, kLast);
    }
    const int row = RowOf(caret_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCaret);
    painter.drawEllipse(QRect(caret_ - 4, row - 4, 10, 10));
    painter.setBrush(Qt::NoBrush);
}

void GammaView::ShowReadouts(int index) {
    // A negative index stands for no caret and shows the last point.
    if (index < 0)
        index = kLast;
    QWidget* window = parentWidget();
    if (window == nullptr)
        return;
    char text[64];
    if (auto* input = ui::FindControl<QLabel>(window, inputReadoutId_)) {
        std::snprintf(text, sizeof text, "%3d %%( %4d [ 0 - %3d ] )", index * 100 / kLast, index, kLast);
        input->setText(QString::fromLatin1(text));
    }
    if (auto* output = ui::FindControl<QLabel>(window, outputReadoutId_)) {
        const int value = ValueAt(index);
        // Halving the doubled percentage rounds to the nearest: with a maximum of 1023, value 517
        // gives 101, then 102 / 2 = 51. The input percentage above is cut off instead, so index
        // 510 shows 99.
        std::snprintf(text, sizeof text, "%3d %%( %4d [ 0 - 1023 ] )", (200 * value / kGammaCurveMax + 1) / 2, value);
        output->setText(QString::fromLatin1(text));
    }
}

void GammaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At zoom 2 a square of 256 pixels from the origin is stretched over the whole view; the curve
    // is not drawn again at a finer scale.
    const int shown = kSize / zoom_;
    painter.drawImage(QRect(0, 0, kSize, kSize), picture_, QRect(originX_, originY_, shown, shown));
}

// ---- Caret, selection and drag ----

void GammaView::MoveCaret(int index) {
    caret_ = ClampIntoSelection(index);
    caretShown_ = true;
    Render();
    ShowReadouts(caret_);
}

// Only a caret inside a finished selection can be grabbed by mouse. The reach grows with the zoom,
// so it stays two curve columns and rows at either scale.
bool GammaView::IsPointHovered(const QPoint& pixel) const {
    if (selectionState_ != kSelected || caret_ < selectionStart_ || caret_ > selectionEnd_)
        return false;
    const QPoint point = PointPixel(caret_);
    const int reach = 2 * zoom_;
    return std::abs(pixel.x() - point.x()) <= reach && std::abs(pixel.y() - point.y()) <= reach;
}

void GammaView::ArmDrag() {
    dragState_ = kDragArmed;
    // The dragged point is kept apart from caret_, which a mouse move without a button can still
    // shift during a drag by keys.
    dragIndex_ = caret_;
    dragValue_ = ValueAt(caret_);
}

void GammaView::FinishDrag() {
    // The state is read before it is cleared, and cleared before Render so that the caret line
    // returns. A drag that was only armed changed nothing, so the owner is not called.
    const bool edited = dragState_ == kDragging;
    dragState_ = kNoDrag;
    Render();
    if (edited && owner_ != nullptr)
        owner_->CurveDragFinished();
}

void GammaView::FinishSelection() {
    selectionStart_ = std::min(anchor_, movingEnd_);
    selectionEnd_ = std::max(anchor_, movingEnd_);
    // Must come before the clamp below, which respects the selection only in this state; it pulls
    // the caret to the nearer end when it lies outside.
    selectionState_ = kSelected;
    caret_ = ClampIntoSelection(caret_);
    Render();
}

void GammaView::AbandonEdit() {
    // The curve goes back to what it was before the drag, so that nothing of it stays on screen or reaches the
    // owner with a later drag.
    const bool restored = dragState_ == kDragging && table_ != nullptr && backup_ != nullptr;
    // restored is worked out before SetCurve clears dragState_. Without a running drag, Esc only
    // drops the selection or the armed drag, and the owner hears nothing.
    if (restored)
        *table_ = *backup_;
    SetCurve(true, channel_, table_, backup_, showPrevious_);
    unsetCursor();
    if (restored && owner_ != nullptr)
        owner_->CurveDragAbandoned();
}

void GammaView::ToggleZoom() {
    if (zoom_ == 1) {
        zoom_ = 2;
        const int column = caret_ >= 0 ? caret_ : kLast;
        // Puts the caret's column in the middle of the 256 shown, as far as the edges allow: caret
        // 300 gives origin 172, caret 50 gives 0 and caret 450 gives 256.
        originX_ = std::clamp(column - 128, 0, kZoomedOriginMax);
        originY_ = std::clamp(RowOf(column) - 127, 0, kZoomedOriginMax);
        if (owner_ != nullptr)
            owner_->ShowAxisPictures(false);
    } else {
        zoom_ = 1;
        originX_ = originY_ = 0;
        if (owner_ != nullptr)
            owner_->ShowAxisPictures(true);
    }
    Render();
    unsetCursor();
    // The caret's point has moved on the screen with the change of scale, so the pointer is moved
    // after it.
    if (caret_ >= 0)
        QCursor::setPos(mapToGlobal(PointPixel(caret_)));
}

// ---- Mouse ----

void GammaView::mouseMoveEvent(QMouseEvent* event) {
    if (!PartMode())
        return;
    // Takes the focus on mere movement, so that the arrow keys and Shift work without a click
    // first.
    setFocus(Qt::MouseFocusReason);
    const QPoint pixel = event->position().toPoint();
    const int index = IndexAt(pixel.x());
    if (event->buttons() & Qt::LeftButton) {
        if (dragState_ != kNoDrag) {
            // Turns the row back into a value, the reverse of RowOf: row 211 gives 600. The mouse
            // therefore moves in steps of two, and odd values need the arrow keys.
            RefitCurve((kLast - RowAt(pixel.y())) * 2);
            return;
        }
        if (selectionState_ == kSelecting) {
            movingEnd_ = index;
            selectionStart_ = std::min(anchor_, movingEnd_);
            selectionEnd_ = std::max(anchor_, movingEnd_);
            caret_ = index;
            caretShown_ = true;
            Render();
            ShowReadouts(caret_);
            return;
        }
    }
    // Also reached with the left button held when neither state is active, as after Esc during a
    // drag. The caret has to move first, because the hover test measures from it.
    MoveCaret(index);
    hovered_ = IsPointHovered(pixel);
    if (hovered_)
        setCursor(kHoverCursor);
    else
        unsetCursor();
}

void GammaView::mousePressEvent(QMouseEvent* event) {
    if (!PartMode())
        return;
    const QPoint pixel = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (dragState_ == kNoDrag && IsPointHovered(pixel)) {
            ArmDrag();
            setCursor(kDragCursor);
            return;
        }
        if (dragState_ != kNoDrag)
            return;
        // A press away from the grabbable point drops the old selection and starts a new one from
        // a single column.
        anchor_ = movingEnd_ = IndexAt(pixel.x());
        selectionStart_ = selectionEnd_ = anchor_;
        selectionState_ = kSelecting;
        caret_ = anchor_;
        caretShown_ = true;
        Render();
        ShowReadouts(caret_);
    } else if (event->button() == Qt::RightButton) {
        // Zooming in the middle of a selection or drag would change which index a pixel means, so
        // it has to wait.
        if (selectionState_ != kSelecting && dragState_ == kNoDrag)
            ToggleZoom();
    }
}

void GammaView::mouseReleaseEvent(QMouseEvent* event) {
    // Part mode is not checked here, so a drag or selection already begun still ends if the mode
    // has changed meanwhile.
    if (event->button() != Qt::LeftButton)
        return;
    if (dragState_ != kNoDrag) {
        FinishDrag();
        setCursor(kHoverCursor);
    } else if (selectionState_ == kSelecting) {
        FinishSelection();
    }
}

void GammaView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!PartMode() || event->button() != Qt::LeftButton || dragState_ != kNoDrag)
        return;
    // Selects the whole curve at once. The release that follows a double click finds neither a
    // selection in progress nor a drag and does nothing.
    anchor_ = 0;
    movingEnd_ = kLast;
    FinishSelection();
}

// ---- Keys ----

void GammaView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    switch (key) {
    case Qt::Key_Shift:
        shift_ = true;
        return;
    case Qt::Key_Control:
        ctrl_ = true;
        return;
    case Qt::Key_Escape:
        AbandonEdit();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // never reaches the editor
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!PartMode() || dragState_ != kNoDrag)
            return;
        const int step = key == Qt::Key_Left ? -1 : 1;
        const int from = caret_ >= 0 ? caret_ : kLast;
        if (!shift_) {
            MoveCaret(from + step);
        } else if (selectionState_ != kSelecting) {
            // The first Shift and arrow only sets the anchor; later ones extend. From caret 100,
            // the second Shift+Right selects 100 to 101. The state is set before MoveCaret so that
            // an old selection no longer holds the caret.
            anchor_ = movingEnd_ = from;
            selectionStart_ = selectionEnd_ = from;
            selectionState_ = kSelecting;
            MoveCaret(from);
        } else {
            movingEnd_ = std::clamp(movingEnd_ + step, 0, kLast);
            selectionStart_ = std::min(anchor_, movingEnd_);
            selectionEnd_ = std::max(anchor_, movingEnd_);
            MoveCaret(movingEnd_);
        }
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!PartMode() || !shift_ || selectionState_ == kSelecting || caret_ < 0)
            return;
        // The first press only arms the drag, and each further one asks for a change of 1: from
        // 600, the second Shift+Up asks for 601. This works without a selection too, and then
        // moves a single point.
        if (dragState_ == kNoDrag)
            ArmDrag();
        else
            RefitCurve(std::clamp(dragValue_ + (key == Qt::Key_Up ? 1 : -1), 0, kGammaCurveMax));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GammaView::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Shift:
        shift_ = false;
        // Letting go of Shift ends a selection or drag made by keys, as releasing the button does
        // for the mouse.
        if (selectionState_ == kSelecting)
            FinishSelection();
        if (dragState_ != kNoDrag)
            FinishDrag();
        return;
    case Qt::Key_Control:
        ctrl_ = false;
        return;
    default:
        QWidget::keyReleaseEvent(event);
    }
}
