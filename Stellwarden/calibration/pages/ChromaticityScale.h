// ChromaticityScale: the numbers of one axis of a chromaticity diagram, drawn in the strip the template puts beside
// the diagram (below it for x, left of it for y): 0.0 to 0.8 at the diagram's tick marks, or every second one when
// the strip is too short for all of them.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class CColorGeometry;
class QDialog;

class ChromaticityScale : public QWidget {
public:
    enum class Axis { X, Y };

    // One number and the place, in the strip's pixels, where it is drawn.
    struct Label {
        QString text;
        QRect place;
    };

    // diagram stands beside the strip in the same parent and outlives it.
    ChromaticityScale(Axis axis, const CColorGeometry* diagram, QWidget* parent = nullptr);

    // The numbers and their places for the strip's and the diagram's present geometry.
    std::vector<Label> Labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The font of the numbers: the page's, made smaller where the strip is too thin for it.
    QFont LabelFont() const;
    // Where the tick of t lies along the strip, in the strip's pixels.
    int TickPosition(double t) const;

    Axis axis_;
    const CColorGeometry* diagram_;
};

// Puts a chromaticity diagram in place of the page's control diagramId and the numbers of its axes in place of the
// strips yScaleId (left of it) and xScaleId (below it); returns the diagram.
CColorGeometry* PlaceChromaticityDiagram(QDialog* page, int diagramId, int yScaleId, int xScaleId);
