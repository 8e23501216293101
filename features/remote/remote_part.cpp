#include "features/remote/remote_part.h"

#include <algorithm>
#include <memory>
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

// The address under the code: at most this tall, and never below the
// smallest size that can still be read.
constexpr int kUrlFontLargest = 28;
constexpr int kUrlFontSmallest = 8;

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

// Where the code goes: in the screen's left margin, outside the tab bar, the
// list and mixer panels and the transport bar (they all stand between W/12
// and W - W/12; the language bar is in the right margin), at its bottom, so
// it hides nothing a guest uses on any page. The margin's width gives the
// module size: whole pixels, so a phone's camera sees sharp edges.
struct RemoteCodePlace {
  int module = 0;  // 0: the margin is too narrow for the code
  int left = 0;
  int box = 0;     // the code's side with its quiet zone
  int bottom = 0;  // where the code and its address end
};

RemoteCodePlace PlaceRemoteCode(int width, int height, int side_modules) {
  RemoteCodePlace p;
  const int margin = width / 12;
  const int pad = std::max(2, margin / 20);
  if (side_modules <= 0) return p;
  p.module = std::max(0, (margin - 2 * pad) / side_modules);
  p.box = p.module * side_modules;
  p.left = (margin - p.box) / 2;
  p.bottom = height - pad;
  return p;
}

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
    m_urlFont.reset();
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

  void Draw(CSonglistView& view, gfx::Sprite* sprite) override {
    m_drawn = {};
    const int page = view.Catalogue().ActiveListState().m_pageMode;
    gfx::Device* device = view.device();
    if (m_url.empty() || m_qr.size == 0 || sprite == nullptr || device == nullptr) return;
    if (page != kPageHome && page != kPageQueue) return;
    const int width = device->BackBufferWidth(), height = device->BackBufferHeight();
    const RemoteCodePlace place = PlaceRemoteCode(width, height, m_qr.size + 2 * kQuietModules);
    if (place.module == 0) return;
    FitUrlFont(device, place);
    const int lines_height = m_urlFont ? 2 * m_urlLineHeight : 0;
    const int left = place.left, box = place.box;
    const int top = place.bottom - lines_height - box;
    m_drawn = {left, top, box, box + lines_height};
    sprite->Begin(0);
    sprite->FillRect(gfx::Rect{left, top, left + box, top + box}, kQrLight);
    for (int y = 0; y < m_qr.size; ++y) {
      for (int x = 0; x < m_qr.size; ++x) {
        if (!m_qr.Dark(x, y)) continue;
        const int px = left + (x + kQuietModules) * place.module, py = top + (y + kQuietModules) * place.module;
        sprite->FillRect(gfx::Rect{px, py, px + place.module, py + place.module}, kQrDark);
      }
    }
    if (lines_height > 0) {
      sprite->FillRect(gfx::Rect{left, top + box, left + box, top + box + lines_height}, kUrlBackground);
    }
    sprite->End();
    if (!m_urlFont) return;
    for (int i = 0; i < 2; ++i) {
      gfx::Rect r{left, top + box + i * m_urlLineHeight, left + box, top + box + (i + 1) * m_urlLineHeight};
      m_urlFont->DrawText(nullptr, m_urlLines[i], &r, gfx::DT_CENTER | gfx::DT_VCENTER | gfx::DT_SINGLELINE,
                          kUrlColour);
    }
  }

  void OnDestroyed() override {
    m_urlFont.reset();
    m_urlFontFor = {};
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
    // As the kiosk's own Reserve: the queue again, so the kiosk and the
    // phones show the new entry.
    link->RequestQueue();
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

  // The font of the address: the largest whose two lines fit the code's
  // width, made again only when the code's size or the address changes.
  void FitUrlFont(gfx::Device* device, const RemoteCodePlace& place) {
    const FontKey key{device, place.box, m_url};
    if (key == m_urlFontFor) return;
    m_urlFontFor = key;
    m_urlFont.reset();
    const int room = place.box - 4;
    for (int h = std::min(kUrlFontLargest, std::max(kUrlFontSmallest, place.box / 7)); h >= kUrlFontSmallest; --h) {
      gfx::FontDesc desc;
      desc.height = h;
      desc.weight = 700;
      std::unique_ptr<gfx::Font> font = device->CreateFont(desc);
      if (!font) return;
      int widest = 0, tallest = 0;
      for (const std::u16string& line : m_urlLines) {
        const gfx::Rect r = font->CalcRect(line, gfx::Rect{0, 0, room, h}, gfx::DT_SINGLELINE);
        widest = std::max(widest, r.Width());
        tallest = std::max(tallest, r.Height());
      }
      if (widest <= room || h == kUrlFontSmallest) {
        m_urlFont = std::move(font);
        m_urlLineHeight = std::max(h, tallest) + 2;
        return;
      }
    }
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
    // Written in two lines, the scheme left out (a browser adds it): the
    // machine and port, then the room's path.
    const std::size_t path = m_url.find("/r/");
    m_urlLines[0] = m_url.empty() ? std::u16string() : platform::Utf8ToUtf16(m_url.substr(7, path - 7));
    m_urlLines[1] = m_url.empty() ? std::u16string() : platform::Utf8ToUtf16(m_url.substr(path));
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
  std::u16string m_urlLines[2];
  QrModules m_qr;
  struct FontKey {
    gfx::Device* device = nullptr;
    int box = 0;
    std::string url;
    bool operator==(const FontKey&) const = default;
  };
  FontKey m_urlFontFor;
  std::unique_ptr<gfx::Font> m_urlFont;
  int m_urlLineHeight = 0;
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
