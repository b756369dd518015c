#include "platform/mail_transport.h"

#include "support/StandInSendmail.h"
#include "test_support.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

using stelltest::StandInSendmail;
using test::ScopedEnv;
using test::TempDir;

const MailMessage kTestMail{"ops@example.org", "Quennet Test Mail", "This is a test mail sent by Quennet."};

TEST(MailTransportTest, FormatsHeadersAndBodyAndRefusesFieldsThatWouldAddAHeaderLine) {
    std::string text;
    ASSERT_TRUE(FormatMailText(kTestMail, &text));
    EXPECT_EQ(text, "To: ops@example.org\nSubject: Quennet Test Mail\nMIME-Version: 1.0\n"
                    "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n"
                    "This is a test mail sent by Quennet.\n");

    // Body lines end in LF whatever they ended in; a subject outside ASCII travels as an encoded word.
    ASSERT_TRUE(FormatMailText({"a@b", "Prüfung", "one\r\ntwo\rthree\n"}, &text));
    EXPECT_NE(text.find("Subject: =?UTF-8?B?UHLDvGZ1bmc=?=\n"), std::string::npos);
    EXPECT_NE(text.find("\n\none\ntwo\nthree\n"), std::string::npos);

    const MailMessage hostile[] = {
        {"a@b\r\nBcc: victim@example.org", "s", "b"},
        {"a@b\nBcc: victim@example.org", "s", "b"},
        {"a@b", "s\r\nBcc: victim@example.org", "b"},
        {"a@b", "s\rX-Injected: 1", "b"},
        {"a@b\t", "s", "b"},
        {"a@b\x7f", "s", "b"},
        {"a@b\xc2\x85", "s", "b"},       // NEL, the C1 line break
        {"a@b", "s\xc2\x9b[2J", "b"},    // CSI, the C1 escape
        {"a@b", "Prüfung\xc2\x80", "b"}, // the first C1 control, after a letter outside ASCII
        {"", "s", "b"},
    };
    for (const MailMessage& message : hostile) {
        std::string untouched = "before";
        EXPECT_FALSE(FormatMailText(message, &untouched)) << message.recipient << "|" << message.subject;
        EXPECT_EQ(untouched, "before");
    }
}

class SendMailTest : public ::testing::Test {
protected:
    TempDir folder_;
};

TEST_F(SendMailTest, HandsTheMessageToSendmailOnItsInputWithTheRecipientAsAnArgument) {
    StandInSendmail sendmail(folder_.Path());
    ScopedEnv chosen(kSendmailVariable, sendmail.Path());
    EXPECT_EQ(FindSendmail(), sendmail.Path());

    MailMessage message = kTestMail;
    message.recipient = "-oQ/tmp@example.org"; // looks like an option, must stay an address
    message.body = "first\n.\nlast";           // a lone dot does not end the message
    const MailResult result = SendMail(message, 10000);
    EXPECT_EQ(result.status, MailStatus::Sent);
    EXPECT_EQ(sendmail.Arguments(), "-i\n--\n-oQ/tmp@example.org\n");
    std::string expected;
    ASSERT_TRUE(FormatMailText(message, &expected));
    EXPECT_EQ(sendmail.Message(), expected);
}

TEST_F(SendMailTest, ReportsEachWayTheTransportCanFail) {
    // A refused field never starts the transport.
    StandInSendmail recorder(folder_.Path());
    {
        ScopedEnv chosen(kSendmailVariable, recorder.Path());
        EXPECT_EQ(SendMail({"a@b\r\nBcc: c@d", "s", "b"}, 10000).status, MailStatus::Refused);
        EXPECT_FALSE(recorder.Ran());
    }
    {
        ScopedEnv unset(kSendmailVariable, std::nullopt);
        EXPECT_EQ(SendmailCandidates(), (std::vector<std::string>{"/usr/sbin/sendmail", "/usr/lib/sendmail"}));
    }
    // No program at the chosen path (nothing, or a file where the path needs a folder), or a path that is not
    // absolute: no transport, without a look elsewhere.
    test::WriteFile(folder_.File("plain-file"), "text");
    for (const std::string& path :
         {folder_.File("missing"), folder_.File("plain-file/sendmail"), std::string("sendmail")}) {
        ScopedEnv chosen(kSendmailVariable, path);
        EXPECT_EQ(FindSendmail(), "") << path;
        EXPECT_EQ(SendmailCandidates(), std::vector<std::string>{path}) << "the place the box names";
        EXPECT_EQ(SendMail(kTestMail, 10000).status, MailStatus::NoTransport) << path;
    }

    // Something at the chosen path that cannot be run is there, not missing: named with the system's reason, and
    // nothing is started.
    test::WriteFile(folder_.File("not-executable"), "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(folder_.File("not-executable"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(::mkfifo(folder_.File("fifo").c_str(), 0700), 0);
    const struct {
        std::string path;
        std::string reason;
    } unusable[] = {
        {folder_.File("not-executable"), "Permission denied"},
        {folder_.Path(), "Is a directory"},
        {folder_.File("fifo"), "Permission denied"},
    };
    for (const auto& c : unusable) {
        ScopedEnv chosen(kSendmailVariable, c.path);
        EXPECT_EQ(FindSendmail(), "") << c.path;
        const MailResult result = SendMail(kTestMail, 10000);
        EXPECT_EQ(result.status, MailStatus::NotRunnable) << c.path;
        EXPECT_EQ(result.program, c.path);
        EXPECT_EQ(result.reason, c.reason) << c.path;
    }

    TempDir other;
    StandInSendmail refusing(other.Path(), 75);
    {
        ScopedEnv chosen(kSendmailVariable, refusing.Path());
        const MailResult result = SendMail(kTestMail, 10000);
        EXPECT_EQ(result.status, MailStatus::Failed);
        EXPECT_EQ(result.code, 75);
        EXPECT_EQ(result.program, refusing.Path());
    }

    // An executable file whose interpreter is missing cannot start.
    test::WriteFile(folder_.File("broken"), "#!/nonexistent/interpreter\n");
    std::filesystem::permissions(folder_.File("broken"), std::filesystem::perms::owner_all);
    {
        ScopedEnv chosen(kSendmailVariable, folder_.File("broken"));
        const MailResult result = SendMail(kTestMail, 10000);
        EXPECT_EQ(result.status, MailStatus::NotStarted);
        EXPECT_EQ(result.program, folder_.File("broken"));
    }

    // A transport that ends without reading a long message costs this process nothing (no SIGPIPE).
    TempDir third;
    StandInSendmail deaf(third.Path(), 0, StandInSendmail::Behaviour::ReadsNothing);
    {
        ScopedEnv chosen(kSendmailVariable, deaf.Path());
        MailMessage big = kTestMail;
        big.body.assign(4 << 20, 'x');
        EXPECT_EQ(SendMail(big, 10000).status, MailStatus::Sent);
    }
}

TEST_F(SendMailTest, StopsATransportThatDoesNotEnd) {
    StandInSendmail hanging(folder_.Path(), 0, StandInSendmail::Behaviour::Hangs);
    ScopedEnv chosen(kSendmailVariable, hanging.Path());
    const auto start = std::chrono::steady_clock::now();
    const MailResult result = SendMail(kTestMail, 300);
    EXPECT_EQ(result.status, MailStatus::TimedOut);
    EXPECT_EQ(result.program, hanging.Path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace platform
