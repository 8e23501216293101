// The desktop session's message bus (D-Bus): the few calls the client makes
// to programs of the session, such as a Wayland session's on-screen keyboard.
//
// The posix implementation (DefaultSessionBus) uses GLib's GDBus. It reaches
// the bus named by $DBUS_SESSION_BUS_ADDRESS, else the one at
// $XDG_RUNTIME_DIR/bus; it never starts a bus of its own. Every call opens
// its own connection and waits at most kSessionBusTimeoutMs for the answer,
// so it may block its caller that long: call it off the window thread.
//
// FakeSessionBus keeps names, owners and properties for tests.
//
// Thread-safe. No call throws.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kSessionBusTimeoutMs = 1000;

// One object's interface on the bus.
struct BusObject {
  std::string name;       // the well-known bus name, "sm.puri.OSK0"
  std::string path;       // "/sm/puri/OSK0"
  std::string interface;  // "sm.puri.OSK0"
};

class SessionBus {
 public:
  SessionBus() = default;
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  virtual ~SessionBus() = default;

  // The pid of the program that owns the bus name; nothing when there is no
  // bus, no owner, or the bus does not say.
  virtual std::optional<int> NameOwnerPid(const std::string& name) = 0;

  // A boolean property of the object; nothing when it cannot be read.
  virtual std::optional<bool> GetBoolProperty(const BusObject& object, const std::string& property) = 0;

  // Calls a method that takes one boolean and waits for its reply. True when
  // the method returned without an error.
  virtual bool CallWithBool(const BusObject& object, const std::string& method, bool value) = 0;
};

// The process-wide GDBus implementation. Never destroyed.
SessionBus* DefaultSessionBus();

// The bus the system's own code uses: DefaultSessionBus() unless a test has
// installed another.
SessionBus* CurrentSessionBus();
void SetCurrentSessionBus(SessionBus* bus);  // nullptr restores the default

// A bus of names with owners and boolean properties. A call of a method
// "SetX" on an object with an owner sets its property "X" (the shape of the
// on-screen keyboard's SetVisible and Visible); every call is recorded.
class FakeSessionBus : public SessionBus {
 public:
  struct Call {
    std::string name, method;
    bool value = false;
  };

  void SetOwner(const std::string& name, int pid);
  void RemoveOwner(const std::string& name);
  void SetBoolProperty(const std::string& name, const std::string& property, bool value);
  std::vector<Call> calls() const;

  std::optional<int> NameOwnerPid(const std::string& name) override;
  std::optional<bool> GetBoolProperty(const BusObject& object, const std::string& property) override;
  bool CallWithBool(const BusObject& object, const std::string& method, bool value) override;

 private:
  mutable std::mutex mu_;
  std::map<std::string, int> owners_;
  std::map<std::pair<std::string, std::string>, bool> properties_;
  std::vector<Call> calls_;
};

}  // namespace platform
