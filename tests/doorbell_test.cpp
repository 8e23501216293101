// The doorbell of staff calls, through the whole client in process: the
// simulated player on loopback sends the calls, a fake sound device counts
// what is played.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/app_settings.h"
#include "platform/sound.h"
#include "shell/headless_view.h"
#include "shell/message_box.h"
#include "shell/songpick_app.h"
#include "tests/support/playersim_process.h"
#include "tests/support/shell_sandbox.h"

namespace {

// The counters live outside the fakes because the application owns and destroys the device and its
// sounds. The test declares its Speaker before the application, so it outlives the raw pointers to
// it.
struct Speaker {
  int loads = 0;
  int plays = 0;
  bool playing = false;
  std::string last_path;
};

class FakeSound : public platform::Sound {
 public:
  explicit FakeSound(Speaker* s) : s_(s) {}
  bool Play() override {
    ++s_->plays;
    // Nothing here ends a sound on its own. It counts as ringing until the test sets playing to
    // false, so no timing is involved.
    s_->playing = true;
    return true;
  }
  bool IsPlaying() override { return s_->playing; }

 private:
  Speaker* s_;
};

class FakeSoundDevice : public platform::SoundDevice {
 public:
  explicit FakeSoundDevice(Speaker* s) : s_(s) {}
  std::unique_ptr<platform::Sound> Load(const std::string& path) override {
    ++s_->loads;
    s_->last_path = path;
    // Each loaded sound shares the one Speaker, so the playing state carries over from one sound
    // to the next.
    return std::make_unique<FakeSound>(s_);
  }

 private:
  Speaker* s_;
};

class DoorbellTest : public ::testing::Test {
 protected:
  // The simulator must be running before its ports are known, and both settings must be written
  // before Start builds the application.
  void SetUp() override {
    ResetMessageBoxForTests();
    ASSERT_TRUE(sim.Start({"--songs", "40"}));
    WriteSetting(settings::kPlayerPort, sim.tcp_port());
    WriteSetting(settings::kPlayerHttpPort, sim.http_port());
  }

  // Null means that InitInstance failed. If the wait for page mode 6 times out, the application is
  // still returned, so a test that needs the link checks PageMode itself.
  std::unique_ptr<CSongpickApp> Start(platform::SoundDeviceFactory sound) {
    AppServices s;
    s.log_listener_port = 0;
    s.instance_lock_folder = sandbox.dir().path();
    s.frame.message_socket_path = "-";
    s.frame.sound = std::move(sound);
    ProgramOptions o;
    o.headless = true;
    auto app = std::make_unique<CSongpickApp>(CmdLineParser({u"-iFreshen", u"-IP:127.0.0.1"}), o, std::move(s));
    if (!app->InitInstance()) return nullptr;
    // Linked and built: the queue page shows.
    app->loop().RunUntil([&] { return app->view()->PageMode() == 6; }, 15000);
    return app;
  }

  void Call(CSongpickApp& app, const std::string& text) {
    std::string answer;
    ASSERT_TRUE(sim.Command("call " + text, &answer));
    LinkState& state = app.frame()->link()->state();
    // The wait ends on a match or after 5 seconds; the assertion after it tells the two apart.
    app.loop().RunUntil([&] { return state.notice_text == platform::Utf8ToUtf16(text); }, 5000);
    ASSERT_EQ(state.notice_text, platform::Utf8ToUtf16(text));
    // Without this, a later call with the same text would match the old notice at once.
    state.notice_text.clear();
  }

  test_support::ShellSandbox sandbox;
  test_support::PlayerSimProcess sim;
};

TEST_F(DoorbellTest, OncePerCallUnlessStillRinging) {
  Speaker speaker;
  auto app = Start([&speaker] { return std::make_unique<FakeSoundDevice>(&speaker); });
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->view()->PageMode(), 6) << sandbox.LogText();

  Call(*app, "Room 5");
  EXPECT_EQ(speaker.plays, 1);
  EXPECT_NE(speaker.last_path.find("Doorbell.wav"), std::string::npos);
  Call(*app, "Room 5 again");  // still ringing: no second start
  EXPECT_EQ(speaker.plays, 1);
  speaker.playing = false;
  Call(*app, "Room 6");
  EXPECT_EQ(speaker.plays, 2);
  // Three calls but two loads: the call made during ringing did not even load the file.
  EXPECT_EQ(speaker.loads, 2);
}

TEST_F(DoorbellTest, WithoutAudioDeviceTheNoticeStillShows) {
  // The factory itself works but hands back a null device, which is how a machine without audio is
  // simulated.
  auto app = Start([] { return std::unique_ptr<platform::SoundDevice>(); });
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->frame()->doorbell().HasDevice());
  Call(*app, "Room 9");
  EXPECT_NE(sandbox.LogText().find("Sound: no audio device"), std::string::npos);
}

}  // namespace
