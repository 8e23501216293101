// The window thread's loop: posted messages, timers on the Env clock, idle
// turns and the asynchronous socket's events on loopback.
#include "platform/window_loop.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "platform/async_tcp_socket.h"
#include "platform/env_fake.h"

namespace {

// Keeps what the loop delivers, in order. A test must set loop before the reconnect timer can
// fire, because OnTimer calls back into it.
struct Recorder : platform::WindowMessageHandler {
  platform::WindowLoop* loop = nullptr;
  std::vector<platform::WindowMessage> messages;
  std::vector<unsigned> timers;
  int idles = 0;
  bool one_shot_1 = true;
  void OnMessage(const platform::WindowMessage& m) override { messages.push_back(m); }
  void OnTimer(unsigned id) override {
    timers.push_back(id);
    // Kills the timer from inside its own callback, so the loop has to cope with its timers
    // changing while it fires them.
    if (id == kReconnectTimerId && one_shot_1) loop->KillTimer(id);
  }
  void OnIdle() override { ++idles; }
};

TEST(WindowLoop, PostedMessagesArriveInOrderFromAnyThread) {
  platform::WindowLoop loop;
  Recorder r;
  r.loop = &loop;
  loop.SetHandler(&r);
  loop.PostMessage(WM_LINK_STEP, 0, 1);
  std::thread other([&loop] {
    for (int i = 0; i < 100; ++i) loop.PostMessage(WM_LIST_NOTIFY, kListNotifyQueue, i);
  });
  // After the join all 101 messages are queued and none is handled yet, since the loop has not
  // run.
  other.join();
  // Only looks at the queue: the count of 101 below still includes these messages.
  EXPECT_TRUE(loop.MessagePending(WM_LIST_NOTIFY));
  EXPECT_FALSE(loop.MessagePending(WM_SET_LANGUAGE));
  ASSERT_TRUE(loop.RunUntil([&r] { return r.messages.size() == 101; }, 2000));
  EXPECT_EQ(r.messages[0].message, WM_LINK_STEP);
  // Index 0 holds the message posted before the thread started, so item i of the thread is at i +
  // 1.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.messages[static_cast<std::size_t>(i) + 1].lparam, i);
}

// The handler posts a new message for each one it gets. If a turn also took messages posted while
// it ran, RunOnce would not return.
TEST(WindowLoop, MessagePostedDuringATurnWaitsForTheNext) {
  platform::WindowLoop loop;
  struct Reposter : platform::WindowMessageHandler {
    platform::WindowLoop* loop;
    int seen = 0;
    void OnMessage(const platform::WindowMessage&) override {
      ++seen;
      loop->PostMessage(WM_LINK_STEP, 0, 0);
    }
    void OnTimer(unsigned) override {}
  } h;
  h.loop = &loop;
  loop.SetHandler(&h);
  loop.PostMessage(WM_LINK_STEP, 0, 0);
  loop.RunOnce();
  EXPECT_EQ(h.seen, 1);
  loop.RunOnce();
  EXPECT_EQ(h.seen, 2);
}

TEST(WindowLoop, TimersFollowTheEnvClock) {
  platform::FakeEnv env;
  platform::ScopedEnv scoped(&env);
  // 0xFFFFF000 is 4096 ms short of the 32-bit limit. The steps below reach 250, 1000 and 2000 ms,
  // and the next one of 10000 ms crosses the wrap with timers running.
  env.SetTime(0xFFFFF000u);  // the clock wraps during the test
  platform::WindowLoop loop;
  Recorder r;
  r.loop = &loop;
  loop.SetHandler(&r);
  loop.SetTimer(kReconnectTimerId, kReconnectTimerMs);
  loop.SetTimer(kKeepAliveTimerId, kKeepAliveTimerMs);
  loop.SetTimer(kPart2WaitTimerId, kPart2WaitTimerMs);

  loop.RunOnce();
  EXPECT_TRUE(r.timers.empty());
  // A turn with nothing due still counts as idle.
  EXPECT_EQ(r.idles, 1);

  env.Advance(250);
  loop.RunOnce();
  EXPECT_EQ(r.timers, (std::vector<unsigned>{3}));
  env.Advance(750);
  loop.RunOnce();
  // The first 3 is left from the turn at 250 ms. At 1000 ms timers 2 and 3 are both due and fire
  // in the order of their ids, which is also the order they were set in.
  EXPECT_EQ(r.timers, (std::vector<unsigned>{3, 2, 3}));
  r.timers.clear();
  env.Advance(1000);
  loop.RunOnce();
  // 1 fires once and kills itself; 2 and 3 go on.
  EXPECT_EQ(r.timers, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_FALSE(loop.TimerRunning(kReconnectTimerId));
  r.timers.clear();
  // A late timer fires once, not once per missed period.
  env.Advance(10000);
  loop.RunOnce();
  EXPECT_EQ(r.timers, (std::vector<unsigned>{2, 3}));
  r.timers.clear();
  // One millisecond short of the period of timer 2, so only 3 is due.
  env.Advance(999);
  loop.RunOnce();
  EXPECT_EQ(r.timers, (std::vector<unsigned>{3}));

  // SetTimer again restarts the period from now.
  r.timers.clear();
  loop.SetTimer(kScanTimerId, kScanTimerMs);
  // The result tells whether the timer was running, so the second kill gives false.
  EXPECT_TRUE(loop.KillTimer(kPart2WaitTimerId));
  EXPECT_FALSE(loop.KillTimer(kPart2WaitTimerId));
  // Timer 2 has now waited 999 + 50 = 1049 ms and is due, the scan timer is due for the first
  // time, and 3 was killed.
  env.Advance(50);
  loop.RunOnce();
  EXPECT_EQ(r.timers, (std::vector<unsigned>{2, kScanTimerId}));
}

// No fake Env here: RunUntil has to wait on the real clock until the timer has fired twice, with
// 2000 ms as the limit.
TEST(WindowLoop, RealTimersFireWithinRunUntil) {
  platform::WindowLoop loop;
  Recorder r;
  r.loop = &loop;
  loop.SetHandler(&r);
  loop.SetTimer(kScanTimerId, kScanTimerMs);
  EXPECT_TRUE(loop.RunUntil([&r] { return r.timers.size() >= 2; }, 2000));
}

// The loop has no message or timer that could wake it, so Quit itself must. If it did not, this
// test would hang rather than fail.
TEST(WindowLoop, QuitFromAnotherThreadEndsRun) {
  platform::WindowLoop loop;
  std::thread t([&loop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    loop.Quit();
  });
  loop.Run();
  t.join();
}

// Keeps each reported error code, 0 for success, so the list sizes also show how often an event
// came. The received bytes are joined because TCP keeps no message boundaries.
struct SocketEvents : platform::AsyncTcpSocketEvents {
  std::vector<int> connects;
  std::string received;
  std::vector<int> closes;
  void OnConnect(int error) override { connects.push_back(error); }
  void OnReceive(std::string_view bytes) override { received.append(bytes); }
  void OnClose(int error) override { closes.push_back(error); }
};

TEST(AsyncTcpSocket, ConnectSendReceiveAndPeerClose) {
  asio::io_context peer_io;
  // Port 0 lets the system choose a free port, which is read back on the next line.
  asio::ip::tcp::acceptor acceptor(peer_io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::uint16_t port = acceptor.local_endpoint().port();

  platform::WindowLoop loop;
  SocketEvents ev;
  platform::AsyncTcpSocket socket(loop.io(), &ev);
  const platform::ConnectStart start = socket.Connect("127.0.0.1", port, nullptr);
  ASSERT_NE(start, platform::ConnectStart::kFailed);
  EXPECT_TRUE(socket.WaitConnected(1500, nullptr));
  std::error_code ec;
  asio::ip::tcp::socket peer(peer_io);
  // Accepting this late works because the kernel completes the connection from the listen queue.
  acceptor.accept(peer, ec);
  ASSERT_FALSE(ec);
  // The outcome comes in a later turn, whichever way the connect went.
  ASSERT_TRUE(loop.RunUntil([&ev] { return !ev.connects.empty(); }, 2000));
  EXPECT_EQ(ev.connects, std::vector<int>{0});
  EXPECT_EQ(socket.peer_address(), "127.0.0.1");
  EXPECT_EQ(socket.peer_port(), port);

  ASSERT_TRUE(socket.Send("hello "));
  ASSERT_TRUE(socket.Send("player"));
  // Six bytes from each Send make 12; the peer's read returns only when the buffer is full or the
  // connection fails.
  std::string got(12, '\0');
  // The read blocks, so it has its own thread while this one keeps the loop turning.
  std::thread reader([&] { asio::read(peer, asio::buffer(got), ec); });
  ASSERT_TRUE(loop.RunUntil([&] { return reader.joinable() && got[11] != '\0'; }, 2000));
  reader.join();
  EXPECT_EQ(got, "hello player");

  asio::write(peer, asio::buffer(std::string("reply")), ec);
  peer.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  peer.close(ec);
  // Data sent before the shutdown must be delivered before the close is reported, and an orderly
  // end is reported as error 0.
  ASSERT_TRUE(loop.RunUntil([&ev] { return !ev.closes.empty(); }, 2000));
  EXPECT_EQ(ev.received, "reply");
  EXPECT_EQ(ev.closes, std::vector<int>{0});
  EXPECT_FALSE(socket.connected());
  EXPECT_FALSE(socket.Send("late"));
}

TEST(AsyncTcpSocket, RefusedConnectReportsThroughOnConnect) {
  // A port that was just free: nothing listens there.
  std::uint16_t port;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port = a.local_endpoint().port();
  }
  platform::WindowLoop loop;
  SocketEvents ev;
  platform::AsyncTcpSocket socket(loop.io(), &ev);
  // The result is not looked at: whether the refusal is known at once or later, it must come
  // through OnConnect.
  socket.Connect("127.0.0.1", port, nullptr);
  ASSERT_TRUE(loop.RunUntil([&ev] { return !ev.connects.empty(); }, 2000));
  EXPECT_NE(ev.connects[0], 0);
  // A connection that was never made has no close to report.
  EXPECT_TRUE(ev.closes.empty());
  EXPECT_FALSE(socket.connected());
}

TEST(AsyncTcpSocket, OwnCloseAndDestructionReportNothing) {
  asio::io_context peer_io;
  asio::ip::tcp::acceptor acceptor(peer_io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  // The loop and the events are declared outside the block so that they outlive the socket, whose
  // handlers may still be queued when it is destroyed.
  platform::WindowLoop loop;
  SocketEvents ev;
  {
    platform::AsyncTcpSocket socket(loop.io(), &ev);
    socket.Connect("127.0.0.1", acceptor.local_endpoint().port(), nullptr);
    socket.WaitConnected(1500, nullptr);
    // The connect may have finished by now, but its outcome has not been delivered, and Close must
    // drop it.
    socket.Close();
    // The condition is never true, so the loop runs for the full 50 ms and a stray handler gets
    // its chance.
    loop.RunUntil([] { return false; }, 50);
    EXPECT_TRUE(ev.connects.empty());
    // The same socket object can connect again after its own Close.
    socket.Connect("127.0.0.1", acceptor.local_endpoint().port(), nullptr);
  }
  // Destroyed with a connect under way: its handlers run and do nothing.
  loop.RunUntil([] { return false; }, 50);
  EXPECT_TRUE(ev.connects.empty());
  EXPECT_TRUE(ev.closes.empty());
}

}  // namespace
