// What the player link asks of the view and the rest of the frame: the page
// arrangement, the player controls, the index build, the doorbell. The view
// implements it; the headless client and tests use LinkHostBase, whose calls
// do nothing, and override what they need.
//
// Every call is made on the window thread.
#pragma once

#include <string>

class LineList;

class ILinkHost {
 public:
  virtual ~ILinkHost() = default;

  // The frame's timers do nothing until the view's screen is ready.
  virtual bool ScreenReady() = 0;
  // While the settings popup is open the reconnect timer makes no attempt.
  virtual bool SettingsPopupOpen() = 0;
  // The current page mode of the list panel (link_view_state.h).
  virtual int PageMode() = 0;
  virtual bool ListPanelVisible() = 0;

  // Link stage 0: the "WindowedStyle" setting applied to the window.
  virtual void ApplyWindowedStyle() = 0;
  // Page tabs on or off.
  virtual void EnablePageTabs(bool on) = 0;
  // The list panel on the home page.
  virtual void ShowHome() = 0;
  // The per-frame arrangement of the list panel and tab bar for the page.
  virtual void ArrangePage() = 0;
  // Pitch, tempo and vocal controls from the view state.
  virtual void UpdatePlayerControls() = 0;
  // The view's index mode (setting "Album", index_mode.h), which the next
  // index build applies and the Index tab follows.
  virtual int IndexMode() = 0;
  virtual void SetIndexMode(int mode) = 0;
  // The view's keyboard mode as the room status gives it: 0 no keyboard, 2
  // the system keyboard, any other value the client's own.
  virtual void SetKeyboardMode(int mode) = 0;
  // The mixer page after a mixer reply: music-source caption (19 channels) or
  // preset, call and record marks (31 levels), rows drawn again.
  virtual void RefreshMixerPage() = 0;
  // The level slot of a row of the 31-level mixer table.
  virtual int MixerTableSlot31(int row) = 0;
  // Rebuilt queue rows to show (queue page showing).
  virtual void RefreshQueuePage() = 0;
  // Rebuilt favourites rows to show (favourites page showing); the name box
  // gets the current list name.
  virtual void RefreshFavouritesPage() = 0;
  // The shared favourites list to show as the favourites page.
  virtual void ShowSharedFavourites() = 0;
  // The CJK keyboard flag of the command line.
  virtual bool CjkKeyboard() = 0;
  // The code of the language selected in the list panel; empty for all.
  virtual std::u16string SelectedLanguageCode() = 0;

  // Starts an index build of the playlist file (the builder's StartBuild).
  virtual void StartBuild(const std::string& playlist_path) = 0;
  // The catalogue lines sorted by song number; null or empty when none.
  virtual const LineList* CatalogueByNumber() = 0;

  virtual bool DoorbellPlaying() = 0;
  // Loads the sound file (replacing an earlier one) and plays it; a file that
  // cannot be loaded plays nothing.
  virtual void PlayDoorbell(const std::string& wav_path) = 0;
};

class LinkHostBase : public ILinkHost {
 public:
  bool ScreenReady() override { return true; }
  bool SettingsPopupOpen() override { return false; }
  int PageMode() override { return -1; }
  bool ListPanelVisible() override { return false; }
  void ApplyWindowedStyle() override {}
  void EnablePageTabs(bool) override {}
  void ShowHome() override {}
  void ArrangePage() override {}
  void UpdatePlayerControls() override {}
  int IndexMode() override { return index_mode; }
  void SetIndexMode(int mode) override { index_mode = mode; }
  void SetKeyboardMode(int mode) override { keyboard_mode = mode; }
  void RefreshMixerPage() override {}
  int MixerTableSlot31(int row) override { return row; }
  void RefreshQueuePage() override {}
  void RefreshFavouritesPage() override {}
  void ShowSharedFavourites() override {}
  bool CjkKeyboard() override { return false; }
  std::u16string SelectedLanguageCode() override { return {}; }
  void StartBuild(const std::string&) override {}
  const LineList* CatalogueByNumber() override { return nullptr; }
  bool DoorbellPlaying() override { return false; }
  void PlayDoorbell(const std::string&) override {}

  int index_mode = 0;
  int keyboard_mode = 1;
};
