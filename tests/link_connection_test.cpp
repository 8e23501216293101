// The connection manager: address choice, the address scan with injected
// adapters and connector, connect and close, the reconnect timer and the
// schedule of its tries (for ever while the player is away), keep-alive
// pings, link stage 0, the ports.
#include <gtest/gtest.h>

#include <cerrno>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "link/client_packet_parser.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "tests/support/link_fakes.h"

namespace {

using test_support::FakeLinkSocket;

std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

class LinkTest : public ::testing::Test {
 protected:
  LinkTest()
      : shared(std::make_shared<FakeLinkSocket::Shared>()),
        link(&loop, &host, &view, test_support::FakeSocketFactory(shared)) {
    loop.SetHandler(&router);
    router.link = &link;
    // The scan must never reach a real subnet.
    link.SetScanner([](std::vector<platform::NetworkAdapter>*) { return false; },
                    [](const std::string&, std::uint16_t, int) { return false; });
  }

  void Turn() { loop.RunOnce(); }
  void Advance(std::uint32_t ms) {
    box.env.now += ms;
    loop.RunOnce();
  }
  // The socket reports the outcome of the pending connect; the turn handles it.
  void ConnectOutcome(int error) {
    shared->owner->OnSocketConnect(error);
    Turn();
  }

  test_support::LinkSandbox box;
  platform::WindowLoop loop;
  test_support::RecordingLinkHost host;
  LinkViewState view;
  std::shared_ptr<FakeLinkSocket::Shared> shared;
  CServerLink link;
  test_support::LinkRouter router;
};

TEST(ServerAddress, FirstLineRules) {
  EXPECT_EQ(AddressFromFileLine(u"127.0.0.1", u""), u"192.168.1.100");
  EXPECT_EQ(AddressFromFileLine(u"127.0.0.1", u"10.0.0.5"), u"192.168.1.100");
  EXPECT_EQ(AddressFromFileLine(u"localhost", u"10.0.0.5"), u"10.0.0.5");  // no "."
  EXPECT_EQ(AddressFromFileLine(u"", u"10.0.0.5"), u"10.0.0.5");
  EXPECT_EQ(AddressFromFileLine(u"127.0.0.2", u"10.0.0.5"), u"127.0.0.2");
  EXPECT_EQ(AddressFromFileLine(u"player.local", u""), u"player.local");
}

TEST(ServerAddress, LoopbackAddresses) {
  for (const char16_t* a : {u"localhost", u"127.0.0.1", u"127.1.2.3", u"::1"})
    EXPECT_TRUE(IsLoopbackAddress(a)) << U8(a);
  for (const char16_t* a :
       {u"", u"192.168.1.100", u"128.0.0.1", u"127.0.0.1.5", u"127.0.0.256", u"localhost.example"}) {
    EXPECT_FALSE(IsLoopbackAddress(a)) << U8(a);
  }
}

TEST(ServerAddress, FileIsReadAndCreatedWhenMissing) {
  test_support::LinkSandbox box;
  platform::Env* env = platform::CurrentEnv();
  const std::string path = box.Data("ipaddress.txt");

  // Missing: created with the fallback, the address stays empty.
  EXPECT_EQ(ReadStoredServerAddress(), u"");
  std::string bytes;
  ASSERT_TRUE(env->ReadFile(path, &bytes));
  EXPECT_EQ(bytes, Utf16File(u"192.168.1.100\r\n"));

  // Missing with a stored address: created with it.
  env->DeleteFile(path);
  ASSERT_TRUE(WriteSetting(settings::kAddress, u"10.0.0.5"));
  EXPECT_EQ(ReadStoredServerAddress(), u"10.0.0.5");
  ASSERT_TRUE(env->ReadFile(path, &bytes));
  EXPECT_EQ(bytes, Utf16File(u"10.0.0.5\r\n"));

  // Missing with a loopback setting: created with an empty first line, so the
  // next start keeps the setting (a "127.0.0.1" line would read as
  // 192.168.1.100).
  for (const char16_t* loopback : {u"127.0.0.1", u"127.0.0.2", u"localhost", u"::1"}) {
    env->DeleteFile(path);
    ASSERT_TRUE(WriteSetting(settings::kAddress, loopback));
    EXPECT_EQ(ReadStoredServerAddress(), loopback);
    ASSERT_TRUE(env->ReadFile(path, &bytes));
    EXPECT_EQ(bytes, Utf16File(u"\r\n")) << U8(loopback);
    EXPECT_EQ(ReadStoredServerAddress(), loopback) << U8(loopback);
  }
  ASSERT_TRUE(WriteSetting(settings::kAddress, u"127.0.0.2"));

  // A first line with a "." wins over the setting, in any encoding.
  ASSERT_TRUE(env->WriteFileAtomic(path, "127.0.0.3\r\nignored\r\n"));
  EXPECT_EQ(ReadStoredServerAddress(), u"127.0.0.3");
  ASSERT_TRUE(env->WriteFileAtomic(path, "localhost\n"));
  EXPECT_EQ(ReadStoredServerAddress(), u"127.0.0.2");
}

TEST(AddressScan, ProbesTheFirstRealSubnetAndSkipsItself) {
  test_support::LinkSandbox box;
  std::vector<std::string> probed;
  auto adapters = [](std::vector<platform::NetworkAdapter>* out) {
    out->push_back({"lo", {}, "127.0.0.1"});
    out->push_back({"dummy", {}, "0.1.2.3"});
    out->push_back({"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "10.9.8.3"});
    out->push_back({"eth1", {}, "172.16.0.4"});
    return true;
  };
  // Nothing is sent anywhere: the connector only records.
  auto connector = [&probed](const std::string& address, std::uint16_t port, int timeout_ms) {
    EXPECT_EQ(port, 3838);
    EXPECT_EQ(timeout_ms, 50);
    probed.push_back(address);
    return address == "10.9.8.7";
  };
  EXPECT_EQ(FindServerAddress(adapters, connector, 3838), u"10.9.8.7");
  EXPECT_EQ(probed, (std::vector<std::string>{"10.9.8.1", "10.9.8.2", "10.9.8.4", "10.9.8.5", "10.9.8.6", "10.9.8.7"}));
  EXPECT_NE(box.LogText().find("00-1A-2B-3C-4D-5E : 10.9.8.3"), std::string::npos);
  EXPECT_NE(box.LogText().find("ServerAutoAddress 10.9.8.7"), std::string::npos);

  // Nobody answers: 253 probes, empty result.
  probed.clear();
  EXPECT_EQ(FindServerAddress(
                adapters,
                [&probed](const std::string& a, std::uint16_t, int) {
                  probed.push_back(a);
                  return false;
                },
                3838),
            u"");
  EXPECT_EQ(probed.size(), 253u);
  EXPECT_EQ(probed.back(), "10.9.8.254");

  // Only loopback, or no adapter list: no probe at all.
  probed.clear();
  auto loopback_only = [](std::vector<platform::NetworkAdapter>* out) {
    out->push_back({"lo", {}, "127.0.0.1"});
    return true;
  };
  EXPECT_EQ(FindServerAddress(loopback_only, connector, 3838), u"");
  EXPECT_EQ(FindServerAddress([](std::vector<platform::NetworkAdapter>*) { return false; }, connector, 3838), u"");
  EXPECT_TRUE(probed.empty());
}

TEST_F(LinkTest, CreateScansWhenNoAddressIsKnownAndStartsTheTimers) {
  link.SetScanner(
      [](std::vector<platform::NetworkAdapter>* out) {
        out->push_back({"eth0", {}, "10.0.0.9"});
        return true;
      },
      [](const std::string& a, std::uint16_t, int) { return a == "10.0.0.2"; });
  platform::CurrentEnv()->WriteFileAtomic(box.Data("zemtplaylist.txt"), "x");
  platform::CurrentEnv()->WriteFileAtomic(box.Data("favorite.txt"), "x");
  link.OnCreate();
  EXPECT_EQ(link.server_address(), u"10.0.0.2");
  EXPECT_TRUE(platform::CurrentEnv()->IsFolder(TempIndexFolder()));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("zemtplaylist.txt")));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("favorite.txt")));
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));
  EXPECT_TRUE(loop.TimerRunning(kKeepAliveTimerId));
  EXPECT_TRUE(loop.TimerRunning(kPart2WaitTimerId));
  link.OnDestroy();
  EXPECT_FALSE(loop.TimerRunning(kKeepAliveTimerId));
}

