// The update checks of start-up and of a drive's arrival, and the hand-over
// to the updater they find.
//
// At start-up (on a worker, while the window is up; the window thread never
// waits for it):
//   1. when the update web server is reachable: the web update (web_update.h)
//      with "Update_001", "update" and "update.ini"; it ends the client when
//      it started the update program;
//   2. otherwise the removable drives: an updater found there whose
//      signature verifies is started (from a private copy) when the user says
//      yes to "Do you want to USB upgrade the program?" (no: the client
//      starts); one without a valid signature is logged and nothing is asked;
//   3. only when no drive holds one, the player: when it offers a newer
//      client the user is asked "Do you want to Local upgrade the program?"
//      first, and only on a yes is the updater fetched, checked and started.
// An updater that cannot be started leaves the client starting, and the user
// is told (tell).
// When a drive arrives later, the frame asks the same stick question for the
// new drives.
//
// The user's answers come from the callers (the client's one message box).
// The web check ends by UpdateCheckTimeLimitSeconds from its start
// ("AutoUpdate : ... passed its deadline" when it did not finish in time).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/auto_updater.h"

inline constexpr char16_t kUsbUpgradeQuestion[] = u"Do you want to USB upgrade the program?";
inline constexpr char16_t kLocalUpgradeQuestion[] = u"Do you want to Local upgrade the program?";

struct StartupUpdateServices {
  // Whether the update web server can be reached (probed once per process).
  std::function<int()> web_server_reachable;
  // The web update's question, with its caption.
  UpdateQuestion ask_web;
  // A yes-or-no question; true for yes.
  std::function<bool(const std::u16string& text)> ask;
  // Tells the user something (no answer); empty: only the log says it.
  std::function<void(const std::u16string& text)> tell;
  // Whether the machine has a way to the Internet; empty: the system's.
  std::function<bool()> internet_connected;
  // Set when the client closes: the web requests end at once.
  std::shared_ptr<const std::atomic<bool>> stop{};
};

// True when an updater was started and the client ends now.
bool RunStartupUpdateChecks(const std::u16string& server_address, const StartupUpdateServices& services);

// The drives that just arrived: true when the user took the updater found on
// one and it was started (the frame then closes).
bool RunArrivedDriveUpdate(const std::vector<std::string>& drives,
                           const std::function<bool(const std::u16string& text)>& ask,
                           const std::function<void(const std::u16string& text)>& tell = {});
