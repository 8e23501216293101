/*
 * Routes the screen's touches to mixer and lock operations and adjusts the page arrangement around
 * them. An event is matched first by the dialog that owns its control, then by event kind and
 * control id; what no branch claims goes on to a fallback handler. The page calls wrap a fallback
 * in the same way, and arranging a page lets the fallback work first and then sets its own sizes
 * and visibility on top. Both sides read the same mixer view, whose thirty_one_level decides
 * between the list panel and the mixer panel.
 */
#include "features/interim_route.h"

#include "base/log.h"
#include "features/mixer_panel.h"
#include "features/screen_lock.h"
#include "link/link_state.h"
#include "ui/captions.h"
#include "ui/screen_layout.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/events.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/static_text.h"
#include "ui/toolkit/slider.h"
#include "ui/translations.h"

namespace {

// Makes list state 0 the active one before the list is built, then shows exactly one of the two
// panels: the mixer panel when thirty_one_level is not 0, the list panel otherwise. A missing
// button is skipped, so the page still opens.
void ShowMixerPage(CSonglistView& view) {
  CSongDXUTDialog& tabs = view.m_screen.tabBar;
  if (CDXUTButton* tab = tabs.GetButton(IDC_TAB_MIXER)) tab->SetText(Translate(u"Mixer"));
  view.Catalogue().m_activeListState = 0;
  view.SetTitleText(u"RESET");
  CSongDXUTDialog& list = view.m_screen.listPanel;
  if (CDXUTButton* title = list.GetButton(IDC_LIST_TITLE)) title->SetText(Translate(u"RESET"));
  if (CDXUTButton* source = list.GetButton(IDC_LIST_SAVE)) source->SetText(u"BGM");
  BuildMixerList(view);
  const bool thirty_one = ViewMixer(view).thirty_one_level != 0;
  list.SetVisible(!thirty_one);
  view.m_screen.mixerPanel.SetVisible(thirty_one);
  Log("View: mixer page (%zu channels)\n", view.LinkView().mixer_list.lines.size());
}

// The upper end is exclusive: with first 120 and count 6, id 125 is inside and 126 is not.
bool Between(int id, int first, int count) { return id >= first && id < first + count; }

class InterimEventRoute : public IViewEventHandler {
 public:
  InterimEventRoute() : m_fallback(MakeNotBuiltEventHandler()) {}

  void OnGuiEvent(CSonglistView& view, unsigned event, int id, CDXUTControl* control) override {
    // True means the event is used up; only a declined event reaches the fallback, so no touch is
    // handled twice.
    if (Route(view, event, id, control)) return;
    m_fallback->OnGuiEvent(view, event, id, control);
  }

 private:
  bool Route(CSonglistView& view, unsigned event, int id, CDXUTControl* control) {
    CScreenDialogs& s = view.m_screen;
    // Without a control the dialog is null and matches none of the addresses below, so the event
    // goes to the fallback.
    CDXUTDialog* dialog = control != nullptr ? control->m_pDialog : nullptr;
    const bool click = event == EVENT_BUTTON_CLICKED;
    const bool slider = event == EVENT_SLIDER_VALUE_CHANGED;
    if (dialog == &s.tabBar && click && id == IDC_TAB_MIXER && ViewMixer(view).kind != 0) {
      ShowMixerPage(view);
      return true;
    }
    if (dialog == &s.lockPopup) {
      if (id == IDC_LOCK_PASSWORD && event == EVENT_EDITBOX_CHANGE) LockCodeEdited(view);
      else if (click && id == IDC_LOCK_LOCK) LockScreen(view, true);
      else if (click && id == IDC_LOCK_UNLOCK) LockScreen(view, false);
      else if (click && id == IDC_LOCK_CANCEL) CancelLockPopup(view);
      else if (click && id == IDC_LOCK_RESET) ResetClient(view);
      else return false;
      return true;
    }
    if (dialog == &s.mixerPanel) {
      if (slider && Between(id, IDC_MIXER_ROW_SLIDER, kMixerRows)) SliderReleased(view, id - IDC_MIXER_ROW_SLIDER, 1);
      else if (click && Between(id, IDC_MIXER_ROW_BUTTON + 1, 4)) ChooseLightPreset(view, id - IDC_MIXER_ROW_BUTTON);
      else if (click && id == IDC_MIXER_ROW_BUTTON + 5) ChooseLightPreset(view, 0);
      else if (click && id == IDC_MIXER_RECORD) ToggleRecording(view);
      else if (click && id == IDC_MIXER_CALL) ToggleStaffCall(view);
      else return false;
      return true;
    }
    // The list panel serves other pages too, so its ids have these meanings only while the active
    // list state is in mixer mode.
    if (dialog == &s.listPanel && view.Catalogue().ActiveListState().m_pageMode == kPageMixer) {
      if (click && (Between(id, IDC_LIST_ROW_INDEX, kListRows) || Between(id, IDC_LIST_ROW_SELECT, 2 * kListRows))) {
        // Two controls of one row give the same row number only if their id blocks lie a multiple
        // of kListRows apart: with ten rows, offsets 3 and 13 both give row 3.
        const int row = (id - IDC_LIST_ROW_INDEX) % kListRows;
        if (ViewMixer(view).thirty_one_level != 0) {
          ChooseLightPreset(view, id - IDC_LIST_ROW_INDEX);
        } else {
          ToggleMute(view, row);
        }
      } else if (slider && Between(id, IDC_LIST_ROW_SLIDER, kListRows)) {
        SliderReleased(view, id - IDC_LIST_ROW_SLIDER, 0);
      } else if (click && Between(id, IDC_LIST_ROW_MINUS, kListRows)) {
        StepLevel(view, id - IDC_LIST_ROW_MINUS, -1);
      } else if (click && Between(id, IDC_LIST_ROW_PLUS, kListRows)) {
        StepLevel(view, id - IDC_LIST_ROW_PLUS, +1);
      } else if (click && id == IDC_LIST_TITLE) {
        ResetMixer(view);
      } else if (click && id == IDC_LIST_SAVE) {
        NextMusicSource(view);
      } else {
        return false;
      }
      return true;
    }
    return false;
  }

