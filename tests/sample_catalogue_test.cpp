/*
 * Checks the generated sample playlists at three levels: the random sequence they draw on, the
 * bytes produced in memory and on disk, and the records those bytes hold. The generator tests fill
 * one options struct and hand it to SampleCatalogueBytes, WriteSampleCatalogue or
 * SampleCatalogueLines, so equal options must give equal output. Lines then pass through the
 * playlist parser, and song_record picks out the fields. Seeds are fixed where counts are checked,
 * which makes the thresholds repeatable from run to run.
 */
#include "catalogue/sample_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "catalogue/playlist.h"
#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/temp_dir.h"

namespace {

using song_record::Field;

TEST(SplitMix64, KnownSequence) {
  // The reference outputs of splitmix64 for seed 0: the sample files depend
  // on this sequence and nothing else.
  SplitMix64 rng(0);
  // Next() moves the generator on, so these draws must stay in this order on one instance.
  EXPECT_EQ(rng.Next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(rng.Next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(rng.Next(), 0x06C45D188009454FULL);
}

// Runs 3 encodings by 2 line ends by 2 section settings, 12 rounds in all, each going from memory
// to disk, back as raw bytes and then through the playlist reader.
TEST(SampleCatalogue, SameSeedSameBytesAndEveryFormReadsBack) {
  test_support::TempDir dir;
  for (SampleEncoding encoding : {SampleEncoding::kUtf16, SampleEncoding::kUtf8, SampleEncoding::kAnsi}) {
    for (SampleLineEnd line_end : {SampleLineEnd::kLf, SampleLineEnd::kCrLf}) {
      for (bool sections : {false, true}) {
        SampleCatalogueOptions options;
        options.songs = 700;
        options.seed = 42;
        options.encoding = encoding;
        options.line_end = line_end;
        options.sections = sections;
        SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(encoding) << " line end "
                                        << static_cast<int>(line_end) << " sections " << sections);
        std::string bytes = SampleCatalogueBytes(options);
        EXPECT_EQ(SampleCatalogueBytes(options), bytes);
        // The seed goes to 43 only for this comparison and back to 42 afterwards, or the file
        // written below would not match bytes.
        options.seed = 43;
        EXPECT_NE(SampleCatalogueBytes(options), bytes);
        options.seed = 42;

        // All rounds share this path, so each write must replace the previous file entirely; a
        // leftover tail would break the byte comparison.
        std::string path = dir.Join("list.txt");
        ASSERT_TRUE(WriteSampleCatalogue(path, options));
        std::string written;
        ASSERT_TRUE(platform::CurrentEnv()->ReadFile(path, &written));
        EXPECT_EQ(written, bytes);

        PlaylistContents contents;
        ASSERT_TRUE(ReadPlaylistFile(path, &contents));
        // Fatal on a mismatch. Header and section lines must not be counted as records, so the
        // result is exactly 700.
        ASSERT_EQ(contents.records.size(), options.songs);
        // Every record carries six digits or more and at least the album field.
        for (const std::u16string& record : contents.records) {
          EXPECT_GE(Field(record, 0).size(), 6u);
          EXPECT_FALSE(Field(record, 2).empty());
          // The section gives each record its language (English comes
          // before any section and needs none).
          if (sections) {
            // The sample's field 4 ends in the three-letter language code. It must hold at least
            // three units, because the unsigned subtraction would otherwise wrap and substr would
            // throw.
            std::u16string_view path = Field(record, 4);
            EXPECT_EQ(song_record::LanguageCode(record, false), path.substr(path.size() - 3));
          }
        }
      }
    }
  }
}

TEST(SampleCatalogue, AnsiFilesLoseNothing) {
  SampleCatalogueOptions options;
  options.songs = 2000;
  options.encoding = SampleEncoding::kAnsi;
  for (const std::u16string& line : SampleCatalogueLines(options)) {
    // A character the code page can't hold would come back changed from this round trip, so
    // equality shows that the ANSI form keeps the whole line.
    std::string bytes = platform::EncodeCodePage(kSampleAnsiCodePage, line);
    ASSERT_EQ(platform::DecodeCodePage(kSampleAnsiCodePage, bytes, false), line) << platform::Utf16ToUtf8(line);
  }
}

// Tells whether at least one UTF-16 unit lies in the range, both ends included. Empty text gives
// false, and surrogate pairs are not joined, so the bounds must be single-unit characters.
bool Holds(std::u16string_view text, char16_t low, char16_t high) {
  for (char16_t c : text) {
    if (c >= low && c <= high) return true;
  }
  return false;
}

TEST(SampleCatalogue, HoldsWhatTheCatalogueNeeds) {
  SampleCatalogueOptions options;
  options.songs = 3000;
  options.seed = 7;
  std::vector<std::u16string> lines = SampleCatalogueLines(options);
  // 3000 songs and the two header lines make 3002 lines; sections are not yet switched on here.
  ASSERT_EQ(lines.size(), options.songs + 2);
  EXPECT_EQ(lines[0], kPlaylistHeaderLine);

  std::map<std::u16string, int> per_language;
  std::set<std::u16string> artists, albums, numbers;
  int prefixed = 0, memos = 0, versioned_files = 0;
  for (const std::u16string& line : lines) {
    PlaylistLine parsed = ParsePlaylistLine(line, u"");
    if (parsed.kind != PlaylistLineKind::kRecord) continue;
    const std::u16string& record = parsed.text;
    // Passing true folds variant codes, such as zho into chi and fre into fra, so each language is
    // counted under one key.
    std::u16string lang = song_record::LanguageCode(record, true);
    ++per_language[lang];
    std::u16string_view title = Field(record, 1);
    // The ranges are the Unicode blocks for Han characters and, below, Hangul syllables. Japanese
    // accepts kana or Han, since a title may be written in kanji alone.
    if (lang == u"chi" || lang == u"zht") {
      EXPECT_TRUE(Holds(title, 0x4E00, 0x9FFF)) << platform::Utf16ToUtf8(title);
    }
    if (lang == u"kor") {
      EXPECT_TRUE(Holds(title, 0xAC00, 0xD7A3)) << platform::Utf16ToUtf8(title);
    }
    if (lang == u"jpn") {
      EXPECT_TRUE(Holds(title, 0x3040, 0x30FF) || Holds(title, 0x4E00, 0x9FFF));
    }
    if (!title.empty() && title[0] == u'<') ++prefixed;
    if (!song_record::MemoOf(Field(record, 6)).empty()) ++memos;
    if (Field(record, 3).find(u';') != std::u16string_view::npos) ++versioned_files;
    // Field 7 has dash-separated parts, and the third is a four-digit year: 03-Pop-1999 gives
    // 1999. An empty field must give an empty part.
    EXPECT_EQ(song_record::SubField(Field(record, 7), 2).size(), Field(record, 7).empty() ? 0u : 4u);
    // The sets store their own strings, because the views point into parsed, which ends with this
    // iteration.
    artists.emplace(Field(record, 2));
    albums.emplace(Field(record, 5));
    numbers.emplace(Field(record, 0));
  }
  for (const char16_t* code : {u"eng", u"chi", u"zht", u"kor", u"jpn", u"fra", u"spa"}) {
    // A language that never occurred gets a zero entry from operator[], so it fails this check
    // rather than throwing.
    EXPECT_GT(per_language[code], 20) << platform::Utf16ToUtf8(code);
  }
  EXPECT_GT(prefixed, 20);
  EXPECT_GT(memos, 300);
  EXPECT_GT(versioned_files, 300);
  EXPECT_EQ(numbers.size(), options.songs);      // song numbers are unique
  // With 3000 songs the limits are fewer than 750 artists and, below, fewer than 1500 albums.
  EXPECT_LT(artists.size(), options.songs / 4);  // artists repeat
  EXPECT_LT(albums.size(), options.songs / 2);   // and so do albums

  // Section lines for every language but English, which comes first.
  options.sections = true;
  std::set<std::u16string> sections;
  for (const std::u16string& line : SampleCatalogueLines(options)) {
    PlaylistLine parsed = ParsePlaylistLine(line, u"");
    if (parsed.kind == PlaylistLineKind::kSection) sections.insert(parsed.text);
  }
  EXPECT_TRUE(sections.count(u"chi") && sections.count(u"zht") && sections.count(u"kor") && sections.count(u"jpn"));
  EXPECT_FALSE(sections.count(u"eng"));
}

TEST(SampleCatalogue, NoSongs) {
  SampleCatalogueOptions options;
  options.songs = 0;
  EXPECT_EQ(SampleCatalogueLines(options).size(), 2u);  // the header lines
}

}  // namespace
