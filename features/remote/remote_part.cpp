#include "features/remote/remote_part.h"

#include <string>
#include <vector>

#include "base/app_settings.h"
#include "base/log.h"
#include "catalogue/list_state.h"
#include "features/remote/remote_qr.h"
#include "features/remote/remote_room.h"
#include "features/remote/remote_service.h"
#include "features/remote/room_code.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/gfx/text_format.h"
#include "ui/songlist_view.h"

namespace {

constexpr int kHighestPort = 65535;
// The frame moves at least this often while the remote is on, so what the
// phones read follows the room even while the screen rests.
constexpr std::uint32_t kPublishIntervalMs = 500;
constexpr gfx::Color kQrLight = 0xFFFFFFFF;
constexpr gfx::Color kQrDark = 0xFF000000;
constexpr gfx::Color kUrlColour = 0xFFFFFFFF;
constexpr gfx::Color kUrlBackground = 0xB0000000;
// Modules of white border around the code (the quiet zone QR readers need).
constexpr int kQuietModules = 2;

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

class CRemotePart : public IViewRemote {
 public:
  CRemotePart(CMainFrame* frame, std::string listen_address, std::uint16_t port)
      : m_frame(frame),
        m_listenAddress(std::move(listen_address)),
        m_port(port),
        m_alive(std::make_shared<CRemotePart*>(this)),
        m_service(&m_room, [post = static_cast<IWindowThreadPost*>(frame),
                            alive = std::weak_ptr<CRemotePart*>(m_alive)](RemoteReservation r) {
          post->PostToWindowThread([alive, r = std::move(r)] {
            if (auto part = alive.lock()) (*part)->Reserve(r);
          });
        }) {
    m_room.SetCode(MakeRoomCode());
  }

  ~CRemotePart() override {
    m_service.Stop();
    m_alive.reset();
  }

  bool Start() {
    std::string why;
    if (!m_service.Start(m_listenAddress, m_port, &why)) {
      Log("Remote: %s; the remote is off\n", why.c_str());
      return false;
    }
    Log("Remote: listening on %s:%u\n", m_listenAddress.empty() ? "*" : m_listenAddress.c_str(), unsigned(m_port));
    return true;
  }

  void FrameMove(CSonglistView& view) override {
    m_view = &view;
    CServerLink* link = m_frame->link();
    m_room.SetLinkUp(link != nullptr && link->state().link_up != 0);
    const std::vector<std::u16string>& queue = view.LinkView().queue_list;
    if (queue != m_lastQueue) {
      m_lastQueue = queue;
      m_room.SetQueue(queue);
    }
    PublishSongbook(view, link);
    UpdateUrl(link);
    view.pacer().RedrawAt(Now() + kPublishIntervalMs);
  }

  void Draw(CSonglistView& view, gfx::Sprite* sprite, gfx::Font* font) override {
    m_drawn = {};
    const int page = view.Catalogue().ActiveListState().m_pageMode;
    if (m_url.empty() || m_qr.size == 0 || sprite == nullptr || view.device() == nullptr) return;
    if (page != kPageHome && page != kPageQueue) return;
    const int width = view.device()->BackBufferWidth(), height = view.device()->BackBufferHeight();
    const int side = m_qr.size + 2 * kQuietModules;
    // A module of whole pixels, the code about a sixth of the screen's height,
    // at the bottom-left corner, above the footer strip.
    const int module = std::max(2, height / 6 / side);
    const int box = module * side;
    const int text_height = 22;
    const int left = width / 64;
    const int top = height - height / 8 - box - text_height;
    m_drawn = {left, top, box, box + text_height};
    sprite->Begin(0);
    sprite->FillRect(gfx::Rect{left, top, left + box, top + box}, kQrLight);
    for (int y = 0; y < m_qr.size; ++y) {
      for (int x = 0; x < m_qr.size; ++x) {
        if (!m_qr.Dark(x, y)) continue;
        const int px = left + (x + kQuietModules) * module, py = top + (y + kQuietModules) * module;
        sprite->FillRect(gfx::Rect{px, py, px + module, py + module}, kQrDark);
      }
    }
    sprite->FillRect(gfx::Rect{left, top + box, left + box, top + box + text_height}, kUrlBackground);
    sprite->End();
    if (font != nullptr) {
      gfx::Rect r{left - box, top + box, left + 2 * box, top + box + text_height};
      font->DrawText(nullptr, m_url16, &r, gfx::DT_CENTER | gfx::DT_SINGLELINE | gfx::DT_NOCLIP, kUrlColour);
    }
  }

