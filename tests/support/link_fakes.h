// Test doubles for the player link: a client sandbox with a clock the test
// moves, a scripted socket that records what the link sends, and a host that
// records the link's calls into the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/line_list.h"
#include "link/client_socket.h"
#include "link/link_host.h"
#include "link/packet_header.h"
#include "platform/env.h"
#include "platform/window_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

class CServerLink;

namespace test_support {

// VarEnv whose millisecond clock stands still unless the test moves it (when
// manual is set), so timers and deadlines are exact.
class ClockEnv : public VarEnv {
 public:
  bool manual = true;
  std::uint32_t now = 100000;
  std::uint32_t TimeGetTime() override { return manual ? now : target()->TimeGetTime(); }
};

// The data folder <tmp>/data/, settings in memory, program folder
// <tmp>/program, the log fresh; all put back at the end.
class LinkSandbox {
 public:
  LinkSandbox();
  ~LinkSandbox();
  LinkSandbox(const LinkSandbox&) = delete;
  LinkSandbox& operator=(const LinkSandbox&) = delete;

  std::string Data(const std::string& name) const { return dir_.Join("data/" + name); }
  std::string program_folder() const { return dir_.Join("program"); }
  // A "curl" in the program folder that is Debian's curl.
  bool LinkCurl();
  std::string LogText() const;
  const TempDir& dir() const { return dir_; }

  ClockEnv env;

 private:
  TempDir dir_;
  std::unique_ptr<platform::ScopedEnv> scoped_;
};

// Every packet the link sent, whole.
class FakeLinkSocket : public ILinkSocket {
 public:
  struct Shared {
    ILinkSocketOwner* owner = nullptr;
    std::vector<std::string> connects;  // "host:port"
    std::vector<Packet> sent;
    int shutdowns = 0;
    int closes = 0;
    int sockets_made = 0;
    platform::ConnectStart start = platform::ConnectStart::kPending;
    bool wait_succeeds = true;
    int waits = 0;  // WaitConnected calls: the window thread must make none
  };
  explicit FakeLinkSocket(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  platform::ConnectStart Connect(const std::string& host, std::uint16_t port, int*) override;
  bool WaitConnected(int, int* waited_ms) override;
  bool Send(std::string_view bytes) override;
  void ShutdownSend() override { ++shared_->shutdowns; }
  void Close() override { ++shared_->closes; }

 private:
  std::shared_ptr<Shared> shared_;
};

LinkSocketFactory FakeSocketFactory(std::shared_ptr<FakeLinkSocket::Shared> shared);

// Codes of the sent packets, in order.
std::vector<std::uint32_t> SentCodes(const FakeLinkSocket::Shared& shared);

class VectorLineList : public LineList {
 public:
  std::vector<std::u16string> lines;
  mutable std::size_t reads = 0;  // lines read through at()
  std::size_t size() const override { return lines.size(); }
  std::u16string_view at(std::size_t i) const override {
    ++reads;
    return i < lines.size() ? std::u16string_view(lines[i]) : std::u16string_view();
  }
};

class RecordingLinkHost : public LinkHostBase {
 public:
  bool ScreenReady() override { return screen_ready; }
  bool SettingsPopupOpen() override { return settings_open; }
  int PageMode() override { return page_mode; }
  bool ListPanelVisible() override { return panel_visible; }
  void EnablePageTabs(bool on) override { tabs.push_back(on); }
  void ShowHome() override { ++show_home; }
  void ArrangePage() override { ++arranged; }
  void UpdatePlayerControls() override { ++controls_updated; }
  void RefreshMixerPage() override { ++mixer_refreshed; }
  int MixerTableSlot31(int row) override { return row + 1; }
  void RefreshQueuePage() override { ++queue_refreshed; }
  void RefreshFavouritesPage() override { ++favourites_refreshed; }
  void ShowSharedFavourites() override { ++shared_shown; }
  std::u16string SelectedLanguageCode() override { return selected_language; }
  void StartBuild(const std::string& path) override { builds.push_back(path); }
  const LineList* CatalogueByNumber() override { return &catalogue; }
  bool DoorbellPlaying() override { return doorbell_playing; }
  void PlayDoorbell(const std::string& path) override { doorbells.push_back(path); }

  bool screen_ready = true;
  bool settings_open = false;
  int page_mode = -1;
  bool panel_visible = true;
  bool doorbell_playing = false;
  std::u16string selected_language;
  std::vector<bool> tabs;
  int show_home = 0, arranged = 0, controls_updated = 0, mixer_refreshed = 0;
  int queue_refreshed = 0, favourites_refreshed = 0, shared_shown = 0;
  std::vector<std::string> builds;
  std::vector<std::string> doorbells;
  VectorLineList catalogue;
};

// The window loop's handler for a test or bench that runs a link alone:
// every message and timer goes to the link (none while link is null), and
// the messages are kept in the order they came.
class LinkRouter : public platform::WindowMessageHandler {
 public:
  void OnMessage(const platform::WindowMessage& m) override;
  void OnTimer(unsigned id) override;

  CServerLink* link = nullptr;
  std::vector<platform::WindowMessage> seen;
};

}  // namespace test_support
