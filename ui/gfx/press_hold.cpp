/*
 * Tracks one left press: Feed arms the hold and records its point and time, and Tick fires it
 * unless movement, a left release or another button's press came first. After firing, Feed drops
 * moves until the left release arrives or a new left press begins.
 */
#include "ui/gfx/press_hold.h"

#include <cstdlib>

namespace gfx {

void PressHoldDetector::Feed(const InputEvent& e, std::uint32_t now_ms, std::vector<InputEvent>* out) {
  switch (e.type) {
    case InputType::kMouseDown:
      if (e.button == MouseButton::kLeft) {
        armed_ = true;
        swallow_release_ = false;
        x_ = e.x;
        y_ = e.y;
        down_ms_ = now_ms;
      } else {
        armed_ = false;
      }
      break;
    case InputType::kMouseMove:
      // Measured per axis from the press point: 10 pixels keeps the hold, 11 ends it, and moving
      // back does not arm it again.
      if (armed_ && (std::abs(e.x - x_) > kSlopPixels || std::abs(e.y - y_) > kSlopPixels)) armed_ = false;
      if (swallow_release_) return;  // the finger is done with this press
      break;
    case InputType::kMouseUp:
      if (e.button == MouseButton::kLeft) {
        armed_ = false;
        if (swallow_release_) {
          swallow_release_ = false;
          return;
        }
      }
      break;
    default:
      break;
  }
  out->push_back(e);
}

void PressHoldDetector::Tick(std::uint32_t now_ms, std::vector<InputEvent>* out) {
  // Unsigned subtraction survives a clock wrap: pressed at 0xFFFFFF00 and ticked at 0x300, the
  // difference is 0x400, or 1024 ms, and the hold fires.
  if (!armed_ || now_ms - down_ms_ < kHoldMs) return;
  armed_ = false;
  swallow_release_ = true;
  InputEvent up = MouseEvent(InputType::kMouseUp, MouseButton::kLeft, x_, y_);
  up.cancelled = true;
  up.time_ms = now_ms;
  out->push_back(up);
  InputEvent rdown = MouseEvent(InputType::kMouseDown, MouseButton::kRight, x_, y_);
  rdown.time_ms = now_ms;
  out->push_back(rdown);
  InputEvent rup = MouseEvent(InputType::kMouseUp, MouseButton::kRight, x_, y_);
  rup.time_ms = now_ms;
  out->push_back(rup);
}

}  // namespace gfx
