// A guest's journey given through the X server's own input: the cuepad
// program on a private Xvfb display, linked to cuepad-playersim on loopback,
// tapped and typed with XTest's fake pointer and key events sent to its
// window, so that the way from SDL's events through the window's translation,
// press-and-hold and the view's routing to the controls is the real one.
//
// The client's script only watches: it dumps and photographs the screen and
// waits for the test's go-ahead file (`wait-file`) between the steps. The
// test reads each dump, finds the next control's place from its rectangle,
// moves, presses and types, and then writes the go-ahead. The journey: the
// Title tab, the search box, "moo" on the in-screen keyboard, a result's
// number, the singer's name typed on the X keyboard into the reserve popup,
// Reserve, and a press held on the Home tab until the lock popup opens. The
// outcome is read in the dumps and in the player's record; the screenshots go
// into the build's test-output folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/player_record.h"
#include "tests/support/room_e2e_test.h"
#include "ui/control_ids.h"

// Xlib last: its macros (None, Bool, Status) would rename what the headers
// above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using test_support::Box;
using test_support::CaptionOf;
using test_support::ControlOf;
using test_support::DialogOf;
using test_support::RectOf;
using test_support::VisibleIn;

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/features_xtest_e2e";
constexpr int kStepMs = 60000;  // the longest a step may take on a loaded machine

// The X server's own input, as a pointer and a keyboard would give it.
class XServerInput {
 public:
  XServerInput() = default;
  ~XServerInput() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XServerInput(const XServerInput&) = delete;
  XServerInput& operator=(const XServerInput&) = delete;

  // False with *why when the display cannot be opened or has no XTest.
  bool Open(const std::string& name, std::string* why) {
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr) {
      *why = "cannot open display " + name;
      return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      *why = "the X server has no XTest";
      return false;
    }
    return true;
  }

  // The shown top-level window of the class; 0 when there is none.
  ::Window FindWindow(const char* window_class) {
    ::Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && found == 0; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
      XClassHint hint{};
      if (XGetClassHint(display_, children[i], &hint)) {
        if (hint.res_class != nullptr && std::strcmp(hint.res_class, window_class) == 0) found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The window's client area on the screen.
  bool Place(::Window w, Box* box) {
    XWindowAttributes a;
    ::Window child = 0;
    if (!XGetWindowAttributes(display_, w, &a)) return false;
    if (!XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &box->x, &box->y, &child)) return false;
    box->w = a.width;
    box->h = a.height;
    return true;
  }

  // The keyboard's focus on the window, as a window manager gives it to the
  // window a guest touches.
  void Focus(::Window w) {
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  void MoveTo(int x, int y) { XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime); }
  void Button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    // Every event is with the server, and so on its way to the client,
    // before the test goes on.
    XSync(display_, False);
  }
  void Tap(int x, int y) {
    MoveTo(x, y);
    Button(true);
    Button(false);
  }
  // Letters and digits, a capital with Shift held.
  void Type(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
      const char name[2] = {lower, 0};
      const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(name));
      if (upper) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
      XTestFakeKeyEvent(display_, key, True, CurrentTime);
      XTestFakeKeyEvent(display_, key, False, CurrentTime);
      if (upper) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    XSync(display_, False);
  }

 private:
  Display* display_ = nullptr;
};

class XTestJourneyTest : public test_support::RoomE2eTest {
 protected:
  void SetUp() override {
    SetUpRoom(kOutput);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(StartPlayer({"--songs", "120"}));
    std::string why;
    ASSERT_TRUE(x.Open(display.display(), &why)) << why;
  }

  std::string DumpPath(int step) { return dir.Join("step" + std::to_string(step) + ".json"); }
  std::string GoPath(int step) { return dir.Join("go" + std::to_string(step)); }

  // The client's script: after the link is up, a dump and a screenshot, then
  // for each step the test's go-ahead, a moment for what the input set going
  // (a search, a reply), a dump and a screenshot.
  std::string Script(int steps) {
    std::string s = "wait-log \"View: queue requested (sent)\" 30000\nwait 300\n";
    for (int i = 0; i <= steps; ++i) {
      if (i > 0) s += "wait-file " + GoPath(i) + " " + std::to_string(kStepMs) + "\nwait 400\n";
      s += "dump " + DumpPath(i) + "\nscreenshot " + kOutput + "/step" + std::to_string(i) + ".png\n";
    }
    return s;
  }

