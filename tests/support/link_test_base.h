// A CServerLink on a fake socket, in a link sandbox with a clock the test
// moves, its messages and timers routed through a real WindowLoop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/messages.h"
#include "link/server_link.h"
#include "platform/window_loop.h"
#include "tests/support/link_fakes.h"

namespace test_support {

class LinkTestBase : public ::testing::Test {
 protected:
  LinkTestBase()
      : shared(std::make_shared<FakeLinkSocket::Shared>()), link(&loop, &host, &view, FakeSocketFactory(shared)) {
    loop.SetHandler(&router);
    router.link = &link;
    link.SetScanner([](std::vector<platform::NetworkAdapter>*) { return false; },
                    [](const std::string&, std::uint16_t, int) { return false; });
  }

  // Connects to 127.0.0.2 through the fake socket and runs stage 0.
  void BringUp() {
    link.Connect(u"127.0.0.2");
    shared->owner->OnSocketConnect(0);
    Turns();
    shared->sent.clear();
  }
  // Turns until nothing is posted any more and the catalogue fetch (a
  // worker of the link) has ended and been handled.
  void Turns() {
    for (int round = 0; round < 6000; ++round) {
      for (int i = 0; i < 20 && loop.RunOnce(); ++i) {
      }
      if (!link.FetchRunning() && !link.FavouritesFetchRunning() && !loop.MessagePending()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Advance(std::uint32_t ms) {
    box.env.now += ms;
    loop.RunOnce();
  }
  // Feeds a packet as the socket would, then runs the posted steps.
  void Receive(const std::string& bytes) {
    shared->owner->OnSocketReceive(bytes);
    Turns();
  }

  LinkSandbox box;
  platform::WindowLoop loop;
  RecordingLinkHost host;
  LinkViewState view;
  std::shared_ptr<FakeLinkSocket::Shared> shared;
  CServerLink link;
  LinkRouter router;
};

}  // namespace test_support
