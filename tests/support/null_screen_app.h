// The application object with the touch view on the null device, for tests
// of the view's parts: headless, no log listener, no outside messages, the
// single-instance lock in run_folder, the client area 640 × 480 on a 1600 ×
// 900 screen. The parts come from make_parts (the rest stay "not built").
// Header only: the test support library does not link the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/songpick_app.h"
#include "ui/songlist_view.h"

namespace test_support {

struct NullScreenApp {
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CNullSurface* surface = nullptr;
};

// services: what the test sets beyond the above (its frame services, the
// Internet state). Null app when InitInstance failed.
inline NullScreenApp StartNullScreenApp(const std::string& run_folder, AppServices services,
                                        std::function<ViewParts(CMainFrame*)> make_parts) {
  NullScreenApp out;
  services.log_listener_port = 0;
  services.instance_lock_folder = run_folder;
  if (!services.internet_connected) services.internet_connected = [] { return false; };
  services.frame.message_socket_path = "-";
  services.make_view = [&out, make_parts](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
    auto surface = std::make_unique<CNullSurface>(640, 480, 1600, 900);
    surface->SetClientSize(640, 480);
    out.surface = surface.get();
    auto v = std::make_unique<CSonglistView>(frame, surface.get(), cjk != 0, make_parts(frame));
    v->AdoptSurface(std::move(surface));
    out.view = v.get();
    return v;
  };
  ProgramOptions options;
  options.headless = true;
  out.app = std::make_unique<CSongpickApp>(CmdLineParser({u"-IP:127.0.0.2"}), options, std::move(services));
  if (!out.app->InitInstance()) out.app.reset();
  return out;
}

}  // namespace test_support
