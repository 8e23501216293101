// The parts of the touch screen that the view reaches but does not make
// itself: the 3D room, the shared picture channel, the Windows keyboard, the
// in-interface keyboard's captions and keys, the list filling, the page
// arrangement, the lock popup, the disc recorder status, the GUI event handler
// and the player's controls. Each is
// an interface with a "not built" form that does nothing visible: it draws
// nothing, handles nothing and reports in the log, once, that the part is not
// built. The view works with any of them missing, so the screen can come up
// one part at a time; a part that is built replaces its "not built" form in
// ViewParts.
//
// Window thread only.
#pragma once

#include <memory>
#include <string>

#include "base/json_writer.h"
#include "ui/gfx/device.h"
#include "ui/gfx/input_event.h"

class CDXUTControl;
class CSonglistView;

// The turning room behind the dialogs, and its camera.
class IViewScene {
 public:
  virtual ~IViewScene() = default;
  // Device created: loads the effect and the room. False fails the device.
  virtual bool OnCreated(gfx::Device* device) = 0;
  // Device reset: the camera's projection (field of view, aspect, near, far)
  // and window size.
  virtual void OnReset(float fov, float aspect, float near_plane, float far_plane, int width, int height) = 0;
  virtual void OnLost() = 0;
  virtual void OnDestroyed() = 0;
  // Turns the room about the vertical axis by angle radians.
  virtual void Turn(float angle) = 0;
  // The application's time in seconds, every frame move; it stands still
  // while time is paused.
  virtual void SetTime(double) {}
  virtual void Render() = 0;
  // The last stop of message routing; true when the camera used the event.
  virtual bool HandleInput(const gfx::InputEvent& e) = 0;
  // True while the room moves from frame to frame (a frame must be drawn
  // for every turn).
  virtual bool Animating() const { return false; }
  // The colour the frame is cleared to before the room is drawn over it.
  virtual void SetClearColor(gfx::Color) {}
  // While the room moves: how much further it turns (radians) before a
  // frame shows it moved; what it turns less than that does not show. A
  // negative value: a frame is wanted for every turn, as Animating says.
  virtual double TurnToVisibleMove() const { return -1; }
  // The next Render shows the room as it was last drawn, even when it has
  // turned by a visible step since: a frame that answers a touch is not
  // held up by drawing the room.
  virtual void DeferRedraw() {}
};

// What the pictures are drawn for: the back buffer's size, whether the list
// panel is visible (the still is then translucent) and the room status's
// picture filter (0 point, 1 linear, else anisotropic).
struct PictureDrawContext {
  int width = 0, height = 0;
  bool list_panel_visible = false;
  int filter_setting = 1;
};

// The pictures another program puts on the screen through shared memory.
class IViewPictureChannel {
 public:
  virtual ~IViewPictureChannel() = default;
  // Opens the shared memory; false when it cannot (the view then drops it).
  virtual bool Open() = 0;
  // Device created: the 640 × 480 picture texture. False fails the device.
  virtual bool OnCreated(gfx::Device* device) = 0;
  // Device destroyed: the picture textures go.
  virtual void OnDestroyed() = 0;
  // Every frame move.
  virtual void Poll() = 0;
  // True while the pictures change on the screen by themselves (a picture
  // arrived or plays): the view then draws every refresh. Between such
  // times the view may rest, so Poll runs at least once per period asked
  // for with CSonglistView::pacer().RedrawAt, or keep this true while
  // waiting for pictures that must show at once.
  virtual bool Animating() { return false; }
  // Frame render: the still picture, and later the two call overlays.
  virtual void DrawPictures(gfx::Sprite* sprite, const PictureDrawContext& context) = 0;
  virtual void DrawCallOverlays(gfx::Sprite* sprite, const PictureDrawContext& context) = 0;
  // True once after a poll that changed what is drawn (a new still, an
  // overlay opened, moved or closed): that frame must be drawn.
  virtual bool TakeChanged() { return false; }
};

// The Windows on-screen keyboard's program and window.
class IViewWindowsKeyboard {
 public:
  virtual ~IViewWindowsKeyboard() = default;
  virtual bool WindowOpen() = 0;
  virtual void Show() = 0;
  // Closes its window when one is open (logging "CloseOskKeyboard = ...").
  virtual void Close() = 0;
  // Why it cannot be shown (its program is missing, there is no session bus
  // for it, it did not start); empty when it can. The view then uses the
  // in-interface keyboard instead.
  virtual std::string Unavailable() { return {}; }
};

