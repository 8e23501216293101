// The main frame's side of the player link: the connection manager, the
// receive dispatcher, the senders, the song-list sequence that brings the
// catalogue up to date, and the favourites store.
//
// The frame (or the headless client) owns one CServerLink and routes its window
// thread's messages and timers to OnMessage and OnTimer. Everything runs on that
// thread: socket events arrive through the loop's io_context, and the link
// posts its own steps (WM_LINK_STEP, WM_LINK_CLOSED, WM_LIST_NOTIFY) to the
// loop. The view side is reached through ILinkHost and the shared
// LinkViewState.
//
// Ports: the link uses the setting "PlayerPort" (3838), the HTTP service
// "PlayerHttpPort" (8081).
//
// The reconnect timer keeps trying while the link is down, for ever, on the
// schedule of link/reconnect_schedule.h; "Player linked at ADDRESS" is logged
// when a connect succeeds.
//
// Its methods live by concern: server_link.cpp (connection manager and
// routing), server_link_senders.cpp, server_link_dispatch.cpp (the receive
// dispatcher), server_link_song_list.cpp (the catalogue refresh sequence) and
// server_link_favourites.cpp (the favourites rows and the shared page).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/client_socket.h"
#include "link/favourites_link.h"
#include "link/favourites_store.h"
#include "link/link_host.h"
#include "link/link_state.h"
#include "link/link_view_state.h"
#include "link/player_commands.h"
#include "link/player_http.h"
#include "link/reconnect_schedule.h"
#include "link/server_address.h"
#include "link/song_number_index.h"
#include "link/stream_reassembler.h"
#include "platform/window_loop.h"

// The player's link port: the setting "PlayerPort" (3838).
std::uint16_t PlayerPort();

// The staff-call marker: its presence sets the status request's first
// parameter byte.
inline constexpr char kCallFileName[] = "call.txt";
inline constexpr char kDoorbellFileName[] = "Doorbell.wav";
inline constexpr char16_t kCallPrefix[] = u"[Call]";
inline constexpr std::size_t kCallPrefixUnits = 6;

// A slider moved to new_value while the player last reported `reported`: the
// command and its step count. False when they are equal (nothing to send).
bool SliderCommand(bool pitch, int new_value, int reported, std::uint16_t* command, std::uint16_t* steps);

// The title, artist and album of a song from catalogue lines sorted by song
// number; three empty texts when it is not there. A plain scan: the link looks
// songs up through its CSongNumberIndex.
SongFields LookUpSong(const LineList* catalogue, std::uint32_t song);
// The catalogue line of a song in lines sorted by song number; empty when it
// is not there.
std::u16string_view FindSongLine(const LineList* catalogue, std::uint32_t song);

class CServerLink : public ILinkSocketOwner, public IFavouritesLink {
 public:
  CServerLink(platform::WindowLoop* loop, ILinkHost* host, LinkViewState* view, LinkSocketFactory socket_factory = {});
  ~CServerLink() override;
  CServerLink(const CServerLink&) = delete;
  CServerLink& operator=(const CServerLink&) = delete;

  // ---- address and lifecycle ------------------------------------------------
  const std::u16string& server_address() const { return m_serverAddress; }
  void SetServerAddress(std::u16string address);
  // The address scan's adapters and connector (tests inject their own).
  void SetScanner(AdapterLister adapters, ScanConnector connector);
  std::u16string FindServerAddress();

  // Window creation: scan when no address is known, the temp folder, the old
  // downloads removed, timers 1, 2 and 3 started.
  void OnCreate();
  // Shutdown: timer 2 stopped, the link closed.
  void OnDestroy();

  // ---- connection manager ---------------------------------------------------
  int Connect(const std::u16string& address);
  void CloseLink();
  // Starts the reconnect timer again (the settings popup closed while the
  // link is down), for the next try of the schedule.
  void StartReconnectTimer();
  // The address the timer's tries go to: the server address, or "localhost"
  // when there is none.
  std::u16string TryAddress() const {
    return m_serverAddress.empty() ? std::u16string(kTimerServerAddress) : m_serverAddress;
  }
  // The settings popup confirmed with an address text.
  void ApplyAddressFromSettings(const std::u16string& text);

  // ---- window thread routing ------------------------------------------------
  // True when the message was the link's.
  bool OnMessage(const platform::WindowMessage& message);
  void OnTimer(unsigned timer_id);

  // ---- senders --------------------------------------------------------------
  int RequestListInfo();
  int RequestListPart1();
  int RequestListPart2();
  int RequestStatus();
  int RequestMixer();
  int RequestQueue();
  int PlayerCommand(std::uint16_t command, std::uint16_t argument);
  int ReserveSong(std::uint32_t song, std::int32_t pitch, std::int32_t tempo, std::u16string_view name);
  int EditQueue(std::int32_t song, std::int32_t position, std::int32_t operation);
  void SendFavLoad(std::u16string_view name) override;
  void SendFavCreate(std::u16string_view name) override;
  void SendFavSave(std::u16string_view name) override;

  // ---- receive dispatcher ---------------------------------------------------
  void Dispatch(std::string_view bytes);
  void HandlePacket(const Packet& packet);

  // ---- song-list sequence ---------------------------------------------------
  void SongListStep(int connected);
  bool SaveCatalogue();
  // The file the catalogue is built from: serverlist.txt in the data folder,
  // or where SaveCatalogue had to keep it when that could not be written.
  std::string CatalogueFile() const;
  // Stage 1's HTTP work (listings, build.txt, sortable.zip, the playlist) runs
  // on a worker of its own and posts WM_LINK_FETCHED back, so the window
  // thread never waits on curl. True while that worker runs.
  bool FetchRunning() const { return m_fetchRunning.load(); }
  const std::u16string& language_list_name() const { return m_languageListName; }

