#pragma once
// What the colour adjustment page asks around its test patterns: some monitors show a pattern only after they are
// switched to their internal pattern input, and are switched back when the pattern goes off. The page does this
// itself; an object of this kind set on the page takes its place.

class CAdjustColorDlg;

class DisplayPatternSwitch {
public:
    virtual ~DisplayPatternSwitch() = default;

    // Before a pattern colour goes out to the page's selected monitors: switches those that need it. False when
    // nothing is selected or a switch failed; the page then sends no colour.
    virtual bool PrepareDisplayPattern(CAdjustColorDlg& page) = 0;
    // Pattern OFF, before the pattern-off colour goes out: returns the selected monitors from their switched state.
    virtual void RestoreDisplayPatternMonitors(CAdjustColorDlg& page) = 0;
};
