// The catalogue lines the link makes from the list records' bytes: the same
// text as decoding every field and joining them, for the awkward cases the
// transfer test does not reach (non-BMP text, a language cut at a zero unit, a
// '|' inside a field, controls that only look bracketed).
#include "link/song_list_line.h"

#include <gtest/gtest.h>

#include <string>

#include "link/byte_io.h"

namespace {

struct Case {
  const char* what;
  std::u16string index, title, album, artist, lang;  // lang: the 3 units as sent
  std::u16string control, info;
  std::u16string part1_line, full_line;
};

TEST(SongListLine, LinesFromRecordBytes) {
  const Case cases[] = {
      {"non-BMP and high-byte text", u"000101", u"中文 🎤", u"Ålbum", u"Zoë", std::u16string(u"cmn", 3), u"[k]v", u"ÿ",
       u"000101|中文 🎤|Zoë|cmn||Ålbum", u"000101|中文 🎤|Zoë|cmn||Ålbum|[k]v|ÿ|lang=cmn"},
      {"language cut at its first zero unit", u"7", u"T", u"", u"A", std::u16string(u"k\0r", 3), u"x", u"i",
       u"7|T|A|k||", u"7|T|A|k|||[](x)|i"},
      {"empty language", u"8", u"T", u"Al", u"A", std::u16string(3, u'\0'), u"", u"", u"8|T|A|||Al",
       u"8|T|A|||Al|[]()|"},
      {"a bar in the title moves field 3", u"9", u"a|b", u"Al", u"Art", std::u16string(u"eng", 3), u"[", u"",
       u"9|a|b|Art|eng||Al", u"9|a|b|Art|eng||Al|[||lang=Art"},
      {"a control that ends in a bracket is not bracketed", u"10", u"T", u"", u"A", std::u16string(u"kor", 3), u"]x[",
       u"n", u"10|T|A|kor||", u"10|T|A|kor|||[](]x[)|n|lang=kor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string index = byte_io::EncodeUtf16Be(c.index), title = byte_io::EncodeUtf16Be(c.title),
                      album = byte_io::EncodeUtf16Be(c.album), artist = byte_io::EncodeUtf16Be(c.artist),
                      lang = byte_io::EncodeUtf16Be(c.lang), control = byte_io::EncodeUtf16Be(c.control),
                      info = byte_io::EncodeUtf16Be(c.info), other = byte_io::EncodeUtf16Be(u"ignored");
    std::u16string line = u"left over from an earlier reply";
    MakePart1Line(Part1RecordBytes{index, title, album, artist, lang}, &line);
    EXPECT_EQ(line, c.part1_line);
    AppendPart2Fields(Part2RecordBytes{other, other, control, info, other}, &line);
    EXPECT_EQ(line, c.full_line);
    EXPECT_EQ(line.capacity(), line.size()) << "the part-2 line is made at its final size";
  }
}

}  // namespace
