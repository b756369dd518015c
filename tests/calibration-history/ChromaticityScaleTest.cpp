// The numbers of the chromaticity diagram's axes in the strips beside it: each number at its tick, none on
// another, all inside the strip and drawn; every tick numbered where the strip has room, every second otherwise,
// and the numbers made smaller where the strip is thinner than they are wide.
#include "Stellwarden/calibration/pages/ChromaticityScale.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Axis = ChromaticityScale::Axis;

struct ScaleCase {
    const char* name;
    Axis axis;
    int side;      // the diagram's side in pixels
    int thickness; // the strip's
    std::vector<std::string> texts;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string> kEveryTick = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"};
const std::vector<std::string> kEverySecondTick = {"0.0", "0.2", "0.4", "0.6", "0.8"};

class ChromaticityScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ChromaticityScaleTest, NumbersEachTickInsideTheStrip) {
    const ScaleCase& c = GetParam();
    // The diagram with the y strip to its left and the x strip below it, as the pages place them.
    QWidget page;
    page.resize(c.side + 2 * c.thickness + 10, c.side + 2 * c.thickness + 10);
    auto* diagram = new CColorGeometry(&page);
    diagram->setGeometry(c.thickness + 2, 4, c.side, c.side);
    auto* scale = new ChromaticityScale(c.axis, diagram, &page);
    if (c.axis == Axis::X)
        scale->setGeometry(diagram->x(), diagram->y() + c.side + 1, c.side, c.thickness);
    else
        scale->setGeometry(0, diagram->y(), c.thickness, c.side);

    const std::vector<ChromaticityScale::Label> labels = scale->Labels();
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(label.text.toStdString());
    EXPECT_EQ(texts, c.texts);

    const QImage drawn = scale->grab().toImage();
    const QRgb background = drawn.pixel(0, 0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ChromaticityScale::Label& label = labels[i];
        const double t = label.text.toDouble();
        EXPECT_TRUE(scale->rect().contains(label.place)) << label.text.toStdString();
        if (i > 0) {
            EXPECT_FALSE(label.place.intersects(labels[i - 1].place)) << label.text.toStdString();
        }
        // The number stands at its tick (only the first and last may be held back at the strip's ends).
        const QPoint tick = diagram->mapTo(&page, CColorGeometry::ToPixelOnSide(c.side, t, t)) - scale->pos();
        const int along = c.axis == Axis::X ? tick.x() : tick.y();
        const int centre = c.axis == Axis::X ? label.place.center().x() : label.place.center().y();
        if (i > 0 && i + 1 < labels.size()) {
            EXPECT_NEAR(centre, along, 1) << label.text.toStdString();
        }
        // Something is drawn where the number is.
        bool inked = false;
        for (int y = label.place.top(); y <= label.place.bottom() && !inked; ++y)
            for (int x = label.place.left(); x <= label.place.right() && !inked; ++x)
                inked = drawn.pixel(x, y) != background;
        EXPECT_TRUE(inked) << label.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, ChromaticityScaleTest,
                         ::testing::Values(ScaleCase{"LargeDiagramX", Axis::X, 315, 14, kEveryTick},
                                           ScaleCase{"SmallDiagramX", Axis::X, 147, 14, kEverySecondTick},
                                           ScaleCase{"LargeDiagramY", Axis::Y, 315, 16, kEveryTick},
                                           ScaleCase{"SmallDiagramYInAThinStrip", Axis::Y, 147, 8, kEveryTick}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
