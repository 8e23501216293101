// cuepad-catalogue search and readings, run as programs: the same results and
// readings as the library gives, from a playlist and from a build folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/index_files_fixture.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using std::string;
using std::vector;

// Runs the search and readings commands as child processes on five songs and a small set of
// phonetic tables, and checks exit codes and printed lines. Run gives the child a fixed
// environment and captures its output, and Titles cuts that output down to one field per line. The
// search test also feeds a group line printed by one run into the next, so its steps depend on
// their order.
const string kTool = CUEPAD_BINARY_DIR "/cuepad-catalogue";

// The exit code stays -1 unless the child started and ended by itself, so a failed start cannot
// pass for any expected code.
struct RunResult {
  int exit_code = -1;
  string out;
};

class SearchToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPhoneticTables unused;
    ASSERT_TRUE(test_support::LoadFixtureTables(dir_, unused));  // writes the two files into dir_
    playlist_ = dir_.Join("playlist.txt");
    ASSERT_TRUE(test_support::WritePlaylist(
        playlist_,
        {test_support::Record(1, u"中国", u"Wang", u"chi"), test_support::Record(2, u"中國", u"Wang", u"zht"),
         test_support::Record(3, u"中人国", u"Li", u"chi"), test_support::Record(4, u"사랑해", u"Kim", u"kor"),
         test_support::Record(5, u"My Love", u"Kim", u"eng")}));
  }

  // Runs the tool with the data folder in dir_; stdout is kept, stderr dropped.
  RunResult Run(vector<string> args) {
    RunResult result;
    const string out_path = dir_.Join("out.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Works on the by-value copy of the arguments, and comes before the pointers are taken because
    // inserting moves the strings.
    args.insert(args.begin(), kTool);
    vector<char*> argv;
    for (string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    string data = "CUEPAD_DATA_DIR=" + dir_.path();
    string home = "HOME=" + dir_.path();
    // The child sees these two variables and nothing else, so settings of the machine running the
    // test do not reach it. The strings must outlive the spawn call, as envp only points into
    // them.
    char* envp[] = {data.data(), home.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    result.out = ss.str();
    return result;
  }

  // Field 1 of each output line.
  static vector<string> Titles(const string& out) {
    vector<string> titles;
    std::istringstream lines(out);
    for (string line; std::getline(lines, line);) {
      // For (2)|Wang| the bars are at 3 and 8, so the field starts at 4 and is 8 - 3 - 1 = 4
      // characters long: Wang.
      const std::size_t a = line.find('|');
      const std::size_t b = line.find('|', a + 1);
      titles.push_back(line.substr(a + 1, b - a - 1));
    }
    return titles;
  }

  // Serves as the tool's data folder and home, and also holds the playlist, the captured output
  // and the build.
  test_support::TempDir dir_;
  string playlist_;
};

TEST_F(SearchToolTest, SearchFromAPlaylistAndFromABuild) {
  // Only song 1 is expected: song 2 has the same reading but is zht, and song 3 has another
  // character between the two syllables.
  RunResult r = Run({"search", playlist_, "|zhong'guo", "--input-language", "chinese"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Titles(r.out), (vector<string>{"中国"}));
  // The same first syllable typed in zhuyin with zh-TW selects the zht song instead. The tables
  // are named explicitly here, while the search above finds them through the data folder.
  r = Run({"search", playlist_, "|ㄓㄨㄥ", "--input-language", "zh-TW", "--tables", dir_.path()});
  EXPECT_EQ(Titles(r.out), (vector<string>{"中國"}));
  // These are the first consonants of the three syllables of the Korean title, typed without a
  // bar.
  r = Run({"search", playlist_, "ㅅㄹㅎ"});
  EXPECT_EQ(Titles(r.out), (vector<string>{"사랑해"}));
  // Any other input language: the phonetic part is typed text.
  r = Run({"search", playlist_, "|love", "--input-language", "other"});
  EXPECT_EQ(Titles(r.out), (vector<string>{"My Love"}));

  const string build = dir_.Join("build");
  ASSERT_EQ(Run({"build", playlist_, build}).exit_code, 0);
  // The artist page gives the group line; the artist's page searches its slice.
  r = Run({"search", build, "--page", "3", "wang"});
  // rfind with position 0 tests for a prefix only. The 2 counts Wang's songs, 1 and 2.
  ASSERT_EQ(r.out.rfind("(2)|Wang|", 0), 0u) << r.out;
  // Drops the final newline, as the line is passed on as a single argument.
  const string group = r.out.substr(0, r.out.size() - 1);
  r = Run({"search", build, "中", "--page-mode", "2", "--group", group});
  EXPECT_EQ(Titles(r.out), (vector<string>{"中国", "中國"}));
  // Swaps the leading (2) for (1) and keeps the rest. The slice then covers one song, so 中國 drops
  // out although it still matches: the count in the group line limits the search.
  r = Run({"search", build, "中", "--page-mode", "2", "--group", "(1)" + group.substr(3)});
  EXPECT_EQ(Titles(r.out), (vector<string>{"中国"}));

  // Exit code 2 stands for wrong arguments, 1 for a path that cannot be searched.
  EXPECT_EQ(Run({"search", playlist_}).exit_code, 2);
  EXPECT_EQ(Run({"search", playlist_, "a", "--page-mode", "7"}).exit_code, 2);
  EXPECT_EQ(Run({"search", playlist_, "a", "--input-language", "klingon"}).exit_code, 2);
  EXPECT_EQ(Run({"search", dir_.Join("missing.txt"), "a"}).exit_code, 1);
  EXPECT_EQ(Run({"search", dir_.path(), "a"}).exit_code, 1);  // a folder that is not a build
}

TEST_F(SearchToolTest, Readings) {
  RunResult r = Run({"readings", "中 A 国"});
  EXPECT_EQ(r.exit_code, 0);
  // The plain pinyin and zhuyin lines leave out the spaces and the A, the annotated ones keep
  // them. Pinyin shows tones as digits, or as marks when annotated; in zhuyin the first tone of 中
  // carries no mark. The escaped bytes are ō and ó in UTF-8.
  EXPECT_EQ(r.out,
            "pinyin: ZHONG1GUO2\n"
            "zhuyin: ㄓㄨㄥㄍㄨㄛˊ\n"
            "initials: 中A 国\n"
            "annotated pinyin: 中(zh\xC5\x8Dng) A 国(gu\xC3\xB3)\n"
            "annotated zhuyin: 中(ㄓㄨㄥ) A 国(ㄍㄨㄛˊ)\n");
  // The tables folder named here does not exist. Korean initials still come out, so they do not
  // depend on the table files, and the missing tables are no error.
  r = Run({"readings", "사랑 해", "--tables", dir_.Join("none")});
  EXPECT_EQ(r.out, "pinyin: \nzhuyin: \ninitials: ㅅㄹㅎ\nannotated pinyin: 사랑 해\nannotated zhuyin: \n");
}

}  // namespace
