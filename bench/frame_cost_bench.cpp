// A frame of the dialog framework on the real device under a private Xvfb
// with Mesa's software rasteriser: cuepad-frame-bench (150 controls and 40
// labels) at 1920×1080 and at 1080×1920, each on a screen of its own size,
// beside its empty frame and the 60 Hz budget (the ratios it prints). Run it
// as `taskset -c 0,1 frame_cost_bench` for the kiosk's two cores; the X
// server runs on the same cores, as it would on the kiosk.
//
// A frame is timed as the window thread spends it: drawn and presented (the
// swap waits until the rasteriser has finished and the picture went to the X
// server), and, as the older measure, drawn and read back with glReadPixels.
//
//   frame_cost_bench [--frames N] [--baseline PATH]
//
// --baseline runs another build's cuepad-frame-bench on the same screen right
// before this build's, and prints this build's presented frame against it.
// Asserts nothing; exit code 1 when Xvfb or the program cannot run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/xvfb_display.h"

namespace {

// Runs one cuepad-frame-bench; its output, empty on failure.
std::string Run(const std::string& program, const std::string& frames, const std::string& size, bool* ok) {
  const std::vector<std::string> argv = {program, "--frames", frames, "--size", size};
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) {
    *ok = false;
    return "";
  }
  std::string output;
  char buf[4096];
  for (;;) {
    const std::int64_t n = child->ReadOutput(buf, sizeof buf, 600000);
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  int code = -1;
  child->WaitForExit(60000, &code);
  if (code != 0) *ok = false;
  return output;
}

// The median and p99 of the output's line that starts with `what` (after
// blanks); false when there is none.
bool Figures(const std::string& output, const std::string& what, double* median, double* p99) {
  const std::size_t at = output.find(what);
  if (at == std::string::npos) return false;
  const std::size_t m = output.find("median", at);
  if (m == std::string::npos) return false;
  return std::sscanf(output.c_str() + m, "median %lf ms, p99 %lf ms", median, p99) == 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string frames = "300", baseline;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = argv[++i];
    } else if (a == "--baseline" && i + 1 < argc) {
      baseline = argv[++i];
    } else {
      std::fprintf(stderr, "usage: frame_cost_bench [--frames N] [--baseline PATH]\n");
      return 2;
    }
  }
  const std::string program = std::string(CUEPAD_BINARY_DIR) + "/cuepad-frame-bench";
  int rc = 0;
  for (const char* size : {"1920x1080", "1080x1920"}) {
    test_support::XvfbDisplay display(size);
    if (!display.ok()) {
      std::fprintf(stderr, "frame_cost_bench: no Xvfb (%s)\n", display.error().c_str());
      return 1;
    }
    bool ok = true;
    std::string base_output;
    if (!baseline.empty()) {
      base_output = Run(baseline, frames, size, &ok);
      std::printf("baseline %s\n%s", baseline.c_str(), base_output.c_str());
    }
    const std::string output = Run(program, frames, size, &ok);
    std::printf("%s%s", baseline.empty() ? "" : "this build\n", output.c_str());
    double med = 0, p99 = 0, base_med = 0, base_p99 = 0;
    if (!baseline.empty() && Figures(output, "frame (drawn, presented)", &med, &p99) &&
        Figures(base_output, "frame (drawn, presented)", &base_med, &base_p99)) {
      std::printf("ratio this build / baseline, presented frame at %s: median %.2f, p99 %.2f\n", size, med / base_med,
                  p99 / base_p99);
    }
    if (!ok) rc = 1;
  }
  return rc;
}
