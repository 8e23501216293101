// The list panel and its pages on the real screen layout (null device) inside
// the real application and frame, with a small hand-made catalogue and no
// player (the link is down): rows, paging, letter groups, tags, readings,
// the end of a search, the pages and their history, the arrangement and the
// dump's page state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_pages.h"
#include "features/gui_event_handler.h"
#include "features/pages/list_panel.h"
#include "features/pages/page_arrangement.h"
#include "features/pages/page_parts.h"
#include "features/pages/panel_modes.h"
#include "features/pages/wait_window.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "shell/songpick_app.h"
#include "tests/support/null_view.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/view_automation.h"

namespace {

using test_support::ShellSandbox;

std::u16string Song(int number, std::u16string_view title, std::u16string_view artist, std::u16string_view lang) {
  // Numbers are padded to six digits, which makes text order equal number order for the index
  // keys. Song(4, "中国", "Beta", "") gives "000004|中国|Beta|f.mp3|p|Album|[]()|i".
  std::string digits = std::to_string(number);
  while (digits.size() < 6) digits.insert(digits.begin(), '0');
  std::u16string line(digits.begin(), digits.end());
  line += u"|";
  line += title;
  line += u"|";
  line += artist;
  line += u"|f.mp3|p|Album|[]()|i";
  // Without a language the whole field is missing, not merely empty. The readings test needs such
  // a line.
  if (!lang.empty()) {
    line += u"|lang=";
    line += lang;
  }
  return line;
}

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppServices s = sandbox.OfflineServices();
    s.make_view = [this](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      ViewParts parts;
      AddPageParts(&parts);
      auto v = test_support::MakeNullSurfaceView(frame, cjk, std::move(parts), {});
      view = v.get();
      return v;
    };
    app = sandbox.StartHeadless(std::move(s));
    ASSERT_NE(app, nullptr);
    // The interface language is set through a free function and is not part of the view. One test
    // below ends in Simplified Chinese, so each test is put back to English here.
    SetInterfaceLanguageIndex(kLanguageEnglish);
  }

  void TearDown() override {
    if (app) app->ExitInstance();
    // Destroying the application here takes the view with it, so `view` must not be used after
    // this.
    app.reset();
  }

  // 25 songs: two artists (Alpha 3 songs, Beta 22), titles from several
  // initials, one tagged, one half-tagged, one Chinese, one without a
  // language.
  void LoadCatalogue() {
    CCatalogueLists& lists = view->Catalogue().m_lists;
    std::vector<std::u16string> songs;
    songs.push_back(Song(1, u"<K>My Song", u"Alpha", u"eng"));
    songs.push_back(Song(2, u"<No end", u"Alpha", u"eng"));
    songs.push_back(Song(3, u"中国", u"Alpha", u"chi"));
    songs.push_back(Song(4, u"中国", u"Beta", u""));
    // Three songs share each initial: 5 to 7 are "A song", 11 to 13 "C song", 20 to 22 "F song"
    // and 23 to 25 "G song".
    for (int i = 5; i <= 25; ++i) {
      const char16_t initial = static_cast<char16_t>(u'A' + (i - 5) / 3);
      songs.push_back(Song(i, std::u16string(1, initial) + u" song", u"Beta", u"eng"));
    }
    for (const std::u16string& line : songs) {
      const std::uint32_t id = lists.store->Add(line);
      // The five lists get the same ids in the same order, so line n is song n + 1 on each page
      // that shows songs. The positions expected in the tests rely on this.
      for (RecordRefList* l : {&lists.main, &lists.index, &lists.title, &lists.artist, &lists.album}) {
        l->ids().push_back(id);
      }
    }
    lists.artistGroups.Add(u"(3)|Alpha|0");
    lists.artistGroups.Add(u"(22)|Beta|3");
    // A jump is a list position and its key. Position 10 is song 11, the first "C song", and
    // position 19 is song 20, the first "F song".
    lists.titleJumps.Add(u"0|0");
    lists.titleJumps.Add(u"10|C");
    lists.titleJumps.Add(u"19|F");
    lists.indexJumps.Add(u"0|000001");
    lists.indexJumps.Add(u"10|000011");
    lists.indexCaption = u"Index";
    view->EnablePageTabs(true);
  }

  CListState& State() { return view->Catalogue().ActiveListState(); }
  CDXUTScrollBar* Scroll() { return view->m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL); }
  std::u16string Number(int r) { return view->m_screen.listPanel.GetButton(IDC_LIST_ROW_INDEX + r)->GetText(); }
  std::u16string Title(int r) { return view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_TITLE + r)->GetText(); }
  std::u16string Second(int r) { return view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_ARTIST + r)->GetText(); }
  std::u16string Caption17() { return view->m_screen.listPanel.GetButton(IDC_LIST_TITLE)->GetText(); }
  void Fill() { FillListRows(*view, 0); }
  int Count(const std::string& text) {
    const std::string log = sandbox.LogText();
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches would be counted as
    // well.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  ShellSandbox sandbox;
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
};

