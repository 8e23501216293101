// CSonglistView: the one view of the touch screen. It owns the device's
// callbacks, the dialogs of the interface, the overlay fonts and sprite, and
// routes every input event to the dialogs in a fixed order; the catalogue,
// the index builder and the page state come from the headless view it extends
// (shell/headless_view.h), so that the frame and the link see one view with a
// screen or without.
//
// Life: InitialUpdate (the first builds the dialogs and starts the device),
// then command 101 from the application's idle handler runs one frame: input,
// frame move, frame render, present. Rendering is enabled at the end of each
// device reset and disabled when the device is lost. The view sets no timers:
// its delays (keyboard poll and hide, the notice) are deadlines on the
// millisecond clock, tested every frame.
//
// Escape never quits and Alt+Enter never toggles full screen: the view gives
// neither a meaning. Pause stops the scene's time and starts it again.
//
// The parts that later work builds (the room, the picture channel, the
// Windows keyboard, the pages and list rows, the lock popup, the recorder, the
// event handler) are reached through ViewParts (view_parts.h); the dialogs'
// controls and their places through IScreenLayout.
//
// Window thread only, except the search-busy flag (an atomic exchange).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/song_search.h"
#include "catalogue/song_search_ahead.h"
#include "catalogue/song_search_index.h"
#include "shell/headless_view.h"
#include "ui/automation.h"
#include "ui/control_ids.h"
#include "ui/frame_pacing.h"
#include "ui/gfx/press_hold.h"
#include "ui/gfx/types.h"
#include "ui/outlined_text.h"
#include "ui/screen_dialogs.h"
#include "ui/toolkit/dialog.h"
#include "ui/toolkit/resource_manager.h"
#include "ui/view_parts.h"
#include "ui/view_surface.h"

class CMainFrame;
class CSonglistView;

// Builds the dialogs and their controls (once) and places everything for a
// back-buffer size (every reset). The view's own is the screen layout of
// screen_layout.h; tests give others.
class IScreenLayout {
 public:
  virtual ~IScreenLayout() = default;
  virtual void Build(CSonglistView& view) = 0;
  virtual bool Layout(CSonglistView& view, int width, int height) = 0;
};

// The screen layout of screen_layout.h, with the inputs the view and the
// player give it.
std::unique_ptr<IScreenLayout> MakeStandardScreenLayout();

// Frame timing.
inline constexpr std::uint32_t kKeyboardPollMs = 850;
inline constexpr std::uint32_t kKeyboardHideMs = 200;
inline constexpr gfx::Color kClearColor = 0xFF2D32AA;
// The room turns by π/100 radians a second.
inline constexpr double kTurnRadiansPerSecond = 3.14159265358979323846 / 100.0;
inline constexpr int kMuteMemorySlots = 64;
inline constexpr int kMuteNothing = 255;
inline constexpr char kTitleFileName[] = "title.txt";
inline constexpr char kViewReadyLog[] = "CSonglistView::OnInitialUpdate()\n";
inline constexpr int kPictureTextureWidth = 640, kPictureTextureHeight = 480;
inline constexpr std::uint32_t kGuestMessageMs = 4000;

class CSonglistView : public CHeadlessView, public ISongSearchPanel {
 public:
  CSonglistView(CMainFrame* frame, IViewSurface* surface, bool cjk_keyboard, ViewParts parts = {},
                std::unique_ptr<IScreenLayout> layout = nullptr);
  ~CSonglistView() override;

  // The process-wide view, set by the first initial update.
  static CSonglistView* ActiveView() { return s_activeView; }

  // IClientView
  bool InitialUpdate() override;
  void Shutdown() override;
  bool RenderReady() override { return m_renderEnabled; }
  void FrameRender() override;
  // Paced (songlist_view_pacing.cpp): input every turn, a frame only when one
  // is due (frame_pacing.h).
  void IdleTurn(unsigned idle_count) override;
  // The screen's parts say here that what they draw changed, or will at a
  // time (frame_pacing.h).
  CFramePacer& pacer() { return m_pacer; }

