// The touch view on the null device, inside the real application object and
// frame: the initial update's order, the render loop on idle turns, the order
// of a frame's drawing, input routing, and the keys that must mean nothing.
// The parts the view reaches are fakes that record what they are asked, into
// one list and, for what they draw, into the null device's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/app_settings.h"
#include "platform/env.h"
#include "shell/frame_messages.h"
#include "shell/songpick_app.h"
#include "tests/support/null_view.h"
#include "tests/support/shell_sandbox.h"
#include "ui/control_ids.h"
#include "ui/message_routing.h"
#include "ui/notice.h"
#include "ui/outlined_text.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

using test_support::ShellSandbox;

// Keeps one ordered list for the fakes. Mark also leaves a text record in the null device, so that
// a fake's drawing can be compared in order with the real dialogs' drawing. Calls that are not
// drawing are pushed straight into calls and leave no record.
struct Trace {
  std::vector<std::string> calls;
  gfx::NullDevice* device = nullptr;
  void Mark(const std::string& what) {
    calls.push_back(what);
    // The device is set only once the view has been made; a Mark before that goes into the list
    // alone.
    if (device != nullptr) {
      gfx::DrawRecord r;
      r.kind = gfx::DrawRecord::Kind::kText;
      // Widens char by char, which holds for the plain ASCII names the fakes use.
      r.text = std::u16string(what.begin(), what.end());
      device->records().push_back(r);
    }
  }
};

// Stands in for the room. It keeps two sums of the turning: turned is the total and is never
// cleared, while since_drawn counts from the last visible step.
class FakeScene : public IViewScene {
 public:
  explicit FakeScene(Trace* t) : t_(t) {}
  bool OnCreated(gfx::Device*) override {
    t_->calls.push_back("scene created");
    return true;
  }
  void OnReset(float, float aspect, float, float, int, int) override {
    t_->calls.push_back("scene reset");
    aspect_ = aspect;
  }
  void OnLost() override { t_->calls.push_back("scene lost"); }
  void OnDestroyed() override { t_->calls.push_back("scene destroyed"); }
  void Turn(float a) override {
    turned += a;
    since_drawn += a;
  }
  void Render() override {
    t_->Mark("scene");
    // Cleared to zero, not reduced by step, so an overshoot is dropped and the next step is
    // counted from this frame. With step at 0 nothing is cleared and since_drawn only grows.
    if (step > 0 && since_drawn >= step) since_drawn = 0;
  }
  bool HandleInput(const gfx::InputEvent&) override { return false; }
  // A room that is drawn again only once it has turned by step.
  double TurnToVisibleMove() const override { return step > 0 ? std::max(0.0, step - since_drawn) : -1; }
  float turned = 0, aspect_ = 0;
  double step = 0, since_drawn = 0;

 private:
  Trace* t_;
};

// Device and channel events go into the list only; the two draw calls use Mark, so their place
// within a frame can be checked.
class FakePictures : public IViewPictureChannel {
 public:
  explicit FakePictures(Trace* t) : t_(t) {}
  bool Open() override {
    t_->calls.push_back("pictures open");
    return true;
  }
  bool OnCreated(gfx::Device*) override {
    t_->calls.push_back("pictures created");
    return true;
  }
  void OnDestroyed() override { t_->calls.push_back("pictures destroyed"); }
  void Poll() override {}
  void DrawPictures(gfx::Sprite*, const PictureDrawContext&) override { t_->Mark("pictures"); }
  void DrawCallOverlays(gfx::Sprite*, const PictureDrawContext&) override { t_->Mark("overlays"); }

 private:
  Trace* t_;
};

// Show and Close change open as well as recording the call, so WindowOpen gives the view an answer
// that fits what it last asked for.
class FakeOsk : public IViewWindowsKeyboard {
 public:
  explicit FakeOsk(Trace* t) : t_(t) {}
  bool WindowOpen() override { return open; }
  void Show() override {
    t_->calls.push_back("osk show");
    open = true;
  }
  void Close() override {
    t_->calls.push_back("osk close");
    open = false;
  }
  // Starts open; the initial update is expected to record a close.
  bool open = true;

 private:
  Trace* t_;
};

// Only the calls expected while a frame is drawn use Mark. The page changes with empty bodies
// leave no trace, so a test can't tell from the list whether they were called.
class FakePages : public IViewPages {
 public:
  explicit FakePages(Trace* t) : t_(t) {}
  void ArrangePage(CSonglistView&) override { t_->Mark("arrange"); }
  void ReapplyPageState(CSonglistView&) override { t_->calls.push_back("page state"); }
  // The panel number is part of the name, so the two row passes appear as "rows 0" and "rows 1".
  void FillRows(CSonglistView&, int panel) override { t_->Mark("rows " + std::to_string(panel)); }
  void OpenLockPopup(CSonglistView&) override { t_->calls.push_back("lock popup"); }
  void EndSearch(CSonglistView&, std::u16string_view) override {}
  void ShowHome(CSonglistView&) override {}
  void ShowQueueAfterBuild(CSonglistView&) override {}
  void RefreshQueuePage(CSonglistView&) override {}
  void RefreshFavouritesPage(CSonglistView&) override {}
  void ShowSharedFavourites(CSonglistView&) override {}
  void DrawWaitWindow(CSonglistView&) override { t_->Mark("wait window"); }

 private:
  Trace* t_;
};

class FakeKeyboard : public IViewKeyboard {
 public:
  explicit FakeKeyboard(Trace* t) : t_(t) {}
  void RefreshKeyCaptions(CSonglistView&) override { t_->calls.push_back("key captions"); }

 private:
  Trace* t_;
};

class FakeRecorder : public IViewRecorder {
 public:
  explicit FakeRecorder(Trace* t) : t_(t) {}
  void CloseTray() override { t_->calls.push_back("recorder tray"); }
  void ListRecorders() override { t_->calls.push_back("recorder list"); }

 private:
  Trace* t_;
};