  // Waits for step's dump; empty after kStepMs (the client's log then says why).
  std::string AwaitDump(int step) {
    platform::Env* env = platform::DefaultEnv();
    const std::uint32_t start = env->TimeGetTime();
    while (!env->Exists(DumpPath(step))) {
      if (env->TimeGetTime() - start > static_cast<std::uint32_t>(kStepMs)) return {};
      env->SleepMs(20);
    }
    return Read(DumpPath(step));
  }
  void GoAhead(int step) { ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(GoPath(step), "")); }

  // The centre of a visible control on the screen, from the dump's rectangles
  // and the window's place.
  bool Centre(const std::string& dump, const std::string& dialog, int id, int* sx, int* sy) {
    const std::string control = ControlOf(dump, dialog, id);
    if (control.empty()) return false;
    const Box d = RectOf(DialogOf(dump, dialog)), c = RectOf(control);
    *sx = window.x + d.x + c.x + c.w / 2;
    *sy = window.y + d.y + c.y + c.h / 2;
    return true;
  }

  std::vector<std::string> Requests(const std::string& name) { return test_support::RecordedRequests(Record(), name); }
  // The record's lines of the request once it holds at least count of them
  // (what it holds after kStepMs otherwise).
  std::vector<std::string> AwaitRequests(const std::string& name, std::size_t count) {
    platform::Env* env = platform::DefaultEnv();
    const std::uint32_t start = env->TimeGetTime();
    std::vector<std::string> lines = Requests(name);
    while (lines.size() < count && env->TimeGetTime() - start <= static_cast<std::uint32_t>(kStepMs)) {
      env->SleepMs(20);
      lines = Requests(name);
    }
    return lines;
  }
  static long long Field(const std::string& line, const std::string& key) {
    return test_support::RecordNumber(line, key);
  }
  static std::string Text(const std::string& line, const std::string& key) {
    return test_support::RecordText(line, key);
  }
  static int PageMode(const std::string& dump) {
    const std::size_t at = dump.find("\"page_mode\":");
    return at == std::string::npos ? -99 : std::stoi(dump.substr(at + 12));
  }
  static std::string FieldText(const std::string& dump, const std::string& dialog, int id) {
    const std::string f = ControlOf(dump, dialog, id);
    const std::size_t at = f.find("\"value\":\"");
    if (at == std::string::npos) return "(none)";
    return f.substr(at + 9, f.find('"', at + 9) - at - 9);
  }

  XServerInput x;
  Box window;
};

