/*
 * Turns each GUI event of the song list view into a call on the feature it concerns. OnGuiEvent
 * passes the event to Dispatch, which tries the tab bar, language bar, transport bar, keyboard
 * keys and shared Cancel in that order, and then picks a handler by the dialog that owns the
 * control. True means the event was taken, even where it had no effect; false ends in a log line.
 * The functions here keep no state of their own: page mode, selection and page history are read
 * from the view and its catalogue.
 */
#include "features/gui_event_handler.h"

#include "base/log.h"
#include "catalogue/catalogue_pages.h"
#include "catalogue/language_switch.h"
#include "catalogue/song_record.h"
#include "features/keyboard/key_press.h"
#include "features/pages/list_panel.h"
#include "features/mixer/mixer_panel.h"
#include "features/pages/panel_modes.h"
#include "features/mixer/player_controls.h"
#include "features/popups/queue_item_popup.h"
#include "features/pages/reading_switch.h"
#include "features/popups/reserve_popup.h"
#include "features/lock/screen_lock.h"
#include "features/keyboard/search_box.h"
#include "features/mixer/settings_popup.h"
#include "link/player_commands.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/events.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

// Index modes that group by genre, year or album: the index tab shows the
// album page.
bool IndexTabShowsAlbums(int index_mode) { return index_mode == 3 || index_mode == 4 || index_mode == 6; }

// Half-open range: with first 100 and count 8, id 107 is inside and 108 is not, so id - first is a
// row from 0 to count - 1.
bool Between(int id, int first, int count) { return id >= first && id < first + count; }

// Tells a song line from a group line in lists that can hold both; an empty line counts as a
// group.
bool StartsWithDigit(std::u16string_view line) { return !line.empty() && line[0] >= u'0' && line[0] <= u'9'; }

// Null when the view has no frame, so callers test the result before use.
CServerLink* LinkOf(CSonglistView& view) { return view.frame() ? view.frame()->link() : nullptr; }

int PageMode(CSonglistView& view) { return view.Catalogue().ActiveListState().m_pageMode; }

// A missing box and an empty one both give empty text.
std::u16string SearchBoxText(CSonglistView& view) {
  CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  return box ? box->GetText() : std::u16string();
}

bool ThirtyOneLevel(CSonglistView& view) { return ViewMixer(view).thirty_one_level != 0; }

// --- tab bar and language bar -----------------------------------------------

bool TapTab(CSonglistView& view, int id) {
  switch (id) {
    case IDC_TAB_HOME:
      ShowHome(view);
      return true;
    case IDC_TAB_INDEX:
      if (IndexTabShowsAlbums(view.Catalogue().m_indexMode)) {
        ShowAlbumPage(view);
      } else {
        ShowIndexPage(view);
      }
      return true;
    case IDC_TAB_TITLE:
      ShowTitlePage(view);
      return true;
    case IDC_TAB_ARTIST:
      ShowArtistPage(view);
      return true;
    case IDC_TAB_QUEUE:
      ShowQueuePage(view);
      return true;
    case IDC_TAB_FAVORITE:
      if (view.CjkKeyboard()) {
        ShowSharedFavouritesPage(view);
      } else {
        ShowFavouritesPage(view);
      }
      return true;
    case IDC_TAB_MIXER:
      // Three cases in order: a reported mixer gets the mixer page, otherwise the frame's mixer
      // dialog is toggled, so that a second tap hides it, and only without such a dialog is the
      // write page shown.
      if (ViewMixer(view).kind != 0) {
        Log("Mixer tab: the player reports a mixer (kind %d): the client's own mixer page\n", ViewMixer(view).kind);
        ShowMixerPage(view);
      } else if (IMixerDialog* web = view.frame() ? view.frame()->MixerDialog() : nullptr) {
        if (web->IsShown()) {
          web->Hide();
        } else {
          web->Show();
        }
      } else {
        Log("Mixer tab: no mixer and no mixer page: the write page's disc status\n");
        ShowWritePage(view);
      }
      return true;
    default:
      return false;
  }
}

