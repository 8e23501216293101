#include "ui/songlist_view.h"

#include <cmath>
#include <numbers>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/language_list.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/search_keyword.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "shell/frame_messages.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/message_routing.h"
#include "ui/notice.h"
#include "ui/screen_layout.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/default_look.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"

// The callbacks below capture nothing, so this pointer is their one way to the view. It is null
// before the first initial update and after the destructor, and they test it for that.
CSonglistView* CSonglistView::s_activeView = nullptr;

namespace {

constexpr float kFieldOfView = std::numbers::pi_v<float> / 4.0f;
constexpr float kNearPlane = 0.1f, kFarPlane = 1000.0f;
// A frame after a long stall (a debugger, a blocked disk) moves the scene by
// at most this much, as a frame of the framework's timer would.
constexpr float kMaxFrameSeconds = 0.25f;
constexpr double kMaxSceneSeconds = 1.0;
// For this long after input the room is not drawn again, so that the frames
// that answer it are not held up.
constexpr std::uint32_t kInputAnswerMs = 100;

// The tabs that wait for the catalogue.
constexpr int kPageTabs[] = {IDC_TAB_TITLE, IDC_TAB_ARTIST,   IDC_TAB_INDEX,
                             IDC_TAB_QUEUE, IDC_TAB_FAVORITE, IDC_TAB_MIXER};

// The signed difference keeps the test right when the millisecond clock wraps: with deadline
// 0xFFFFFFFB and now 5 it is 10, so the deadline has passed, though now is the smaller number. It
// holds while the two lie less than 2^31 ms (about 24 days) apart.
bool Due(std::uint32_t now, std::uint32_t deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

}  // namespace

class CStandardScreenLayout : public IScreenLayout {
 public:
  void Build(CSonglistView& view) override {
    view.m_screen.sources.titleColumn = [&view] { return view.m_titleColumn; };
    view.m_screen.sources.artistColumn = [&view] { return view.m_artistColumn; };
    view.m_screen.sources.pageTitle = [&view] { return view.title_text(); };
    // No row is numbered -1, so the next comparison with the last drawn state fails and the rows
    // are drawn again. The same value is set wherever this view changes what the rows show.
    view.m_screen.sources.forceRowRedraw = [&view] { view.Catalogue().ActiveListState().m_lastDrawn = -1; };
    ScreenBuildOptions o;
    o.chineseVariant = view.CjkKeyboard();
    o.callback = &CSonglistView::OnGuiEventCallback;
    if (!BuildScreenDialogs(&view.m_screen, &view.m_dialogManager, o)) Log("View: a control could not be made\n");
  }

