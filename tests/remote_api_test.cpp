// The phone remote's rules, over real TCP to its web service on loopback.
#include "features/remote/remote_api.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/json_reader.h"
#include "features/remote/remote_page.h"
#include "features/remote/remote_service.h"
#include "features/remote/room_code.h"

namespace {

// Three songs chosen so that each search rule has one answer: the first title holds "My Love" as a
// phrase, the second has both words apart and in the other order, and the third is the only Korean
// one, by its title and its lang field.
StringLineList Songs() {
  StringLineList songs;
  songs.lines = {u"000123|My Love|Westlife|f|p|a|c|i|lang=eng", u"000456|Love Is My Life|Someone|f|p|a|c|i|lang=eng",
                 u"000789|사랑해|Singer|f|p|a|c|i|lang=kor"};
  return songs;
}

// Each test gets its own room, service and port, so codes, link state and the reservations counted
// against a limit do not carry over from one test to the next.
class RemoteServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    room.SetCode("ABC123");
    room.SetLinkUp(true);
    room.SetSongbook(std::make_shared<const CRemoteSongbook>(Songs(), nullptr, false));
    // Port 0 lets the system pick a free port, which is read back afterwards for the clients. A
    // failed start is fatal here, so the test body does not run against a dead port.
    ASSERT_TRUE(service.Start("127.0.0.1", 0, nullptr)) << "no port to listen on";
    port = service.port();
  }
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    return c;
  }
  // The result is empty when no HTTP answer came back, so callers assert it before they read the
  // status.
  httplib::Result Reserve(const std::string& body, const std::string& code = "ABC123") {
    return Client().Post(("/r/" + code + "/api/reserve").c_str(), body, "application/json");
  }

  CRemoteRoom room;
  std::vector<RemoteReservation> sent;
  std::mutex sent_mutex;
  // Declared after the room, the list and the mutex, so it is destroyed before them: its callback
  // and its room pointer refer to those members.
  CRemoteService service{&room, [this](RemoteReservation r) {
                           std::lock_guard<std::mutex> lock(sent_mutex);
                           sent.push_back(std::move(r));
                         }};
  int port = 0;
};

TEST_F(RemoteServiceTest, EveryPathWithoutTheCurrentCodeIsForbiddenAndSendsNothing) {
  for (const char* path : {"/", "/r/", "/r/ABC12", "/r/abc123", "/r/ABC1234/api/state", "/r/XYZ999/api/search?q=love",
                           "/etc/passwd", "/r/../r/ABC123", "/settings"}) {
    auto res = Client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 403) << path;
  }
  // The body is one that the right code would get accepted, so the 403 comes from the code alone.
  auto res = Reserve(R"({"song":123,"singer":"Ann"})", "WRONG1");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_TRUE(sent.empty());
}

