// The catalogue refresh without a player: build.txt, the listing checks, the
// record count, unpacking with refused entry names, the curl time limit, and
// the song-list sequence's choices that need no download.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/program_version.h"
#include "catalogue/build_description.h"
#include "catalogue/index_files_check.h"
#include "catalogue/language_list.h"
#include "catalogue/playlist.h"
#include "catalogue/sortable_zip.h"
#include "catalogue/unzip_folder.h"
#include "link/client_packet_parser.h"
#include "link/player_http.h"
#include "link/player_packet_builder.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/link_test_base.h"

namespace {

using test_support::SentCodes;

// Later lines win: the first line is complete, yet the name and CRC come from the third. That line
// also has a leading space, a tab between fields and a trailing space, all of which are taken as
// blanks. A name listed with language_ is returned with lang_ (language_1a2b_1200.txt gives
// lang_1a2b_1200.txt), so comparisons have to use the short form. The CRC is hexadecimal in either
// letter case, with or without 0x.
TEST(BuildDescription, LastSortableLineGivesNameAndCrc) {
  BuildDescription d = ParseBuildDescription({u"sortable.zip 1 language_0_1.txt 0x1", u"other line",
                                              u" sortable.zip\t5120 language_1a2b_1200.txt 0xDEADbeef "});
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.language_list_name, u"lang_1a2b_1200.txt");
  EXPECT_TRUE(d.crc_valid);
  EXPECT_EQ(d.crc, 0xDEADBEEFu);
  d = ParseBuildDescription({u"sortable.zip 10 language_9_9.txt abc123"});
  EXPECT_EQ(d.crc, 0xABC123u);
  EXPECT_FALSE(ParseBuildDescription({u"nothing here"}).found);
}

// build.txt is read line by line: a giant line (one of 20 MB) is passed over
// and the last short sortable.zip line counts; a name that is a path is
// found but not usable.
TEST(BuildDescription, GiantLinesArePassedOverAndNamesMustBePlain) {
  test_support::LinkSandbox box;
  platform::Env* env = platform::CurrentEnv();
  // Each long line is 20 << 20 = 20971520 bytes of filler. The first ends in sortable.zip, so a
  // reader that cut it into pieces could take its tail for an entry. The second follows the wanted
  // line and has no line end, and must not displace that line either. The wanted line ends in CR
  // LF, and the CR must not spoil the CRC.
  env->WriteFileAtomic(box.Data("build.txt"), "sortable.zip 1 language_1_1.txt 0x1\n" + std::string(20 << 20, 's') +
                                                  " sortable.zip\n" + "sortable.zip 9 language_2_2.txt 0xab\r\n" +
                                                  std::string(20 << 20, 'b'));
  BuildDescription d = ReadBuildDescription(box.Data("build.txt"));
  EXPECT_TRUE(d.usable());
  EXPECT_EQ(d.language_list_name, u"lang_2_2.txt");
  EXPECT_EQ(d.crc, 0xABu);
  // Four ways to be found but not usable: a name that climbs out of its folder, a name with a
  // subfolder, a CRC that is not hexadecimal, and no fields at all. Found only says that a
  // sortable.zip line was there, so the name may be used only after asking usable().
  for (const char16_t* line : {u"sortable.zip 9 ../language_2_2.txt 0xab", u"sortable.zip 9 a/b.txt 0xab",
                               u"sortable.zip 9 language_2_2.txt 0xnothex", u"sortable.zip"}) {
    d = ParseBuildDescription({line});
    EXPECT_TRUE(d.found);
    EXPECT_FALSE(d.usable()) << platform::Utf16ToUtf8(line);
  }
}