TEST_F(PagesTest, TitlePageRowsCutTagsAndAddTheSuffix) {
  LoadCatalogue();
  ShowTitlePage(*view);
  EXPECT_TRUE(view->m_screen.listPanel.GetVisible());
  EXPECT_EQ(State().m_pageMode, kPageTitles);
  EXPECT_EQ(Caption17(), u"Title");
  Fill();
  EXPECT_EQ(Number(0), u"000001");
  EXPECT_EQ(Title(0), u"My Song");  // "<K>My Song"
  EXPECT_EQ(Title(1), u"<No end");  // no ">": unchanged
  // The second text is the artist field and the album field joined with " - ".
  EXPECT_EQ(Second(0), u"Alpha - Album");
  EXPECT_EQ(view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_CUSTOMER)->GetText(), u"");

  // A short list leaves the other rows empty.
  CListState& st = State();
  st.m_lineCount = 4;
  // Fill skips a position it has already drawn. Setting -1 forces a redraw with the shorter line
  // count, while the scroll position stays at 0.
  st.m_lastDrawn = -1;
  Fill();
  EXPECT_EQ(Title(3), u"中国");
  for (int r = 4; r < kListRows; ++r) EXPECT_EQ(Number(r), u"") << r;
}

TEST_F(PagesTest, TheSameWindowDrawnTwiceRewritesNothing) {
  LoadCatalogue();
  ShowTitlePage(*view);
  Fill();
  // The marker is put straight into the control, so it lasts only if the second Fill leaves the
  // rows alone. Moving to position 1 makes a new window, and row 0 then shows song 2.
  view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_TITLE)->SetText(u"marker");
  Fill();
  EXPECT_EQ(Title(0), u"marker");
  Scroll()->SetTrackPos(1);
  Fill();
  EXPECT_EQ(Title(0), u"<No end");
}

TEST_F(PagesTest, ReadingsOnlyForChineseLinesAndIndexKeyTextSparesGroupRows) {
  test_support::TempDir dir;
  // The readings come from tables held by the frame. They are written to a temporary folder and
  // loaded before the annotation is switched on.
  ASSERT_TRUE(test_support::LoadFixtureTables(dir, app->frame()->m_phoneticTables));
  LoadCatalogue();
  ShowTitlePage(*view);
  view->m_readingAnnotation = true;
  Fill();
  EXPECT_EQ(Title(2), u"中(zhōng)国(guó)");  // lang=chi
  EXPECT_EQ(Title(3), u"中国");              // no "lang="
  // New lists turn the readings off and draw the rows again.
  view->TurnReadingsOff();
  EXPECT_FALSE(view->m_readingAnnotation);
  Fill();
  EXPECT_EQ(Title(2), u"中国");

  // A key code: song rows show the file key, group rows their own field 0
  // and never the suffix.
  view->Catalogue().m_lists.indexKeyCode = 3;
  ShowTitlePage(*view);
  Fill();
  EXPECT_EQ(Number(0), u"f");
  ShowArtistPage(*view);
  Fill();
  EXPECT_EQ(Number(0), u"(3)");
  EXPECT_EQ(Title(0), u"Alpha");
  // A group's third field is its first line, shown as it stands. With the song rule it would have
  // " - " and an album after it.
  EXPECT_EQ(Second(0), u"0");
}

