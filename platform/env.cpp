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

}  // namespace platform
