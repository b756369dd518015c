// Library message boxes (platform::ShowMessage) reach the prompt service once the adapter is installed.
#include "ui/message_sink_adapter.h"

#include "ui/testing/ScriptedPrompts.h"

#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Installs the adapter for the length of each test, so that platform::ShowMessage ends in the
// script's queue of answers and its record of calls.
class PromptMessageSink : public ::testing::Test {
protected:
    PromptMessageSink() : previous_(ui::InstallPromptMessageSink()) {}
    // The destructor body runs before the members are destroyed, so the former sink is back in
    // place before script_ goes away.
    ~PromptMessageSink() override { platform::SetMessageSink(previous_); }

    static platform::MessageRequest Request(platform::MessageButtons buttons, platform::MessageIcon icon,
                                            int defaultButton = 0, const void* owner = nullptr) {
        platform::MessageRequest request;
        request.caption = "TOLVEX Library";
        request.text = "Cannot open Panels.csv.";
        request.buttons = buttons;
        request.icon = icon;
        request.defaultButton = defaultButton;
        request.owner = owner;
        return request;
    }

    // Initialised before script_, so the adapter is installed while the script does not exist yet.
    // The boxes still reach the script, which means the service is looked up when a box is shown
    // and not at installation.
    platform::MessageSink previous_;
    ui::ScriptedPrompts script_;
};

TEST_F(PromptMessageSink, LibraryBoxIsShownWithItsStyleAndAnswered) {
    QWidget owner;
    script_.AnswerMessage(ui::IDRETRY);
    // The default button counts from 0 here, so 1 is the second button and becomes MB_DEFBUTTON2
    // in the type checked below.
    auto request = Request(platform::MessageButtons::RetryCancel, platform::MessageIcon::Error, 1, &owner);
    request.topMost = true;
    EXPECT_EQ(platform::ShowMessage(request), platform::MessageAnswer::Retry);

    const auto calls = script_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message.text, "Cannot open Panels.csv.");
    EXPECT_EQ(calls[0].message.caption, "TOLVEX Library");
    EXPECT_EQ(calls[0].message.type, ui::MB_RETRYCANCEL | ui::MB_ICONERROR | ui::MB_DEFBUTTON2 | ui::MB_TOPMOST);
    EXPECT_EQ(calls[0].message.owner, &owner);
}

// The index of the default button maps from 0 to 3 onto the first to fourth button flags. The
// limit is that range and not the box's button count: 3 still gives MB_DEFBUTTON4 on a box with
// three buttons. Values outside it, such as 9 and -1, add no flag.
TEST(MessageTypeOf, MapsButtonsIconsAndDefaultButton) {
    using B = platform::MessageButtons;
    using I = platform::MessageIcon;
    struct Case {
        B buttons;
        I icon;
        int defaultButton;
        unsigned type;
    };
    const Case cases[] = {
        {B::Ok, I::None, 0, ui::MB_OK},
        {B::OkCancel, I::Information, 1, ui::MB_OKCANCEL | ui::MB_ICONINFORMATION | ui::MB_DEFBUTTON2},
        {B::YesNo, I::Question, 0, ui::MB_YESNO | ui::MB_ICONQUESTION},
        {B::YesNoCancel, I::Warning, 2, ui::MB_YESNOCANCEL | ui::MB_ICONWARNING | ui::MB_DEFBUTTON3},
        {B::RetryCancel, I::Error, 0, ui::MB_RETRYCANCEL | ui::MB_ICONERROR},
        {B::AbortRetryIgnore, I::None, 3, ui::MB_ABORTRETRYIGNORE | ui::MB_DEFBUTTON4},
        {B::AbortRetryIgnore, I::None, 9, ui::MB_ABORTRETRYIGNORE},
        {B::YesNo, I::None, -1, ui::MB_YESNO},
    };
    for (const Case& c : cases) {
        platform::MessageRequest request;
        request.buttons = c.buttons;
        request.icon = c.icon;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(ui::MessageTypeOf(request), c.type) << static_cast<int>(c.buttons) << " " << c.defaultButton;
    }
}

// The owner travels as a plain const void*, so it may point to anything. One request passes the
// address of an int and the other that of a deleted widget; both boxes must still be shown, with
// no owner.
TEST_F(PromptMessageSink, OwnerThatIsNoLiveWidgetIsDropped) {
    int notAWidget = 0;
    QWidget* gone = new QWidget;
    const void* goneAddress = gone;
    delete gone;
    script_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    platform::ShowMessage(Request(platform::MessageButtons::Ok, platform::MessageIcon::None, 0, &notAWidget));
    platform::ShowMessage(Request(platform::MessageButtons::Ok, platform::MessageIcon::None, 0, goneAddress));
    for (const auto& call : script_.Calls())
        EXPECT_EQ(call.message.owner, nullptr);
}

TEST_F(PromptMessageSink, BoxFromAWorkerIsShownOnTheGuiThread) {
    script_.AnswerMessage(ui::IDNO);
    // Starts as Ok, which differs from the scripted No, so an answer that never arrived would fail
    // the check.
    std::atomic<platform::MessageAnswer> answer{platform::MessageAnswer::Ok};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = platform::ShowMessage(Request(platform::MessageButtons::YesNo, platform::MessageIcon::Question));
        done = true;
    });
    // The box is shown on the GUI thread, so this thread must keep its event loop turning until
    // the worker is done. Joining first would leave both threads waiting for each other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(answer, platform::MessageAnswer::No);
    ASSERT_EQ(script_.Calls().size(), 1u);
    EXPECT_TRUE(script_.Calls()[0].onGuiThread);
}

// Nothing is scripted, so the script reports a failure, which the macro expects, and gives no
// button as answer. The adapter then has to choose: Cancel where the box has it, otherwise the
// default button. For Yes/No with default 1 that is No.
TEST_F(PromptMessageSink, BoxThatCannotBeShownAnswersCancelOrTheDefault) {
    platform::MessageAnswer answer{};
    EXPECT_NONFATAL_FAILURE(
        answer = platform::ShowMessage(Request(platform::MessageButtons::YesNoCancel, platform::MessageIcon::None)),
        "unscripted");
    EXPECT_EQ(answer, platform::MessageAnswer::Cancel);
    EXPECT_NONFATAL_FAILURE(
        answer = platform::ShowMessage(Request(platform::MessageButtons::YesNo, platform::MessageIcon::None, 1)),
        "unscripted");
    EXPECT_EQ(answer, platform::MessageAnswer::No);
}

TEST(PromptMessageSinkInstall, ReturnsThePreviousSinkToPutBack) {
    int calls = 0;
    // Ignore together with the counter identifies this sink: the call after the restore must
    // return that value and raise calls to 1.
    platform::SetMessageSink([&](const platform::MessageRequest&) {
        ++calls;
        return platform::MessageAnswer::Ignore;
    });
    auto previous = ui::InstallPromptMessageSink();
    ASSERT_TRUE(previous);
    platform::SetMessageSink(std::move(previous));
    EXPECT_EQ(platform::ShowMessage("c", "t", platform::MessageIcon::None), platform::MessageAnswer::Ignore);
    EXPECT_EQ(calls, 1);
    // This test has no fixture to restore the sink, and the lambda refers to the local calls, so
    // it must not stay installed after the test returns.
    platform::SetMessageSink(nullptr);
}

} // namespace
