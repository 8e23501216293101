// CServerLink: the connection manager (address, connect, close, reconnect,
// keep-alive) and the routing of the window thread's messages and timers.
#include "link/server_link.h"

#include <algorithm>
#include <cstdlib>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "platform/code_page.h"
#include "platform/env.h"

std::uint16_t PlayerPort() {
  const int port = ReadSetting(settings::kPlayerPort);
  // The range is checked before the cast, which would otherwise wrap: 70000 would turn into port
  // 4464.
  if (port < 1 || port > 65535) return SERVER_PORT;
  return static_cast<std::uint16_t>(port);
}

namespace {
std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }
}  // namespace

CServerLink::CServerLink(platform::WindowLoop* loop, ILinkHost* host, LinkViewState* view,
                         LinkSocketFactory socket_factory)
    : m_loop(loop),
      m_host(host),
      m_view(view),
      m_socketFactory(socket_factory ? std::move(socket_factory) : ClientSocketFactory(loop)),
      m_adapters(SystemAdapterLister()),
      m_connector(TcpScanConnector()),
      m_favourites(this) {
  // Silence is measured from construction, so the first keep-alive check does not compare against
  // a zero time.
  m_state.last_traffic = Now();
}

CServerLink::~CServerLink() {
  // A fetch still running is ended: its curl is killed, its outcome dropped.
  m_http.Cancel();
  // Both workers must have ended before the members go, and a std::thread destroyed while still
  // joinable terminates the program. Joining after the cancel keeps the wait short.
  JoinFetch();
  if (m_favFetchThread.joinable()) m_favFetchThread.join();
  m_socket.reset();
}

void CServerLink::SetServerAddress(std::u16string address) {
  m_serverAddress = std::move(address);
  // The HTTP side gets each new address along with the link, so downloads and packets go to the
  // same player.
  m_http.SetAddress(m_serverAddress);
}

void CServerLink::SetScanner(AdapterLister adapters, ScanConnector connector) {
  m_adapters = std::move(adapters);
  m_connector = std::move(connector);
}

std::u16string CServerLink::FindServerAddress() { return ::FindServerAddress(m_adapters, m_connector, PlayerPort()); }

void CServerLink::OnCreate() {
  if (m_serverAddress.empty()) SetServerAddress(FindServerAddress());
  platform::Env* env = platform::CurrentEnv();
  const std::string temp = TempIndexFolder();
  if (!env->Exists(temp)) env->CreateFolder(temp);
  env->DeleteFile(DataFolder("zemtplaylist.txt"));
  env->DeleteFile(DataFolder("favorite.txt"));
  // The first try comes at once (once the screen is ready).
  m_state.reconnect_attempts = 0;
  m_state.reconnect_after_loss = false;
  ArmReconnectTimer();
  m_loop->SetTimer(kKeepAliveTimerId, kKeepAliveTimerMs);
  m_loop->SetTimer(kPart2WaitTimerId, kPart2WaitTimerMs);
}

void CServerLink::OnDestroy() {
  m_loop->KillTimer(kKeepAliveTimerId);
  CloseLink();
}

int CServerLink::Connect(const std::u16string& address) {
  Log("KelServerConnect %s\n", U8(address).c_str());
  if (m_state.link_up != 0 || address.empty()) return 0;
  m_lastTried = address;

  m_state.link_up = 0;
  m_state.connect_timed_out = 0;
  m_state.ResetList();
  m_reassembler.Reset();
  ++m_fetchNumber;  // a fetch of an earlier connection is not this one's

  if (!m_socket) {
    m_socket = m_socketFactory(this);
    if (!m_socket) return 0;
  }
  int error = 0;
  switch (m_socket->Connect(U8(address), PlayerPort(), &error)) {
    case platform::ConnectStart::kCompleted:
      Log("KelServer Asynch connect completed immediately!\n");
      m_connectMade = true;
      return 1;
    case platform::ConnectStart::kPending:
      // The outcome comes through OnSocketConnect; the window thread does not
      // wait for it. The connect wait is kept as a deadline instead: a
      // connect not complete within it counts as timed out (see CloseLink).
      Log("Asynchronous connection attempt started.\n");
      m_connectPending = true;
      m_connectStartedAt = Now();
      return 0;
    case platform::ConnectStart::kFailed:
      break;
  }
  Log("Async connect failed\n");
  return 0;
}

void CServerLink::CloseLink() {
  if (m_connectPending && Now() - m_connectStartedAt >= static_cast<std::uint32_t>(kConnectWaitMs)) {
    m_state.connect_timed_out = 1;
  }
  m_connectPending = false;
  m_connectMade = false;
  if (m_socket) {
    if (m_state.connect_timed_out == 0) {
      m_socket->ShutdownSend();
      m_socket->Close();
    }
    m_socket.reset();
  }
  m_state.link_up = 0;
  m_state.ResetList();
  ++m_fetchNumber;
  m_state.part2_wait = false;
  m_reassembler.Reset();
}

void CServerLink::StartReconnectTimer() { ArmReconnectTimer(); }

void CServerLink::ArmReconnectTimer() {
  const std::uint32_t delay =
      NextReconnectDelayMs(m_state.reconnect_after_loss, m_state.reconnect_attempts, Now() - m_state.first_try_at);
  m_loop->SetTimer(kReconnectTimerId, delay);
}