  bool Layout(CSonglistView& view, int width, int height) override {
    ScreenLayoutInputs in;
    in.width = width;
    in.height = height;
    in.featureBits = view.LinkView().feature_bits;
    in.mixerWebDialog = view.frame()->MixerDialog() != nullptr;
    in.mixerByte = view.frame()->link() ? view.frame()->link()->state().mixer.kind : 0;
    in.recorders = view.parts().recorder && view.parts().recorder->RecorderCount() > 0;
    in.chineseVariant = view.CjkKeyboard();
    in.language = InterfaceLanguage();
    LayoutScreen(&view.m_screen, in);
    return true;
  }
};

std::unique_ptr<IScreenLayout> MakeStandardScreenLayout() { return std::make_unique<CStandardScreenLayout>(); }

// A null layout selects the standard one, so m_layout is set from here on and Build and Layout are
// called on it without a test.
CSonglistView::CSonglistView(CMainFrame* frame, IViewSurface* surface, bool cjk_keyboard, ViewParts parts,
                             std::unique_ptr<IScreenLayout> layout)
    : CHeadlessView(frame, cjk_keyboard),
      m_surface(surface),
      m_parts(std::move(parts)),
      m_layout(layout ? std::move(layout) : MakeStandardScreenLayout()),
      m_searchAhead(frame) {
  m_muteMemory.fill(kMuteNothing);
}

CSonglistView::~CSonglistView() {
  // The device shuts down while the dialogs, fonts and line still exist and s_activeView still
  // points here, so a lost or destroyed callback made on the way finds a whole view. Clearing the
  // pointer first would turn those callbacks into no-ops and skip the release and the saving of
  // settings.
  if (gfx::Device* d = device()) d->Shutdown();
  m_parts.pictures.reset();
  CHeadlessView::Shutdown();  // the index build stops before the catalogue goes
  if (s_activeView == this) s_activeView = nullptr;
}

// --- initial update ----------------------------------------------------------

bool CSonglistView::InitialUpdate() {
  // 1. The disc recorder: tray closed, recorders listed.
  if (!m_parts.recorder) m_parts.FillMissing();
  // The recorder is used without a test, which is why missing parts are filled in just above,
  // ahead of the once-only block that fills them again.
  m_parts.recorder->CloseTray();
  m_parts.recorder->ListRecorders();
  // 2. Nothing remembered for any mixer format.
  m_muteMemory.fill(kMuteNothing);
  // 3. The shared picture channel; dropped when it cannot be opened.
  if (m_parts.pictures && !m_parts.pictures->Open()) m_parts.pictures.reset();
  // 4.
  m_capsLock = ReadSetting(settings::kCapsLock);
  // 5. The frame's title text from "title.txt", the trimmed lines joined.
  {
    std::vector<std::u16string> lines;
    ReadTrimmedLines(DataFolder(kTitleFileName), &lines);
    if (!lines.empty()) {
      std::u16string text;
      for (const std::u16string& line : lines) {
        // The bar goes only between texts: the lines "A" and "B" give "A|B". An empty or unread
        // file leaves the frame's welcome text as it was.
        if (!text.empty()) text += u'|';
        text += line;
      }
      m_frame->m_welcomeText = text;
    }
  }
  // 6. A Windows keyboard left open is closed.
  if (m_parts.windows_keyboard && m_parts.windows_keyboard->WindowOpen()) m_parts.windows_keyboard->Close();

  // 7. Once: callbacks, the active view, the dialogs, the device.
  if (!m_callbacksRegistered) {
    m_parts.FillMissing();
    RegisterCallbacks();
    s_activeView = this;
    CreateDialogs();
    int w = 0, h = 0;
    m_surface->ClientSize(&w, &h);
    // A window that has no client area yet gets half the screen each way, for example 960 x 540 on
    // a 1920 x 1080 screen.
    if (w <= 0 || h <= 0) {
      m_surface->ScreenSize(&w, &h);
      w /= 2;
      h /= 2;
    }
    gfx::Device* d = device();
    if (d != nullptr) {
      if (w > 0 && h > 0 && (d->BackBufferWidth() != w || d->BackBufferHeight() != h)) d->Resize(w, h);
      // A failed start is only logged and the initial update still succeeds. Drawing then stays
      // off, because m_renderEnabled is set at the end of a successful reset and nowhere else.
      if (!d->Start()) Log("View: the device did not start\n");
    }
  }
  // 8.
  Catalogue().m_indexMode = ReadSetting(settings::kAlbum);
  // 9. The page tabs wait for the catalogue.
  EnablePageTabs(false);
  // 10.
  m_initialised = true;
  Log("%s", kViewReadyLog);
  return true;
}

void CSonglistView::RegisterCallbacks() {
  // Set even when there is no device, so that a second initial update does not build the dialogs
  // again.
  m_callbacksRegistered = true;
  gfx::Device* d = device();
  if (d == nullptr) return;
  gfx::DeviceCallbacks cb;
  // Created and reset report failure without an active view; lost and destroyed have no result and
  // simply do nothing.
  cb.created = [](gfx::Device* device) { return s_activeView != nullptr && s_activeView->OnCreateDevice(device); };
  cb.reset = [](gfx::Device* device) { return s_activeView != nullptr && s_activeView->OnResetDevice(device); };
  cb.lost = [] {
    if (s_activeView != nullptr) s_activeView->OnLostDevice();
  };
  cb.destroyed = [] {
    if (s_activeView != nullptr) s_activeView->OnDestroyDevice();
  };
  d->SetCallbacks(std::move(cb));
}

void CSonglistView::CreateDialogs() {
  // The window system does not tell the keyboard's language: the IME edit
  // boxes type in the one the settings name (the Zhuyin search path needs
  // Chinese (Taiwan)).
  CDXUTIMEEditBox::SetInputLanguage(static_cast<unsigned>(ReadSetting(settings::kInputLanguage)));
  m_layout->Build(*this);
}

// The toolkit calls this as a plain function, so the view comes from s_activeView and the context
// argument is not used. Events that arrive without a view or an event handler are dropped.
void CSonglistView::OnGuiEventCallback(unsigned event, int control_id, CDXUTControl* control, void*) {
  CSonglistView* view = s_activeView;
  if (view == nullptr || !view->m_parts.events) return;
  view->m_parts.events->OnGuiEvent(*view, event, control_id, control);
}

// --- dialogs by name ---------------------------------------------------------

CSongDXUTDialog* CSonglistView::DialogByName(std::string_view name) {
  ScreenDialog which;
  if (!ScreenDialogFromName(name, &which)) return nullptr;
  return &m_screen.Get(which);
}

// --- the host calls that touch the screen ------------------------------------

void CSonglistView::UpdatePlayerControls() {
  if (m_parts.player) m_parts.player->RefreshPlayerControls(*this);
}

void CSonglistView::RefreshMixerPage() {
  if (m_parts.player) m_parts.player->RefreshMixerPage(*this);
}

bool CSonglistView::SettingsPopupOpen() { return m_screen.settingsPopup.GetVisible(); }

bool CSonglistView::ListPanelVisible() { return m_screen.listPanel.GetVisible(); }

void CSonglistView::EnablePageTabs(bool on) {
  CHeadlessView::EnablePageTabs(on);
  // A tab the layout did not make is skipped. The controls are looked up by id on each call here
  // and in the methods below, so no control pointer is kept.
  for (int id : kPageTabs) {
    if (CDXUTButton* b = m_screen.tabBar.GetButton(id)) b->SetEnabled(on);
  }
}

void CSonglistView::EmptyRowLists() {
  CHeadlessView::EmptyRowLists();
  m_searchResults.lines.clear();
  // Only a build's hand-over empties the row lists: the lists the indexes
  // were made from are gone.
  m_searchAhead.Cancel();
  m_searchIndex.Invalidate();
  // The refilled lists can be the same objects at the same address. The new generation makes
  // PreparedSearch compare unequal all the same, so the next search prepares its index again.
  ++m_listsGeneration;
}

void CSonglistView::RefreshPanel() {
  CHeadlessView::RefreshPanel();
  // A hand-over and a language switch end here: the lists may be new, and
  // the guest's first letter should find their index made.
  ++m_listsGeneration;
  Catalogue().ActiveListState().m_lastDrawn = -1;
  RequestSearchIndex();
}

void CSonglistView::ShowHome() {
  // The page logic works on the dialogs, so it takes over only once the initial update is through.
  // Until then the headless view records the change alone.
  if (m_parts.pages && m_initialised) {
    m_parts.pages->ShowHome(*this);
  } else {
    CHeadlessView::ShowHome();
  }
}

void CSonglistView::RefreshQueuePage() {
  CHeadlessView::RefreshQueuePage();
  if (m_parts.pages) m_parts.pages->RefreshQueuePage(*this);
}

void CSonglistView::RefreshFavouritesPage() {
  if (m_parts.pages) m_parts.pages->RefreshFavouritesPage(*this);
}

void CSonglistView::ShowQueue() {
  if (m_parts.pages && m_initialised) {
    m_parts.pages->ShowQueueAfterBuild(*this);
  } else {
    CHeadlessView::ShowQueue();
  }
}

void CSonglistView::SetTitleText(std::u16string_view text) {
  CHeadlessView::SetTitleText(text);
  // The base keeps the text as given and only the button gets the translation, so the kept title
  // does not depend on the interface language.
  if (CDXUTButton* b = m_screen.listPanel.GetButton(IDC_LIST_TITLE)) b->SetText(Translate(text));
}

void CSonglistView::SetIndexCaption(std::u16string_view caption) {
  CHeadlessView::SetIndexCaption(caption);
  if (CDXUTButton* b = m_screen.tabBar.GetButton(IDC_TAB_INDEX)) b->SetText(Translate(caption));
}

void CSonglistView::SetListRange(int range_end, int pos) {
  // The range is set before the position that has to lie in it. SetScrollRange, used by the
  // search, changes the range alone and leaves the page size and position to others.
  if (CDXUTScrollBar* s = m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL)) {
    s->SetPageSize(1);
    s->SetTrackRange(0, range_end);
    s->SetTrackPos(pos);
  }
}

