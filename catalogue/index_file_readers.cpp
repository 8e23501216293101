#include "catalogue/index_file_readers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "catalogue/stdio_file_ex.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

namespace {

static_assert(std::endian::native == std::endian::little, "index files are read as UTF-16LE in place");

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr std::size_t kCountsPrefixUnits = 3;

// A file's bytes as UTF-16 units, read straight into a buffer of its size
// (the index files are UTF-16LE; this host is little-endian).
bool ReadUnits(const std::string& path, std::unique_ptr<char16_t[]>* buffer, std::size_t* units) {
  platform::Env* env = platform::CurrentEnv();
  std::unique_ptr<platform::File> file = env->OpenFile(path, platform::OpenMode::kRead);
  if (!file) return false;
  const std::int64_t size = file->Seek(0, platform::SeekOrigin::kEnd);
  if (size < 0 || file->Seek(0, platform::SeekOrigin::kBegin) != 0) return false;
  const std::size_t capacity = static_cast<std::size_t>(size) / 2;
  buffer->reset(new (std::nothrow) char16_t[capacity + 1]);
  if (!*buffer) return false;
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(buffer->get());
  const std::size_t want = capacity * 2;
  while (got < want) {
    const std::int64_t n = file->Read(bytes + got, want - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  *units = got / 2;
  return true;
}

std::int64_t FileBytes(const std::string& path) { return platform::CurrentEnv()->FileSize(path); }

template <typename PlaceLine>
void SplitUnits(const char16_t* p, std::size_t n, PlaceLine&& place) {
  std::size_t i = 0;
  if (n > 0 && p[0] == kByteOrderMark) i = 1;
  std::size_t start = i;
  while (i < n) {
    const char16_t c = p[i];
    if (c == u'\n' || c == u'\r') {
      place(std::u16string_view(p + start, i - start));
      i += (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) place(std::u16string_view(p + start, n - start));
}

bool EqualNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void SplitWholeFileLines(std::u16string_view text, const std::function<void(std::u16string_view)>& line) {
  SplitUnits(text.data(), text.size(), line);
}

std::size_t BoundedRecordListSize(std::int64_t wanted, std::int64_t file_bytes) {
  if (wanted <= 0 || file_bytes <= 0) return 0;
  return static_cast<std::size_t>(std::min(wanted, file_bytes / 2));
}

std::size_t BoundedLineListSize(std::int64_t wanted, std::int64_t file_bytes) {
  if (wanted <= 0 || file_bytes <= 0) return 0;
  return static_cast<std::size_t>(std::min(wanted, file_bytes));
}

bool ReadWholeFile(const std::string& path, TextLineList* list, std::int64_t size) {
  list->Clear();
  std::unique_ptr<char16_t[]> buffer;
  std::size_t units = 0;
  if (!ReadUnits(path, &buffer, &units)) return false;
  list->Resize(BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2));
  list->Reserve(list->size(), units);
  std::size_t i = 0;
  SplitUnits(buffer.get(), units, [&](std::u16string_view line) {
    if (i < list->size()) {
      list->Set(i, line);
    } else {
      list->Add(line);
    }
    ++i;
  });
  return true;
}

bool ReadWholeFile(const std::string& path, const std::shared_ptr<RecordStore>& store, RecordRefList* list,
                   std::int64_t size) {
  list->SetStore(store);
  std::vector<std::uint32_t>& ids = list->ids();
  ids.clear();
  std::unique_ptr<char16_t[]> buffer;
  std::size_t units = 0;
  if (!ReadUnits(path, &buffer, &units)) return false;
  ids.assign(BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2), RecordRefList::kEmptyEntry);

  // Lines already in the store refer to it. When the store is empty or most
  // lines are new, the file's buffer itself becomes part of the store and new
  // records are views into it; otherwise new lines are copied.
  store->EnableIndex(ids.size());
  const bool adopt = store->size() == 0;
  const char16_t* base = adopt ? store->AdoptBuffer(std::move(buffer), units + 1) : buffer.get();
  std::size_t i = 0;
  SplitUnits(base, units, [&](std::u16string_view line) {
    const std::uint64_t hash = RecordStore::Hash(line);
    std::uint32_t id = store->Find(line, hash);
    if (id == RecordStore::kNotFound) id = adopt ? store->AddView(line) : store->Add(line);
    if (i < ids.size()) {
      ids[i] = id;
    } else {
      ids.push_back(id);
    }
    ++i;
  });
  return true;
}

bool ReadLines(const std::string& path, TextLineList* list, std::int64_t size) {
  list->Clear();
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return false;
  list->Resize(BoundedLineListSize(size, FileBytes(path)));
  std::u16string line;
  for (std::size_t i = 0; file.ReadString(line); ++i) {
    if (i < list->size()) {
      list->Set(i, line);
    } else {
      list->Add(line);
    }
  }
  return true;
}

void ReadTrimmedLines(const std::string& path, std::vector<std::u16string>* list) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return;
  std::u16string line;
  while (file.ReadString(line)) {
    const std::u16string_view trimmed = song_record::Trim(line);
    if (!trimmed.empty()) list->emplace_back(trimmed);
  }
}

std::u16string FindLanguageCounts(const std::string& counts_path, std::u16string_view prefix) {
  CStdioFileEx file;
  if (!file.Open(counts_path, CStdioFileEx::modeRead)) return {};
  std::u16string line;
  while (file.ReadString(line)) {
    const std::u16string_view head = song_record::Trim(line).substr(0, kCountsPrefixUnits);
    if (EqualNoCaseAscii(head, prefix)) return line;
  }
  return {};
}

std::u16string FindRecordInIndexFile(const std::string& path, std::u16string_view key) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return {};
  std::u16string line;
  std::u16string joined;
  while (file.ReadString(line)) {
    const std::u16string_view trimmed = song_record::Trim(line);
    if (trimmed.empty()) continue;
    joined.assign(song_record::Field(trimmed, song_record::kTitle));
    joined.push_back(u'+');
    joined.append(song_record::Field(trimmed, song_record::kArtist));
    joined.push_back(u'+');
    joined.append(song_record::Field(trimmed, song_record::kFile));
    if (joined == key) return std::u16string(trimmed);
  }
  return {};
}