TEST_F(LinkTest, ConnectUsesThePortSettingAndRefusesWhenUpOrEmpty) {
  ASSERT_TRUE(WriteSetting(settings::kPlayerPort, 4123));
  EXPECT_EQ(link.Connect(u""), 0);
  EXPECT_TRUE(shared->connects.empty());
  EXPECT_EQ(link.Connect(u"127.0.0.2"), 0);  // pending
  EXPECT_EQ(shared->connects, std::vector<std::string>{"127.0.0.2:4123"});
  ConnectOutcome(0);
  EXPECT_EQ(link.state().link_up, 1);
  EXPECT_EQ(link.Connect(u"127.0.0.3"), 0);
  EXPECT_EQ(shared->connects.size(), 1u);

  // A connect that completes at once returns 1.
  link.CloseLink();
  shared->start = platform::ConnectStart::kCompleted;
  EXPECT_EQ(link.Connect(u"127.0.0.2"), 1);
  // A connect not complete after its wait is marked; close then skips the
  // shutdown of the half-open socket. The wait is a deadline: the window
  // thread never blocks on it.
  link.CloseLink();
  shared->start = platform::ConnectStart::kPending;
  shared->wait_succeeds = false;
  const int shutdowns = shared->shutdowns;
  link.Connect(u"127.0.0.2");
  EXPECT_EQ(link.state().connect_timed_out, 0);
  box.env.now += kConnectWaitMs;
  link.CloseLink();
  EXPECT_EQ(link.state().connect_timed_out, 1);
  EXPECT_EQ(shared->shutdowns, shutdowns);
  EXPECT_EQ(link.socket(), nullptr);
  // A connect that completes late is marked too; one in time is not.
  link.Connect(u"127.0.0.2");
  box.env.now += 100;
  shared->owner->OnSocketConnect(0);
  EXPECT_EQ(link.state().connect_timed_out, 0);
  link.CloseLink();
  link.Connect(u"127.0.0.2");
  box.env.now += kConnectWaitMs + 1;
  shared->owner->OnSocketConnect(1);
  EXPECT_EQ(link.state().connect_timed_out, 1);
  EXPECT_EQ(shared->waits, 0);
}

