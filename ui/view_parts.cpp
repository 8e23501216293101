#include "ui/view_parts.h"

#include "shell/log.h"

namespace {

void SayNotBuilt(const char* part) { Log("View: %s is not built yet; nothing is shown for it\n", part); }

class NotBuiltScene : public IViewScene {
 public:
  bool OnCreated(gfx::Device*) override {
    SayNotBuilt("the 3D room");
    return true;
  }
  void OnReset(float, float, float, float, int, int) override {}
  void OnLost() override {}
  void OnDestroyed() override {}
  void Turn(float) override {}
  void Render() override {}
  bool HandleInput(const gfx::InputEvent&) override { return false; }
};

class NotBuiltPictureChannel : public IViewPictureChannel {
 public:
  bool Open() override {
    SayNotBuilt("the shared picture channel");
    return false;
  }
  bool OnCreated(gfx::Device*) override { return true; }
  void OnDestroyed() override {}
  void Poll() override {}
  void DrawPictures(gfx::Sprite*) override {}
  void DrawCallOverlays(gfx::Sprite*) override {}
};

class NotBuiltWindowsKeyboard : public IViewWindowsKeyboard {
 public:
  NotBuiltWindowsKeyboard() { SayNotBuilt("the Windows on-screen keyboard"); }
  bool WindowOpen() override { return false; }
  void Show() override {}
  void Close() override {}
};

class NotBuiltPages : public IViewPages {
 public:
  NotBuiltPages() { SayNotBuilt("the page logic (list rows, pages, key captions, lock popup)"); }
  void ArrangePage(CSonglistView&) override {}
  void ReapplyPageState(CSonglistView&) override {}
  void FillRows(CSonglistView&, int) override {}
  void RefreshKeyCaptions(CSonglistView&) override {}
  void OpenLockPopup(CSonglistView&) override {}
  void EndSearch(CSonglistView&, std::u16string_view) override {}
};

class NotBuiltRecorder : public IViewRecorder {
 public:
  NotBuiltRecorder() { SayNotBuilt("the disc recorder status"); }
  void CloseTray() override {}
  void ListRecorders() override {}
};

class NotBuiltEventHandler : public IViewEventHandler {
 public:
  NotBuiltEventHandler() { SayNotBuilt("the GUI event handler"); }
  // The touches are traced so that a run can be followed; none acts.
  void OnGuiEvent(CSonglistView&, unsigned event, int control_id, CDXUTControl*) override {
    Log("OnGuiEvent(0x%04x, %d): no handler yet\n", event, control_id);
  }
};

}  // namespace

void ViewParts::FillMissing() {
  if (!scene) scene = std::make_unique<NotBuiltScene>();
  if (!pictures) pictures = std::make_unique<NotBuiltPictureChannel>();
  if (!windows_keyboard) windows_keyboard = std::make_unique<NotBuiltWindowsKeyboard>();
  if (!pages) pages = std::make_unique<NotBuiltPages>();
  if (!recorder) recorder = std::make_unique<NotBuiltRecorder>();
  if (!events) events = std::make_unique<NotBuiltEventHandler>();
}
