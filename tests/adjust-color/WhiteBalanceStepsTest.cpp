// How one weaken click moves the three white balance gains, and how the undo list keeps and drops states.
#include "Stellwarden/calibration/pages/ContrastUndoList.h"
#include "Stellwarden/calibration/pages/RgbContrast.h"

#include <gtest/gtest.h>
#include <ostream>

static std::ostream& operator<<(std::ostream& out, const RGB_CONTRAST& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

namespace {

struct WeakenCase {
    const char* name;
    RGB_CONTRAST current;
    RGB_CONTRAST add;
    RGB_CONTRAST expected;
};

TEST(WeakenContrastTest, GainsMoveBackIntoTheirRange) {
    const WeakenCase cases[] = {
        // RED at level 1: green and blue pass the top by 1, each taking it from the other two.
        {"red at the top", {256, 256, 256}, {0, 1, 1}, {255, 256, 256}},
        // CYAN at level 5: red would be 261, so green and blue drop by 5.
        {"cyan past the top", {256, 100, 100}, {5, 0, 0}, {256, 95, 95}},
        // GREEN at level 3: nothing passes either end.
        {"green in range", {2, 0, 0}, {3, 0, 3}, {5, 0, 3}},
        // BLUE at level 5 from the top: red gives its excess back first, which brings green back to the top.
        {"blue at the top", {256, 256, 256}, {5, 5, 0}, {256, 256, 251}},
        // An excess that drives a low channel below 0: the shortfall comes back from the other two, and a
        // channel pushed past the top again stops there.
        {"excess below zero", {3, 256, 256}, {0, 5, 5}, {0, 256, 256}},
        {"shortfall then cap", {1, 256, 100}, {0, 5, 0}, {0, 256, 99}},
    };
    for (const WeakenCase& c : cases)
        EXPECT_EQ(WeakenContrast(c.current, c.add), c.expected) << c.name;
}

TEST(ContrastUndoListTest, TenStatesPushTheReferenceOutAndUndoStopsAtTheOldestKept) {
    ContrastUndoList list;
    list.Reset({256, 256, 256});
    for (int i = 1; i <= 10; ++i)
        list.Push({256 - i, 256, 256});
    EXPECT_EQ(list.Position(), 9);
    EXPECT_EQ(list.At(0), (RGB_CONTRAST{255, 256, 256})) << "the reference is gone";
    RGB_CONTRAST state{};
    int undos = 0;
    while (list.CanUndo()) {
        state = list.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 9);
    EXPECT_EQ(state, (RGB_CONTRAST{255, 256, 256}));
    EXPECT_TRUE(list.CanRedo());
}

TEST(ContrastUndoListTest, ANewStateAfterUndoDropsTheUndoneStates) {
    ContrastUndoList list;
    list.Reset({256, 256, 256});
    list.Push({255, 256, 256});
    list.Push({254, 256, 256});
    EXPECT_EQ(list.Undo(), (RGB_CONTRAST{255, 256, 256}));
    ASSERT_TRUE(list.CanRedo());
    list.Push({255, 255, 256});
    EXPECT_FALSE(list.CanRedo());
    EXPECT_EQ(list.Top(), 2);
    EXPECT_EQ(list.Undo(), (RGB_CONTRAST{255, 256, 256}));
    EXPECT_EQ(list.Redo(), (RGB_CONTRAST{255, 255, 256}));
    EXPECT_EQ(list.Redo(), (RGB_CONTRAST{255, 255, 256})) << "nothing beyond the top";
}

} // namespace
