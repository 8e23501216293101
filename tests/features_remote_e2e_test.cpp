// The phone remote end to end: the cuepad program on a private X display
// against cuepad-playersim on loopback, with RemotePort set and
// RemoteAddress=127.0.0.1. The QR code stands in the screen's left margin and
// covers no control on the home and queue pages at three screen sizes, and it
// reads back (zbarimg) as the address the dump names; a reservation posted
// to the service reaches the player and the kiosk's notice; the lock popup's
// Reset gives the room a new code and the old one is refused; headless
// Chromium at 360 px drives the page through the address read from the code.
// The shots go to the build's test-output folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/json_reader.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/chinese_variant.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/free_port.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"

namespace {

using test_support::Box;
using test_support::RectOf;

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/features_remote_e2e";
const char kReady[] = "wait-log \"View: queue page, \" 60000\nwait 900\n";
constexpr int kClientTimeoutMs = 120000;

// The room's songs, as the player serves them.
const char kPlaylist[] =
    "000123|My Love|Westlife|MyLove.mp3|D:\\KARAOKE\\eng|Coast to Coast||1-Pop-2000|lang=eng\r\n"
    "000456|Love Is My Life|Someone|LoveIsMyLife.mp3|D:\\KARAOKE\\eng|Life||2-Pop-2001|lang=eng\r\n"
    "000789|Yellow Submarine|The Beatles|Yellow.mp3|D:\\KARAOKE\\eng|Revolver||3-Rock-1966|lang=eng\r\n"
    "000790|月亮代表我的心|邓丽君|Moon.mp3|D:\\KARAOKE\\chi|淡淡幽情||4-Pop-1977|lang=zho\r\n";

bool Overlap(const Box& a, const Box& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

// The top-level members of a JSON object's text.
Json Parse(const std::string& text) {
  Json j;
  if (!ParseJson(text, &j)) return Json();
  return j;
}

class RemoteE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.ok()) << display.error();
    platform::Env* env = platform::DefaultEnv();
    ASSERT_TRUE(env->CreateFolder(std::string(CUEPAD_BINARY_DIR) + "/test-output"));
    ASSERT_TRUE(env->CreateFolder(kOutput));
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join("playlist.txt"), kPlaylist));
    ASSERT_TRUE(sim.Start({"--catalogue", dir.Join("playlist.txt"), "--record", Record()}));
    NewRoom("room");
  }

  // A fresh data folder for the next client run, its remote on a port the
  // system has free.
  void NewRoom(const std::string& name) {
    platform::Env* env = platform::DefaultEnv();
    room = dir.Join(name);
    ASSERT_TRUE(env->CreateFolder(room));
    ASSERT_TRUE(test_support::MakeClientFolders(room));
    ASSERT_TRUE(env->CreateFolder(room + "/data/media"));
    ASSERT_TRUE(test_support::CopyClientPhoneticTables(room));
    // The Chinese variant: its language bar switches the interface language.
    ASSERT_TRUE(test_support::WriteChineseVariantPicture(room));
    remote_port = test_support::FreeLoopbackPort();
    ASSERT_GT(remote_port, 0);
    const std::string ini = "[Settings]\r\nPlayerPort=" + std::to_string(sim.tcp_port()) +
                            "\r\nPlayerHttpPort=" + std::to_string(sim.http_port()) +
                            "\r\nRemotePort=" + std::to_string(remote_port) + "\r\nRemoteAddress=127.0.0.1\r\n";
    ASSERT_TRUE(env->WriteFileAtomic(room + "/config/Orvane Multimedia Inc./Cuepad.ini", ini));
  }

  // Starts the client on a script, headless on the private display (its
  // hidden window draws, so screenshots are taken).
  std::unique_ptr<platform::ChildProcess> Start(const std::string& name, const std::string& script,
                                                const std::string& size = "1920x1080") {
    const std::string path = room + "/" + name + ".txt";
    platform::DefaultEnv()->WriteFileAtomic(path, script);
    return platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
        room, {"--headless", "--automation", path, "-iFreshen", "-IP:127.0.0.1", "--size", size, "--answer", "no"}));
  }

  // Waits for a started client to end; its exit code, the output and log
  // in *why.
  int Finish(platform::ChildProcess* client, std::string* why) {
    std::string output;
    const int code = test_support::FinishChild(client, &output, kClientTimeoutMs);
    if (code < 0) client->Kill();
    *why = output + Read(room + "/data/cuepad.log");
    return code;
  }

  std::string Read(const std::string& path) {
    std::string text;
    platform::DefaultEnv()->ReadFile(path, &text);
    return text;
  }
  std::string Record() { return dir.Join("player-record.jsonl"); }

  // Waits until the file exists (a dump the client wrote); false after
  // timeout_ms.
  bool WaitForFile(const std::string& path, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (platform::DefaultEnv()->Exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Go(const std::string& name) { platform::DefaultEnv()->WriteFileAtomic(room + "/" + name, "go\n"); }

  // The QR code in a screenshot, read by zbarimg; empty when none.
  std::string ReadQr(const std::string& png) {
    auto child = platform::DefaultProcessRunner()->Start({"/usr/bin/zbarimg", "--raw", "-q", png});
    if (!child) return {};
    std::string out;
    test_support::FinishChild(child.get(), &out, 30000);
    // Its output also carries what it says on its error stream: the last
    // line is the code's text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    const std::size_t line = out.rfind('\n');
    return line == std::string::npos ? out : out.substr(line + 1);
  }
  bool HaveZbar() { return platform::DefaultEnv()->Exists("/usr/bin/zbarimg"); }

  test_support::XvfbDisplay display{"1920x1920"};
  test_support::TempDir dir;
  test_support::PlayerSimProcess sim;
  std::string room;
  int remote_port = 0;
};

// The view's part of a dump.
Json ViewOf(const std::string& dump) {
  const Json j = Parse(dump);
  return j.is_object() && j.contains("view") ? j["view"] : Json();
}

Box RemoteRect(const std::string& dump) {
  const Json v = ViewOf(dump);
  if (!v.is_object() || !v.contains("remote_rect")) return {};
  const Json& r = v["remote_rect"];
  return Box{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
}

std::string RemoteUrl(const std::string& dump) {
  const Json v = ViewOf(dump);
  return v.is_object() && v.contains("remote_url") ? v["remote_url"].get<std::string>() : std::string();
}

// Every visible dialog and every visible control of one the code overlaps.
std::vector<std::string> CoveredBy(const std::string& dump, const Box& code) {
  std::vector<std::string> out;
  const Json j = Parse(dump);
  if (!j.is_object() || !j.contains("dialogs")) return {"no dialogs"};
  for (const Json& d : j["dialogs"]) {
    if (!d["visible"].get<bool>()) continue;
    const Json& r = d["rect"];
    const Box db{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
    const std::string name = d["name"].get<std::string>();
    if (Overlap(code, db)) out.push_back(name);
    for (const Json& c : d["controls"]) {
      if (!c["visible"].get<bool>()) continue;
      const Json& cr = c["rect"];
      const Box cb{db.x + cr[0].get<int>(), db.y + cr[1].get<int>(), cr[2].get<int>(), cr[3].get<int>()};
      if (Overlap(code, cb)) out.push_back(name + " " + std::to_string(c["id"].get<int>()));
    }
  }
  return out;
}

TEST_F(RemoteE2eTest, TheCodeStandsInTheLeftMarginOverNoControlAndReadsAsItsAddress) {
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{1920, 1080}, Size{1024, 768}, Size{1080, 1920}}) {
    const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(name);
    NewRoom(name);
    const std::string o = kOutput + "/" + name + "-";
    std::string script = kReady;
    script += "dump " + o + "queue.json\nscreenshot " + o + "queue.png\n";
    script += "tap tab-bar " + std::to_string(IDC_TAB_HOME) + "\nwait 900\n";
    script += "dump " + o + "home.json\nscreenshot " + o + "home.png\n";
    if (s.w == 1920) {
      script += "tap language-bar " + std::to_string(IDC_LANG_SIMPLIFIED) + "\nwait 600\nscreenshot " + o +
                "home-zh-hans.png\n";
      script += "tap language-bar " + std::to_string(IDC_LANG_TRADITIONAL) + "\nwait 600\nscreenshot " + o +
                "home-zh-hant.png\n";
      script += "tap tab-bar " + std::to_string(IDC_TAB_QUEUE) + "\nwait 900\nscreenshot " + o + "queue-zh-hant.png\n";
    }
    auto client = Start("placement", script, name);
    ASSERT_NE(client, nullptr);
    std::string why;
    ASSERT_EQ(Finish(client.get(), &why), 0) << why;
    ASSERT_NE(why.find("steps, 0 failed"), std::string::npos) << why;

    for (const char* page : {"queue", "home"}) {
      SCOPED_TRACE(page);
      const std::string dump = Read(o + page + ".json");
      EXPECT_EQ(ViewOf(dump)["page_mode"].get<int>(), std::string(page) == "home" ? -1 : 6);
      const Box code = RemoteRect(dump);
      // In the left margin, at the bottom, as wide as the margin lets it be.
      EXPECT_GT(code.w, 0);
      EXPECT_GE(code.x, 0);
      EXPECT_LE(code.x + code.w, s.w / 12);
      EXPECT_GE(code.w, s.w / 12 * 2 / 3);
      EXPECT_LE(code.y + code.h, s.h);
      EXPECT_GT(code.y + code.h, s.h - s.h / 12);
      EXPECT_EQ(CoveredBy(dump, code), std::vector<std::string>());
      const std::string url = RemoteUrl(dump);
      EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(remote_port) + "/r/", 0), 0u) << url;
      if (HaveZbar()) {
        EXPECT_EQ(ReadQr(o + page + ".png"), url);
      }
    }
  }
}