  // ILinkHost / ICatalogueHost, where the screen has more to do.
  bool ScreenReady() override { return m_initialised; }
  bool SettingsPopupOpen() override;
  bool ListPanelVisible() override;
  void EnablePageTabs(bool on) override;
  void EmptyRowLists() override;
  void RefreshPanel() override;
  // The page changes the link and the builder ask for go to the page logic.
  void ShowHome() override;
  void RefreshQueuePage() override;
  void RefreshFavouritesPage() override;
  void ShowQueue() override;
  void SetTitleText(std::u16string_view text) override;
  void SetIndexCaption(std::u16string_view caption) override;
  void SetListRange(int range_end, int pos) override;
  void ResetLanguageChoices() override;
  void AddLanguageChoice(std::u16string_view name, int data) override;
  void SelectLanguageChoice(int k) override;
  void SyncFavouritesLanguage(int selected_language) override;
  void UpdatePlayerControls() override;
  // A keyboard of the old mode that shows goes; while an edit box takes
  // text, the next frame brings the new mode's keyboard.
  void SetKeyboardMode(int mode) override;
  // The code of the language the list panel's selector shows; empty for ALL.
  std::u16string SelectedLanguageCode() override;
  // The fetched shared favourites shown, while the favourites page is the
  // one the guest looks at.
  void ShowSharedFavourites() override;
  void RefreshMixerPage() override;

  // ISongSearchPanel
  bool HasScrollBar() override;
  int ScrollPosition() override;
  void SetScrollRange(int range_end) override;
  void SetScrollPosition(int position) override;
  void EnableGroupButtons(bool on) override;
  void EndSearch(std::u16string_view text) override;
  StringLineList& SearchResults() override { return m_searchResults; }

  // Input from outside the window (automation): it takes the same way as the
  // window's, press-and-hold included, at the next frame.
  void InjectInput(const gfx::InputEvent& e);
  // Injected input that the next frame will route.
  std::size_t PendingInput() const { return m_injected.size(); }
  // A script to play, a step or more every frame; when it ends the frame is
  // closed.
  void SetAutomation(std::unique_ptr<CAutomationRunner> runner, std::unique_ptr<IAutomationTarget> target);
  CAutomationRunner* automation() { return m_automation.get(); }
  bool PlaysAutomation() override { return m_automation != nullptr; }
  bool AutomationPassed() override {
    return m_automation != nullptr && m_automation->Finished() && m_automation->Failures() == 0;
  }
  // Routes one event to the dialogs; true when one used it.
  bool MsgProc(const gfx::InputEvent& e);

  // The framework's steps (public for tests).
  bool OnCreateDevice(gfx::Device* device);
  bool OnResetDevice(gfx::Device* device);
  void OnLostDevice();
  void OnDestroyDevice();
  void OnFrameMove(float elapsed, double scene_elapsed);
  void OnFrameRender(float elapsed);

  // The pending hide of the in-interface keyboard is dropped (a key press).
  void CancelKeyboardHide() { m_keyboardHideTime = 0; }
  // Withdraws the request for the keyboard: the edit box that takes text
  // gives up the focus, and the keyboard goes as when the guest leaves the
  // box (the in-interface one after its short delay, the system one at once).
  void HideKeyboard();
  // The edit box the keyboard types into (m_focusedEditId), or null.
  CDXUTEditBox* EditTarget();
  // That edit box takes the focus (when it can).
  void FocusEditTarget();
  // A left press at the centre region's origin, routed as the window's: a
  // touch beside the edit boxes, so the one with the focus gives it up.
  void SendCentreTouch();
  // The song search of the list panel with the keyword (source names the
  // caller in the log: "EVENT", "LOCAL", "FRAME"), unless one is running
  // (m_searchBusy, taken and released here). False when it was dropped.
  bool FindSongs(std::u16string_view keyword, const char* source);

  // ICatalogueHost: a reloaded catalogue turns the reading annotation off.
  void TurnReadingsOff() override;

  // The dialog of a name as automation and the screen dump write it
  // ("tab-bar", "language-bar", ...); null for an unknown name.
  CSongDXUTDialog* DialogByName(std::string_view name);
  CSongDXUTDialog& Dialog(ScreenDialog which) { return m_screen.Get(which); }