bool TapLanguageBar(CSonglistView& view, int id) {
  // -1 marks an id that is no language button, so the kLanguage values must not be negative. The
  // false then lets Dispatch go on to its next test.
  int language = -1;
  if (id == IDC_LANG_ENGLISH) language = kLanguageEnglish;
  if (id == IDC_LANG_SIMPLIFIED) language = kLanguageSimplifiedChinese;
  if (id == IDC_LANG_TRADITIONAL) language = kLanguageTraditionalChinese;
  if (language < 0) return false;
  SetInterfaceLanguage(&view.m_screen, language);
  return true;
}

// --- transport bar ----------------------------------------------------------

bool TapTransport(CSonglistView& view, int id) {
  // 0 stands for "send nothing": the record button leaves it so and only opens the queue page,
  // while the call button returns before even that.
  std::uint16_t command = 0;
  switch (id) {
    case IDC_TRANSPORT_RESTART:
    case IDC_TRANSPORT_PLAY:
      command = kCmdPlay;
      break;
    case IDC_TRANSPORT_PAUSE:
      command = kCmdPause;
      break;
    case IDC_TRANSPORT_STOP:
      command = kCmdStop;
      break;
    case IDC_TRANSPORT_NEXT:
      command = kCmdNext;
      break;
    case IDC_TRANSPORT_RECORD:
      break;
    case IDC_TRANSPORT_CALL:
      return true;  // what the player does with it is not known: nothing is sent
    default:
      return false;
  }
  ShowQueuePage(view);
  if (command != 0) SendPlayerCommand(view, command, 0);
  return true;
}

// --- list panel -------------------------------------------------------------

void TapTitleButton(CSonglistView& view) {
  // The favourites and mixer pages are tested before the page history, so on them this button pops
  // no page. Favourites run on to EndListSearch at the end; the mixer page and a popped page
  // return before it.
  const int mode = PageMode(view);
  if (mode == kPageFavourites) {
    CServerLink* link = LinkOf(view);
    if (!view.m_screen.chineseVariant && link != nullptr) link->favourites().Clear();
  } else if (mode == kPageMixer) {
    if (ViewMixer(view).kind != 0 && !ThirtyOneLevel(view)) ResetMixer(view);
    return;
  } else if (view.m_historyDepth > 0) {
    PopPage(view);
    return;
  }
  // The empty line means that no entry was chosen; a tap on a search result passes the tapped line
  // instead.
  EndListSearch(view, u"");
}

// The favourites rows of language k of the catalogue's language list (0: all
// of them).
void FilterFavouriteRows(CSonglistView& view, int k) {
  const LineList& languages = view.Catalogue().m_lists.languages;
  // Choices count from 1 while the list counts from 0: k = 2 takes languages.at(1). With three
  // languages, k = 4 returns here and leaves all rows in place.
  if (k <= 0 || static_cast<std::size_t>(k - 1) >= languages.size()) return;
  const std::u16string code(song_record::Field(languages.at(static_cast<std::size_t>(k - 1)), 0));
  const LineList* catalogue = view.CatalogueByNumber();
  // Erases from the view's own list, so the rows of other languages are gone until the list is
  // rebuilt. A favourite whose number is not in the catalogue has no known language and is dropped
  // too.
  std::erase_if(view.LinkView().favourites_list, [&](const std::u16string& row) {
    const std::u16string_view line = FindSongLine(catalogue, SongNumberOf(row));
    return line.empty() || song_record::LanguageCode(line, true) != code;
  });
}