// The reservations in the player's record, as "song/pitch/tempo/customer".
std::vector<std::string> Reservations(const std::string& record) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < record.size();) {
    const std::size_t end = std::min(record.find('\n', at), record.size());
    const Json line = Parse(record.substr(at, end - at));
    at = end + 1;
    if (!line.is_object() || !line.contains("name") || line["name"] != "PKT_RESERVE") continue;
    out.push_back(std::to_string(line["song"].get<int>()) + "/" + std::to_string(line["pitch"].get<int>()) + "/" +
                  std::to_string(line["tempo"].get<int>()) + "/" + line["customer"].get<std::string>());
  }
  return out;
}

httplib::Result Post(const std::string& url, const std::string& path, const std::string& body) {
  httplib::Client c(url.substr(0, url.find("/r/")));
  c.set_connection_timeout(10, 0);
  c.set_read_timeout(10, 0);
  return c.Post((url.substr(url.find("/r/")) + path).c_str(), body, "application/json");
}

httplib::Result Get(const std::string& url, const std::string& path) {
  httplib::Client c(url.substr(0, url.find("/r/")));
  c.set_connection_timeout(10, 0);
  c.set_read_timeout(10, 0);
  return c.Get((url.substr(url.find("/r/")) + path).c_str());
}

TEST_F(RemoteE2eTest, AReservationFromAPhoneReachesThePlayerAndTheNoticeAndResetShutsTheOldCodeOut) {
  const std::string r = room + "/";
  std::string script = kReady;
  script += "dump " + r + "before.json\n";
  script += "wait-file " + r + "go-reserve 60000\n";
  script += "wait-log \"Remote: song 000123 reserved from a phone\" 30000\n";
  script += "wait-log \"queue page shows 1 reservations\" 30000\nwait 300\n";
  script += "dump " + r + "reserved.json\nscreenshot " + kOutput + "/notice.png\n";
  script += "hold tab-bar " + std::to_string(IDC_TAB_HOME) + "\nwait-log \"Lock popup open\" 30000\nwait 300\n";
  script += "tap lock-popup " + std::to_string(IDC_LOCK_RESET) + "\n";
  script += "wait-log \"Remote: a new party, a new room code\" 10000\nwait 300\n";
  script += "dump " + r + "reset.json\n";
  script += "wait-file " + r + "go-end 60000\n";
  auto client = Start("window-thread", script);
  ASSERT_NE(client, nullptr);

  ASSERT_TRUE(WaitForFile(r + "before.json", kClientTimeoutMs));
  const std::string url = RemoteUrl(Read(r + "before.json"));
  ASSERT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(remote_port) + "/r/", 0), 0u) << url;
  auto res = Post(url, "/api/reserve", R"({"song":123,"singer":"Ann","pitch":2,"tempo":-1})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 202) << res->body;
  Go("go-reserve");

  ASSERT_TRUE(WaitForFile(r + "reset.json", kClientTimeoutMs)) << Read(room + "/data/cuepad.log");
  const std::string new_url = RemoteUrl(Read(r + "reset.json"));
  EXPECT_NE(new_url, url);
  EXPECT_EQ(new_url.substr(0, new_url.find("/r/")), url.substr(0, url.find("/r/")));
  for (const char* path : {"", "/api/state", "/api/search?q=love"}) {
    auto old = Get(url, path);
    ASSERT_TRUE(old) << path;
    EXPECT_EQ(old->status, 403) << path;
    auto now = Get(new_url, path);
    ASSERT_TRUE(now) << path;
    EXPECT_EQ(now->status, 200) << path;
  }
  auto refused = Post(url, "/api/reserve", R"({"song":456,"singer":"Bob"})");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  Go("go-end");
  std::string why;
  ASSERT_EQ(Finish(client.get(), &why), 0) << why;
  ASSERT_NE(why.find("steps, 0 failed"), std::string::npos) << why;

  // The player got the phone's reservation with its name, pitch and tempo,
  // and nothing from the old code after the reset.
  EXPECT_EQ(Reservations(Read(Record())), std::vector<std::string>{"123/2/-1/Ann"});
  // The kiosk says so, and its queue page shows the song with the singer.
  const std::string reserved = Read(r + "reserved.json");
  EXPECT_EQ(ViewOf(reserved)["notice"].get<std::string>(), "Ann reserved My Love");
  EXPECT_NE(
      test_support::CaptionOf(test_support::ControlOf(reserved, "list-panel", IDC_LIST_ROW_TITLE)).find("My Love"),
      std::string::npos);
  // The reset emptied the queue and took the kiosk home.
  EXPECT_EQ(ViewOf(Read(r + "reset.json"))["page_mode"].get<int>(), -1);
}

