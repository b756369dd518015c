// The scaled up-down control with its buddy edit: stepping by arrows, keys and notices, reading typed text back,
// clamping to the 16-bit range, negative values and two-decimal scales.
#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own page, buddy and control, so no format, range or text carries over from
// one test to the next.
class SpinFloat : public ::testing::Test {
protected:
    SpinFloat() : buddy_(new QLineEdit(&page_)), spin_(new CSpinFloatButtonCtrl(&page_)) {
        spin_->setGeometry(100, 0, 16, 24);
        spin_->SetBuddy(buddy_);
        page_.show();
    }

    // The limits are in scaled units, not in the units shown: 0 to 100 at scale 10 lets the text
    // run from 0.0 to 10.0. All four values are set on each call, so the tables can reuse one
    // control without a case inheriting anything from the case before.
    void Attach(const char* format, int scale, int lower, int upper) {
        spin_->SetFormat(format, scale);
        spin_->SetRange(lower, upper);
    }
    std::string Text() const { return buddy_->text().toStdString(); }
    // Replaces the whole text without key events, so no step is triggered; the control meets the
    // new text when it next reads its buddy.
    void Type(const char* text) { buddy_->setText(text); }

    // Declared before the pointers because members are constructed in this order and both widgets
    // take the page as parent. The page also owns them as a Qt parent, so they are not deleted by
    // hand.
    QWidget page_;
    QLineEdit* buddy_;
    CSpinFloatButtonCtrl* spin_;
};

TEST_F(SpinFloat, StartsWithPlainFormatAndNoScale) {
    EXPECT_EQ(spin_->Format(), "%d");
    EXPECT_EQ(spin_->Scale(), 0);
    EXPECT_EQ(spin_->GetBuddy(), buddy_);
}

TEST_F(SpinFloat, StepTable) {
    struct Case {
        const char* format;
        int scale;
        int lower;
        int upper;
        const char* text; // in the buddy before the step
        // Counted in scaled units: 1 moves the text by 0.1 at scale 10 and by 0.01 at scale 100.
        int delta;
        const char* after;
        int value;
    };
    const Case cases[] = {
        {"%d.%d", 10, 0, 100, "2.5", 1, "2.6", 26},
        {"%d.%d", 10, 0, 100, "2.5", -1, "2.4", 24},
        {"%d.%d", 10, 0, 100, "10.0", 1, "10.0", 100}, // held at the upper limit
        {"%d.%d", 10, 0, 100, "0.0", -1, "0.0", 0},    // and at the lower one
        {"%d.%d", 10, 0, 100, "37", 1, "10.0", 100},   // typed beyond the range: the limit
        {"%d.%d", 10, -20, 20, "0.0", -1, "-0.1", -1}, // below zero with the sign once
        {"%d.%d", 10, -20, 20, "-0.1", 1, "0.0", 0},
        {"%d.%d", 10, -20, 20, "-0.9", -1, "-1.0", -10},
        {"%d.%d", 10, -20, 20, "-2.0", -1, "-2.0", -20},
        {"%d.%d", 100, 0, 500, "0.29", 1, "0.30", 30}, // two decimals: exact, so the step is never lost
        {"%d.%d", 100, 0, 500, "0.09", 1, "0.10", 10},
        {"%d.%d", 100, 0, 500, "1.00", -1, "0.99", 99},
        {"%d.%d", 100, -500, 500, "0.00", -1, "-0.01", -1},
        {"%d.%03d", 1000, 0, 1000, "0.287", 1, "0.288", 288},
        {"%d", 1, -5, 5, "-5", -1, "-5", -5},
        {"%d", 1, -5, 5, "4", 1, "5", 5},
        {"%d", 1, -32768, 32767, "32767", 1, "32767", 32767},
        {"%d", 1, -32768, 32767, "-32768", -1, "-32768", -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " scale " << c.scale << " text " << c.text << " delta "
                                        << c.delta);
        Attach(c.format, c.scale, c.lower, c.upper);
        Type(c.text);
        // The result is 0 for a step held at a limit too, so it does not tell whether the value
        // changed.
        EXPECT_EQ(spin_->OnDeltaPos(c.delta), 0);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(spin_->GetValue(), c.value);
        // Checked again because GetValue can rewrite the buddy; after a step the text is already
        // within the range and has to stay as it is.
        EXPECT_EQ(Text(), c.after);
    }
}

