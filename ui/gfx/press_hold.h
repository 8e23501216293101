// Turns a left press held still for about a second into a right-button press
// at that point, as a touch screen's press-and-hold does. Pure logic: feed it
// every input event and call Tick on every loop turn with the clock.
//
// When the hold fires it emits: a cancelled left release (so the control under
// the finger does not act), a right press and a right release, all at the
// press point. The real left release that follows is swallowed.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/gfx/input_event.h"

namespace gfx {

class PressHoldDetector {
 public:
  static constexpr std::uint32_t kHoldMs = 1000;
  static constexpr int kSlopPixels = 10;  // movement that still counts as still

  // Passes e on (appended to *out) or swallows it, and arms or disarms the hold.
  void Feed(const InputEvent& e, std::uint32_t now_ms, std::vector<InputEvent>* out);
  // Emits the right press when the hold is due.
  void Tick(std::uint32_t now_ms, std::vector<InputEvent>* out);

  bool Armed() const { return armed_; }

 private:
  bool armed_ = false;
  bool swallow_release_ = false;
  int x_ = 0, y_ = 0;
  std::uint32_t down_ms_ = 0;
};

}  // namespace gfx
