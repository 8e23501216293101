// The touch view on a null surface of its own, for tests and benchmarks of the
// screen that run inside the real application object and frame (headless, no
// player at its address). Header only: the support library does not link the
// screen.
#pragma once

#include <memory>
#include <utility>

#include "shell/songpick_app.h"
#include "ui/songlist_view.h"
#include "ui/view_surface.h"

namespace test_support {

struct NullViewSize {
  int width = 1920, height = 1080;  // the back buffer
  int screen_width = 1920, screen_height = 1080;
  int client_width = 1920, client_height = 1080;  // 0: an empty client area
};

// The view holding parts; *surface (when given) is its surface.
inline std::unique_ptr<CSonglistView> MakeNullSurfaceView(CMainFrame* frame, int cjk, ViewParts parts,
                                                          const NullViewSize& size, CNullSurface** surface = nullptr) {
  auto own = std::make_unique<CNullSurface>(size.width, size.height, size.screen_width, size.screen_height);
  own->SetClientSize(size.client_width, size.client_height);
  if (surface != nullptr) *surface = own.get();
  auto view = std::make_unique<CSonglistView>(frame, own.get(), cjk != 0, std::move(parts));
  view->AdoptSurface(std::move(own));
  return view;
}

}  // namespace test_support
