// cuepad-catalogue build and pack, run as programs: the files are those of
// the client's own build, and a client that unpacks the player's archive and
// takes the fast path gets the lists of a full build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unzip.h>

#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/index_builder.h"
#include "catalogue/language_list.h"
#include "catalogue/sample_catalogue.h"
#include "platform/env.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/shell_sandbox.h"

// Runs the build and pack commands of cuepad-catalogue as child processes on a generated playlist
// and compares what they leave on disk with what RunIndexBuild gives inside this process. The
// fixture writes the playlist before each test. RunTool then starts the program with this
// process's environment, ClientBuild makes the reference build from the same playlist, and Unpack
// plays the client's part for the packed archive. The child's standard output goes to a file,
// which is complete once RunTool has returned.
extern char** environ;

namespace {

using std::string;
using std::u16string;
using std::vector;
using test_support::FileBytes;
using test_support::Lines;
using test_support::Record;

const string kTool = CUEPAD_BINARY_DIR "/cuepad-catalogue";

// Blocks until the child has ended and returns its exit code, or -1 when it could not be started
// or was ended by a signal. Standard error is not redirected, so the tool's messages show up in
// the test's own output.
int RunTool(const vector<string>& args, const string& out_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC matters because tests reuse out.txt: without it a short output would keep the tail of
  // a longer earlier one.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Owns the characters that argv points into. It has to be filled completely before the pointers
  // are taken, since a growing vector moves its strings and would leave them dangling.
  vector<string> storage = {kTool};
  storage.insert(storage.end(), args.begin(), args.end());
  vector<char*> argv;
  for (string& s : storage) argv.push_back(s.data());
  // posix_spawn takes no count; the null pointer marks the end of the arguments.
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Unpacks every entry of a zip into folder (test side, straight minizip).
bool Unpack(const string& archive, const string& folder) {
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  // Stays false after the first failure. The && then skips each later step, so no further file is
  // written, while the loop still runs out and the archive is closed.
  bool ok = true;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[256];
    unz_file_info64 info;
    ok = ok && unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
    ok = ok && unzOpenCurrentFile(zip) == UNZ_OK;
    string bytes(static_cast<std::size_t>(info.uncompressed_size), '\0');
    // One read must deliver the whole entry: a short count or a negative minizip error code both
    // differ from the expected size.
    ok = ok &&
         unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
    // The result is checked because minizip reports a CRC mismatch here, after the entry has been
    // read to its end.
    ok = ok && unzCloseCurrentFile(zip) == UNZ_OK;
    ok = ok && platform::CurrentEnv()->WriteFileAtomic(JoinPath(folder, name), bytes);
  }
  unzClose(zip);
  return ok;
}

// Holds one playlist per test, which the tool and the in-process build both read, so differences
// between their results come from the builders and not from the input.
class CatalogueBuildToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    playlist_ = DataFolder("zemtplaylist.txt");
    SampleCatalogueOptions options;
    options.songs = 600;
    options.seed = 7;
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works on a
    // missing playlist.
    ASSERT_TRUE(WriteSampleCatalogue(playlist_, options));
  }

  // The client's own full build of the playlist into folder.
  IndexBuildOutcome ClientBuild(const string& folder, int mode = 0) {
    IndexBuildInputs in;
    in.catalogue_path = playlist_;
    in.temp_folder = folder;
    in.crc_source_path = playlist_;
    PlaylistContents contents;
    ReadPlaylistFile(playlist_, &contents);
    // The total is the number of records the playlist reader accepts, not the number of lines in
    // the file. The pack test uses the same count for the name of the language list.
    in.list_total = static_cast<long long>(contents.records.size());
    in.index_mode = mode;
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    return out;
  }

  test_support::ShellSandbox sandbox_;
  string playlist_;
};

TEST_F(CatalogueBuildToolTest, BuildWritesTheClientsFilesByteForByte) {
  const string tool_dir = DataFolder("tool"), client_dir = DataFolder("client");
  ASSERT_EQ(RunTool({"build", playlist_, tool_dir, "--index-mode", "3"}, DataFolder("out.txt")), 0);
  ClientBuild(client_dir, 3);
  vector<platform::DirEntry> tool_files, client_files;
  ASSERT_TRUE(platform::CurrentEnv()->ListFolder(tool_dir, &tool_files));
  ASSERT_TRUE(platform::CurrentEnv()->ListFolder(client_dir, &client_files));
  // Has to be fatal: the loop below indexes both lists with one counter and would run past the end
  // of a shorter client list.
  ASSERT_EQ(tool_files.size(), client_files.size());
  // Two empty folders would also compare as equal, so a minimum number of files is required.
  ASSERT_GT(tool_files.size(), 20u);
  for (std::size_t i = 0; i < tool_files.size(); ++i) {
    EXPECT_EQ(tool_files[i].name, client_files[i].name);
    EXPECT_EQ(FileBytes(JoinPath(tool_dir, tool_files[i].name)), FileBytes(JoinPath(client_dir, client_files[i].name)))
        << tool_files[i].name;
  }
}

