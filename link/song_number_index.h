// Song numbers to catalogue lines in constant time, for the queue and the
// favourites rows: the dispatcher looks up every entry of a queue reply, and a
// reply may hold thousands.
//
// The index is built from the catalogue lines on first use and again whenever
// the catalogue it was built from looks different (another list, size or
// line storage, seen through a sample of its lines), so it follows a build or
// a language switch without being told. A lookup gives what LookUpSong gives:
// the first line whose leading number is the song, and nothing for song 0 or
// for a song above the last line's number.
//
// Window thread only. The catalogue followed must stay alive until the
// lookups after Follow are done.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class LineList;

// The title, artist and album of a song.
struct SongFields {
  std::u16string title, artist, album;
};

// The leading decimal number of a line (after blanks); -1 when it has none.
long long LeadingLineNumber(std::u16string_view line);
// The "|"-separated field i of a line (0-based); empty when there is none.
std::u16string_view LineField(std::u16string_view line, int i);

class CSongNumberIndex {
 public:
  // Makes the index follow catalogue (rebuilt when it changed); once before a
  // run of lookups.
  void Follow(const LineList* catalogue);
  // The fields of song in the catalogue last followed.
  SongFields Find(std::uint32_t song) const;

 private:
  static constexpr std::size_t kSamples = 32;
  struct Fingerprint {
    const LineList* list = nullptr;
    std::size_t size = 0;
    std::array<const char16_t*, kSamples> data{};
    std::array<std::size_t, kSamples> length{};
    bool operator==(const Fingerprint&) const = default;
  };
  static Fingerprint Take(const LineList* catalogue);
  void Rebuild(const LineList* catalogue);

  const LineList* m_catalogue = nullptr;
  Fingerprint m_built;
  bool m_valid = false;
  long long m_lastNumber = -1;
  std::unordered_map<std::uint32_t, std::uint32_t> m_first;  // song -> first line
};