void CSonglistView::ResetLanguageChoices() {
  CHeadlessView::ResetLanguageChoices();
  if (CDXUTComboBox* c = m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE)) {
    c->RemoveAllItems();
    // "ALL" takes index 0, so the k-th language added after it sits at index k.
    // SelectLanguageChoice and m_favouritesLanguage count the same way.
    c->AddItem(u"ALL", 0);
    c->SetSelectedByIndex(0);
  }
}

void CSonglistView::AddLanguageChoice(std::u16string_view name, int data) {
  CHeadlessView::AddLanguageChoice(name, data);
  if (CDXUTComboBox* c = m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE)) c->AddItem(name, data);
}

void CSonglistView::SelectLanguageChoice(int k) {
  CHeadlessView::SelectLanguageChoice(k);
  if (CDXUTComboBox* c = m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE)) {
    // A negative k leaves the box as it is; cast to unsigned, -1 would become 4294967295.
    if (k >= 0) c->SetSelectedByIndex(static_cast<unsigned>(k));
  }
}

void CSonglistView::TurnReadingsOff() {
  CHeadlessView::TurnReadingsOff();
  m_readingAnnotation = false;
  if (CDXUTButton* b = m_screen.listPanel.GetButton(IDC_LIST_M)) b->SetText(kReadingsOffCaption);
  Catalogue().ActiveListState().m_lastDrawn = -1;
}

void CSonglistView::SetKeyboardMode(int mode) {
  if (mode == m_keyboardMode) return;
  if (m_keyboardShown) {
    if (m_keyboardMode == 2) {
      if (m_parts.windows_keyboard) m_parts.windows_keyboard->Close();
    } else {
      m_screen.keyboard.SetVisible(false);
    }
    m_keyboardShown = false;
    m_keyboardHideTime = 0;
  }
  Log("View: keyboard mode %d from the room status\n", mode);
  m_keyboardMode = mode;
  // An edit box that takes text now counts as newly entered.
  m_textEntrySeen = false;
}

std::u16string CSonglistView::SelectedLanguageCode() {
  int k = m_favouritesLanguage;
  if (CDXUTComboBox* c = m_screen.listPanel.GetComboBox(IDC_LIST_LANGUAGE)) k = c->GetSelectedIndex();
  const LineList& languages = Catalogue().m_lists.languages;
  if (k <= 0 || static_cast<std::size_t>(k) > languages.size()) return {};
  return std::u16string(LanguageLineCode(languages.at(static_cast<std::size_t>(k) - 1)));
}

void CSonglistView::ShowSharedFavourites() {
  if (m_parts.pages && m_initialised) m_parts.pages->ShowSharedFavourites(*this);
}

