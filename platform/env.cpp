// The process-wide choice of Env.
#include "platform/env.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<Env*> g_current_env{nullptr};

}  // namespace

Env* CurrentEnv() {
  Env* env = g_current_env.load(std::memory_order_acquire);
  return env != nullptr ? env : DefaultEnv();
}

void SetCurrentEnv(Env* env) { g_current_env.store(env, std::memory_order_release); }

std::unique_ptr<FileView> Env::ViewFile(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, &bytes)) return nullptr;
  return std::make_unique<HeldFileView>(std::move(bytes));
}

bool Env::FileModifiedTime(const std::string&, LocalTime*) { return false; }

bool Env::MakeOwnerExecutable(const std::string& path) { return Exists(path) && !IsFolder(path); }

LocalTime LocalTimeFromCalendar(const std::tm& tm, unsigned milliseconds) {
  LocalTime out;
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
