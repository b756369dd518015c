// The walks of Easy Layout as tables of cases: the numbering each walk gives the cells of a wall (rows from the top,
// separated by "/"), the order it puts a list of monitors in, and the preview ids.
#include "Stellwarden/layout/EasyLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>
#include <string>

namespace {

constexpr int P1 = kEasyPatternLines;
constexpr int P2 = kEasyPatternTurning;
constexpr int TL = kEasyTopLeft, TR = kEasyTopRight, BL = kEasyBottomLeft, BR = kEasyBottomRight;
constexpr int CW = kEasyClockwise, CCW = kEasyCounterClockwise;

// The walk's step number (from 1) of every cell, row by row from the top, rows separated by " / ".
std::string Numbering(int columns, int rows, int pattern, int corner, int direction) {
    const std::vector<int> walk = EasyLayoutWalk(columns, rows, pattern, corner, direction);
    std::vector<int> number(static_cast<size_t>(columns * rows), 0);
    for (size_t i = 0; i < walk.size(); ++i) {
        number.at(static_cast<size_t>(walk[i])) = static_cast<int>(i) + 1;
    }
    std::ostringstream text;
    for (int y = 0; y < rows; ++y) {
        text << (y > 0 ? " / " : "");
        for (int x = 0; x < columns; ++x) {
            text << (x > 0 ? " " : "") << number[static_cast<size_t>(y * columns + x)];
        }
    }
    return text.str();
}

struct WalkCase {
    int columns, rows, pattern, corner, direction;
    const char* numbering;
};

TEST(EasyLayoutWalk, NumbersTheCellsOfEveryWalk) {
    const WalkCase cases[] = {
        // The sixteen walks over a 3 x 3 wall.
        {3, 3, P1, TL, CW, "1 2 3 / 4 5 6 / 7 8 9"},
        {3, 3, P2, TL, CW, "1 2 3 / 6 5 4 / 7 8 9"},
        {3, 3, P1, TL, CCW, "1 4 7 / 2 5 8 / 3 6 9"},
        {3, 3, P2, TL, CCW, "1 6 7 / 2 5 8 / 3 4 9"},
        {3, 3, P1, TR, CW, "7 4 1 / 8 5 2 / 9 6 3"},
        {3, 3, P2, TR, CW, "7 6 1 / 8 5 2 / 9 4 3"},
        {3, 3, P1, TR, CCW, "3 2 1 / 6 5 4 / 9 8 7"},
        {3, 3, P2, TR, CCW, "3 2 1 / 4 5 6 / 9 8 7"},
        {3, 3, P1, BL, CW, "3 6 9 / 2 5 8 / 1 4 7"},
        {3, 3, P2, BL, CW, "3 4 9 / 2 5 8 / 1 6 7"},
        {3, 3, P1, BL, CCW, "7 8 9 / 4 5 6 / 1 2 3"},
        {3, 3, P2, BL, CCW, "7 8 9 / 6 5 4 / 1 2 3"},
        {3, 3, P1, BR, CW, "9 8 7 / 6 5 4 / 3 2 1"},
        {3, 3, P2, BR, CW, "9 8 7 / 4 5 6 / 3 2 1"},
        {3, 3, P1, BR, CCW, "9 6 3 / 8 5 2 / 7 4 1"},
        {3, 3, P2, BR, CCW, "9 4 3 / 8 5 2 / 7 6 1"},
        // Walls that are not square: the lines are as long as the wall is wide or high.
        {4, 2, P1, TL, CCW, "1 3 5 7 / 2 4 6 8"},
        {4, 2, P2, TL, CCW, "1 4 5 8 / 2 3 6 7"},
        {4, 2, P2, BR, CW, "5 6 7 8 / 4 3 2 1"},
        {2, 3, P2, TR, CW, "6 1 / 5 2 / 4 3"},
        {2, 2, P2, BL, CCW, "4 3 / 1 2"},
        // A single row or column is walked from the start corner's end, whatever the direction.
        {3, 1, P1, TL, CCW, "1 2 3"},
        {3, 1, P2, TR, CW, "3 2 1"},
        {3, 1, P2, BL, CW, "1 2 3"},
        {1, 3, P1, TL, CW, "1 / 2 / 3"},
        {1, 3, P2, BR, CW, "3 / 2 / 1"},
        {1, 3, P1, BL, CCW, "3 / 2 / 1"},
        // The hidden middle pattern button's value walks as "Pattern 1".
        {3, 3, 1, TL, CW, "1 2 3 / 4 5 6 / 7 8 9"},
    };
    for (const WalkCase& c : cases) {
        EXPECT_EQ(c.numbering, Numbering(c.columns, c.rows, c.pattern, c.corner, c.direction))
            << c.columns << " x " << c.rows << " pattern " << c.pattern << " corner " << c.corner << " direction "
            << c.direction;
    }
}

TEST(EasyLayoutWalk, VisitsEveryCellOnceOnTheLargestWalls) {
    for (const auto& [columns, rows] : {std::pair{10, 100}, std::pair{7, 5}, std::pair{1, 1}}) {
        for (int pattern : {P1, P2}) {
            for (int corner = TL; corner <= BR; ++corner) {
                for (int direction = CW; direction <= CCW; ++direction) {
                    std::vector<int> walk = EasyLayoutWalk(columns, rows, pattern, corner, direction);
                    std::sort(walk.begin(), walk.end());
                    std::vector<int> all(static_cast<size_t>(columns * rows));
                    std::iota(all.begin(), all.end(), 0);
                    EXPECT_EQ(all, walk) << columns << " x " << rows << " " << pattern << corner << direction;
                }
            }
        }
    }
}

TEST(EasyLayoutWalk, RefusesWallsAndChoicesOutOfRange) {
    EXPECT_TRUE(EasyLayoutWalk(0, 3, P1, TL, CW).empty());
    EXPECT_TRUE(EasyLayoutWalk(3, -1, P1, TL, CW).empty());
    EXPECT_TRUE(EasyLayoutWalk(3, 3, P1, 4, CW).empty());
    EXPECT_TRUE(EasyLayoutWalk(3, 3, P1, -1, CW).empty());
    EXPECT_TRUE(EasyLayoutWalk(3, 3, P1, TL, 2).empty());
}

TEST(EasyLayoutWalk, ArrangesTheListByTheWalk) {
    const std::vector<std::string> four = {"A", "B", "C", "D"};
    // "Pattern 2" from the bottom left counter-clockwise: (0,1), (1,1), (1,0), (0,0).
    EXPECT_EQ((std::vector<std::string>{"D", "C", "A", "B"}), ArrangeByWalk(four, EasyLayoutWalk(2, 2, P2, BL, CCW)));
    // Items past the walk stay out; a short list leaves the positions it does not reach out.
    EXPECT_EQ((std::vector<std::string>{"A", "C", "B", "D"}),
              ArrangeByWalk(std::vector<std::string>{"A", "B", "C", "D", "E"}, EasyLayoutWalk(2, 2, P1, TL, CCW)));
    EXPECT_EQ((std::vector<std::string>{"A", "B"}),
              ArrangeByWalk(std::vector<std::string>{"A", "B"}, EasyLayoutWalk(2, 2, P1, TL, CCW)));
}

TEST(EasyLayoutWalk, PreviewIdsAndNamePrefixes) {
    EXPECT_EQ(1799, EasyLayoutPreviewId(P1, TL, CW));
    EXPECT_EQ(1806, EasyLayoutPreviewId(P1, BR, CCW));
    EXPECT_EQ(1815, EasyLayoutPreviewId(P2, TL, CW));
    EXPECT_EQ(1822, EasyLayoutPreviewId(P2, BR, CCW));
    EXPECT_EQ("[005]", FirstCharacters("[005] Lobby", 5));
    EXPECT_EQ("Éc\xE2\x82\xAC", FirstCharacters("Éc\xE2\x82\xAC", 5)); // whole characters, however many bytes
    EXPECT_EQ("ÄÖÜäö", FirstCharacters("ÄÖÜäöü", 5));
    EXPECT_EQ("", FirstCharacters("", 5));
}

} // namespace