class FakeEvents : public IViewEventHandler {
 public:
  explicit FakeEvents(Trace* t) : t_(t) {}
  // Writes the event number first and the control id second; a test that looks for a tap matches
  // this exact text.
  void OnGuiEvent(CSonglistView&, unsigned event, int id, CDXUTControl*) override {
    t_->calls.push_back("event " + std::to_string(event) + " " + std::to_string(id));
  }

 private:
  Trace* t_;
};

// Finds the first occurrence only. A missing entry gives v.size(), so "was called" is written as a
// result below calls.size() and "was not called" as one equal to it.
std::size_t IndexOf(const std::vector<std::string>& v, const std::string& s) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == s) return i;
  }
  return v.size();
}

// Runs a real application object around the fakes. Settings and files that the start reads must be
// written before Start. The fakes hold a pointer to trace, so app, which is declared after it and
// reset in TearDown, goes first.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data"));
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("run"));
  }

  // Builds the application with a view on the null device. The sizes are the client area; 0 by 0
  // stands for an empty one. It can be called again after app has been reset, and then sets the
  // raw pointers below anew.
  void Start(int client_w = 0, int client_h = 0) {
    AppServices s = sandbox.OfflineServices();
    // The sizes are captured by value because the factory is stored in the services and called by
    // the application, not here.
    s.make_view = [this, client_w, client_h](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      ViewParts parts;
      auto scene_fake = std::make_unique<FakeScene>(&trace);
      // The raw pointer is taken before ownership moves into parts; afterwards the unique_ptr here
      // is empty.
      scene = scene_fake.get();
      parts.scene = std::move(scene_fake);
      parts.pictures = std::make_unique<FakePictures>(&trace);
      auto osk_fake = std::make_unique<FakeOsk>(&trace);
      osk = osk_fake.get();
      parts.windows_keyboard = std::move(osk_fake);
      parts.pages = std::make_unique<FakePages>(&trace);
      parts.keyboard = std::make_unique<FakeKeyboard>(&trace);
      parts.recorder = std::make_unique<FakeRecorder>(&trace);
      parts.events = std::make_unique<FakeEvents>(&trace);
      // 1600 by 900 is the screen, which is why an empty client area is expected to give a back
      // buffer of 800 by 450.
      test_support::NullViewSize size{320, 200, 1600, 900, client_w, client_h};
      auto v = test_support::MakeNullSurfaceView(frame, cjk, std::move(parts), size, &null_surface);
      // From here on Mark also writes into the device's records.
      trace.device = &null_surface->device();
      view = v.get();
      return v;
    };
    app = sandbox.StartHeadless(std::move(s));
    ASSERT_TRUE(app);
  }

  void TearDown() override {
    // app is null when the start failed, so the exit is asked for only when there is something to
    // end.
    if (app) app->ExitInstance();
    app.reset();
  }

  gfx::NullDevice& device() { return null_surface->device(); }

  // The pointers below are borrowed: they point into objects the application was given, and are of
  // no use once app is reset.
  ShellSandbox sandbox;
  Trace trace;
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CNullSurface* null_surface = nullptr;
  FakeScene* scene = nullptr;
  FakeOsk* osk = nullptr;
};

TEST_F(ViewTest, InitialUpdateRunsInItsOrderAndRegistersOnce) {
  // Written before Start, because the initial update reads it. The expected welcome text shows the
  // treatment: lines are trimmed, the blank one is dropped and the rest are joined with a bar.
  ASSERT_TRUE(
      platform::DefaultEnv()->WriteFileAtomic(sandbox.dir().Join("data/title.txt"), "  Room One \r\n\r\nWelcome\r\n"));
  WriteSetting(settings::kCapsLock, 1);
  WriteSetting(settings::kAlbum, 6);
  Start();

  const std::vector<std::string> expected = {"recorder tray", "recorder list",    "pictures open", "osk close",
                                             "scene created", "pictures created", "scene reset",   "page state"};
  // Compares first positions, which may not go backwards. Other calls may stand between the
  // expected ones without failing the test.
  std::size_t last = 0;
  for (const std::string& step : expected) {
    const std::size_t at = IndexOf(trace.calls, step);
    ASSERT_LT(at, trace.calls.size()) << step;
    EXPECT_GE(at, last) << step;
    last = at;
  }
  EXPECT_EQ(app->frame()->m_welcomeText, u"Room One|Welcome");
  EXPECT_EQ(view->m_capsLock, 1);
  EXPECT_EQ(view->Catalogue().m_indexMode, 6);
  EXPECT_EQ(CSonglistView::ActiveView(), view);
  // An empty client area: half the screen.
  EXPECT_EQ(device().BackBufferWidth(), 800);
  EXPECT_EQ(device().BackBufferHeight(), 450);
  // After the start only Home is checked to be usable; these six tabs must exist but be disabled.
  for (int id : {IDC_TAB_TITLE, IDC_TAB_ARTIST, IDC_TAB_INDEX, IDC_TAB_QUEUE, IDC_TAB_FAVORITE, IDC_TAB_MIXER}) {
    CDXUTButton* tab = view->m_screen.tabBar.GetButton(id);
    ASSERT_NE(tab, nullptr) << id;
    EXPECT_FALSE(tab->GetEnabled()) << id;
  }
  EXPECT_TRUE(view->m_screen.tabBar.GetButton(IDC_TAB_HOME)->GetEnabled());
  const std::string log = sandbox.LogText();
  // The log is searched for the first mention of each, so the device's reset must have been logged
  // before the initial update's own line.
  const std::size_t reset = log.find("OnResetDevice");
  const std::size_t ready = log.find("CSonglistView::OnInitialUpdate()");
  ASSERT_NE(reset, std::string::npos);
  ASSERT_NE(ready, std::string::npos);
  EXPECT_LT(reset, ready);

  // A second initial update repeats the steps but not the device.
  trace.calls.clear();
  view->InitialUpdate();
  EXPECT_EQ(IndexOf(trace.calls, "scene created"), trace.calls.size());
  EXPECT_LT(IndexOf(trace.calls, "recorder tray"), trace.calls.size());
}

