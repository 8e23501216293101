// Every touch through the real dialogs' callback into the event handler, on
// the touch view (null device) inside the real application and frame, with a
// small catalogue and the link on a fake socket that records every packet:
// the transport bar, the reserve popup's steps and reservation, the queue
// item popup, the favourites buttons, the search box, the settings popup's
// O.k, the link down, hidden popups and events with no view.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/app_settings.h"
#include "catalogue/catalogue_pages.h"
#include "catalogue/phonetic_keys.h"
#include "features/feature_parts.h"
#include "features/pages/panel_modes.h"
#include "link/byte_io.h"
#include "link/link_state.h"
#include "link/packet_header.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "shell/songpick_app.h"
#include "tests/support/link_fakes.h"
#include "tests/support/null_view.h"
#include "tests/support/shell_sandbox.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/events.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

using Command = std::pair<int, int>;  // command, argument

// Builds a full catalogue line with the number padded to six digits, for example 3 becomes
// "000003". Other code reads the number from those first six characters, so the width matters.
std::u16string Song(int number, std::u16string_view title, std::u16string_view artist) {
  std::string digits = std::to_string(number);
  while (digits.size() < 6) digits.insert(digits.begin(), '0');
  return std::u16string(digits.begin(), digits.end()) + u"|" + std::u16string(title) + u"|" + std::u16string(artist) +
         u"|f.mp3|p|Album|[]()|i|lang=eng";
}

// A PKT_RESERVE payload decoded to plain values. Pitch and tempo are signed shifts around 0, not
// slider positions.
struct Reserved {
  std::uint32_t song = 0;
  std::int32_t pitch = 0, tempo = 0;
  std::u16string name;
};

// The defaulted comparison lets whole vectors of edits be checked in one expectation, including
// their order and number.
struct QueueEdit {
  std::int32_t song = 0, position = 0, operation = 0;
  bool operator==(const QueueEdit&) const = default;
};