  // A short line for the guest on the list panel's message line (a
  // reservation made), shown for ms; the page logic draws it.
  void ShowGuestMessage(std::u16string text, std::uint32_t ms = kGuestMessageMs);
  // The guest's line while it is due, else empty.
  std::u16string_view GuestMessage();

  // The view keeps the surface it draws on (made for it alone).
  void AdoptSurface(std::unique_ptr<IViewSurface> surface) {
    m_ownedSurface = std::move(surface);
    m_surface = m_ownedSurface.get();
  }
  IViewSurface* surface() { return m_surface; }
  gfx::Device* device() { return m_surface ? m_surface->Device() : nullptr; }
  CMainFrame* frame() { return m_frame; }
  ViewParts& parts() { return m_parts; }
  bool initialised() const { return m_initialised; }
  bool time_paused() const { return m_timePaused; }

  // --- the view's state, read and written by the screen's other parts.
  // The manager comes first: the dialogs leave it when they go.
  CDXUTDialogResourceManager m_dialogManager;
  CScreenDialogs m_screen;
  std::array<std::unique_ptr<gfx::Font>, 3> m_overlayFonts;
  std::unique_ptr<gfx::Sprite> m_sprite;
  std::unique_ptr<gfx::Line> m_lineDrawer;
  ScreenRegions m_regions;

  int m_keyboardMode = 1;  // setting "onKeyborad"
  bool m_keyboardShown = false;
  std::uint32_t m_keyboardPollTime = 0;
  std::uint32_t m_keyboardHideTime = 0;
  bool m_textEntrySeen = false;  // the text-entry flag at the last frame move
  int m_capsLock = 0;            // setting "bCapsLock"
  int m_keyShift = 0;            // the keyboard's Shift, 0 or 1
  int m_focusedEditId = IDC_LIST_SEARCH;
  std::u16string m_lastSearchText;
  // What the in-interface keyboard composes in the search box with a Chinese
  // input language, as typed (pinyin letters and apostrophes, or Zhuyin
  // symbols); the box shows it as its composition. Empty: no composition.
  std::u16string m_keyComposition;
  // The mixer's web page is hidden while the lock popup is up, to come back
  // when it goes; a page change meanwhile clears this.
  bool m_mixerPageUnderLock = false;
  std::atomic<int> m_searchBusy{0};
  int m_lock = 0;  // setting "Lock"
  // The staff call the transport bar's Call last sent (0 or 1): its state
  // for a player that reports no call state of its own.
  int m_transportCall = 0;
  // The write page shows (it keeps list state 0 and its mode).
  bool m_writePage = false;
  // The catalogue line the reserve popup shows, and the queue row the queue
  // item popup shows (empty once it is done).
  std::u16string m_reserveSongLine;
  std::u16string m_queueEntry;
  // What was typed into the lock code box, unmasked (the box shows one "*"
  // a character). Never written anywhere.
  std::u16string m_lockEntry;
  // Wrong lock codes in a row and the lock-out they started (the rules are
  // features/lock/lock_out.h). Kept for the run only.
  struct LockOutState {
    int wrong_in_row = 0;
    int lock_outs = 0;  // started since the last right code
    bool running = false;
    std::uint32_t until = 0;  // TimeGetTime when the running one ends
  };
  LockOutState m_lockOut;
  std::array<int, kMuteMemorySlots> m_muteMemory{};
  std::u16string m_titleColumn = u"Title", m_artistColumn = u"Artist", m_indexColumn = u"Index";
  int m_searchRuns = 0;    // searches started by the frame move
  int m_songSearches = 0;  // every search run, the frame move's and FindSongs'
  // The page state (the list states themselves are the catalogue's).
  // Up to four saved copies of list state 0, the newest last.
  static constexpr int kPageHistorySlots = 4;
  std::array<CListState, kPageHistorySlots> m_pageHistory{};
  int m_historyDepth = 0;
  // The key of the letter group in view, shown on button 15.
  std::u16string m_groupKey;
  // Rows of Chinese songs carry their readings (pinyin, Zhuyin) when on. A
  // build or a language switch that loads new lists turns it off, and button
  // 176 reads " M " again.
  bool m_readingAnnotation = false;
  // The language the favourites page filters by (0 all, k the k-th).
  int m_favouritesLanguage = 0;
  // The rows the favourites and mixer pages show, copied from the link's.
  StringLineList m_favouriteRows;
  // The level text of a mixer row (format, level, row); unset: the level as
  // the list holds it.
  std::function<std::u16string(int format, int level, int row)> m_mixerLevelText;
  // The wait window while the player is looked for or the catalogue is
  // fetched or sorted: shown with its text and where it was drawn, and the
  // time of the link's last try while it is down (HH:MM:SS, empty else), for
  // the dump.
  struct WaitWindow {
    bool shown = false;
    std::u16string text;
    gfx::Rect rect{};
    std::u16string last_try;
  };
  WaitWindow m_waitWindow;
  // The readings index the search as you type uses (see PrepareSearchIndex).
  const CSongSearchIndex& search_index() const { return m_searchIndex; }
  const CSongSearchAhead& search_ahead() const { return m_searchAhead; }