TEST_F(LinkTest, StageZeroAsksForTheListInfo) {
  link.Connect(u"127.0.0.2");
  ConnectOutcome(0);
  EXPECT_EQ(host.tabs, std::vector<bool>{false});
  EXPECT_EQ(test_support::SentCodes(*shared), std::vector<std::uint32_t>{PKT_LIST_INFO});
  EXPECT_EQ(link.state().link_stage, 1);

  // A failed step only arms the reconnect timer.
  loop.KillTimer(kReconnectTimerId);
  link.OnMessage({WM_LINK_STEP, 0, 0});
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));
  EXPECT_EQ(shared->sent.size(), 1u);
}

TEST(ReconnectSchedule, NextDelay) {
  struct Case {
    bool after_loss;
    int tries;
    std::uint32_t since_first;
    std::uint32_t delay;
  };
  for (const Case& c : {
           Case{false, 0, 0, kFirstTryMs},      // start: at once
           Case{false, 1, 0, 2000},             // then every 2 s
           Case{false, 30, 59999, 2000},        // for a minute
           Case{false, 31, 60000, 10000},       // then every 10 s
           Case{false, 5000, 50000000, 10000},  // for ever
           Case{true, 0, 0, 2000},              // a lost link: three quick tries
           Case{true, 2, 4000, 2000},           //
           Case{true, 3, 4000, 10000},          // then the slow ones
           Case{true, 400, 4000000, 10000},     //
       }) {
    EXPECT_EQ(NextReconnectDelayMs(c.after_loss, c.tries, c.since_first), c.delay)
        << c.after_loss << " " << c.tries << " " << c.since_first;
  }
}

