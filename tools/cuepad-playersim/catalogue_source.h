// The simulated player's song catalogue: read from a playlist file or
// generated, and offered in the two shapes a player serves it in: the
// playlist file over HTTP (zemtplaylist.txt) and part-1/part-2 records over
// the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/packet_messages.h"
#include "tools/cuepad-playersim/encoded_records.h"

namespace playersim {

class CatalogueSource {
 public:
  // Reads the playlist file at path (any encoding the client reads). The
  // file's bytes are served unchanged. Returns false when it cannot be read.
  bool LoadFile(const std::string& path, std::string* error);

  // A generated sample catalogue of `songs` songs (same seed, same bytes).
  void Generate(std::size_t songs, std::uint64_t seed);

  std::size_t size() const { return records_.size(); }
  const std::vector<std::u16string>& records() const { return records_; }

  // The playlist file as served. short_by_one: without its last record
  // (written UTF-16LE with a byte-order mark, header lines and CR LF).
  std::string PlaylistBytes(bool short_by_one) const;

  // A version number for the list-info reply: the CRC-32 of the served
  // playlist, never 0 (the client acts only on a non-zero timestamp).
  std::uint64_t DefaultTimestamp() const;

  // The link's view of record i: number, title, album, artist and the 3-unit
  // language; and file, path, ctrl, info and the phonetic field.
  Part1Record Part1(std::size_t i) const;
  Part2Record Part2(std::size_t i) const;
  // The same records as the list replies carry them (made once, at load).
  const EncodedRecords& Part1Wire() const { return part1_wire_; }
  const EncodedRecords& Part2Wire() const { return part2_wire_; }

 private:
  void EncodeRecords();

  EncodedRecords part1_wire_;
  EncodedRecords part2_wire_;
  std::vector<std::u16string> records_;
  std::string file_bytes_;
};

}  // namespace playersim
