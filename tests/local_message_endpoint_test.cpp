/*
 * Drives the local message endpoint over a real Unix socket in a temporary folder. The fixture
 * listens on the socket, and its helper posts one message and runs the window loop until the
 * endpoint reports it taken or refused. The two callbacks append to vectors, and the tests read
 * the outcome of a send from their sizes and contents. Other tests replace the peer's user id,
 * crowd the socket with silent peers, and look at the socket file and the encoded bytes.
 */
#include "platform/local_message_endpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/env.h"
#include "platform/window_loop.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t kSetLanguage = 0x500;

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.Join("CuepadClass.sock");
    endpoint = std::make_unique<platform::LocalMessageEndpoint>(
        loop.io(), std::vector<std::uint32_t>{kSetLanguage},
        [this](const platform::LocalMessage& m) { got.push_back(m); },
        [this](const std::string& why) { refused.push_back(why); });
    ASSERT_TRUE(endpoint->Listen(path));
  }

  void Send(std::uint32_t message, std::int32_t lparam) {
    platform::LocalMessage m;
    m.message = message;
    m.lparam = lparam;
    ASSERT_TRUE(platform::SendLocalMessage(path, m));
    // The total is taken before the loop runs, so one more entry in either vector ends the wait.
    // Running out the 3000 ms is no failure here; the callers' size checks show it.
    const std::size_t before = got.size() + refused.size();
    loop.RunUntil([&] { return got.size() + refused.size() > before; }, 3000);
  }

  test_support::TempDir dir;
  std::string path;
  platform::WindowLoop loop;
  // Declared after the loop, so it is destroyed first, while the io object it was given still
  // exists.
  std::unique_ptr<platform::LocalMessageEndpoint> endpoint;
  std::vector<platform::LocalMessage> got;
  std::vector<std::string> refused;
};

TEST_F(EndpointTest, SameUserMayPostTheLanguageMessageOnly) {
  Send(kSetLanguage, 7);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, kSetLanguage);
  EXPECT_EQ(got[0].lparam, 7);
  Send(0x0010, 0);  // WM_CLOSE is not taken from outside
  EXPECT_EQ(got.size(), 1u);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("not accepted"), std::string::npos);
}

TEST_F(EndpointTest, PeerOfAnotherUserIsRefused) {
  const unsigned other = static_cast<unsigned>(::geteuid()) + 1;
  endpoint->SetPeerUidReader([other](int, unsigned* uid) {
    *uid = other;
    return true;
  });
  Send(kSetLanguage, 2);
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("peer of user " + std::to_string(other)), std::string::npos);

  // A reader that cannot name the user counts as a refusal too: refused grows from 1 to 2.
  endpoint->SetPeerUidReader([](int, unsigned*) { return false; });
  Send(kSetLanguage, 2);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_FALSE(platform::PeerMayPost(other));
  EXPECT_TRUE(platform::PeerMayPost(static_cast<unsigned>(::geteuid())));
}

// Peers that connect and send nothing never lock a sender out: each is closed
// after its deadline, and a full house makes room for a newcomer at once.
TEST_F(EndpointTest, IdlePeersDoNotLockTheSocket) {
  std::vector<int> idle;
  auto connect_idle = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    idle.push_back(fd);
    // Without these turns the peers would wait in the listen backlog instead of taking up the
    // endpoint's places.
    for (int i = 0; i < 3; ++i) loop.RunOnce();  // accepted, as the loop would
  };
  for (std::size_t i = 0; i < platform::kMaxLocalPeers + 4; ++i) connect_idle();
  // The condition is never true, so this just lets 200 ms pass, well short of the idle deadline:
  // the next send meets a full house.
  loop.RunUntil([] { return false; }, 200);
  Send(kSetLanguage, 3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lparam, 3);

  // Left alone, the idle ones are closed after their second.
  auto all_closed = [&] {
    for (int fd : idle) {
      char byte = 0;
      // 0 means the endpoint closed its end; -1 means the connection is still open and quiet. The
      // call must not block, because this same thread runs the loop that does the closing.
      if (::recv(fd, &byte, 1, MSG_DONTWAIT) != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(loop.RunUntil(all_closed, 3000));
  EXPECT_NE(std::find(refused.begin(), refused.end(), "peer sent nothing in time"), refused.end());
  for (int fd : idle) ::close(fd);
  Send(kSetLanguage, 4);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(EndpointTest, SocketIsPrivateAndGoesWithTheEndpoint) {
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  // 077 selects the group and other bits: mode 0600 gives 0, while 0660 would give 060.
  EXPECT_EQ(st.st_mode & 077, 0u);
  endpoint.reset();
  EXPECT_NE(::lstat(path.c_str(), &st), 0);
  platform::LocalMessage m;
  EXPECT_FALSE(platform::SendLocalMessage(path, m));
}

TEST(LocalMessageTest, WireFormatAndWhatIsNotReplaced) {
  platform::LocalMessage m{0x500, 1, -2}, back;
  const std::string bytes = platform::EncodeLocalMessage(m);
  // Three 32-bit fields, low byte first: 0x500 becomes 00 05 00 00 and -2 becomes fe ff ff ff. The
  // length 12 is spelled out because the literal begins with a zero byte and would otherwise give
  // an empty string.
  EXPECT_EQ(bytes, std::string("\x00\x05\x00\x00\x01\x00\x00\x00\xfe\xff\xff\xff", 12));
  ASSERT_TRUE(platform::DecodeLocalMessage(bytes, &back));
  EXPECT_EQ(back.lparam, -2);
  EXPECT_FALSE(platform::DecodeLocalMessage(bytes.substr(1), &back));

  // A file that is not a socket is never removed to make room.
  test_support::TempDir dir;
  const std::string file = dir.Join("not-a-socket");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(file, "keep"));
  platform::WindowLoop loop;
  platform::LocalMessageEndpoint endpoint(loop.io(), {0x500}, {});
  EXPECT_FALSE(endpoint.Listen(file));
  EXPECT_TRUE(platform::DefaultEnv()->Exists(file));
}

}  // namespace
