// Runs the built cuepad-catalogue program on files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

// Runs the cuepad-catalogue commands records, sort, language-name, sample and iso-table as child
// processes and checks exit code, standard output and standard error. Each test writes its input
// into a temporary folder with File, calls Run, and compares the captured text. The child inherits
// this process's environment, which one test uses to point it at another data folder. Exit code 0
// is expected for success, 1 for files that cannot be used and 2 for wrong arguments.
extern char** environ;

namespace {

const std::string kTool = CUEPAD_BINARY_DIR "/cuepad-catalogue";

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so equality of two files alone does not
// prove that either exists. Binary mode keeps line ends as written.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is closed when it goes out of scope, so the bytes are in the file before a child is
// started on it. Folders in the path must exist already.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool with an argv array; stdout and stderr go to files.
  RunResult Run(const std::vector<std::string>& args) {
    std::string out_path = dir_.Join("stdout"), err_path = dir_.Join("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A command that reads standard input gets end of file at once instead of waiting on the
    // terminal of the test run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must be complete before argv takes pointers into it, because growing the vector would move
    // the strings.
    std::vector<std::string> storage = {kTool};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // ASSERT_EQ works only in functions returning void, hence the check that records the failure
    // and the separate return.
    EXPECT_EQ(rc, 0) << "cannot start " << kTool;
    if (rc != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention for signals: a child ended by signal 11 gives 139, which
    // cannot be mistaken for the expected 0, 1 or 2.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(out_path);
    result.err = ReadAll(err_path);
    return result;
  }

  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = dir_.Join(name);
    WriteAll(path, bytes);
    return path;
  }

  test_support::TempDir dir_;
};

TEST_F(ToolTest, RecordsReproduceTheReadingRules) {
  std::string path = File("list.txt",
                          ";header : playlist\r\n"
                          "  12|Song|Singer\r\n"
                          "#chinese\r\n"
                          "#abc|x\r\n"
                          "#kor\r\n"
                          "  12|Song|Singer\r\n"
                          "7|Seoul|Kim|f|p|al|c|i|lang=jpn\r\n");
  RunResult r = Run({"records", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The number 12 is padded to six digits. #chinese leaves no trace, but #abc|x has a bar and
  // becomes a record numbered 0. After #kor each song gets lang=kor in field 8: fields 3 to 7 are
  // filled in empty for the short line, and the lang=jpn of the last line is replaced.
  EXPECT_EQ(r.out,
            "000012|Song|Singer\n"
            "000000|x\n"
            "000012|Song|Singer||||||lang=kor\n"
            "000007|Seoul|Kim|f|p|al|c|i|lang=kor\n");
  // The unusual lines above are accepted without a warning.
  EXPECT_EQ(r.err, "");

  // UTF-16 in, UTF-8 out.
  std::string utf16 = "\xFF\xFE";
  // Writes each code unit low byte first, to match the FF FE mark in front: 랑, U+B791, becomes 91
  // B7.
  for (char16_t c : std::u16string(u"1|사랑|Zoë\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  r = Run({"records", File("u16.txt", utf16)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000001|\xEC\x82\xAC\xEB\x9E\x91|Zo\xC3\xAB\n");

  // A file without records is a success with no output, not an error.
  r = Run({"records", File("empty.txt", "")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(ToolTest, SortOrders) {
  // Two prefixed titles compare by their numbers: <2>Zebra before <10>Apple.
  std::string path = File("prefixes.txt", "1|<10>Apple\n2|<2>Zebra\n3|<1>Mango\n");
  RunResult r = Run({"sort", path, "--key", "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000003|<1>Mango\n000002|<2>Zebra\n000001|<10>Apple\n");
  // Options may stand before the file as well as after it.
  r = Run({"sort", "--descending", "--key", "1", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000001|<10>Apple\n000002|<2>Zebra\n000003|<1>Mango\n");

  // Others compare upper-cased: Apple before banana.
  path = File("titles.txt", "1|banana|x\n2|cherry|y\n3|Apple|z\n");
  r = Run({"sort", path, "--key", "1"});
  EXPECT_EQ(r.out, "000003|Apple|z\n000001|banana|x\n000002|cherry|y\n");
  // Key 2 is the singer, so the order z, y, x decides and the titles play no part.
  r = Run({"sort", path, "--key", "2", "--descending"});
  EXPECT_EQ(r.out, "000003|Apple|z\n000002|cherry|y\n000001|banana|x\n");

  // Key 0 compares song numbers as text.
  path = File("numbers.txt", "999999|a\n1000000|b\n5|cc\n");
  // As text 000005 comes before 1000000, and that before 999999, because the first characters 0, 1
  // and 9 decide. The seven-digit number thus sorts ahead of a smaller one.
  r = Run({"sort", path, "--key", "0"});
  EXPECT_EQ(r.out, "000005|cc\n1000000|b\n999999|a\n");
}

TEST_F(ToolTest, LanguageName) {
  std::string csv = File("ISO 639-2 codes.txt", "\"Spanish; Castilian\",\"spa\"\n");
  // Only the part of the name before the semicolon is printed.
  RunResult r = Run({"language-name", "spa", "--table", csv});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Spanish\n");
  // A code the table does not list comes back unchanged.
  r = Run({"language-name", "kor", "--table", csv});
  EXPECT_EQ(r.out, "kor\n");

  // The default table is the one in the data folder.
  std::string data = dir_.Join("data");
  // File does not create folders, so the data folder has to be made before the table is written
  // into it.
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  File("data/ISO 639 3-letter codes.txt", "kor            Korean\n");
  // Set in this process because Run hands its environment on to the child, and removed right after
  // the run so that later ones do not see it.
  setenv("CUEPAD_DATA_DIR", data.c_str(), 1);
  r = Run({"language-name", "kor"});
  unsetenv("CUEPAD_DATA_DIR");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Korean\n");
}

TEST_F(ToolTest, SampleAndIsoTable) {
  std::string a = dir_.Join("a.txt"), b = dir_.Join("b.txt");
  for (const std::string& out : {a, b}) {
    RunResult r =
        Run({"sample", "--songs", "300", "--seed", "9", "--encoding", "utf8", "--line-end", "lf", "--sections", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // The same options and seed must give the same bytes in both files.
  EXPECT_EQ(ReadAll(a), ReadAll(b));
  // These bytes are the UTF-8 byte order mark. The check also rules out that the two files were
  // equal only because both were empty.
  EXPECT_EQ(ReadAll(a).substr(0, 3), "\xEF\xBB\xBF");
  RunResult r = Run({"records", a});
  EXPECT_EQ(r.exit_code, 0);
  // Each record is one line, so the section lines asked for with --sections must not be counted as
  // songs.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 300);

  std::string table = dir_.Join("ISO 639-2 codes.txt");
  // Reads the table of the system's iso-codes package, so this step needs that package installed.
  r = Run({"iso-table", "--from", "/usr/share/iso-codes/json/iso_639-2.json", "--format", "csv", table});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Run({"language-name", "fre", "--table", table});
  EXPECT_EQ(r.out, "French\n");
}

TEST_F(ToolTest, BadArgumentsAndFilesFail) {
  std::string list = File("list.txt", "1|a|b\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* says;  // part of the message on stderr
  };
  // Each row is one failing call. The sort keys cover text, a negative number and one too large
  // for 64 bits, which must all be refused with the same message instead of wrapping to a valid
  // key.
  const Case cases[] = {
      {{}, 2, "usage"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"records"}, 2, "missing"},
      {{"records", list, list}, 2, "expected one"},
      {{"records", "--bogus", list}, 2, "unknown option --bogus"},
      {{"records", dir_.Join("absent.txt")}, 1, "no such file"},
      {{"records", dir_.path()}, 1, "folder"},
      {{"sort", list}, 2, "--key"},
      {{"sort", list, "--key"}, 2, "needs a value"},
      {{"sort", list, "--key", "x"}, 2, "sort key code"},
      {{"sort", list, "--key", "-1"}, 2, "sort key code"},
      {{"sort", list, "--key", "99999999999999999999"}, 2, "sort key code"},
      {{"sort", list, "--key", "1", "--key", "2"}, 2, "twice"},
      {{"sort", dir_.Join("absent.txt"), "--key", "1"}, 1, "no such file"},
      {{"language-name"}, 2, "missing"},
      {{"language-name", "eng", "--table", dir_.Join("absent.txt")}, 1, "cannot read table"},
      {{"sample", "--songs", "many", dir_.Join("s.txt")}, 2, "--songs"},
      {{"sample", "--encoding", "latin9", dir_.Join("s.txt")}, 2, "utf16, utf8 or ansi"},
      {{"sample", "--line-end", "cr", dir_.Join("s.txt")}, 2, "lf or crlf"},
      {{"sample", dir_.Join("no/such/folder/s.txt")}, 1, "cannot write"},
      {{"iso-table", dir_.Join("t.txt")}, 2, "--from"},
      {{"iso-table", "--from", list, dir_.Join("t.txt")}, 1, "no iso-codes"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += " " + a;
    // Adds the command line to each failure message in this round, as the checks are the same for
    // all rows.
    SCOPED_TRACE("cuepad-catalogue" + joined);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Failing calls must keep standard output empty, so that a caller reading it does not take an
    // error text for data.
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ToolTest, Help) {
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  for (const char* name : {"records", "sort", "language-name", "sample", "iso-table"}) {
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
  }
  // Help is answered before the arguments are checked: without --help this call lacks its file and
  // key and would be an error.
  r = Run({"sort", "--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("usage: cuepad-catalogue sort FILE --key K"), std::string::npos) << r.out;
}

}  // namespace
