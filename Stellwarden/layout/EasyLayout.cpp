#include "Stellwarden/layout/EasyLayout.h"

namespace {

constexpr int kPreviewBaseId = 1799;

} // namespace

std::vector<int> EasyLayoutWalk(int columns, int rows, int pattern, int corner, int direction) {
    std::vector<int> walk;
    if (columns < 1 || rows < 1 || corner < kEasyTopLeft || corner > kEasyBottomRight || direction < kEasyClockwise ||
        direction > kEasyCounterClockwise) {
        return walk;
    }
    const bool right = corner == kEasyTopRight || corner == kEasyBottomRight;
    const bool bottom = corner == kEasyBottomLeft || corner == kEasyBottomRight;
    // From the top-left and bottom-right corners a clockwise walk runs along the rows, from the other two along
    // the columns; counter-clockwise the other way round.
    const bool alongRows = (corner == kEasyTopLeft || corner == kEasyBottomRight) == (direction == kEasyClockwise);
    int x = right ? columns - 1 : 0;
    int y = bottom ? rows - 1 : 0;
    int stepX = alongRows ? (right ? -1 : 1) : 0;
    int stepY = alongRows ? 0 : (bottom ? -1 : 1);
    const int lineX = alongRows ? 0 : (right ? -1 : 1);
    const int lineY = alongRows ? (bottom ? -1 : 1) : 0;
    const auto inside = [&](int cx, int cy) { return cx >= 0 && cx < columns && cy >= 0 && cy < rows; };
    const int count = columns * rows;
    walk.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        walk.push_back(y * columns + x);
        if (inside(x + stepX, y + stepY)) {
            x += stepX;
            y += stepY;
            continue;
        }
        // The end of a line: one step to the next line, then back to the start side or turning round.
        x += lineX;
        y += lineY;
        if (pattern == kEasyPatternTurning) {
            stepX = -stepX;
            stepY = -stepY;
        } else if (alongRows) {
            x = right ? columns - 1 : 0;
        } else {
            y = bottom ? rows - 1 : 0;
        }
    }
    return walk;
}

int EasyLayoutPreviewId(int pattern, int corner, int direction) {
    return kPreviewBaseId + 8 * pattern + 2 * corner + direction;
}

std::string FirstCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        // Continuation bytes of a UTF-8 character belong to the character before them.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return std::string(text.substr(0, end));
}