TEST_F(PagesTest, PagingEdges) {
  LoadCatalogue();
  ShowTitlePage(*view);  // 25 lines
  EXPECT_EQ(Scroll()->GetTrackEnd(), 25);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    PageDown(*view);
    seen.push_back(Scroll()->GetTrackPos());
  }
  // A page is ten rows. From 20 the next page would start at 30, past the 25 lines, so the
  // position stays.
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 20, 20}));
  Scroll()->SetTrackPos(7);
  PageUp(*view);
  // PageUp does not go to the top when less than a page is left: from 7 a full step would be -3,
  // so nothing moves.
  EXPECT_EQ(Scroll()->GetTrackPos(), 7);
  Scroll()->SetTrackPos(10);
  PageUp(*view);
  EXPECT_EQ(Scroll()->GetTrackPos(), 0);
}

// Paging the mixer page moves the rows only: no slider is touched, so no
// level reaches the player, and the next rows show their own channels.
TEST_F(PagesTest, PagingOnTheMixerPageShowsTheNextRowsAndReportsNothing) {
  LoadCatalogue();
  std::vector<std::u16string> channels;
  for (int i = 0; i < 15; ++i)
    channels.push_back(u"Reset|" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"|" +
                       std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
  view->LinkView().mixer_list.lines = channels;
  view->m_muteMemory[3] = 1;  // format 3 remembered muted
  ShowMixerPage(*view);
  SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
  Fill();
  SetInterfaceLanguageIndex(kLanguageEnglish);
  EXPECT_EQ(Number(0), u"重设");  // channel names are translated
  EXPECT_EQ(Title(0), u"0");      // the level as the list holds it
  auto number_colour = [&](int r) {
    return view->m_screen.listPanel.GetButton(IDC_LIST_ROW_INDEX + r)
        ->GetElement(1)
        ->FontColor.States[DXUT_STATE_NORMAL];
  };
  EXPECT_EQ(number_colour(3), 0xFFFF0000u);
  EXPECT_EQ(number_colour(2), 0xFFFFFF00u);
  struct Recorder : IViewEventHandler {
    std::vector<int> ids;
    void OnGuiEvent(CSonglistView&, unsigned event, int id, CDXUTControl*) override {
      if (event == EVENT_SLIDER_VALUE_CHANGED) ids.push_back(id);
    }
  };
  auto recorder = std::make_unique<Recorder>();
  Recorder* seen = recorder.get();
  view->parts().events = std::move(recorder);
  const int slider_before = view->m_screen.listPanel.GetSlider(IDC_LIST_ROW_SLIDER + 3)->GetValue();
  PageDown(*view);
  EXPECT_EQ(Scroll()->GetTrackPos(), 10);
  EXPECT_TRUE(seen->ids.empty());
  EXPECT_EQ(view->m_screen.listPanel.GetSlider(IDC_LIST_ROW_SLIDER + 3)->GetValue(), slider_before);
  Fill();
  EXPECT_EQ(Title(0), u"0");  // channel 10
  EXPECT_EQ(Title(4), u"4");  // channel 14, the last
  EXPECT_EQ(Title(5), u"");   // no channel is left for rows 5 to 9
  EXPECT_EQ(Number(9), u"");
  PageUp(*view);
  EXPECT_TRUE(seen->ids.empty());
  EXPECT_EQ(Scroll()->GetTrackPos(), 0);
}

TEST_F(PagesTest, LetterGroupsStepAndFollowTheRows) {
  LoadCatalogue();
  ShowTitlePage(*view);
  Fill();
  EXPECT_EQ(view->m_groupKey, u"M");  // "My Song": its initial, no group of its own
  NextLetterGroup(*view);
  EXPECT_EQ(Scroll()->GetTrackPos(), 10);
  EXPECT_EQ(State().m_currentGroup, 1);
  Fill();
  // Row 0 is "C song": the group key and the current group agree.
  EXPECT_EQ(view->m_groupKey, u"C");
  EXPECT_EQ(view->m_screen.listPanel.GetButton(IDC_LIST_GROUP)->GetText(), u"C");
  NextLetterGroup(*view);
  NextLetterGroup(*view);  // stays on the last
  EXPECT_EQ(State().m_currentGroup, 2);
  EXPECT_EQ(Scroll()->GetTrackPos(), 19);
  PreviousLetterGroup(*view);
  PreviousLetterGroup(*view);
  PreviousLetterGroup(*view);
  EXPECT_EQ(State().m_currentGroup, 0);
  EXPECT_EQ(Scroll()->GetTrackPos(), 0);

  // Index page (mode 0): the group before the first key that sorts after the
  // row's number.
  ShowIndexPage(*view);
  // Position 12 is song "000013". No key sorts after it, so the last group, "000011", is current,
  // and its key is shown in place of the row's own number.
  Scroll()->SetTrackPos(12);
  Fill();
  EXPECT_EQ(State().m_currentGroup, 1);
  EXPECT_EQ(view->m_groupKey, u"000011");
}

TEST_F(PagesTest, EndSearchReturnsToTheBrowseStateAndFindsTheText) {
  LoadCatalogue();
  ShowTitlePage(*view);
  CSongCatalogue& cat = view->Catalogue();
  // A search made state 1 active with the browse position saved.
  cat.m_listStates[0].m_savedPosition = 10;
  cat.m_listStates[1].m_pageMode = kPageSearch;
  cat.m_activeListState = 1;
  view->m_focusedEditId = IDC_RESERVE_NAME;
  view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)->SetText(u"abc");
  EndListSearch(*view, u"");
  EXPECT_EQ(cat.m_activeListState, 0);
  EXPECT_EQ(Scroll()->GetTrackPos(), 10);  // an empty text keeps the saved place
  EXPECT_EQ(view->m_focusedEditId, IDC_LIST_SEARCH);
  EXPECT_EQ(view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)->GetText(), u"");

  // Modes 0 and 1 compare field 0; no match leaves the position.
  EndListSearch(*view, u"000013|x");
  EXPECT_EQ(Scroll()->GetTrackPos(), 12);
  EndListSearch(*view, u"999999|x");
  EXPECT_EQ(Scroll()->GetTrackPos(), 12);

  // Songs of a group: field 1 upper-cased, counted from the group's first line.
  ShowArtistPage(*view);
  ASSERT_TRUE(TapListRow(*view, 1));  // Beta: 22 songs from line 3
  EXPECT_EQ(State().m_pageMode, kPageArtistSongs);
  EndListSearch(*view, u"000009|b SONG");
  EXPECT_EQ(Scroll()->GetTrackPos(), 4);  // line 7 is "B song"
}

