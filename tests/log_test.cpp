#include "base/log.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "platform/env.h"
#include "platform/env_fake.h"
#include "platform/tcp_client.h"
#include "tests/support/client_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

using test_support::TempDir;
using test_support::VarEnv;

// A log viewer on 127.0.0.1 at a port of the system's choosing: accepts one
// connection and keeps every byte until the client closes.
class Listener {
 public:
  // close_at_once: accept and close straight away (a viewer that went away).
  explicit Listener(bool close_at_once = false) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    // Port 0 lets the system choose, so getsockname is needed to learn the number. On failure
    // port_ stays 0 and no thread starts, which the tests can check through port().
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    // Only this thread touches received_ until Join() returns, so no lock is needed. Some client
    // must connect, or accept never returns and the join hangs.
    thread_ = std::thread([this, close_at_once] {
      int conn = ::accept(fd_, nullptr, nullptr);
      if (conn < 0) return;
      if (!close_at_once) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(conn, buf, sizeof(buf))) > 0) received_.append(buf, static_cast<size_t>(n));
      }
      ::close(conn);
    });
  }
  ~Listener() { Join(); }

  std::uint16_t port() const { return port_; }

  // Waits for the client to close (LogShutdown), then splits what came into
  // texts ended by a zero unit.
  std::vector<std::u16string> Texts() {
    Join();
    // Each zero unit opens a new text, so a stream that ends properly leaves one empty text at the
    // back, which is dropped below. Anything left in it is an unfinished message.
    std::vector<std::u16string> texts(1);
    for (size_t i = 0; i + 1 < received_.size(); i += 2) {
      // Units arrive low byte first: F6 00 is U+00F6. Without the unsigned casts a byte such as F6
      // could be sign-extended and spoil the high half.
      char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(received_[i]) |
                                            (static_cast<unsigned char>(received_[i + 1]) << 8));
      if (unit == 0) {
        texts.emplace_back();
      } else {
        texts.back() += unit;
      }
    }
    EXPECT_TRUE(texts.back().empty()) << "last text not ended by a zero unit";
    texts.pop_back();
    return texts;
  }

 private:
  // Runs from Texts() and again from the destructor, so both steps must tolerate a second call.
  // The thread is joined before the close because it accepts on fd_.
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string received_;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    env_.vars["CUEPAD_DATA_DIR"] = tmp_.Join("data");
    env_.local_time = platform::LocalTime{2024, 3, 7, 9, 5, 2, 45};
    test_support::ScopedClientEnv::ForgetShellState();
  }

  std::string LogFile(const char* name = kLogFileName) {
    std::string bytes;
    platform::DefaultEnv()->ReadFile(tmp_.Join(std::string("data/") + name), &bytes);
    return bytes;
  }

  static constexpr char kStamp[] = "2024/03/07 09:05:02-045\t";

  TempDir tmp_;
  VarEnv env_;
  // Declared after env_, so it is destroyed before the env it points to.
  test_support::ScopedClientEnv client_env_{&env_};
};

// Each start begins an empty file; the run before is kept as cuepad.log.1,
// and only that one.
TEST_F(LogTest, EachStartBeginsAnEmptyFileThePreviousOneKept) {
  Log("first run %d\n", 1);
  Log("first run %d\n", 2);
  EXPECT_EQ(LogFile(), std::string(kStamp) + "first run 1\n" + kStamp + "first run 2\n");
  EXPECT_EQ(LogFile(kLogPreviousFileName), "");

  LogResetForTests();  // a new process
  Log("second run %s\n", "only");
  EXPECT_EQ(LogFile(), std::string(kStamp) + "second run only\n");
  EXPECT_EQ(LogFile(kLogPreviousFileName), std::string(kStamp) + "first run 1\n" + kStamp + "first run 2\n");

  LogResetForTests();
  Log("third run\n");
  EXPECT_EQ(LogFile(), std::string(kStamp) + "third run\n");
  EXPECT_EQ(LogFile(kLogPreviousFileName), std::string(kStamp) + "second run only\n");
}