void CSonglistView::SyncFavouritesLanguage(int selected_language) {
  CHeadlessView::SyncFavouritesLanguage(selected_language);
  // Only the favourites page has a language to follow, and a negative one means there is none. The
  // last value is remembered, so repeated calls with the same language do not select it again.
  if (Catalogue().ActiveListState().m_pageMode != kPageFavourites || selected_language < 0) return;
  if (m_favouritesLanguage == selected_language) return;
  SelectLanguageChoice(selected_language);
  m_favouritesLanguage = selected_language;
}

bool CSonglistView::HasScrollBar() { return m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL) != nullptr; }

int CSonglistView::ScrollPosition() {
  CDXUTScrollBar* s = m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL);
  return s ? s->GetTrackPos() : 0;
}

void CSonglistView::SetScrollRange(int range_end) {
  if (CDXUTScrollBar* s = m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL)) {
    s->SetTrackRange(0, range_end);
  }
}

void CSonglistView::SetScrollPosition(int position) {
  if (CDXUTScrollBar* s = m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL)) s->SetTrackPos(position);
}

void CSonglistView::EnableGroupButtons(bool on) {
  for (int id : {IDC_LIST_PREV_GROUP, IDC_LIST_GROUP, IDC_LIST_NEXT_GROUP}) {
    if (CDXUTButton* b = m_screen.listPanel.GetButton(id)) b->SetEnabled(on);
  }
}

void CSonglistView::EndSearch(std::u16string_view text) { m_parts.pages->EndSearch(*this, text); }

// The device goes down before the base does, as in the destructor, and m_renderEnabled is cleared
// so that a later FrameRender draws nothing.
void CSonglistView::Shutdown() {
  // The system keyboard goes with the client (it closes only when open).
  if (m_parts.windows_keyboard) m_parts.windows_keyboard->Close();
  if (gfx::Device* d = device()) d->Shutdown();
  m_renderEnabled = false;
  CHeadlessView::Shutdown();
}

// --- device ------------------------------------------------------------------

bool CSonglistView::OnCreateDevice(gfx::Device* d) {
  if (!m_dialogManager.OnD3D9CreateDevice(d)) return false;
  CDXUTIMEEditBox::Initialize();
  for (auto& f : m_overlayFonts) f.reset();
  m_lineDrawer = d->CreateLine();
  if (!m_lineDrawer) return false;
  for (int i = 0; i < kScreenDialogCount; ++i)
    m_screen.Get(static_cast<ScreenDialog>(i)).SetLineDrawer(m_lineDrawer.get());
  m_parts.scene->SetClearColor(kClearColor);
  if (!m_parts.scene->OnCreated(d)) return false;
  if (m_parts.pictures && !m_parts.pictures->OnCreated(d)) return false;
  m_deviceCreated = true;
  return true;
}

void CSonglistView::CreateOverlayFonts(int w, int h) {
  const std::array<gfx::FontDesc, 3> descs = OverlayFontDescs(w, h);
  gfx::Device* d = device();
  for (std::size_t i = 0; i < descs.size(); ++i) m_overlayFonts[i] = d ? d->CreateFont(descs[i]) : nullptr;
}

bool CSonglistView::OnResetDevice(gfx::Device* d) {
  Log("OnResetDevice\n");
  if (!m_dialogManager.OnD3D9ResetDevice()) return false;
  if (m_lineDrawer) m_lineDrawer->OnResetDevice();
  const int w = d->BackBufferWidth(), h = d->BackBufferHeight();
  CreateOverlayFonts(w, h);
  m_regions = ComputeScreenRegions(w, h);
  if (!m_layout->Layout(*this, w, h)) return false;
  if (m_screen.laidOut) m_regions = m_screen.regions;
  m_parts.keyboard->RefreshKeyCaptions(*this);
  m_sprite = d->CreateSprite();
  if (!m_sprite) return false;
  m_parts.scene->OnReset(kFieldOfView, h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f, kNearPlane,
                         kFarPlane, w, h);
  m_parts.pages->ReapplyPageState(*this);
  m_pacer.SetRefreshRate(m_surface->RefreshHz());
  m_pacer.Invalidate();
  m_renderEnabled = true;
  // The frames from here on draw at this size (what automation can wait on).
  Log("View: laid out for %d x %d\n", w, h);
  return true;
}

void CSonglistView::OnLostDevice() {
  // Drawing goes off before anything is released. The line and the fonts are told and kept, while
  // the sprite is dropped, because OnResetDevice makes a new one each time.
  m_renderEnabled = false;
  m_dialogManager.OnD3D9LostDevice();
  m_parts.scene->OnLost();
  if (m_lineDrawer) m_lineDrawer->OnLostDevice();
  for (auto& f : m_overlayFonts) {
    if (f) f->OnLostDevice();
  }
  m_sprite.reset();
}