TEST_F(XTestJourneyTest, TheGuestsJourneyTappedAndTypedThroughTheXServer) {
  constexpr int kSteps = 8;
  const std::string script_path = dir.Join("script.txt");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(script_path, Script(kSteps)));
  auto client = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
      dir.path(),
      {"--automation", script_path, "-iFreshen", "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"}));
  ASSERT_TRUE(client);
  std::string output;
  auto fail_with_log = [&](const std::string& what) { return what + "\n" + test_support::ClientLog(dir.path()); };

  std::string dump = AwaitDump(0);
  if (dump.empty()) {
    test_support::FinishChild(client.get(), &output, 30000);
    if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
    FAIL() << fail_with_log("no first dump\n" + output);
  }
  const ::Window w = x.FindWindow("CuepadClass");
  ASSERT_NE(w, 0u) << "no shown CuepadClass window";
  ASSERT_TRUE(x.Place(w, &window));
  ASSERT_EQ(window.w, 1920) << "the dump's pixels are the window's";
  ASSERT_EQ(window.h, 1080);
  EXPECT_EQ(PageMode(dump), 6) << "the queue page after the build";
  x.Focus(w);

  // Each step: a tap on a control found in the last dump (or keys, or a
  // hold), then the go-ahead, then the next dump. Where the pointer went is
  // kept beside the screenshots (taps.txt), to be marked on them when one is
  // looked at.
  std::string places;
  int step_now = 1;
  int px = 0, py = 0;
  auto tap = [&](const std::string& dialog, int id) {
    if (!Centre(dump, dialog, id, &px, &py)) return false;
    places += "step" + std::to_string(step_now) + " " + dialog + " " + std::to_string(id) + " " +
              std::to_string(px - window.x) + " " + std::to_string(py - window.y) + "\n";
    x.Tap(px, py);
    return true;
  };
  auto next = [&](int step) {
    step_now = step + 1;
    GoAhead(step);
    dump = AwaitDump(step);
    return !dump.empty();
  };

  // 1. The Title tab: the title page.
  ASSERT_TRUE(tap("tab-bar", IDC_TAB_TITLE)) << dump;
  ASSERT_TRUE(next(1)) << fail_with_log("step 1");
  EXPECT_GE(PageMode(dump), 0);
  EXPECT_LE(PageMode(dump), 5);

  // 2. The search box: the in-screen keyboard comes up.
  ASSERT_TRUE(tap("list-panel", IDC_LIST_SEARCH)) << dump;
  ASSERT_TRUE(next(2)) << fail_with_log("step 2");
  EXPECT_TRUE(VisibleIn(DialogOf(dump, "keyboard")));

  // 3. "moo" on the in-screen keyboard (m, o, o): the search shows Moon.
  for (int key : {238, 213, 213}) ASSERT_TRUE(tap("keyboard", key)) << "key " << key;
  ASSERT_TRUE(next(3)) << fail_with_log("step 3");
  EXPECT_EQ(FieldText(dump, "list-panel", IDC_LIST_SEARCH), "moo") << "each key typed once";
  EXPECT_EQ(PageMode(dump), 7) << "the search results";
  const std::string first_title = CaptionOf(ControlOf(dump, "list-panel", IDC_LIST_ROW_TITLE));
  EXPECT_NE(first_title.find("Moo"), std::string::npos) << first_title;

  // 4. The first result's number: the reserve popup with that song.
  ASSERT_TRUE(tap("list-panel", IDC_LIST_ROW_INDEX)) << dump;
  ASSERT_TRUE(next(4)) << fail_with_log("step 4");
  ASSERT_TRUE(VisibleIn(DialogOf(dump, "reserve-popup")));
  const std::string song = CaptionOf(ControlOf(dump, "reserve-popup", IDC_RESERVE_SONG));
  EXPECT_NE(song.find("Moo"), std::string::npos) << song;

  // 5. The popup's name box, then the singer's name typed on the X keyboard
  // once the box has the focus (as a guest's fingers come after the tap).
  ASSERT_TRUE(tap("reserve-popup", IDC_RESERVE_NAME)) << dump;
  ASSERT_TRUE(next(5)) << fail_with_log("step 5");
  x.Type("Ann");
  ASSERT_TRUE(next(6)) << fail_with_log("step 6");
  EXPECT_EQ(FieldText(dump, "reserve-popup", IDC_RESERVE_NAME), "Ann");

  // 7. Reserve: the popup goes, the player has the reservation.
  ASSERT_TRUE(tap("reserve-popup", IDC_RESERVE_RESERVE)) << dump;
  ASSERT_TRUE(next(7)) << fail_with_log("step 7");
  EXPECT_FALSE(VisibleIn(DialogOf(dump, "reserve-popup")));
  const std::vector<std::string> reserves = AwaitRequests("PKT_RESERVE", 1);
  ASSERT_EQ(reserves.size(), 1u) << Read(Record());
  EXPECT_EQ(Text(reserves[0], "customer"), "Ann");
  EXPECT_NE(song.find(std::to_string(Field(reserves[0], "song"))), std::string::npos) << song << " " << reserves[0];
  EXPECT_EQ(Field(reserves[0], "pitch"), 0);
  EXPECT_EQ(Field(reserves[0], "tempo"), 0);

  // 8. A press held on the Home tab, in the header, until the lock popup
  // opens however long the client takes, then let go: the popup and a fresh
  // room status, and the Home tab did not act on the release.
  const std::size_t statuses = Requests("PKT_STATUS").size();
  const int page = PageMode(dump);
  ASSERT_TRUE(Centre(dump, "tab-bar", IDC_TAB_HOME, &px, &py)) << dump;
  places += "step8 hold tab-bar " + std::to_string(IDC_TAB_HOME) + " " + std::to_string(px - window.x) + " " +
            std::to_string(py - window.y) + "\n";
  x.MoveTo(px, py);
  x.Button(true);
  const bool opened = test_support::WaitForClientLog(dir.path(), "\tLock popup open", kStepMs);
  x.Button(false);
  EXPECT_TRUE(platform::DefaultEnv()->WriteFileAtomic(kOutput + "/taps.txt", places));
  ASSERT_TRUE(opened) << fail_with_log("no lock popup");
  ASSERT_TRUE(next(8)) << fail_with_log("step 8");
  EXPECT_TRUE(VisibleIn(DialogOf(dump, "lock-popup")));
  EXPECT_EQ(PageMode(dump), page) << "the Home tab acted on the held press";
  EXPECT_EQ(AwaitRequests("PKT_STATUS", statuses + 1).size(), statuses + 1) << Read(Record());

  const int code = test_support::FinishChild(client.get(), &output, 60000);
  const std::string log = test_support::ClientLog(dir.path());
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_NE(log.find("Automation: done, "), std::string::npos) << log;
  EXPECT_NE(log.find(" 0 failed"), std::string::npos) << log;
  // One lock popup for one hold.
  std::size_t popups = 0;
  for (std::size_t at = log.find("\tLock popup open"); at != std::string::npos;
       at = log.find("\tLock popup open", at + 1)) {
    ++popups;
  }
  EXPECT_EQ(popups, 1u) << log;
}

}  // namespace
