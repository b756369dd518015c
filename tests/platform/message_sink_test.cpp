/*
 * Checks how a message request turns into an answer, with and without a replacement sink.
 * ShowMessage hands each request to the sink currently installed, which is state shared by the
 * whole process. A MessageRecorder takes that place for its own scope, stores the requests and
 * answers from its queue, then from the default button. Tests that install a sink must therefore
 * undo it before they end.
 */
#include "platform/message_sink.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(MessageSinkTest, DefaultAnswerIsTheDefaultButton) {
    using A = MessageAnswer;
    using B = MessageButtons;
    // defaultButton is a zero-based index into the set; an index outside it selects the first
    // button, so YesNo with 5 gives Yes and OkCancel with -1 gives Ok.
    struct Case {
        B buttons;
        int defaultButton;
        A expected;
    } cases[] = {
        {B::Ok, 0, A::Ok},
        {B::OkCancel, 1, A::Cancel},
        {B::YesNo, 0, A::Yes},
        {B::YesNo, 1, A::No},
        {B::YesNoCancel, 2, A::Cancel},
        {B::RetryCancel, 0, A::Retry},
        {B::AbortRetryIgnore, 2, A::Ignore},
        {B::YesNo, 5, A::Yes},
        {B::OkCancel, -1, A::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultAnswer(c.buttons, c.defaultButton), c.expected)
            << static_cast<int>(c.buttons) << "/" << c.defaultButton;
    }
    EXPECT_EQ(static_cast<int>(MessageAnswer::No), 7) << "the Windows answer numbers";
}

TEST(MessageSinkTest, DefaultSinkWritesToStderr) {
    ::testing::internal::CaptureStderr();
    MessageRequest request;
    request.caption = "TOLVEX Library";
    request.text = "Invalid panel handle.";
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::YesNo;
    // Index 1 of YesNo is No, which tells a honoured default apart from a fallback to the first
    // button.
    request.defaultButton = 1;
    const MessageAnswer answer = ShowMessage(request);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_NE(written.find("TOLVEX Library"), std::string::npos);
    EXPECT_NE(written.find("Invalid panel handle."), std::string::npos);
}

TEST(MessageSinkTest, RecorderRecordsAnswersAndPutsThePreviousSinkBack) {
    int outerCalls = 0;
    SetMessageSink([&](const MessageRequest&) {
        ++outerCalls;
        return MessageAnswer::Abort;
    });
    {
        MessageRecorder recorder;
        recorder.QueueAnswer(MessageAnswer::Retry);
        EXPECT_EQ(ShowMessage("Caption", "first", MessageIcon::Error, MessageButtons::RetryCancel),
                  MessageAnswer::Retry);
        EXPECT_EQ(ShowMessage("Caption", "second", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes)
            << "queue empty: the default button";
        const std::vector<MessageRequest> requests = recorder.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].text, "first");
        EXPECT_EQ(requests[0].icon, MessageIcon::Error);
        EXPECT_EQ(requests[1].buttons, MessageButtons::YesNo);
        EXPECT_EQ(outerCalls, 0);
    }
    EXPECT_EQ(ShowMessage("c", "t", MessageIcon::None), MessageAnswer::Abort);
    EXPECT_EQ(outerCalls, 1);
    // The installed lambda refers to the local outerCalls, so it must not outlive this test.
    SetMessageSink(nullptr);
}

TEST(MessageSinkTest, RecorderTakesMessagesFromManyThreads) {
    MessageRecorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                ShowMessage("c", "t", MessageIcon::Information);
            }
        });
    }
    // Joining first makes the count final: 4 threads times 50 messages gives 200.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(recorder.Count(), 200u);
}

} // namespace
} // namespace platform
