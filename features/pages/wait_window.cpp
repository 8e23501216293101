#include "features/pages/wait_window.h"

#include <string>

#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/outlined_text.h"
#include "ui/songlist_view.h"

namespace {

constexpr int kStageDownload = 1, kStageReceive = 2;

std::u16string Number(std::uint32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string TwoDigits(unsigned n) {
  return std::u16string{static_cast<char16_t>(u'0' + n / 10 % 10), static_cast<char16_t>(u'0' + n % 10)};
}

}  // namespace

std::u16string LastTryText(const LinkState& state) {
  if (!state.tried) return {};
  const platform::LocalTime& t = state.last_try;
  return TwoDigits(t.hour) + u":" + TwoDigits(t.minute) + u":" + TwoDigits(t.second);
}

std::u16string WaitWindowText(CSonglistView& view) {
  if (view.page_tabs_enabled() || !view.initialised()) return {};
  if (view.building()) return Translate(u"Sorting songs");
  if (view.frame()->m_updateCheckRunning) return Translate(u"Checking for updates");
  CServerLink* link = view.frame()->link();
  if (link == nullptr) return {};
  const LinkState& st = link->state();
  if (st.link_up == 0) {
    std::u16string text = Translate(u"Looking for the player at") + u" " + link->TryAddress();
    const std::u16string time = LastTryText(st);
    if (!time.empty()) text += u" (" + Translate(u"last try") + u" " + time + u")";
    return text;
  }
  if (st.list_total == 0) return {};
  switch (st.link_stage) {
    case kStageDownload:
      return Translate(u"Downloading songs");
    case kStageReceive: {
      // Two passes over the list: the records, then their details.
      const std::uint32_t done = st.part1_received < st.list_total ? st.part1_received : st.part2_received;
      return Translate(u"Receiving songs") + u" " + Number(done) + u" / " + Number(st.list_total);
    }
    default:
      return Translate(u"Sorting songs");
  }
}

void DrawWaitWindow(CSonglistView& view) {
  CSonglistView::WaitWindow& w = view.m_waitWindow;
  w.text = WaitWindowText(view);
  CServerLink* link = view.frame()->link();
  w.last_try = link != nullptr && link->state().link_up == 0 ? LastTryText(link->state()) : std::u16string();
  w.shown = !w.text.empty();
  if (!w.shown) {
    w.rect = gfx::Rect{};
    return;
  }
  gfx::Device* d = view.device();
  if (d == nullptr) return;
  COutlinedText drawer({view.m_overlayFonts[0].get(), view.m_overlayFonts[1].get(), view.m_overlayFonts[2].get()},
                       view.m_sprite.get());
  drawer.Begin(platform::CurrentEnv()->TimeGetTime());
  // The notice's outlined text, without its drop shadow: the shadow is drawn
  // with the two larger overlay fonts and would stand beside a text that
  // stays on the screen for minutes.
  drawer.m_font = 0;
  drawer.m_shadow = false;
  drawer.m_rings = 3;
  drawer.m_textColor = {1, 1, 1, 1};
  drawer.m_glowColor = {0, 0, 1, 0.7f};
  const gfx::Rect m = drawer.Measure(w.text);
  const gfx::Rect& centre = view.m_regions.centre;
  const int x = (d->BackBufferWidth() - m.Width()) / 2;
  const int y = centre.top + (centre.Height() - m.Height()) / 2;
  drawer.Draw(w.text, x, y);
  drawer.End();
  w.rect = gfx::MakeRect(x, y, m.Width(), m.Height());
}
