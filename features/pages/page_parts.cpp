#include "features/pages/page_parts.h"

#include "base/log.h"
#include "features/pages/list_panel.h"
#include "features/mixer/mixer_panel.h"
#include "features/pages/page_arrangement.h"
#include "features/pages/panel_modes.h"
#include "features/lock/screen_lock.h"
#include "features/pages/wait_window.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"

namespace {

// The tabs and transport buttons the player's feature bits and mixer byte
// govern have their slots from the layout: when those differ from the last
// layout's, the screen is laid out again (a layout hides the popups, so an
// open one closes: the player changes these only when its room changes).
void RelayoutForPlayerButtons(CSonglistView& view) {
  CScreenDialogs& screen = view.m_screen;
  const int bits = view.LinkView().feature_bits, mixer = ViewMixer(view).kind;
  if (!screen.laidOut || (screen.inputs.featureBits == bits && screen.inputs.mixerByte == mixer)) return;
  ScreenLayoutInputs in = screen.inputs;
  in.featureBits = bits;
  in.mixerByte = mixer;
  in.language = InterfaceLanguage();
  Log("View: laid out again for feature bits %d, mixer %d\n", bits, mixer);
  LayoutScreen(&screen, in);
  view.parts().keyboard->RefreshKeyCaptions(view);
  view.parts().pages->ReapplyPageState(view);
}

// The mixer page's list panel: its rows, the title and the source button.
void ArrangeMixerPage(CSonglistView& view) {
  CSongDXUTDialog& list = view.m_screen.listPanel;
  for (int id : {IDC_LIST_SEARCH, IDC_LIST_LANG, IDC_LIST_REGION, IDC_LIST_M, IDC_LIST_LANGUAGE, IDC_LIST_PREV_GROUP,
                 IDC_LIST_GROUP, IDC_LIST_NEXT_GROUP, IDC_LIST_LOAD, IDC_LIST_CREATE}) {
    for (auto& c : list.Controls()) {
      if (c->GetID() == id) c->SetVisible(false);
    }
  }
  // The music source of the 19-channel mixer stays offered on its page.
  if (CDXUTButton* source = list.GetButton(IDC_LIST_SAVE)) source->SetVisible(ViewMixer(view).thirty_one_level == 0);
}

class CViewPages : public IViewPages {
 public:
  void ArrangePage(CSonglistView& view) override {
    RelayoutForPlayerButtons(view);
    ArrangePageControls(view);
    if (view.Catalogue().ActiveListState().m_pageMode == kPageMixer) ArrangeMixerPage(view);
  }

  // After a reset (the layout hid the panels): the page shown again as it was.
  void ReapplyPageState(CSonglistView& view) override {
    EnableSearchControls(view, true);
    CListState& st = view.Catalogue().ActiveListState();
    st.m_lastDrawn = -1;
    view.SetTitleText(view.title_text());
    const int mode = st.m_pageMode;
    if (mode == kPageHome) {
      MarkTab(view, PageTab::kHome);
      return;
    }
    const bool mixer31 =
        mode == kPageMixer && view.frame()->link() && view.frame()->link()->state().mixer.thirty_one_level != 0;
    view.m_screen.listPanel.SetVisible(!mixer31);
    view.m_screen.mixerPanel.SetVisible(mixer31);
    if (mode != kPageFavourites) view.m_screen.transportBar.SetVisible(view.LinkView().transport_switch != 0);
  }

  void FillRows(CSonglistView& view, int panel) override {
    if (view.Catalogue().ActiveListState().m_pageMode == kPageMixer) {
      FillMixerRows(view, panel);
    } else {
      FillListRows(view, panel);
    }
  }

  void OpenLockPopup(CSonglistView& view) override { ::OpenLockPopup(view); }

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
};

}  // namespace

std::unique_ptr<IViewPages> MakeViewPages() { return std::make_unique<CViewPages>(); }

void AddPageParts(ViewParts* parts) { parts->pages = MakeViewPages(); }