// The language selector: on the favourites page the rows of one language,
// elsewhere (with two languages or more) the catalogue switched to it.
void LanguageChosen(CSonglistView& view, CDXUTControl* control) {
  // The cast gives null for a missing control or one of another type; the list panel's own
  // selector is then used.
  auto* picker = dynamic_cast<CDXUTComboBox*>(control);
  if (picker == nullptr) picker = view.m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE);
  if (picker == nullptr || picker->GetSelectedIndex() < 0) return;
  const int k = picker->GetSelectedIndex();
  CSongCatalogue& cat = view.Catalogue();
  if (PageMode(view) == kPageFavourites) {
    view.m_favouritesLanguage = k;
    // The rebuild must come before the filter. Going from language 1 to language 2 without it
    // would filter a list that had already lost the rows of language 2.
    if (CServerLink* link = LinkOf(view)) link->RebuildFavouritesList();
    FilterFavouriteRows(view, k);
    // After filtering, the same row number may hold another song or none, so the selection is
    // dropped before the rows are redrawn.
    cat.ActiveListState().m_selectedRow = -1;
    RefreshFavouriteRows(view);
    return;
  }
  if (cat.m_lists.languages.size() < 2) return;
  EndListSearch(view, u"");
  SongListLanguageChanged(cat, view, k);
}

void TapFavouritesButton(CSonglistView& view, int id) {
  CServerLink* link = LinkOf(view);
  const std::u16string name = SearchBoxText(view);
  if (id == IDC_LIST_SAVE) {
    if (PageMode(view) == kPageMixer) {
      NextMusicSource(view);
    } else if (PageMode(view) == kPageFavourites && !name.empty() && link != nullptr) {
      // A list has a name at the player: an empty box saves nothing.
      link->favourites().Save(name);
    }
  } else if (id == IDC_LIST_LOAD) {
    // Unlike Save, this does not depend on the page shown; it needs only a name and a link.
    if (!name.empty() && link != nullptr) link->favourites().Load(name);
  } else if (id == IDC_LIST_CREATE) {
    // An empty name is passed on here, where Save and Load would do nothing.
    if (link != nullptr) link->favourites().Create(name);
  }
}

// Row controls of the mixer page: the mute toggle (or, with the 31-level
// mixer, the light presets on the number buttons), the sliders and steps.
bool MixerRowControl(CSonglistView& view, unsigned event, int id, CDXUTControl* control) {
  // Row ids are shared by the list panel and the mixer panel, so only the owning dialog tells
  // which slider was moved.
  const bool mixer_panel = control != nullptr && control->m_pDialog == &view.m_screen.mixerPanel;
  if (event == EVENT_SLIDER_VALUE_CHANGED && Between(id, IDC_LIST_ROW_SLIDER, kListRows)) {
    SliderReleased(view, id - IDC_LIST_ROW_SLIDER, mixer_panel ? 1 : 0);
    return true;
  }
  if (event != EVENT_BUTTON_CLICKED && event != EVENT_CHECKBOX_CHANGED) return false;
  // The SELECT range spans two blocks of kListRows. The remainder below folds the blocks onto one
  // row number, which holds only while each block starts a whole number of kListRows after
  // IDC_LIST_ROW_INDEX: with 8 rows, an offset of 19 gives row 3.
  if (Between(id, IDC_LIST_ROW_INDEX, kListRows) || Between(id, IDC_LIST_ROW_SELECT, 2 * kListRows)) {
    const int row = (id - IDC_LIST_ROW_INDEX) % kListRows;
    if (ThirtyOneLevel(view)) {
      const int n = id - IDC_LIST_ROW_INDEX;
      // Number buttons at offsets 0 to 4 choose the preset of that number. Offset 6, or a select
      // control, gives preset 0.
      ChooseLightPreset(view, Between(id, IDC_LIST_ROW_INDEX, kListRows) && n <= 4 ? n : 0);
    } else {
      ToggleMute(view, row);
    }
    return true;
  }
  if (Between(id, IDC_LIST_ROW_MINUS, kListRows)) {
    StepLevel(view, id - IDC_LIST_ROW_MINUS, -1);
    return true;
  }
  if (Between(id, IDC_LIST_ROW_PLUS, kListRows)) {
    StepLevel(view, id - IDC_LIST_ROW_PLUS, +1);
    return true;
  }
  return false;
}

