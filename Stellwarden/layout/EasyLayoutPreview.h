// The preview pictures of Easy Layout, drawn from the walks: a 3 x 3 grid whose cells carry the numbers 1-9 in walk
// order, with arrows along the walk, on a white background.
#pragma once

#include <QImage>

inline constexpr int kEasyLayoutPreviewSize = 142;

// The picture of the walk (pattern, corner, direction) on a 3 x 3 wall, size x size pixels.
QImage DrawEasyLayoutPreview(int pattern, int corner, int direction, int size = kEasyLayoutPreviewSize);