// ListingHtmlLines drops lines without the tag and cuts off what stands before it, so three lines
// become two and "junk " is gone. The favourites lookup wants a letter before favorite.txt: in the
// last line it passes over the plain name and gives gfavorite.txt, and a plain name alone gives an
// empty result.
TEST(PlayerListing, HtmlLinesAndTheSharedFavouritesFile) {
  const std::vector<std::u16string> out = {u"junk <html><a href='mfavorite.txt'>", u"no tag favorite.txt",
                                           u"<html><a href='favorite.txt'> <a href='gfavorite.txt'>"};
  const auto html = ListingHtmlLines(out);
  ASSERT_EQ(html.size(), 2u);
  EXPECT_EQ(html[0], u"<html><a href='mfavorite.txt'>");
  EXPECT_EQ(FavouritesFileInListing(html), u"mfavorite.txt");
  EXPECT_EQ(FavouritesFileInListing({html[1]}), u"gfavorite.txt");
  EXPECT_EQ(FavouritesFileInListing({u"<html>favorite.txt"}), u"");
}

// Of the seven lines two count. Leading blanks are allowed before a number, as in the third line,
// but "12|" is not a record although it has a number and a bar, and the header, the # lines and
// the line without a bar are passed over. A missing file gives -1, which keeps it apart from a
// file with no records.
TEST(CatalogueRecords, CountsRecordLinesOnly) {
  test_support::LinkSandbox box;
  platform::CurrentEnv()->WriteFileAtomic(
      box.Data("p.txt"), ";header|x\r\n#eng\r\n  000001|A|B\r\n12|\r\n000002|C|D\r\nno bar here\r\n   #kor\r\n");
  EXPECT_EQ(CountCatalogueRecords(box.Data("p.txt")), 2);
  EXPECT_EQ(CountCatalogueRecords(box.Data("missing.txt")), -1);
}

// SafeEntryName is checked by itself first, then through a real archive. Backslashes count as
// separators, so "sub\d.txt" becomes "sub/d.txt" and "..\x.txt" is refused like "../x.txt". An
// inner ".." is refused too, and so are drive letters, leading separators and names that come to
// nothing, such as "./".
TEST(UnzipFolder, EntryNamesNeverLeaveTheFolder) {
  struct Case {
    const char* name;
    bool safe;
    const char* relative;
  } cases[] = {
      {"a.txt", true, "a.txt"},
      {"sub/b.txt", true, "sub/b.txt"},
      {"./c.txt", true, "c.txt"},
      {"sub\\d.txt", true, "sub/d.txt"},
      {"../x.txt", false, ""},
      {"sub/../../x", false, ""},
      {"..\\x.txt", false, ""},
      {"/etc/x", false, ""},
      {"\\x", false, ""},
      {"C:x.txt", false, ""},
      {"", false, ""},
      {"./", false, ""},
  };
  for (const Case& c : cases) {
    std::string rel;
    EXPECT_EQ(SafeEntryName(c.name, &rel), c.safe) << c.name;
    // The relative name is compared for accepted entries only; after a refusal its content is not
    // part of what is promised here.
    if (c.safe) {
      EXPECT_EQ(rel, c.relative) << c.name;
    }
  }

  test_support::LinkSandbox box;
  const std::string zip_path = box.Data("test.zip");
  zipFile z = zipOpen(zip_path.c_str(), 0);
  ASSERT_NE(z, nullptr);
  // The two bad names stand between the two good ones, so sub/inner.txt shows that a refusal skips
  // one entry and does not stop the unpacking.
  for (const char* name : {"eng_index.txt", "../outside.txt", "/abs.txt", "sub/inner.txt"}) {
    ASSERT_EQ(zipOpenNewFileInZip(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    const std::string body = std::string("body of ") + name;
    zipWriteInFileInZip(z, body.data(), static_cast<unsigned>(body.size()));
    zipCloseFileInZip(z);
  }
  // The archive must be closed before it is read, because closing writes the central directory
  // that a zip reader starts from.
  zipClose(z, nullptr);

  const std::string folder = box.Data("temp");
  const UnzipResult r = Unzip2Folder(zip_path, folder);
  EXPECT_TRUE(r.opened);
  // Two of four entries are written and two refused. ok() is false even so: one refused entry is
  // enough to make the whole result a failure, while the good files stay on disk.
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(r.refused, (std::vector<std::string>{"../outside.txt", "/abs.txt"}));
  EXPECT_FALSE(r.ok());
  std::string bytes;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(folder + "/eng_index.txt", &bytes));
  EXPECT_EQ(bytes, "body of eng_index.txt");
  EXPECT_TRUE(platform::CurrentEnv()->Exists(folder + "/sub/inner.txt"));
  // From the temp folder, "../outside.txt" would land right here in the data folder, so this is
  // the place to look for an escaped file.
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("outside.txt")));
  EXPECT_NE(box.LogText().find("refused entry ../outside.txt"), std::string::npos);

  // Not a zip at all.
  platform::CurrentEnv()->WriteFileAtomic(box.Data("bad.zip"), "not a zip");
  EXPECT_FALSE(Unzip2Folder(box.Data("bad.zip"), folder).opened);
}

