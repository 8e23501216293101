#include "catalogue/unzip_folder.h"

#include <libdeflate.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/folders.h"
#include "base/log.h"
#include "base/work_threads.h"
#include "catalogue/zip_env_streams.h"
#include "platform/env.h"

namespace {

constexpr std::size_t kEntryNameMax = 4096;
// One inflate call fills a block and one write puts it to disk.
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr char kPartSuffix[] = ".part";
constexpr char kStagingSuffix[] = ".new";
constexpr char kRetiredSuffix[] = ".old";

struct Entry {
  std::string name;      // as in the archive
  std::string relative;  // inside the folder
  unz64_file_pos pos{};
  std::uint64_t declared = 0;    // uncompressed size the archive states
  std::uint64_t compressed = 0;  // stored size the archive states
  std::uint32_t crc = 0;
  int method = 0;
  bool is_folder = false;
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

ZipHandle OpenZip(const std::string& path) {
  zlib_filefunc64_def funcs = EnvZipFileFuncs();
  return ZipHandle(unzOpen2_64(path.c_str(), &funcs));
}

// Without this a suffix would land inside the folder: "temp/" plus ".new" is a child, "temp.new" a
// sibling. A lone "/" is kept.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Shared by the threads of one unpack.
struct Shared {
  const UnpackLimits& limits;
  // Bytes inflated by all threads, counted before they are written.
  std::atomic<std::int64_t> total{0};
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::atomic<int> written{0};
  std::atomic<bool> over_limit{false};
};

// What one thread keeps for whole inflates: its inflater, its own handle on
// the archive, and a buffer for an entry's stored bytes that grows to the
// largest it took (the stored bytes only: the inflated ones go to the file).
struct WholeReader {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  std::unique_ptr<platform::File> archive;
  std::unique_ptr<char[]> stored;
  std::size_t stored_size = 0;
  std::int64_t archive_size = -1;
  explicit WholeReader(const std::string& archive_path)
      : archive(platform::CurrentEnv()->OpenFile(archive_path, platform::OpenMode::kRead)) {
    if (archive) archive_size = archive->Seek(0, platform::SeekOrigin::kEnd);
  }
  ~WholeReader() {
    if (inflater != nullptr) libdeflate_free_decompressor(inflater);
  }
  WholeReader(const WholeReader&) = delete;
  WholeReader& operator=(const WholeReader&) = delete;
  bool usable() const { return inflater != nullptr && archive != nullptr; }
  // The n stored bytes at offset at of the archive, or an empty view with
  // false when they cannot all be read.
  bool Read(std::uint64_t at, std::size_t n, std::string_view* bytes) {
    // A stated size that the archive cannot hold costs no memory.
    if (archive_size < 0 || at > static_cast<std::uint64_t>(archive_size) ||
        n > static_cast<std::uint64_t>(archive_size) - at) {
      return false;
    }
    if (n > stored_size) {
      stored.reset();
      stored_size = 0;
      stored.reset(new (std::nothrow) char[n]);
      if (!stored) return false;
      stored_size = n;
    }
    if (archive->Seek(static_cast<std::int64_t>(at), platform::SeekOrigin::kBegin) != static_cast<std::int64_t>(at)) {
      return false;
    }
    std::size_t got = 0;
    while (got < n) {
      const std::int64_t r = archive->Read(stored.get() + got, n - got);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    *bytes = std::string_view(stored.get(), n);
    return true;
  }
};

enum class EntryOutcome { kWritten, kFailed, kOverLimit };

// Inflates the current entry of zip into path in blocks.
EntryOutcome InflateTo(void* zip, const Entry& e, const std::string& path, char* block, Shared* shared) {
  platform::Env* env = platform::CurrentEnv();
  // Nothing has been created yet, so this return has no part file to remove.
  if (unzOpenCurrentFile(zip) != UNZ_OK) return EntryOutcome::kFailed;
  const std::string part = path + kPartSuffix;
  std::unique_ptr<platform::File> out = env->OpenFile(part, platform::OpenMode::kWrite);
  EntryOutcome outcome = out ? EntryOutcome::kWritten : EntryOutcome::kFailed;
  std::int64_t entry_bytes = 0;
  while (outcome == EntryOutcome::kWritten) {
    // Another entry passed a limit. Ending as failed sends this one through the cleanup below,
    // which deletes its part file.
    if (shared->stop.load(std::memory_order_relaxed)) {
      outcome = EntryOutcome::kFailed;
      break;
    }
    // A positive n is a number of bytes, 0 the end of the entry, a negative n an error in the
    // data.
    const int n = unzReadCurrentFile(zip, block, static_cast<unsigned>(kBlockBytes));
    if (n < 0) outcome = EntryOutcome::kFailed;
    if (n <= 0) break;
    entry_bytes += n;
    // fetch_add gives the sum before this block, so n is added again: with 900 counted and 200
    // read, total is 1100. The test comes before the write, so the block that passes a limit does
    // not reach the disk.
    const std::int64_t total = shared->total.fetch_add(n) + n;
    // The stated size may lie: the limits count what really comes out.
    if (entry_bytes > shared->limits.entry_bytes || total > shared->limits.total_bytes ||
        static_cast<std::uint64_t>(entry_bytes) > e.declared) {
      outcome = EntryOutcome::kOverLimit;
      break;
    }
    if (!out->Write(std::string_view(block, static_cast<std::size_t>(n)))) outcome = EntryOutcome::kFailed;
  }
  // The CRC is checked at the close of a fully read entry.
  if (unzCloseCurrentFile(zip) != UNZ_OK && outcome == EntryOutcome::kWritten) outcome = EntryOutcome::kFailed;
  if (out && !out->Flush() && outcome == EntryOutcome::kWritten) outcome = EntryOutcome::kFailed;
  // The file is let go before the rename or delete, which some systems refuse on an open file.
  out.reset();
  // The final name appears only after the CRC and the flush have succeeded.
  if (outcome == EntryOutcome::kWritten && !env->Rename(part, path)) outcome = EntryOutcome::kFailed;
  if (outcome != EntryOutcome::kWritten) env->DeleteFile(part);
  return outcome;
}

// The current entry of zip inflated whole with libdeflate (about one and a
// half times zlib's speed) from its stored bytes, straight into its file
// filled in place (FillFile: no copy, no memory of ours). The result is held
// to the size the archive states and checked against its CRC: kOverLimit
// when it would inflate to more, kFailed when to less. Stored and deflated
// entries only (what minizip reads).
EntryOutcome InflateWholeTo(void* zip, const Entry& e, const std::string& path, WholeReader* reader, Shared* shared) {
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return EntryOutcome::kFailed;
  const ZPOS64_T at = unzGetCurrentFileZStreamPos64(zip);
  unzCloseCurrentFile(zip);
  std::string_view in;
  if (!reader->Read(at, static_cast<std::size_t>(e.compressed), &in)) return EntryOutcome::kFailed;
  const std::size_t out_size = static_cast<std::size_t>(e.declared);
  platform::Env* env = platform::CurrentEnv();
  const std::string part = path + kPartSuffix;
  std::unique_ptr<platform::FileFill> out = env->FillFile(part, out_size);
  EntryOutcome outcome = out ? EntryOutcome::kWritten : EntryOutcome::kFailed;
  std::size_t produced = 0;
  if (outcome == EntryOutcome::kWritten && method == Z_DEFLATED) {
    const libdeflate_result r =
        libdeflate_deflate_decompress(reader->inflater, in.data(), in.size(), out->data(), out_size, &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
      outcome = EntryOutcome::kOverLimit;
    } else if (r != LIBDEFLATE_SUCCESS) {
      outcome = EntryOutcome::kFailed;
    }
  } else if (outcome == EntryOutcome::kWritten && method == 0 && in.size() <= out_size) {
    if (!in.empty()) std::memcpy(out->data(), in.data(), in.size());
    produced = in.size();
  } else if (outcome == EntryOutcome::kWritten) {
    outcome = method == 0 ? EntryOutcome::kOverLimit : EntryOutcome::kFailed;
  }
  if (outcome == EntryOutcome::kWritten && produced != out_size) outcome = EntryOutcome::kFailed;
  if (outcome == EntryOutcome::kWritten) {
    const std::int64_t n = static_cast<std::int64_t>(produced);
    if (shared->total.fetch_add(n) + n > shared->limits.total_bytes) outcome = EntryOutcome::kOverLimit;
  }
  if (outcome == EntryOutcome::kWritten && libdeflate_crc32(0, out->data(), produced) != e.crc) {
    Log("Unzip2Folder: entry %s fails its CRC\n", e.name.c_str());
    outcome = EntryOutcome::kFailed;
  }
  if (out && !out->Finish(produced) && outcome == EntryOutcome::kWritten) outcome = EntryOutcome::kFailed;
  out.reset();
  if (outcome == EntryOutcome::kWritten && !env->Rename(part, path)) outcome = EntryOutcome::kFailed;
  if (outcome != EntryOutcome::kWritten) env->DeleteFile(part);
  return outcome;
}

// Lists the entries; false (with the result marked) when a limit is passed
// before anything is written.
bool ListEntries(void* zip, const UnpackLimits& limits, std::vector<Entry>* entries, UnzipResult* result) {
  std::uint64_t declared_total = 0;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    if (static_cast<std::int64_t>(entries->size()) >= limits.entries) {
      Log("Unzip2Folder: more than %lld entries\n", static_cast<long long>(limits.entries));
      result->over_limit = true;
      return false;
    }
    unz_file_info64 info{};
    std::string name(kEntryNameMax, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      ++result->failed;
      continue;
    }
    name.resize(std::min<std::size_t>(info.size_filename, kEntryNameMax - 1));
    Entry e;
    e.name = name;
    if (!SafeEntryName(name, &e.relative)) {
      Log("Unzip2Folder refused entry %s\n", name.c_str());
      result->refused.push_back(name);
      continue;
    }
    e.is_folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    e.declared = info.uncompressed_size;
    e.compressed = info.compressed_size;
    e.crc = static_cast<std::uint32_t>(info.crc);
    e.method = static_cast<int>(info.compression_method);
    if (!e.is_folder) {
      declared_total += e.declared;
      if (e.declared > static_cast<std::uint64_t>(limits.entry_bytes) ||
          declared_total > static_cast<std::uint64_t>(limits.total_bytes)) {
        Log("Unzip2Folder: entry %s of %llu bytes passes the limits\n", name.c_str(),
            static_cast<unsigned long long>(e.declared));
        result->over_limit = true;
        return false;
      }
    }
    if (unzGetFilePos64(zip, &e.pos) != UNZ_OK) {
      ++result->failed;
      continue;
    }
    entries->push_back(std::move(e));
  }
  return true;
}

}  // namespace

// Rebuilds the name from its parts, dropping empty ones and ".": "a\.\b//c" gives "a/b/c". A ".."
// is refused even where it would stay inside, as in "a/../b". On false, *relative is left as it
// was.
bool SafeEntryName(const std::string& name, std::string* relative) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  if (n.empty() || n[0] == '/') return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // a drive letter
  if (n.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  std::string out;
  // start may equal the size: after "a/" the last part is empty and is dropped.
  while (start <= n.size()) {
    const std::size_t slash = n.find('/', start);
    const std::string part = n.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (out.empty()) return false;
  *relative = out;
  return true;
}

UnzipResult Unzip2Folder(const std::string& archive_path, const std::string& folder, const UnpackLimits& limits) {
  UnzipResult result;
  platform::Env* env = platform::CurrentEnv();
  std::vector<Entry> entries;
  {
    ZipHandle zip = OpenZip(archive_path);
    if (!zip) return result;
    result.opened = true;
    if (!ListEntries(zip.get(), limits, &entries, &result)) return result;
  }
  env->CreateFolder(folder);

  // Folders first (on this thread), so that the files' threads find them.
  std::vector<const Entry*> files;
  for (const Entry& e : entries) {
    if (e.is_folder) {
      if (!env->CreateFolder(JoinPath(folder, e.relative))) ++result.failed;
      continue;
    }
    const std::size_t slash = e.relative.rfind('/');
    if (slash != std::string::npos) env->CreateFolder(JoinPath(folder, e.relative.substr(0, slash)));
    files.push_back(&e);
  }
  const std::string last_in_archive = files.empty() ? std::string() : files.back()->relative;
  // The largest first, so that the long ones start first.
  std::stable_sort(files.begin(), files.end(),
                   [](const Entry* a, const Entry* b) { return a->declared > b->declared; });

  Shared shared{limits};
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(WorkThreadCount(), files.size()));
  std::atomic<std::size_t> next{0};
  ParallelFor(threads, [&](std::size_t) {
    ZipHandle zip = OpenZip(archive_path);
    std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockBytes]);
    WholeReader whole_reader(archive_path);
    for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1)) {
      if (shared.stop.load()) break;
      const Entry& e = *files[i];
      EntryOutcome outcome = EntryOutcome::kFailed;
      if (zip && block) {
        unz64_file_pos pos = e.pos;
        if (unzGoToFilePos64(zip.get(), &pos) == UNZ_OK) {
          const std::string path = JoinPath(folder, e.relative);
          const bool whole = whole_reader.usable() && (e.method == Z_DEFLATED || e.method == 0);
          outcome = whole ? InflateWholeTo(zip.get(), e, path, &whole_reader, &shared)
                          : InflateTo(zip.get(), e, path, block.get(), &shared);
        }
      }
      switch (outcome) {
        case EntryOutcome::kWritten:
          shared.written.fetch_add(1);
          break;
        case EntryOutcome::kFailed:
          shared.failed.fetch_add(1);
          break;
        case EntryOutcome::kOverLimit:
          Log("Unzip2Folder: entry %s passes the limits\n", e.name.c_str());
          shared.over_limit.store(true);
          shared.stop.store(true);
          break;
      }
    }
  });
  result.written = shared.written.load();
  result.failed += shared.failed.load();
  result.over_limit = shared.over_limit.load();
  result.bytes = shared.total.load();
  if (result.ok() && result.written > 0) result.last_file = last_in_archive;
  return result;
}

