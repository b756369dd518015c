// The walks of Easy Layout: the order in which a wall's cells are filled, from a start corner, in a direction,
// line by line ("Pattern 1") or turning back at the end of each line ("Pattern 2"). Plain functions of the grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Radio values of the Easy Layout dialog. The pattern group's hidden middle button (value 1) is never chosen.
inline constexpr int kEasyPatternLines = 0;   // "Pattern 1"
inline constexpr int kEasyPatternTurning = 2; // "Pattern 2"
enum EasyLayoutCorner : int { kEasyTopLeft = 0, kEasyTopRight = 1, kEasyBottomLeft = 2, kEasyBottomRight = 3 };
enum EasyLayoutDirection : int { kEasyClockwise = 0, kEasyCounterClockwise = 1 };

// The cells of a columns x rows wall in walk order, each as y x columns + x (x the column from the left, y the row
// from the top). Every cell comes once. Empty for an empty wall and for a corner or direction out of range; any
// pattern other than "Pattern 2" walks as "Pattern 1".
std::vector<int> EasyLayoutWalk(int columns, int rows, int pattern, int corner, int direction);

// The resource id of the walk's preview picture: 1799 + 8 x pattern + 2 x corner + direction.
int EasyLayoutPreviewId(int pattern, int corner, int direction);

// The first count items of list placed by the walk: the i-th item goes to position walk[i]. Items past the walk's
// length stay out; positions no item reaches (a list shorter than the walk) are left out as well.
template <typename T> std::vector<T> ArrangeByWalk(const std::vector<T>& list, const std::vector<int>& walk) {
    std::vector<T> placed(walk.size());
    std::vector<bool> filled(walk.size(), false);
    for (size_t i = 0; i < walk.size() && i < list.size(); ++i) {
        const size_t at = static_cast<size_t>(walk[i]);
        placed[at] = list[i];
        filled[at] = true;
    }
    std::vector<T> out;
    for (size_t at = 0; at < placed.size(); ++at) {
        if (filled[at]) {
            out.push_back(placed[at]);
        }
    }
    return out;
}

// The first count characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(std::string_view text, size_t count);