TEST_F(PagesTest, BackFromAnArtistsSongsRestoresTheArtistPage) {
  LoadCatalogue();
  ShowIndexPage(*view);
  ShowArtistPage(*view);
  Scroll()->SetTrackPos(1);
  // The tapped row is added to the scroll position, so row 0 at position 1 is group 1. Its song
  // count becomes the line count and its first line the base offset.
  ASSERT_TRUE(TapListRow(*view, 0));  // row 0 at position 1: Beta
  EXPECT_EQ(State().m_pageMode, kPageArtistSongs);
  EXPECT_EQ(State().m_baseOffset, 3);
  EXPECT_EQ(State().m_lineCount, 22);
  EXPECT_EQ(view->title_text(), u"Back");
  EXPECT_EQ(view->m_historyDepth, 1);
  Fill();
  EXPECT_EQ(Number(0), u"000004");

  // The title button goes back.
  CGuiEventHandler handler;
  handler.OnGuiEvent(*view, EVENT_BUTTON_CLICKED, IDC_LIST_TITLE, view->m_screen.listPanel.GetButton(IDC_LIST_TITLE));
  EXPECT_EQ(State().m_pageMode, kPageArtists);
  // The artist page comes back with the scroll position it was left at, not at the top, and with
  // no row selected.
  EXPECT_EQ(Scroll()->GetTrackPos(), 1);
  EXPECT_EQ(State().m_selectedRow, -1);
  EXPECT_EQ(view->title_text(), u"Artist");
  EXPECT_EQ(Caption17(), u"Artist");
  EXPECT_EQ(view->m_historyDepth, 0);
  Fill();
  EXPECT_EQ(Title(0), u"Beta");

  // A fifth push is ignored; Back returns four levels only.
  for (int i = 0; i < 5; ++i) PushPage(*view);
  EXPECT_EQ(view->m_historyDepth, 4);
  for (int i = 0; i < 5; ++i) PopPage(*view);
  EXPECT_EQ(view->m_historyDepth, 0);
}

