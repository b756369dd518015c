// The latched push button: its look follows the latched value through clicks, double clicks, disabling and the
// Space key, and the owner's SetPushed.
#include "Stellwarden/kit/CPushButton.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts the button under test in a real, active window beside a second button that can take the
// focus. Tests set the latched value with SetPushed, drive the mouse or keyboard, and compare
// IsDrawnPressed with the value; onClick_ lets a test act as the owner in the middle of a click.
class LatchedButton : public ::testing::Test {
protected:
    // Both buttons are children of window_, which deletes them, so the plain pointers need no
    // cleanup. window_ has to be declared before them because their initializers use its address.
    LatchedButton() : button_(new CPushButton("POWER", &window_)), other_(new QPushButton("other", &window_)) {
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(button_);
        layout->addWidget(other_);
        QObject::connect(button_, &QPushButton::clicked, [this] {
            ++clicks_;
            if (onClick_)
                onClick_();
        });
        window_.show();
        window_.activateWindow();
        // A widget gets keyboard focus only in an active window, so the hasFocus checks depend on
        // this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // Press and release are separate so that a test can look at the button while the mouse is
    // held.
    void Press() { QTest::mousePress(button_, Qt::LeftButton, {}, button_->rect().center()); }
    void Release() { QTest::mouseRelease(button_, Qt::LeftButton, {}, button_->rect().center()); }
    QImage Look() { return button_->grab().toImage(); }

    QWidget window_;
    CPushButton* button_;
    QPushButton* other_;
    int clicks_ = 0;
    // Empty unless a test sets it. The click handler checks it first, because calling an empty
    // std::function throws.
    std::function<void()> onClick_;
};

TEST_F(LatchedButton, StartsReleasedAndDrawsTheLatchedState) {
    EXPECT_FALSE(button_->IsPushed());
    EXPECT_FALSE(button_->IsMouseDown());
    EXPECT_FALSE(button_->IsDrawnPressed());
    // Kept as a reference image: the pressed look must differ from it, and going back to released
    // must match it exactly.
    const QImage released = Look();
    button_->SetPushed(true);
    EXPECT_TRUE(button_->IsPushed());
    EXPECT_TRUE(button_->IsDrawnPressed());
    EXPECT_NE(Look(), released) << "the pressed look is painted";
    button_->SetPushed(false);
    EXPECT_FALSE(button_->IsDrawnPressed());
    EXPECT_EQ(Look(), released);
}

TEST_F(LatchedButton, AClickShowsTheValueNotTheMouse) {
    struct Case {
        bool pushed;               // before the click
        // No value means the owner never calls SetPushed, which is not the same as setting false.
        std::optional<bool> owner; // what the owner sets in its click handler
        bool drawnAfter;
    };
    const Case cases[] = {
        {true, std::nullopt, true},   // the owner does nothing: latched, pressed
        {true, false, false},         // the owner switches it off
        {false, std::nullopt, false}, // released again after the mouse
        {false, true, true},          // the owner switches it on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pushed " << c.pushed << " owner "
                                        << (c.owner ? (*c.owner ? "on" : "off") : "none"));
        button_->SetPushed(c.pushed);
        // The handler runs inside Release, before the button falls back to its latched look, so it
        // still finds the button drawn pressed even when the owner is about to switch it off.
        onClick_ = [&] {
            EXPECT_TRUE(button_->IsDrawnPressed()) << "pressed while the mouse is down";
            if (c.owner)
                button_->SetPushed(*c.owner);
        };
        clicks_ = 0;
        Press();
        EXPECT_TRUE(button_->IsMouseDown());
        EXPECT_TRUE(button_->IsDrawnPressed());
        EXPECT_TRUE(button_->hasFocus());
        Release();
        EXPECT_EQ(clicks_, 1);
        EXPECT_FALSE(button_->IsMouseDown());
        // In the third case the button is off and the owner does nothing: it is drawn pressed
        // while held, then released again. In the first it stays pressed, because the latched
        // value was on all along.
        EXPECT_EQ(button_->IsDrawnPressed(), c.drawnAfter);
        // Focus moving away does not change the look.
        other_->setFocus();
        EXPECT_EQ(button_->IsDrawnPressed(), c.drawnAfter);
    }
}

TEST_F(LatchedButton, DisablingDrawsReleasedAndEnablingDrawsTheLatchedStateAgain) {
    button_->setDefault(true);
    button_->SetPushed(true);
    button_->setEnabled(false);
    EXPECT_FALSE(button_->IsDrawnPressed());
    EXPECT_FALSE(button_->isDefault()) << "a disabled pushed button loses its default look";
    // Only the look changes on disabling; the latched value is kept, so enabling can draw it
    // again.
    EXPECT_TRUE(button_->IsPushed());
    button_->setEnabled(true);
    EXPECT_TRUE(button_->IsDrawnPressed());

    // A state set while disabled is drawn when enabled again.
    button_->setEnabled(false);
    // Switching off and on again ends with the value on, yet neither call may draw the pressed
    // look while the button is disabled.
    button_->SetPushed(false);
    button_->SetPushed(true);
    EXPECT_FALSE(button_->IsDrawnPressed());
    button_->setEnabled(true);
    EXPECT_TRUE(button_->IsDrawnPressed());

    // The reverse case: the button was pressed when disabled, and enabling must follow the new
    // value rather than the old look.
    button_->setEnabled(false);
    button_->SetPushed(false);
    button_->setEnabled(true);
    EXPECT_FALSE(button_->IsDrawnPressed());

    // A released button keeps its default look when disabled.
    button_->setDefault(true);
    // The latched value is off at this point, which is what lets the default look survive. The
    // earlier disabling with the value on had cleared it.
    button_->setEnabled(false);
    EXPECT_TRUE(button_->isDefault());
}

TEST_F(LatchedButton, DoubleClickDrawsPressedWithoutHoldingTheMouse) {
    Press();
    Release();
    QTest::mouseDClick(button_, Qt::LeftButton, {}, button_->rect().center());
    EXPECT_FALSE(button_->IsMouseDown());
    // SetPushed is never called in this test, so the pressed look comes from the double click
    // alone, although the button does not count the mouse as down.
    EXPECT_TRUE(button_->IsDrawnPressed());
    EXPECT_TRUE(button_->hasFocus());
}

// A plain QPushButton goes down on Space and clicks on its release. Here neither may happen, as
// the look belongs to the latched value.
TEST_F(LatchedButton, TheSpaceKeyNeitherPressesNorClicks) {
    button_->setFocus();
    // Both values are tried, so a key that forced the look either way would fail in one of them.
    for (const bool pushed : {false, true}) {
        button_->SetPushed(pushed);
        QTest::keyPress(button_, Qt::Key_Space);
        EXPECT_EQ(button_->IsDrawnPressed(), pushed);
        QTest::keyRelease(button_, Qt::Key_Space);
        EXPECT_EQ(button_->IsDrawnPressed(), pushed);
    }
    EXPECT_EQ(clicks_, 0);
}

} // namespace
