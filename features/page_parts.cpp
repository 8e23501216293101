/*
 * Connects the view's page interface to the free functions that draw and switch pages. Most calls
 * are passed straight on; the work done here is putting a page back after a layout reset, and
 * writing a few log lines. AddPageParts installs the result in the view's parts.
 */
#include "features/page_parts.h"

#include "features/list_panel.h"
#include "features/page_arrangement.h"
#include "features/page_touches.h"
#include "features/panel_modes.h"
#include "features/wait_window.h"
#include "link/server_link.h"
#include "base/log.h"
#include "shell/mainframe.h"
#include "ui/songlist_view.h"

namespace {

class CViewPages : public IViewPages {
 public:
  void ArrangePage(CSonglistView& view) override { ArrangePageControls(view); }

  // After a reset (the layout hid the panels): the page shown again as it was.
  void ReapplyPageState(CSonglistView& view) override {
    EnableSearchControls(view, true);
    CListState& st = view.Catalogue().ActiveListState();
    // FillListRows returns early when the first line is the one last drawn; -1 makes it write the
    // rows again.
    st.m_lastDrawn = -1;
    view.SetTitleText(view.title_text());
    const int mode = st.m_pageMode;
    // The home page returns before the list, mixer panel and transport bar are touched, so they
    // stay as the reset left them.
    if (mode == kPageHome) {
      MarkTab(view, PageTab::kHome);
      return;
    }
    // Only one of the two panels is shown: the mixer panel for the 31-level mixer on its page,
    // otherwise the list panel.
    const bool mixer31 = mode == kPageMixer && view.frame()->link() &&
                         view.frame()->link()->state().mixer.thirty_one_level != 0;
    view.m_screen.listPanel.SetVisible(!mixer31);
    view.m_screen.mixerPanel.SetVisible(mixer31);
    if (mode != kPageFavourites) view.m_screen.transportBar.SetVisible(view.LinkView().transport_switch != 0);
  }

  void FillRows(CSonglistView& view, int panel) override { FillListRows(view, panel); }

  void OpenLockPopup(CSonglistView&) override {
    if (!m_lockSaid) Log("View: the lock popup is not built yet\n");
    // Remembered so that repeated touches log the line once.
    m_lockSaid = true;
  }

  void EndSearch(CSonglistView& view, std::u16string_view text) override { EndListSearch(view, text); }
  void ShowHome(CSonglistView& view) override { ::ShowHome(view); }
  void ShowQueueAfterBuild(CSonglistView& view) override {
    ShowQueuePage(view);
    Log("View: queue page, %zu songs in the catalogue\n", view.Catalogue().m_lists.main.size());
  }
  void RefreshQueuePage(CSonglistView& view) override { RefreshQueueRows(view); }
  void RefreshFavouritesPage(CSonglistView& view) override { RefreshFavouriteRows(view); }
  void DrawWaitWindow(CSonglistView& view) override { ::DrawWaitWindow(view); }

 private:
  bool m_lockSaid = false;
};

}  // namespace

std::unique_ptr<IViewPages> MakeViewPages() { return std::make_unique<CViewPages>(); }

void AddPageParts(ViewParts* parts) {
  parts->pages = MakeViewPages();
  // An event handler the caller has already set is kept, while pages is replaced in each case.
  if (!parts->events) parts->events = std::make_unique<CPageTouches>();
}
