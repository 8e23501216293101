/*
 * Fills one list of records from either a playlist on disk or the sample generator, then derives
 * the forms that are served. LoadFile and Generate both end in EncodeRecords, which runs records_
 * through Part1 and Part2 to make the wire bytes, so the record text, the file bytes and the wire
 * copies describe the same songs. One of the two has to run before Part1 or Part2 is called, as
 * these index records_ without a bounds check.
 */
#include "tools/cuepad-playersim/catalogue_source.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "catalogue/playlist.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "link/packet_header.h"
#include "link/player_packet_builder.h"

namespace playersim {
namespace {

// Shifting out the low byte first gives the same output on a host of either byte order: u'\r'
// (0x000D) becomes 0D 00.
void AppendUtf16Le(std::string* out, std::u16string_view text) {
  for (char16_t c : text) {
    out->push_back(static_cast<char>(c & 0xFF));
    out->push_back(static_cast<char>(c >> 8));
  }
}

}  // namespace

bool CatalogueSource::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open the catalogue " + path;
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Parsing goes into a local, so a failed load leaves the earlier bytes and records in place.
  PlaylistContents contents;
  if (!ReadPlaylistFile(path, &contents)) {
    *error = "cannot read the catalogue " + path;
    return false;
  }
  file_bytes_ = bytes.str();
  records_ = std::move(contents.records);
  EncodeRecords();
  return true;
}

void CatalogueSource::Generate(std::size_t songs, std::uint64_t seed) {
  SampleCatalogueOptions options;
  options.songs = songs;
  options.seed = seed;
  file_bytes_ = SampleCatalogueBytes(options);
  records_.clear();
  std::u16string lang;
  for (const std::u16string& line : SampleCatalogueLines(options)) {
    PlaylistLine parsed = ParsePlaylistLine(line, lang);
    // A section line sets the language passed to the parser for the lines after it, so the lines
    // must be taken in order.
    if (parsed.kind == PlaylistLineKind::kSection) lang = parsed.text;
    if (parsed.kind == PlaylistLineKind::kRecord) records_.push_back(std::move(parsed.text));
  }
  EncodeRecords();
}

void CatalogueSource::EncodeRecords() {
  // Each record through the reply builder itself, so the bytes are the ones
  // a reply of that record alone would carry after its head.
  constexpr std::size_t kHead = kPacketHeaderSize + 4;  // header, first index
  part1_wire_.Clear();
  part2_wire_.Clear();
  ListPart1Reply one1;
  ListPart2Reply one2;
  one1.records.resize(1);
  one2.records.resize(1);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    one1.records[0] = Part1(i);
    one2.records[0] = Part2(i);
    // The view points into a temporary packet that lives until the end of this statement; that is
    // enough because Add copies the bytes.
    part1_wire_.Add(std::string_view(BuildListPart1Reply(one1)).substr(kHead));
    part2_wire_.Add(std::string_view(BuildListPart2Reply(one2)).substr(kHead));
  }
}

std::string CatalogueSource::PlaylistBytes(bool short_by_one) const {
  if (!short_by_one) return file_bytes_;
  std::string out = "\xFF\xFE";
  AppendUtf16Le(&out, kPlaylistHeaderLine);
  AppendUtf16Le(&out, u"\r\n");
  AppendUtf16Le(&out, kPlaylistHeaderLine2);
  AppendUtf16Le(&out, u"\r\n");
  // Comparing i + 1 with the size, not i with size() - 1, keeps an empty catalogue from wrapping
  // round: three records write two, none write none.
  for (std::size_t i = 0; i + 1 < records_.size(); ++i) {
    AppendUtf16Le(&out, records_[i]);
    AppendUtf16Le(&out, u"\r\n");
  }
  return out;
}

std::uint64_t CatalogueSource::DefaultTimestamp() const {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t at = 0;
  while (at < file_bytes_.size()) {
    // zlib takes the length as a uInt, so a large file goes in slices of at most 1 GiB, with crc
    // carried from one to the next.
    uInt n = static_cast<uInt>(std::min<std::size_t>(file_bytes_.size() - at, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(file_bytes_.data() + at), n);
    at += n;
  }
  return crc == 0 ? 1 : crc;
}

Part1Record CatalogueSource::Part1(std::size_t i) const {
  using namespace song_record;
  std::u16string_view r = records_[i];
  Part1Record p;
  p.index = Field(r, kIndex);
  p.title = Field(r, kTitle);
  p.album = Field(r, kAlbum);
  p.artist = Field(r, kArtist);
  p.lang = LanguageCode(r, false);
  return p;
}

Part2Record CatalogueSource::Part2(std::size_t i) const {
  using namespace song_record;
  std::u16string_view r = records_[i];
  Part2Record p;
  p.g0 = Field(r, kFile);
  p.g1 = Field(r, kPath);
  p.control = Field(r, kCtrl);
  p.info = Field(r, kInfo);
  p.g4 = Field(r, kPhonetic);
  return p;
}

}  // namespace playersim