TEST_F(PagesTest, PagesMarkTheirTabAndSetTheirTitle) {
  LoadCatalogue();
  struct Case {
    void (*show)(CSonglistView&);
    int mode;
    int tab;
    std::u16string title;
  };
  const Case cases[] = {{ShowIndexPage, kPageNumbers, IDC_TAB_INDEX, u"Index"},
                        {ShowTitlePage, kPageTitles, IDC_TAB_TITLE, u"Title"},
                        {ShowArtistPage, kPageArtists, IDC_TAB_ARTIST, u"Artist"},
                        {ShowQueuePage, kPageQueue, IDC_TAB_QUEUE, u"Queue"},
                        {ShowFavouritesPage, kPageFavourites, IDC_TAB_FAVORITE, u"Favorite"},
                        {ShowMixerPage, kPageMixer, IDC_TAB_MIXER, u"RESET"},
                        {ShowHome, kPageHome, IDC_TAB_HOME, u"RESET"}};
  for (const Case& c : cases) {
    view->m_historyDepth = 2;
    c.show(*view);
    EXPECT_EQ(State().m_pageMode, c.mode) << c.mode;
    EXPECT_EQ(view->m_historyDepth, c.mode == kPageHome ? 2 : 0) << c.mode;
    EXPECT_EQ(view->title_text(), c.title) << c.mode;
    EXPECT_EQ(view->m_screen.listPanel.GetVisible(), c.mode != kPageHome) << c.mode;
    for (int id :
         {IDC_TAB_HOME, IDC_TAB_INDEX, IDC_TAB_TITLE, IDC_TAB_ARTIST, IDC_TAB_QUEUE, IDC_TAB_MIXER, IDC_TAB_FAVORITE}) {
      // The tab just tapped holds the focus: the mark shows in that state too.
      for (DXUT_CONTROL_STATE state : {DXUT_STATE_NORMAL, DXUT_STATE_FOCUS, DXUT_STATE_MOUSEOVER}) {
        const gfx::Color colour = view->m_screen.tabBar.GetButton(id)->GetElement(0)->FontColor.States[state];
        EXPECT_EQ(colour, id == c.tab ? 0xFFFFFF00u : 0xFFFFFFFFu) << c.mode << " tab " << id << " state " << state;
      }
    }
  }
}

