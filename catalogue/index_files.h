// The sorted index files of the temp folder and "LanguageCount.txt".
//
// A file set for a prefix P ("all" or a language code) has ten files, each
// UTF-16LE with a byte-order mark, one line per list entry, every line ended
// by CR LF:
//   P_index.txt  P_index_idx.txt  P_title.txt  P_title_idx.txt
//   P_artist.txt  P_artist_tit.txt  P_artist_tit_idx.txt
//   P_album.txt  P_album_tit.txt  P_album_tit_idx.txt
// "LanguageCount.txt" has one ANSI line per set written, in the order of
// building: "P : " and ten numbers separated by ',' (the entries of the index
// list, its jump table, the title list, its jump table, the artist group list,
// the artist list, the artist group jump table, the album group list, the album
// list, the album group jump table), ended by CR LF.
//
// Files are written to a temporary name beside them and renamed into place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"

inline constexpr std::string_view kLanguageCountFileName = "LanguageCount.txt";
inline constexpr std::string_view kAllPrefix = "all";

inline constexpr std::string_view kIndexSuffix = "_index.txt";
inline constexpr std::string_view kIndexJumpSuffix = "_index_idx.txt";
inline constexpr std::string_view kTitleSuffix = "_title.txt";
inline constexpr std::string_view kTitleJumpSuffix = "_title_idx.txt";
inline constexpr std::string_view kArtistSuffix = "_artist.txt";
inline constexpr std::string_view kArtistGroupSuffix = "_artist_tit.txt";
inline constexpr std::string_view kArtistGroupJumpSuffix = "_artist_tit_idx.txt";
inline constexpr std::string_view kAlbumSuffix = "_album.txt";
inline constexpr std::string_view kAlbumGroupSuffix = "_album_tit.txt";
inline constexpr std::string_view kAlbumGroupJumpSuffix = "_album_tit_idx.txt";

// Positions of the ten numbers of a counts line.
enum CountSlot : int {
  kCountIndex = 0,
  kCountIndexJumps,
  kCountTitle,
  kCountTitleJumps,
  kCountArtistGroups,
  kCountArtist,
  kCountArtistGroupJumps,
  kCountAlbumGroups,
  kCountAlbum,
  kCountAlbumGroupJumps,
  kCountSlots,
};
using LanguageCounts = std::array<std::int64_t, kCountSlots>;

// The counts line without its line end: "eng : 1200,12,...".
std::u16string FormatLanguageCountsLine(std::u16string_view prefix, const LanguageCounts& counts);

// Reads the ten numbers after the first ':' of a counts line: for each, white
// space is skipped, a decimal number is read, and reading goes on after the
// next ','. Numbers that are missing, not numeric or negative read as 0; very
// large ones saturate (callers bound list sizes by the files, never by these).
// False, with all zeros, when the line holds no ':'.
bool ParseLanguageCounts(std::u16string_view line, LanguageCounts* counts);

// Bytes of a file of lines as the builder writes it.
std::string EncodeLinesFile(const LineList& lines);

// Writes lines to path (temporary file, then rename). False on failure.
bool WriteLinesFile(const std::string& path, const LineList& lines);

// Writes the ANSI text of a counts file (lines already ended) to path.
bool WriteAnsiFile(const std::string& path, std::u16string_view text);