// Runs each test in a freshly started application. SetUp connects the link over the fake socket,
// fills the catalogue and empties the packet record, so a test sees just the packets its own
// touches cause.
class GuiEventHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppServices s = sandbox.OfflineServices();
    s.frame.link_sockets = test_support::FakeSocketFactory(shared);
    // The factory hands ownership of the view to its caller; the fixture keeps a borrowed pointer,
    // which must not be used after the application has shut down.
    s.make_view = [this](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      auto v = test_support::MakeNullSurfaceView(frame, cjk, MakeFeatureViewParts(frame), {});
      view = v.get();
      return v;
    };
    app = sandbox.StartHeadless(std::move(s));
    ASSERT_TRUE(app);
    // The labels are compared as English text, such as "Pitch (2)", so the interface language is
    // pinned.
    SetInterfaceLanguageIndex(kLanguageEnglish);
    // The input language is static and so outlives a single box or test. It is set here and again
    // in TearDown, because one test switches it to Taiwan Chinese.
    CDXUTIMEEditBox::SetInputLanguage(0x0409);
    link = app->frame()->link();
    link->Connect(u"127.0.0.2");
    // The socket exists only after Connect, and its owner is needed to play the "connected" event
    // by hand. A null owner stops the setup here instead of crashing on the next line.
    ASSERT_NE(shared->owner, nullptr);
    shared->owner->OnSocketConnect(0);
    for (int i = 0; i < 5; ++i) app->loop().RunOnce();
    // No server answers the fake socket, so the test marks the link as up itself.
    link->state().link_up = 1;
    link->state().list_options[5] = 1;  // Reserve allowed
    LoadCatalogue();
    shared->sent.clear();
  }
  void TearDown() override {
    CDXUTIMEEditBox::SetInputLanguage(0x0409);
    // gtest calls TearDown even when an assertion in SetUp failed, so the application may not
    // exist yet.
    if (app) app->ExitInstance();
  }

  // Eight songs by two artists.
  void LoadCatalogue() {
    CCatalogueLists& lists = view->Catalogue().m_lists;
    // The titles are in alphabetical order and the artists split 1 to 4 and 5 to 8, so one
    // sequence of ids serves all five lists. On the title page song n is therefore in row n - 1,
    // which OpenReserve relies on.
    const std::u16string titles[] = {u"Apple", u"April", u"Banana", u"Berry", u"Cherry", u"Date", u"Elder", u"Fig"};
    int n = 0;
    for (const std::u16string& title : titles) {
      ++n;
      const std::uint32_t id = lists.store->Add(Song(n, title, n <= 4 ? u"Alpha" : u"Beta"));
      for (RecordRefList* l : {&lists.main, &lists.index, &lists.title, &lists.artist, &lists.album}) {
        l->ids().push_back(id);
      }
    }
    // A group line holds the number of songs, the artist and the position of the group's first
    // song: Alpha has four from 0, Beta four from 4. Change these together with the titles above.
    lists.artistGroups.Add(u"(4)|Alpha|0");
    lists.artistGroups.Add(u"(4)|Beta|4");
    lists.titleJumps.Add(u"0|0");
    lists.indexJumps.Add(u"0|000001");
    lists.indexCaption = u"Index";
    view->EnablePageTabs(true);
  }

  // The control of that id in the dialog, whatever its kind.
  static CDXUTControl* Control(CDXUTDialog& d, int id) {
    for (const auto& c : d.Controls()) {
      if (c->GetID() == id) return c.get();
    }
    return nullptr;
  }
  // A touch as the dialog reports it: through the view's callback.
  void Send(CDXUTDialog& d, int id, unsigned event = EVENT_BUTTON_CLICKED) {
    CDXUTControl* c = Control(d, id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    d.SendEvent(event, true, c);
  }
  void Tap(CDXUTDialog& d, int id) { Send(d, id); }

  // The packet parameter carries the command in its low 16 bits and the argument in the high 16,
  // so 0x0000010b reads as {0x10b, 0}. Other packets, such as queue requests, are left out.
  std::vector<Command> Commands() {
    std::vector<Command> out;
    for (const Packet& p : shared->sent) {
      if (p.header.code == PKT_PLAYER_CMD) out.emplace_back(p.header.parameter & 0xFFFF, p.header.parameter >> 16);
    }
    return out;
  }
  // Payload layout: song at byte 0, pitch at 4, tempo at 8, then the name as a fixed field from
  // byte 12.
  std::vector<Reserved> Reservations() {
    std::vector<Reserved> out;
    for (const Packet& p : shared->sent) {
      if (p.header.code != PKT_RESERVE) continue;
      Reserved r;
      byte_io::GetU32(p.payload, 0, &r.song);
      byte_io::GetI32(p.payload, 4, &r.pitch);
      byte_io::GetI32(p.payload, 8, &r.tempo);
      byte_io::GetFixedText(p.payload, 12, kNameUnits, &r.name);
      out.push_back(r);
    }
    return out;
  }
  // Payload layout: song, position and operation as three signed 32-bit values at bytes 0, 4 and
  // 8.
  std::vector<QueueEdit> QueueEdits() {
    std::vector<QueueEdit> out;
    for (const Packet& p : shared->sent) {
      if (p.header.code != PKT_QUEUE_EDIT) continue;
      QueueEdit e;
      byte_io::GetI32(p.payload, 0, &e.song);
      byte_io::GetI32(p.payload, 4, &e.position);
      byte_io::GetI32(p.payload, 8, &e.operation);
      out.push_back(e);
    }
    return out;
  }
  int Count(const std::string& text) {
    const std::string log = sandbox.LogText();
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  CScreenDialogs& S() { return view->m_screen; }
  int PageMode() { return view->Catalogue().ActiveListState().m_pageMode; }
  CDXUTIMEEditBox* SearchBox() { return S().listPanel.GetIMEEditBox(IDC_LIST_SEARCH); }
  CDXUTSlider* ReserveSlider(int id) { return S().reservePopup.GetSlider(id); }
  std::u16string Label(CDXUTDialog& d, int id) { return std::u16string(d.GetStatic(id)->GetText()); }

  // The reserve popup opened by a tap on the row of song n (1 to 8) of the
  // title page.
  void OpenReserve(int n) {
    // The page is shown first because the row arithmetic holds for the title page; after a search
    // or on the queue the same row would be another song.
    ShowTitlePage(*view);
    Tap(S().listPanel, IDC_LIST_ROW_INDEX + n - 1);
    ASSERT_TRUE(S().reservePopup.GetVisible());
  }
  // A queue of songs 1, 2 and 3 on the queue page.
  void ThreeInTheQueue() {
    // Queue editing is switched on and the rows are put in place before the page is shown, so the
    // page is built from these three songs.
    view->LinkView().queue_edit_switch = 1;
    view->LinkView().queue_list = {Song(1, u"Apple", u"Alpha"), Song(2, u"April", u"Alpha"),
                                   Song(3, u"Banana", u"Alpha")};
    ShowQueuePage(*view);
  }
  // Reads the number from the first six characters of each row. std::stoul parses in base 10 by
  // default, so the leading zeros do not turn it into octal.
  std::vector<std::uint32_t> QueueSongs() {
    std::vector<std::uint32_t> out;
    for (const std::u16string& row : view->LinkView().queue_list)
      out.push_back(std::stoul(std::string(row.begin(), row.begin() + 6)));
    return out;
  }

  // Members are destroyed in reverse order, so the application goes before the socket record and
  // the sandbox it was started with. Keep app declared after both.
  test_support::ShellSandbox sandbox;
  std::shared_ptr<test_support::FakeLinkSocket::Shared> shared =
      std::make_shared<test_support::FakeLinkSocket::Shared>();
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CServerLink* link = nullptr;
};

TEST_F(GuiEventHandlerTest, TransportButtonsShowTheQueueThenSendTheirCommand) {
  struct Case {
    int id;
    std::vector<Command> sent;
  };
  // Play and restart send the same command. Record sends none, yet it still has to bring up the
  // queue page like the others.
  const Case cases[] = {
      {IDC_TRANSPORT_PLAY, {{0x101, 0}}}, {IDC_TRANSPORT_RESTART, {{0x101, 0}}}, {IDC_TRANSPORT_PAUSE, {{0x10b, 0}}},
      {IDC_TRANSPORT_STOP, {{0x102, 0}}}, {IDC_TRANSPORT_NEXT, {{0x103, 0}}},    {IDC_TRANSPORT_RECORD, {}},
  };
  for (const Case& c : cases) {
    // Going home before each case makes the page check meaningful; otherwise the queue page left
    // by the previous button would satisfy it.
    ShowHome(*view);
    shared->sent.clear();
    Tap(S().transportBar, c.id);
    EXPECT_EQ(PageMode(), kPageQueue) << c.id;
    EXPECT_TRUE(S().listPanel.GetVisible()) << c.id;
    EXPECT_EQ(Commands(), c.sent) << c.id;
  }
}

TEST_F(GuiEventHandlerTest, ReservePopupStepsStayInRangeAndLabelTheShift) {
  view->LinkView().pitch = 2;
  view->LinkView().tempo = -3;
  OpenReserve(3);
  EXPECT_EQ(Label(S().reservePopup, IDC_RESERVE_SONG), u"Banana / Alpha (000003)");
  // The sliders hold shifted values: pitch runs 0 to 12 with 6 as no shift, tempo 0 to 20 with 10.
  // A pitch of 2 gives 2 + 6 = 8 and a tempo of -3 gives -3 + 10 = 7.
  EXPECT_EQ(ReserveSlider(IDC_RESERVE_PITCH)->GetValue(), 8);
  EXPECT_EQ(ReserveSlider(IDC_RESERVE_TEMPO)->GetValue(), 7);
  EXPECT_EQ(Label(S().reservePopup, IDC_RESERVE_PITCH_LABEL), u"Pitch (2)");
  EXPECT_EQ(S().reservePopup.GetButton(IDC_RESERVE_FAVORITE)->GetText(), u"Favorite");
  EXPECT_EQ(view->m_focusedEditId, IDC_RESERVE_NAME);

  struct Case {
    int slider, start, button, value;
    int label;
    std::u16string text;
  };
  // For each slider the steps at both ends must stay put, such as 12 staying 12 with "Pitch (6)".
  // One step away from the centre checks that the button moves by one and that the label shows the
  // signed shift.
  const Case cases[] = {
      {IDC_RESERVE_PITCH, 12, IDC_RESERVE_PITCH_UP, 12, IDC_RESERVE_PITCH_LABEL, u"Pitch (6)"},
      {IDC_RESERVE_PITCH, 0, IDC_RESERVE_PITCH_DOWN, 0, IDC_RESERVE_PITCH_LABEL, u"Pitch (-6)"},
      {IDC_RESERVE_PITCH, 6, IDC_RESERVE_PITCH_UP, 7, IDC_RESERVE_PITCH_LABEL, u"Pitch (1)"},
      {IDC_RESERVE_TEMPO, 20, IDC_RESERVE_TEMPO_UP, 20, IDC_RESERVE_TEMPO_LABEL, u"Tempo (10)"},
      {IDC_RESERVE_TEMPO, 0, IDC_RESERVE_TEMPO_DOWN, 0, IDC_RESERVE_TEMPO_LABEL, u"Tempo (-10)"},
      {IDC_RESERVE_TEMPO, 10, IDC_RESERVE_TEMPO_DOWN, 9, IDC_RESERVE_TEMPO_LABEL, u"Tempo (-1)"},
  };
  for (const Case& c : cases) {
    ReserveSlider(c.slider)->SetValue(c.start);
    Tap(S().reservePopup, c.button);
    EXPECT_EQ(ReserveSlider(c.slider)->GetValue(), c.value) << c.button << " from " << c.start;
    EXPECT_EQ(Label(S().reservePopup, c.label), c.text) << c.button << " from " << c.start;
  }
  // A slider dragged: its label follows.
  ReserveSlider(IDC_RESERVE_TEMPO)->SetValue(14);
  // Position 14 less the centre of 10 gives the 4 in the label.
  Send(S().reservePopup, IDC_RESERVE_TEMPO, EVENT_SLIDER_VALUE_CHANGED);
  EXPECT_EQ(Label(S().reservePopup, IDC_RESERVE_TEMPO_LABEL), u"Tempo (4)");
  EXPECT_TRUE(shared->sent.empty());  // steps are the popup's own
}

TEST_F(GuiEventHandlerTest, ReserveSendsTheSongShiftsAndTheNameUpToItsFirstComma) {
  struct Case {
    std::u16string typed, sent;
  };
  // The name travels inside an entry of the form (pitch,tempo,name), so a comma or a closing
  // bracket in it would break the fields. "Ann, Bob" stops at the comma and "(Jo)" loses its last
  // bracket, while the opening one is kept. An empty name is still a valid reservation.
  const Case cases[] = {
      {u"Ann", u"Ann"}, {u"Ann, Bob", u"Ann"}, {u"Smile :)", u"Smile :"}, {u"(Jo)", u"(Jo"}, {u"", u""},
  };
  for (const Case& c : cases) {
    // Reserving closes the popup, so it is opened anew for each name.
    OpenReserve(5);
    S().reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->SetText(c.typed);
    // What is sent is the shift, not the slider position: 9 - 6 = 3 for pitch and 8 - 10 = -2 for
    // tempo.
    ReserveSlider(IDC_RESERVE_PITCH)->SetValue(9);
    ReserveSlider(IDC_RESERVE_TEMPO)->SetValue(8);
    shared->sent.clear();
    Tap(S().reservePopup, IDC_RESERVE_RESERVE);
    EXPECT_FALSE(S().reservePopup.GetVisible());
    const std::vector<Reserved> r = Reservations();
    ASSERT_EQ(r.size(), 1u) << "typed " << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(r[0].song, 5u);
    EXPECT_EQ(r[0].pitch, 3);
    EXPECT_EQ(r[0].tempo, -2);
    EXPECT_EQ(r[0].name, c.sent) << "typed " << std::string(c.typed.begin(), c.typed.end());
    // The queue is asked for after the reservation.
    EXPECT_EQ(test_support::SentCodes(*shared).back(), PKT_QUEUE);
  }
}

TEST_F(GuiEventHandlerTest, QueuePopupEditsThePlayerAndTheLocalListAlike) {
  ThreeInTheQueue();
  Tap(S().listPanel, IDC_LIST_ROW_INDEX + 0);
  ASSERT_TRUE(S().queueItemPopup.GetVisible());
  EXPECT_TRUE(S().queueItemPopup.GetButton(IDC_QUEUE_UP)->GetEnabled());
  Tap(S().queueItemPopup, IDC_QUEUE_UP);
  // An edit is song, zero-based position before the move, and operation. Moving the first entry up
  // is still sent to the player although nothing changes locally.
  EXPECT_EQ(QueueEdits(), (std::vector<QueueEdit>{{1, 0, 1}}));
  EXPECT_EQ(QueueSongs(), (std::vector<std::uint32_t>{1, 2, 3}));  // the first stays first
  EXPECT_FALSE(S().queueItemPopup.GetVisible());
  EXPECT_TRUE(view->m_queueEntry.empty());

  struct Case {
    int row, button;
    QueueEdit sent;
    std::vector<std::uint32_t> after;
  };
  // The cases build on each other, so their order matters: 1 2 3 becomes 3 1 2, then 3 2 1, then 2
  // 1 3, then 2 3. The operations are 0 delete, 2 down, 3 top and 4 bottom. No reply comes in
  // between, so each new order is the view's own edit.
  const Case cases[] = {
      {2, IDC_QUEUE_TOP, {3, 2, 3}, {3, 1, 2}},
      {1, IDC_QUEUE_DOWN, {1, 1, 2}, {3, 2, 1}},
      {0, IDC_QUEUE_BOTTOM, {3, 0, 4}, {2, 1, 3}},
      {1, IDC_QUEUE_DELETE, {1, 1, 0}, {2, 3}},
  };
  for (const Case& c : cases) {
    shared->sent.clear();
    Tap(S().listPanel, IDC_LIST_ROW_INDEX + c.row);
    ASSERT_TRUE(S().queueItemPopup.GetVisible()) << c.button;
    Tap(S().queueItemPopup, c.button);
    EXPECT_EQ(QueueEdits(), (std::vector<QueueEdit>{c.sent})) << c.button;
    EXPECT_EQ(QueueSongs(), c.after) << c.button;
  }

  // One entry left: only Delete (and Cancel) can act.
  view->LinkView().queue_list.resize(1);
  // The list was shortened behind the page's back, so the page is shown again before its row is
  // tapped.
  ShowQueuePage(*view);
  Tap(S().listPanel, IDC_LIST_ROW_INDEX + 0);
  for (int id : {IDC_QUEUE_UP, IDC_QUEUE_DOWN, IDC_QUEUE_TOP, IDC_QUEUE_BOTTOM}) {
    EXPECT_FALSE(S().queueItemPopup.GetButton(id)->GetEnabled()) << id;
  }
  shared->sent.clear();
  // Cancel closes the popup without a packet and leaves the last entry in the queue.
  Tap(S().queueItemPopup, IDC_QUEUE_CANCEL);
  EXPECT_FALSE(S().queueItemPopup.GetVisible());
  EXPECT_TRUE(QueueEdits().empty());
  EXPECT_EQ(view->LinkView().queue_list.size(), 1u);
}

TEST_F(GuiEventHandlerTest, TitleButtonOnTheFavouritesPageClearsTheListExceptInTheChineseVariant) {
  for (bool chinese : {false, true}) {
    S().chineseVariant = chinese;
    CFavouritesStore& fav = link->favourites();
    // The store is filled again on each pass, because the first pass empties it.
    fav.m_currentName = u"Mine";
    fav.m_slots[0] = 3;
    fav.m_added = {5};
    ShowFavouritesPage(*view);
    ASSERT_EQ(PageMode(), kPageFavourites);
    SearchBox()->SetText(u"Mine");
    Tap(S().listPanel, IDC_LIST_TITLE);
    EXPECT_EQ(SearchBox()->GetText(), u"") << chinese;
    EXPECT_EQ(view->m_focusedEditId, IDC_LIST_SEARCH) << chinese;
    // In the Chinese variant the button just empties the search box and focuses it; the name, the
    // slots and the added songs must survive.
    if (chinese) {
      EXPECT_EQ(fav.m_currentName, u"Mine");
      EXPECT_EQ(fav.m_slots[0], 3u);
      EXPECT_EQ(fav.m_added.size(), 1u);
    } else {
      EXPECT_EQ(fav.m_currentName, u"");
      EXPECT_EQ(fav.m_slots[0], 0u);
      EXPECT_TRUE(fav.m_added.empty());
      // rfind with position 0 is a prefix test, so the line break at the end of the message need
      // not be spelled out.
      EXPECT_EQ(fav.m_message.rfind(u"Favorite 'Mine' Clear 1 Song(s)", 0), 0u);
    }
  }
}

TEST_F(GuiEventHandlerTest, CreateWithAnEmptyNameGivesTheMessageLoadAndSaveDoNothing) {
  // The current list has a name while the box is empty. Load and Save must go by the box, so
  // neither may fall back to "Mine".
  link->favourites().m_currentName = u"Mine";
  link->favourites().m_added = {2};
  ShowFavouritesPage(*view);
  SearchBox()->SetText(u"");
  Tap(S().listPanel, IDC_LIST_LOAD);
  Tap(S().listPanel, IDC_LIST_SAVE);
  EXPECT_EQ(link->favourites().m_added.size(), 1u);  // nothing saved under no name
  Tap(S().listPanel, IDC_LIST_CREATE);
  EXPECT_EQ(link->favourites().m_message, u"Favorite '' Input Empty\n");
  EXPECT_TRUE(shared->sent.empty());

  SearchBox()->SetText(u"Party");
  Tap(S().listPanel, IDC_LIST_CREATE);
  Tap(S().listPanel, IDC_LIST_SAVE);
  Tap(S().listPanel, IDC_LIST_LOAD);
  EXPECT_EQ(test_support::SentCodes(*shared), (std::vector<std::uint32_t>{PKT_FAV_CREATE, PKT_FAV_SAVE, PKT_FAV_LOAD}));
  // Save moved the added song 2 into the first slot. The load that followed has had no reply, so
  // the slot still shows the merged list.
  EXPECT_EQ(link->favourites().m_slots[0], 2u);
}

TEST_F(GuiEventHandlerTest, EveryTextChangeSearchesAndTheTaiwanLanguageSplitsTheKeyword) {
  ShowTitlePage(*view);
  // Searches are counted as differences, since earlier steps may already have raised the counter.
  const int before = view->m_songSearches;
  SearchBox()->SetText(u"B");
  Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_CHANGE);
  EXPECT_EQ(PageMode(), kPageSearch);
  // Just the titles count here: the artist Beta also begins with B, but its four songs are not
  // among the results.
  EXPECT_EQ(view->Catalogue().ActiveListState().m_lineCount, 2);  // Banana, Berry
  SearchBox()->SetText(u"Be");
  Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_CHANGE);
  EXPECT_EQ(view->Catalogue().ActiveListState().m_lineCount, 1);
  EXPECT_EQ(view->m_songSearches - before, 2);

  // Chinese (Taiwan): each change searches with "typed|bopomofo"; the typed
  // part still finds the Latin titles.
  CDXUTIMEEditBox::SetInputLanguage(kLangIdChineseTaiwan);
  std::u16string typed, bopomofo;
  // Checks the split itself first: the Bopomofo letter is taken off and the Latin "Ch" stays as
  // the typed part.
  SplitTypedAndBopomofo(u"Ch\u3105", typed, bopomofo);
  ASSERT_EQ(typed, u"Ch");
  for (std::u16string text : {u"C", u"Ch", u"Ch\u3105"}) {
    const int runs = view->m_songSearches;
    SearchBox()->SetText(text);
    Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_CHANGE);
    EXPECT_EQ(view->m_songSearches - runs, 1);
  }

  // A search already running: the change is dropped.
  view->m_searchBusy = 1;
  const int runs = view->m_songSearches;
  SearchBox()->SetText(u"D");
  Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_CHANGE);
  EXPECT_EQ(view->m_songSearches, runs);
  // The flag must be cleared before the Enter check; left set, it could suppress a search and let
  // that check pass for the wrong reason.
  view->m_searchBusy = 0;

  // Enter: the box gives up the focus; no search.
  Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_STRING);
  EXPECT_EQ(view->m_songSearches, runs);
}

