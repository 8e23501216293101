// The session bus seam: the GDBus implementation against a private bus of
// its own (dbus-daemon, when installed) and without any bus; the fake's
// SetX-sets-X rule that the keyboard tests rely on.
#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

// The bus name and the interface are the same text; the object path is the one written with
// slashes.
const platform::BusObject kKeyboard{"sm.puri.OSK0", "/sm/puri/OSK0", "sm.puri.OSK0"};

TEST(SessionBusTest, WithoutABusNothingAnswersAndNothingIsStarted) {
  test_support::VarEnv env;
  // Declared after env, so it is destroyed first and env is still alive while it is installed. The
  // variable set below is seen because the scope holds a pointer to env.
  platform::ScopedEnv scoped(&env);
  env.vars["PATH"] = "/usr/bin:/bin";  // no bus address, no runtime folder
  platform::SessionBus* bus = platform::DefaultSessionBus();
  // A missing answer is nullopt for lookups, which keeps it apart from a real false; a call that
  // fails returns false.
  EXPECT_EQ(bus->NameOwnerPid("sm.puri.OSK0"), std::nullopt);
  EXPECT_EQ(bus->GetBoolProperty(kKeyboard, "Visible"), std::nullopt);
  EXPECT_FALSE(bus->CallWithBool(kKeyboard, "SetVisible", true));
  // Malformed names are refused, not handed to GDBus (which would abort).
  EXPECT_FALSE(bus->CallWithBool({"not a name", "no/path", "x"}, "SetVisible", true));
}

TEST(SessionBusTest, APrivateBusNamesItsOwnerAndHasNoKeyboard) {
  // Looked up before VarEnv is installed, since that environment would have no PATH to search.
  const std::string daemon = platform::FindProgramOnPath("dbus-daemon");
  if (daemon.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  test_support::TempDir dir;
  const std::string socket = dir.Join("bus");
  // With --nofork the daemon stays the process started here, so child->pid() is the bus's own pid.
  // The socket lies in the temporary folder, away from the user's session bus.
  std::unique_ptr<platform::ChildProcess> child = platform::DefaultProcessRunner()->Start(
      {daemon, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
  ASSERT_NE(child, nullptr);
  // Waits for the socket to appear, at most 200 times 10 ms, about 2 seconds. On a timeout the
  // loop just ends and the owner check below fails.
  for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i) usleep(10000);

  test_support::VarEnv env;
  platform::ScopedEnv scoped(&env);
  env.vars["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket;
  platform::SessionBus* bus = platform::DefaultSessionBus();
  // The daemon itself owns this name. The match proves the connection works, so the empty answers
  // below mean an absent keyboard and not an absent bus.
  EXPECT_EQ(bus->NameOwnerPid("org.freedesktop.DBus"), child->pid());
  EXPECT_EQ(bus->NameOwnerPid("sm.puri.OSK0"), std::nullopt);
  EXPECT_EQ(bus->GetBoolProperty(kKeyboard, "Visible"), std::nullopt);
  EXPECT_FALSE(bus->CallWithBool(kKeyboard, "SetVisible", true));
}

TEST(SessionBusTest, FakeSetterSetsItsPropertyOnlyWithAnOwner) {
  platform::FakeSessionBus bus;
  // With no owner the call is refused and the property stays unset, not false.
  EXPECT_FALSE(bus.CallWithBool(kKeyboard, "SetVisible", true));
  EXPECT_EQ(bus.GetBoolProperty(kKeyboard, "Visible"), std::nullopt);
  bus.SetOwner("sm.puri.OSK0", 77);
  EXPECT_EQ(bus.NameOwnerPid("sm.puri.OSK0"), 77);
  EXPECT_TRUE(bus.CallWithBool(kKeyboard, "SetVisible", true));
  EXPECT_EQ(bus.GetBoolProperty(kKeyboard, "Visible"), true);
  EXPECT_TRUE(bus.CallWithBool(kKeyboard, "SetVisible", false));
  EXPECT_EQ(bus.GetBoolProperty(kKeyboard, "Visible"), false);
  // The refused call is recorded too: one before SetOwner and two after it. Property reads and
  // owner lookups are not counted.
  EXPECT_EQ(bus.calls().size(), 3u);
}

}  // namespace
