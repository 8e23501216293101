// The screen layout: what stands on the touch screen and where.
//
// BuildScreenDialogs makes every dialog and control once, with its id, kind,
// creation caption and look. ComputeScreenGeometry is the pure part of the
// layout: from the back-buffer size, the player's feature bits, the Chinese
// variant and the interface language it works out the regions, every
// dialog's rectangle and background, every control's rectangle and shown
// state, and the fonts to fit with their targets. LayoutScreen applies that
// to the dialogs on every device reset, fits the fonts, hides the panels and
// popups and clears the fields that start empty; RefitBarsAndPopups is the
// smaller re-fit that every page change and caption refresh runs.
//
// Rectangles of dialogs are in back-buffer pixels, those of controls relative
// to their dialog. Window thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/gfx/font.h"
#include "ui/gfx/types.h"
#include "ui/screen_dialogs.h"
#include "ui/toolkit/events.h"
#include "ui/toolkit/resource_manager.h"

// Backgrounds (all four corners).
inline constexpr gfx::Color kBarBackground = 0x50628ACE;    // tab bar, transport bar, panels
inline constexpr gfx::Color kPopupBackground = 0xB4202020;  // the four popups
inline constexpr gfx::Color kKeyboardBackground = 0xFF202020;

// Colours of the control catalogue.
inline constexpr gfx::Color kTextWhite = 0xFFFFFFFF;
inline constexpr gfx::Color kTextYellow = 0xFFFFFF00;
inline constexpr gfx::Color kTextCyan = 0xFF00FFFF;
// The list rows' face when the data folder offers no row picture: dark and
// nearly opaque, so the rows' white, yellow and cyan texts read over whatever
// the room shows behind the panel. Its states: normal, mouse-over, pressed,
// disabled.
inline constexpr gfx::Color kRowFaceColors[4] = {0xE0141C2C, 0xE01E2A40, 0xE0304466, 0xE0141C2C};
inline constexpr gfx::Color kEditTextColor = 0xFF404040;
inline constexpr gfx::Color kEditTint = 0x80FFFFFF;
inline constexpr gfx::Color kListRowPictureKey = 0x80FFFFFF;
inline constexpr int kListRowPictureStateWidth = 32;
inline constexpr char kListRowPicture[] = "media/ListSub.jpg";

// Player feature bits.
inline constexpr int kFeatureMixer = 1 << 0;
inline constexpr int kFeatureCall = 1 << 1;
inline constexpr int kFeatureRecord = 1 << 2;

// Font fitting: the text measured, the start heights and the condensed width.
inline constexpr char16_t kFitText[] = u"BackSpace";
inline constexpr int kFitStartHeight = 14;
inline constexpr int kFitStartHeightChinese = 16;
inline constexpr int kCondensedWidth = 8;

// Overlay fonts above this height-to-width ratio get widths from the width.
inline constexpr double kOverlayTallRatio = 0.65;

// The language bar's buttons.
inline constexpr int kLanguageButtonSmall = 64;
inline constexpr int kLanguageButtonLarge = 128;

struct ScreenBuildOptions {
  bool chineseVariant = false;
  // Every dialog reports its events here (user context none).
  PCALLBACKDXUTGUIEVENT callback = nullptr;
  // The list rows' face pictures; empty: "media/ListSub.jpg" in the data folder.
  std::string listRowPicture;
};

// Creates every dialog and control (the language bar's buttons only in the
// Chinese variant) with creation-time places and captions. False when a
// control could not be added.
bool BuildScreenDialogs(CScreenDialogs* screen, CDXUTDialogResourceManager* manager, const ScreenBuildOptions& options);

// --- the pure part

ScreenRegions ComputeScreenRegions(int width, int height);

// The three bold Arial overlay fonts for text drawn on the back buffer.
std::array<gfx::FontDesc, 3> OverlayFontDescs(int width, int height);

// Slots of the tab bar and the transport bar.
int TabSlots(bool chineseVariant);
int ExtraTab(const ScreenLayoutInputs& in);
int TransportSlots(int featureBits);
// Whether the mixer tab (22) is shown: whenever it has its slot.
bool MixerTabShown(const ScreenLayoutInputs& in);

// Buttons laid left to right in slots of equal width: the margin is taken off
// the width, the slot width is what remains over the slot count, the first
// starts half the margin (plus one) in, at y 1 and dialog height - 2 high.
// Hidden buttons take no slot (their entry is empty).
std::vector<std::optional<gfx::Rect>> PlaceSlots(int width, int height, int margin, int slots,
                                                 const std::vector<bool>& shown);

struct ControlPlacement {
  int id = 0;
  unsigned kind = 0;
  std::optional<gfx::Rect> rect;  // empty: left where it is
  int show = -1;                  // -1 left as it is, 0 hidden, 1 shown
};

struct DialogPlacement {
  gfx::Rect rect;
  std::optional<gfx::Color> background;  // empty: the framework's default
  std::vector<ControlPlacement> controls;
};

// One font to fit: dialog font `font` to `target` pixels, measured with the
// control (id, kind). `refit` marks the fonts that RefitBarsAndPopups fits again.
struct FontFitPlan {
  ScreenDialog dialog;
  unsigned font;
  int target;
  int measureId;
  unsigned measureKind;
  bool refit;
};

struct ScreenGeometry {
  ScreenRegions regions;
  std::array<DialogPlacement, kScreenDialogCount> dialogs;
  std::vector<FontFitPlan> fonts;
  int tabSlots = 0, extraTab = 0, transportSlots = 0;
  int languageButtonSize = 0;
  const DialogPlacement& Of(ScreenDialog d) const { return dialogs[static_cast<std::size_t>(d)]; }
};

ScreenGeometry ComputeScreenGeometry(const ScreenLayoutInputs& in);

// --- applying it

// Fits dialog font `index`: from startHeight up, one pixel at a time, the
// face at width 0 and weight 400 until "BackSpace" measured in the measuring
// control's first text element (in font `index`) is target high; then, when
// ratio is above 1, condensed to width 8. Returns the height found.
int FitFont(CDXUTDialog* dialog, unsigned index, std::u16string_view face, int startHeight, int target,
            CDXUTControl* measure, double ratio);

// Sets a keyboard key's place from floating-point values (truncated) and both
// of its text elements to font 1.
void PlaceKey(CDXUTDialog* keyboard, int id, double x, double y, double width, double height);

// Places every dialog and control for a device reset (the caption refresh
// that follows in the Chinese variant is LayoutScreen's, captions.h). Keys are
// placed; their captions for the Caps and Shift state are the keyboard's to
// set afterwards.
void PlaceScreen(CScreenDialogs* screen, const ScreenLayoutInputs& in);

// Re-fits the fonts of the four popups, the tab bar and the transport bar with
// the interface language's face (English: start 14 and the back buffer's
// height-to-width ratio; Chinese: start 16, never condensed) and places the
// tabs and transport buttons again, from the inputs of the last layout.
void RefitBarsAndPopups(CScreenDialogs* screen);