TEST(PlayerHttp, ACurlThatHangsIsEndedAtTheTimeLimit) {
  test_support::LinkSandbox box;
  const std::string curl = box.program_folder() + "/curl";
  // With exec the sleep takes over the shell's process, so ending the started process also ends
  // the sleep and leaves no child behind.
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(curl, "#!/bin/sh\nexec sleep 30\n"));
  ASSERT_EQ(::chmod(curl.c_str(), 0755), 0);
  box.env.manual = false;
  // The limit is 1 second and the script sleeps 30, so a return within 10 seconds can only mean
  // that curl was ended and not waited for.
  ASSERT_TRUE(WriteSetting(settings::kCurlTimeLimitSeconds, 1));
  CPlayerHttp http;
  http.SetAddress(u"127.0.0.1");
  // An old copy is put in place first. After the failed download neither it nor the .part file may
  // remain, or a later step could count the records of a stale list as if they had just arrived.
  platform::CurrentEnv()->WriteFileAtomic(box.Data("zemtplaylist.txt"), "old");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(http.DownloadCatalogue(box.Data("zemtplaylist.txt")), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("zemtplaylist.txt")));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("zemtplaylist.txt.part")));
  EXPECT_NE(box.LogText().find("time limit"), std::string::npos);
}

// The sandbox has no curl in its program folder here. Each question then gets its empty answer,
// false or an empty name, so a caller sees the same as for a player that has no such file.
TEST(PlayerHttp, WithoutCurlNothingIsOnThePlayer) {
  test_support::LinkSandbox box;
  CPlayerHttp http;
  http.SetAddress(u"127.0.0.1");
  EXPECT_FALSE(http.FileOnPlayer(u"build.txt"));
  EXPECT_EQ(http.FavouritesFileOnPlayer(), u"");
  EXPECT_FALSE(http.Download(u"build.txt", box.Data("build.txt")));
}

class SequenceTest : public test_support::LinkTestBase {
 protected:
  std::string ListInfo(std::uint32_t total, std::uint64_t ts) {
    ListInfoReply info;
    info.list_total = total;
    info.timestamp = ts;
    return BuildListInfoReply(info);
  }
  void ReceiveOneSongWithAFolderInTheWay();
};

TEST_F(SequenceTest, ACurrentCacheLeadsStraightToABuild) {
  // The file holds only "x", so the decision rests on the file being there and on the stored
  // setting, not on the list inside. The setting has the timestamp in hexadecimal: "abc" equals
  // 0xabc, and both totals are 2.
  platform::CurrentEnv()->WriteFileAtomic(box.Data("serverlist.txt"), "x");
  ASSERT_TRUE(WriteSetting(settings::kTimestamp, u"Timestamp=abc,ListTotal=2"));
  BringUp();
  Receive(ListInfo(2, 0xabc));
  EXPECT_EQ(host.builds, std::vector<std::string>{DataFolder("serverlist.txt")});
  EXPECT_EQ(link.state().link_stage, 4);
  // Only the status request went out; no list was asked for.
  EXPECT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_STATUS});
}

