// An auto-reset event: Set marks it, and the first check that finds it set
// clears it again. The index builder's starter sets it to ask a build not to
// run; the build checks it once, without waiting.
#pragma once

#include <atomic>

class CStopEvent {
 public:
  void Set() { set_.store(true); }
  void Reset() { set_.store(false); }
  // True when set, and clears it (auto-reset).
  bool TryConsume() { return set_.exchange(false); }

 private:
  std::atomic<bool> set_{false};
};
