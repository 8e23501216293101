/*
 * Checks how programs are started without a shell and how their output is collected. A command
 * line is split into arguments, the program's output and error text are read until it ends, and
 * the decoded text is split into lines. Run is true only when at least one complete line came out,
 * so false does not always mean that the program failed to start. A run can also be ended by its
 * time limit, by Cancel or by too much output, and then no lines are left.
 */
#include "base/console_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/app_settings.h"
#include "platform/code_page.h"
#include "platform/process.h"
#include "tests/support/shell_sandbox.h"

namespace {

using test_support::ShellSandbox;
using Lines = std::vector<std::u16string>;

constexpr char16_t kPrintf[] = u"/usr/bin/printf";

struct LineCase {
  std::u16string text;
  Lines lines;
};

// From each position the next LF ends the line; only when no LF is left does a CR do so. In
// "a\nb\rc" the LF gives "a", then the CR gives "b", and "c" is dropped because nothing ends it.
TEST(SplitOutputLinesTest, EndsLinesAtLfElseCr) {
  const LineCase cases[] = {
      {u"a\r\nb\r\n", {u"a\r", u"b\r"}},  // CR before LF stays in the line
      {u"no line end", {}},
      {u"", {}},
      {u"a\nb", {u"a"}},                // text after the last separator is no line
      {u"a\rb\r", {u"a", u"b"}},        // CR alone ends a line when no LF follows
      {u"a\rb\nc\r", {u"a\rb", u"c"}},  // an LF further on wins over an earlier CR
      {u"\n\n", {u"", u""}},
      {u"x\r\r\n", {u"x\r\r"}},
      {u"a\nb\rc", {u"a", u"b"}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(SplitOutputLines(c.text), c.lines) << platform::Utf16ToUtf8(c.text);
  }
}

// No LF ever follows here, so each of the 20000 pieces takes the CR way through 80000 characters,
// as with a progress display.
TEST(SplitOutputLinesTest, LongCrOnlyOutputSplitsEveryPiece) {
  std::u16string progress;
  for (int i = 0; i < 20000; ++i) progress += u"42%\r";
  Lines lines = SplitOutputLines(progress);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines.back(), u"42%");
}

// Double quotes group and are removed, even in the middle of a word, and an empty pair gives an
// empty argument. An unclosed quote runs to the end. Single quotes, backslashes and shell signs
// are ordinary characters.
TEST(SplitCommandLineTest, SpacesSeparateQuotesGroupNothingElseCounts) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"\"/opt/cuepad/tcping\" -n 2 host", {"/opt/cuepad/tcping", "-n", "2", "host"}},
      {"  a \t b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\" a", {"", "a"}},
      {"a;b|c $(id) `id` >out &", {"a;b|c", "$(id)", "`id`", ">out", "&"}},
      {"'a b' c\\d", {"'a", "b'", "c\\d"}},
      {"\"open to the end", {"open to the end"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

class ConsoleRunnerTest : public ::testing::Test {
 protected:
  // The ANSI code page outlives a test, so it is set back both before and after each one.
  void SetUp() override { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }
  void TearDown() override { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }

  ShellSandbox sandbox_;
};

TEST_F(ConsoleRunnerTest, CollectsLinesTextAndCommandLine) {
  ConsoleRunner runner(kPrintf);
  // The doubled backslashes reach printf as \r and \n, and printf turns them into control
  // characters. The command line therefore keeps the backslashes, while the output has real line
  // ends.
  ASSERT_TRUE(runner.Run(u"\"one\\r\\ntwo\\r\\n\""));
  EXPECT_EQ(runner.output_lines(), (Lines{u"one\r", u"two\r"}));
  EXPECT_EQ(runner.output_text(), u"one\r\ntwo\r\n");
  EXPECT_EQ(runner.command_line(), u"/usr/bin/printf \"one\\r\\ntwo\\r\\n\"");
  EXPECT_NE(sandbox_.LogText().find("command : /usr/bin/printf \"one\\r\\ntwo\\r\\n\"\n"), std::string::npos);
}

TEST_F(ConsoleRunnerTest, OutputWithoutLineEndIsNoLine) {
  ConsoleRunner runner(kPrintf);
  // The program ran well, yet Run is false because no line was completed; the text can still be
  // read.
  EXPECT_FALSE(runner.Run(u"\"no end\""));
  EXPECT_EQ(runner.output_text(), u"no end");
  EXPECT_TRUE(runner.output_lines().empty());
  EXPECT_FALSE(runner.timed_out());
}

TEST_F(ConsoleRunnerTest, MissingProgramGivesNothing) {
  ConsoleRunner runner(u"/nonexistent/curl");
  EXPECT_FALSE(runner.Run(u"-V"));
  EXPECT_TRUE(runner.output_text().empty());
  EXPECT_TRUE(runner.output_lines().empty());

  ConsoleRunner folder(u"/usr/bin");  // exists, but cannot be started
  EXPECT_FALSE(folder.Run(u"x"));
}

TEST_F(ConsoleRunnerTest, ArgumentsReachTheProgramUninterpreted) {
  ConsoleRunner runner(kPrintf);
  // printf repeats its format for each remaining argument, so every argument shows up as a line of
  // its own, just as the program received it.
  ASSERT_TRUE(runner.Run(u"\"[%s]\\n\" \"a b\" a;b|c $(id) `id` $HOME *"));
  EXPECT_EQ(runner.output_lines(), (Lines{u"[a b]", u"[a;b|c]", u"[$(id)]", u"[`id`]", u"[$HOME]", u"[*]"}));
}

TEST_F(ConsoleRunnerTest, ErrorOutputIsCollectedToo) {
  ConsoleRunner runner(u"/usr/bin/cat");
  ASSERT_TRUE(runner.Run(u"/nonexistent/file"));
  ASSERT_EQ(runner.output_lines().size(), 1u);
  EXPECT_NE(runner.output_lines()[0].find(u"/nonexistent/file"), std::u16string::npos);
}

TEST_F(ConsoleRunnerTest, DecodesTheAnsiCodePage) {
  ConsoleRunner runner(kPrintf);
  ASSERT_TRUE(runner.Run(u"\"caf\\351\\n\""));  // 0xE9 in 1252
  EXPECT_EQ(runner.output_lines(), (Lines{u"caf\u00e9"}));

  // A UTF-8 character across the first 1024-byte piece comes out whole.
  platform::SetAnsiCodePage(platform::kCodePageUtf8);
  // After 1023 letters, the first byte of the é is byte 1024 and the second begins the next piece.
  // Decoding each piece alone would give two broken characters.
  std::u16string args = u"\"" + std::u16string(1023, u'a') + u"\\303\\251\\n\"";
  ASSERT_TRUE(runner.Run(args));
  ASSERT_EQ(runner.output_lines().size(), 1u);
  EXPECT_EQ(runner.output_lines()[0], std::u16string(1023, u'a') + u"\u00e9");
}

TEST_F(ConsoleRunnerTest, PieceEndsAtItsFirstZeroByte) {
  ConsoleRunner runner(kPrintf);
  // What follows the zero byte is dropped, the line end included, so there is no line and Run is
  // false.
  EXPECT_FALSE(runner.Run(u"\"ab\\000cd\\n\""));
  EXPECT_EQ(runner.output_text(), u"ab");
}

TEST_F(ConsoleRunnerTest, LongOutputIsReadWhole) {
  // More than a pipe holds: the reader must drain while the program writes.
  ConsoleRunner runner(u"/usr/bin/seq");
  // The numbers 1 to 100000 with their line ends come to 588895 bytes.
  ASSERT_TRUE(runner.Run(u"1 100000"));
  ASSERT_EQ(runner.output_lines().size(), 100000u);
  EXPECT_EQ(runner.output_lines().back(), u"100000");
}

// Compares the whole argument list. The odd sleep times used by the callers keep a sleep started
// by something else from matching.
bool ProcessWithArgsExists(const std::vector<std::string>& cmdline) {
  std::vector<platform::ProcessInfo> processes;
  platform::DefaultProcessRunner()->ListProcesses(&processes);
  for (const auto& p : processes) {
    if (p.cmdline == cmdline) return true;
  }
  return false;
}

TEST_F(ConsoleRunnerTest, TimeLimitEndsProgramsThatNeverFinish) {
  struct Case {
    std::u16string program, arguments;
  };
  const Case cases[] = {
      {u"/usr/bin/sleep", u"30"},                         // never writes, never closes
      {u"/usr/bin/timeout", u"30 /usr/bin/sleep 37.25"},  // a child of it holds the pipe too
  };
  for (const Case& c : cases) {
    ConsoleRunner runner(c.program);
    runner.set_time_limit_ms(1000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(runner.Run(c.arguments)) << platform::Utf16ToUtf8(c.program);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(runner.timed_out());
    EXPECT_TRUE(runner.output_lines().empty());
    // The lower bound shows that the run really waited for its limit of 1000 ms, with a little
    // room for the clock; the upper one lies far below the 30 seconds the programs ask for.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(10));
  }
  // Ending only the direct child would leave this grandchild running and holding the pipe.
  EXPECT_FALSE(ProcessWithArgsExists({"/usr/bin/sleep", "37.25"}));
  EXPECT_NE(sandbox_.LogText().find("command : ended after 1000 ms"), std::string::npos);
}

TEST_F(ConsoleRunnerTest, CancelEndsTheRunUnderWayAndEveryLaterOne) {
  ConsoleRunner runner(u"/usr/bin/sleep");
  runner.set_time_limit_ms(30000);
  auto start = std::chrono::steady_clock::now();
  // The pause lets the run get under way first. The time limit is 30 seconds, so an end within 10
  // comes from Cancel.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runner.Cancel();
  });
  EXPECT_FALSE(runner.Run(u"31.5"));
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(ProcessWithArgsExists({"/usr/bin/sleep", "31.5"}));
  EXPECT_NE(sandbox_.LogText().find("command : cancelled"), std::string::npos);
  ConsoleRunner printf_runner(kPrintf);
  // A cancel before the run holds as well: the runner stays cancelled and gives no output.
  printf_runner.Cancel();
  EXPECT_FALSE(printf_runner.Run(u"\"late\\n\""));
  EXPECT_TRUE(printf_runner.output_lines().empty());
}

TEST_F(ConsoleRunnerTest, EndlessOutputEndsTheRunAtTheBound) {
  ConsoleRunner runner(u"/usr/bin/yes");
  runner.set_time_limit_ms(30000);
  auto start = std::chrono::steady_clock::now();
  // The bound is 16777216 bytes, which is 16 * 1024 * 1024. Output above it is thrown away whole
  // and not cut short, and the run does not count as timed out.
  EXPECT_FALSE(runner.Run(u"forever"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(runner.timed_out());
  EXPECT_TRUE(runner.output_text().empty());
  EXPECT_TRUE(runner.output_lines().empty());
  EXPECT_NE(sandbox_.LogText().find("command : output above 16777216 bytes, ended : /usr/bin/yes forever"),
            std::string::npos);
}

TEST_F(ConsoleRunnerTest, TimeLimitComesFromTheSettings) {
  EXPECT_EQ(RunTimeLimitMs(), 60000);
  WriteSetting(settings::kRunTimeLimitSeconds, 2);
  EXPECT_EQ(RunTimeLimitMs(), 2000);
  // Zero does not mean without limit: it falls back to the default of 60 seconds.
  WriteSetting(settings::kRunTimeLimitSeconds, 0);
  EXPECT_EQ(RunTimeLimitMs(), 60000);

  WriteSetting(settings::kRunTimeLimitSeconds, 1);
  ConsoleRunner runner(u"/usr/bin/sleep");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runner.Run(u"30"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(runner.timed_out());
}

TEST_F(ConsoleRunnerTest, RunCommandReturnsTheWholeOutput) {
  // A shell would have removed the single quotes around ;c. They are still in the result, so the
  // arguments are split here without one.
  EXPECT_EQ(RunCommand(u"/bin/sh -c", u"\"/usr/bin/printf\" \"%s-%s\" \"a b\" ';c'"), u"a b-';c'");
  EXPECT_EQ(RunCommand(u"", u"/usr/bin/printf \"x\\ny\""), u"x\ny");
  EXPECT_NE(RunCommand(u"", u"/usr/bin/cat /nonexistent/file").find(u"/nonexistent/file"), std::u16string::npos);
  EXPECT_EQ(RunCommand(u"", u"/nonexistent/tcping -n 2 host"), u"");
  EXPECT_EQ(RunCommand(u"", u""), u"");
}

TEST_F(ConsoleRunnerTest, RunCommandGivesNothingAfterTheTimeLimit) {
  WriteSetting(settings::kRunTimeLimitSeconds, 1);
  auto start = std::chrono::steady_clock::now();
  // Output from yes can also reach the size bound before the second is over; both ways of ending
  // give an empty text.
  EXPECT_EQ(RunCommand(u"", u"/usr/bin/yes"), u"");
  EXPECT_EQ(RunCommandArgv({"/usr/bin/sleep", "30"}, 500), u"");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