TEST_F(PagesTest, NothingMovesBeforeTheCatalogueAndTheQueuePageAlwaysAsks) {
  // LoadCatalogue has not run yet, so the call is refused and the home page stays.
  ShowTitlePage(*view);
  EXPECT_EQ(State().m_pageMode, kPageHome);
  EXPECT_FALSE(view->m_screen.listPanel.GetVisible());

  LoadCatalogue();
  // The log may already hold such lines, so the difference is checked. The second call finds the
  // page already open and still has to ask the player again.
  const int before = Count("View: queue requested");
  ShowQueuePage(*view);
  ShowQueuePage(*view);
  EXPECT_EQ(Count("View: queue requested") - before, 2);

  // A new queue while the page shows: its rows, drawn again.
  view->LinkView().queue_list = {u"Reserve|Q1|Artist - Album|(0,0,Ann)"};
  view->RefreshQueuePage();
  Fill();
  EXPECT_EQ(Title(0), u"Q1");
  EXPECT_EQ(view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_CUSTOMER)->GetText(), u"(0,0,Ann)");
  EXPECT_EQ(Number(0), u"Reserve");
  SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
  // Changing the language does not move the window, so the rows must be marked as not drawn before
  // Fill translates them.
  State().m_lastDrawn = -1;
  Fill();
  EXPECT_EQ(Number(0), u"预约");  // queue numbers are translated
}

TEST_F(PagesTest, LeavingTheFavouritesPagePutsThePickerBack) {
  LoadCatalogue();
  view->ResetLanguageChoices();
  view->AddLanguageChoice(u"English", 1);
  view->AddLanguageChoice(u"Chinese", 2);
  view->Catalogue().m_selectedLanguage = 1;
  ShowFavouritesPage(*view);
  // The page filters by its own language while the catalogue stays on 1. Leaving copies the
  // catalogue's choice back, so the field, the picker and the combo box agree again.
  view->m_favouritesLanguage = 2;  // the page's own filter
  view->SelectLanguageChoice(2);
  ShowIndexPage(*view);
  EXPECT_EQ(view->m_favouritesLanguage, 1);
  EXPECT_EQ(view->picker_selection(), 1);
  EXPECT_EQ(view->m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE)->GetSelectedIndex(), 1);

  // A build's hand-over on the favourites page does the same.
  ShowFavouritesPage(*view);
  view->m_favouritesLanguage = 2;
  // Here the page stays open, and the language handed over replaces the page's filter directly.
  view->SyncFavouritesLanguage(1);
  EXPECT_EQ(view->m_favouritesLanguage, 1);
  EXPECT_EQ(view->picker_selection(), 1);
}

