// cuepad-mixer-page, the helper that shows the room mixer's web page, on a
// private X display against two web sites of the test's own on loopback: the
// page's site, and another that the page tries to reach. The page may
// navigate and be redirected within its own origin; a link or a script that
// leads to the other site, a new window, a download and a file chooser are
// refused and told, and the other site never hears from the helper. The
// gestures a guest makes (a tap that opens a window or a file chooser) come
// through the X server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

// Last: Xlib's macros (None, Bool, Status) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// A web site on 127.0.0.1 at a port of its own, served from a thread.
class Site {
 public:
  Site() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: a connect waits for the thread to take it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Site() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class MixerPageHelperTest : public ::testing::Test {
 protected:
  // The helper's output lines until one holds `text` (or the time is up).
  bool WaitFor(platform::ChildProcess* helper, const std::string& text, int timeout_ms = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      char buf[4096];
      const std::int64_t n = helper->ReadOutput(buf, sizeof buf, static_cast<int>(left));
      if (n > 0) output.append(buf, static_cast<std::size_t>(n));
      if (n == platform::kReadEnd || n == platform::kReadError) return false;
    }
    return true;
  }

  std::string output;
};

TEST_F(MixerPageHelperTest, ThePageStaysOnItsSite) {
  test_support::XvfbDisplay display("1024x768");
  if (!display.ok()) GTEST_SKIP() << "no Xvfb: " << display.error();
  const std::string helper_path = CUEPAD_BINARY_DIR "/lib/cuepad-client/cuepad-mixer-page";

  Site other;
  std::atomic<int> other_requests{0};
  other.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++other_requests;
    res.set_content("<html><body>elsewhere</body></html>", "text/html");
  });

  Site site;
  const std::string away = other.Origin() + "/away";
  // The start address is redirected within its origin; the page it lands on
  // tries, one after another, a new window, a download, a file chooser and a
  // trip to the other site, then follows a link of its own site.
  site.server().Get("/start", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/mixer"); });
  site.server().Get("/mixer", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><body><a id=local href='/second'>second</a>"
        "<script>"
        "setTimeout(function(){ location.href = '/file.bin'; }, 200);"
        "setTimeout(function(){ location.href = '" +
            away +
            "'; }, 600);"
            "setTimeout(function(){ document.getElementById('local').click(); }, 1200);"
            "</script></body></html>",
        "text/html");
  });
  site.server().Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=\"file.bin\"");
    res.set_content(std::string(4096, 'x'), "application/octet-stream");
  });
  // The second page has two large targets for a guest's finger: one opens a
  // window of the other site, one a file chooser.
  site.server().Get("/second", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><body style='margin:0'>"
        "<button style='position:absolute;left:0;top:0;width:400px;height:300px' onclick=\"window.open('" +
            other.Origin() +
            "/popup')\">window</button>"
            "<input type=file style='position:absolute;left:0;top:400px;width:400px;height:300px;"
            "font-size:100px'></body></html>",
        "text/html");
  });

  // The helper's home: a download that got through would land in it.
  test_support::TempDir home;
  const std::vector<std::string> argv = {"/usr/bin/env", "HOME=" + home.path(), "XDG_DOWNLOAD_DIR=" + home.path(),
                                         helper_path, site.Origin() + "/start"};
  std::unique_ptr<platform::ChildProcess> helper = platform::DefaultProcessRunner()->StartWithInput(argv);
  ASSERT_NE(helper, nullptr);

  EXPECT_TRUE(WaitFor(helper.get(), "loaded " + site.Origin() + "/mixer\n")) << output;
  EXPECT_TRUE(WaitFor(helper.get(), "refused download " + site.Origin() + "/file.bin\n")) << output;
  EXPECT_TRUE(WaitFor(helper.get(), "refused navigation " + away + "\n")) << output;
  ASSERT_TRUE(WaitFor(helper.get(), "loaded " + site.Origin() + "/second\n")) << output;

  // A finger on each target, through the X server, until the helper tells.
  ASSERT_TRUE(helper->WriteInput("place 0 0 1024 768\nshow\n"));
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  for (const auto& [y, told] : {std::pair<int, std::string>{150, "refused new window " + other.Origin() + "/popup\n"},
                                std::pair<int, std::string>{550, "refused file chooser\n"}}) {
    bool seen = false;
    for (int tries = 0; tries < 60 && !seen; ++tries) {
      XTestFakeMotionEvent(x, -1, 60, y, CurrentTime);
      XTestFakeButtonEvent(x, 1, True, CurrentTime);
      XTestFakeButtonEvent(x, 1, False, CurrentTime);
      XFlush(x);
      seen = WaitFor(helper.get(), told, 500);
    }
    EXPECT_TRUE(seen) << told << output;
  }
  XCloseDisplay(x);
  EXPECT_EQ(other_requests.load(), 0) << output;

  std::vector<platform::DirEntry> at_home;
  platform::DefaultEnv()->ListFolder(home.path(), &at_home);
  for (const platform::DirEntry& e : at_home) EXPECT_EQ(e.name.find("file"), std::string::npos) << e.name;

  helper->WriteInput("quit\n");
  int code = -1;
  EXPECT_TRUE(helper->WaitForExit(10000, &code));
  EXPECT_EQ(code, 0) << output;
}

}  // namespace