TEST_F(SequenceTest, AStaleCacheComesOverTheLinkAndIsSaved) {
  platform::CurrentEnv()->WriteFileAtomic(box.Data("serverlist.txt"), "x");
  // The timestamp agrees but the stored total is 3 against 2, and one difference is enough to make
  // the cache stale.
  ASSERT_TRUE(WriteSetting(settings::kTimestamp, u"Timestamp=abc,ListTotal=3"));
  BringUp();
  Receive(ListInfo(2, 0xabc));
  EXPECT_EQ(link.state().link_stage, 2);
  EXPECT_EQ(SentCodes(*shared), (std::vector<std::uint32_t>{PKT_STATUS, PKT_LIST_PART1}));
  ListPart1Reply p1;
  p1.records = {{u"000001", u"T1", u"B1", u"A1", u"eng"}, {u"000002", u"T2", u"B2", u"A2", u"eng"}};
  Receive(BuildListPart1Reply(p1));
  ListPart2Reply p2;
  // Part 2 has as many records as part 1 but leaves their number and title empty. After it arrives
  // the list is complete: it is saved, the setting takes the announced values and one build
  // starts.
  p2.records = {{u"", u"", u"c", u"i", u""}, {u"", u"", u"c", u"i", u""}};
  Receive(BuildListPart2Reply(p2));
  EXPECT_EQ(link.state().link_stage, 4);
  EXPECT_EQ(host.builds.size(), 1u);
  EXPECT_EQ(ReadSetting(settings::kTimestamp), u"Timestamp=abc,ListTotal=2");
  PlaylistContents saved;
  ASSERT_TRUE(ReadPlaylistFile(box.Data("serverlist.txt"), &saved));
  EXPECT_EQ(saved.records.size(), 2u);
}

// A catalogue of one song received over the link while a folder stands
// where serverlist.txt goes, the stored timestamp naming an older copy.
void SequenceTest::ReceiveOneSongWithAFolderInTheWay() {
  platform::CurrentEnv()->CreateFolder(box.Data("serverlist.txt"));
  ASSERT_TRUE(WriteSetting(settings::kTimestamp, u"Timestamp=1,ListTotal=1"));
  BringUp();
  Receive(ListInfo(1, 0x2));
  ListPart1Reply p1;
  p1.records = {{u"000001", u"T1", u"B1", u"A1", u"eng"}};
  Receive(BuildListPart1Reply(p1));
  ListPart2Reply p2;
  p2.records = {{u"", u"", u"c", u"i", u""}};
  Receive(BuildListPart2Reply(p2));
}

TEST_F(SequenceTest, AFailedSaveKeepsTheOldTimestampAndBuildsTheListFromTheRuntimeFolder) {
  // serverlist.txt cannot be replaced (a folder stands in its way): the
  // received list is kept in the runtime folder and built from there, and the
  // timestamp stays that of the old copy, so the next connect fetches again.
  const std::string run = box.dir().Join("run");
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(run));
  box.env.vars["XDG_RUNTIME_DIR"] = run;
  ReceiveOneSongWithAFolderInTheWay();
  EXPECT_EQ(ReadSetting(settings::kTimestamp), u"Timestamp=1,ListTotal=1");
  loop.RunUntil([&] { return !host.builds.empty(); }, 5000);
  ASSERT_EQ(host.builds, std::vector<std::string>{run + "/serverlist.txt"});
  PlaylistContents kept;
  ASSERT_TRUE(ReadPlaylistFile(host.builds[0], &kept));
  ASSERT_EQ(kept.records.size(), 1u);
  EXPECT_EQ(kept.records[0].substr(0, 10), u"000001|T1|");
}

TEST_F(SequenceTest, AFailedSaveWithNowhereToKeepTheListStartsNoBuild) {
  // Neither serverlist.txt nor a runtime or temporary folder can be written.
  const std::string file = box.dir().Join("a-file");
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(file, "x"));
  box.env.vars["XDG_RUNTIME_DIR"] = file;
  box.env.vars["TMPDIR"] = file;
  ReceiveOneSongWithAFolderInTheWay();
  EXPECT_EQ(ReadSetting(settings::kTimestamp), u"Timestamp=1,ListTotal=1");
  EXPECT_FALSE(link.SaveCatalogue());
  EXPECT_EQ(link.state().link_stage, 2);  // nothing saved: no build of a stale list
  EXPECT_TRUE(host.builds.empty());
}