TEST_F(ViewTest, ClientAreaSizesTheDevice) {
  Start(640, 480);
  EXPECT_EQ(device().BackBufferWidth(), 640);
  EXPECT_EQ(device().BackBufferHeight(), 480);
  // The scene gets the aspect of the client area, 640 / 480 or about 1.33, not that of the 1600 by
  // 900 screen.
  EXPECT_FLOAT_EQ(scene->aspect_, 640.0f / 480.0f);
}

// Idle turns draw a frame only when one is due: after a change, at most once
// per refresh, one more after a frame that showed something new, none while
// nothing changes, and none while the device is lost.
TEST_F(ViewTest, IdleTurnsDrawOnlyWhenSomethingChangedAndAtMostOncePerRefresh) {
  Start(640, 480);
  platform::Env* env = platform::CurrentEnv();
  // The sleeps below last period + 2, just past one refresh, so that the pacer has no reason of
  // its own to hold a frame back.
  const std::uint32_t period = view->pacer().period_ms();
  // Counts frames by the device's presents, so an idle turn that draws nothing adds nothing.
  auto frames_in = [&](int turns) {
    const int before = device().presents();
    for (int i = 0; i < turns; ++i) app->OnIdle();
    return device().presents() - before;
  };
  // Frames, one a refresh, until one shows nothing new (the controls' colours
  // fade in first); the number of frames drawn.
  auto settle = [&] {
    int frames = 0;
    for (int i = 0; i < 200; ++i) {
      env->SleepMs(period + 2);
      const int n = frames_in(1);
      if (n == 0) return frames;
      frames += n;
    }
    return -1;
  };
  EXPECT_EQ(frames_in(6), 1);  // the first frame; the next waits for the refresh
  EXPECT_GE(settle(), 1);      // it showed something new: more follow, then rest
  const std::uint64_t unchanged = device().UnchangedPresents();
  // The last frame of settling must have shown nothing new, or the view would have asked for one
  // more.
  EXPECT_GE(unchanged, 1u);
  env->SleepMs(period + 2);
  // The refresh has passed here, so only the lack of a change can keep these six turns from
  // drawing.
  EXPECT_EQ(frames_in(6), 0);

  // Input (a move over nothing) and the window loop's work each bring a frame,
  // which shows nothing new and so is the last.
  view->InjectInput(gfx::MouseEvent(gfx::InputType::kMouseMove, gfx::MouseButton::kNone, 1, 1));
  EXPECT_EQ(frames_in(1), 1);
  EXPECT_EQ(device().UnchangedPresents(), unchanged + 1);
  EXPECT_EQ(settle(), 0);
  app->loop().PostMessage(0, 0, 0);  // a message nobody answers
  app->loop().RunOnce();
  EXPECT_EQ(frames_in(1), 1);
  EXPECT_EQ(settle(), 0);

  // A deadline of the view's (the notice's end) brings a frame when it comes.
  CServerLink* link = app->frame()->link();
  ASSERT_NE(link, nullptr);
  // The sleeps that follow add up to 21 periods and 2 ms. After the first period the deadline is
  // still far off and no frame may come; after the other 20 it has passed.
  link->state().notice_deadline = env->TimeGetTime() + 20 * period;
  env->SleepMs(period + 2);
  EXPECT_EQ(frames_in(1), 0);
  env->SleepMs(20 * period);
  EXPECT_EQ(frames_in(1), 1);
  // The frame that the deadline brings also clears it to 0, so the same deadline can't bring
  // another.
  EXPECT_EQ(link->state().notice_deadline, 0u);

  // Lost: no frames until the next reset, which brings one.
  view->OnLostDevice();
  EXPECT_FALSE(view->RenderReady());
  // Input would make a frame due, but the lost device must still hold it back.
  view->InjectInput(gfx::MouseEvent(gfx::InputType::kMouseMove, gfx::MouseButton::kNone, 2, 2));
  env->SleepMs(period + 2);
  EXPECT_EQ(frames_in(6), 0);
  // The view is reset directly only when Resize returns false; either way it has to be ready
  // afterwards.
  ASSERT_TRUE(device().Resize(640, 480) || view->OnResetDevice(&device()));
  EXPECT_TRUE(view->RenderReady());
  // Two turns within one refresh: the first draws, the second is held back by the pacer.
  EXPECT_EQ(frames_in(2), 1);
}

TEST_F(ViewTest, TheRoomTurnsWithTheTimeAndAsksForAFrameAtItsNextVisibleStep) {
  Start(640, 480);
  platform::Env* env = platform::CurrentEnv();
  const std::uint32_t period = view->pacer().period_ms();
  // Let the first frames settle.
  for (int i = 0; i < 100; ++i) {
    env->SleepMs(period + 2);
    app->OnIdle();
  }
  // A step of 30 refreshes' turn.
  const double per_ms = kTurnRadiansPerSecond / 1000.0;
  // A step is the turn made in 30 refreshes. With a period of 16 ms that is 480 ms, or about
  // 0.0151 radians at π/100 a second.
  scene->step = per_ms * 30 * period;
  // A frame to start from: what the room turns after it is what the time
  // after it gives.
  const std::uint32_t start = env->TimeGetTime();
  view->FrameRender();
  // While step was 0 the scene never cleared this sum, so the turning of the settling frames could
  // still be in it. Zero makes the first step count from the frame just drawn.
  scene->since_drawn = 0;
  const int before = device().presents();
  const float turned_before = scene->turned;
  // Three frames come, one at each step, none between.
  const std::uint32_t step_ms = 30 * period;
  std::uint32_t end = start;
  // Ends after 20 steps' time if the three frames never come, so a view that stops asking fails
  // the next check instead of hanging.
  while (device().presents() - before < 3 && env->TimeGetTime() - start < 20 * step_ms) {
    app->OnIdle();
    // Read after the idle turn, so the time of the third frame is within the span. The 2 ms sleep
    // is short beside a step, so a step is noticed soon after it falls due.
    end = env->TimeGetTime();
    env->SleepMs(2);
  }
  ASSERT_EQ(device().presents() - before, 3);
  // A frame that came before its step would bring the third one in early and fail here.
  EXPECT_GE(end - start, 3 * step_ms);
  // However few the frames, the room turned by the time they cover: π/100
  // radians a second.
  EXPECT_LE(scene->turned - turned_before, per_ms * (end - start) + 1e-6);
  EXPECT_GE(scene->turned - turned_before, per_ms * 3 * step_ms - 1e-6);
}

