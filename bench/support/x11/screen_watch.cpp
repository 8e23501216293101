/*
 * Sends pointer input to an X server, waits for its damage reports and compares pixels read back
 * from the root window. Settle, Grab, Tap, then AwaitDamage and a second Grab for ChangedShare
 * time one answer. Open must have succeeded first, as the other methods use its connection
 * unchecked. Settle and AwaitDamage share one damage object, whose region has to be emptied before
 * the server reports again.
 */
#include "bench/support/x11/screen_watch.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace bench_support {

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ScreenWatch::~ScreenWatch() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool ScreenWatch::Open(const std::string& name) {
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  // A failure from here on leaves the connection open; the destructor closes it.
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
  if (!XDamageQueryExtension(display_, &damage_event_, &error)) return false;
  root_ = DefaultRootWindow(display_);
  damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
  XSync(display_, False);
  return true;
}

std::vector<unsigned> ScreenWatch::Grab(const Area& a) {
  std::vector<unsigned> out;
  XImage* image = XGetImage(display_, root_, a.x, a.y, unsigned(a.w), unsigned(a.h), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  out.resize(std::size_t(a.w) * std::size_t(a.h));
  for (int y = 0; y < a.h; ++y) {
    unsigned* row = out.data() + std::size_t(y) * std::size_t(a.w);
    if (image->bits_per_pixel == 32) {
      // Rows are copied one by one because bytes_per_line may include padding beyond the area's
      // width.
      std::memcpy(row, image->data + std::size_t(y) * std::size_t(image->bytes_per_line),
                  std::size_t(a.w) * sizeof(unsigned));
    } else {
      for (int x = 0; x < a.w; ++x) row[x] = static_cast<unsigned>(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return out;
}

void ScreenWatch::Move(Point p) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), p.x, p.y, CurrentTime);
  XFlush(display_);
}

void ScreenWatch::Tap(Point p) {
  // The button events carry no position, so the pointer has to be at p before the press.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), p.x, p.y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

void ScreenWatch::Settle() {
  // The events are dropped before the damage is taken away, not after: the
  // server reports damage only when it comes to an empty region, so a report
  // dropped after the region was emptied would leave damage that is never
  // reported nor taken away, and no more reports.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
  }
  XDamageSubtract(display_, damage_, None, None);
  XFlush(display_);
}

bool ScreenWatch::AwaitDamage(double deadline_ms) {
  for (;;) {
    // Xlib may already hold events read from the socket, which select would not see, so its queue
    // is emptied before sleeping.
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == damage_event_ + XDamageNotify) {
        // Emptying the region before returning lets drawing during the caller's next Grab raise a
        // new report.
        XDamageSubtract(display_, damage_, None, None);
        XFlush(display_);
        return true;
      }
    }
    const double left = deadline_ms - NowMs();
    if (left <= 0) return false;
    const int fd = ConnectionNumber(display_);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    // Each sleep lasts at most 100 ms, which keeps tv_usec below one second; with 250 ms left it
    // is 100000.
    timeval tv{0, static_cast<suseconds_t>(std::min(left, 100.0) * 1000)};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
}

double ChangedShare(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int channel_step) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
      // With a step of 64, a channel going from 100 to 164 is unchanged and to 165 is changed; the
      // break counts a pixel once.
      if (d > channel_step || d < -channel_step) {
        ++changed;
        break;
      }
    }
  }
  return double(changed) / double(a.size());
}

}  // namespace bench_support
