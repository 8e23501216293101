// The test run's network: scripts/test runs every test inside a network
// namespace of its own (scripts/sealed), marked by CUEPAD_SEALED=1. There the
// only interface is loopback, so a client that takes an address off this
// machine from its settings (the fallback address of a loopback
// "ipaddress.txt", an address scan) reaches nobody.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool Sealed() {
  const char* sealed = std::getenv("CUEPAD_SEALED");
  return sealed != nullptr && std::strcmp(sealed, "1") == 0;
}

// The names of the interfaces that have an address and are not loopback.
std::vector<std::string> OutsideInterfaces() {
  std::vector<std::string> names;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {"getifaddrs failed"};
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    if (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6) continue;
    names.emplace_back(a->ifa_name);
  }
  freeifaddrs(list);
  return names;
}

// A TCP connect to ADDRESS:PORT; 0 when it connected, else the errno.
int ConnectError(const char* address, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  int error = rc == 0 ? 0 : errno;
  close(fd);
  return error;
}

TEST(SealedNetworkTest, OnlyLoopbackIsReachable) {
  if (!Sealed()) GTEST_SKIP() << "not run inside scripts/sealed";
  // Checked first, so that nothing is sent anywhere if the namespace did not hold.
  ASSERT_EQ(OutsideInterfaces(), std::vector<std::string>{});

  // The fallback address of a loopback "ipaddress.txt", and a public one:
  // the only way out is the unreachable default route, so the connect fails
  // at once without a packet sent.
  for (const char* address : {"192.168.1.100", "8.8.8.8"}) {
    const int error = ConnectError(address, 3838);
    EXPECT_TRUE(error == EHOSTUNREACH || error == ENETUNREACH) << address << ": " << std::strerror(error);
  }

  // Loopback itself works: a listener on 127.0.0.1 takes a connect.
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(server, 1), 0);
  socklen_t size = sizeof at;
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&at), &size), 0);
  EXPECT_EQ(ConnectError("127.0.0.1", ntohs(at.sin_port)), 0);
  close(server);
}

}  // namespace