  // ---- favourites ------------------------------------------------------------
  CFavouritesStore& favourites() { return m_favourites; }
  // WM_LIST_NOTIFY wParam 2: the favourites rows rebuilt from the combined list.
  void RebuildFavouritesList();
  // The shared favourites page, as the panel opens it: the player's file
  // downloaded (on a worker: WM_FAVOURITES_FETCHED brings the rest back to
  // the window thread), matched against the index files and filtered by
  // language. A request while a download runs is served by that download.
  void LoadSharedFavourites();
  bool FavouritesFetchRunning() const { return m_favFetchRunning.load(); }
  // The favourites rows from the shared list for the language selected in
  // the list panel (every row with none selected).
  void FillSharedFavouritesRows();

  void PostMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

  LinkState& state() { return m_state; }
  const LinkState& state() const { return m_state; }
  CPlayerHttp& http() { return m_http; }
  ILinkSocket* socket() { return m_socket.get(); }
  // The machine's address on the network the link reaches the player
  // through (the link socket's own end); empty while the link is down.
  std::string LocalAddress() const {
    return m_socket && m_state.link_up != 0 ? m_socket->LocalAddress() : std::string();
  }
  LinkViewState& view() { return *m_view; }
  platform::WindowLoop& loop() { return *m_loop; }

 private:
  // IFavouritesLink (the sends are above)
  bool FavouritesLinkUp() const override { return m_state.link_up != 0; }
  bool FavouritesSocketOpen() const override { return m_socket != nullptr; }
  void PostFavouritesChanged(std::intptr_t lparam) override;

  // ILinkSocketOwner
  void OnSocketConnect(int error) override;
  void OnSocketReceive(std::string_view bytes) override;
  void OnSocketClose(int error) override;

  void ArmReconnectTimer();
  // A try is going out now: counted, and its time kept for the wait window.
  void NoteTry();
  void OnLinkStep(std::intptr_t lparam);
  void OnLinkClosed(std::intptr_t lparam);
  void OnListNotify(std::uintptr_t wparam);
  int SendPacket(const std::string& packet);
  void SongListStage1();
  // Whether a piece of bad input may be logged now (at most once a second).
  bool BadInputToLog();
  static constexpr std::uint32_t kBadInputLogIntervalMs = 1000;

  // What stage 1's fetch found: whether the copy (or the unpacked archive) is
  // current, and what the listing said.
  struct FetchOutcome {
    bool current = false;
    std::u16string language_list_name;
    bool converts = false;
  };
  // The fetch itself: any thread; touches no link state.
  static FetchOutcome FetchCatalogue(CPlayerHttp http, std::uint32_t timestamp, std::uint32_t total);
  void OnFetched(std::uintptr_t fetch_number);
  void JoinFetch();
  void OnSharedFavouritesFetched();
  // What the worker found: the catalogue lines of the shared favourites
  // file, and whether there was a file to read at all.
  struct SharedFavouritesOutcome {
    bool file_read = false;
    std::vector<std::u16string> lines;
  };
  // Reads the favourites file and finds each of its songs in the language's
  // index file: any thread; touches no link state.
  static SharedFavouritesOutcome MatchSharedFavourites(const std::string& favourites_path,
                                                       const std::string& index_folder);

  void OnListInfoReply(const Packet& packet);
  void OnPart1Reply(const Packet& packet);
  void OnPart2Reply(const Packet& packet);
  void OnStatusReply(const Packet& packet);
  void OnMixerReply(const Packet& packet);
  void OnQueueReply(const Packet& packet);
  void OnNotice(const Packet& packet);

  platform::WindowLoop* m_loop;
  ILinkHost* m_host;
  LinkViewState* m_view;
  LinkSocketFactory m_socketFactory;
  AdapterLister m_adapters;
  ScanConnector m_connector;

  std::u16string m_serverAddress;
  std::unique_ptr<ILinkSocket> m_socket;
  CStreamReassembler m_reassembler;
  LinkState m_state;
  CPlayerHttp m_http;
  std::u16string m_languageListName;
  std::string m_catalogueFile;  // empty: serverlist.txt of the data folder
  CFavouritesStore m_favourites;
  CSongNumberIndex m_songNumbers;
  std::u16string m_lastTried;     // the address of the last connect
  bool m_connectPending = false;  // a connect started and not yet reported
  // A connect that succeeded (at once, or reported by the socket) whose link
  // step has not run yet, so link_up is still 0: the reconnect timer leaves it
  // alone (it would close the link just made and start another).
  bool m_connectMade = false;
  std::uint32_t m_connectStartedAt = 0;
  bool m_badLogged = false;
  std::uint32_t m_badLoggedAt = 0;
  std::uint64_t m_badUnlogged = 0;

  std::thread m_fetchThread;
  std::atomic<bool> m_fetchRunning{false};
  std::uintptr_t m_fetchNumber = 0;  // of the fetch the current connection waits for
  bool m_fetchWanted = false;        // a stage 1 came while an old fetch still ran
  std::mutex m_fetchMutex;
  FetchOutcome m_fetchOutcome;              // guarded by m_fetchMutex
  std::uintptr_t m_fetchOutcomeNumber = 0;  // whose outcome it is; guarded too
  std::thread m_favFetchThread;
  std::atomic<bool> m_favFetchRunning{false};
  std::mutex m_favFetchMutex;
  SharedFavouritesOutcome m_favFetchOutcome;  // guarded by m_favFetchMutex
};