TEST_F(GuiEventHandlerTest, SearchResultTapEndsTheSearchOnTheSongAndOpensIt) {
  ShowTitlePage(*view);
  SearchBox()->SetText(u"Da");
  Send(S().listPanel, IDC_LIST_SEARCH, EVENT_EDITBOX_CHANGE);
  ASSERT_EQ(PageMode(), kPageSearch);
  // Row 0 is counted within the results, where Date is the one match, not on the title page, where
  // row 0 is Apple. The popup must therefore show song 6.
  Tap(S().listPanel, IDC_LIST_ROW_INDEX + 0);
  EXPECT_EQ(PageMode(), kPageTitles);
  ASSERT_TRUE(S().reservePopup.GetVisible());
  EXPECT_EQ(Label(S().reservePopup, IDC_RESERVE_SONG), u"Date / Beta (000006)");
}

TEST_F(GuiEventHandlerTest, SettingsOkStoresTheAddressAndRelinksOnlyWhenItChanged) {
  // SetUp has already connected once, so the tests compare against this number instead of
  // expecting 0 or 1.
  const std::size_t connects = shared->connects.size();
  Tap(S().tabBar, IDC_TAB_CONTROL);
  ASSERT_TRUE(S().settingsPopup.GetVisible());
  EXPECT_EQ(S().settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)->GetText(), u"127.0.0.2");
  EXPECT_EQ(view->m_focusedEditId, IDC_SETTINGS_ADDRESS);
  Tap(S().settingsPopup, IDC_SETTINGS_OK);
  EXPECT_FALSE(S().settingsPopup.GetVisible());
  EXPECT_EQ(shared->connects.size(), connects);  // same address, link up
  EXPECT_EQ(ReadSetting(settings::kAddress), u"127.0.0.2");

  Tap(S().tabBar, IDC_TAB_CONTROL);
  S().settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)->SetText(u"127.0.0.3");
  Tap(S().settingsPopup, IDC_SETTINGS_OK);
  // An assertion, because back() on the next line needs an entry. Recorded addresses end in ":"
  // and a port, so only the part before it is compared.
  ASSERT_EQ(shared->connects.size(), connects + 1);
  EXPECT_EQ(shared->connects.back().rfind("127.0.0.3:", 0), 0u);
  EXPECT_EQ(link->server_address(), u"127.0.0.3");
  EXPECT_EQ(ReadSetting(settings::kAddress), u"127.0.0.3");

  // The tab toggles the popup; a page tab hides it first.
  Tap(S().tabBar, IDC_TAB_CONTROL);
  // The second tap on the same tab closes the popup.
  Tap(S().tabBar, IDC_TAB_CONTROL);
  EXPECT_FALSE(S().settingsPopup.GetVisible());
  Tap(S().tabBar, IDC_TAB_CONTROL);
  Tap(S().tabBar, IDC_TAB_TITLE);
  EXPECT_FALSE(S().settingsPopup.GetVisible());
  EXPECT_EQ(PageMode(), kPageTitles);
}