void CSonglistView::OnDestroyDevice() {
  CDXUTIMEEditBox::Uninitialize();
  WriteSetting(settings::kLock, m_lock);
  WriteSetting(settings::kOnKeyboard, m_keyboardMode);
  WriteSetting(settings::kAlbum, Catalogue().m_indexMode);
  WriteSetting(settings::kCapsLock, m_capsLock);
  m_dialogManager.OnD3D9DestroyDevice();
  m_parts.scene->OnDestroyed();
  for (auto& f : m_overlayFonts) f.reset();
  if (m_parts.pictures) m_parts.pictures->OnDestroyed();
  if (m_parts.remote) m_parts.remote->OnDestroyed();
  for (int i = 0; i < kScreenDialogCount; ++i) m_screen.Get(static_cast<ScreenDialog>(i)).SetLineDrawer(nullptr);
  m_lineDrawer.reset();
  m_deviceCreated = false;
}

// --- the frame ---------------------------------------------------------------

void CSonglistView::InjectInput(const gfx::InputEvent& e) { m_injected.push_back(e); }

bool CSonglistView::ProcessInput(std::uint32_t now) {
  std::vector<gfx::InputEvent> events;
  gfx::InputEvent e;
  while (m_surface->PollInput(&e)) events.push_back(e);
  // Injected input takes the window's way: press-and-hold turns a still
  // press into a right press. A hold that is due fires before a release
  // that comes in the same turn, as it would have between two turns.
  if (!m_injected.empty()) m_injectedHold.Tick(now, &events);
  while (!m_injected.empty()) {
    gfx::InputEvent in = m_injected.front();
    m_injected.pop_front();
    in.time_ms = now;
    m_injectedHold.Feed(in, now, &events);
  }
  m_injectedHold.Tick(now, &events);
  for (const gfx::InputEvent& ev : events) {
    if (ev.type == gfx::InputType::kQuit) {
      m_frame->PostMessage(WM_CLOSE, 0, 0);
      continue;
    }
    if (ev.type == gfx::InputType::kResize) {
      m_frame->OnSize(ev.width, ev.height);
      continue;
    }
    if (ev.type == gfx::InputType::kContextLost) {
      if (gfx::Device* d = device()) d->Recreate();
      continue;
    }
    // A minimise or maximise through the window manager reaches the frame as
    // the system command, so the frame keeps its show state and the
    // "FrameMaximize" setting. The frame's own Show then asks the window for
    // the state it already has, which the window ignores.
    if (ev.type == gfx::InputType::kWindowMinimized || ev.type == gfx::InputType::kWindowMaximized ||
        ev.type == gfx::InputType::kWindowRestored) {
      const std::uintptr_t command = ev.type == gfx::InputType::kWindowMinimized   ? SC_MINIMIZE
                                     : ev.type == gfx::InputType::kWindowMaximized ? SC_MAXIMIZE
                                                                                   : SC_RESTORE;
      m_frame->PostMessage(WM_SYSCOMMAND, command, 0);
      continue;
    }
    // Pause stops the scene's time; no other key has a meaning of its own
    // (Escape does not quit, Alt+Enter does not switch to full screen).
    if (ev.type == gfx::InputType::kKeyDown && ev.key == gfx::VK_PAUSE && !ev.repeat) {
      m_timePaused = !m_timePaused;
      continue;
    }
    MsgProc(ev);
  }
  return !events.empty();
}

void CSonglistView::FrameRender() {
  if (s_activeView == nullptr) return;
  const std::uint32_t now = Now();
  float elapsed = m_pacer.ElapsedSeconds(now);
  if (elapsed > kMaxFrameSeconds) elapsed = kMaxFrameSeconds;
  if (m_timePaused) elapsed = 0;
  // The scene moves by the time that passed since it last moved, not by
  // frames: the room draws itself again only when it has moved visibly.
  double scene_elapsed = m_sceneMoved ? static_cast<double>(now - m_sceneMoveTime) / 1000.0 : 0.0;
  if (scene_elapsed > kMaxSceneSeconds) scene_elapsed = kMaxSceneSeconds;
  if (m_timePaused) scene_elapsed = 0;

  if (ProcessInput(now)) m_pacer.InvalidateForInput();
  gfx::Device* d = device();
  if (d != nullptr && d->IsReady() && m_renderEnabled) {
    // The answer to a touch is drawn first, and what follows from it in
    // the next frames (a page filled, a fade): the room catches up after.
    if (m_pacer.AnswersInput()) {
      m_answeringInput = true;
      m_inputAnswerUntil = now + kInputAnswerMs;
    }
    if (m_answeringInput && Due(now, m_inputAnswerUntil)) m_answeringInput = false;
    if (m_answeringInput) m_parts.scene->DeferRedraw();
    m_sceneMoved = true;
    m_sceneMoveTime = now;
    OnFrameMove(elapsed, scene_elapsed);
    OnFrameRender(elapsed);
    const std::uint64_t unchanged = d->UnchangedPresents();
    d->Present();
    m_pacer.FrameDrawn(now, d->UnchangedPresents() == unchanged);
  }
  // The time after the frame, not before it: on a loaded machine a frame can
  // take a good part of a second, and a step timed from its start (a hold
  // above all) would be cut short by that much. Every call reads the clock
  // when it is made, so the runner never sees time go back.
  AdvanceAutomation(Now());
}

void CSonglistView::SetAutomation(std::unique_ptr<CAutomationRunner> runner,
                                  std::unique_ptr<IAutomationTarget> target) {
  m_automation = std::move(runner);
  m_automationTarget = std::move(target);
  // Cleared so that a new script plays even when an earlier one has ended.
  m_automationDone = false;
}