TEST_F(ViewTest, FrameIsDrawnInItsOrder) {
  Start(640, 480);
  // Every dialog visible, each with a background of its own.
  const ScreenDialog order[] = {ScreenDialog::kLanguageBar,    ScreenDialog::kTabBar,     ScreenDialog::kTransportBar,
                                ScreenDialog::kListPanel,      ScreenDialog::kMixerPanel, ScreenDialog::kSettingsPopup,
                                ScreenDialog::kQueueItemPopup, ScreenDialog::kLockPopup,  ScreenDialog::kReservePopup,
                                ScreenDialog::kKeyboard};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    CSongDXUTDialog& d = view->Dialog(order[i]);
    d.SetVisible(true);
    // The low byte of the background colour serves as the dialog's name: the tab bar is at index
    // 1, gets 0xFF000002 and is read back as "dialog 2".
    d.SetBackgroundColors(0xFF000000u + static_cast<gfx::Color>(i + 1));
    d.SetSize(10, 10);
  }
  CServerLink* link = app->frame()->link();
  ASSERT_NE(link, nullptr);
  link->state().notice_text = u"Room 5's call";
  // Far enough ahead that the notice can't run out before the frame is drawn.
  link->state().notice_deadline = platform::CurrentEnv()->TimeGetTime() + 60000;

  device().records().clear();
  view->FrameRender();
  std::vector<std::string> seen;
  for (const gfx::DrawRecord& r : device().records()) {
    if (r.kind == gfx::DrawRecord::Kind::kClear) seen.push_back("clear");
    // Takes only gradients whose colour is opaque with red and green at zero, which are the
    // backgrounds set above. Gradients of other colours are passed over.
    if (r.kind == gfx::DrawRecord::Kind::kGradient && (r.corners[0] & 0xFFFFFF00u) == 0xFF000000u) {
      seen.push_back("dialog " + std::to_string(r.corners[0] & 0xFF));
    }
    if (r.kind == gfx::DrawRecord::Kind::kText) {
      std::string t(r.text.begin(), r.text.end());
      // Only these names from the fakes are kept; captions and other text drawn by the real
      // controls are ignored.
      if (t == "scene" || t == "pictures" || t == "arrange" || t == "rows 0" || t == "rows 1" || t == "overlays") {
        seen.push_back(t);
      }
      // The notice's first part is drawn many times, as shadows, outline and text. Repeats in a
      // row count once, but a notice drawn again after something else would show up a second time
      // and fail.
      if (r.text == u"Room 5'" && (seen.empty() || seen.back() != "notice")) seen.push_back("notice");
    }
  }
  // The list panel's background, dialog 4, lies between the two row passes, and the keyboard,
  // dialog 10, comes after the notice and so covers it.
  const std::vector<std::string> expected = {"clear",    "scene",    "pictures", "dialog 1", "arrange",  "dialog 2",
                                             "dialog 3", "rows 0",   "dialog 4", "rows 1",   "dialog 5", "dialog 6",
                                             "dialog 7", "dialog 8", "dialog 9", "overlays", "notice",   "dialog 10"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(gfx::DrawRecord::Kind::kClear, device().records().front().kind);
  EXPECT_EQ(device().records().front().color, kClearColor);

  // Once the notice's deadline has passed it is cleared and not drawn.
  link->state().notice_deadline = platform::CurrentEnv()->TimeGetTime() - 1;
  device().records().clear();
  view->FrameRender();
  EXPECT_EQ(link->state().notice_deadline, 0u);
  for (const gfx::DrawRecord& r : device().records()) EXPECT_NE(r.text, u"Room 5'");
}

TEST_F(ViewTest, DeviceDestructionWritesTheSettings) {
  Start(640, 480);
  view->m_lock = 1;
  view->m_keyboardMode = 0;
  view->m_capsLock = 1;
  view->Catalogue().m_indexMode = 6;
  // The values above are changed in memory only. Shutting the device down is what must write them
  // to the profile.
  device().Shutdown();
  // The default of -1 tells a missing key from a stored 0, which matters for the keyboard mode
  // below. The key names are matched exactly as spelt here.
  EXPECT_EQ(GetProfileInt("Lock", -1), 1);
  EXPECT_EQ(GetProfileInt("onKeyborad", -1), 0);
  EXPECT_EQ(GetProfileInt("bCapsLock", -1), 1);
  EXPECT_EQ(GetProfileInt("Album", -1), 6);
  EXPECT_NE(IndexOf(trace.calls, "pictures destroyed"), trace.calls.size());
}

TEST_F(ViewTest, EscapeAndAltEnterMeanNothingAndPausePausesTime) {
  Start(640, 480);
  // Presses and releases are both sent, so an action tied to either one would be noticed in the
  // checks after the frame.
  for (const gfx::InputEvent& e :
       {gfx::KeyEvent(gfx::VK_ESCAPE), gfx::KeyEvent(gfx::VK_ESCAPE, false),
        gfx::KeyEvent(gfx::VK_RETURN, true, gfx::kModAlt), gfx::KeyEvent(gfx::VK_RETURN, false, gfx::kModAlt)}) {
    view->InjectInput(e);
  }
  view->FrameRender();
  EXPECT_FALSE(app->loop().MessagePending(WM_CLOSE));
  EXPECT_EQ(device().BackBufferWidth(), 640);
  EXPECT_FALSE(app->frame()->destroyed());

  view->InjectInput(gfx::KeyEvent(gfx::VK_PAUSE));
  view->FrameRender();
  EXPECT_TRUE(view->time_paused());
  // Read after the frame that took the pause key, so the turning up to the pause is already in it.
  // The comparison below is exact, because a paused frame may add nothing at all.
  const float turned = scene->turned;
  platform::CurrentEnv()->SleepMs(30);
  view->FrameRender();
  EXPECT_EQ(scene->turned, turned);
}