// A message longer than a line may be is cut, and keeps its line end: the
// next message starts a line of its own. One without a line end gets none.
TEST_F(LogTest, ACutMessageKeepsItsLineEnd) {
  const std::string long_text(2000, 'L');
  Log("%s\n", long_text.c_str());
  Log("next\n");
  EXPECT_EQ(LogFile(), std::string(kStamp) + std::string(1022, 'L') + "\n" + kStamp + "next\n");

  LogResetForTests();
  // Cut on a character boundary with the line end inside the 1023 units:
  // 1021 units and a two-unit character do not fit with it.
  Log("%s\U0001F600tail\n", std::string(1021, 'a').c_str());
  EXPECT_EQ(LogFile(), std::string(kStamp) + std::string(1021, 'a') + "\n");
}

TEST_F(LogTest, AnInstalledEnvGetsItsOwnLog) {
  Log("real\n");
  platform::FakeEnv fake;
  fake.SetEnvVar("CUEPAD_DATA_DIR", "/data");
  {
    test_support::ScopedClientEnv client_env(&fake);
    Log("fake %d\n", 1);
  }
  std::string bytes;
  ASSERT_TRUE(fake.GetFile("/data/cuepad.log", &bytes));
  EXPECT_EQ(bytes, "2024/01/01 00:00:00-000\tfake 1\n");
  EXPECT_EQ(LogFile(), std::string(kStamp) + "real\n");
}

TEST_F(LogTest, ListenerGetsCrLfLinesWithoutTrailingSpaceTheFileTheTextAsItStands) {
  Listener listener;
  ASSERT_NE(listener.port(), 0);
  LogConnectListener(listener.port());
  Log("a\r\nb\n");
  // For the viewer the lone CR goes, the lone LF becomes CR LF, and the blanks, tab and newline at
  // the end are cut, giving "xy\r\nz".
  Log("x\ry\nz  \t\n");
  Log("%s\n", U8(u"K\u00f6ln \u6771\u4eac \U0001F600").c_str());
  LogShutdown();

  EXPECT_EQ(LogFile(), std::string(kStamp) + "a\r\nb\n" + kStamp + "x\ry\nz  \t\n" + kStamp +
                           "K\xc3\xb6ln \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80\n");
  std::vector<std::u16string> texts = listener.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"a\r\nb");
  EXPECT_EQ(texts[1], u"xy\r\nz");
  EXPECT_EQ(texts[2], u"K\u00f6ln \u6771\u4eac \U0001F600");
}

TEST_F(LogTest, FileAndDebuggerOutputAreCutTheListenerGetsTheWholeText) {
  env_.vars["CUEPAD_DEBUG_OUTPUT"] = "1";
  Listener listener;
  LogConnectListener(listener.port());
  const std::string long_text(2000, 'L');
  testing::internal::CaptureStderr();
  Log("%s", long_text.c_str());
  std::string debug_output = testing::internal::GetCapturedStderr();
  LogShutdown();

  // The limit of 1023 covers the message only; the stamp comes on top in the file and is absent
  // from stderr.
  EXPECT_EQ(LogFile(), std::string(kStamp) + std::string(1023, 'L'));
  EXPECT_EQ(debug_output, std::string(1023, 'L'));
  std::vector<std::u16string> texts = listener.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], std::u16string(2000, u'L'));
}

TEST_F(LogTest, CutsCountUtf16UnitsAndNeverSplitACharacter) {
  struct Case {
    std::u16string text;
    std::u16string in_file;
  };
  // 1100 of these are 2200 bytes, yet 1023 characters must survive, so a cut that counted bytes
  // would fail here.
  const std::u16string e_acute(1100, u'\u00e9');  // two UTF-8 bytes, one unit
  const std::u16string han(1100, u'\u6771');      // three UTF-8 bytes, one unit
  // In the last row 1021 + 2 = 1023 units just fit, so the emoji stays and only the b is lost.
  const Case cases[] = {
      {e_acute, e_acute.substr(0, 1023)},
      {han, han.substr(0, 1023)},
      // The emoji is two units: it would end at unit 1024, so it goes whole.
      {std::u16string(1022, u'a') + u"\U0001F600b", std::u16string(1022, u'a')},
      {std::u16string(1021, u'a') + u"\U0001F600b", std::u16string(1021, u'a') + u"\U0001F600"},
  };
  for (const Case& c : cases) {
    LogResetForTests();
    Log("%s", U8(c.text).c_str());
    EXPECT_EQ(LogFile(), kStamp + U8(c.in_file));
  }

  // Beyond 4095 units the listener's copy is cut too, and never inside the
  // emoji's surrogate pair.
  LogResetForTests();
  Listener listener;
  LogConnectListener(listener.port());
  // 4094 + 2 = 4096 units is one too many, so the whole emoji goes and 4094 units remain. The
  // plain text after it is cut at exactly 4095.
  Log("%s", U8(std::u16string(4094, u'a') + u"\U0001F600").c_str());
  Log("%s", U8(std::u16string(5000, u'b')).c_str());
  LogShutdown();
  std::vector<std::u16string> texts = listener.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::u16string(4094, u'a'));
  EXPECT_EQ(texts[1], std::u16string(4095, u'b'));
}

