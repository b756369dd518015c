#pragma once
// What a page asks of the main window that holds it: the video wall page's wall sizes. The main window answers;
// a page finds it as its parent widget, so that no page includes the main window.

class VideoWallLayoutSource {
public:
    virtual ~VideoWallLayoutSource() = default;

    // The video wall page's current wall size and direction (portrait non-zero = portrait).
    virtual void GetVideoWallLayout(int* columns, int* rows, int* portrait) = 0;
    // The wall size and direction the video wall page keeps for the root group.
    virtual void GetRootVideoWallLayout(int* columns, int* rows, int* portrait) = 0;
};