// A timestamp of 0 is not compared at all, even with two records announced: nothing is built and
// the stage stays at 1.
TEST_F(SequenceTest, ZeroTimestampWaits) {
  BringUp();
  Receive(ListInfo(2, 0));
  EXPECT_EQ(link.state().link_stage, 1);
  EXPECT_TRUE(host.builds.empty());
}

// ---- the player's HTTP service as a hostile or broken one might be ---------

// A "curl" in the program folder that serves the files of a folder: the
// listing names them, a download copies one. A file "hang" in the folder makes
// every run hang; every run is noted in "calls".
class FakeServiceTest : public SequenceTest {
 public:
  void SetUp() override {
    served_ = box.dir().Join("served");
    platform::DefaultEnv()->CreateFolder(served_);
    const std::string curl = box.program_folder() + "/curl";
    // The script keeps the value of -o, skips the values of --max-time and --max-filesize, ignores
    // other options and takes what is left as the URL. An option with a value that is not named
    // here would have its value read as a URL. The call is noted before the hang, so hung runs are
    // seen too. Without -o it prints the folder as a single html line, and for a missing file it
    // exits with 22, curl's code for an HTTP error under --fail.
    const std::string script =
        "#!/bin/sh\n"
        "S='" +
        served_ +
        "'\n"
        "out=''; url=''\n"
        "while [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift;; --max-time|--max-filesize) shift;;"
        " -*) ;; *) url=\"$1\";; esac; shift; done\n"
        "echo \"${url##*/}\" >> \"$S.calls\"\n"
        "[ -f \"$S/hang\" ] && exec sleep 30\n"
        "if [ -z \"$out\" ]; then printf '<html>'; ls \"$S\" | tr '\\n' ' '; printf '</html>\\n'; exit 0; fi\n"
        "[ -f \"$S/${url##*/}\" ] || exit 22\n"
        "exec cp \"$S/${url##*/}\" \"$out\"\n";
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(curl, script));
    ASSERT_EQ(::chmod(curl.c_str(), 0755), 0);
    link.SetServerAddress(u"127.0.0.2");
  }
  // A failed ASSERT here leaves only this helper; the calling test is marked as failed but goes
  // on.
  void Serve(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(served_ + "/" + name, bytes));
  }
  // The log lies beside the served folder, not in it, so it is not listed and survives when that
  // folder is emptied. With no log yet the text stays empty, which reads as no calls.
  std::string Calls() {
    std::string text;
    platform::DefaultEnv()->ReadFile(served_ + ".calls", &text);
    return text;
  }
  // A catalogue of n records as a playlist file.
  static std::string Playlist(int n) {
    std::u16string text = u"\xFEFF";
    for (int i = 1; i <= n; ++i) {
      text += platform::Utf8ToUtf16(std::to_string(100000 + i)) + u"|Title|Artist|f|p|Album\r\n";
    }
    std::string bytes;
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  }
  // A complete set of index files for one language, zipped, and the build.txt
  // line that names it.
  std::string ServeArchive(const std::string& list_name = "lang_1_2.txt") {
    const std::string folder = box.dir().Join("pack");
    platform::DefaultEnv()->CreateFolder(folder);
    std::vector<std::string> names{list_name, "LanguageCount.txt"};
    // The explicit lengths keep the zero bytes, which would otherwise end the string. An octal
    // escape takes at most three digits, so \0002 is a zero byte followed by the digit 2, and the
    // 14 bytes read "eng|2" with CR LF.
    const std::string utf16_line = std::string("\xFF\xFE", 2) + std::string("e\0n\0g\0|\0002\0\r\0\n\0", 14);
    platform::DefaultEnv()->WriteFileAtomic(folder + "/" + list_name, utf16_line);
    platform::DefaultEnv()->WriteFileAtomic(folder + "/LanguageCount.txt", "all : 2,1,2,1,1,2,1,1,2,1\r\n");
    for (const char* prefix : {"all", "eng"}) {
      for (const std::string& n : FileSetNames(prefix)) {
        platform::DefaultEnv()->WriteFileAtomic(folder + "/" + n, Playlist(2));
        names.push_back(n);
      }
    }
    platform::ScopedEnv posix(platform::DefaultEnv());
    EXPECT_TRUE(ZipFiles(folder, names, served_ + "/sortable.zip"));
    // The CRC is taken from the finished zip, so it has to come after ZipFiles.
    return FormatSortableZipLine(0, list_name, ZipCrc32OfFile(served_ + "/sortable.zip"));
  }

  std::string served_;
};