TEST_F(RemoteServiceTest, APageInThePhonesLanguageAndSearchAsTheKioskSearches) {
  // French is passed over although it stands first, and zh-TW at 0.8 beats zh-CN at 0.5, hence the
  // Traditional Chinese page.
  auto page = Client().Get("/r/ABC123", {{"Accept-Language", "fr-FR, zh-TW;q=0.8, zh-CN;q=0.5"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("lang=\"zh-Hant\""), std::string::npos);
  EXPECT_NE(page->body.find("id=\"search\""), std::string::npos);
  EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");

  auto res = Client().Get("/r/ABC123/api/search?q=my%20love");
  ASSERT_TRUE(res);
  Json j;
  ASSERT_TRUE(ParseJson(res->body, &j));
  ASSERT_EQ(j["results"].size(), 2u);  // the whole phrase, then both words anywhere
  EXPECT_EQ(j["results"][0]["song"].get<std::string>(), "000123");
  EXPECT_EQ(j["results"][1]["song"].get<std::string>(), "000456");
  res = Client().Get("/r/ABC123/api/search?q=%E3%85%85%E3%84%B9");  // ㅅㄹ: Korean initials
  ASSERT_TRUE(res);
  ASSERT_TRUE(ParseJson(res->body, &j));
  ASSERT_EQ(j["results"].size(), 1u);
  EXPECT_EQ(j["results"][0]["song"].get<std::string>(), "000789");
  res = Client().Get("/r/ABC123/api/search?q=%EC%82%AC%EB%9E%91&lang=kor");  // 사랑
  ASSERT_TRUE(ParseJson(res->body, &j));
  ASSERT_EQ(j["results"].size(), 1u);
  EXPECT_EQ(j["results"][0]["song"].get<std::string>(), "000789");
  res = Client().Get("/r/ABC123/api/search?q=westlife&lang=kor");  // artists, but not in Korean
  ASSERT_TRUE(ParseJson(res->body, &j));
  EXPECT_EQ(j["results"].size(), 0u);
}

TEST_F(RemoteServiceTest, ReservationsAreCheckedCutAndHandedOn) {
  // Each refused case breaks one rule. The text/plain body is valid JSON, so only its type is at
  // fault; the 5000 spaces are not JSON, yet expect 413 rather than 400, so size is judged before
  // content.
  struct Case {
    std::string body;
    std::string content_type;
    int status;
  } cases[] = {
      {R"({"song":123,"singer":"Ann","pitch":2,"tempo":-1})", "application/json", 202},
      {R"({"song":123,"singer":"Ann"})", "text/plain", 415},
      {"song=123", "application/x-www-form-urlencoded", 415},
      {"{not json", "application/json", 400},
      {R"({"song":"123"})", "application/json", 400},
      {R"({"song":123,"pitch":7})", "application/json", 400},
      {R"({"song":123,"tempo":-11})", "application/json", 400},
      {R"({"song":999})", "application/json", 404},
      {std::string(5000, ' '), "application/json", 413},
  };
  for (const Case& c : cases) {
    auto res = Client().Post("/r/ABC123/api/reserve", c.body, c.content_type.c_str());
    ASSERT_TRUE(res) << c.body.substr(0, 40);
    EXPECT_EQ(res->status, c.status) << c.body.substr(0, 40);
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].song, 123u);
  EXPECT_EQ(sent[0].pitch, 2);
  EXPECT_EQ(sent[0].tempo, -1);
  // The request carries only the number; the title is filled in from the songbook.
  EXPECT_EQ(sent[0].title, u"My Love");

  auto res = Reserve(R"({"song":123,"singer":"An extremely long singer name here"})");
  ASSERT_TRUE(res);
  // The cut falls after 20 units, in the middle of "singer".
  EXPECT_EQ(sent.back().singer, u"An extremely long si");

  room.SetLinkUp(false);
  res = Reserve(R"({"song":123,"singer":"Ann"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  // Still the two from before: with the link down the reservation is refused, not kept for later.
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RemoteServiceTest, TenAMinuteFromOnePhone) {
  int accepted = 0;
  // Every call opens a new client, so the limit has to hold across connections. Calls 0 to 9 pass,
  // 10 and 11 get 429.
  for (int i = 0; i < 12; ++i) {
    auto res = Reserve(R"({"song":123,"singer":"Ann"})");
    ASSERT_TRUE(res);
    if (res->status == 202) ++accepted;
    if (i >= 10) {
      EXPECT_EQ(res->status, 429);
    }
  }
  EXPECT_EQ(accepted, 10);
}

TEST(ReservationLimit, SixtyAMinuteInAllAndTheWindowMoves) {
  CReservationLimit limit;
  int accepted = 0;
  // Ten addresses make seven calls each, below the ten allowed to one phone, so only the limit for
  // all phones can refuse the last ten.
  for (int i = 0; i < 70; ++i) accepted += limit.Allow("10.0.0." + std::to_string(i % 10), 1000) ? 1 : 0;
  EXPECT_EQ(accepted, 60);
  // An address not seen before, so its own count is zero and the refusal comes from the 60 still
  // in the window. One millisecond later they have all left it.
  EXPECT_FALSE(limit.Allow("10.0.0.99", 1000 + kReservationWindowMs - 1));
  EXPECT_TRUE(limit.Allow("10.0.0.99", 1000 + kReservationWindowMs));
}

TEST(RoomCode, SixLettersAndDigitsNewEachTime) {
  const std::string a = MakeRoomCode(), b = MakeRoomCode();
  EXPECT_TRUE(IsRoomCodeShape(a));
  EXPECT_TRUE(IsRoomCodeShape(b));
  EXPECT_NE(a, b);
  // Equal but empty codes do not match, so an empty code never opens a room.
  EXPECT_FALSE(RoomCodeMatches("", ""));
  EXPECT_FALSE(RoomCodeMatches("ABC12", "ABC123"));
  EXPECT_TRUE(RoomCodeMatches("ABC123", "ABC123"));
}

TEST(RemotePage, LanguageOfThePhone) {
  EXPECT_EQ(PageLanguageOf(""), RemotePageLanguage::kEnglish);
  EXPECT_EQ(PageLanguageOf("de-DE,de;q=0.9"), RemotePageLanguage::kEnglish);
  EXPECT_EQ(PageLanguageOf("zh-CN,zh;q=0.9,en;q=0.8"), RemotePageLanguage::kSimplifiedChinese);
  // The weight decides, not the position: zh-HK at 0.9 wins over the English listed first at 0.5.
  EXPECT_EQ(PageLanguageOf("en;q=0.5,zh-HK;q=0.9"), RemotePageLanguage::kTraditionalChinese);
}

TEST(CutSingerName, TwentyUnitsNoControlsNoHalfCharacters) {
  EXPECT_EQ(CutSingerName(u"  Ann\n\t "), u"Ann");
  std::u16string long_name(19, u'a');
  long_name += u"\U0001F3A4";  // a microphone: two units, the second past 20
  // 19 letters and a two-unit character make 21 units. Cutting at 20 would leave half a surrogate
  // pair, so the whole character goes and 19 units remain.
  EXPECT_EQ(CutSingerName(long_name), std::u16string(19, u'a'));
}

}  // namespace