std::string IndexUnpackStagingFolder(const std::string& temp_folder) {
  return WithoutTrailingSlash(temp_folder) + kStagingSuffix;
}

std::string IndexUnpackRetiredFolder(const std::string& temp_folder) {
  return WithoutTrailingSlash(temp_folder) + kRetiredSuffix;
}

UnzipResult UnpackIndexArchive(const std::string& archive_path, const std::string& temp_folder,
                               const UnpackLimits& limits) {
  platform::Env* env = platform::CurrentEnv();
  const std::string temp = WithoutTrailingSlash(temp_folder);
  const std::string staging = IndexUnpackStagingFolder(temp);
  const std::string retired = IndexUnpackRetiredFolder(temp);
  // Leftovers of an interrupted run would otherwise mix with the new files or block the rename to
  // the retired name.
  env->DeleteFolderTree(staging, true);
  env->DeleteFolderTree(retired, true);
  UnzipResult result;
  if (!env->CreateFolder(staging)) {
    ++result.failed;
    return result;
  }
  result = Unzip2Folder(archive_path, staging, limits);
  // Up to here the temp folder has not been touched, so dropping the staging folder is enough.
  if (!result.ok()) {
    env->DeleteFolderTree(staging, true);
    return result;
  }
  // The old folder steps aside and the new one takes its name. A cut between
  // the two renames leaves no temp folder, which the refresh counts as no
  // current copy; the sweep at start removes what is left.
  const bool had_temp = env->IsFolder(temp);
  // If the old folder cannot step aside, the second rename is not tried.
  if ((had_temp && !env->Rename(temp, retired)) || !env->Rename(staging, temp)) {
    // temp is missing only when the first rename worked and the second failed, so the old folder
    // gets its name back.
    if (had_temp && !env->IsFolder(temp)) env->Rename(retired, temp);
    env->DeleteFolderTree(staging, true);
    ++result.failed;
    return result;
  }
  // The old files go only once the new ones are in place.
  env->DeleteFolderTree(retired, true);
  return result;
}
