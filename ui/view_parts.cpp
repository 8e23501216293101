#include "ui/view_parts.h"

#include "base/log.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/events.h"

namespace {

void SayNotBuilt(const char* part) { Log("View: %s is not built yet; nothing is shown for it\n", part); }

class NotBuiltScene : public IViewScene {
 public:
  // Reports success, so the absent room does not count as a failed device creation. The log line
  // is written here and not in a constructor, so it appears again whenever the device is created
  // anew.
  bool OnCreated(gfx::Device*) override {
    SayNotBuilt("the 3D room");
    return true;
  }
  void OnReset(float, float, float, float, int, int) override {}
  void OnLost() override {}
  void OnDestroyed() override {}
  void Turn(float) override {}
  void Render() override {}
  // Never claims an input event.
  bool HandleInput(const gfx::InputEvent&) override { return false; }
};

class NotBuiltPictureChannel : public IViewPictureChannel {
 public:
  // Returns false because no channel was opened, while OnCreated below returns true: having no
  // channel is not a device error.
  bool Open() override {
    SayNotBuilt("the shared picture channel");
    return false;
  }
  bool OnCreated(gfx::Device*) override { return true; }
  void OnDestroyed() override {}
  void Poll() override {}
  void DrawPictures(gfx::Sprite*, const PictureDrawContext&) override {}
  void DrawCallOverlays(gfx::Sprite*, const PictureDrawContext&) override {}
};

class NotBuiltWindowsKeyboard : public IViewWindowsKeyboard {
 public:
  NotBuiltWindowsKeyboard() { SayNotBuilt("the Windows on-screen keyboard"); }
  // Stays false even after Show, since no window is ever opened.
  bool WindowOpen() override { return false; }
  void Show() override {}
  void Close() override {}
};

class NotBuiltPages : public IViewPages {
 public:
  // Logs once per object; the methods below stay silent, so repeated calls such as DrawWaitWindow
  // do not fill the log.
  NotBuiltPages() { SayNotBuilt("the page logic (list rows, pages, lock popup)"); }
  void ArrangePage(CSonglistView&) override {}
  void ReapplyPageState(CSonglistView&) override {}
  void FillRows(CSonglistView&, int) override {}
  void OpenLockPopup(CSonglistView&) override {}
  void EndSearch(CSonglistView&, std::u16string_view) override {}
  void ShowHome(CSonglistView&) override {}
  void ShowQueueAfterBuild(CSonglistView&) override {}
  void RefreshQueuePage(CSonglistView&) override {}
  void RefreshFavouritesPage(CSonglistView&) override {}
  void ShowSharedFavourites(CSonglistView&) override {}
  void DrawWaitWindow(CSonglistView&) override {}
};

class NotBuiltKeyboard : public IViewKeyboard {
 public:
  NotBuiltKeyboard() { SayNotBuilt("the in-interface keyboard's keys"); }
  void RefreshKeyCaptions(CSonglistView&) override {}
};

class NotBuiltRecorder : public IViewRecorder {
 public:
  NotBuiltRecorder() { SayNotBuilt("the disc recorder status"); }
  void CloseTray() override {}
  void ListRecorders() override {}
};

class NotBuiltPlayerControls : public IViewPlayerControls {
 public:
  NotBuiltPlayerControls() { SayNotBuilt("the player controls and the mixer page"); }
  void RefreshPlayerControls(CSonglistView&) override {}
  void RefreshMixerPage(CSonglistView&) override {}
};

class NotBuiltEventHandler : public IViewEventHandler {
 public:
  NotBuiltEventHandler() { SayNotBuilt("the GUI event handler"); }
  // The touches are traced so that a run can be followed. Only the language
  // bar acts: choosing the interface language belongs to the captions, which
  // are built; every other touch waits for the handler.
  void OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl*) override {
    // Tried first; a handled tap is logged by LanguageBarTap itself and must not also be logged as
    // having no handler.
    if (LanguageBarTap(view, event, control_id)) return;
    Log("OnGuiEvent(0x%04x, %d): no handler yet\n", event, control_id);
  }
};

}  // namespace

// Switches the interface language when one of the three language buttons is clicked. True means
// the event was used up; any other event or control returns false and changes nothing, leaving it
// to the caller.
bool LanguageBarTap(CSonglistView& view, unsigned event, int control_id) {
  if (event != EVENT_BUTTON_CLICKED) return false;
  // Language indices start at 0, so -1 can stand for "not a language button". A click on
  // IDC_LANG_SIMPLIFIED sets 1 and passes the test below.
  int language = -1;
  if (control_id == IDC_LANG_ENGLISH) language = kLanguageEnglish;
  if (control_id == IDC_LANG_SIMPLIFIED) language = kLanguageSimplifiedChinese;
  if (control_id == IDC_LANG_TRADITIONAL) language = kLanguageTraditionalChinese;
  if (language < 0) return false;
  Log("OnGuiEvent(0x%04x, %d): interface language %d\n", event, control_id, language);
  // Takes the screen as well as the index. SetInterfaceLanguageIndex alone would leave captions
  // already set in the old language.
  SetInterfaceLanguage(&view.m_screen, language);
  return true;
}

std::unique_ptr<IViewPages> MakeNotBuiltPages() { return std::make_unique<NotBuiltPages>(); }
std::unique_ptr<IViewEventHandler> MakeNotBuiltEventHandler() { return std::make_unique<NotBuiltEventHandler>(); }

void ViewParts::FillMissing() {
  if (!scene) scene = std::make_unique<NotBuiltScene>();
  if (!pictures) pictures = std::make_unique<NotBuiltPictureChannel>();
  if (!windows_keyboard) windows_keyboard = std::make_unique<NotBuiltWindowsKeyboard>();
  if (!pages) pages = std::make_unique<NotBuiltPages>();
  if (!keyboard) keyboard = std::make_unique<NotBuiltKeyboard>();
  if (!recorder) recorder = std::make_unique<NotBuiltRecorder>();
  if (!events) events = std::make_unique<NotBuiltEventHandler>();
  if (!player) player = std::make_unique<NotBuiltPlayerControls>();
}
