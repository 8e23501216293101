/*
 * Works out the wait message from the view's and the link's state, then draws it outlined in the
 * middle of the screen. DrawWaitWindow asks WaitWindowText afresh on each call and leaves text,
 * visibility and rectangle in the view's m_waitWindow.
 */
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

}  // namespace

std::u16string WaitWindowText(CSonglistView& view) {
  if (view.page_tabs_enabled() || !view.initialised()) return {};
  // Tested before the link, so a running build shows its text even when there is no link.
  if (view.building()) return Translate(u"Sorting songs");
  CServerLink* link = view.frame()->link();
  if (link == nullptr) return {};
  const LinkState& st = link->state();
  if (st.link_up == 0 || st.list_total == 0) return {};
  switch (st.link_stage) {
    case kStageDownload:
      return Translate(u"Downloading songs");
    case kStageReceive: {
      // Two passes over the list: the records, then their details.
      const std::uint32_t done = st.part1_received < st.list_total ? st.part1_received : st.part2_received;
      // With a total of 5000, 1200 records received give "1200 / 5000"; once part1_received
      // reaches 5000 the number comes from part2_received, so the count starts over for the second
      // pass.
      return Translate(u"Receiving songs") + u" " + Number(done) + u" / " + Number(st.list_total);
    }
    default:
      return Translate(u"Sorting songs");
  }
}

void DrawWaitWindow(CSonglistView& view) {
  CSonglistView::WaitWindow& w = view.m_waitWindow;
  w.text = WaitWindowText(view);
  w.shown = !w.text.empty();
  if (!w.shown) {
    w.rect = gfx::Rect{};
    return;
  }
  gfx::Device* d = view.device();
  // Without a device the text and the shown flag are already set, but the rectangle keeps its
  // earlier value.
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
  // Centred across the whole back buffer, but vertically only within the centre region.
  const int x = (d->BackBufferWidth() - m.Width()) / 2;
  const int y = centre.top + (centre.Height() - m.Height()) / 2;
  drawer.Draw(w.text, x, y);
  drawer.End();
  w.rect = gfx::MakeRect(x, y, m.Width(), m.Height());
}