void CSonglistView::AdvanceAutomation(std::uint32_t now) {
  // The done flag keeps the log line and the close message to one per script, as frames can still
  // run before the frame has closed.
  if (!m_automation || m_automationDone) return;
  if (m_automation->Advance(now)) return;
  m_automationDone = true;
  Log("Automation: done, %d steps, %d failed\n", m_automation->StepsRun(), m_automation->Failures());
  m_frame->PostMessage(WM_CLOSE, 0, 0);
}

// The targets are put together for each event because the regions can change with every reset. The
// lambdas capture the view and are used only during this call.
bool CSonglistView::MsgProc(const gfx::InputEvent& e) {
  RoutingTargets t;
  t.language_bar = &m_screen.languageBar;
  t.header = m_regions.header;
  t.open_lock_popup = [this] { m_parts.pages->OpenLockPopup(*this); };
  t.tab_bar = &m_screen.tabBar;
  t.keyboard = &m_screen.keyboard;
  t.popups = {&m_screen.lockPopup, &m_screen.reservePopup, &m_screen.settingsPopup, &m_screen.queueItemPopup};
  t.panels = {&m_screen.transportBar, &m_screen.listPanel, &m_screen.mixerPanel};
  t.camera = [this](const gfx::InputEvent& ev) { return m_parts.scene->HandleInput(ev); };
  return RouteMessage(t, e);
}

void CSonglistView::OnFrameMove(float, double scene_elapsed) {
  const std::uint32_t now = Now();
  // 1.
  m_parts.scene->Turn(static_cast<float>(scene_elapsed * kTurnRadiansPerSecond));
  m_appTime += scene_elapsed;
  m_parts.scene->SetTime(m_appTime);
  // 2.
  TrackKeyboard(now);
  // 3.
  SearchAsYouType();
  // 4.
  if (m_parts.pictures) m_parts.pictures->Poll();
  KeepLockPopupAboveMixerPage();
  // The phone remote's view of the room, when it is on.
  if (m_parts.remote) m_parts.remote->FrameMove(*this);
}

void CSonglistView::KeepLockPopupAboveMixerPage() {
  // The mixer's web page is a window of its own over this one: while the lock
  // popup is up the page is hidden, and it comes back when the popup goes,
  // unless a page change meanwhile put it away (Reset goes home).
  IMixerDialog* web = m_frame != nullptr ? m_frame->MixerDialog() : nullptr;
  const bool popup = m_screen.lockPopup.GetVisible();
  if (popup && web != nullptr && web->IsShown()) {
    web->Hide();
    m_mixerPageUnderLock = true;
    Log("View: mixer page hidden under the lock popup\n");
  } else if (!popup && m_mixerPageUnderLock) {
    m_mixerPageUnderLock = false;
    if (web != nullptr && !web->IsShown()) web->Show();
  }
}

CDXUTEditBox* CSonglistView::EditTarget() {
  CDXUTDialog* dialog = nullptr;
  switch (m_focusedEditId) {
    case IDC_LIST_SEARCH:
      dialog = &m_screen.listPanel;
      break;
    case IDC_RESERVE_NAME:
      dialog = &m_screen.reservePopup;
      break;
    case IDC_LOCK_PASSWORD:
      dialog = &m_screen.lockPopup;
      break;
    case IDC_SETTINGS_ADDRESS:
      dialog = &m_screen.settingsPopup;
      break;
    default:
      return nullptr;
  }
  // The IME edit box is tried first, and a plain one with the same id serves where there is none.
  // The result is null when the dialog has neither.
  if (CDXUTIMEEditBox* ime = dialog->GetIMEEditBox(m_focusedEditId)) return ime;
  return dialog->GetEditBox(m_focusedEditId);
}

void CSonglistView::FocusEditTarget() {
  CDXUTEditBox* c = EditTarget();
  if (c != nullptr && c->CanHaveFocus()) c->m_pDialog->RequestFocus(c);
}

bool CSonglistView::FindSongs(std::u16string_view keyword, const char* source) {
  // The exchange tests and takes the flag in one step, so a second search is dropped and not
  // queued. The index is prepared before the search, which still scans the list if the index is
  // not ready.
  if (m_searchBusy.exchange(1) != 0) return false;
  ++m_songSearches;
  PrepareSearchIndex();
  SongListFind(Catalogue(), *this, SearchSettings(), keyword, source);
  m_searchBusy.store(0);
  return true;
}

void CSonglistView::ShowGuestMessage(std::u16string text, std::uint32_t ms) {
  m_guestMessage = std::move(text);
  m_guestMessageExpiry = Now() + ms;
  if (m_guestMessageExpiry == 0) m_guestMessageExpiry = 1;
  m_pacer.Invalidate();
  m_pacer.RedrawAt(m_guestMessageExpiry);
}

std::u16string_view CSonglistView::GuestMessage() {
  if (m_guestMessageExpiry == 0) return {};
  if (Due(Now(), m_guestMessageExpiry)) {
    m_guestMessageExpiry = 0;
    m_guestMessage.clear();
    return {};
  }
  return m_guestMessage;
}