TEST_F(GuiEventHandlerTest, SettingsOkWithTheLinkDownTakesTheKeyboardAndIndexModes) {
  link->state().link_up = 0;
  Tap(S().tabBar, IDC_TAB_CONTROL);
  EXPECT_TRUE(S().settingsPopup.GetRadioButton(IDC_SETTINGS_INDEX_ALBUM)->GetEnabled());
  S().settingsPopup.GetRadioButton(IDC_SETTINGS_KEYBOARD_ON)->SetChecked(true);
  S().settingsPopup.GetRadioButton(IDC_SETTINGS_INDEX_ALBUM)->SetChecked(true);
  // Taken after the popup is open, so that only a connection made by O.k is counted.
  const std::size_t connects = shared->connects.size();
  Tap(S().settingsPopup, IDC_SETTINGS_OK);
  EXPECT_EQ(shared->connects.size(), connects + 1);  // the link down: relinked to the same address
  EXPECT_EQ(view->m_keyboardMode, 1);
  // The album choice becomes index mode 6, and the same number is written to the settings, so the
  // view and the stored value must agree.
  EXPECT_EQ(view->Catalogue().m_indexMode, 6);
  EXPECT_EQ(ReadSetting(settings::kAlbum), 6);
}

TEST_F(GuiEventHandlerTest, WithTheLinkDownNothingIsSentAndTheLocalChangeIsStillMade) {
  // The queue is set up while the link is still up. The record is then emptied, so that packets
  // from showing the page are not taken for ones sent with the link down.
  ThreeInTheQueue();
  link->state().link_up = 0;
  shared->sent.clear();
  Tap(S().transportBar, IDC_TRANSPORT_PLAY);
  EXPECT_EQ(PageMode(), kPageQueue);
  Tap(S().listPanel, IDC_LIST_ROW_INDEX + 2);
  Tap(S().queueItemPopup, IDC_QUEUE_TOP);
  // With no link the move to the top is still made in the local list: 1 2 3 becomes 3 1 2.
  EXPECT_EQ(QueueSongs(), (std::vector<std::uint32_t>{3, 1, 2}));

  OpenReserve(2);
  ReserveSlider(IDC_RESERVE_PITCH)->SetValue(6);
  Tap(S().reservePopup, IDC_RESERVE_PITCH_UP);
  EXPECT_EQ(Label(S().reservePopup, IDC_RESERVE_PITCH_LABEL), u"Pitch (1)");
  // The popup closes as usual although no reservation can go out, so closing is no sign that the
  // player got it.
  Tap(S().reservePopup, IDC_RESERVE_RESERVE);
  EXPECT_FALSE(S().reservePopup.GetVisible());
  EXPECT_TRUE(shared->sent.empty());
}