TEST_F(ViewTest, WindowShowStateEventsReachTheFrameAsSystemCommands) {
  Start(640, 480);
  auto show_event = [](gfx::InputType type) {
    gfx::InputEvent e;
    e.type = type;
    return e;
  };
  // Each show-state change the window manager makes goes to the frame, which
  // keeps "FrameMaximize" and logs the command it took.
  struct Step {
    gfx::InputType event;
    const char* logged;
    int maximize;
  };
  // Maximises twice, first and last, to show that the stored value goes back to 1 after it has
  // been 0.
  for (const Step& step : {Step{gfx::InputType::kWindowMaximized, "WM_SYSCOMMAND -> SC_MAXIMIZE", 1},
                           Step{gfx::InputType::kWindowMinimized, "WM_SYSCOMMAND -> SC_MINIMIZE", 0},
                           Step{gfx::InputType::kWindowRestored, "WM_SYSCOMMAND -> SC_RESTORE", 0},
                           Step{gfx::InputType::kWindowMaximized, "WM_SYSCOMMAND -> SC_MAXIMIZE", 1}}) {
    // The log only grows and the maximise line is expected twice, so each step searches from the
    // old end. Otherwise the last step could be met by the first one's line.
    const std::size_t logged_before = sandbox.LogText().size();
    view->InjectInput(show_event(step.event));
    view->FrameRender();
    // The view posts the command and does not carry it out itself, so the frame's state is checked
    // only after the loop has taken the message.
    ASSERT_TRUE(app->loop().MessagePending(WM_SYSCOMMAND)) << step.logged;
    ASSERT_TRUE(app->loop().RunUntil([&] { return !app->loop().MessagePending(WM_SYSCOMMAND); }, 3000));
    EXPECT_NE(sandbox.LogText().find(step.logged, logged_before), std::string::npos) << step.logged;
    EXPECT_EQ(GetProfileInt("FrameMaximize", -1), step.maximize) << step.logged;
    EXPECT_EQ(app->frame()->m_maximized, step.maximize) << step.logged;
  }
}

TEST_F(ViewTest, RightPressInTheHeaderOpensTheLockPopupAndTapsReachTheHandler) {
  Start(1200, 900);
  const gfx::Rect header = view->m_regions.header;
  gfx::InputEvent right = gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kRight, header.left + 5, 2);
  // Goes straight to MsgProc, so no frame is needed before the check. The point, 5 right of the
  // header's left edge and at y 2, is inside the header.
  view->MsgProc(right);
  EXPECT_NE(IndexOf(trace.calls, "lock popup"), trace.calls.size());

  // A tap on Home, through the view's input path.
  CDXUTButton* home = view->m_screen.tabBar.GetButton(IDC_TAB_HOME);
  ASSERT_NE(home, nullptr);
  int x = 0, y = 0;
  view->m_screen.tabBar.GetLocation(&x, &y);
  const gfx::Rect r = home->GetRect();
  // The button's rectangle is relative to its dialog, so the tab bar's position is added to get
  // the centre in client coordinates.
  const int cx = x + r.left + r.Width() / 2, cy = y + r.top + r.Height() / 2;
  view->InjectInput(gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, cx, cy));
  view->InjectInput(gfx::MouseEvent(gfx::InputType::kMouseUp, gfx::MouseButton::kLeft, cx, cy));
  view->FrameRender();
  // FakeEvents writes the event number first and then the control id, so this is event 257 from
  // control 4.
  EXPECT_NE(IndexOf(trace.calls, "event 257 4"), trace.calls.size());
}

TEST_F(ViewTest, InInterfaceKeyboardShowsOnFocusAndHidesLater) {
  Start(1200, 900);
  view->m_keyboardMode = 1;
  view->m_screen.listPanel.SetVisible(true);
  CDXUTIMEEditBox* field = view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  ASSERT_NE(field, nullptr);
  // Text entry begins with the focus; the keyboard itself appears in the frame that follows.
  view->m_screen.listPanel.RequestFocus(field);
  view->FrameRender();
  EXPECT_TRUE(view->m_screen.keyboard.GetVisible());
  EXPECT_NE(IndexOf(trace.calls, "key captions"), trace.calls.size());

  CDXUTDialog::ClearFocus();
  view->FrameRender();
  EXPECT_TRUE(view->m_screen.keyboard.GetVisible());  // 200 ms later
  // The delay only makes the hiding due. The keyboard goes away in the next frame, so the sleep
  // must outlast kKeyboardHideMs before that frame is drawn.
  platform::CurrentEnv()->SleepMs(kKeyboardHideMs + 50);
  view->FrameRender();
  EXPECT_FALSE(view->m_screen.keyboard.GetVisible());
}

TEST_F(ViewTest, WindowsKeyboardFollowsTheTextEntryFlag) {
  Start(1200, 900);
  view->m_keyboardMode = 2;
  // Set closed, so that the view has something to show when the field takes the focus.
  osk->open = false;
  view->m_screen.listPanel.SetVisible(true);
  CDXUTIMEEditBox* field = view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  view->m_screen.listPanel.RequestFocus(field);
  // Drops what the start recorded, which includes a close, so that the lists below hold only the
  // answers to the focus changes.
  trace.calls.clear();
  auto osk_calls = [&] {
    std::vector<std::string> out;
    for (const std::string& c : trace.calls) {
      if (c.rfind("osk", 0) == 0) out.push_back(c);
    }
    return out;
  };
  view->FrameRender();
  EXPECT_EQ(osk_calls(), std::vector<std::string>{"osk show"});
  CDXUTDialog::ClearFocus();
  view->FrameRender();
  // Unlike the keyboard in the interface, this one is closed in the very next frame, without a
  // delay.
  EXPECT_EQ(osk_calls(), (std::vector<std::string>{"osk show", "osk close"}));
}