TEST_F(PagesTest, ArrangementFollowsThePageAndTheSwitches) {
  LoadCatalogue();
  CSongDXUTDialog& p = view->m_screen.listPanel;
  const int unit = p.GetWidth() * 2 / 100;
  ShowTitlePage(*view);
  ArrangePageControls(*view);
  EXPECT_TRUE(p.GetIMEEditBox(IDC_LIST_SEARCH)->GetVisible());
  EXPECT_NEAR(p.GetIMEEditBox(IDC_LIST_SEARCH)->GetRect().Width(), 19 * unit, 2);
  EXPECT_FALSE(p.GetButton(IDC_LIST_SAVE)->GetVisible());
  EXPECT_TRUE(p.GetButton(IDC_LIST_ROW_INDEX)->GetEnabled());
  EXPECT_FALSE(view->m_screen.transportBar.GetVisible());  // the switch is off

  view->LinkView().transport_switch = 1;
  view->LinkView().queue_edit_switch = 0;
  ShowQueuePage(*view);
  ArrangePageControls(*view);
  EXPECT_TRUE(view->m_screen.transportBar.GetVisible());
  EXPECT_FALSE(p.GetIMEEditBox(IDC_LIST_SEARCH)->GetVisible());
  EXPECT_FALSE(p.GetButton(IDC_LIST_ROW_INDEX)->GetEnabled());
  EXPECT_FALSE(view->m_screen.transportBar.GetButton(IDC_TRANSPORT_RECORD)->GetEnabled());
  // The queue rows' pictures stay hidden (a tap on one would open the item
  // popup with queue editing off); each row gets their face laid under it.
  ASSERT_EQ(p.RowFaces().size(), std::size_t(kListRows));
  for (int r = 0; r < kListRows; ++r) {
    SCOPED_TRACE(r);
    const CDXUTControl* image = p.GetImageButton(IDC_LIST_ROW_SELECT + r);
    EXPECT_FALSE(image->GetVisible());
    EXPECT_EQ(p.RowFaces()[std::size_t(r)].id, IDC_LIST_ROW_SELECT + r);
    const gfx::Rect face = p.RowFaces()[std::size_t(r)].rect;
    EXPECT_EQ(face.left, image->GetRect().left);
    EXPECT_EQ(face.top, image->GetRect().top);
    EXPECT_NEAR(face.Width(), 36 * unit, 2);
    EXPECT_EQ(face.Height(), p.GetHeight() / 12);
  }
  view->LinkView().queue_edit_switch = 1;
  ArrangePageControls(*view);
  EXPECT_TRUE(p.GetButton(IDC_LIST_ROW_INDEX)->GetEnabled());

  ShowFavouritesPage(*view);
  ArrangePageControls(*view);
  EXPECT_NEAR(p.GetIMEEditBox(IDC_LIST_SEARCH)->GetRect().Width(), 24 * unit, 2);
  EXPECT_TRUE(p.GetButton(IDC_LIST_SAVE)->GetVisible());
  EXPECT_FALSE(p.GetButton(IDC_LIST_ROW_INDEX)->GetEnabled());
  EXPECT_TRUE(p.RowFaces().empty());  // the pictures themselves show here
  EXPECT_TRUE(p.GetImageButton(IDC_LIST_ROW_SELECT)->GetVisible());

  // Rows dim under the reserve popup: rows 0 to 5 only.
  view->m_screen.reservePopup.SetVisible(true);
  ArrangePageControls(*view);
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_TITLE + 5)->GetElement(0)->FontColor.States[DXUT_STATE_NORMAL], 0x48FFFFFFu);
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_TITLE + 6)->GetElement(0)->FontColor.States[DXUT_STATE_NORMAL], 0xFFFFFFFFu);

  // Tab 22: no mixer, no web dialog, no recorder: off; a recorder: on.
  EXPECT_FALSE(view->m_screen.tabBar.GetButton(IDC_TAB_MIXER)->GetEnabled());
  struct OneRecorder : IViewRecorder {
    void CloseTray() override {}
    void ListRecorders() override {}
    std::size_t RecorderCount() const override { return 1; }
  };
  view->parts().recorder = std::make_unique<OneRecorder>();
  ArrangePageControls(*view);
  EXPECT_TRUE(view->m_screen.tabBar.GetButton(IDC_TAB_MIXER)->GetEnabled());
}

// The message line says what the guest needs to see: a favourites message
// (its closing line break not drawn), a reservation made, a search that found
// nothing; in the interface language.
TEST_F(PagesTest, MessageLineSaysWhatTheGuestNeedsToSee) {
  LoadCatalogue();
  CDXUTStatic* line = view->m_screen.listPanel.GetStatic(IDC_LIST_MESSAGE);
  ASSERT_NE(line, nullptr);
  CFavouritesStore& fav = app->frame()->link()->favourites();
  ShowFavouritesPage(*view);
  fav.m_message = u"Favorite 'Ann' Create OK\n";
  fav.m_messageExpiry = platform::CurrentEnv()->TimeGetTime() + 5000;
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"Favorite 'Ann' Create OK");

  ShowTitlePage(*view);
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"");
  view->ShowGuestMessage(u"Reserved: My Song");
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"Reserved: My Song");
  view->ShowGuestMessage(u"Reserved: My Song", 0);  // gone once due
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"");

  // A search with results says nothing; one without says so.
  view->FindSongs(u"song", "EVENT");
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"");
  view->FindSongs(u"zzz", "EVENT");
  ASSERT_EQ(State().m_pageMode, kPageSearch);
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"No songs found");
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  ArrangePageControls(*view);
  EXPECT_EQ(line->GetText(), u"沒有找到歌曲");
  SetInterfaceLanguageIndex(kLanguageEnglish);
}

