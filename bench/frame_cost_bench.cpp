// A frame of the dialog framework on the real device under a private Xvfb
// with Mesa's software rasteriser: cuepad-frame-bench (150 controls and 40
// labels) at 1920×1080 and at 1080×1920, each beside its empty frame and the
// 60 Hz budget (the ratios it prints). Run it as `taskset -c 0,1
// frame_cost_bench` for the kiosk's two cores.
//
//   frame_cost_bench [--frames N]      (default 300)
//
// Asserts nothing; exit code 1 when Xvfb or the program cannot run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/xvfb_display.h"

int main(int argc, char** argv) {
  std::string frames = "300";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = argv[++i];
    } else {
      std::fprintf(stderr, "usage: frame_cost_bench [--frames N]\n");
      return 2;
    }
  }
  test_support::XvfbDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "frame_cost_bench: no Xvfb (%s)\n", display.error().c_str());
    return 1;
  }
  int rc = 0;
  for (const char* size : {"1920x1080", "1080x1920"}) {
    const std::vector<std::string> argv_run = {std::string(CUEPAD_BINARY_DIR) + "/cuepad-frame-bench", "--frames",
                                               frames, "--size", size};
    auto child = platform::DefaultProcessRunner()->Start(argv_run);
    if (!child) return 1;
    std::string output;
    char buf[4096];
    for (;;) {
      const std::int64_t n = child->ReadOutput(buf, sizeof buf, 600000);
      if (n <= 0) break;
      output.append(buf, static_cast<std::size_t>(n));
    }
    int code = -1;
    child->WaitForExit(60000, &code);
    std::fputs(output.c_str(), stdout);
    if (code != 0) rc = 1;
  }
  return rc;
}