// The keyboard's language comes from the settings: the edit boxes type in
// Chinese (Taiwan) when the settings say so, so the Zhuyin search path can run.
TEST_F(ViewTest, EditBoxesTypeInTheSettingsInputLanguage) {
  // The language is held by the class and not by a single box, so it can outlast a test. Clearing
  // it first makes sure that the value found below came from this start.
  CDXUTIMEEditBox::SetInputLanguage(0);
  WriteSetting(settings::kInputLanguage, 0x0404);
  Start(1200, 900);
  EXPECT_EQ(CDXUTIMEEditBox::GetInputLanguage(), 0x0404u);
  ASSERT_NE(view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH), nullptr);
  // The second half needs a whole new start, since the language is taken from the settings then.
  // The sandbox stays the same.
  app->ExitInstance();
  app.reset();

  // Without the setting: US English.
  WriteSetting(settings::kInputLanguage, 0x0409);
  Start(1200, 900);
  EXPECT_EQ(CDXUTIMEEditBox::GetInputLanguage(), 0x0409u);
}

TEST_F(ViewTest, SearchRunsOnlyForAChangedCompositionAndNeverWhileBusy) {
  Start(1200, 900);
  view->m_screen.listPanel.SetVisible(true);
  CDXUTIMEEditBox* field = view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  view->m_screen.listPanel.RequestFocus(field);
  // Sends the composition by the input path and draws a frame, after which the search count can be
  // read.
  auto compose = [&](std::u16string text) {
    gfx::InputEvent e;
    e.type = gfx::InputType::kTextEditing;
    e.text = std::move(text);
    view->InjectInput(e);
    view->FrameRender();
  };
  compose(u"ni");
  EXPECT_EQ(view->m_searchRuns, 1);
  view->FrameRender();
  // The frame alone must not search again: the composition is still "ni".
  EXPECT_EQ(view->m_searchRuns, 1);
  view->m_searchBusy = 1;
  compose(u"nih");
  EXPECT_EQ(view->m_searchRuns, 1);
  view->m_searchBusy = 0;
  compose(u"niha");
  // "nih" was passed over while busy and is not made up for afterwards; only "niha" adds a run,
  // from 1 to 2.
  EXPECT_EQ(view->m_searchRuns, 2);
  // Focus is shared between dialogs, as the static call shows, so it is given up before this view
  // goes.
  CDXUTDialog::ClearFocus();
}

// The search as you type goes through the view's readings index: made for the
// browsed list when the search field takes text entry (before any keystroke),
// made again after a hand-over or a language switch, and giving what the
// plain scan gives.
TEST_F(ViewTest, SearchAsYouTypeUsesTheReadingsIndexMadeAhead) {
  Start(1200, 900);
  CSongCatalogue& catalogue = view->Catalogue();
  // Replaces the browsed list in place and gives it a fresh list state. The line count has to
  // agree with the new list, so it is set here with it.
  auto show = [&](const std::vector<std::u16string>& titles) {
    CCatalogueLists& lists = catalogue.m_lists;
    lists.Clear();
    int n = 0;
    for (const std::u16string& t : titles) {
      // Makes six-digit numbers such as 000003. Only the last digit changes, so a list can have at
      // most ten titles; the longest here has seven.
      const std::u16string number = u"00000" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
      const std::u16string lang = t == u"사랑해" ? u"kor" : u"eng";
      lists.title.ids().push_back(lists.store->Add(number + u"|" + t + u"|A|f|p|B|0|i|lang=" + lang));
    }
    CListState& s = catalogue.m_listStates[0];
    s = CListState();
    s.m_pageMode = kPageTitles;
    s.m_list = &lists.title;
    s.m_lineCount = static_cast<int>(lists.title.size());
    catalogue.m_activeListState = 0;
  };
  auto compose = [&](std::u16string text) {
    gfx::InputEvent e;
    e.type = gfx::InputType::kTextEditing;
    e.text = std::move(text);
    view->InjectInput(e);
    view->FrameRender();
  };
  // Searches with the phonetic tables only and hands no index over in the settings. It reads its
  // answer from the view's SearchResults, so the results of an earlier search there are replaced.
  auto plain_scan = [&](std::u16string_view keyword) {
    SongSearchSettings s;
    s.tables = &app->frame()->m_phoneticTables;
    SongListFind(catalogue, *view, s, keyword, "LOCAL");
    return view->SearchResults().lines;
  };

  // The index is made on other threads and handed over through the loop.
  auto handed = [&] { return app->loop().RunUntil([&] { return !view->search_ahead().Busy(); }, 10000); };

  show({u"Love Song", u"Rain", u"Lovely Day", u"사랑해", u"My Love"});
  view->m_screen.listPanel.SetVisible(true);
  // Showing a panel with a list is not enough to have an index made; the focus below is what asks
  // for it.
  EXPECT_EQ(view->search_index().MemoryBytes(), 0u);
  view->m_screen.listPanel.RequestFocus(view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH));
  view->FrameRender();
  EXPECT_TRUE(view->search_ahead().Busy()) << "the index is asked for when text entry starts";
  // A keystroke before it is handed over scans: the same results.
  compose(u"lo");
  ASSERT_EQ(view->m_searchRuns, 1);
  EXPECT_EQ(plain_scan(u"|lo"), view->SearchResults().lines);
  // "lo" is found in Love Song, Lovely Day and My Love; Rain and the Korean title don't have it.
  EXPECT_EQ(view->SearchResults().lines.size(), 3u);
  ASSERT_TRUE(handed());
  const std::size_t made = view->search_index().MemoryBytes();
  EXPECT_GT(made, 0u);

  compose(u"lov");
  ASSERT_EQ(view->m_searchRuns, 2);
  // A copy, because plain_scan below puts its own results in the same place.
  const std::vector<std::u16string> indexed = view->SearchResults().lines;
  EXPECT_EQ(indexed.size(), 3u);
  // The size stands for the index itself: a keystroke that made a new one or added to it would be
  // expected to change the byte count.
  EXPECT_EQ(view->search_index().MemoryBytes(), made) << "the keystroke used the index made ahead";
  EXPECT_EQ(plain_scan(u"|lov"), indexed);
  compose(u"ㅅㄹ");
  // Typed as initial consonants: ㅅ and ㄹ begin the first two syllables of 사랑해, the only title that
  // fits.
  EXPECT_EQ(view->SearchResults().lines.size(), 1u);
  EXPECT_EQ(plain_scan(u"|ㅅㄹ"), view->SearchResults().lines);

  // A build's hand-over: the old indexes go, and the new list's is made
  // ahead once the panel is refreshed at its end.
  view->EmptyRowLists();
  // The old index refers to the list being replaced, so it has to be gone before the new titles
  // are put in.
  EXPECT_EQ(view->search_index().MemoryBytes(), 0u);
  show({u"Rainbow", u"Rain Drops", u"Lover", u"Sun"});
  view->RefreshPanel();
  ASSERT_TRUE(handed());
  EXPECT_GT(view->search_index().MemoryBytes(), 0u);
  // The first hand-over came from the focus, the second from this refresh. The field still has the
  // focus, so no new request for it is needed.
  EXPECT_EQ(view->search_ahead().Handed(), 2);

  // A language switch loads other lists in place and refreshes the panel.
  show({u"Lover", u"Lovers", u"Loving", u"Sun", u"Moon", u"Stars", u"Sky"});
  view->RefreshPanel();
  ASSERT_TRUE(handed());
  EXPECT_EQ(view->search_ahead().Handed(), 3) << "made again for the reloaded list";
  compose(u"lov");
  // Lover, Lovers and Loving. An index left from the list before would know only Lover.
  EXPECT_EQ(view->SearchResults().lines.size(), 3u);
  EXPECT_EQ(plain_scan(u"|lov"), view->SearchResults().lines);
  CDXUTDialog::ClearFocus();
}

