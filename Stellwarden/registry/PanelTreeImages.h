// The pictures of the monitor tree: a strip of 32 images of 16 x 16 pixels drawn in code (transparent where the
// strip holds RGB(128,0,128)), and the two drag cursors.
#pragma once

#include <QCursor>
#include <QIcon>

inline constexpr int kTreeImageCount = 32;
inline constexpr int kTreeImageSize = 16;

// Image index of the strip; an empty icon outside 0-31. Selected and normal image are the same.
QIcon PanelTreeImage(int index);

// Cursor 131 (drop allowed) or 132 (drop refused).
QCursor PanelTreeDragCursor(bool dropAllowed);
