// The screen of an X server as a guest meets it, for the benches that time a
// touch to its answer: taps given as a finger's (XTest), the server's damage
// reports (XDamage) and the pixels of an area read back from the root window.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <string>
#include <vector>

namespace bench_support {

// The steady clock in milliseconds.
double NowMs();

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Point {
  int x = 0, y = 0;
};

class ScreenWatch {
 public:
  ScreenWatch() = default;
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  ~ScreenWatch();

  // Connects to the display and watches its root window's damage; false
  // without the XTest or Damage extension.
  bool Open(const std::string& name);
  // The area's pixels, rows top first (empty when it cannot be read).
  std::vector<unsigned> Grab(const Area& a);
  void Move(Point p);
  // A press and release at p.
  void Tap(Point p);
  // Drops the damage so far.
  void Settle();
  // Waits until the screen is drawn on (true) or until deadline_ms (NowMs).
  bool AwaitDamage(double deadline_ms);

 private:
  Display* display_ = nullptr;
  ::Window root_ = 0;
  Damage damage_ = 0;
  int damage_event_ = 0;
};

// A pixel counts as changed when a colour channel moved by more than
// kChannelStep, and an area as changed when more than kChangedShare of its
// pixels did: the room's own move behind the dialogs between two frames
// changes far fewer.
inline constexpr int kChannelStep = 64;
inline constexpr double kChangedShare = 0.01;

// The share of pixels of two grabs of one area of which some colour channel
// moved by more than channel_step; 0 when they differ in size or are empty.
double ChangedShare(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int channel_step = kChannelStep);

}  // namespace bench_support