// --- routing on its own --------------------------------------------------------

class RecordingDialog : public CDXUTDialog {
 public:
  RecordingDialog(std::vector<std::string>* log, std::string name, bool handles)
      : log_(log), name_(std::move(name)), handles_(handles) {}
  bool MsgProc(const gfx::InputEvent&) override {
    log_->push_back(name_);
    return handles_;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  bool handles_;
};

TEST(MessageRoutingTest, OrderModalPopupsAndStops) {
  std::vector<std::string> log;
  // Only the language bar and the list panel say they took the event; the others let it pass,
  // which shows how far routing goes on.
  RecordingDialog lang(&log, "lang", true), tab(&log, "tab", false), keys(&log, "keys", false),
      lock(&log, "lock", false), reserve(&log, "reserve", false), settings(&log, "settings", false),
      queue(&log, "queue", false), transport(&log, "transport", false), list(&log, "list", true),
      mixer(&log, "mixer", false);
  for (CDXUTDialog* d :
       {static_cast<CDXUTDialog*>(&keys), static_cast<CDXUTDialog*>(&lock), static_cast<CDXUTDialog*>(&reserve),
        static_cast<CDXUTDialog*>(&settings), static_cast<CDXUTDialog*>(&queue)}) {
    d->SetVisible(false);
  }
  RoutingTargets t;
  t.language_bar = &lang;
  t.header = gfx::Rect{100, 0, 900, 80};
  t.open_lock_popup = [&] { log.push_back("open lock"); };
  t.tab_bar = &tab;
  t.keyboard = &keys;
  // The order matters: with several popups visible, the first in this list gets the event.
  t.popups = {&lock, &reserve, &settings, &queue};
  t.panels = {&transport, &list, &mixer};
  // Declines the event, so RouteMessage gives false when it gets this far.
  t.camera = [&](const gfx::InputEvent&) {
    log.push_back("camera");
    return false;
  };
  const gfx::InputEvent tap = gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, 500, 500);

  // The language bar's answer does not stop anything; the list panel's does.
  EXPECT_TRUE(RouteMessage(t, tap));
  // The mixer and the camera are missing because the list panel took the tap before them.
  EXPECT_EQ(log, (std::vector<std::string>{"lang", "tab", "transport", "list"}));

  // A visible reserve popup takes the event alone; the tab bar still sees it first.
  log.clear();
  reserve.SetVisible(true);
  settings.SetVisible(true);
  // True although the reserve popup itself answers false: an open popup keeps the event from what
  // lies behind it. The settings popup is visible too but comes later in the list and gets
  // nothing.
  EXPECT_TRUE(RouteMessage(t, tap));
  EXPECT_EQ(log, (std::vector<std::string>{"lang", "tab", "reserve"}));

  // A right press in the header opens the lock popup and routing goes on.
  log.clear();
  reserve.SetVisible(false);
  settings.SetVisible(false);
  keys.SetVisible(true);
  EXPECT_TRUE(RouteMessage(t, gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kRight, 150, 10)));
  // The lock popup is opened after the language bar and before the tab bar. The callback here only
  // logs, so no popup is visible and the event goes on to the keyboard and the panels.
  EXPECT_EQ(log, (std::vector<std::string>{"lang", "open lock", "tab", "keys", "transport", "list"}));

  // Nothing takes it: the camera is last.
  log.clear();
  list.SetVisible(false);
  keys.SetVisible(false);
  EXPECT_FALSE(RouteMessage(t, tap));
  EXPECT_EQ(log, (std::vector<std::string>{"lang", "tab", "transport", "mixer", "camera"}));
}

// --- outlined text and the notice ----------------------------------------------