 private:
  static void OnGuiEventCallback(unsigned event, int control_id, CDXUTControl* control, void* context);
  void RegisterCallbacks();
  void CreateDialogs();
  void TrackKeyboard(std::uint32_t now);
  void SearchAsYouType();
  void KeepLockPopupAboveMixerPage();
  SongSearchSettings SearchSettings();
  void PrepareSearchIndex();
  void RequestSearchIndex();
  // True when any input came.
  bool ProcessInput(std::uint32_t now);
  // Something on the screen moves by itself now (the room, the pictures, the
  // caret of the focused edit box).
  bool Animating();
  // The view's own times at which the screen changes without an event.
  void NoteDeadlines();
  void CreateOverlayFonts(int width, int height);
  friend class CStandardScreenLayout;

  static CSonglistView* s_activeView;

  // Goes after everything else the view owns (the device lives in it).
  std::unique_ptr<IViewSurface> m_ownedSurface;
  IViewSurface* m_surface;
  ViewParts m_parts;
  std::unique_ptr<IScreenLayout> m_layout;
  // Readings of the browsed list worked out ahead, so that a keystroke does
  // not convert 200 000 entries again: made on the work threads
  // (song_search_ahead.h) after a build's hand-over or a language switch
  // (RefreshPanel), and when the search field takes text entry on a list
  // without them; a keystroke before they are ready scans the list.
  CSongSearchIndex m_searchIndex;
  // After the index it hands its work to: goes first.
  CSongSearchAhead m_searchAhead;
  unsigned m_listsGeneration = 0;
  struct PreparedSearch {
    const LineList* list = nullptr;
    SearchFieldChoice choice;
    bool player_converts = false;
    unsigned generation = 0;
    bool operator==(const PreparedSearch&) const = default;
  };
  PreparedSearch m_preparedSearch;
  bool m_searchPrepared = false;
  bool m_initialised = false;
  bool m_callbacksRegistered = false;
  bool m_renderEnabled = false;
  bool m_timePaused = false;
  double m_appTime = 0;  // seconds of frame moves, without the paused ones
  // The scene's clock: when the last frame moved it. The room turns with
  // the time that passed, however seldom frames come.
  bool m_sceneMoved = false;
  std::uint32_t m_sceneMoveTime = 0;
  bool m_answeringInput = false;
  std::uint32_t m_inputAnswerUntil = 0;  // the room waits until then
  CFramePacer m_pacer;
  std::uint64_t m_busyTurnsSeen = 0;
  gfx::PressHoldDetector m_injectedHold;
  std::deque<gfx::InputEvent> m_injected;
  bool m_deviceCreated = false;
  std::unique_ptr<IAutomationTarget> m_automationTarget;
  std::unique_ptr<CAutomationRunner> m_automation;
  bool m_automationDone = false;
  void AdvanceAutomation(std::uint32_t now);
  int m_linkKeyboardMode = 0;             // the room status's keyboard mode last seen
  int m_captionsEditId = 0;               // the edit box the key captions were set for
  bool m_systemKeyboardFallback = false;  // mode 2 uses the in-interface keyboard
  std::u16string m_guestMessage;
  std::uint32_t m_guestMessageExpiry = 0;  // 0: none
};