// The fixed controls are matched first and taken at any event, though they act only on the fitting
// one; their other events therefore reach neither the row code nor the log.
bool ListPanelControl(CSonglistView& view, unsigned event, int id, CDXUTControl* control) {
  const bool click = event == EVENT_BUTTON_CLICKED;
  switch (id) {
    case IDC_LIST_PREV_GROUP:
      if (click) PreviousLetterGroup(view);
      return true;
    case IDC_LIST_NEXT_GROUP:
      if (click) NextLetterGroup(view);
      return true;
    case IDC_LIST_PAGE_UP:
      if (click) PageUp(view);
      return true;
    case IDC_LIST_PAGE_DOWN:
      if (click) PageDown(view);
      return true;
    case IDC_LIST_TITLE:
      if (click) TapTitleButton(view);
      return true;
    case IDC_LIST_SEARCH:
      // Compares the numeric value of the page mode, so renumbering the modes would change which
      // pages react to typing.
      if (PageMode(view) >= 8) return true;
      // DXUT sends the STRING event on Enter and the CHANGE event at an edit: the search follows
      // the typing, and Enter only puts the keyboard away.
      if (event == EVENT_EDITBOX_STRING) {
        view.HideKeyboard();
        view.RefreshPanel();
      } else if (event == EVENT_EDITBOX_CHANGE) {
        SearchFieldChanged(view);
      }
      return true;
    case IDC_LIST_SAVE:
    case IDC_LIST_LOAD:
    case IDC_LIST_CREATE:
      if (click) TapFavouritesButton(view, id);
      return true;
    case IDC_LIST_LANGUAGE:
      if (event == EVENT_COMBOBOX_SELECTION_CHANGED) LanguageChosen(view, control);
      return true;
    case IDC_LIST_M:
      if (click) FlipReadingSwitch(view);
      return true;
    default:
      break;
  }
  // Must precede the plain row code, which knows some of the same ids and would treat a mute tap
  // as a tap on a list line.
  if (PageMode(view) == kPageMixer || (control != nullptr && control->m_pDialog == &view.m_screen.mixerPanel)) {
    if (MixerRowControl(view, event, id, control)) return true;
  }
  if (!click && event != EVENT_CHECKBOX_CHANGED) return false;
  int row = -1;
  if (Between(id, IDC_LIST_ROW_INDEX, kListRows)) row = id - IDC_LIST_ROW_INDEX;
  if (Between(id, IDC_LIST_ROW_SELECT, kListRows)) row = id - IDC_LIST_ROW_SELECT;
  if (Between(id, IDC_LIST_ROW_CHECK, kListRows)) row = id - IDC_LIST_ROW_CHECK;
  if (row < 0) return false;
  // A tap on a hidden panel is taken without effect, and the result of TapListRow is not passed
  // on.
  if (view.m_screen.listPanel.GetVisible()) TapListRow(view, row);
  return true;
}

// --- popups -----------------------------------------------------------------

bool ReservePopupControl(CSonglistView& view, unsigned event, int id) {
  switch (id) {
    case IDC_RESERVE_PITCH_DOWN:
    case IDC_RESERVE_PITCH_UP:
    case IDC_RESERVE_TEMPO_DOWN:
    case IDC_RESERVE_TEMPO_UP:
      if (event == EVENT_BUTTON_CLICKED) StepReserveSlider(view, id);
      return true;
    case IDC_RESERVE_PITCH:
    case IDC_RESERVE_TEMPO:
      ReserveSlidersChanged(view);
      return true;
    case IDC_RESERVE_RESERVE:
      ReserveFromPopup(view);
      return true;
    case IDC_RESERVE_FAVORITE:
      FavouriteFromPopup(view);
      return true;
    default:
      return false;
  }
}

bool QueuePopupControl(CSonglistView& view, int id) {
  if (id == IDC_QUEUE_CANCEL) {
    CloseQueueItemPopup(view);
    return true;
  }
  // Negative for an id that is no queue operation.
  const int operation = QueueOperationOf(id);
  if (operation < 0) return false;
  // A click that arrives once the popup is hidden is taken but leaves the queue alone.
  if (view.m_screen.queueItemPopup.GetVisible()) EditQueueFromPopup(view, operation);
  return true;
}