TEST_F(GuiEventHandlerTest, PopupActionsOfAHiddenPopupDoNothing) {
  // A song is put in place on purpose: with an empty line the buttons might do nothing for that
  // reason, and the test would not show that the popup being hidden is what stops them.
  view->m_reserveSongLine = Song(1, u"Apple", u"Alpha");
  Tap(S().reservePopup, IDC_RESERVE_RESERVE);
  Tap(S().reservePopup, IDC_RESERVE_FAVORITE);
  EXPECT_TRUE(link->favourites().m_added.empty());

  const std::size_t connects = shared->connects.size();
  S().settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)->SetText(u"127.0.0.9");
  Tap(S().settingsPopup, IDC_SETTINGS_OK);
  EXPECT_EQ(shared->connects.size(), connects);
  // Neither the stored address nor the link may change, even though the hidden edit box now holds
  // a new address.
  EXPECT_NE(ReadSetting(settings::kAddress), u"127.0.0.9");

  ThreeInTheQueue();
  shared->sent.clear();
  // As with the song above, a real entry is selected, so the delete has something to act on if it
  // is let through.
  view->m_queueEntry = view->LinkView().queue_list[0];
  Tap(S().queueItemPopup, IDC_QUEUE_DELETE);
  EXPECT_EQ(view->LinkView().queue_list.size(), 3u);
  EXPECT_TRUE(shared->sent.empty());
}

