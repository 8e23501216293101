/*
 * Sends each state as one datagram over a fresh socket and reads the watchdog settings from
 * environment text. Both calls take their settings from the Env pointer, and no socket or parsed
 * value is kept between calls, so there is no order to observe. Malformed settings end as false or
 * 0.
 */
#include "platform/service_manager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/env.h"

namespace platform {
namespace {

// A positive decimal number that fills the whole text, else 0.
std::uint64_t ParsePositive(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // An unsigned from_chars takes no sign or leading blank, and overflow sets ec. "30s" stops at
  // the "s", so ptr misses end and the result is 0, as for empty text.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

class PosixServiceManager : public ServiceManager {
 public:
  explicit PosixServiceManager(Env* env) : env_(env) {}

  bool Notify(std::string_view state) override {
    const std::string name = env_->GetEnvVar(kNotifySocketVar);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path, or '@' for the abstract namespace (a leading NUL on the wire).
    if (name.size() < 2 || name.size() >= sizeof(address.sun_path) || (name[0] != '/' && name[0] != '@')) {
      return false;
    }
    // The zeroed address supplies the terminating NUL, for which the size check above left room.
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') address.sun_path[0] = '\0';
    // A path counts its NUL, but an abstract name must not, since every byte counts there: "/a/b"
    // adds 5 to the offset, "@abc" adds 4.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '/'));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ssize_t sent = -1;
    do {
      sent =
          ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
    } while (sent < 0 && errno == EINTR);
    ::close(fd);
    return sent == static_cast<ssize_t>(state.size());
  }

  std::uint64_t WatchdogIntervalUs() override {
    const std::string pid = env_->GetEnvVar(kWatchdogPidVar);
    // An unparsable pid becomes 0, which no process has as its own, so it also turns the watchdog
    // off.
    if (!pid.empty() && ParsePositive(pid) != static_cast<std::uint64_t>(::getpid())) return 0;
    return ParsePositive(env_->GetEnvVar(kWatchdogUsecVar));
  }

 private:
  Env* env_;
};

}  // namespace

std::unique_ptr<ServiceManager> MakeServiceManager(Env* env) { return std::make_unique<PosixServiceManager>(env); }

ServiceManager* DefaultServiceManager() {
  static ServiceManager* manager = MakeServiceManager(DefaultEnv()).release();
  return manager;
}

}  // namespace platform