TEST_F(SpinFloat, GetValueClampsAndRewritesOnlyWhenOutOfRange) {
    struct Case {
        const char* typed;
        int value;
        const char* text; // afterwards
    };
    const Case cases[] = {
        {"12", 100, "10.0"},                         // above: the upper limit's text
        {"-3", -20, "-2.0"},                         // below: the lower limit's text
        {"2.50", 25, "2.50"},                        // inside: left as typed
        {" 7", 70, " 7"},     {"-0.05", 0, "-0.05"}, // cut toward zero, inside the range
        {"abc", 0, "abc"},    {"1e1", 10, "1e1"},    // read up to the first other character
    };
    // One setup serves all cases, with limits of -2.0 and 10.0. "12" reads as 120, above 100, so
    // the call returns 100 and writes "10.0"; "2.50" reads as 25 and keeps its extra zero.
    Attach("%d.%d", 10, -20, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        // Must come before the text check, since this call is what corrects the buddy.
        EXPECT_EQ(spin_->GetValue(), c.value);
        EXPECT_EQ(Text(), c.text);
    }
}

// The value is limited as a full int before it is turned into text: 40000 gives 32767, where
// cutting it to 16 bits first would have given -25536.
TEST_F(SpinFloat, SetValueClampsAndWrites) {
    struct Case {
        const char* format;
        int scale;
        int lower;
        int upper;
        int value;
        const char* text;
    };
    const Case cases[] = {
        {"%d.%d", 10, 0, 100, 25, "2.5"},
        {"%d.%d", 10, 0, 100, 500, "10.0"},
        {"%d.%d", 10, 0, 100, -1, "0.0"},
        {"%d.%d", 10, -100, 100, -55, "-5.5"},
        {"%d.%d", 100, -100, 100, -7, "-0.07"},
        {"%d.%1d", 10, 0, 1500, 1000, "100.0"},
        {"%d", 1, 0, 10, 7, "7"},
        {"%d", 1, -32768, 32767, 40000, "32767"},
        {"%d", 1, -32768, 32767, -40000, "-32768"},
        {"%d", 1, 100, 0, 150, "100"}, // a range given upside down still bounds the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.value);
        Attach(c.format, c.scale, c.lower, c.upper);
        spin_->SetValue(c.value);
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(SpinFloat, TheRangeIsKeptInSixteenBits) {
    spin_->SetRange(-32768, 32767);
    int lower = 0;
    int upper = 0;
    spin_->GetRange(lower, upper);
    EXPECT_EQ(lower, -32768);
    EXPECT_EQ(upper, 32767);
    // The upper limit now lies below the lower one, and GetRange reports it as kept, without
    // swapping the two.
    spin_->SetRange(0, 65535); // 65535 is -1 in 16 bits
    spin_->GetRange(lower, upper);
    EXPECT_EQ(upper, -1);
}

TEST_F(SpinFloat, ArrowsAndKeysStep) {
    Attach("%d.%d", 10, -10, 10);
    spin_->SetValue(0);
    auto arrows = spin_->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrows are told apart by their arrow type, so the order in which findChildren returns
    // them does not matter.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(Text(), "0.2");
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(Text(), "0.1");
    // The keys go to the buddy, not to the control, so the control has to pick them up from there.
    // Two steps down lead from 0.1 over 0.0 to -0.1.
    QTest::keyClick(buddy_, Qt::Key_Down);
    QTest::keyClick(buddy_, Qt::Key_Down);
    EXPECT_EQ(Text(), "-0.1");
    QTest::keyClick(buddy_, Qt::Key_Up);
    EXPECT_EQ(Text(), "0.0");
    // setText leaves the cursor at the end, so the digit is appended to "0.0". The result is
    // neither limited nor reformatted while typing.
    QTest::keyClick(buddy_, Qt::Key_5);
    EXPECT_EQ(Text(), "0.05") << "other keys type into the buddy";
}

TEST_F(SpinFloat, WithoutABuddyNothingIsWritten) {
    CSpinFloatButtonCtrl alone;
    alone.SetFormat("%d.%d", 10);
    alone.SetRange(5, 10);
    // The 7 is not remembered anywhere: the value lives in the buddy's text. The range starts at 5
    // so that the limited 0 differs from both 0 and 7.
    alone.SetValue(7);
    EXPECT_EQ(alone.GetValue(), 5) << "no text reads as 0, clamped";
    EXPECT_EQ(alone.OnDeltaPos(1), 0);
}

} // namespace
