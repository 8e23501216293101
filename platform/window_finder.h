// Finding the process behind a top-level window of another program, by the
// window's class.
//
// On X11 a window's class is its WM_CLASS property (instance name and class
// name; either may match, compared without regard to ASCII case) and its owner
// is its _NET_WM_PID property.
//
// The posix implementation (DefaultWindowFinder) links no X11 library: it runs
// the X utilities "xprop" (and "xwininfo" when no window manager publishes a
// client list) from $PATH, with argv arrays, and reads their output. It reports
// "not found" when DISPLAY is unset, when those programs are not installed, when
// no window matches or when the matching window does not say its pid. Without
// an X server (bare KMS, Wayland without XWayland) nothing is ever found.
//
// FakeWindowFinder maps class names to windows for tests.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FoundWindow {
  unsigned long id = 0;  // the X window id
  int pid = 0;           // its owner
};

class WindowFinder {
 public:
  WindowFinder() = default;
  WindowFinder(const WindowFinder&) = delete;
  WindowFinder& operator=(const WindowFinder&) = delete;
  virtual ~WindowFinder() = default;

  // A top-level window of this class whose owner says its pid, or nothing.
  // When several match, the first the display lists.
  virtual std::optional<FoundWindow> FindWindow(const std::string& class_name) = 0;

  // The pid of FindWindow's window.
  std::optional<int> FindWindowPid(const std::string& class_name) {
    std::optional<FoundWindow> w = FindWindow(class_name);
    if (!w) return std::nullopt;
    return w->pid;
  }
};

// The process-wide posix finder. Never destroyed. Thread-safe.
WindowFinder* DefaultWindowFinder();

// The finder the system's own code uses: DefaultWindowFinder() unless a test
// has installed another.
WindowFinder* CurrentWindowFinder();
void SetCurrentWindowFinder(WindowFinder* finder);  // nullptr restores the default

class FakeWindowFinder : public WindowFinder {
 public:
  // window_id 0: an id made from the pid.
  void SetWindow(const std::string& class_name, int pid, unsigned long window_id = 0);
  void RemoveWindow(const std::string& class_name);
  std::optional<FoundWindow> FindWindow(const std::string& class_name) override;

 private:
  std::mutex mu_;
  std::map<std::string, FoundWindow> windows_;
};

// Readers of the X utilities' output, for the posix finder and its tests.
namespace xprop {

// Window ids from "xprop -root _NET_CLIENT_LIST"
// ("_NET_CLIENT_LIST(WINDOW): window id # 0x1c00003, 0x2200007").
std::vector<std::string> ParseClientList(const std::string& output);

struct TreeWindow {
  std::string id;                  // "0x1c00003"
  std::vector<std::string> names;  // WM_CLASS instance and class; empty when unset
};

// Every window of "xwininfo -root -tree" (lines
// "     0x1c00003 \"title\": (\"inst\" \"Class\")  484x316+0+0  +0+0").
std::vector<TreeWindow> ParseXwininfoTree(const std::string& output);

// The two names of "WM_CLASS(STRING) = \"onboard\", \"Onboard\"" within the
// output of "xprop -id ID WM_CLASS _NET_WM_PID".
std::vector<std::string> ParseWmClass(const std::string& output);

// The pid of "_NET_WM_PID(CARDINAL) = 1234" within the same output.
std::optional<int> ParseWmPid(const std::string& output);

}  // namespace xprop

}  // namespace platform
