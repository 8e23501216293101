/*
 * Writes line lists as UTF-16LE files with a byte order mark and CR LF after each line, and
 * converts language counts to and from a line of text. The file-writing functions send their bytes
 * through one temporary-file writer, whose commit step puts the finished file in place. Record
 * lists that have a store take a faster route, copying text directly from the store into a reused
 * block. An empty list still gives a file holding the two mark bytes.
 */
#include "catalogue/index_files.h"

#include <bit>
#include <cstring>
#include <memory>

#include "catalogue/record_groups.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

static_assert(std::endian::native == std::endian::little, "index files are UTF-16LE");

constexpr char kUtf16Bom[] = "\xFF\xFE";
constexpr std::size_t kWriteBlockBytes = 1 << 20;
constexpr std::int64_t kCountLimit = INT32_MAX;

void AppendUtf16Le(std::string* out, std::u16string_view text) {
  // The host is little-endian (static_assert below): the units are the bytes.
  out->append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Writes bytes produced block by block to a temporary file beside path, then
// renames it over path.
class TempFileWriter {
 public:
  explicit TempFileWriter(const std::string& path) : path_(path), temp_(path + ".part") {
    file_ = platform::CurrentEnv()->OpenFile(temp_, platform::OpenMode::kWrite);
    ok_ = file_ != nullptr;
  }
  // Unless Commit succeeded, the temporary file is removed here, so an early return or a failed
  // rename leaves path as it was. The handle is closed before the delete.
  ~TempFileWriter() {
    if (file_ || !done_) {
      file_.reset();
      platform::CurrentEnv()->DeleteFile(temp_);
    }
  }
  bool ok() const { return ok_; }
  // The first failure sticks: later blocks are skipped and Commit returns false, so callers need
  // not check each write.
  void Write(std::string_view bytes) {
    if (ok_ && !file_->Write(bytes)) ok_ = false;
  }
  bool Commit() {
    if (ok_ && !file_->Flush()) ok_ = false;
    // Closed before the rename, so that the file is not renamed while this handle is still open.
    file_.reset();
    if (ok_) ok_ = platform::CurrentEnv()->Rename(temp_, path_);
    done_ = ok_;
    return ok_;
  }

 private:
  std::string path_, temp_;
  std::unique_ptr<platform::File> file_;
  bool ok_ = false;
  bool done_ = false;
};

// The lines of a record list: records stand in sorted order all over the
// store, so each is asked for a few lines ahead of its copy, and the place of
// its view twice as far ahead (else fetching the view stalls every line).
void WriteRecordLines(const RecordRefList& list, TempFileWriter* writer) {
  constexpr std::size_t kAhead = 16;
  const RecordStore& store = *list.store();
  const std::vector<std::uint32_t>& ids = list.ids();
  std::string block(kWriteBlockBytes + 4096, '\0');
  std::memcpy(block.data(), kUtf16Bom, 2);
  std::size_t used = 2;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // At i = 0 this asks for the view of entry 32 and the text of entry 16 is asked for below; the
    // view read there was itself requested 16 lines earlier.
    if (i + 2 * kAhead < ids.size()) store.PrefetchView(ids[i + 2 * kAhead]);
    if (i + kAhead < ids.size()) {
      const std::u16string_view ahead = store.Get(ids[i + kAhead]);
      __builtin_prefetch(ahead.data());
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.data()) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.data()) + 128);
    }
    const std::u16string_view line = store.Get(ids[i]);  // an empty entry reads as empty
    const std::size_t bytes = line.size() * sizeof(char16_t);
    // The 4 is the CR LF in UTF-16. With the block at 1,052,672 bytes, a 10-unit line needs 24, so
    // it is flushed first once used passes 1,052,648. Only a line longer than the whole block
    // makes it grow, after its old bytes are written.
    if (used + bytes + 4 > block.size()) {
      writer->Write(std::string_view(block.data(), used));
      used = 0;
      if (bytes + 4 > block.size()) block.resize(bytes + 4);
    }
    if (bytes) std::memcpy(block.data() + used, line.data(), bytes);
    std::memcpy(block.data() + used + bytes, "\r\0\n\0", 4);
    used += bytes + 4;
  }
  writer->Write(std::string_view(block.data(), used));
}

}  // namespace

std::u16string FormatLanguageCountsLine(std::u16string_view prefix, const LanguageCounts& counts) {
  std::u16string line(prefix);
  line += u" : ";
  for (int i = 0; i < kCountSlots; ++i) {
    if (i) line.push_back(u',');
    const std::string digits = std::to_string(counts[static_cast<std::size_t>(i)]);
    line.append(digits.begin(), digits.end());
  }
  return line;
}

bool ParseLanguageCounts(std::u16string_view line, LanguageCounts* counts) {
  // Slots the line does not reach stay 0, as do all of them when there is no colon.
  counts->fill(0);
  const std::size_t colon = line.find(u':');
  if (colon == std::u16string_view::npos) return false;
  std::u16string_view rest = line.substr(colon + 1);
  for (int i = 0; i < kCountSlots; ++i) {
    // rest still holds the later numbers, so parsing has to end at the comma.
    const std::int64_t value = ParseDecimal(rest, kCountLimit);
    (*counts)[static_cast<std::size_t>(i)] = value > 0 ? value : 0;
    const std::size_t comma = rest.find(u',');
    if (comma == std::u16string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return true;
}

std::string EncodeLinesFile(const LineList& lines) {
  std::string out(kUtf16Bom, 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AppendUtf16Le(&out, lines.at(i));
    AppendUtf16Le(&out, u"\r\n");
  }
  return out;
}

bool WriteLinesFile(const std::string& path, const LineList& lines) {
  TempFileWriter writer(path);
  if (!writer.ok()) return false;
  // A record list without a store falls through to the general loop below.
  if (const auto* records = dynamic_cast<const RecordRefList*>(&lines); records && records->store()) {
    WriteRecordLines(*records, &writer);
    return writer.Commit();
  }
  std::string block(kUtf16Bom, 2);
  block.reserve(kWriteBlockBytes + 4096);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AppendUtf16Le(&block, lines.at(i));
    AppendUtf16Le(&block, u"\r\n");
    if (block.size() >= kWriteBlockBytes) {
      writer.Write(block);
      block.clear();
    }
  }
  writer.Write(block);
  return writer.Commit();
}

bool WriteAnsiFile(const std::string& path, std::u16string_view text) {
  TempFileWriter writer(path);
  writer.Write(platform::EncodeCodePage(platform::kAnsiCodePage, text));
  return writer.Commit();
}