bool SettingsPopupControl(CSonglistView& view, unsigned event, int id) {
  switch (id) {
    case IDC_SETTINGS_OK:
      ConfirmSettingsPopup(view);
      return true;
    case IDC_SETTINGS_PITCH:
      PitchSliderChanged(view);
      return true;
    case IDC_SETTINGS_TEMPO:
      TempoSliderChanged(view);
      return true;
    case IDC_SETTINGS_PITCH_DOWN:
      StepPitch(view, -1);
      return true;
    case IDC_SETTINGS_PITCH_UP:
      StepPitch(view, +1);
      return true;
    case IDC_SETTINGS_TEMPO_DOWN:
      StepTempo(view, -1);
      return true;
    case IDC_SETTINGS_TEMPO_UP:
      StepTempo(view, +1);
      return true;
    case IDC_SETTINGS_STEREO:
    case IDC_SETTINGS_LEFT:
    case IDC_SETTINGS_RIGHT:
      if (event == EVENT_RADIOBUTTON_CHANGED || event == EVENT_BUTTON_CLICKED) {
        // The vocal choice is the distance from the stereo button, so the order and spacing of
        // these three ids matter: with consecutive ids, stereo gives 0, left 1 and right 2.
        ChooseVocal(view, id - IDC_SETTINGS_STEREO);
      }
      return true;
    default:
      return false;
  }
}

bool LockPopupControl(CSonglistView& view, unsigned event, int id) {
  switch (id) {
    case IDC_LOCK_PASSWORD:
      // Only edits count: Enter in this field neither locks nor unlocks.
      if (event == EVENT_EDITBOX_CHANGE) LockCodeEdited(view);
      return true;
    case IDC_LOCK_LOCK:
      LockScreen(view, true);
      return true;
    case IDC_LOCK_UNLOCK:
      LockScreen(view, false);
      return true;
    case IDC_LOCK_RESET:
      ResetClient(view);
      return true;
    default:
      return false;
  }
}

bool MixerPanelControl(CSonglistView& view, int id) {
  if (id == IDC_MIXER_RECORD) {
    ToggleRecording(view);
    return true;
  }
  if (id == IDC_MIXER_CALL) {
    ToggleStaffCall(view);
    return true;
  }
  return false;
}

bool Dispatch(CSonglistView& view, unsigned event, int id, CDXUTControl* control) {
  const bool click = event == EVENT_BUTTON_CLICKED;
  CDXUTDialog* dialog = control != nullptr ? control->m_pDialog : nullptr;
  CScreenDialogs& s = view.m_screen;

  // An event without a control has no dialog; it can still match here, or by id in the language,
  // key and Cancel tests, but none of the later dialog tests.
  if (dialog == &s.tabBar || dialog == nullptr) {
    if (id == IDC_TAB_CONTROL) {
      if (click) ToggleSettingsPopup(view);
      return true;
    }
    // These ids repeat the cases of TapTab; a new tab has to be added in both places.
    if (click && (id == IDC_TAB_HOME || id == IDC_TAB_INDEX || id == IDC_TAB_TITLE || id == IDC_TAB_ARTIST ||
                  id == IDC_TAB_QUEUE || id == IDC_TAB_FAVORITE || id == IDC_TAB_MIXER)) {
      if (s.settingsPopup.GetVisible()) s.settingsPopup.SetVisible(false);
      return TapTab(view, id);
    }
  }
  // Matched by id alone, whatever the dialog, so no other control may share a language button's
  // id.
  if (click && TapLanguageBar(view, id)) return true;
  if (dialog == &s.transportBar && click) return TapTransport(view, id);
  // The range is one id wider than the keys: IDC_KEY_LAST + 1 is taken but presses nothing.
  if (id >= IDC_KEY_FIRST && id <= IDC_KEY_LAST + 1) {
    if (click && id <= IDC_KEY_LAST) KeyPressed(view, id);
    return true;
  }
  // The shared Cancel of the settings, lock and reserve popups.
  if (id == IDC_RESERVE_CANCEL && click) {
    // The lock popup is cancelled only when the settings popup is hidden; with both visible,
    // CancelPopup runs. This has to stay above the dialog tests, since the popup handlers do not
    // know this id.
    if (!s.settingsPopup.GetVisible() && s.lockPopup.GetVisible()) {
      CancelLockPopup(view);
      view.HideKeyboard();
    } else {
      CancelPopup(view);
    }
    return true;
  }
  if (dialog == &s.reservePopup) return ReservePopupControl(view, event, id);
  if (dialog == &s.queueItemPopup) return click && QueuePopupControl(view, id);
  if (dialog == &s.settingsPopup) return SettingsPopupControl(view, event, id);
  if (dialog == &s.lockPopup) return LockPopupControl(view, event, id);
  if (dialog == &s.mixerPanel) {
    // The two fixed buttons come first; a click on anything else here falls through to the shared
    // mixer rows.
    if (click && MixerPanelControl(view, id)) return true;
    return MixerRowControl(view, event, id, control);
  }
  if (dialog == &s.listPanel) return ListPanelControl(view, event, id, control);
  return false;
}

}  // namespace

