// A private X server for tests that draw: starts Xvfb with a 1920×1080 screen
// (or the size given, "WxH") on a display number it claims machine-wide, points DISPLAY at it and asks Mesa for
// its software rasteriser. The server is stopped when the object goes. The
// numbers come from 500-999, or from the range CUEPAD_XVFB_DISPLAYS names
// ("720-739").
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

class XvfbDisplay {
 public:
  explicit XvfbDisplay(const std::string& screen_size = "1920x1080");
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // True when the server runs and DISPLAY names it.
  bool ok() const { return pid_ > 0 && !display_.empty(); }
  // Why it could not start; "not installed" when there is no Xvfb program.
  const std::string& error() const { return error_; }
  bool installed() const { return installed_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  bool installed_ = false;
  std::string display_, error_, suppressions_;
  std::string lock_;  // our claim on the display number, removed with the server
};

}  // namespace test_support