TEST_F(LinkTest, WhileThePlayerIsAwayTriesKeepComingForEver) {
  link.SetServerAddress(u"127.0.0.2");
  link.OnCreate();
  const std::uint32_t run = 31 * 60 * 1000;  // half an hour
  std::vector<std::uint32_t> tries;
  for (std::uint32_t t = 0; t <= run; t += 10) {
    const std::size_t before = shared->connects.size();
    Advance(10);
    if (shared->connects.size() != before) {
      tries.push_back(t + 10);
      ConnectOutcome(ECONNREFUSED);
    }
  }
  ASSERT_GE(tries.size(), 2u);
  EXPECT_LE(tries[0], kFirstTryMs + 10);  // the first at once
  for (std::size_t i = 1; i < tries.size(); ++i) {
    const std::uint32_t gap = tries[i] - tries[i - 1];
    const std::uint32_t since_first = tries[i - 1] - tries[0];
    EXPECT_EQ(gap, since_first < 60000 ? 2000u : 10000u) << "try " << i << " at " << tries[i];
  }
  // A minute of 2 s tries, then 10 s ones to the end.
  EXPECT_EQ(tries.size(), 1u + 30u + (run - tries[0] - 60000) / 10000);
  EXPECT_EQ(link.state().link_up, 0);
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));
  EXPECT_TRUE(link.state().tried);

  // The player comes: the next try links.
  Advance(10000);
  ConnectOutcome(0);
  EXPECT_EQ(link.state().link_up, 1);
  EXPECT_EQ(link.state().reconnect_attempts, 0);
}

TEST_F(LinkTest, ALostLinkGetsThreeQuickTriesThenTheSlowOnes) {
  link.SetServerAddress(u"127.0.0.2");
  link.OnCreate();
  Advance(kFirstTryMs);
  ConnectOutcome(ECONNREFUSED);
  Advance(2000);
  ConnectOutcome(0);  // the player came back at the second try
  EXPECT_EQ(link.state().link_up, 1);
  EXPECT_EQ(link.state().reconnect_attempts, 0);

  shared->owner->OnSocketClose(0);
  Turn();
  EXPECT_EQ(link.state().link_up, 0);
  std::vector<std::uint32_t> tries;
  for (std::uint32_t t = 0; t <= 120000; t += 10) {
    const std::size_t before = shared->connects.size();
    Advance(10);
    if (shared->connects.size() != before) {
      tries.push_back(t + 10);
      ConnectOutcome(ECONNREFUSED);
    }
  }
  ASSERT_GE(tries.size(), 5u);
  EXPECT_EQ(tries[0], 2000u);
  EXPECT_EQ(tries[1] - tries[0], 2000u);
  EXPECT_EQ(tries[2] - tries[1], 2000u);
  for (std::size_t i = 3; i < tries.size(); ++i) EXPECT_EQ(tries[i] - tries[i - 1], 10000u) << i;
}

TEST_F(LinkTest, AConnectThatCannotStartStillArmsTheNextTry) {
  link.SetServerAddress(u"127.0.0.2");
  shared->start = platform::ConnectStart::kFailed;
  link.OnCreate();
  Advance(kFirstTryMs);
  EXPECT_EQ(shared->connects.size(), 1u);
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));
  Advance(2000);
  EXPECT_EQ(shared->connects.size(), 2u);
}

TEST_F(LinkTest, TimerAttemptsUseLocalhostWithoutAnAddressAndWaitForTheScreenAndPopup) {
  link.OnCreate();  // scan finds nothing
  host.screen_ready = false;
  Advance(2000);
  Advance(2000);
  EXPECT_TRUE(shared->connects.empty());
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));  // keeps firing without effect
  host.screen_ready = true;
  host.settings_open = true;
  Advance(2000);
  EXPECT_TRUE(shared->connects.empty());
  EXPECT_FALSE(loop.TimerRunning(kReconnectTimerId));
  host.settings_open = false;
  loop.SetTimer(kReconnectTimerId, kReconnectTimerMs);
  Advance(2000);
  EXPECT_EQ(shared->connects, std::vector<std::string>{"localhost:3838"});
}