TEST(OutlinedTextTest, ShadowRingsWithScaledAlphaThenText) {
  gfx::NullDevice device(800, 600);
  // Owns the fonts; the drawer gets plain pointers, so this array must outlive it. The three sizes
  // differ so that the font of each copy can be told apart.
  std::array<std::unique_ptr<gfx::Font>, 3> fonts;
  std::array<gfx::Font*, 3> raw{};
  for (int i = 0; i < 3; ++i) {
    gfx::FontDesc d;
    d.height = 10 * (i + 1);
    d.width = 5 * (i + 1);
    fonts[static_cast<std::size_t>(i)] = device.CreateFont(d);
    raw[static_cast<std::size_t>(i)] = fonts[static_cast<std::size_t>(i)].get();
  }
  auto sprite = device.CreateSprite();
  COutlinedText drawer(raw, sprite.get());
  drawer.Begin(0);
  drawer.Draw(u"Hi", 100, 50);
  drawer.End();
  std::vector<gfx::DrawRecord> texts;
  for (const auto& r : device.records()) {
    if (r.kind == gfx::DrawRecord::Kind::kText) texts.push_back(r);
  }
  // 3 shadows, rings of radius 3, 2 and 1 (24 + 16 + 8 points), the text.
  ASSERT_EQ(texts.size(), 3u + 48u + 1u);
  // The first shadow lies 3 right of and 5 below the text's place at 100, 50, and is drawn with
  // the first font.
  EXPECT_EQ(texts[0].x, 103);
  EXPECT_EQ(texts[0].y, 55);
  EXPECT_EQ(texts[0].font, raw[0]);
  EXPECT_EQ(texts[2].x, 107);
  EXPECT_EQ(texts[2].font, raw[2]);
  // 0.3 of 255 is 76.5, rounded to 77 or 0x4D.
  EXPECT_EQ(texts[0].color, 0x4D000000u);       // black at alpha 0.3
  EXPECT_EQ(texts[3].color, 0x1A0000FFu);       // first ring: alpha 0.1
  // The rings begin at index 3, after the shadows. The first has 24 points, so the second begins
  // at 27; with 16 more the third begins at 43, which is 3 + 40.
  EXPECT_EQ(texts[3 + 24].color, 0x330000FFu);  // second: 0.2
  EXPECT_EQ(texts[3 + 40].color, 0x660000FFu);  // third: 0.4
  EXPECT_EQ(texts.back().color, 0xFFFFFFFFu);
  EXPECT_EQ(texts.back().x, 100);
  // The text itself comes last, on top of its outline, and uses the middle font at the exact place
  // asked for.
  EXPECT_EQ(texts.back().font, raw[1]);

  // Values outside 0 to 1 are held to that range, so 2.0 gives FF and -1.0 gives 00, and 0.5
  // becomes 80. The alpha is given last but packed first.
  EXPECT_EQ(PackOutlinedColor({2.0f, -1.0f, 0.5f, 1.0f}), 0xFFFF0080u);
}

TEST(NoticeTest, SplitsAtTheLastApostropheAndCentresOverTheFooter) {
  // The apostrophe stays with the first part. Without one the whole text is the first part and the
  // second is empty.
  EXPECT_EQ(SplitNotice(u"Room 5's call").first, u"Room 5'");
  EXPECT_EQ(SplitNotice(u"Room 5's call").second, u"s call");
  EXPECT_EQ(SplitNotice(u"a'b'c").first, u"a'b'");
  EXPECT_EQ(SplitNotice(u"plain").second, u"");

  gfx::NullDevice device(800, 600);
  gfx::FontDesc d;
  d.width = 10;
  d.height = 20;
  auto font = device.CreateFont(d);
  auto sprite = device.CreateSprite();
  COutlinedText drawer({font.get(), font.get(), font.get()}, sprite.get());
  drawer.Begin(0);
  DrawNotice(drawer, u"ab'cd", 800, 500);
  drawer.End();
  // Point into the device's own records, so nothing may be drawn between finding them and the
  // checks.
  const gfx::DrawRecord* first = nullptr;
  const gfx::DrawRecord* second = nullptr;
  for (const auto& r : device.records()) {
    if (r.kind != gfx::DrawRecord::Kind::kText) continue;
    // The shadows and outline copies have the same text, so the colour picks out the top copy:
    // opaque blue for the first part, white for the second.
    if (r.text == u"ab'" && r.color == 0xFF0000FFu) first = &r;
    if (r.text == u"cd" && r.color == 0xFFFFFFFFu) second = &r;
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // 50 pixels of text in 800: x = 375; the top 20 above the footer's top.
  EXPECT_EQ(first->x, 375);
  EXPECT_EQ(first->y, 480);
  // The second part begins where the first ends: 375 plus three characters of 10 pixels.
  EXPECT_EQ(second->x, 405);
}

TEST(NoticeTest, ShadowCopiesStayOnTheScreen) {
  gfx::NullDevice device(300, 200);
  gfx::FontDesc small, large;
  small.width = 10;
  small.height = 20;
  large.width = 20;
  large.height = 40;
  auto font = device.CreateFont(small);
  auto big = device.CreateFont(large);
  auto sprite = device.CreateSprite();
  COutlinedText drawer({font.get(), font.get(), big.get()}, sprite.get());
  drawer.Begin(0);
  // 26 characters: 260 pixels with the small font, 520 with the large one.
  DrawNotice(drawer, u"Room 5's call at the door!", 300, 190, 200);
  drawer.End();
  int shadows = 0;
  for (const auto& r : device.records()) {
    // Black at alpha 0.3 marks the shadow copies, so the outline and the text itself are not held
    // to these limits.
    if (r.kind != gfx::DrawRecord::Kind::kText || r.color != 0x4D000000u) continue;
    ++shadows;
    const int height = r.font->Desc().height;
    const int w = int(r.text.size()) * r.font->Desc().width;
    EXPECT_GE(r.x, 0) << r.text.size();
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.y + height, 200);
    // The second part has 19 characters, 380 pixels in the large font, and can't fit in 300. For
    // that copy only the left edge is checked; the others must end on the screen too.
    if (w <= 300) {
      EXPECT_LE(r.x + w, 300);
    }
  }
  EXPECT_EQ(shadows, 6);  // three copies of each part
}

}  // namespace
