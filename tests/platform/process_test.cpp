/*
 * Runs real child processes to check how a command line becomes a program path and arguments, and
 * how the child's end is reported. Most tests start a small helper whose first argument picks a
 * known behaviour: exit with a code, sleep, or write down its arguments or open descriptors.
 * RunProgram takes one command line and answers yes or no, Process gives control over a single
 * child, and RunForOutput and RunWithInput also carry its output and input. Time limits are in
 * milliseconds and are set far from the helper's sleep times, so that a slow machine does not
 * change the outcome.
 */
#include "platform/process.h"
#include "platform/process_output.h"

#include "platform/paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Keeps a path with blanks together as one argument. Quotes inside the text are not escaped, so it
// must contain none.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(ProcessTest, SplitCommandLineFollowsWindowsRules) {
    using Args = std::vector<std::string>;
    // Quotes group text but do not separate it, so a"b c"d is the single argument "ab cd". Inside
    // a group a doubled quote stands for one literal quote. An empty pair of quotes is an argument
    // of its own, while an empty line has no arguments at all.
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"\"C:/Program Files/QRXCalibrationCtrlSvr.exe\" /show 2",
         Args{"C:/Program Files/QRXCalibrationCtrlSvr.exe", "/show", "2"}},
        {"  a\t b  ", Args{"a", "b"}},
        {"a\"b c\"d", Args{"ab cd"}},
        {R"(a\\b)", Args{R"(a\\b)"}},       // backslashes without a quote stay
        {R"(a\"b)", Args{"a\"b"}},          // an odd run before a quote: a literal quote
        {R"("a\\" b)", Args{R"(a\)", "b"}}, // an even run: half of them, then the quote ends the group
        {R"("say ""hi""")", Args{"say \"hi\""}},
        {"\"\"", Args{""}},
        {"", Args{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
    }
}

TEST(ProcessTest, ResolvesExeNamesIntoTheProgramFolder) {
    const std::string folder = GetProgramFolder();
    // A name with no file of any case in the folder keeps its spelling.
    EXPECT_EQ(ResolveProgramPath("nosuchtool.exe"), folder + "/nosuchtool");
    // The .exe ending is dropped in upper or lower case. Only a path that starts with a slash
    // stays outside the program folder; "sub/tool" is joined to it. When nothing is left after the
    // ending, the result is empty.
    EXPECT_EQ(ResolveProgramPath("QRX.EXE"), folder + "/QRX");
    EXPECT_EQ(ResolveProgramPath("/opt/app/Server.exe"), "/opt/app/Server");
    EXPECT_EQ(ResolveProgramPath("/opt/app/tool"), "/opt/app/tool");
    EXPECT_EQ(ResolveProgramPath("sub/tool"), folder + "/sub/tool");
    EXPECT_EQ(ResolveProgramPath(".exe"), "");
}

TEST(ProcessTest, MatchesTheProgramNameInAnyCaseLikeWindows) {
    TempDir dir;
    test::WriteFile(dir.File("Plinthor"), "");
    EXPECT_EQ(ResolveProgramPath(dir.File("plinthor.exe")), dir.File("Plinthor"));
    EXPECT_EQ(ResolveProgramPath(dir.File("PLINTHOR")), dir.File("Plinthor"));
    // Two candidates that differ only in case: no guess, the name stays as given.
    test::WriteFile(dir.File("PLINTHOR"), "");
    // Needs a file system that tells case apart; elsewhere both names would be one file and the
    // match would not be ambiguous.
    EXPECT_EQ(ResolveProgramPath(dir.File("plinthor.exe")), dir.File("plinthor"));
    EXPECT_EQ(ResolveProgramPath(dir.File("PLINTHOR")), dir.File("PLINTHOR"));

    // The extra 1 skips the slash after the folder, leaving the bare name. The helper must
    // therefore stand in the program folder.
    const std::string helperName = test::HelperPath().substr(GetProgramFolder().size() + 1);
    std::string upper = helperName;
    for (char& c : upper) {
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // may hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Shows that starting a program uses the same matching as ResolveProgramPath, since no file
    // has this upper-case name.
    EXPECT_TRUE(RunProgram(upper + ".EXE exit 0", true, true));
}

TEST(ProcessTest, RunProgramReportsTheExitCode) {
    const std::string helper = Quoted(test::HelperPath() + ".exe");
    // The first flag waits for the end, the second makes an exit code other than 0 a failure. Exit
    // code 3 therefore fails only when both are set. A program that can't be started fails
    // whatever the flags say.
    EXPECT_TRUE(RunProgram(helper + " exit 0", true, true));
    EXPECT_FALSE(RunProgram(helper + " exit 3", true, true));
    EXPECT_TRUE(RunProgram(helper + " exit 3", true, false));
    EXPECT_TRUE(RunProgram(helper + " exit 3", false, true)) << "not waited: started is enough";
    EXPECT_FALSE(RunProgram("platform_no_such_program.exe", false, false));
    EXPECT_FALSE(RunProgram("", false, false));
}

TEST(ProcessTest, StillRunningAfterTheWaitCountsAsFailure) {
    const std::string helper = Quoted(test::HelperPath());
    // The helper sleeps 300 ms but the wait ends after 30 ms, so there is no exit code to check
    // yet. Without the check, having started is enough.
    EXPECT_FALSE(RunProgram(helper + " sleep 300", true, true, 30));
    EXPECT_TRUE(RunProgram(helper + " sleep 300", true, false, 30));
}

TEST(ProcessTest, PassesArgumentsUnchangedWithoutAShell) {
    TempDir dir;
    const std::string out = dir.File("args.txt");
    // The helper writes what follows its output path, one argument per line, so splitting and
    // quoting show directly. A shell would have expanded $HOME, run x and taken the semicolon as a
    // separator.
    ASSERT_TRUE(RunProgram(Quoted(test::HelperPath()) + " args " + Quoted(out) +
                               " /show 2 \"with blank\" $HOME ';' `x` \"a\\\"b\"",
                           true, true));
    EXPECT_EQ(ReadFile(out), "/show\n2\nwith blank\n$HOME\n';'\n`x`\na\"b\n");
}

TEST(ProcessTest, ChildInheritsNoDescriptors) {
    TempDir dir;
    // A descriptor opened this way normally survives exec, so the child would list it unless the
    // launcher keeps it back.
    const int leaked = ::open(dir.File("open.txt").c_str(), O_CREAT | O_RDWR, 0600); // without O_CLOEXEC
    ASSERT_GE(leaked, 0);
    const std::string out = dir.File("fds.txt");
    // The result is checked only after the close, so that a failed run does not leave the
    // descriptor open for later tests.
    const bool ran = RunProgram(Quoted(test::HelperPath()) + " fds " + Quoted(out), true, true);
    ::close(leaked);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ReadFile(out), "");
}

TEST(ProcessTest, WaitTimesOutAndTerminateEndsTheChild) {
    Process process;
    ASSERT_TRUE(process.Start(test::HelperPath(), {"sleep", "10000"}));
    EXPECT_TRUE(process.IsRunning());
    EXPECT_EQ(process.Wait(20), Process::WaitResult::TimedOut);
    ASSERT_TRUE(process.Terminate());
    EXPECT_FALSE(process.IsRunning());
    int exitCode = 0;
    // The exit code can still be fetched after the child is gone and IsRunning has noticed it,
    // even with a wait of 0.
    EXPECT_EQ(process.Wait(0, &exitCode), Process::WaitResult::Exited);
    // A child ended by a signal reports 128 plus its number: 137 for SIGKILL here, 143 for SIGTERM
    // below. The 143 also proves that the request ended the child, as a finished sleep would
    // report 0.
    EXPECT_EQ(exitCode, 128 + 9);

    Process closing;
    ASSERT_TRUE(closing.Start(test::HelperPath(), {"sleep", "10000"}));
    EXPECT_TRUE(closing.RequestClose());
    EXPECT_EQ(closing.Wait(10000, &exitCode), Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 128 + 15);
}

TEST(ProcessTest, FailsToStartWhatIsNotAProgram) {
    TempDir dir;
    test::WriteFile(dir.File("plain"), "not a program");
    Process process;
    // Start itself reports that the file can't be executed; the failure does not appear later as
    // an exit code.
    EXPECT_FALSE(process.Start(dir.File("plain"), {}));
    EXPECT_FALSE(process.Start(dir.File("missing"), {}));
    // With no child started, Wait fails at once and does not pass for a normal exit.
    EXPECT_EQ(process.Wait(0), Process::WaitResult::Failed);
}

TEST(ProcessOutputTest, CollectsOutputAndExitCode) {
    const ProgramOutput echo = RunForOutput("/bin/echo", {"one", "two words"}, 10000);
    EXPECT_EQ(echo.status, ProgramOutput::Status::Exited);
    EXPECT_EQ(echo.exitCode, 0);
    EXPECT_EQ(echo.output, "one two words\n");

    const ProgramOutput failing = RunForOutput(test::HelperPath(), {"exit", "3"}, 10000);
    EXPECT_EQ(failing.status, ProgramOutput::Status::Exited);
    EXPECT_EQ(failing.exitCode, 3);

    // Arguments reach the program as they are, never through a shell.
    const ProgramOutput literal = RunForOutput("/bin/echo", {"$HOME;", "`id`"}, 10000);
    EXPECT_EQ(literal.output, "$HOME; `id`\n");

    // The last argument caps the collected bytes: of the nine that echo writes, newline included,
    // four are kept.
    const ProgramOutput capped = RunForOutput("/bin/echo", {"abcdefgh"}, 10000, 4);
    EXPECT_EQ(capped.output, "abcd");
}

TEST(ProcessOutputTest, WritesInputWhileReadingOutputAndClosesItAtTheEnd) {
    // cat echoes while it reads: more than a pipe holds must flow both ways at once without a stall.
    std::string input;
    // One MiB is well above the 64 KiB a Linux pipe holds by default. If all input were written
    // before any output was read, cat would block on its full output, stop reading, and both sides
    // would wait forever.
    for (int i = 0; input.size() < (1u << 20); ++i) {
        input += "line " + std::to_string(i) + "\n";
    }
    // The cap of 2 MiB is above the input size, so it can't be what shortens the output.
    const ProgramOutput echoed = RunWithInput("/bin/cat", {}, input, 20000, 2u << 20);
    EXPECT_EQ(echoed.status, ProgramOutput::Status::Exited);
    EXPECT_EQ(echoed.exitCode, 0);
    // Compared as a bool so that a failure prints two sizes and not a megabyte of text.
    EXPECT_TRUE(echoed.output == input) << echoed.output.size() << " of " << input.size() << " bytes came back";

    // Even with nothing to write, the input must be closed, or cat would wait for its end until
    // the time limit.
    const ProgramOutput empty = RunWithInput("/bin/cat", {}, "", 10000);
    EXPECT_EQ(empty.status, ProgramOutput::Status::Exited);
    EXPECT_EQ(empty.output, "");
}

TEST(ProcessOutputTest, RefusesRelativePathsAndEndsProgramsThatRunTooLong) {
    // Echo exists in /bin, so these refusals show that a name is neither searched in PATH nor
    // taken from the current folder.
    EXPECT_EQ(RunForOutput("echo", {"x"}, 1000).status, ProgramOutput::Status::NotStarted);
    EXPECT_EQ(RunForOutput("bin/echo", {"x"}, 1000).status, ProgramOutput::Status::NotStarted);
    EXPECT_EQ(RunForOutput("/nonexistent/program", {}, 1000).status, ProgramOutput::Status::NotStarted);

    const auto start = std::chrono::steady_clock::now();
    // The limit is 200 ms and the sleep 20 s. Returning in under 10 s shows that the call did not
    // sit out the sleep, with ample room for a loaded machine.
    const ProgramOutput slow = RunForOutput(test::HelperPath(), {"sleep", "20000"}, 200);
    EXPECT_EQ(slow.status, ProgramOutput::Status::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace platform