TEST_F(LogTest, NoDebuggerOutputUnlessAsked) {
  // The fixture does not set CUEPAD_DEBUG_OUTPUT, which the test of the cuts sets to "1".
  testing::internal::CaptureStderr();
  Log("quiet\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LogTest, LinesOfTwoThreadsNeverInterleave) {
  env_.local_time.reset();  // the real clock
  Listener listener;
  LogConnectListener(listener.port());
  constexpr int kLines = 1000;
  auto writer = [](int thread) {
    for (int i = 0; i < kLines; ++i) Log("thread %d line %04d of a message long enough to overlap\n", thread, i);
  };
  std::thread t0(writer, 0), t1(writer, 1);
  t0.join();
  t1.join();
  LogShutdown();

  const std::regex line_re(
      R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d-\d{3}\tthread ([01]) line (\d{4}) of a message long enough to overlap)");
  std::string file = LogFile();
  // The next line number due from each thread. The threads may alternate in any order, but each
  // one's own lines must run 0, 1, 2 without a gap or a repeat.
  int next[2] = {0, 0};
  size_t pos = 0, count = 0;
  while (pos < file.size()) {
    size_t end = file.find('\n', pos);
    ASSERT_NE(end, std::string::npos) << "unterminated last line";
    std::string line = file.substr(pos, end - pos);
    pos = end + 1;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_re)) << line;
    int thread = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[thread]++);
    ++count;
  }
  EXPECT_EQ(count, 2u * kLines);

  std::vector<std::u16string> texts = listener.Texts();
  ASSERT_EQ(texts.size(), 2u * kLines);
  // The thread number has one digit and the line number four, so every whole text has the same
  // length; a torn or merged one would stand out.
  for (const std::u16string& text : texts) {
    EXPECT_EQ(text.size(), std::u16string(u"thread 0 line 0000 of a message long enough to overlap").size());
  }
}

TEST_F(LogTest, DataFolderThatCannotBeWrittenIsTriedAgainAtTheNextMessage) {
  const std::string blocker = tmp_.Join("blocker");  // a file where the data folder's parent should be
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(blocker, "x"));
  env_.vars["CUEPAD_DATA_DIR"] = blocker + "/data";
  ResetFoldersForTests();
  Log("lost %d\n", 1);
  Log("lost %d\n", 2);

  // With the blocking file gone the data folder can be created. The two earlier messages are not
  // kept for later: the file holds only the third.
  ASSERT_TRUE(platform::DefaultEnv()->DeleteFile(blocker));
  Log("kept\n");
  std::string bytes;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(blocker + "/data/cuepad.log", &bytes));
  EXPECT_EQ(bytes, std::string(kStamp) + "kept\n");
}

TEST_F(LogTest, MissingOrVanishedListenerIsHarmless) {
  // Nobody listens: a port that was just free.
  std::uint16_t free_port;
  {
    Listener probe(/*close_at_once=*/true);
    free_port = probe.port();
    platform::BlockingTcpClient unblock;  // let the probe's accept return
    unblock.Connect("127.0.0.1", free_port, 1000, 1000);
  }
  // The probe has closed its listening socket by now, so this connect finds nobody at the port.
  LogConnectListener(free_port);
  Log("nobody listens\n");

  // The viewer closes at once: later sends fail without a SIGPIPE.
  Listener gone(/*close_at_once=*/true);
  LogConnectListener(gone.port());
  // Called for its join, not its result: it returns once the viewer has accepted and closed, so
  // the messages below are sent to a peer that is gone.
  gone.Texts();
  // One send would not be enough: TCP can accept the first write after the peer has closed and
  // report the error only on a later one.
  for (int i = 0; i < 50; ++i) Log("after the viewer left %d\n", i);
  LogShutdown();

  EXPECT_NE(LogFile().find("nobody listens\n"), std::string::npos);
  EXPECT_NE(LogFile().find("after the viewer left 49\n"), std::string::npos);
}