TEST_F(RemoteE2eTest, APhoneInHeadlessChromiumReservesThroughTheAddressInTheCode) {
  platform::Env* env = platform::DefaultEnv();
  for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/zbarimg", "/usr/bin/python3"}) {
    if (!env->Exists(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::string shots = kOutput + "/phone";
  ASSERT_TRUE(env->CreateFolder(shots));
  const std::string r = room + "/";
  std::string script = kReady;
  script += "screenshot " + r + "kiosk.png\n";
  script += "wait-file " + r + "go-end 300000\n";
  script += "wait-log \"queue page shows 1 reservations\" 30000\nwait 300\n";
  script += "screenshot " + kOutput + "/phone-reserved-kiosk.png\n";
  auto client = Start("phone", script);
  ASSERT_NE(client, nullptr);
  // Line 4 begins once the screenshot of line 3 is written; the code is read
  // from it the way a phone's camera reads it.
  ASSERT_TRUE(test_support::WaitForClientLog(room, "Automation: line 4:", kClientTimeoutMs))
      << Read(room + "/data/cuepad.log");
  const std::string url = ReadQr(r + "kiosk.png");
  ASSERT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(remote_port) + "/r/", 0), 0u) << url;

  auto browser = platform::DefaultProcessRunner()->Start({"/usr/bin/python3",
                                                          std::string(CUEPAD_SOURCE_DIR) + "/tests/remote_phone.py",
                                                          url, shots, "love", "123", "Ann"});
  ASSERT_NE(browser, nullptr);
  std::string said;
  const int browser_code = test_support::FinishChild(browser.get(), &said, 600000);
  if (browser_code < 0) browser->Kill();
  Go("go-end");
  std::string why;
  const int client_code = Finish(client.get(), &why);
  if (browser_code == 77) GTEST_SKIP() << "selenium or the browser is missing";
  ASSERT_EQ(browser_code, 0) << said;
  ASSERT_EQ(client_code, 0) << why;
  EXPECT_NE(why.find("steps, 0 failed"), std::string::npos) << why;

  // The player got the phone's reservation, and only that one: the
  // over-sized body and the wrong code reached nothing.
  EXPECT_EQ(Reservations(Read(Record())), std::vector<std::string>{"123/2/-1/Ann"});
}

}  // namespace