// What the view asks of the pages, the list panel, the keyboard dialog's
// captions, the lock popup, the recorder status and the event handler.
class IViewPages {
 public:
  virtual ~IViewPages() = default;
  // The per-frame arrangement of the list panel and tab bar for the page.
  virtual void ArrangePage(CSonglistView& view) = 0;
  // After every reset: the page state applied again.
  virtual void ReapplyPageState(CSonglistView& view) = 0;
  // The rows of the list panel (panel 0) or mixer panel (panel 1), filled
  // before the panel is drawn.
  virtual void FillRows(CSonglistView& view, int panel) = 0;
  // A right press in the header strip.
  virtual void OpenLockPopup(CSonglistView& view) = 0;
  // The end of a search: list state 0 active again, positioned on text.
  virtual void EndSearch(CSonglistView& view, std::u16string_view text) = 0;
  // The home page (the player's status, a language switch, the frame).
  virtual void ShowHome(CSonglistView& view) = 0;
  // The hand-over of an index build: any search ended, the queue page shown.
  virtual void ShowQueueAfterBuild(CSonglistView& view) = 0;
  // A new queue or favourites list from the player, while its page shows.
  virtual void RefreshQueuePage(CSonglistView& view) = 0;
  virtual void RefreshFavouritesPage(CSonglistView& view) = 0;
  // The shared favourites the player's file gave, from their first row,
  // while the favourites page shows.
  virtual void ShowSharedFavourites(CSonglistView& view) = 0;
  // Frame render, after the notice: the wait window while the catalogue is
  // fetched or sorted.
  virtual void DrawWaitWindow(CSonglistView& view) = 0;
};

// The in-interface keyboard's key captions (what its keys do is the event
// handler's).
class IViewKeyboard {
 public:
  virtual ~IViewKeyboard() = default;
  // The key captions for the Caps and Shift state (after a layout, and when
  // the keyboard is shown).
  virtual void RefreshKeyCaptions(CSonglistView& view) = 0;
};

// The player's controls and the mixer page as the player's reports change
// them.
class IViewPlayerControls {
 public:
  virtual ~IViewPlayerControls() = default;
  // After every room status: the settings popup's pitch, tempo and vocal
  // controls from the reported values; nothing is sent.
  virtual void RefreshPlayerControls(CSonglistView& view) = 0;
  // After a mixer report while the mixer page shows: the music-source caption
  // or the preset, call and record marks, and the rows written again.
  virtual void RefreshMixerPage(CSonglistView& view) = 0;
};

class IViewRecorder {
 public:
  virtual ~IViewRecorder() = default;
  virtual void CloseTray() = 0;
  virtual void ListRecorders() = 0;
  // The disc recorders listed so far (0 before the list came).
  virtual std::size_t RecorderCount() const { return 0; }
};

// The phone remote of the room (off unless the venue turns it on: then the
// part exists, else ViewParts::remote stays null; it has no "not built"
// form). Its web service runs on a thread of its own; these calls are the
// window thread's side.
class IViewRemote {
 public:
  virtual ~IViewRemote() = default;
  // Every frame move: what the phones read (link, queue, catalogue) handed
  // to the service when it changed.
  virtual void FrameMove(CSonglistView& view) = 0;
  // Frame render, after the call overlays: the QR code of the room's address
  // and the address under it, on the home and queue pages, in the screen's
  // left margin.
  virtual void Draw(CSonglistView& view, gfx::Sprite* sprite) = 0;
  // The device is destroyed: the objects the part made on it go.
  virtual void OnDestroyed() = 0;
  // A new party (the lock popup's Reset): a new room code, so phones of the
  // party before reach nothing.
  virtual void NewParty() = 0;
  // Members of the screen dump's "view" object (the remote's address and
  // where its code is drawn).
  virtual void WriteDump(CJsonWriter* writer) = 0;
};

class IViewEventHandler {
 public:
  virtual ~IViewEventHandler() = default;
  virtual void OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) = 0;
};

// A tap on the language bar (buttons 168, 169 and 175): the interface
// language set and the captions refreshed. False for any other event.
bool LanguageBarTap(CSonglistView& view, unsigned event, int control_id);

struct ViewParts {
  std::unique_ptr<IViewScene> scene;
  std::unique_ptr<IViewPictureChannel> pictures;
  std::unique_ptr<IViewWindowsKeyboard> windows_keyboard;
  std::unique_ptr<IViewPages> pages;
  std::unique_ptr<IViewKeyboard> keyboard;
  std::unique_ptr<IViewRecorder> recorder;
  std::unique_ptr<IViewEventHandler> events;
  std::unique_ptr<IViewPlayerControls> player;
  // Null: the remote is off.
  std::unique_ptr<IViewRemote> remote;

  // Fills every empty slot with its "not built" form.
  void FillMissing();
};

// The "not built" forms of the pages and the event handler, for a part that
// builds some of their calls and hands the rest on.
std::unique_ptr<IViewPages> MakeNotBuiltPages();
std::unique_ptr<IViewEventHandler> MakeNotBuiltEventHandler();