void CServerLink::NoteTry() {
  if (m_state.reconnect_attempts == 0) m_state.first_try_at = Now();
  ++m_state.reconnect_attempts;
  m_state.tried = true;
  m_state.last_try = platform::CurrentEnv()->GetLocalTime();
}

void CServerLink::ApplyAddressFromSettings(const std::u16string& text) {
  WriteSetting(settings::kAddress, text);
  if ((!text.empty() && text != m_serverAddress) || m_state.link_up == 0) {
    if (!text.empty()) SetServerAddress(text);
    m_host->EnablePageTabs(false);
    CloseLink();
    // A user's address starts a fresh round of attempts, as at start.
    m_state.reconnect_attempts = 0;
    m_state.reconnect_after_loss = false;
    NoteTry();
    if (Connect(m_serverAddress) == 0 && !m_connectPending) ArmReconnectTimer();
  }
}

void CServerLink::PostMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  m_loop->PostMessage(message, wparam, lparam);
}

void CServerLink::PostFavouritesChanged(std::intptr_t lparam) {
  PostMessage(WM_LIST_NOTIFY, kListNotifyFavourites, lparam);
}

void CServerLink::OnSocketConnect(int error) {
  const int connected = error == 0 ? 1 : 0;
  m_connectMade = connected != 0;
  if (m_connectPending) {
    m_connectPending = false;
    const std::uint32_t waited = Now() - m_connectStartedAt;
    if (waited >= static_cast<std::uint32_t>(kConnectWaitMs)) m_state.connect_timed_out = 1;
    Log("Async connect time %d\n", static_cast<int>(std::min<std::uint32_t>(waited, kConnectWaitMs)));
  }
  if (connected != 0) {
    // Every outage gets its attempts again.
    m_state.reconnect_attempts = 0;
    m_state.reconnect_after_loss = false;
    Log("Player linked at %s\n", U8(m_lastTried).c_str());
    m_reassembler.Reset();
  }
  PostMessage(WM_LINK_STEP, 0, connected);
}

void CServerLink::OnSocketReceive(std::string_view bytes) { Dispatch(bytes); }

// Posted, not handled here, because OnLinkClosed destroys the socket, which may be the object
// making this call.
void CServerLink::OnSocketClose(int) { PostMessage(WM_LINK_CLOSED, 0, 0); }

bool CServerLink::OnMessage(const platform::WindowMessage& message) {
  switch (message.message) {
    case WM_LINK_STEP:
      OnLinkStep(message.lparam);
      return true;
    case WM_LINK_CLOSED:
      OnLinkClosed(message.lparam);
      return true;
    case WM_LIST_NOTIFY:
      OnListNotify(message.wparam);
      return true;
    case WM_LINK_FETCHED:
      OnFetched(message.wparam);
      return true;
    case WM_FAVOURITES_FETCHED:
      OnSharedFavouritesFetched();
      return true;
    default:
      return false;
  }
}

void CServerLink::OnLinkStep(std::intptr_t lparam) {
  m_connectMade = false;
  m_state.link_up = lparam != 0 ? 1 : 0;
  SongListStep(m_state.link_up);
}

void CServerLink::OnLinkClosed(std::intptr_t lparam) {
  if (lparam == 0) {
    if (m_state.link_up != 0) {
      // A link that was up: its quick tries first.
      m_state.reconnect_after_loss = true;
      m_state.reconnect_attempts = 0;
    }
    CloseLink();
    ArmReconnectTimer();
  }
  m_state.link_up = lparam != 0 ? 1 : 0;
}

void CServerLink::OnListNotify(std::uintptr_t wparam) {
  if (wparam == kListNotifyQueue) {
    // Logged once the view has the queue: what waits on it (automation)
    // finds the page redrawn.
    if (m_host->ListPanelVisible() && m_host->PageMode() == kPageModeQueue) m_host->RefreshQueuePage();
    Log("Link: queue of %zu songs taken in\n", m_view->queue_list.size());
  } else if (wparam == kListNotifyFavourites) {
    if (m_host->PageMode() == kPageModeFavourites && m_host->CjkKeyboard()) return;
    RebuildFavouritesList();
    if (m_host->ListPanelVisible() && m_host->PageMode() == kPageModeFavourites) m_host->RefreshFavouritesPage();
  }
}

void CServerLink::OnTimer(unsigned timer_id) {
  if (!m_host->ScreenReady()) return;
  const std::uint32_t now = Now();
  switch (timer_id) {
    case kReconnectTimerId:
      m_loop->KillTimer(kReconnectTimerId);
      if (m_state.link_up != 0 || m_connectMade || m_host->SettingsPopupOpen()) return;
      {
        const std::u16string address = TryAddress();
        CloseLink();
        NoteTry();
        // A connect that could not even start reports nothing: the next try
        // is armed here. Otherwise its outcome arms it (SongListStep).
        if (Connect(address) == 0 && !m_connectPending) ArmReconnectTimer();
      }
      return;
    case kKeepAliveTimerId:
      if (m_state.link_up != 0 && (now - m_state.last_traffic) / 1000 > kKeepAliveSilenceSeconds) {
        SendFavLoad(kKeepAliveName);
      }
      m_favourites.OnTimerTick(now);
      return;
    case kPart2WaitTimerId:
      if (m_state.part2_wait && static_cast<std::int32_t>(now - m_state.part2_deadline) >= 0) {
        m_state.part2_wait = false;
        PostMessage(WM_LINK_STEP, 0, m_state.link_up);
      }
      return;
    default:
      return;
  }
}