bool TapListRow(CSonglistView& view, int row) {
  CSongCatalogue& cat = view.Catalogue();
  CListState& st = cat.ActiveListState();
  const int mode = st.m_pageMode;
  if (st.m_list == nullptr) return false;
  // The page shows m_lineCount lines of the list from m_baseOffset on. With scroll position 20,
  // row 3 and base offset 100, index is 23 and the line is at 123; with only 22 lines the tap
  // lands below the last one and the selection stays as it was.
  const int index = view.ScrollPosition() + row;
  if (index < 0 || index >= st.m_lineCount) return false;
  const std::size_t at = static_cast<std::size_t>(st.m_baseOffset + index);
  if (at >= st.m_list->size()) return false;
  st.m_selectedIndex = index;
  st.m_selectedRow = row;
  // A copy, because the calls below can change the page and its list while the line is still
  // needed.
  const std::u16string line(st.m_list->at(at));
  switch (mode) {
    case kPageNumbers:
    case kPageTitles:
      OpenReservePopup(view, line);
      return true;
    case kPageArtistSongs:
    case kPageArtists:
    case kPageAlbumSongs:
    case kPageAlbums: {
      if (StartsWithDigit(line)) {
        OpenReservePopup(view, line);
        return true;
      }
      const GroupKind kind =
          (mode == kPageArtistSongs || mode == kPageArtists) ? GroupKind::kArtist : GroupKind::kAlbum;
      // The current page is pushed before the group's songs replace it, so that the title button
      // can pop back to it.
      PushPage(view);
      SetUpGroupSongs(cat, view, line, kind);
      view.m_screen.listPanel.Refresh();
      return true;
    }
    case kPageQueue:
      if (view.LinkView().queue_edit_switch == 0) return false;
      OpenQueueItemPopup(view, line);
      return true;
    case kPageSearch: {
      // The search ends on the entry; the page shown then acts on it when it
      // is there (it is scrolled to its first row).
      EndListSearch(view, line);
      // Fetched again, since ending the search may make another list state active than the one st
      // refers to.
      CListState& browse = cat.ActiveListState();
      const int shown = view.ScrollPosition();
      if (browse.m_list == nullptr || shown < 0 || shown >= browse.m_lineCount) return true;
      const std::u16string_view first = browse.m_list->at(static_cast<std::size_t>(browse.m_baseOffset + shown));
      const bool same_song = song_record::Field(first, 0) == song_record::Field(line, 0);
      const bool group_of_it =
          !StartsWithDigit(first) && browse.m_pageMode != kPageNumbers && browse.m_pageMode != kPageTitles;
      // The test for kPageSearch keeps the nested call out of this case, so the recursion goes one
      // level deep at most.
      if (browse.m_pageMode != kPageSearch && (same_song || group_of_it)) TapListRow(view, 0);
      return true;
    }
    case kPageFavourites:
      OpenReservePopupForFavourite(view, line);
      return true;
    default:
      return false;
  }
}

void CGuiEventHandler::OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) {
  if (!Dispatch(view, event, control_id, control)) {
    Log("OnGuiEvent(0x%04x, %d): nothing to do\n", event, control_id);
  }
}