TEST_F(GuiEventHandlerTest, FavoriteAddsTheSongAndDeleteRemovesTheSelectedEntry) {
  // The name typed below equals the current list, so the song is added locally and no list has to
  // be loaded.
  link->favourites().m_currentName = u"Mine";
  OpenReserve(4);
  S().reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->SetText(u"Mine");
  Tap(S().reservePopup, IDC_RESERVE_FAVORITE);
  EXPECT_FALSE(S().reservePopup.GetVisible());
  EXPECT_EQ(link->favourites().m_added, (std::vector<std::uint32_t>{4}));
  EXPECT_TRUE(Reservations().empty());

  // Another name: that list is loaded.
  OpenReserve(6);
  S().reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->SetText(u"Other");
  Tap(S().reservePopup, IDC_RESERVE_FAVORITE);
  // Nothing has cleared the record since the test began, so this single load also proves that
  // adding song 4 sent no packet.
  EXPECT_EQ(test_support::SentCodes(*shared), (std::vector<std::uint32_t>{PKT_FAV_LOAD}));

  // The favourites form: the list's name in the box, untranslated labels,
  // "Delete" removes the tapped entry.
  link->favourites().m_added = {4, 6};
  // With the slots empty the combined list is just 4 and 6, and the rows must be rebuilt from it
  // before the page is shown. Row 1 is then song 6.
  link->favourites().m_slots.fill(0);
  link->RebuildFavouritesList();
  ShowFavouritesPage(*view);
  SearchBox()->SetText(u"Mine");
  Tap(S().listPanel, IDC_LIST_ROW_INDEX + 1);
  ASSERT_TRUE(S().reservePopup.GetVisible());
  EXPECT_EQ(S().reservePopup.GetButton(IDC_RESERVE_FAVORITE)->GetText(), u"Delete");
  EXPECT_EQ(S().reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->GetText(), u"Mine");
  // The button keeps its id and changes its action with the page: opened from the favourites page
  // it deletes the tapped entry instead of adding one.
  Tap(S().reservePopup, IDC_RESERVE_FAVORITE);
  EXPECT_EQ(link->favourites().m_added, (std::vector<std::uint32_t>{4}));
}

TEST_F(GuiEventHandlerTest, EventsWithNoViewAreDropped) {
  // A second view made active and gone: the first view's dialogs have no
  // view to hand their events to.
  {
    // A second view takes over as the active one when it is initialised. When it is destroyed the
    // active view becomes null and does not go back to the first.
    auto other = test_support::MakeNullSurfaceView(app->frame(), 0, MakeFeatureViewParts(app->frame()), {});
    ASSERT_TRUE(other->InitialUpdate());
    ASSERT_EQ(CSonglistView::ActiveView(), other.get());
  }
  ASSERT_EQ(CSonglistView::ActiveView(), nullptr);
  ShowTitlePage(*view);
  // Play would normally switch to the queue page and send a command. With no active view the page
  // stays on titles and nothing is sent, although the first view and its dialogs still exist.
  Tap(S().transportBar, IDC_TRANSPORT_PLAY);
  EXPECT_EQ(PageMode(), kPageTitles);
  EXPECT_TRUE(shared->sent.empty());
}

}  // namespace