void CSonglistView::HideKeyboard() {
  // Only the focus is cleared. The keyboard goes when TrackKeyboard sees the text-entry flag
  // change at the next frame move.
  if (CDXUTEditBox::IsTextEntryActive()) CDXUTDialog::ClearFocus();
}

void CSonglistView::SendCentreTouch() {
  gfx::InputEvent e =
      gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, m_regions.centre.left, m_regions.centre.top);
  MsgProc(e);
}

void CSonglistView::TrackKeyboard(std::uint32_t now) {
  // A page change that hides the box being typed into (the search box when
  // the guest goes to the queue) ends the typing: the keyboard goes at once
  // rather than staying over the page's controls.
  bool box_hidden = false;
  if (CDXUTEditBox::IsTextEntryActive()) {
    CDXUTEditBox* box = EditTarget();
    const bool shown = box != nullptr && box->GetVisible() && box->m_pDialog != nullptr && box->m_pDialog->GetVisible();
    if (box != nullptr && box->m_bHasFocus && !shown) {
      CDXUTDialog::ClearFocus();
      box_hidden = true;
    }
  }
  const bool entry = CDXUTEditBox::IsTextEntryActive();
  bool changed = entry != m_textEntrySeen;
  m_textEntrySeen = entry;
  if (m_keyboardMode == 0) return;

  // A system keyboard that cannot be shown (not installed, no session bus,
  // did not start) gives way to the in-interface one, saying why once.
  int mode = m_keyboardMode;
  if (mode == 2) {
    const std::string why = m_parts.windows_keyboard->Unavailable();
    if (!why.empty()) {
      if (!m_systemKeyboardFallback) {
        m_systemKeyboardFallback = true;
        Log("System keyboard: %s: the client's own keyboard is used\n", why.c_str());
        changed = true;  // shown now if a box takes text already
      }
      mode = 1;
    }
  }

  if (mode == 2) {
    IViewWindowsKeyboard* osk = m_parts.windows_keyboard.get();
    if (changed) {
      m_keyboardShown = entry;
      if (entry) {
        osk->Show();
        FocusEditTarget();
      } else {
        osk->Close();
      }
      m_keyboardPollTime = now + kKeyboardPollMs;
      return;
    }
    if (m_keyboardShown && Due(now, m_keyboardPollTime)) {
      // The customer closed the keyboard: the edit control gives up the focus.
      if (!osk->WindowOpen()) {
        m_keyboardShown = false;
        SendCentreTouch();
      }
      m_keyboardPollTime = now + kKeyboardPollMs;
    }
    return;
  }

  // The in-interface keyboard.
  if (changed) {
    if (entry) {
      m_keyboardHideTime = 0;
      m_keyboardShown = true;
      m_screen.keyboard.SetVisible(true);
      m_screen.keyboard.Refresh();
      m_parts.keyboard->RefreshKeyCaptions(*this);
      m_captionsEditId = m_focusedEditId;
      FocusEditTarget();
    } else {
      m_keyboardHideTime = box_hidden ? now : now + kKeyboardHideMs;
      if (m_keyboardHideTime == 0) m_keyboardHideTime = 1;
    }
  }
  if (m_keyboardHideTime != 0 && Due(now, m_keyboardHideTime)) {
    m_keyboardHideTime = 0;
    if (!CDXUTEditBox::IsTextEntryActive()) {
      m_keyboardShown = false;
      m_screen.keyboard.SetVisible(false);
      Log("View: keyboard put away\n");
      // A composition on it ends with it.
      m_keyComposition.clear();
    }
  }
  // The keys' layout may differ from box to box (the search box's phonetic
  // one).
  if (m_keyboardShown && m_captionsEditId != m_focusedEditId) {
    m_captionsEditId = m_focusedEditId;
    m_parts.keyboard->RefreshKeyCaptions(*this);
  }
}

// The result points at the frame's tables and the view's index, so it is made fresh for each use
// and must not outlive either.
SongSearchSettings CSonglistView::SearchSettings() {
  SongSearchSettings s;
  s.tables = &m_frame->m_phoneticTables;
  s.input_language = CDXUTIMEEditBox::GetInputLanguage();
  s.player_converts = m_frame->link() != nullptr && m_frame->link()->http().converts();
  s.index = &m_searchIndex;
  s.index_builds = false;  // made ahead (RequestSearchIndex); scanned until then
  return s;
}

// Called on each frame move while the search field is the target, so it has to be cheap when
// nothing changed. It compares list, fields, conversion and generation with the last request and
// asks for a new index only when one of them differs.
void CSonglistView::PrepareSearchIndex() {
  if (!CDXUTEditBox::IsTextEntryActive() || building()) return;
  const CListState& browse = Catalogue().m_listStates[0];
  if (browse.m_list == nullptr) return;
  const SongSearchSettings s = SearchSettings();
  PreparedSearch want;
  want.list = browse.m_list;
  want.choice = SearchFieldsFor(browse.m_pageMode, Catalogue().m_lists.indexKeyCode);
  want.player_converts = s.player_converts;
  want.generation = m_listsGeneration;
  if (m_searchPrepared && want == m_preparedSearch) return;
  m_preparedSearch = want;
  m_searchPrepared = true;
  RequestSearchIndex();
}

