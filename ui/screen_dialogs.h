// The dialogs of the touch screen, owned together: the nine dialogs and the
// language bar, what the last layout worked out (regions, slots, the inputs it
// ran with), and where the captions that the view keeps come from.
//
// The view owns one CScreenDialogs (it cannot be copied or moved, since the
// dialogs register with the resource manager by address): it builds it once
// (BuildScreenDialogs, screen_layout.h), lays it out on every device reset
// (LayoutScreen) and re-fits the bars and popups on every page change
// (RefitBarsAndPopups). Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "ui/gfx/types.h"
#include "ui/song_dxut_dialog.h"

// The dialogs, in the order in which they are listed and dumped.
enum class ScreenDialog {
  kTabBar,
  kLanguageBar,
  kTransportBar,
  kListPanel,
  kMixerPanel,
  kReservePopup,
  kLockPopup,
  kSettingsPopup,
  kQueueItemPopup,
  kKeyboard,
};
inline constexpr int kScreenDialogCount = 10;

// "tab-bar", "language-bar", "transport-bar", "list-panel", "mixer-panel",
// "reserve-popup", "lock-popup", "settings-popup", "queue-item-popup",
// "keyboard": the names used by automation commands and the dump.
std::string_view ScreenDialogName(ScreenDialog which);
// False for an unknown name.
bool ScreenDialogFromName(std::string_view name, ScreenDialog* which);

// The screen regions, in back-buffer pixels.
struct ScreenRegions {
  gfx::Rect header;        // tab bar; a right-press here opens the lock popup
  gfx::Rect centre;        // list panel, mixer panel
  gfx::Rect footer;        // transport bar; the keyboard's width
  gfx::Rect reservePopup;  // the popup region, once for each of its users
  gfx::Rect lockPopup;
  gfx::Rect centreBox;  // settings popup, queue item popup
  bool operator==(const ScreenRegions&) const = default;
};

// What a layout depends on besides the dialogs themselves.
struct ScreenLayoutInputs {
  int width = 0;  // back buffer
  int height = 0;
  int featureBits = 0;          // as the player reported them; 0: none reported
  bool mixerWebDialog = false;  // the main frame holds its mixer web dialog
  int mixerByte = 0;            // the mixer byte the player reported
  bool recorders = false;       // a disc recorder is listed (the write page)
  bool chineseVariant = false;  // the installation's Chinese variant
  int language = 0;             // interface language
};

// The captions the view keeps: the column names (initially "Title" and
// "Artist") and the list panel's page title, each shown translated; and the
// view's answer to a caption refresh (its active list state's last drawn
// index set to -1). Unset functions give the initial names and do nothing.
struct CaptionSources {
  std::function<std::u16string()> titleColumn;
  std::function<std::u16string()> artistColumn;
  std::function<std::u16string()> pageTitle;
  std::function<void()> forceRowRedraw;
};

struct CScreenDialogs {
  CScreenDialogs() = default;
  CScreenDialogs(const CScreenDialogs&) = delete;
  CScreenDialogs& operator=(const CScreenDialogs&) = delete;

  CSongDXUTDialog& Get(ScreenDialog which);
  const CSongDXUTDialog& Get(ScreenDialog which) const;

  std::u16string TitleColumn() const { return sources.titleColumn ? sources.titleColumn() : u"Title"; }
  std::u16string ArtistColumn() const { return sources.artistColumn ? sources.artistColumn() : u"Artist"; }
  std::u16string PageTitle() const { return sources.pageTitle ? sources.pageTitle() : u"Search"; }

  CSongDXUTDialog tabBar;
  CSongDXUTDialog languageBar;
  CSongDXUTDialog transportBar;
  CSongDXUTDialog listPanel;
  CSongDXUTDialog mixerPanel;
  CSongDXUTDialog reservePopup;
  CSongDXUTDialog lockPopup;
  CSongDXUTDialog settingsPopup;
  CSongDXUTDialog queueItemPopup;
  CSongDXUTDialog keyboard;

  CaptionSources sources;

  // Set by the build.
  bool built = false;
  bool chineseVariant = false;

  // Set by the last layout.
  bool laidOut = false;
  ScreenLayoutInputs inputs;
  ScreenRegions regions;
  int tabSlots = 7;        // 7, or 6 in the Chinese variant
  int extraTab = 0;        // 1 when the mixer tab has a slot
  int transportSlots = 5;  // 5, plus the call and record buttons the player has
};
