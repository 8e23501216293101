// A sample catalogue as a room player would serve it: a playlist file of any
// size with English, Chinese (chi, zht), Korean, Japanese, French, Spanish,
// German, Italian and Portuguese songs, artists and albums that repeat, sort
// prefixes such as <12>, memos in the ctrl field, "track-genre-year" info,
// file names such as "Name.mp3;2", and either language sections (#kor ...) or
// lang= fields on the records themselves.
//
// The output depends on the options only: the same seed gives the same bytes
// on every machine and with every standard library (our own splitmix64
// generator, no std:: distributions). Used by the tests, the demo and the
// benchmarks, and by `cuepad-catalogue sample`.
//
// In the ANSI encoding (code page 1252) only languages whose text code page
// 1252 can represent are generated, so the file loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SampleEncoding { kUtf16, kUtf8, kAnsi };
enum class SampleLineEnd { kLf, kCrLf };

struct SampleCatalogueOptions {
  std::size_t songs = 1000;
  std::uint64_t seed = 1;
  SampleEncoding encoding = SampleEncoding::kUtf16;
  SampleLineEnd line_end = SampleLineEnd::kCrLf;
  // Group the songs under section lines (#chi, #kor ...) instead of giving
  // each record its own lang= field.
  bool sections = false;
};

// The code page of the ANSI sample files.
inline constexpr int kSampleAnsiCodePage = 1252;

// splitmix64: small, fast, and the same everywhere.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, n); 0 when n is 0. The small bias of the modulo does not
  // matter for sample data.
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }
  // True with the given chance in percent.
  bool Percent(unsigned chance) { return Below(100) < chance; }

 private:
  std::uint64_t state_;
};

// Every line of the file in order, without line ends: comment lines, section
// lines and exactly options.songs song lines.
std::vector<std::u16string> SampleCatalogueLines(const SampleCatalogueOptions& options);

// The file's bytes: byte-order mark (UTF-16LE and UTF-8), the lines in the
// encoding, each followed by the line end.
std::string SampleCatalogueBytes(const SampleCatalogueOptions& options);

// Writes SampleCatalogueBytes to path, replacing it in one step.
bool WriteSampleCatalogue(const std::string& path, const SampleCatalogueOptions& options);