void CSonglistView::RequestSearchIndex() {
  if (building() || m_frame == nullptr) return;
  // The browsed list; when that is no list of songs (the queue, the home
  // page), the title list, which the guest searches most.
  const CListState& browse = Catalogue().m_listStates[0];
  const LineList* list = browse.m_list;
  int page_mode = browse.m_pageMode;
  // The cast also gives null for a null list, so a missing list falls back to the titles as well.
  if (dynamic_cast<const RecordRefList*>(list) == nullptr) {
    list = &Catalogue().m_lists.title;
    page_mode = kPageTitles;
  }
  const SongSearchSettings s = SearchSettings();
  const SearchFieldChoice choice = SearchFieldsFor(page_mode, Catalogue().m_lists.indexKeyCode);
  const std::uint32_t started = Now();
  const std::size_t entries = list->size();
  if (entries == 0) return;
  // The lists live as long as the view; a hand-over cancels the request
  // before it replaces them, and the index checks the records it is given.
  m_searchAhead.Request(&m_searchIndex, *list, choice, *s.tables, s.player_converts, [started, entries] {
    Log("Search: readings of %zu entries ready, %u ms\n", entries, static_cast<unsigned>(Now() - started));
    return true;
  });
}

void CSonglistView::SearchAsYouType() {
  if (m_focusedEditId != IDC_LIST_SEARCH) return;
  PrepareSearchIndex();
  const std::u16string& composition = CDXUTIMEEditBox::GetCompositionString();
  if (composition == m_lastSearchText) return;
  m_lastSearchText = composition;
  if (composition.empty()) return;
  if (m_searchBusy.exchange(1) != 0) return;

  CDXUTIMEEditBox* field = m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  const std::u16string typed_text = field ? field->GetText() : std::u16string();
  const std::u16string keyword =
      CompositionKeyword(typed_text, composition, CDXUTIMEEditBox::GetInputLanguage(), &m_frame->m_phoneticTables);
  ++m_searchRuns;
  ++m_songSearches;
  // What the input method composes, and the keyword it searched as (a
  // system input method's characters stand for their syllables).
  Log("View: composition [%s] searched as [%s]\n", platform::Utf16ToUtf8(composition).c_str(),
      platform::Utf16ToUtf8(keyword).c_str());
  SongListFind(Catalogue(), *this, SearchSettings(), keyword, "FRAME");
  m_searchBusy.store(0);
}

void CSonglistView::OnFrameRender(float elapsed) {
  gfx::Device* d = device();
  // 1.
  d->Clear(kClearColor, 1.0f);
  // 2.
  m_parts.scene->Render();
  // 3.
  PictureDrawContext pictures;
  pictures.width = d->BackBufferWidth();
  pictures.height = d->BackBufferHeight();
  pictures.list_panel_visible = m_screen.listPanel.GetVisible();
  pictures.filter_setting = LinkView().picture_filter;
  if (m_parts.pictures) m_parts.pictures->DrawPictures(m_sprite.get(), pictures);
  // 4.
  if (m_screen.languageBar.GetVisible()) m_screen.languageBar.OnRender(elapsed);
  // 5.
  m_parts.pages->ArrangePage(*this);
  // 6. The tab bar always; the others while visible.
  m_screen.tabBar.OnRender(elapsed);
  auto draw = [elapsed](CDXUTDialog& dialog) {
    if (dialog.GetVisible()) dialog.OnRender(elapsed);
  };
  draw(m_screen.transportBar);
  if (m_screen.listPanel.GetVisible()) {
    m_parts.pages->FillRows(*this, 0);
    m_screen.listPanel.OnRender(elapsed);
  }
  if (m_screen.mixerPanel.GetVisible()) {
    m_parts.pages->FillRows(*this, 1);
    m_screen.mixerPanel.OnRender(elapsed);
  }
  draw(m_screen.settingsPopup);
  draw(m_screen.queueItemPopup);
  draw(m_screen.lockPopup);
  draw(m_screen.reservePopup);
  // 7.
  if (m_parts.pictures) m_parts.pictures->DrawCallOverlays(m_sprite.get(), pictures);
  // The phone remote's QR code (home and queue pages), under the notice.
  if (m_parts.remote) m_parts.remote->Draw(*this, m_sprite.get());
  // 8. The player's notice until its deadline.
  if (CServerLink* link = m_frame->link()) {
    LinkState& st = link->state();
    if (st.notice_deadline != 0) {
      const std::uint32_t now = Now();
      if (!Due(now, st.notice_deadline)) {
        COutlinedText drawer({m_overlayFonts[0].get(), m_overlayFonts[1].get(), m_overlayFonts[2].get()},
                             m_sprite.get());
        drawer.Begin(now);
        DrawNotice(drawer, st.notice_text, d->BackBufferWidth(), m_regions.footer.top, d->BackBufferHeight());
        drawer.End();
      } else {
        st.notice_deadline = 0;
      }
    }
  }
  // The wait window while the catalogue is fetched or sorted.
  m_parts.pages->DrawWaitWindow(*this);
  // 9.
  draw(m_screen.keyboard);
  // 10. The decorative lines are the dialogs' own outlines and row lines,
  // drawn with each dialog above.
}