TEST_F(LinkTest, KeepAlivePingsEverySecondAfterTwentyFourSecondsOfSilence) {
  link.SetServerAddress(u"127.0.0.2");
  link.OnCreate();
  Advance(2000);
  ConnectOutcome(0);
  shared->sent.clear();
  // Traffic now; 24 whole seconds of silence are still fine.
  link.Dispatch(std::string());  // nothing
  link.state().last_traffic = box.env.now;
  for (int i = 0; i < 24; ++i) Advance(1000);
  EXPECT_TRUE(shared->sent.empty());
  Advance(1000);  // 25 s
  ASSERT_EQ(test_support::SentCodes(*shared), std::vector<std::uint32_t>{PKT_FAV_LOAD});
  FavNameRequest name;
  ASSERT_EQ(ParseFavLoad(shared->sent[0], &name), ParseResult::kOk);
  EXPECT_EQ(name.name, u"ping");
  Advance(1000);
  Advance(1000);
  EXPECT_EQ(shared->sent.size(), 3u);
  // A packet arrives: silence over.
  link.HandlePacket(Packet{{PKT_TIMEOUT_NOTICE, 0, 0}, {}});
  Advance(1000);
  EXPECT_EQ(shared->sent.size(), 3u);
  // A ping "not found" shows nothing.
  link.HandlePacket(Packet{{PKT_FAV_LOAD_REPLY, 0, 1}, {}});
  EXPECT_TRUE(link.favourites().m_message.empty());
}

TEST_F(LinkTest, LinkClosedClosesAndArmsTheTimer) {
  link.Connect(u"127.0.0.2");
  ConnectOutcome(0);
  link.state().song_list_lines.assign(3, u"x");
  loop.KillTimer(kReconnectTimerId);
  shared->owner->OnSocketClose(0);
  Turn();
  EXPECT_EQ(link.state().link_up, 0);
  EXPECT_EQ(link.socket(), nullptr);
  EXPECT_TRUE(link.state().song_list_lines.empty());
  EXPECT_TRUE(loop.TimerRunning(kReconnectTimerId));
  EXPECT_GE(shared->closes, 1);
}

TEST_F(LinkTest, SettingsAddressReconnectsAtOnce) {
  link.SetServerAddress(u"127.0.0.2");
  link.ApplyAddressFromSettings(u"127.0.0.5");
  EXPECT_EQ(ReadSetting(settings::kAddress), u"127.0.0.5");
  EXPECT_EQ(link.server_address(), u"127.0.0.5");
  EXPECT_EQ(shared->connects, std::vector<std::string>{"127.0.0.5:3838"});
  EXPECT_EQ(host.tabs, std::vector<bool>{false});
  ConnectOutcome(0);
  // Up, and the same address again: nothing.
  link.ApplyAddressFromSettings(u"127.0.0.5");
  EXPECT_EQ(shared->connects.size(), 1u);
  // An empty text is stored but keeps the address.
  link.ApplyAddressFromSettings(u"");
  EXPECT_EQ(ReadSetting(settings::kAddress), u"");
  EXPECT_EQ(link.server_address(), u"127.0.0.5");

  // A new address whose connect completes at once, just before the timer of
  // the old outage fires: the timer leaves the new link alone.
  link.CloseLink();
  loop.SetTimer(kReconnectTimerId, kReconnectTimerMs);
  Advance(kReconnectTimerMs - 10);
  shared->start = platform::ConnectStart::kCompleted;
  link.ApplyAddressFromSettings(u"127.0.0.6");
  ASSERT_EQ(shared->connects.size(), 2u);
  Advance(10);
  EXPECT_EQ(shared->connects.size(), 2u);
  ConnectOutcome(0);
  EXPECT_EQ(link.state().link_up, 1);

  // The same for a connect the socket reports as made while the link step it
  // posts still waits: the timer that falls due then leaves it alone.
  link.CloseLink();
  shared->start = platform::ConnectStart::kPending;
  loop.SetTimer(kReconnectTimerId, kReconnectTimerMs);
  box.env.now += kReconnectTimerMs - 10;
  link.ApplyAddressFromSettings(u"127.0.0.7");
  ASSERT_EQ(shared->connects.size(), 3u);
  shared->owner->OnSocketConnect(0);
  link.OnTimer(kReconnectTimerId);
  EXPECT_EQ(shared->connects.size(), 3u);
  Turn();
  EXPECT_EQ(link.state().link_up, 1);
}

}  // namespace