// A flood of one message is counted, not written each time; a flood of many
// stops at the file's cap with a note, and the file never passes it.
TEST_F(LogTest, FloodsAreCountedAndTheFileIsCapped) {
  for (int i = 0; i < 25000; ++i) Log("Link: wrong magic, %d bytes dropped\n", 16);
  Log("another\n");
  const std::string s(kStamp);
  EXPECT_EQ(LogFile(), s + "Link: wrong magic, 16 bytes dropped\n" + s + "(the message above repeated 10000 times)\n" +
                           s + "(the message above repeated 20000 times)\n" + s +
                           "(the message above repeated 24999 times)\n" + s + "another\n");

  LogResetForTests();
  std::remove(tmp_.Join("data/cuepad.log.1").c_str());
  LogSetFileCap(64 << 10);
  for (int i = 0; i < 100000; ++i) Log("bad header %d\n", i);
  const std::string file = LogFile();
  const std::string previous = LogFile(kLogPreviousFileName);
  // The file never passes the cap; at the cap it starts again with a note,
  // the full one kept as cuepad.log.1.
  EXPECT_LE(file.size(), 64u << 10);
  EXPECT_LE(previous.size(), 64u << 10);
  EXPECT_GT(previous.size(), 60u << 10);
  const std::string note = s + "cuepad.log reached its cap of 65536 bytes: the lines before are in cuepad.log.1\n";
  EXPECT_EQ(file.substr(0, note.size()), note);
  EXPECT_EQ(previous.substr(0, note.size()), note);
  const std::string last = s + "bad header 99999\n";
  ASSERT_GE(file.size(), last.size());
  EXPECT_EQ(file.substr(file.size() - last.size()), last);
  // Each file holds whole lines, and the two hold a run of them.
  EXPECT_EQ(previous.back(), '\n');
  const std::size_t first_kept = previous.find("bad header ", note.size());
  ASSERT_NE(first_kept, std::string::npos);
  const int first = std::stoi(previous.substr(first_kept + 11));
  const int lines_kept = static_cast<int>(std::count(previous.begin(), previous.end(), '\n') +
                                          std::count(file.begin(), file.end(), '\n')) -
                         2;
  EXPECT_EQ(first + lines_kept, 100000);
}

// Run by systemd with standard error on the journal (JOURNAL_STREAM names
// that stream as "<device>:<inode>"), every line also goes there, once; with
// JOURNAL_STREAM naming another stream, or outside systemd, nothing does.
TEST_F(LogTest, UnderSystemdLinesAlsoReachTheJournalStream) {
  for (const char* stream : {"this", "other", ""}) {
    SCOPED_TRACE(stream);
    LogResetForTests();
    testing::internal::CaptureStderr();  // standard error becomes a file
    struct stat st {};
    ASSERT_EQ(fstat(STDERR_FILENO, &st), 0);
    const std::string self = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    env_.vars["JOURNAL_STREAM"] = std::string(stream) == "this" ? self : std::string(stream) == "other" ? "1:1" : "";
    Log("to the journal %d\n", 1);
    Log("%s", "no line end");
    const std::string journal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(journal, std::string(stream) == "this" ? "to the journal 1\nno line end\n" : "");
    EXPECT_NE(LogFile().find("to the journal 1\n"), std::string::npos);
  }
}

// The smallest cap the setting can give (4 KB): the log goes on past it, in
// turns of two files, and the newest lines are in cuepad.log.
TEST_F(LogTest, ATinyCapRotatesTheFile) {
  LogSetFileCap(1 << 10);  // taken as the least cap, 4096 bytes
  for (int i = 0; i < 500; ++i) Log("line %03d %s\n", i, std::string(40, 'x').c_str());
  const std::string file = LogFile();
  const std::string previous = LogFile(kLogPreviousFileName);
  EXPECT_LE(file.size(), std::size_t{kLogMinCapBytes});
  EXPECT_LE(previous.size(), std::size_t{kLogMinCapBytes});
  EXPECT_GT(previous.size(), std::size_t{kLogMinCapBytes} - 300);
  EXPECT_NE(file.find("line 499 "), std::string::npos);
  EXPECT_NE(file.find("reached its cap of 4096 bytes"), std::string::npos);
}

}  // namespace
