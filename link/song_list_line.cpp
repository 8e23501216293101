#include "link/song_list_line.h"

#include "link/byte_io.h"
#include "link/song_number_index.h"

namespace {

constexpr std::size_t kLangFieldIndex = 3;
constexpr std::u16string_view kLangPrefix = u"|lang=";

std::size_t Units(std::string_view bytes) { return bytes.size() / 2; }

}  // namespace

void MakePart1Line(const Part1RecordBytes& r, std::u16string* line) {
  const std::string_view lang = r.lang.substr(0, 2 * byte_io::FixedTextUnits(r.lang));
  line->clear();
  line->reserve(Units(r.index) + Units(r.title) + Units(r.artist) + Units(lang) + Units(r.album) + 5);
  byte_io::AppendUtf16Be(line, r.index);
  line->push_back(u'|');
  byte_io::AppendUtf16Be(line, r.title);
  line->push_back(u'|');
  byte_io::AppendUtf16Be(line, r.artist);
  line->push_back(u'|');
  byte_io::AppendUtf16Be(line, lang);
  line->append(u"||");
  byte_io::AppendUtf16Be(line, r.album);
}

void AppendPart2Fields(const Part2RecordBytes& r, std::u16string* line) {
  // The language is taken before the line grows (the view would not survive).
  const std::u16string_view field = LineField(*line, kLangFieldIndex);
  const bool tagged = field.size() == 3;
  const char16_t lang[3] = {tagged ? field[0] : u'\0', tagged ? field[1] : u'\0', tagged ? field[2] : u'\0'};
  const bool bracketed = r.control.size() >= 2 && r.control[0] == '\0' && r.control[1] == '[';
  // Made at its final size and moved in: growing the line in place would
  // round its room up to twice the part-1 line.
  std::u16string out;
  out.reserve(line->size() + 2 + Units(r.control) + (bracketed ? 0 : 4) + Units(r.info) +
              (tagged ? kLangPrefix.size() + 3 : 0));
  out.append(*line);
  out.push_back(u'|');
  if (!bracketed) out.append(u"[](");
  byte_io::AppendUtf16Be(&out, r.control);
  if (!bracketed) out.push_back(u')');
  out.push_back(u'|');
  byte_io::AppendUtf16Be(&out, r.info);
  if (tagged) {
    out.append(kLangPrefix);
    out.append(lang, 3);
  }
  *line = std::move(out);
}