  std::unique_ptr<IViewEventHandler> m_fallback;
};

class InterimPages : public IViewPages {
 public:
  InterimPages() : m_fallback(MakeNotBuiltPages()) {}
  void ArrangePage(CSonglistView& view) override {
    // The fallback arranges first, so the sizes and visibility set below are the last word.
    m_fallback->ArrangePage(view);
    // The tabs and transport buttons the player's feature bits and mixer
    // byte govern: laid out again when they differ from the last layout's.
    CScreenDialogs& screen = view.m_screen;
    const int bits = view.LinkView().feature_bits, mixer = ViewMixer(view).kind;
    if (screen.laidOut && (screen.inputs.featureBits != bits || screen.inputs.mixerByte != mixer)) {
      // Starts from the last layout's inputs so that those not named here keep their values.
      ScreenLayoutInputs in = screen.inputs;
      in.featureBits = bits;
      in.mixerByte = mixer;
      in.language = InterfaceLanguage();
      Log("View: laid out again for feature bits %d, mixer %d\n", bits, mixer);
      LayoutScreen(&screen, in);
    }
    const int mode = view.Catalogue().ActiveListState().m_pageMode;
    if (mode == kPageHome) {
      view.m_screen.listPanel.SetVisible(false);
      view.m_screen.mixerPanel.SetVisible(false);
    }
    if (mode != kPageMixer) return;
    // The mixer page's list panel: its rows, the title and the source button.
    CSongDXUTDialog& list = view.m_screen.listPanel;
    for (int id : {IDC_LIST_SEARCH, IDC_LIST_LANG, IDC_LIST_REGION, IDC_LIST_M, IDC_LIST_LANGUAGE, IDC_LIST_PREV_GROUP,
                   IDC_LIST_GROUP, IDC_LIST_NEXT_GROUP, IDC_LIST_LOAD, IDC_LIST_CREATE}) {
      // Compares ids over all controls instead of asking by type, so a control of whatever kind is
      // hidden.
      for (auto& c : list.Controls()) {
        if (c->GetID() == id) c->SetVisible(false);
      }
    }
    // The rows' image buttons and level labels are 6 units (2 % of the
    // panel's width) wide and a twelfth of its height high on this page.
    const int w = list.GetWidth() * 12 / 100, h = list.GetHeight() / 12;
    for (int r = 0; r < kListRows; ++r) {
      if (CDXUTControl* c = list.GetImageButton(IDC_LIST_ROW_SELECT + r)) c->SetSize(w, h);
      if (CDXUTControl* c = list.GetStatic(IDC_LIST_ROW_TITLE + r)) c->SetSize(w, h);
    }
    // The music source of the 19-channel mixer stays offered on its page.
    if (CDXUTButton* source = list.GetButton(IDC_LIST_SAVE)) source->SetVisible(ViewMixer(view).thirty_one_level == 0);
  }
  void ReapplyPageState(CSonglistView& view) override { m_fallback->ReapplyPageState(view); }
  void FillRows(CSonglistView& view, int panel) override {
    if (view.Catalogue().ActiveListState().m_pageMode == kPageMixer) {
      FillMixerRows(view, panel);
      return;
    }
    m_fallback->FillRows(view, panel);
  }
  void RefreshKeyCaptions(CSonglistView& view) override { m_fallback->RefreshKeyCaptions(view); }
  // The :: picks the free function; without it the member would call itself for ever.
  void OpenLockPopup(CSonglistView& view) override { ::OpenLockPopup(view); }
  void EndSearch(CSonglistView& view, std::u16string_view text) override { m_fallback->EndSearch(view, text); }

 private:
  std::unique_ptr<IViewPages> m_fallback;
};

}  // namespace

std::unique_ptr<IViewEventHandler> MakeInterimEventRoute() { return std::make_unique<InterimEventRoute>(); }
std::unique_ptr<IViewPages> MakeInterimPages() { return std::make_unique<InterimPages>(); }