TEST_F(PagesTest, WaitWindowSaysWhatIsHappeningInTheInterfaceLanguage) {
  view->EnablePageTabs(false);
  LinkState& st = app->frame()->link()->state();
  st.link_up = 1;
  st.list_total = 300;
  st.link_stage = 2;
  st.part1_received = 120;
  EXPECT_EQ(WaitWindowText(*view), u"Receiving songs 120 / 300");
  st.link_stage = 1;
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  EXPECT_EQ(WaitWindowText(*view), u"正在下載歌曲");
  SetInterfaceLanguageIndex(kLanguageEnglish);
  st.link_stage = 3;
  EXPECT_EQ(WaitWindowText(*view), u"Sorting songs");
  view->EnablePageTabs(true);
  EXPECT_EQ(WaitWindowText(*view), u"");
  st.link_up = 0;

  // No link: where the player is looked for, and when it was last tried.
  view->EnablePageTabs(false);
  const std::u16string address = app->frame()->link()->server_address();
  st.tried = false;
  EXPECT_EQ(WaitWindowText(*view), u"Looking for the player at " + address);
  st.tried = true;
  st.last_try = platform::LocalTime{2024, 5, 6, 14, 3, 21, 500};
  EXPECT_EQ(WaitWindowText(*view), u"Looking for the player at " + address + u" (last try 14:03:21)");
  st.last_try = platform::LocalTime{2024, 5, 6, 9, 5, 7, 0};
  SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
  EXPECT_EQ(WaitWindowText(*view), u"正在寻找播放主机 " + address + u" (上次尝试 09:05:07)");
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  EXPECT_EQ(WaitWindowText(*view), u"正在尋找播放主機 " + address + u" (上次嘗試 09:05:07)");
  SetInterfaceLanguageIndex(kLanguageEnglish);
  EXPECT_EQ(LastTryText(st), u"09:05:07");

  // The start-up update check comes before the link.
  app->frame()->m_updateCheckRunning = true;
  EXPECT_EQ(WaitWindowText(*view), u"Checking for updates");
  SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
  EXPECT_EQ(WaitWindowText(*view), u"正在检查更新");
  SetInterfaceLanguageIndex(kLanguageEnglish);
  app->frame()->m_updateCheckRunning = false;
  view->EnablePageTabs(true);
}

TEST_F(PagesTest, DumpCarriesThePageStateAndTheWaitWindow) {
  LoadCatalogue();
  ShowTitlePage(*view);
  PageDown(*view);
  const std::string json = ViewStateJson(*view);
  EXPECT_EQ(json,
            "{\"page_mode\":1,\"active_state\":0,\"scroll\":10,\"line_count\":25,\"base_offset\":0,"
            "\"selected_row\":-1,\"selected_index\":0,\"history_depth\":0,\"group_key\":\"\",\"title_text\":"
            "\"Title\",\"edit_target\":18,\"keyboard_mode\":1,\"lock\":0,\"interface_language\":0,"
            "\"reading_annotation\":false,\"notice\":\"\"}");
  const std::string path = sandbox.dir().Join("dump.json");
  CViewAutomationTarget target(view);
  std::string why;
  ASSERT_TRUE(target.Dump(path, &why)) << why;
  std::string text;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(path, &text));
  EXPECT_NE(text.find("{\"name\":\"wait\",\"visible\":false"), std::string::npos);
  EXPECT_NE(text.find(",\"view\":{\"page_mode\":1,"), std::string::npos);
}

}  // namespace
