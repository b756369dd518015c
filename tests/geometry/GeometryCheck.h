// The geometry rules every window of the program keeps at the font it runs with: each visible control lies inside
// its parent's visible area (below the tab row for a tab control's pages), no two visible controls overlap unless
// the window's template stacks them on purpose, a control inside a group box lies wholly inside its frame, and
// every caption fits its control or wraps inside it.
#pragma once

#include <QString>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace geometry {

// Two controls of one window, by id, that may overlap: the template stacks them (one hides the other, or one
// frames the other's area).
using StackedPair = std::pair<int, int>;

// The faults of the visible controls of root and of every window inside it (pages and tab pages), one line each,
// naming the window and the control. Controls inside a scrolled area and the parts of compound widgets are the
// widget's own business and are not checked.
std::vector<std::string> CheckWindow(const QWidget* root, const std::set<StackedPair>& stacked = {});

// Fails the running test with every fault of window, one a line, under the name of its state. With
// STELL_GEOMETRY_PICTURES naming a folder it also saves a picture of the window there under that name, for a
// developer to look at the windows the walk checked.
void ExpectFits(QWidget* window, const std::string& state, const std::set<StackedPair>& stacked = {});

} // namespace geometry