  void NewParty() override {
    m_room.SetCode(MakeRoomCode());
    m_host.clear();  // the address is made again with the new code
    UpdateUrl(m_frame->link());
    Log("Remote: a new party, a new room code\n");
  }

  void WriteDump(CJsonWriter* w) override {
    w->Key("remote_url").String(std::string_view(m_url));
    w->Key("remote_rect").Rect(m_drawn.x, m_drawn.y, m_drawn.w, m_drawn.h);
  }

  void Reserve(const RemoteReservation& r) {
    CServerLink* link = m_frame->link();
    if (link == nullptr || link->ReserveSong(r.song, r.pitch, r.tempo, r.singer) == 0) {
      Log("Remote: song %06u not reserved: the link is down\n", r.song);
      return;
    }
    Log("Remote: song %06u reserved from a phone\n", r.song);
    LinkState& st = link->state();
    st.notice_text = (r.singer.empty() ? std::u16string(u"A guest") : r.singer) + u" reserved " + r.title;
    st.notice_deadline = Now() + kNoticeShowMs;
    if (st.notice_deadline == 0) st.notice_deadline = 1;
    if (m_view) m_view->pacer().RedrawAt(Now());
  }

 private:
  void PublishSongbook(CSonglistView& view, CServerLink* link) {
    CSongCatalogue& catalogue = view.Catalogue();
    if (catalogue.m_building.load()) return;
    const RecordRefList& songs = catalogue.m_lists.songs;
    const void* store = songs.store().get();
    if (store == m_songbookStore && songs.size() == m_songbookSize) return;
    m_songbookStore = store;
    m_songbookSize = songs.size();
    const std::uint32_t started = Now();
    const bool converts = link != nullptr && link->http().converts();
    m_room.SetSongbook(std::make_shared<const CRemoteSongbook>(songs, &m_frame->m_phoneticTables, converts));
    Log("Remote: songbook of %zu songs, %u ms\n", songs.size(), unsigned(Now() - started));
  }

  void UpdateUrl(CServerLink* link) {
    std::string host;
    if (!m_listenAddress.empty() && m_listenAddress != "0.0.0.0") {
      host = m_listenAddress;
    } else if (link != nullptr) {
      host = link->LocalAddress();
    }
    if (host == m_host) return;
    m_host = host;
    m_url = host.empty() ? std::string() : "http://" + host + ":" + std::to_string(m_port) + "/r/" + m_room.Code();
    m_url16 = platform::Utf8ToUtf16(m_url);
    m_qr = m_url.empty() ? QrModules{} : MakeQrModules(m_url);
  }

  struct Drawn {
    int x = 0, y = 0, w = 0, h = 0;
  };

  CMainFrame* m_frame;
  std::string m_listenAddress;
  std::uint16_t m_port;
  CRemoteRoom m_room;
  std::shared_ptr<CRemotePart*> m_alive;
  CRemoteService m_service;
  CSonglistView* m_view = nullptr;
  std::vector<std::u16string> m_lastQueue;
  const void* m_songbookStore = nullptr;
  std::size_t m_songbookSize = 0;
  std::string m_host;
  std::string m_url;
  std::u16string m_url16;
  QrModules m_qr;
  Drawn m_drawn;
};

}  // namespace

std::unique_ptr<IViewRemote> MakeRemotePart(CMainFrame* frame) {
  const int port = ReadSetting(settings::kRemotePort);
  if (port <= 0 || port > kHighestPort || frame == nullptr) return nullptr;
  const std::string address = platform::Utf16ToUtf8(ReadSetting(settings::kRemoteAddress));
  auto part = std::make_unique<CRemotePart>(frame, address, static_cast<std::uint16_t>(port));
  if (!part->Start()) return nullptr;
  return part;
}
