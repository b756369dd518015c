/*
 * Draws the two logos from a built-in table of block letters, so they need no font or image file.
 * LargeLogo and SmallLogo each hand a set of measures to DrawLogo, which stacks "LCD", a rule and
 * "monitor" and centres the stack vertically. DrawWord centres each word horizontally and paints
 * its inked cells through FillBlock.
 */
#include "Plinthor/LogoPictures.h"

#include <array>
#include <string_view>

namespace plinthor {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Each row must have kGlyphWidth characters, as DrawWord indexes all the columns without checking
// the length.
struct Glyph {
    char letter;
    std::array<std::string_view, kGlyphHeight> rows;
};

// Block letters, '#' inked. Only the letters of the two words are needed.
constexpr std::array<Glyph, 9> kGlyphs{{
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
}};

const Glyph* FindGlyph(char letter) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == letter)
            return &glyph;
    }
    // DrawWord then paints nothing but still advances, so a letter without a glyph leaves a gap.
    // The match is case-sensitive.
    return nullptr;
}

void FillBlock(QImage& image, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            // Clips blocks at the picture's edge, as setPixel must not get a place outside the
            // image.
            if (image.valid(column, row))
                image.setPixel(column, row, kLogoInk);
        }
    }
}

// A letter takes its columns plus one blank, and the blank after the last is taken off: "monitor"
// at scale 2 is 7 * 6 * 2 - 2 = 82 pixels wide.
int WordWidth(std::string_view word, int scale) {
    return static_cast<int>(word.size()) * (kGlyphWidth + 1) * scale - scale;
}

// Draws word centred across the picture with its top at y, each glyph pixel a scale x scale block.
void DrawWord(QImage& image, std::string_view word, int scale, int y) {
    int x = (image.width() - WordWidth(word, scale)) / 2;
    for (char letter : word) {
        if (const Glyph* glyph = FindGlyph(letter)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    if (glyph->rows[row][column] == '#')
                        FillBlock(image, x + column * scale, y + row * scale, scale, scale);
                }
            }
        }
        x += (kGlyphWidth + 1) * scale;
    }
}

// The logos fill this by position, so the order of the fields matters.
struct LogoShape {
    int width;
    int height;
    int titleScale; // "LCD"
    int ruleHeight;
    int gap;        // between the words and the rule
    int ruleMargin; // left and right of the rule
    int textScale;  // "monitor"
};

QImage DrawLogo(const LogoShape& shape) {
    QImage image(shape.width, shape.height, QImage::Format_RGB32);
    image.fill(kLogoGround);
    const int titleHeight = kGlyphHeight * shape.titleScale;
    const int textHeight = kGlyphHeight * shape.textScale;
    const int total = titleHeight + 2 * shape.gap + shape.ruleHeight + textHeight;
    // For the large logo total is 28 + 10 + 3 + 14 = 55, so y starts at (67 - 55) / 2 = 6; the
    // rule follows at 39 and "monitor" at 47.
    int y = (shape.height - total) / 2;
    DrawWord(image, "LCD", shape.titleScale, y);
    y += titleHeight + shape.gap;
    FillBlock(image, shape.ruleMargin, y, shape.width - 2 * shape.ruleMargin, shape.ruleHeight);
    y += shape.ruleHeight + shape.gap;
    DrawWord(image, "monitor", shape.textScale, y);
    return image;
}

} // namespace

QImage LargeLogo() {
    return DrawLogo({134, 67, 4, 3, 5, 8, 2});
}

QImage SmallLogo() {
    return DrawLogo({66, 36, 2, 2, 3, 4, 1});
}

} // namespace plinthor
