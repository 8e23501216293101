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
#include <memory>
#include <string>
#include <vector>

#include "catalogue/song_search.h"
#include "catalogue/song_search_ahead.h"
#include "catalogue/song_search_index.h"
#include "ui/automation.h"
#include "ui/frame_pacing.h"
#include "shell/headless_view.h"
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

// Control ids the view itself names.
inline constexpr int kTabHome = 4, kTabIndex = 5, kTabTitle = 6, kTabArtist = 7, kTabQueue = 8;
inline constexpr int kTabMixer = 22, kTabFavorite = 24;
inline constexpr int kSearchFieldId = 18;
inline constexpr int kScrollBarId = 19;
inline constexpr int kGroupPrevId = 14, kGroupKeyId = 15, kGroupNextId = 16;

// The screen layout of screen_layout.h, with the inputs the view and the
// player give it.
std::unique_ptr<IScreenLayout> MakeStandardScreenLayout();

// Frame timing.
inline constexpr std::uint32_t kKeyboardPollMs = 850;
inline constexpr std::uint32_t kKeyboardHideMs = 200;
inline constexpr gfx::Color kClearColor = 0xFF2D32AA;
inline constexpr int kMuteMemorySlots = 64;
inline constexpr int kMuteNothing = 255;
inline constexpr char kTitleFileName[] = "title.txt";
inline constexpr char kViewReadyLog[] = "CSonglistView::OnInitialUpdate()\n";
inline constexpr int kPictureTextureWidth = 640, kPictureTextureHeight = 480;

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
  const LineList* SearchResultList() override { return &m_searchResults; }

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
  void OnFrameMove(float elapsed);
  void OnFrameRender(float elapsed);

  // The pending hide of the in-interface keyboard is dropped (a key press).
  void CancelKeyboardHide() { m_keyboardHideTime = 0; }

  // The dialog of a name as automation and the screen dump write it
  // ("tab-bar", "language-bar", ...); null for an unknown name.
  CSongDXUTDialog* DialogByName(std::string_view name);
  CSongDXUTDialog& Dialog(ScreenDialog which) { return m_screen.Get(which); }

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
  int m_focusedEditId = kSearchFieldId;
  std::u16string m_lastSearchText;
  std::atomic<int> m_searchBusy{0};
  int m_lock = 0;  // setting "Lock"
  std::array<int, kMuteMemorySlots> m_muteMemory{};
  std::u16string m_titleColumn = u"Title", m_artistColumn = u"Artist", m_indexColumn = u"Index";
  int m_searchRuns = 0;  // searches started by the frame move
  // The readings index the search as you type uses (see PrepareSearchIndex).
  const CSongSearchIndex& search_index() const { return m_searchIndex; }
  const CSongSearchAhead& search_ahead() const { return m_searchAhead; }

 private:
  static void OnGuiEventCallback(unsigned event, int control_id, CDXUTControl* control, void* context);
  void RegisterCallbacks();
  void CreateDialogs();
  void TrackKeyboard(std::uint32_t now);
  void SearchAsYouType();
  SongSearchSettings SearchSettings();
  void PrepareSearchIndex();
  void RequestSearchIndex();
  void FocusEditTarget();
  void SendCentreTouch();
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
  CMainFrame* m_frame;
  IViewSurface* m_surface;
  ViewParts m_parts;
  std::unique_ptr<IScreenLayout> m_layout;
  StringLineList m_searchResults;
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
  CFramePacer m_pacer;
  std::uint64_t m_busyTurnsSeen = 0;
  gfx::PressHoldDetector m_injectedHold;
  std::deque<gfx::InputEvent> m_injected;
  bool m_deviceCreated = false;
  std::unique_ptr<IAutomationTarget> m_automationTarget;
  std::unique_ptr<CAutomationRunner> m_automation;
  bool m_automationDone = false;
  void AdvanceAutomation(std::uint32_t now);
  int m_linkKeyboardMode = 0;  // the room status's keyboard mode last seen
};
