/*
 * Chooses the surface a view draws on, builds the view over it and starts the automation script if
 * one is named. Without a window it tries a hidden one, then falls back to the null device, so a
 * missing display is logged and does not stop the program.
 */
#include "ui/program_view.h"

#include "base/log.h"
#include "ui/gfx/window.h"
#include "ui/view_automation.h"

namespace {

constexpr int kHeadlessWidth = 1920, kHeadlessHeight = 1080;

// A hidden window the surface owns.
class COffscreenSurface : public CWindowSurface {
 public:
  // The base is initialised before m_window, so window.get() is read before the move empties it.
  explicit COffscreenSurface(std::unique_ptr<gfx::Window> window)
      : CWindowSurface(window.get()), m_window(std::move(window)) {}
  void ClientSize(int* width, int* height) override {
    gfx::Device* d = m_window->GetDevice();
    *width = d->BackBufferWidth();
    *height = d->BackBufferHeight();
  }

 private:
  std::unique_ptr<gfx::Window> m_window;
};

}  // namespace

std::unique_ptr<CSonglistView> MakeProgramView(CMainFrame* frame, gfx::Window* window, int width, int height,
                                               bool cjk_keyboard, const std::string& automation_file, ViewParts parts) {
  std::unique_ptr<IViewSurface> surface;
  if (window != nullptr) {
    surface = std::make_unique<CWindowSurface>(window);
  } else {
    // Each dimension falls back by itself: 1280 × 0 becomes 1280 × 1080.
    const int w = width > 0 ? width : kHeadlessWidth;
    const int h = height > 0 ? height : kHeadlessHeight;
    std::string error;
    std::unique_ptr<gfx::Window> offscreen = MakeOffscreenWindow(w, h, &error);
    if (offscreen) {
      Log("View: drawing off screen at %d x %d\n", w, h);
      surface = std::make_unique<COffscreenSurface>(std::move(offscreen));
    } else {
      Log("View: no display (%s); drawing on the null device, screenshots cannot be taken\n", error.c_str());
      auto null_surface = std::make_unique<CNullSurface>(w, h);
      null_surface->SetClientSize(w, h);
      surface = std::move(null_surface);
    }
  }
  auto view = std::make_unique<CSonglistView>(frame, surface.get(), cjk_keyboard, std::move(parts));
  // Moving the unique_ptr does not move the surface, so the pointer given to the constructor stays
  // valid.
  view->AdoptSurface(std::move(surface));
  if (!automation_file.empty()) StartViewAutomation(view.get(), automation_file);
  return view;
}