TEST_F(CatalogueBuildToolTest, BuildShowsTheMergedLanguageList) {
  // Replaces the generated playlist. Songs 1 and 3 are eng, 2 and 5 chi, 4 kor, which gives the
  // counts 2, 2 and 1 in order of first appearance.
  ASSERT_TRUE(test_support::WritePlaylist(
      playlist_, {Record(1, u"a", u"A", u"eng"), Record(2, u"b", u"A", u"chi"), Record(3, u"c", u"A", u"eng"),
                  Record(4, u"d", u"A", u"kor"), Record(5, u"e", u"A", u"chi")}));
  ASSERT_EQ(RunTool({"build", playlist_, DataFolder("t")}, DataFolder("out.txt")), 0);
  EXPECT_EQ(FileBytes(DataFolder("out.txt")), "eng|2\nchi|2\nkor|1\n");
}

TEST_F(CatalogueBuildToolTest, BuildRefusesAFolderThatHoldsOtherFiles) {
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(DataFolder("mine")));
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(DataFolder("mine/letter.txt"), "keep me"));
  // A refused folder ends with exit code 1, while the unknown index mode below is an argument
  // error and ends with 2. The file that was there must come through unchanged.
  EXPECT_EQ(RunTool({"build", playlist_, DataFolder("mine")}, DataFolder("out.txt")), 1);
  EXPECT_EQ(FileBytes(DataFolder("mine/letter.txt")), "keep me");
  EXPECT_EQ(RunTool({"build", playlist_, DataFolder("x"), "--index-mode", "7"}, DataFolder("out.txt")), 2);
}

TEST_F(CatalogueBuildToolTest, PackThroughTheFastPathGivesTheListsOfAFullBuild) {
  const string served = DataFolder("served");
  ASSERT_EQ(RunTool({"pack", playlist_, served}, DataFolder("out.txt")), 0);
  // build.txt: sortable.zip SIZE language_CRC_TOTAL.txt 0xZIPCRC
  const string line = FileBytes(JoinPath(served, "build.txt"));
  PlaylistContents contents;
  ReadPlaylistFile(playlist_, &contents);
  char expected[128];
  // The two CRCs are printed differently: the one in the list name without padding, the one of the
  // archive with eight digits. A CRC of 0x00ab12cd would read ab12cd in the name but 0x00ab12cd in
  // the last column.
  std::snprintf(expected, sizeof expected, "sortable.zip %lld language_%x_%zu.txt 0x%08x\r\n",
                static_cast<long long>(platform::CurrentEnv()->FileSize(JoinPath(served, "sortable.zip"))),
                ZipCrc32OfFile(playlist_), contents.records.size(), ZipCrc32OfFile(JoinPath(served, "sortable.zip")));
  // Compares the whole file, so build.txt must hold exactly this one line with its CR LF.
  EXPECT_EQ(line, expected);
  EXPECT_FALSE(platform::CurrentEnv()->Exists(JoinPath(served, "sortable.build")));

  // A client unpacks the archive into its temp folder and builds with the name.
  const string temp = DataFolder("temp");
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(temp));
  ASSERT_TRUE(Unpack(JoinPath(served, "sortable.zip"), temp));
  IndexBuildInputs in;
  in.catalogue_path = DataFolder("serverlist.txt");  // not there: the name is enough
  in.temp_folder = temp;
  // Stands in for the playlist: the name carries its CRC and song count, the two values that tie
  // the unpacked lists to it.
  in.language_list_name =
      LanguageListFileName(ZipCrc32OfFile(playlist_), static_cast<long long>(contents.records.size()));
  IndexBuildOutcome fast;
  RunIndexBuild(in, &fast);
  // The comparisons below say something about the archive only if the fast path was really taken.
  ASSERT_TRUE(fast.fast_path);
  // Uses index mode 0, the default of ClientBuild; the pack command above was also given no mode.
  const IndexBuildOutcome full = ClientBuild(DataFolder("client"));
  EXPECT_EQ(Lines(fast.lists.languages), Lines(full.lists.languages));
  EXPECT_EQ(test_support::FileSetLines(fast.lists), test_support::FileSetLines(full.lists));
}

}  // namespace
