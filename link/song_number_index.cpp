/*
 * Finds a song's title, artist and album through a hash map from song number to line position.
 * Follow compares a sampled fingerprint of the catalogue with the one kept from the last Rebuild,
 * which renews map, last number and fingerprint together. Find reads the text from the live
 * catalogue, so it depends on a Follow before it and on the list staying unchanged in between.
 */
#include "link/song_number_index.h"

#include "catalogue/line_list.h"

long long LeadingLineNumber(std::u16string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i == line.size() || line[i] < u'0' || line[i] > u'9') return -1;
  long long v = 0;
  for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9'; ++i) {
    // Growth stops at 2^50, so a long run of digits cannot overflow, yet the value stays far above
    // UINT32_MAX and Rebuild drops it.
    if (v < (1LL << 50)) v = v * 10 + (line[i] - u'0');
  }
  return v;
}

// The result is a view into line and lives no longer than it. In "a|b||d" field 3 is "d"; field 2
// and the missing field 4 both come back empty.
std::u16string_view LineField(std::u16string_view line, int i) {
  std::size_t start = 0;
  for (int k = 0; k < i; ++k) {
    const std::size_t bar = line.find(u'|', start);
    if (bar == std::u16string_view::npos) return {};
    start = bar + 1;
  }
  const std::size_t end = line.find(u'|', start);
  return line.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

CSongNumberIndex::Fingerprint CSongNumberIndex::Take(const LineList* catalogue) {
  Fingerprint f;
  f.list = catalogue;
  f.size = catalogue->size();
  if (f.size == 0) return f;
  for (std::size_t k = 0; k < kSamples; ++k) {
    // Spreads the samples and always includes the last line: 100 lines give 0, 3, 6 and so on up
    // to 93, then 99. Short lists repeat positions.
    const std::size_t i = k == kSamples - 1 ? f.size - 1 : k * f.size / kSamples;
    const std::u16string_view line = catalogue->at(i);
    f.data[k] = line.data();
    f.length[k] = line.size();
  }
  return f;
}

void CSongNumberIndex::Rebuild(const LineList* catalogue) {
  m_first.clear();
  const std::size_t n = catalogue->size();
  m_first.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const long long number = LeadingLineNumber(catalogue->at(i));
    if (number > 0 && number <= static_cast<long long>(UINT32_MAX)) {
      // try_emplace keeps the entry already there, so the first of several lines with one number
      // wins.
      m_first.try_emplace(static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(i));
    }
  }
  m_lastNumber = n == 0 ? -1 : LeadingLineNumber(catalogue->at(n - 1));
  m_built = Take(catalogue);
  m_valid = true;
}

void CSongNumberIndex::Follow(const LineList* catalogue) {
  m_catalogue = catalogue;
  // The old map is kept here, and Find checks for this case itself.
  if (catalogue == nullptr || catalogue->empty()) return;
  if (!m_valid || !(Take(catalogue) == m_built)) Rebuild(catalogue);
}

SongFields CSongNumberIndex::Find(std::uint32_t song) const {
  SongFields out;
  if (song == 0 || m_catalogue == nullptr || m_catalogue->empty() || !m_valid) return out;
  if (m_lastNumber < static_cast<long long>(song)) return out;
  const auto it = m_first.find(song);
  if (it == m_first.end()) return out;
  const std::u16string_view line = m_catalogue->at(it->second);
  out.title = LineField(line, 1);
  out.artist = LineField(line, 2);
  // Field 4 is the empty one in "index|title|artist|lang||album", which puts the album at 5.
  out.album = LineField(line, 5);
  return out;
}
