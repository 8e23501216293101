// The process-wide choice of Env.
#include "platform/env.h"

#include <atomic>

namespace platform {
namespace {

// Null stands for DefaultEnv(), so nothing has to be installed before the first CurrentEnv() call.
// The release store in SetCurrentEnv pairs with the acquire load in CurrentEnv, so a thread that
// sees the pointer also sees the Env behind it fully built.
std::atomic<Env*> g_current_env{nullptr};

}  // namespace

Env* CurrentEnv() {
  Env* env = g_current_env.load(std::memory_order_acquire);
  return env != nullptr ? env : DefaultEnv();
}

void SetCurrentEnv(Env* env) { g_current_env.store(env, std::memory_order_release); }

// Searches from the last marker: "a.txt.tmp-123-4" gives at = 5 and rest = "123-4", whose dash at
// 3 has digits on both sides, so it matches. ".tmp-1-2" fails because nothing precedes the marker,
// "a.tmp-12-" because no digits follow the dash, and a second dash fails the digit test.
bool IsAtomicWriteTemp(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp-";
  const std::size_t at = name.rfind(kMarker);
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view rest = name.substr(at + kMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
  }
  return true;
}

std::unique_ptr<FileView> Env::ViewFile(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, &bytes)) return nullptr;
  return std::make_unique<HeldFileView>(std::move(bytes));
}

std::unique_ptr<FileFill> Env::FillFile(const std::string& path, std::size_t size) {
  return HeldFileFill::Make(OpenFile(path, OpenMode::kWrite), size);
}

bool Env::FileModifiedTime(const std::string&, LocalTime*) { return false; }

bool Env::MakeOwnerExecutable(const std::string& path) { return Exists(path) && !IsFolder(path); }

bool Env::ReadRegularFile(const std::string& path, std::int64_t max_bytes, std::string* bytes) {
  bytes->clear();
  if (!Exists(path) || IsFolder(path)) return false;
  const std::int64_t size = FileSize(path);
  if (size < 0 || size > max_bytes) return false;
  if (!ReadFile(path, bytes)) return false;
  // Checked again on the bytes read, since the file may have grown after FileSize was asked.
  if (static_cast<std::int64_t>(bytes->size()) <= max_bytes) return true;
  bytes->clear();
  return false;
}

std::string Env::RealPath(const std::string& path) { return Exists(path) ? path : std::string(); }

LocalTime LocalTimeFromCalendar(const std::tm& tm, unsigned milliseconds) {
  LocalTime out;
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out.year = static_cast<unsigned>(tm.tm_year + 1900);
  out.month = static_cast<unsigned>(tm.tm_mon + 1);
  out.day = static_cast<unsigned>(tm.tm_mday);
  out.hour = static_cast<unsigned>(tm.tm_hour);
  out.minute = static_cast<unsigned>(tm.tm_min);
  out.second = static_cast<unsigned>(tm.tm_sec);
  out.milliseconds = milliseconds;
  return out;
}

}  // namespace platform