// A download whose record count equals the announced total stores the
// timestamp: the next connect builds from the copy without downloading.
TEST_F(FakeServiceTest, AnHttpDownloadIsCurrentAtTheNextConnect) {
  // No build.txt is served, so the refresh goes on to the playlist. Its 3 records equal the
  // announced total, and 0x77 is stored as the digits 77 without a prefix.
  Serve("zemtplaylist.txt", Playlist(3));
  BringUp();
  Receive(ListInfo(3, 0x77));
  EXPECT_EQ(link.state().link_stage, 4);
  EXPECT_EQ(ReadSetting(settings::kTimestamp), u"Timestamp=77,ListTotal=3");
  EXPECT_NE(Calls().find("zemtplaylist.txt"), std::string::npos);

  // The log is removed so that what follows holds the second connect's calls only. The builds are
  // not cleared, hence the expected 2.
  platform::DefaultEnv()->DeleteFile(served_ + ".calls");
  link.CloseLink();
  BringUp();
  Receive(ListInfo(3, 0x77));
  EXPECT_EQ(link.state().link_stage, 4);
  EXPECT_EQ(host.builds.size(), 2u);
  EXPECT_EQ(Calls().find("zemtplaylist.txt"), std::string::npos) << Calls();
}

// A fast path that cannot be used falls back to the playlist download as a
// missing one does, writes no "strVersion" and names no language list.
TEST_F(FakeServiceTest, AFastPathThatFailsFallsBackToThePlaylist) {
  struct Case {
    const char* what;
    std::function<void(FakeServiceTest*)> serve;
  };
  // Each case breaks the fast path at another point. In the path case, "sortable.zip 0 " is 15
  // characters long, so inserting at 15 puts "../" right before the list name.
  const Case cases[] = {
      {"unreadable archive",
       [](FakeServiceTest* t) {
         t->Serve("sortable.zip", "PK\x03\x04 not really a zip");
         t->Serve("build.txt", FormatSortableZipLine(30, "lang_1_2.txt", 0x1234));
       }},
      {"binary build.txt",
       [](FakeServiceTest* t) {
         t->ServeArchive();
         static constexpr char kBinary[] = "\0\xFF\xFEsortable.zip\x01\x02\0\0\x9C";
         // The length is given so that the inner zero bytes are kept; the minus 1 leaves off the
         // zero that ends the literal.
         t->Serve("build.txt", std::string(kBinary, sizeof kBinary - 1));
       }},
      {"list name that is a path",
       [](FakeServiceTest* t) { t->Serve("build.txt", t->ServeArchive("lang_1_2.txt").replace(15, 0, "../")); }},
      {"archive missing a named file",
       [](FakeServiceTest* t) { t->Serve("build.txt", t->ServeArchive("lang_1_2.txt").replace(22, 9, "9_9.txt")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Served files, setting, link and builds are all set back for each case, so one build and an
    // unchanged "old" belong to this case alone.
    platform::DefaultEnv()->DeleteFolderTree(served_, false);
    c.serve(this);
    Serve("zemtplaylist.txt", Playlist(2));
    WriteSetting(settings::kStrVersion, u"old");
    link.CloseLink();
    host.builds.clear();
    BringUp();
    Receive(ListInfo(2, 0x99));
    EXPECT_EQ(link.state().link_stage, 4);
    EXPECT_EQ(host.builds.size(), 1u);
    EXPECT_EQ(link.language_list_name(), u"");
    EXPECT_EQ(ReadSetting(settings::kStrVersion), u"old");
    PlaylistContents saved;
    ASSERT_TRUE(ReadPlaylistFile(box.Data("serverlist.txt"), &saved));
    EXPECT_EQ(saved.records.size(), 2u);
  }
}

TEST_F(FakeServiceTest, AGoodArchiveIsUnpackedAndNamed) {
  Serve("build.txt", ServeArchive());
  BringUp();
  Receive(ListInfo(2, 0x99));
  EXPECT_EQ(link.state().link_stage, 4);
  EXPECT_EQ(link.language_list_name(), u"lang_1_2.txt");
  // The version is stored only when the archive was really unpacked; the failing cases above leave
  // the old value.
  EXPECT_EQ(ReadSetting(settings::kStrVersion), std::u16string(kProgramVersion));
  EXPECT_TRUE(IndexFilesComplete(TempIndexFolder(), u"lang_1_2.txt"));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(IndexUnpackStagingFolder(TempIndexFolder())));
}

// After a cut-off unpack the archive's CRC and "strVersion" say current but
// the temp folder is empty: the archive is fetched and unpacked again rather
// than leaving the room without songs.
TEST_F(FakeServiceTest, AnEmptiedTempFolderIsNotCurrent) {
  Serve("build.txt", ServeArchive());
  // The data folder gets the very bytes that are served, so the archive's CRC matches build.txt
  // and only the emptied temp folder can call for a new fetch.
  platform::DefaultEnv()->WriteFileAtomic(box.Data("sortable.zip"), [&] {
    std::string bytes;
    platform::DefaultEnv()->ReadFile(served_ + "/sortable.zip", &bytes);
    return bytes;
  }());
  WriteSetting(settings::kStrVersion, std::u16string(kProgramVersion));
  platform::DefaultEnv()->DeleteFolderTree(TempIndexFolder(), false);
  BringUp();
  Receive(ListInfo(2, 0x99));
  EXPECT_EQ(link.language_list_name(), u"lang_1_2.txt");
  EXPECT_NE(Calls().find("sortable.zip"), std::string::npos);
  EXPECT_TRUE(IndexFilesComplete(TempIndexFolder(), u"lang_1_2.txt"));
}

// A service that hangs: the window thread goes on (a notice is shown while
// curl waits), and the refresh falls back to the link when curl's time is up.
TEST_F(FakeServiceTest, AHangingServiceNeverHoldsTheWindowThread) {
  // The script only asks whether this file exists, so it can be empty.
  Serve("hang", "");
  box.env.manual = false;
  WriteSetting(settings::kListingTimeLimitSeconds, 1);
  BringUp();
  // The packet goes in directly and the loop is turned a few times by hand, so the checks below
  // see the fetch while it is still waiting.
  shared->owner->OnSocketReceive(ListInfo(2, 0x99));
  for (int i = 0; i < 5; ++i) loop.RunOnce();
  EXPECT_TRUE(link.FetchRunning());
  EXPECT_EQ(link.state().link_stage, 1);
  shared->owner->OnSocketReceive(BuildNotice(u"Happy hour"));
  EXPECT_EQ(link.state().notice_text, u"Happy hour");
  Turns();
  EXPECT_EQ(link.state().link_stage, 2);
  // Only the last packet is compared: whatever was sent earlier, the fallback must end in a
  // request for the list.
  EXPECT_EQ(SentCodes(*shared).back(), PKT_LIST_PART1);

  // The shared favourites page fetches on a worker too: it still runs when
  // the call has returned.
  link.LoadSharedFavourites();
  EXPECT_TRUE(link.FavouritesFetchRunning());
  Turns();
  EXPECT_FALSE(link.FavouritesFetchRunning());
}

}  // namespace
