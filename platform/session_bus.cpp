/*
 * Asks the D-Bus session bus who owns a name, reads boolean properties and calls methods that take
 * one boolean. Each request opens its own connection, makes a single blocking call and closes it,
 * so requests share no connection state. Any failure reaches the caller as an empty optional or
 * false, with the GError freed and dropped. CurrentSessionBus picks between a bus installed by
 * SetCurrentSessionBus and the GDBus one. The fake answers from maps under one mutex, and only for
 * names that have an owner.
 */
#include "platform/session_bus.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/env.h"

namespace platform {
namespace {

// The session bus's address, or empty when there is none to reach. GDBus
// would otherwise start one through dbus-launch.
std::string SessionBusAddress() {
  Env* env = CurrentEnv();
  std::string address = env->GetEnvVar("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  const std::string runtime = env->GetEnvVar("XDG_RUNTIME_DIR");
  if (runtime.empty() || runtime[0] != '/') return {};
  struct stat st;
  const std::string socket = runtime + "/bus";
  // Only a socket that already exists yields an address; a missing one means there is no bus to
  // reach.
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  // A path with characters the address syntax escapes is not ours to guess.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  // With a runtime folder of /run/user/1000 this gives "unix:path=/run/user/1000/bus".
  address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// One connection for one call.
class Connection {
 public:
  Connection() {
    const std::string address = SessionBusAddress();
    // On this path, and when connecting fails, conn_ stays null and Call then returns null, so
    // users of the class need no check of their own.
    if (address.empty()) return;
    GError* error = nullptr;
    conn_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
  }
  ~Connection() {
    if (conn_ != nullptr) {
      g_dbus_connection_close_sync(conn_, nullptr, nullptr);
      g_object_unref(conn_);
    }
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The reply of a call (to be unreffed), or null on any failure.
  GVariant* Call(const char* name, const char* path, const char* interface, const char* method, GVariant* args,
                 const GVariantType* reply_type) {
    if (conn_ == nullptr) {
      // g_variant_new returns a floating reference, which the real call below would consume.
      // Sinking and releasing it here frees it, so callers never release args on either path.
      if (args != nullptr) g_variant_unref(g_variant_ref_sink(args));
      return nullptr;
    }
    GError* error = nullptr;
    // NO_AUTO_START keeps a mere query from launching the service it asks about.
    GVariant* reply =
        g_dbus_connection_call_sync(conn_, name, path, interface, method, args, reply_type,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kSessionBusTimeoutMs, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return reply;
  }

 private:
  GDBusConnection* conn_ = nullptr;
};

class GioSessionBus : public SessionBus {
 public:
  std::optional<int> NameOwnerPid(const std::string& name) override {
    if (!g_dbus_is_name(name.c_str())) return std::nullopt;
    Connection c;
    GVariant* reply = c.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"));
    if (reply == nullptr) return std::nullopt;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    // Zero names no process, and a value above 2147483647 does not fit an int: 4294967295 would
    // turn into -1.
    if (pid == 0 || pid > 0x7fffffffu) return std::nullopt;
    return static_cast<int>(pid);
  }

  std::optional<bool> GetBoolProperty(const BusObject& object, const std::string& property) override {
    if (!Valid(object)) return std::nullopt;
    Connection c;
    GVariant* reply = c.Call(object.name.c_str(), object.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", object.interface.c_str(), property.c_str()), G_VARIANT_TYPE("(v)"));
    if (reply == nullptr) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> result;
    // The reply type only promises a variant; what it holds is up to the service. Anything but a
    // boolean gives an empty result.
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
      result = g_variant_get_boolean(value) != FALSE;
    }
    if (value != nullptr) g_variant_unref(value);
    g_variant_unref(reply);
    return result;
  }

  bool CallWithBool(const BusObject& object, const std::string& method, bool value) override {
    if (!Valid(object) || !g_dbus_is_member_name(method.c_str())) return false;
    Connection c;
    // The null reply type accepts a reply of any shape, since only the fact that one arrived
    // matters.
    GVariant* reply = c.Call(object.name.c_str(), object.path.c_str(), object.interface.c_str(), method.c_str(),
                             g_variant_new("(b)", value ? TRUE : FALSE), nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }

 private:
  // GDBus aborts on malformed names and paths; they are refused here.
  static bool Valid(const BusObject& o) {
    return g_dbus_is_name(o.name.c_str()) && g_variant_is_object_path(o.path.c_str()) &&
           g_dbus_is_interface_name(o.interface.c_str());
  }
};

std::atomic<SessionBus*> g_current{nullptr};

}  // namespace

SessionBus* DefaultSessionBus() {
  // Never deleted, so the pointer stays valid even for code that runs during static destruction.
  static SessionBus* bus = new GioSessionBus;
  return bus;
}

SessionBus* CurrentSessionBus() {
  // Loaded once, so a concurrent SetCurrentSessionBus cannot slip between the test and the return.
  SessionBus* bus = g_current.load();
  return bus ? bus : DefaultSessionBus();
}

// Ownership is not taken: the caller keeps the bus alive while it is installed. Passing null
// brings back the default.
void SetCurrentSessionBus(SessionBus* bus) { g_current.store(bus); }

void FakeSessionBus::SetOwner(const std::string& name, int pid) {
  std::lock_guard<std::mutex> lock(mu_);
  owners_[name] = pid;
}

void FakeSessionBus::RemoveOwner(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  // The name's properties stay stored and become readable again once SetOwner is called for it.
  owners_.erase(name);
}

void FakeSessionBus::SetBoolProperty(const std::string& name, const std::string& property, bool value) {
  std::lock_guard<std::mutex> lock(mu_);
  // Keyed by bus name and property alone; the object's path and interface play no part in lookups.
  properties_[{name, property}] = value;
}

std::vector<FakeSessionBus::Call> FakeSessionBus::calls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

std::optional<int> FakeSessionBus::NameOwnerPid(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = owners_.find(name);
  if (it == owners_.end()) return std::nullopt;
  return it->second;
}

std::optional<bool> FakeSessionBus::GetBoolProperty(const BusObject& object, const std::string& property) {
  std::lock_guard<std::mutex> lock(mu_);
  if (owners_.find(object.name) == owners_.end()) return std::nullopt;
  auto it = properties_.find({object.name, property});
  if (it == properties_.end()) return std::nullopt;
  return it->second;
}

bool FakeSessionBus::CallWithBool(const BusObject& object, const std::string& method, bool value) {
  std::lock_guard<std::mutex> lock(mu_);
  // Recorded before the owner check, so calls() includes calls that failed.
  calls_.push_back({object.name, method, value});
  if (owners_.find(object.name) == owners_.end()) return false;
  // Setter calls feed GetBoolProperty: "SetMuted" with true stores "Muted" as true. A bare "Set"
  // leaves no property name and stores nothing.
  if (method.rfind("Set", 0) == 0 && method.size() > 3) properties_[{object.name, method.substr(3)}] = value;
  return true;
}

}  // namespace platform
